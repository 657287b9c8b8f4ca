#pragma once

#include "ui_dashboarditemgraphsettingsdialog.h"

#include <QDialog>
#include <QPixmap>

class ColorSelector;
class DashboardItemGraph;
class DashboardItemGraphCurve;
class PlotCurve;
class QListWidgetItem;

// Edits one graph tile live: every change goes straight into the tile, the
// curve's description and its plot curve, and the tile's graphModified()
// (and, where the drawn values change, graphReplot()) is emitted for it.
// There is no OK or Cancel; closing only hides the window.
class DashboardItemGraphSettingsDialog : public QDialog, private Ui::DashboardItemGraphSettingsDialog
{
    Q_OBJECT

public:
    explicit DashboardItemGraphSettingsDialog(QWidget *parent);
    ~DashboardItemGraphSettingsDialog() override;

    void setGraph(DashboardItemGraph *graph);
    void setCurve(PlotCurve *curve);
    void updateAutoscaleMinimaAndMaxima();
    void clear();

    DashboardItemGraph *graph() const { return m_graph; }

    QPixmap m_okPixmap;
    QPixmap m_notOkPixmap;
    ColorSelector *m_lineColorSelector;
    ColorSelector *m_symbolColorSelector;
    ColorSelector *m_fillColorSelector;
    DashboardItemGraph *m_graph;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void gridEnabledClicked(bool flag);
    void yAxisLeftTitleTextChanged(QString text);
    void yAxisLeftAutoscaleClicked(bool flag);
    void yAxisLeftMinimumTextEdited(QString text);
    void yAxisLeftMaximumTextEdited(QString text);
    void yAxisLeftLogarithmicClicked(bool flag);
    void yAxisRightTitleTextChanged(QString text);
    void yAxisRightAutoscaleClicked(bool flag);
    void yAxisRightMinimumTextEdited(QString text);
    void yAxisRightMaximumTextEdited(QString text);
    void yAxisRightLogarithmicClicked(bool flag);
    void dayNightEnabledClicked(bool flag);
    void curveItemClicked(QListWidgetItem *item);
    void curveRemoveClicked();
    void curveMoveUpClicked();
    void curveMoveDownClicked();
    void curveTitleChanged(QString text);
    void curveUnitTextChanged(QString text);
    void curveYAxisActivated(int index);
    void curveLineWidthChanged(int width);
    void curveLineColorSelected(QColor color);
    void curveSymbolTypeActivated(int index);
    void curveSymbolSizeChanged(int size);
    void curveSymbolColorSelected(QColor color);
    void curveFillClicked(bool flag);
    void curveFillbaselineTextEdited(QString text);
    void curveFillColorSelected(QColor color);
    void curveAntiAliasClicked(bool flag);

private:
    ColorSelector *replacePlaceholder(QLabel *placeholder, int row, int column);
    // The current row's description and plot curve; false when either is missing.
    bool current(DashboardItemGraphCurve **curve, PlotCurve **plotCurve);
    void setRangeWidgetsEnabled(bool left, bool enabled);
    void showUnitState(bool ok, QString const &toolTip);
    // Shows whether the text reads as a unit the curve's data converts to.
    bool checkUnit(DashboardItemGraphCurve *curve, QString const &text);
    void modified();
    void rebuildSymbol(PlotCurve *plotCurve);
    void moveCurrentCurve(int offset);
};
