/*
 * Draws the selected item's values on the device, channel and gateway page graphs and keeps the
 * value fields and the current time in step with each graph's marker. A redraw enters at
 * graphRedrawSelected, which sorts out the kind of item; a graphUpdate variant then wraps the
 * item's values in a ValueSource, and graphUpdateSource sets axes, curve, style and fields. Marker
 * moves run the other way: graphInspect reads the curve already drawn and the handlers pass value
 * and time on. Marking a region narrows the active period and Escape steps back. itemPagesSetUp
 * makes the connections, so the graphs and widgets must exist before it runs.
 */
#include "mainwindow.h"
#include "mainwindow_itempagesstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "channel.h"
#include "colorselector.h"
#include "dashboarditem.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "devicetype.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "plotarea.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plottracker.h"
#include "plotwidget.h"
#include "sensornetworkchannels.h"
#include "settingsdialog.h"
#include "setupdevice.h"
#include "setupmodel.h"
#include "valuesource.h"

#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

#include <QKeyEvent>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Ties a chooser text to a Qwt style. graphUpdateSource compares the text literally, so a renamed
// chooser entry must be renamed in the table below too.
struct SymbolName
{
    char const *name;
    QwtSymbol::Style style;
};

// The names of the plot settings bar's symbol chooser, in its order.
SymbolName const symbolNames[] = {
    {"Circle", QwtSymbol::Ellipse}, {"Square", QwtSymbol::Rect},    {"Triangle", QwtSymbol::Triangle},
    {"Diamond", QwtSymbol::Diamond}, {"Plus", QwtSymbol::Cross},    {"Cross", QwtSymbol::XCross},
    {"Star 1", QwtSymbol::Star1},   {"Star 2", QwtSymbol::Star2}, {"Hexagon", QwtSymbol::Hexagon},
};

QString shown(double value)
{
    // A missing value shows as an empty field.
    if (std::isnan(value))
        return QString();
    // Six significant digits, not six decimals: 21.4567891 becomes 21.4568 and 1234567.8 becomes
    // 1.23457e+06.
    return QString::number(value, 'g', 6);
}

// Seconds since 1970, whole, toward zero; 64-bit all the way.
qint64 wholeSeconds(double x)
{
    // Truncation drops the fraction on either side of zero: 99.9 gives 99 and -0.5 gives 0. The
    // cast is defined only for finite values that fit 64 bits, so NaN must not get here.
    return qint64(std::trunc(x));
}

} // namespace

// Meant to run once: a second run would repeat the connections, and each marker move or click
// would then be handled twice.
void MainWindow::itemPagesSetUp()
{
    itemPagesConnectTimers();
    // The clicked signal comes from the user, not from setChecked. Code that changes the box
    // itself must also set the enabled state of the minimum and maximum fields.
    connect(m_plotSettingsYAxisAutoscaleCheckBox, &QCheckBox::clicked, this,
            &MainWindow::plotSettingsYAxisAutoscaleClicked);
    // Pairs a page graph with its own marker handler. The region and key handlers are shared by
    // the three graphs, so a new page graph needs one more row and one more handler.
    struct PageGraph
    {
        PlotWidget *plot;
        void (MainWindow::*moved)();
    };
    PageGraph const graphs[] = {{m_itemPages->m_devicePlot, &MainWindow::graphDeviceValueInspectorMoved},
                                {m_itemPages->m_deviceChannelPlot, &MainWindow::graphDeviceChannelValueInspectorMoved},
                                {m_sensorNetwork->m_gatewayGraph, &MainWindow::graphGatewayValueInspectorMoved}};
    for (PageGraph const &graph : graphs) {
        connect(graph.plot->m_plot->m_marker, &PlotMoveableMarker::moved, this, graph.moved);
        // The slot takes no arguments and learns from sender() which graph was marked, so this has
        // to stay a direct signal connection to the slot, without a lambda between them.
        connect(graph.plot->m_plot->m_selector, &QwtPicker::selected, this, &MainWindow::graphRegionMarked);
        connect(graph.plot, &PlotWidget::keyEvent, this, &MainWindow::graphKeyEvent);
    }
    // The activated signal is sent for a choice by the user, not for setCurrentIndex or a refill.
    // Refilling the chooser therefore starts no update, and the previous and next buttons call the
    // handler themselves.
    connect(m_devicePlotChannelComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &MainWindow::devicePlotChannelActivated);
    connect(m_devicePlotPreviousPushButton, &QPushButton::clicked, this, &MainWindow::devicePlotPreviousClicked);
    connect(m_devicePlotNextPushButton, &QPushButton::clicked, this, &MainWindow::devicePlotNextClicked);
    m_devicePlotPreviousPushButton->setText(QString());
    m_devicePlotPreviousPushButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/48x48/Previous.png")));
    m_devicePlotNextPushButton->setText(QString());
    m_devicePlotNextPushButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/48x48/Next.png")));
    // The plot settings bar belongs to the graph pages alone: it goes with
    // any other page, the empty page after a log-out too.
    connect(m_mainStackedWidget, &QStackedWidget::currentChanged, this, [this] {
        // Runs when the current page changes, so the bar keeps whatever visibility it had until
        // the first change.
        QWidget const *page = m_mainStackedWidget->currentWidget();
        m_plotSettingsFrame->setVisible(page == m_deviceWidget || page == m_deviceChannelWidget
                                        || page == m_gatewayWidget);
    });
    m_itemPages->m_devicePlot->setMinimumSize(100, 200);
    m_itemPages->m_deviceChannelPlot->setMinimumSize(640, 200);
    m_sensorNetwork->m_gatewayGraph->setMinimumSize(640, 200);
}

