#pragma once

#include <QScrollBar>

// A scroll bar over a range of doubles: the base range is divided into a fixed
// number of integer ticks, and the slider covers a sub-range of it.
class PlotScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit PlotScrollBar(QWidget *parent = nullptr);
    PlotScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    PlotScrollBar(double minBase, double maxBase, Qt::Orientation orientation,
                  QWidget *parent = nullptr);
    ~PlotScrollBar() override;

    void setInverted(bool inverted);
    bool isInverted() const { return m_inverted; }

    double minBaseValue() const { return m_minBase; }
    double maxBaseValue() const { return m_maxBase; }
    double minSliderValue() const;
    double maxSliderValue() const;

    int extent() const;

public slots:
    virtual void setBase(double min, double max);
    virtual void moveSlider(double min, double max);

signals:
    void sliderMoved(Qt::Orientation orientation, double min, double max);
    void valueChanged(Qt::Orientation orientation, double min, double max);

protected:
    void enterEvent(QEvent *event) override;

    int mapToTick(double value) const;
    double mapFromTick(int tick) const;
    void sliderRange(int value, double &min, double &max) const;

private slots:
    void catchValueChanged(int value);
    void catchSliderMoved(int value);

private:
    void init();

    bool m_inverted = false;
    double m_minBase = 0.0;
    double m_maxBase = 1.0;
    int m_baseTicks = 1000000;
};
