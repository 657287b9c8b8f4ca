#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

class QMouseEvent;

// A framed colour swatch; a left click opens the colour dialog and a newly
// chosen colour is shown and announced.
class ColorSelector : public QFrame
{
    Q_OBJECT

public:
    explicit ColorSelector(QWidget *parent = nullptr);
    ~ColorSelector() override;

    void setColor(QColor color);

    QColor color;

    // Asks the user for a colour starting from the given one; an invalid
    // colour means cancelled. The default runs the modal colour dialog;
    // tests replace it.
    std::function<QColor(const QColor &)> chooseColor;

signals:
    void colorSelected(QColor color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