// ---- Redraw from the caches ----

void MainWindow::graphUpdateSource(PlotWidget *plot, PlotCurve *plotCurve, ValueSource const &source)
{
    // The one place where a page graph is drawn, whatever the source. The steps depend on each
    // other: the data goes in before the value is read, and the axes are updated before their
    // range is shown.
    Plot *graph = plot->m_plot;

    // Bottom axis: the period, as seconds since the epoch.
    double const from = double(m_timeControlsFromDateTime.toSecsSinceEpoch());
    double const till = double(m_timeControlsTillDateTime.toSecsSinceEpoch());
    graph->setAxisScale(QwtPlot::xBottom, from, till);
    // Maps axis value 0 to the epoch, so that a position on the axis is a count of epoch seconds.
    // The scale above, the samples and the marker use the same unit.
    plot->setAxisDateTime(QwtPlot::xBottom, QDateTime::fromSecsSinceEpoch(0), 0.0);

    // Only the period and one neighbour each side are copied out of the cache.
    QVector<double> seconds;
    QVector<double> values;
    source.data(m_timeControlsFromDateTime, m_timeControlsTillDateTime, nullptr, &seconds, &values, true);
    // Taken before the vectors are moved into the PlotData below, after which their contents can
    // no longer be relied on. The value field and the axis range still need the answer further
    // down.
    bool const empty = seconds.isEmpty();
    auto *data = empty ? new PlotData(QVector<double>(), QVector<double>(), 0.0)
                                   : new PlotData(std::move(seconds), std::move(values), 0.5);
    // The curve takes ownership and deletes the data it held before. The pointer stays good for
    // the reading below because the curve keeps this object until the next setData.
    plotCurve->setData(data);

    // The line stands on an instant of the period shown, values or not.
    double const current = double(timeControlsPeriod(nullptr).holdCurrent().toSecsSinceEpoch());
    graph->m_marker->setXValue(current);
    // Nothing in the period is no reading at all, not a reading of 0.
    QString const value = empty ? QString() : shown(data->yValueAt(current));
    // The three pages share this drawing path, so their fields all take the reading, whichever
    // graph was passed in.
    m_deviceValueLineEdit->setText(value);
    m_deviceChannelValueLineEdit->setText(value);
    m_gatewayValueLineEdit->setText(value);

    int const width = m_plotSettingsLineWidthSpinBox->value();
    // Width 0 needs its own case: Qt draws a pen of width 0 as a line one pixel wide, while here
    // it has to mean no line, with just the symbols left.
    if (width != 0)
        plotCurve->setPen(QPen(QBrush(m_plotSettingsLineColorSelector->color), width, Qt::SolidLine, Qt::SquareCap,
                               Qt::BevelJoin));
    else
        plotCurve->setPen(QPen(Qt::NoPen));

    QString const symbolName = m_plotSettingsSymbolTypeComboBox->currentText();
    if (symbolName == QLatin1String("None")) {
        // Qwt deletes the curve's former symbol here, and a null symbol leaves the bare line.
        plotCurve->setSymbol(nullptr);
    } else {
        // A new symbol starts without a style, so a chooser text that matches no table entry draws
        // nothing. The curve owns the symbol once it is set, which is why it is made anew for each
        // redraw and not shared between curves.
        auto *symbol = new QwtSymbol();
        for (SymbolName const &entry : symbolNames)
            if (symbolName == QLatin1String(entry.name))
                symbol->setStyle(entry.style);
        QColor const color = m_plotSettingsSymbolColorSelector->color;
        symbol->setBrush(QBrush(color, Qt::SolidPattern));
        symbol->setPen(QPen(QBrush(color), 1, Qt::SolidLine));
        int const size = m_plotSettingsSymbolSizeSpinBox->value();
        symbol->setSize(size, size);
        plotCurve->setSymbol(symbol);
    }

    bool const grid = m_plotSettingsGridCheckBox->isChecked();
    graph->m_grid->enableX(grid);
    graph->m_grid->enableY(grid);

    QString const minimumText = m_plotSettingsYAxisAutoscaleMinimumLineEdit->text();
    QString const maximumText = m_plotSettingsYAxisAutoscaleMaximumLineEdit->text();
    bool const autoscale = m_plotSettingsYAxisAutoscaleCheckBox->isChecked();
    // With no samples an autoscaled axis would keep the last item's range:
    // it gets the plain default range instead.
    if (autoscale && empty)
        graph->setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
    // Has to follow the default range above, because setting a fixed scale turns Qwt's autoscaling
    // off. In the other order an empty period would leave the axis fixed at 0 to 100.
    graph->setAxisAutoScale(QwtPlot::yLeft, autoscale);
    // Works out the autoscaled range now. Without it the scale read next would still be that of
    // the previous drawing.
    graph->updateAxes();
    if (autoscale) {
        QwtScaleDiv const &scale = graph->axisScaleDiv(QwtPlot::yLeft);
        // The fields follow the range in use, so turning autoscale off starts from what was last
        // seen. It is rounded by shown: an upper bound of 1234567.8 comes back as 1234570.
        m_plotSettingsYAxisAutoscaleMinimumLineEdit->setText(shown(scale.lowerBound()));
        m_plotSettingsYAxisAutoscaleMaximumLineEdit->setText(shown(scale.upperBound()));
    } else {
        // Text that is empty or not a number counts as 0: an empty minimum with a maximum of 50
        // gives 0 to 50. This range is set after updateAxes and takes effect through replot, which
        // updates the axes again.
        graph->setAxisScale(QwtPlot::yLeft, minimumText.toDouble(), maximumText.toDouble());
    }

    plotCurve->setRenderHint(QwtPlotItem::RenderAntialiased, m_plotSettingsAntiAliasCheckBox->isChecked());
    graph->updateLayout();
    graph->replot();
}

