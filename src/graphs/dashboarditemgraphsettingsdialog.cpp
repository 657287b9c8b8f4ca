/*
 * Runs the settings window of a graph tile, where edits take effect at once and there is no
 * separate apply step. setGraph() fills the tabs from a graph; from then on the slots write a
 * change into the graph or into a curve's description and its drawn plot curve, then announce it
 * through the graph's own graphModified signal. A row of the curve list is also the curve's index
 * in the graph, so both must be reordered and shortened in step. Code that fills widgets blocks
 * those signals that would otherwise come back as user edits. Without a graph the editing slots do
 * nothing.
 */
#include "dashboarditemgraphsettingsdialog.h"

#include "colorselector.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "numberfield.h"
#include "plot.h"
#include "plotcurve.h"
#include "unit.h"

#include <QCloseEvent>
#include <QIcon>
#include <QSignalBlocker>
#include <qwt_interval.h>
#include <qwt_symbol.h>

namespace {

// The position of a name is the SymbolType stored in a curve: the combo box is filled in this
// order and its index is saved as it is. Putting a name in the middle would change the symbol of
// curves already stored.
const char *const kSymbolTypes[] = {"None",  "Circle", "Square", "Triangle", "Diamond",
                                    "Plus",  "Cross",  "Star 1", "Star 2",   "Hexagon"};
constexpr int kSymbolTypeCount = int(sizeof(kSymbolTypes) / sizeof(kSymbolTypes[0]));

// Numbers are shown and read independently of the user's locale; a text
// that is no number counts as 0.
QString numberText(double value)
{
    return NumberField::text(value);
}

// QLineEdit::setText() emits textChanged, which the title and unit slots take for an edit. The
// blocker keeps them quiet and gives the field its earlier signal state back on return.
void setBlockedText(QLineEdit *edit, QString const &text)
{
    const QSignalBlocker blocker(edit);
    edit->setText(text);
    // Filled from a stored value: a not-a-number mark from earlier typing goes.
    NumberField::mark(edit, true);
}

// Builds the read-only source line from the ids of the curve. The casts are unchecked and trust
// CurveType, so it must match the object's real class. A device channel with DeviceId 3,
// DeviceChannelId 7 and no unit gives "DID 3 CID 7 UNIT -".
QString dataSourceText(DashboardItemGraphCurve *curve)
{
    QString text;
    switch (curve->CurveType) {
    case DashboardItemGraphCurve::DeviceChannel: {
        auto *c = static_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        text = QStringLiteral("DID %1 CID %2").arg(c->DeviceId).arg(c->DeviceChannelId);
        break;
    }
    case DashboardItemGraphCurve::DeviceTransformationChannel: {
        auto *c = static_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        text = QStringLiteral("DID %1 TID %2 TCID %3")
                   .arg(c->DeviceId)
                   .arg(c->DeviceTransformationId)
                   .arg(c->DeviceTransformationChannelId);
        break;
    }
    // For SetupModelId 2, QuantityType "parameter" and QuantityId 5 the text is "MS MID 2 MQT
    // parameter MQID 5", before the unit is added.
    case DashboardItemGraphCurve::ModelSimulation: {
        auto *c = static_cast<DashboardItemGraphCurveModelSimulation *>(curve);
        text = QStringLiteral("MS MID %1 MQT %2 MQID %3").arg(c->SetupModelId).arg(c->QuantityType).arg(c->QuantityId);
        break;
    }
    case DashboardItemGraphCurve::ModelCalibrationOptimizerVariable: {
        auto *c = static_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(curve);
        text = QStringLiteral("MCOPTV MID %1 OPTVID %2").arg(c->SetupModelId).arg(c->OptimizerVariableId);
        break;
    }
    case DashboardItemGraphCurve::ModelCalibrationObjectiveValue:
        text = QStringLiteral("MCOBJV MID %1")
                   .arg(static_cast<DashboardItemGraphCurveModelCalibrationObjectiveValue *>(curve)->SetupModelId);
        break;
    }
    // A dash stands for an empty unit, so the line never ends in a bare "UNIT".
    return text + QStringLiteral(" UNIT ") + (curve->Unit.isEmpty() ? QStringLiteral("-") : curve->Unit);
}

} // namespace