void MainWindow::graphUpdate(PlotWidget *plot, PlotCurve *plotCurve, Device *device, Channel *channel)
{
    // With any part lacking, the graph keeps its last drawing; nothing is cleared here. That is
    // why navBarDeviceSelected empties the curve itself when the device changes.
    if (!plot || !plotCurve || !device || !channel)
        return;
    graphUpdateSource(plot, plotCurve, ValueSource::forDevice(device, channel->Id));
}

void MainWindow::graphUpdateDeviceTransformation(PlotWidget *plot, PlotCurve *plotCurve,
                                                 DeviceTransformation *deviceTransformation,
                                                 DeviceTransformationChannel *deviceTransformationChannel)
{
    if (!plot || !plotCurve || !deviceTransformation || !deviceTransformationChannel)
        return;
    graphUpdateSource(plot, plotCurve,
                      ValueSource::forTransformationChannel(deviceTransformation, deviceTransformationChannel));
}

void MainWindow::graphUpdateModelSimulation(PlotWidget *plot, PlotCurve *plotCurve, SetupModel *setupModel,
                                            QString quantityType, int quantityId)
{
    ValueSource const source = ValueSource::forSimulation(setupModel, quantityType, quantityId);
    // A source without a container has nothing to read from, so the graph is left as it stands. A
    // container with no samples in the period is a different case: it goes on and is drawn as an
    // empty curve.
    if (!plot || !plotCurve || !source.container())
        return;
    graphUpdateSource(plot, plotCurve, source);
}

void MainWindow::graphUpdateModelCalibrationOptimizerVariable(PlotWidget *plot, PlotCurve *plotCurve,
                                                              SetupModel *setupModel, int optimizerVariableId)
{
    ValueSource const source = ValueSource::forOptimizerVariable(setupModel, optimizerVariableId);
    if (!plot || !plotCurve || !source.container())
        return;
    graphUpdateSource(plot, plotCurve, source);
}

void MainWindow::graphUpdateModelCalibrationObjectiveValue(PlotWidget *plot, PlotCurve *plotCurve,
                                                           SetupModel *setupModel)
{
    // Only the model is checked here, not the container as for the two model variants above.
    if (!plot || !plotCurve || !setupModel)
        return;
    graphUpdateSource(plot, plotCurve, ValueSource::forObjective(setupModel));
}

// The item-page share of the time bar's redraw: the page graph that shows
// the selected item is drawn from its cache.
void MainWindow::graphRedrawSelected()
{
    NavBarItem *selected = navBarSelectedItem();
    if (!selected)
        return;
    // The three kinds of simulated quantity share one path and are told apart by quantityType. The
    // model items are tested before the device lookups, and each such branch returns even when it
    // drew nothing, so that a model item cannot fall through to a device graph.
    if (m_parameterItems.contains(selected) || m_algebraicVariableItems.contains(selected)
        || m_derivedVariableItems.contains(selected)) {
        SetupModel *setupModel = nullptr;
        QString quantityType;
        // The value -1 stands for no quantity found. An id of 0 would pass the test below.
        int quantityId = -1;
        navBarSelectedItemModelSimulation(&setupModel, &quantityType, &quantityId);
        if (setupModel && !quantityType.isEmpty() && quantityId != -1)
            graphUpdateModelSimulation(m_itemPages->m_deviceChannelPlot, m_itemPages->m_deviceChannelPlotCurve,
                                       setupModel, quantityType, quantityId);
        return;
    }
    if (m_optimizerVariableItems.contains(selected)) {
        SetupModel *setupModel = nullptr;
        int variableId = -1;
        navBarSelectedItemModelCalibrationOptimizerVariable(&setupModel, &variableId);
        if (setupModel && variableId != -1)
            graphUpdateModelCalibrationOptimizerVariable(m_itemPages->m_deviceChannelPlot,
                                                         m_itemPages->m_deviceChannelPlotCurve, setupModel, variableId);
        return;
    }
    if (m_objectiveValueItems.contains(selected)) {
        SetupModel *setupModel = nullptr;
        navBarSelectedItemModelCalibrationObjective(&setupModel);
        graphUpdateModelCalibrationObjectiveValue(m_itemPages->m_deviceChannelPlot,
                                                  m_itemPages->m_deviceChannelPlotCurve, setupModel);
        return;
    }
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    navBarSelectedItemDeviceTransformationAndChannel(&transformation, &output);
    // An item that is itself a transformation channel belongs on the channel graph, whichever plot
    // is visible. It must be tested before the general case below, which goes by visibility.
    if (navBarSelectedItemIsDeviceTransformationChannel()) {
        graphUpdateDeviceTransformation(m_itemPages->m_deviceChannelPlot, m_itemPages->m_deviceChannelPlotCurve,
                                        transformation, output);
        return;
    }
    // Here the item is something else that leads to a transformation output, and it may be open on
    // any of three pages. The visible plot decides the graph; with none visible nothing is drawn.
    // The return keeps the device lookup below from drawing over the result.
    if (transformation && output) {
        if (m_devicePlotWidget->isVisible())
            graphUpdateDeviceTransformation(m_itemPages->m_devicePlot, m_itemPages->m_devicePlotCurve, transformation,
                                            output);
        else if (m_gatewayPlotWidget->isVisible())
            graphUpdateDeviceTransformation(m_sensorNetwork->m_gatewayGraph, m_sensorNetwork->m_gatewayGraphCurve, transformation, output);
        else if (m_deviceChannelPlotWidget->isVisible())
            graphUpdateDeviceTransformation(m_itemPages->m_deviceChannelPlot, m_itemPages->m_deviceChannelPlotCurve,
                                        transformation, output);
        return;
    }
    Device *device = nullptr;
    Channel *channel = nullptr;
    navBarSelectedItemDeviceAndChannel(&device, &channel);
    if (!device || !channel)
        return;
    // Being a gateway or node is not enough: the item must also stand in the sensor network group.
    // Otherwise the tests below decide, and it can still be drawn on the device graph if it counts
    // as a device.
    if ((navBarSelectedItemIsGateway() || navBarSelectedItemIsNode()) && m_navBarSensorNetworkGroup->itemExists(selected))
        graphUpdate(m_sensorNetwork->m_gatewayGraph, m_sensorNetwork->m_gatewayGraphCurve, device, channel);
    else if (navBarSelectedItemIsDevice())
        graphUpdate(m_itemPages->m_devicePlot, m_itemPages->m_devicePlotCurve, device, channel);
    else if (navBarSelectedItemIsChannel() || navBarSelectedItemIsCombinedDeviceChannel())
        graphUpdate(m_itemPages->m_deviceChannelPlot, m_itemPages->m_deviceChannelPlotCurve, device, channel);
}