DashboardItemGraphSettingsDialog::DashboardItemGraphSettingsDialog(QWidget *parent)
    : QDialog(parent)
    , m_graph(nullptr)
{
    // Has to come first: it creates the form's widgets, which the rest of the constructor uses.
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);

    // Both marks are loaded once here, and showUnitState() switches between them on every
    // keystroke in the unit field.
    m_okPixmap = QIcon(QStringLiteral(":/Quorvane/icons/16x16/Ok.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off);
    m_notOkPixmap =
        QIcon(QStringLiteral(":/Quorvane/icons/16x16/NotOk.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off);

    m_tabWidget->setCurrentWidget(m_curvesTab);

    // The form holds plain labels where the colour selectors belong. They must be swapped before
    // the connections below, which need the selectors to exist. The label pointers are cleared
    // because replacePlaceholder() deletes the labels.
    m_lineColorSelector = replacePlaceholder(m_lineColorPlaceholder, 4, 6);
    m_lineColorPlaceholder = nullptr;
    m_symbolColorSelector = replacePlaceholder(m_symbolColorPlaceholder, 5, 6);
    m_symbolColorPlaceholder = nullptr;
    m_fillColorSelector = replacePlaceholder(m_fillColorPlaceholder, 6, 6);
    m_fillColorPlaceholder = nullptr;

    using D = DashboardItemGraphSettingsDialog;
    // The choice of signal matters. clicked, textEdited and activated are not emitted by
    // setChecked(), setText() or setCurrentIndex(), so filling those widgets from code is no edit.
    // textChanged and valueChanged are emitted for changes from code too, which is why titles,
    // units and spin boxes need blocked signals while they are filled.
    connect(m_gridEnabledCheckBox, &QCheckBox::clicked, this, &D::gridEnabledClicked);
    connect(m_yAxisLeftTitleLineEdit, &QLineEdit::textChanged, this, &D::yAxisLeftTitleTextChanged);
    connect(m_yAxisLeftAutoscaleCheckBox, &QCheckBox::clicked, this, &D::yAxisLeftAutoscaleClicked);
    connect(m_yAxisLeftAutoscaleMinimumLineEdit, &QLineEdit::textEdited, this, &D::yAxisLeftMinimumTextEdited);
    connect(m_yAxisLeftAutoscaleMaximumLineEdit, &QLineEdit::textEdited, this, &D::yAxisLeftMaximumTextEdited);
    connect(m_yAxisLeftLogarithmicCheckBox, &QCheckBox::clicked, this, &D::yAxisLeftLogarithmicClicked);
    connect(m_yAxisRightTitleLineEdit, &QLineEdit::textChanged, this, &D::yAxisRightTitleTextChanged);
    connect(m_yAxisRightAutoscaleCheckBox, &QCheckBox::clicked, this, &D::yAxisRightAutoscaleClicked);
    connect(m_yAxisRightAutoscaleMinimumLineEdit, &QLineEdit::textEdited, this, &D::yAxisRightMinimumTextEdited);
    connect(m_yAxisRightAutoscaleMaximumLineEdit, &QLineEdit::textEdited, this, &D::yAxisRightMaximumTextEdited);
    connect(m_yAxisRightLogarithmicCheckBox, &QCheckBox::clicked, this, &D::yAxisRightLogarithmicClicked);
    connect(m_dayNightEnabledCheckBox, &QCheckBox::clicked, this, &D::dayNightEnabledClicked);
    connect(m_curvesListWidget, &QListWidget::itemClicked, this, &D::curveItemClicked);
    connect(m_removeToolButton, &QToolButton::clicked, this, &D::curveRemoveClicked);
    connect(m_moveUpToolButton, &QToolButton::clicked, this, &D::curveMoveUpClicked);
    connect(m_moveDownToolButton, &QToolButton::clicked, this, &D::curveMoveDownClicked);
    connect(m_curveTitleLineEdit, &QLineEdit::textChanged, this, &D::curveTitleChanged);
    connect(m_unitLineEdit, &QLineEdit::textChanged, this, &D::curveUnitTextChanged);
    connect(m_yAxisComboBox, qOverload<int>(&QComboBox::activated), this, &D::curveYAxisActivated);
    connect(m_lineWidthSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &D::curveLineWidthChanged);
    connect(m_lineColorSelector, &ColorSelector::colorSelected, this, &D::curveLineColorSelected);
    connect(m_symbolTypeComboBox, qOverload<int>(&QComboBox::activated), this, &D::curveSymbolTypeActivated);
    connect(m_symbolSizeSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &D::curveSymbolSizeChanged);
    connect(m_symbolColorSelector, &ColorSelector::colorSelected, this, &D::curveSymbolColorSelected);
    connect(m_fillCheckBox, &QCheckBox::clicked, this, &D::curveFillClicked);
    connect(m_fillBaselineLineEdit, &QLineEdit::textEdited, this, &D::curveFillbaselineTextEdited);
    connect(m_fillColorSelector, &ColorSelector::colorSelected, this, &D::curveFillColorSelected);
    connect(m_antiAliasCheckBox, &QCheckBox::clicked, this, &D::curveAntiAliasClicked);

    // Drops whatever entries the box had, so that index 0 is "None" and each index equals its
    // symbol type.
    m_symbolTypeComboBox->clear();
    for (const char *text : kSymbolTypes)
        m_symbolTypeComboBox->addItem(QLatin1String(text));
}

DashboardItemGraphSettingsDialog::~DashboardItemGraphSettingsDialog() = default;

// Puts a new colour selector into the given grid cell in place of a label. The cell is passed in
// by the caller and not taken from the label, so a changed form layout needs its row and column
// changed in the constructor as well.
ColorSelector *DashboardItemGraphSettingsDialog::replacePlaceholder(QLabel *placeholder, int row, int column)
{
    auto *selector = new ColorSelector(this);
    selector->setMinimumWidth(22);
    selector->setMaximumWidth(22);
    // takeAt() hands the layout item to the caller, who has to delete it. That item is separate
    // from the label, which is deleted after it. The index is -1 when the label is not in this
    // layout, and then there is no item to take.
    const int index = m_curveGridLayout->indexOf(placeholder);
    if (index >= 0)
        delete m_curveGridLayout->takeAt(index);
    delete placeholder;
    m_curveGridLayout->addWidget(selector, row, column);
    return selector;
}

// closed goes out before the base class handles the event, so its receivers run before QDialog
// hides the window.
void DashboardItemGraphSettingsDialog::closeEvent(QCloseEvent *event)
{
    emit closed();
    QDialog::closeEvent(event);
}

// Uses m_graph without a check, so callers must have made sure that a graph is set. The signal
// belongs to the graph, so whoever listens to the graph needs no connection to this dialog.
void DashboardItemGraphSettingsDialog::modified()
{
    emit m_graph->graphModified();
}

// Puts the widgets into their empty state without changing a graph. setGraph() calls it while
// m_graph still points to the previous graph, so an unblocked title field would write its empty
// text into that graph.
void DashboardItemGraphSettingsDialog::clear()
{
    // setChecked() does not emit clicked, the signal connected here, so the check boxes can be set
    // without a blocker.
    m_gridEnabledCheckBox->setChecked(true);
    setBlockedText(m_yAxisLeftTitleLineEdit, QString());
    m_yAxisLeftAutoscaleCheckBox->setChecked(true);
    setBlockedText(m_yAxisLeftAutoscaleMinimumLineEdit, QStringLiteral("0.0"));
    setBlockedText(m_yAxisLeftAutoscaleMaximumLineEdit, QStringLiteral("1.0"));
    m_yAxisLeftLogarithmicCheckBox->setChecked(false);
    setBlockedText(m_yAxisRightTitleLineEdit, QString());
    m_yAxisRightAutoscaleCheckBox->setChecked(true);
    setBlockedText(m_yAxisRightAutoscaleMinimumLineEdit, QStringLiteral("0.0"));
    setBlockedText(m_yAxisRightAutoscaleMaximumLineEdit, QStringLiteral("1.0"));
    m_yAxisRightLogarithmicCheckBox->setChecked(false);

    // With the rows gone there is no current row, so current() fails and the curve slots have
    // nothing to change.
    m_curvesListWidget->clear();
    m_removeToolButton->setEnabled(false);
    m_moveUpToolButton->setEnabled(false);
    m_moveDownToolButton->setEnabled(false);
    m_curveStackedWidget->setCurrentWidget(m_curveEmptyWidget);
    setBlockedText(m_curveTitleLineEdit, QString());
    setBlockedText(m_unitLineEdit, QString());
    setBlockedText(m_dataSourceLineEdit, QString());

    // The blockers last to the end of the function and cover all the settings below. They matter
    // most for the spin boxes, whose valueChanged also fires on setValue().
    const QSignalBlocker b1(m_yAxisComboBox), b2(m_lineWidthSpinBox), b3(m_lineColorSelector),
        b4(m_symbolTypeComboBox), b5(m_symbolSizeSpinBox), b6(m_symbolColorSelector), b7(m_fillCheckBox),
        b8(m_fillBaselineLineEdit), b9(m_fillColorSelector), b10(m_antiAliasCheckBox);
    // Axis, line, symbol and anti-aliasing start with the same values as a new curve description:
    // index 0, width 1, blue, no symbol, size 5, red, smoothing on.
    m_yAxisComboBox->setCurrentIndex(0);
    m_lineWidthSpinBox->setValue(1);
    m_lineColorSelector->setColor(QColor(Qt::blue));
    m_symbolTypeComboBox->setCurrentIndex(0);
    m_symbolSizeSpinBox->setValue(5);
    m_symbolColorSelector->setColor(QColor(Qt::red));
    m_fillCheckBox->setChecked(false);
    m_fillBaselineLineEdit->setText(QStringLiteral("0.0"));
    m_fillColorSelector->setColor(QColor(255, 255, 255, 0));
    m_antiAliasCheckBox->setChecked(true);
}

// Callers pass the opposite of the autoscale flag: limits can be typed only while the axis does
// not scale itself.
void DashboardItemGraphSettingsDialog::setRangeWidgetsEnabled(bool left, bool enabled)
{
    if (left) {
        m_yAxisLeftAutoscaleMinimumLabel->setEnabled(enabled);
        m_yAxisLeftAutoscaleMinimumLineEdit->setEnabled(enabled);
        m_yAxisLeftAutoscaleMaximumLabel->setEnabled(enabled);
        m_yAxisLeftAutoscaleMaximumLineEdit->setEnabled(enabled);
    } else {
        m_yAxisRightAutoscaleMinimumLabel->setEnabled(enabled);
        m_yAxisRightAutoscaleMinimumLineEdit->setEnabled(enabled);
        m_yAxisRightAutoscaleMaximumLabel->setEnabled(enabled);
        m_yAxisRightAutoscaleMaximumLineEdit->setEnabled(enabled);
    }
}

// May be called with null, which leaves the dialog empty. The order is deliberate: the widgets are
// cleared first, then the graph is replaced, then the widgets are filled from it.
void DashboardItemGraphSettingsDialog::setGraph(DashboardItemGraph *graph)
{
    clear();
    m_graph = graph;
    if (!graph)
        return;

    m_gridEnabledCheckBox->setChecked(graph->GridEnabled);
    setBlockedText(m_yAxisLeftTitleLineEdit, graph->YAxisLeftTitle);
    m_yAxisLeftAutoscaleCheckBox->setChecked(graph->YAxisLeftAutoscale);
    // clear() does not touch the enabled state of the limit fields, so it has to be set for each
    // graph that is shown.
    setRangeWidgetsEnabled(true, !graph->YAxisLeftAutoscale);
    setBlockedText(m_yAxisLeftAutoscaleMinimumLineEdit, numberText(graph->YAxisLeftMinimum));
    setBlockedText(m_yAxisLeftAutoscaleMaximumLineEdit, numberText(graph->YAxisLeftMaximum));
    m_yAxisLeftLogarithmicCheckBox->setChecked(graph->YAxisLeftLogarithmic);

    setBlockedText(m_yAxisRightTitleLineEdit, graph->YAxisRightTitle);
    m_yAxisRightAutoscaleCheckBox->setChecked(graph->YAxisRightAutoscale);
    setRangeWidgetsEnabled(false, !graph->YAxisRightAutoscale);
    setBlockedText(m_yAxisRightAutoscaleMinimumLineEdit, numberText(graph->YAxisRightMinimum));
    setBlockedText(m_yAxisRightAutoscaleMaximumLineEdit, numberText(graph->YAxisRightMaximum));
    m_yAxisRightLogarithmicCheckBox->setChecked(graph->YAxisRightLogarithmic);

    // Runs after the stored limits are shown, because on an autoscaled axis the range of the plot
    // replaces them.
    updateAutoscaleMinimaAndMaxima();

    {
        const QSignalBlocker blocker(m_dayNightEnabledCheckBox);
        m_dayNightEnabledCheckBox->setChecked(graph->DayNightEnabled);
    }

    // Rows are added in curve order, which makes row i stand for curve i. The whole curves tab
    // relies on this.
    for (int i = 0; i < graph->curveCount(); ++i)
        m_curvesListWidget->addItem(graph->curve(i)->Title);
    if (m_curvesListWidget->count() > 0) {
        QListWidgetItem *first = m_curvesListWidget->item(0);
        first->setSelected(true);
        m_curvesListWidget->setCurrentRow(0);
        // Selecting a row from code does not emit itemClicked, so the slot is called by hand to
        // fill the settings page.
        curveItemClicked(first);
    }
}

// For each autoscaled axis, copies the range the plot has now into the limit fields and the graph.
// If the left axis runs from 2 to 8, the fields show 2 and 8 and the graph's setters receive the
// same values. When autoscale is switched off later, the limits start from that range. An axis
// with fixed limits is skipped, so the user's numbers stay.
void DashboardItemGraphSettingsDialog::updateAutoscaleMinimaAndMaxima()
{
    if (!m_graph)
        return;
    Plot *plot = m_graph->plot();
    if (m_graph->YAxisLeftAutoscale) {
        const QwtInterval interval = plot->axisInterval(QwtPlot::yLeft);
        setBlockedText(m_yAxisLeftAutoscaleMinimumLineEdit, numberText(interval.minValue()));
        setBlockedText(m_yAxisLeftAutoscaleMaximumLineEdit, numberText(interval.maxValue()));
        m_graph->setYAxisLeftMinimum(interval.minValue());
        m_graph->setYAxisLeftMaximum(interval.maxValue());
    }
    if (m_graph->YAxisRightAutoscale) {
        const QwtInterval interval = plot->axisInterval(QwtPlot::yRight);
        setBlockedText(m_yAxisRightAutoscaleMinimumLineEdit, numberText(interval.minValue()));
        setBlockedText(m_yAxisRightAutoscaleMaximumLineEdit, numberText(interval.maxValue()));
        m_graph->setYAxisRightMinimum(interval.minValue());
        m_graph->setYAxisRightMaximum(interval.maxValue());
    }
}

// Brings the settings of a given plot curve to the front. The curve is found by comparing
// pointers, and a curve that is not in this graph leaves the selection as it was.
void DashboardItemGraphSettingsDialog::setCurve(PlotCurve *curve)
{
    m_tabWidget->setCurrentWidget(m_curvesTab);
    if (!m_graph)
        return;
    for (int i = 0; i < m_curvesListWidget->count(); ++i) {
        if (m_graph->plotCurve(i) == curve) {
            // The current row must be set before the call, since curveItemClicked() reads the row
            // from the list and not from the item.
            m_curvesListWidget->setCurrentRow(i);
            curveItemClicked(m_curvesListWidget->item(i));
        }
    }
}

// General tab

void DashboardItemGraphSettingsDialog::gridEnabledClicked(bool flag)
{
    if (!m_graph)
        return;
    // The pattern of this tab: the graph's setter first, the announcement after it, so that
    // receivers find the new value in place.
    m_graph->setGridEnabled(flag);
    modified();
}

// Connected to textChanged, so the title in the graph follows each typed character.
void DashboardItemGraphSettingsDialog::yAxisLeftTitleTextChanged(QString text)
{
    if (!m_graph)
        return;
    m_graph->setYAxisLeftTitle(text);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisLeftAutoscaleClicked(bool flag)
{
    if (!m_graph)
        return;
    m_graph->setYAxisLeftAutoscale(flag);
    // Switching autoscale on locks the limit fields, and switching it off opens them for typing.
    setRangeWidgetsEnabled(true, !flag);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisLeftMinimumTextEdited(QString text)
{
    if (!m_graph)
        return;
    // Read into a copy that starts from the present limit, so that the graph changes only through
    // its setter. When read() reports failure, the slot leaves before the setter and nothing is
    // announced.
    double value = m_graph->YAxisLeftMinimum;
    if (!NumberField::read(m_yAxisLeftAutoscaleMinimumLineEdit, text, &value))
        return;
    m_graph->setYAxisLeftMinimum(value);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisLeftMaximumTextEdited(QString text)
{
    if (!m_graph)
        return;
    // The field itself goes to read() along with its text; the value reaches the graph only after
    // a successful read.
    double value = m_graph->YAxisLeftMaximum;
    if (!NumberField::read(m_yAxisLeftAutoscaleMaximumLineEdit, text, &value))
        return;
    m_graph->setYAxisLeftMaximum(value);
    modified();
}

// The scale type is passed on alone; the limits and the autoscale flag are not touched here.
void DashboardItemGraphSettingsDialog::yAxisLeftLogarithmicClicked(bool flag)
{
    if (!m_graph)
        return;
    m_graph->setYAxisLeftLogarithmic(flag);
    modified();
}

// Like the left title, this also reacts to text set from code, so setGraph() and clear() fill the
// field with blocked signals.
void DashboardItemGraphSettingsDialog::yAxisRightTitleTextChanged(QString text)
{
    if (!m_graph)
        return;
    m_graph->setYAxisRightTitle(text);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisRightAutoscaleClicked(bool flag)
{
    if (!m_graph)
        return;
    m_graph->setYAxisRightAutoscale(flag);
    // The first argument picks the axis: false means the limit fields of the right one.
    setRangeWidgetsEnabled(false, !flag);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisRightMinimumTextEdited(QString text)
{
    if (!m_graph)
        return;
    // Starts from the right axis's own minimum; as on the left, a failed read keeps the graph as
    // it is.
    double value = m_graph->YAxisRightMinimum;
    if (!NumberField::read(m_yAxisRightAutoscaleMinimumLineEdit, text, &value))
        return;
    m_graph->setYAxisRightMinimum(value);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisRightMaximumTextEdited(QString text)
{
    if (!m_graph)
        return;
    // The same path as for the minimum: a copy, a successful read, then the setter and the
    // announcement.
    double value = m_graph->YAxisRightMaximum;
    if (!NumberField::read(m_yAxisRightAutoscaleMaximumLineEdit, text, &value))
        return;
    m_graph->setYAxisRightMaximum(value);
    modified();
}

void DashboardItemGraphSettingsDialog::yAxisRightLogarithmicClicked(bool flag)
{
    if (!m_graph)
        return;
    m_graph->setYAxisRightLogarithmic(flag);
    modified();
}

void DashboardItemGraphSettingsDialog::dayNightEnabledClicked(bool flag)
{
    if (!m_graph)
        return;
    // The flag is set before the replot is requested, so the drawing that follows can already use
    // it.
    m_graph->setDayNightEnabled(flag);
    emit m_graph->graphReplot(m_graph);
    modified();
}

// Curves tab

bool DashboardItemGraphSettingsDialog::current(DashboardItemGraphCurve **curve, PlotCurve **plotCurve)
{
    // Finds the description and the plot curve of the selected row, which share one index. Without
    // a graph or a selected row the outputs are not written, so callers set them to null
    // beforehand and use them only after a true result.
    if (!m_graph)
        return false;
    const int row = m_curvesListWidget->currentRow();
    if (row < 0)
        return false;
    *curve = m_graph->curve(row);
    *plotCurve = m_graph->plotCurve(row);
    // Both must exist, because the slots change the description and the drawing together.
    return *curve && *plotCurve;
}

// Shows the settings of the current row. The item serves only as a null check, so callers that
// change the selection from code must set the current row first. The empty page and a disabled
// remove button come first, so the early return leaves the tab in that state.
void DashboardItemGraphSettingsDialog::curveItemClicked(QListWidgetItem *item)
{
    m_curveStackedWidget->setCurrentWidget(m_curveEmptyWidget);
    m_removeToolButton->setEnabled(false);
    const int row = m_curvesListWidget->currentRow();
    if (!item || row < 0)
        return;

    m_curveStackedWidget->setCurrentWidget(m_curveSettingsWidget);
    m_removeToolButton->setEnabled(true);
    const int rows = m_curvesListWidget->count();
    // With three rows, the first can only go down, the middle one both ways and the last only up.
    // A single row cannot move at all.
    m_moveUpToolButton->setEnabled(rows >= 2 && row > 0);
    m_moveDownToolButton->setEnabled(rows >= 2 && row < rows - 1);

    DashboardItemGraphCurve *curve = m_graph ? m_graph->curve(row) : nullptr;
    // Without a description there is nothing to show, so the page goes back to the empty one
    // before a widget is filled.
    if (!curve) {
        m_curveStackedWidget->setCurrentWidget(m_curveEmptyWidget);
        return;
    }

    setBlockedText(m_curveTitleLineEdit, curve->Title);
    // Showing a curve is no edit: the unit check runs, nothing is changed.
    setBlockedText(m_unitLineEdit, curve->DisplayUnit);
    checkUnit(curve, curve->DisplayUnit);
    setBlockedText(m_dataSourceLineEdit, dataSourceText(curve));

    // Without the blockers a spin box would write into the curve while the page is half filled. A
    // new symbol size, for instance, would rebuild the symbol with the colour still left in the
    // selector from the curve shown before.
    const QSignalBlocker b1(m_yAxisComboBox), b2(m_lineWidthSpinBox), b3(m_lineColorSelector),
        b4(m_symbolTypeComboBox), b5(m_symbolSizeSpinBox), b6(m_symbolColorSelector), b7(m_fillCheckBox),
        b8(m_fillBaselineLineEdit), b9(m_fillColorSelector), b10(m_antiAliasCheckBox);
    m_yAxisComboBox->setCurrentIndex(curve->YAxisIndex);
    m_lineWidthSpinBox->setValue(curve->LineWidth);
    m_lineColorSelector->setColor(curve->LineColor);
    m_symbolTypeComboBox->setCurrentIndex(curve->SymbolType);
    m_symbolSizeSpinBox->setValue(curve->SymbolSize);
    m_symbolColorSelector->setColor(curve->SymbolColor);
    m_fillCheckBox->setChecked(curve->Fill);
    // The baseline and the fill colour can be edited only while filling is on; curveFillClicked()
    // keeps the same rule.
    m_fillBaselineLabel->setEnabled(curve->Fill);
    m_fillBaselineLineEdit->setEnabled(curve->Fill);
    m_fillColorSelector->setEnabled(curve->Fill);
    m_fillBaselineLineEdit->setText(numberText(curve->FillBaseline));
    m_fillColorSelector->setColor(curve->FillColor);
    m_antiAliasCheckBox->setChecked(curve->AntiAlias);
}

// Removes the selected curve from the list and the graph at the same row, then selects a
// neighbour. The row is read before the removal, because taking the item out can move the
// selection.
void DashboardItemGraphSettingsDialog::curveRemoveClicked()
{
    const int row = m_curvesListWidget->currentRow();
    if (!m_graph || row < 0)
        return;
    // takeItem() gives up ownership of the item, so it has to be deleted here.
    delete m_curvesListWidget->takeItem(row);
    m_graph->removeCurve(row);
    // The curve that moved up into the freed row is chosen, or else the new last one. Of three
    // rows, removing row 1 selects the former row 2, now row 1; removing row 2 selects row 1. When
    // the list becomes empty, next is null.
    QListWidgetItem *next = m_curvesListWidget->item(row);
    if (!next)
        next = m_curvesListWidget->item(m_curvesListWidget->count() - 1);
    if (next)
        m_curvesListWidget->setCurrentItem(next);
    curveItemClicked(next);
    // curveItemClicked() returns early for a null item and does not reach the move buttons, so
    // they are switched off here.
    if (!next) {
        m_moveUpToolButton->setEnabled(false);
        m_moveDownToolButton->setEnabled(false);
    }
}

// Moves the selected curve by one place: -1 is up and 1 is down.
void DashboardItemGraphSettingsDialog::moveCurrentCurve(int offset)
{
    const int row = m_curvesListWidget->currentRow();
    if (!m_graph || row < 0)
        return;
    const int target = row + offset;
    // The graph goes first: if it refuses the swap, the list is left alone and both still agree.
    if (!m_graph->swapCurves(row, target))
        return;
    // Taking the item out and inserting it at the target equals a swap only for neighbours. With
    // rows A, B, C and A moved down, the list is B, C after the take and B, A, C after the insert.
    // A larger offset would shift the rows between and break the match with the graph.
    QListWidgetItem *item = m_curvesListWidget->takeItem(row);
    m_curvesListWidget->insertItem(target, item);
    item->setSelected(true);
    // Taking the item out moved the selection elsewhere. It is set back before the call below,
    // which reads the row and updates the move buttons for the new place.
    m_curvesListWidget->setCurrentItem(item);
    curveItemClicked(item);
}

void DashboardItemGraphSettingsDialog::curveMoveUpClicked()
{
    moveCurrentCurve(-1);
}

void DashboardItemGraphSettingsDialog::curveMoveDownClicked()
{
    moveCurrentCurve(1);
}

void DashboardItemGraphSettingsDialog::curveTitleChanged(QString text)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    // The title lives in three places: the description, the list row and the plot's legend. The
    // description comes first because legendTitle() builds its text from it.
    curve->Title = text;
    m_curvesListWidget->currentItem()->setText(text);
    plotCurve->setTitle(DashboardItemGraph::legendTitle(curve));
    modified();
}

// The tooltip carries the reason, as the label itself shows only one of two marks.
void DashboardItemGraphSettingsDialog::showUnitState(bool ok, QString const &toolTip)
{
    m_unitFeedbackLabel->setPixmap(ok ? m_okPixmap : m_notOkPixmap);
    m_unitFeedbackLabel->setToolTip(toolTip);
}

// Checks a display unit against the curve's source unit and shows the result, without changing the
// curve; this lets curveItemClicked() use it just to show a curve. The source unit is tested
// first, so while that is invalid each typed text gets the same message.
bool DashboardItemGraphSettingsDialog::checkUnit(DashboardItemGraphCurve *curve, QString const &text)
{
    Unit sourceUnit;
    if (!sourceUnit.setText(curve->Unit)) {
        showUnitState(false, QStringLiteral("Data source unit is invalid"));
        return false;
    }
    Unit displayUnit;
    if (!displayUnit.setText(text)) {
        showUnitState(false, QStringLiteral("Invalid unit"));
        return false;
    }
    if (!sourceUnit.canConvertTo(displayUnit)) {
        showUnitState(false, QStringLiteral("The unit is not compatible with the data source unit"));
        return false;
    }
    showUnitState(true, QStringLiteral("Valid unit"));
    return true;
}

void DashboardItemGraphSettingsDialog::curveUnitTextChanged(QString text)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    // The order of the conditions matters: checkUnit() uses the curve and may run only after
    // current() has found one. A rejected text leaves DisplayUnit at its last accepted value,
    // while the mark beside the field shows the problem.
    if (!current(&curve, &plotCurve) || !checkUnit(curve, text))
        return;
    curve->DisplayUnit = text;
    plotCurve->setTitle(DashboardItemGraph::legendTitle(curve));
    modified();
    // Requested last, when the description and the legend already have the new unit.
    emit m_graph->graphReplot(m_graph);
}

void DashboardItemGraphSettingsDialog::curveYAxisActivated(int index)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve) || index < 0 || index >= m_yAxisComboBox->count())
        return;
    // The description is changed first, since applyYAxis(), legendTitle() and updateYAxes() all
    // work from the curves' descriptions. Updating the axes comes after that: if the only curve on
    // the right axis moves left, the right axis has to disappear.
    curve->YAxisIndex = index;
    DashboardItemGraph::applyYAxis(plotCurve, curve);
    plotCurve->setTitle(DashboardItemGraph::legendTitle(curve));
    m_graph->updateYAxes();
    modified();
}

void DashboardItemGraphSettingsDialog::curveLineWidthChanged(int width)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    curve->LineWidth = width;
    // A pen is set with width and colour together, so the unchanged colour is passed along from
    // the description.
    DashboardItemGraph::applyPen(plotCurve, curve->LineWidth, curve->LineColor);
    modified();
}

void DashboardItemGraphSettingsDialog::curveLineColorSelected(QColor color)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    // Stored first, then the pen is rebuilt with the width the curve already has.
    curve->LineColor = color;
    DashboardItemGraph::applyPen(plotCurve, curve->LineWidth, curve->LineColor);
    modified();
}

// Makes a new symbol from the three symbol widgets and not from the description, so the widgets
// must already show the new values when a slot calls this.
void DashboardItemGraphSettingsDialog::rebuildSymbol(PlotCurve *plotCurve)
{
    // The type is found by its name in the table: "Square" gives 2. A text that is not in the
    // table leaves 0, for which createSymbol() returns null, and the curve then has no symbol.
    int type = 0;
    const QString text = m_symbolTypeComboBox->currentText();
    for (int i = 0; i < kSymbolTypeCount; ++i)
        if (text == QLatin1String(kSymbolTypes[i]))
            type = i;
    plotCurve->setSymbol(DashboardItemGraph::createSymbol(type, m_symbolColorSelector->color,
                                                          m_symbolSizeSpinBox->value()));
}

void DashboardItemGraphSettingsDialog::curveSymbolTypeActivated(int index)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve) || index < 0 || index >= m_symbolTypeComboBox->count())
        return;
    // The index can be stored directly because the box was filled in the order of the symbol
    // types.
    curve->SymbolType = index;
    rebuildSymbol(plotCurve);
    modified();
}