// ---- Graph tools ----

void MainWindow::plotSettingsYAxisAutoscaleClicked(bool flag)
{
    // The fixed range can be edited just while autoscale is off, as graphUpdateSource overwrites
    // both texts while it is on.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_plotSettingsYAxisAutoscaleMinimumLabel, m_plotSettingsYAxisAutoscaleMinimumLineEdit,
             m_plotSettingsYAxisAutoscaleMaximumLabel, m_plotSettingsYAxisAutoscaleMaximumLineEdit})
        widget->setEnabled(!flag);
    timeControlsTimerTimeout();
}

void MainWindow::graphRegionMarked()
{
    // Outside a signal sender() is null, and the method then does nothing. The casts also drop
    // senders that are not a PlotSelector on a Plot.
    auto *selector = dynamic_cast<PlotSelector *>(sender());
    Plot *graph = selector ? dynamic_cast<Plot *>(selector->plot()) : nullptr;
    if (!graph)
        return;
    graphRegionZoom(graph, selector);
}

void MainWindow::graphRegionZoom(Plot *graph, PlotSelector *selector)
{
    // The bounds are copied out before the selection is removed, so that clearing it cannot affect
    // them.
    double const lower = selector->m_area->m_xMinimum;
    double const upper = selector->m_area->m_xMaximum;
    QDateTime const base = graph->m_tracker->m_baseDateTime;
    double const baseValue = graph->m_tracker->m_baseValue;
    // Without a base date the axis positions cannot be turned into times, so the mark is just
    // taken away.
    if (base.isNull()) {
        selector->removeSelection();
        return;
    }
    // The offset from the base value is added to the base date in whole seconds. With base value 0
    // at the epoch, a mark from 1000.2 to 1002.7 becomes seconds 1000 to 1002.
    QDateTime const from = base.addSecs(wholeSeconds(lower - baseValue));
    QDateTime const till = base.addSecs(wholeSeconds(upper - baseValue));
    selector->removeSelection();
    // A mark within one second, such as 1000.2 to 1000.9, truncates to the same instant twice. A
    // period of no length is not zoomed to.
    if (from == till)
        return;
    timeControlsActivePeriod().zoomTo(from, till);
    timeControlsLiveClicked(false);
    // All five updates go out after a zoom, because this method does not look at which kind of
    // item the graph is showing.
    deviceUpdate(nullptr, QDateTime(), QDateTime(), false);
    deviceTransformationUpdate(nullptr, nullptr, QDateTime(), QDateTime(), false);
    modelSimulationUpdate(nullptr, QString(), -1, QDateTime(), QDateTime(), false);
    modelCalibrationOptimizerVariableUpdate(nullptr, -1, QDateTime(), QDateTime(), false);
    modelCalibrationObjectiveUpdate(nullptr, QDateTime(), QDateTime(), false);
}

void MainWindow::graphKeyEvent(QKeyEvent *event)
{
    if (!event || event->key() != Qt::Key_Escape)
        return;
    // When there is no zoom to go back to, zoomBack returns false and the live state is left
    // alone.
    if (timeControlsActivePeriod().zoomBack())
        timeControlsLiveClicked(false);
}

// The marker's time and the curve's value there; false when the graph has
// no marker or its curve no samples store.
bool MainWindow::graphInspect(PlotWidget *plot, PlotCurve *plotCurve, QDateTime *dateTime, QString *value)
{
    if (!plot->m_plot->m_marker)
        return false;
    // Both results are written only past this check, so callers must not use them when false comes
    // back.
    auto *data = dynamic_cast<PlotData *>(plotCurve->data());
    if (!data)
        return false;
    // The page graphs show the main period: the marker stands on the
    // instant the time bar takes, so the line, the legend, the value field
    // and the current time agree.
    *dateTime = timeControlsPeriod(nullptr).within(
        QDateTime::fromSecsSinceEpoch(wholeSeconds(plot->m_plot->m_marker->xValue())));
    double const seconds = double(dateTime->toSecsSinceEpoch());
    // Puts the line on the instant returned: a marker dropped at 1000.7 goes to 1000 at the latest
    // here, and the value below is read at that same second.
    plot->m_plot->m_marker->setXValue(seconds);
    // No samples is no reading, not a reading of 0.
    *value = data->hasValues() ? shown(data->yValueAt(seconds)) : QString();
    return true;
}

// The current time set without a redraw: the curve stays as drawn.
void MainWindow::graphCurrentTimeSet(QDateTime const &dateTime)
{
    // Without the blockers, setting the slider and the edit would send their change signals and
    // start the handlers this method is meant to bypass. They hold until the method returns.
    QSignalBlocker b1(m_timeControlsCurrentSlider);
    QSignalBlocker b2(m_timeControlsCurrentDateTimeEdit);
    m_timeControlsCurrentDateTime = dateTime;
    // The range has to come before the value, since a slider clamps its value to the range. For a
    // period from 10:00 to 11:00 the range is 0 to 3600 and 10:15 is 900; with an old range of 0
    // to 600 it would stop at 600.
    m_timeControlsCurrentSlider->setRange(0, int(m_timeControlsFromDateTime.secsTo(m_timeControlsTillDateTime)));
    m_timeControlsCurrentSlider->setValue(int(m_timeControlsFromDateTime.secsTo(dateTime)));
    m_timeControlsCurrentDateTimeEdit->setDateTime(dateTime);
}

void MainWindow::graphDeviceValueInspectorMoved()
{
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    navBarSelectedItemDeviceTransformationAndChannel(&transformation, &output);
    // A transformation output is enough on its own; only without one must the item lead to a
    // device. Otherwise a moved marker changes neither the field nor the time.
    if (!transformation || !output) {
        Device *device = nullptr;
        Channel *channel = nullptr;
        navBarSelectedItemDeviceAndChannel(&device, &channel);
        if (!device)
            return;
    }
    QDateTime dateTime;
    QString value;
    if (!graphInspect(m_itemPages->m_devicePlot, m_itemPages->m_devicePlotCurve, &dateTime, &value))
        return;
    m_deviceValueLineEdit->setText(value);
    // Takes the time bar's own change handler, unlike the other two marker handlers, which set the
    // time quietly through graphCurrentTimeSet.
    timeControlsCurrentDateTimeChanged(dateTime);
}

void MainWindow::graphDeviceChannelValueInspectorMoved()
{
    // No device is asked for, because this graph also shows simulated quantities, optimizer
    // variables and objective values, which come from a model.
    QDateTime dateTime;
    QString value;
    if (!graphInspect(m_itemPages->m_deviceChannelPlot, m_itemPages->m_deviceChannelPlotCurve, &dateTime, &value))
        return;
    m_deviceChannelValueLineEdit->setText(value);
    graphCurrentTimeSet(dateTime);
}

void MainWindow::graphGatewayValueInspectorMoved()
{
    Device *device = nullptr;
    Channel *channel = nullptr;
    navBarSelectedItemDeviceAndChannel(&device, &channel);
    if (!device)
        return;
    QDateTime dateTime;
    QString value;
    if (!graphInspect(m_sensorNetwork->m_gatewayGraph, m_sensorNetwork->m_gatewayGraphCurve, &dateTime, &value))
        return;
    // Only this page's field follows the marker; the other two keep the reading of the last
    // redraw.
    m_gatewayValueLineEdit->setText(value);
    graphCurrentTimeSet(dateTime);
}

// ---- Device page ----