void DashboardItemGraphSettingsDialog::curveSymbolSizeChanged(int size)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    // The description keeps the size for storing, while the drawn symbol takes it from the spin
    // box, which already holds it when valueChanged arrives.
    curve->SymbolSize = size;
    rebuildSymbol(plotCurve);
    modified();
}

void DashboardItemGraphSettingsDialog::curveSymbolColorSelected(QColor color)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    // The new symbol takes its colour from the selector and not from this argument, so the
    // selector must have updated its colour before it emits colorSelected.
    curve->SymbolColor = color;
    rebuildSymbol(plotCurve);
    modified();
}

// Switching the fill off does not discard the fill colour or the baseline: both stay in the
// description and apply again when it is switched back on.
void DashboardItemGraphSettingsDialog::curveFillClicked(bool flag)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    curve->Fill = flag;
    m_fillBaselineLabel->setEnabled(flag);
    m_fillBaselineLineEdit->setEnabled(flag);
    m_fillColorSelector->setEnabled(flag);
    DashboardItemGraph::applyBrush(plotCurve, curve->Fill, curve->FillColor);
    modified();
}

void DashboardItemGraphSettingsDialog::curveFillbaselineTextEdited(QString text)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    // Reads straight into the description, unlike the axis limits, which go through a setter of
    // the graph. After a failed read the drawn baseline stays and no change is announced.
    if (!NumberField::read(m_fillBaselineLineEdit, text, &curve->FillBaseline))
        return;
    plotCurve->setBaseline(curve->FillBaseline);
    modified();
}

void DashboardItemGraphSettingsDialog::curveFillColorSelected(QColor color)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    curve->FillColor = color;
    // The fill flag goes along with the colour, so that applyBrush() can tell whether the area is
    // to be filled at all.
    DashboardItemGraph::applyBrush(plotCurve, curve->Fill, curve->FillColor);
    modified();
}

void DashboardItemGraphSettingsDialog::curveAntiAliasClicked(bool flag)
{
    DashboardItemGraphCurve *curve = nullptr;
    PlotCurve *plotCurve = nullptr;
    if (!current(&curve, &plotCurve))
        return;
    curve->AntiAlias = flag;
    // Only the one render hint is switched; pen, symbol and brush of the plot curve need no
    // rebuilding.
    plotCurve->setRenderHint(QwtPlotItem::RenderAntialiased, flag);
    modified();
}