void MainWindow::navBarDeviceSelected(NavBarItem *selectedItem)
{
    if (!selectedItem || !m_settingsDialog)
        return;
    SetupDevice *setupDevice = nullptr;
    // The item may sit in any of these lists; the search stops at the first that knows it. An item
    // in none of them leaves the current page as it is.
    for (NavBarList<SetupDevice *> const *list :
         {&m_deviceItems, &m_gatewayItems, &m_nodeItems, &m_sensorItems, &m_gatewaySensorItems, &m_plantDeviceItems})
        if (list->find(selectedItem, &setupDevice))
            break;
    if (!setupDevice)
        return;
    Device *device = m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId);
    if (!device)
        return;

    // The same chooser as the gateway and node page's.
    SensorNetworkChannels const chooser = SensorNetworkChannels::build(
        *device, m_settingsDialog->devices, m_settingsDialog->deviceTypes, m_settingsDialog->channels,
        m_settingsDialog->combinedDeviceChannels, m_settingsDialog->deviceTransformations);
    // These three lists and the chooser's entries come from one build and must be replaced
    // together, or an entry could be matched with a channel of the device shown before.
    m_itemPages->m_devicePlotChannels = chooser.channels;
    m_itemPages->m_devicePlotCombinedDeviceChannels = chooser.combinedChannels;
    m_itemPages->m_devicePlotTransformationChannels = chooser.derivedChannels;
    m_devicePlotChannelComboBox->clear();
    m_devicePlotChannelComboBox->addItems(chooser.entries);

    // Clears the previous device's curve, and the field below its reading, so that neither stands
    // under the new device's name until values are drawn.
    m_itemPages->m_devicePlotCurve->setData(new PlotData(QVector<double>(), QVector<double>(), 0.0));
    m_itemPages->m_devicePlot->m_plot->updateAxes();
    m_itemPages->m_devicePlot->m_plot->updateLayout();
    m_itemPages->m_devicePlot->m_plot->replot();
    m_deviceValueLineEdit->setText(QString());
    // Comes before the updates because graphRedrawSelected picks the graph for a transformation
    // output by which plot widget is visible.
    m_mainStackedWidget->setCurrentWidget(m_deviceWidget);
    timeControlsUpdate();
    deviceUpdate(nullptr, QDateTime(), QDateTime(), false);
    deviceTransformationUpdate(nullptr, nullptr, QDateTime(), QDateTime(), false);

    // A gateway or node opened as a device brings its log and commands up to
    // the period; the four do nothing for other items.
    m_sensorNetwork->m_sensorNetworkUpdateTimer.stop();
    gatewayLogUpdate();
    gatewayCommandsUpdate();
    m_sensorNetwork->m_sensorNetworkUpdateTimer.stop();
    nodeLogUpdate();
    nodeCommandsUpdate();
}

void MainWindow::devicePlotChannelActivated(int)
{
    // The index passed in is not used; what to update follows from the two lookups, which are made
    // afresh after each change of the chooser.
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    navBarSelectedItemDeviceTransformationAndChannel(&transformation, &output);
    if (transformation && output)
        deviceTransformationUpdate(nullptr, nullptr, QDateTime(), QDateTime(), false);
    Device *device = nullptr;
    Channel *channel = nullptr;
    navBarSelectedItemDeviceAndChannel(&device, &channel);
    if (device && channel)
        deviceUpdate(nullptr, QDateTime(), QDateTime(), false);
    m_devicePlotWidget->hide();
    m_devicePlotWidget->show();
    timeControlsTimerTimeout();
}

void MainWindow::devicePlotPreviousClicked(bool)
{
    // Steps back and wraps round: with five entries, 3 goes to 2, while 0 is first set to 5 and so
    // ends at 4. An empty chooser gives -1, which means no entry.
    int index = m_devicePlotChannelComboBox->currentIndex();
    if (index < 1)
        index = m_devicePlotChannelComboBox->count();
    m_devicePlotChannelComboBox->setCurrentIndex(index - 1);
    m_devicePlotChannelComboBox->hide();
    m_devicePlotChannelComboBox->show();
    // Called by hand, as setCurrentIndex does not send activated. The index is read back from the
    // chooser, so it is the one really taken.
    devicePlotChannelActivated(m_devicePlotChannelComboBox->currentIndex());
}

void MainWindow::devicePlotNextClicked(bool)
{
    // Steps forward and wraps round: with five entries, 4 becomes 5, which is past the end, and so
    // 0. An empty chooser stays without a current entry, as Qt has no row 0 to select.
    int index = m_devicePlotChannelComboBox->currentIndex() + 1;
    if (index >= m_devicePlotChannelComboBox->count())
        index = 0;
    m_devicePlotChannelComboBox->setCurrentIndex(index);
    m_devicePlotChannelComboBox->hide();
    m_devicePlotChannelComboBox->show();
    devicePlotChannelActivated(m_devicePlotChannelComboBox->currentIndex());
}
