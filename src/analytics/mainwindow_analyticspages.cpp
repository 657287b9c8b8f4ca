/*
 * Builds the Database, API and Clicks pages and keeps their tables, labels and curves in step with
 * the main time period. analyticsPagesSetUp creates the three plots and connects the signals, so
 * it has to run before the other methods, which use those plots and curves without checking them.
 * Choosing a page, a filter or a row leads to that page's UpdateGui method, which reads the models
 * held in m_analytics and redraws. The ids and names stored by the selection handlers let a redraw
 * find the same rows again. The plot tools work the other way: a moved marker, a marked region or
 * Escape changes the shared time controls.
 */
#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"

#include "dashboarditem.h"
#include "navbar.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plotarea.h"
#include "plotwidget.h"

#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_symbol.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QSet>

#include <cmath>

// The Database, API and Clicks pages: plots, refreshes, controls and the
// plot tools.

namespace {

// The x unit of all three plots: whole seconds, with milliseconds dropped. plotDateTime is the way
// back.
double epochSeconds(QDateTime const &dateTime)
{
    return double(dateTime.toSecsSinceEpoch());
}

// A plot position in seconds since the epoch, cut toward zero.
QDateTime plotDateTime(double x)
{
    return QDateTime::fromSecsSinceEpoch(qint64(std::trunc(x)));
}

// Called with a curve alone, it empties the curve, which is how old lines are cleared before new
// data is looked up. The curve takes ownership of the new data object and deletes the one it had.
void setSamples(PlotCurve *curve, QVector<double> const &x = {}, QVector<double> const &y = {})
{
    curve->setData(new PlotData(x, y, 0.0));
}

// The rows shown through the proxy, across every column up to `lastColumn`,
// of the first source row whose first cell shows each of `keys`: one pass
// over the rows, each row's text made once however many keys are kept.
QItemSelection rowsShowing(QAbstractItemModel const &source, QSortFilterProxyModel const &proxy,
                           QStringList const &keys, int lastColumn)
{
    QItemSelection kept;
    // The set folds duplicate keys together, and a key leaves it at its first match, which also
    // ends the loop early. With keys "a" and "b" and rows "a", "a", "b", rows 0 and 2 are kept and
    // the second "a" is passed over.
    QSet<QString> wanted(keys.cbegin(), keys.cend());
    for (int row = 0; !wanted.isEmpty() && row < source.rowCount(); ++row) {
        QModelIndex const cell = source.index(row, 0);
        if (!wanted.remove(cell.data(Qt::DisplayRole).toString()))
            continue;
        // A row hidden by the proxy has no valid index here. Its key is used up all the same, so a
        // later row with the same text isn't selected in its place.
        QModelIndex const shown = proxy.mapFromSource(cell);
        if (shown.isValid())
            kept.select(shown, proxy.index(shown.row(), lastColumn));
    }
    return kept;
}

} // namespace

// Makes one plot with the tools the three pages share and ties them to the page's own slots:
// `moved` for the value inspector's marker, `marked` for a finished region and `key` for key
// presses. The widget has no parent yet; adding it to a page's layout gives it one.
PlotWidget *MainWindow::analyticsPlotSetUp(void (MainWindow::*moved)(), void (MainWindow::*marked)(),
                                           void (MainWindow::*key)(QKeyEvent *))
{
    auto *widget = new PlotWidget();
    widget->enableZoom(false);
    widget->enableProperties(false);
    // Anchors the axis at the epoch in UTC, the same zero that epochSeconds counts from.
    widget->setAxisDateTime(QwtPlot::xBottom, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 0.0);
    widget->enableValueInspector(true);
    widget->m_plot->valueInspectorToggled(true);
    widget->m_plot->m_valueOnNewLine = false;
    // QwtPlot hands out its canvas as a plain QWidget, so the cast tests for the raster canvas
    // before using its frame settings.
    if (auto *canvas = qobject_cast<QwtPlotCanvas *>(widget->m_plot->canvas())) {
        canvas->setFrameShadow(QFrame::Plain);
        canvas->setFrameShape(QFrame::NoFrame);
        canvas->setBorderRadius(2);
    }
    connect(widget->m_plot->m_marker, &PlotMoveableMarker::moved, this, moved);
    widget->enableSelect(true);
    // The polygon is in pixels and isn't passed on: the slots take no argument, and
    // analyticsPlotRegionMarked reads the area in axis units from the selector itself.
    connect(widget->m_plot->m_selector, QOverload<QPolygon const &>::of(&QwtPicker::selected), this, marked);
    connect(widget, &PlotWidget::keyEvent, this, key);
    widget->m_contextMenuEnabled = false;
    auto *legend = new QwtLegend();
    // Checkable entries make the legend emit `checked` when clicked, which is what legendChecked
    // is connected to below.
    legend->setDefaultItemMode(QwtLegendData::Checkable);
    widget->m_plot->insertLegend(legend, QwtPlot::TopLegend);
    connect(legend, &QwtLegend::checked, widget->m_plot, &Plot::legendChecked);
    return widget;
}

// Attaches an empty curve with a lightened line and round symbols in their own colour, so the
// single daily points stand out from the line joining them. It is drawn against the left axis
// unless `rightAxis` is set. The plot owns the curve once attached, and the curve owns its symbol.
PlotCurve *MainWindow::analyticsCurve(PlotWidget *plot, QString const &title, QColor const &color,
                                      QColor const &symbolColor, double width, int symbolSize, bool rightAxis)
{
    auto *curve = new PlotCurve(title);
    curve->attach(plot->m_plot);
    setSamples(curve);
    curve->setPen(QPen(QBrush(color.lighter(150)), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(symbolColor), QPen(symbolColor),
                                   QSize(symbolSize, symbolSize)));
    if (rightAxis)
        curve->setYAxis(QwtPlot::yRight);
    plot->m_plot->showCurve(curve, true);
    return curve;
}

void MainWindow::analyticsPagesSetUp()
{
    // Database page.
    connect(m_analyticsDatabaseLimitCheckBox, &QCheckBox::clicked, this, &MainWindow::analyticsDatabaseLimitClicked);
    // setModel gives a view a new selection model, so the tables must have their models before
    // this method runs, or these connections would hang on the old one. This page follows the one
    // current row, while the API and Clicks pages follow the whole selection.
    connect(m_analyticsDatabaseTableView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::analyticsDatabaseDeviceCurrentChanged);
    m_analytics->m_analyticsDatabasePlotWidget = analyticsPlotSetUp(
        &MainWindow::analyticsDatabasePlotWidgetValueInspectorMoved,
        &MainWindow::analyticsDatabasePlotWidgetRegionMarked, &MainWindow::analyticsDatabasePlotWidgetKeyEvent);
    m_analytics->m_analyticsDatabasePlotWidget->setObjectName(QStringLiteral("m_analyticsDatabasePlot"));
    // All eight curves share one width and symbol size. Colours 2 to 4 are used twice, so a single
    // device's line has the same colour as the matching line for all devices.
    auto databaseCurve = [this](char const *title, int color) {
        QColor const c = dashboardGraphLineColor(color);
        return analyticsCurve(m_analytics->m_analyticsDatabasePlotWidget, translate(title), c, c, 1.0, 3);
    };
    m_analytics->m_analyticsDatabaseTotalCurve = databaseCurve("Total (MB)", 0);
    m_analytics->m_analyticsDatabaseCoreCurve = databaseCurve("Core (MB)", 1);
    m_analytics->m_analyticsDatabaseDevicesCurve = databaseCurve("Devices (MB)", 2);
    m_analytics->m_analyticsDatabaseMeasurementsCurve = databaseCurve("Measurements (MB)", 3);
    m_analytics->m_analyticsDatabaseTransformationsCurve = databaseCurve("Transformations (MB)", 4);
    m_analytics->m_analyticsDatabaseDeviceTotalCurve = databaseCurve("Device total (MB)", 2);
    m_analytics->m_analyticsDatabaseDeviceMeasurementsCurve = databaseCurve("Device measurements (MB)", 3);
    m_analytics->m_analyticsDatabaseDeviceTransformationsCurve = databaseCurve("Device transformations (MB)", 4);
    m_analyticsDatabaseLayout->addWidget(m_analytics->m_analyticsDatabasePlotWidget);
    // The first item in the layout takes no share of spare height or width; the plot gets it.
    m_analyticsDatabaseLayout->setStretch(0, 0);
    m_analyticsDatabaseLayout->setStretchFactor(m_analytics->m_analyticsDatabasePlotWidget, 2);

    // API page.
    connect(m_analyticsApiTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::analyticsApiSelectionChanged);
    // `activated` is emitted for a choice made by the user and not when code changes the combo
    // box, so filling a box doesn't start a recalculation.
    auto activated = QOverload<int>::of(&QComboBox::activated);
    connect(m_analyticsApiAppComboBox, activated, this, &MainWindow::analyticsApiAppActivated);
    connect(m_analyticsApiUserComboBox, activated, this, &MainWindow::analyticsApiUserActivated);
    connect(m_analyticsApiMethodComboBox, activated, this, &MainWindow::analyticsApiMethodActivated);
    connect(m_analyticsApiRequestTypeComboBox, activated, this, &MainWindow::analyticsApiRequestTypeActivated);
    // The plot choice only picks which ready series are drawn, so it goes straight to the redraw
    // without new statistics, unlike the four filters above.
    connect(m_analyticsApiPlotComboBox, activated, this, &MainWindow::analyticsApiUpdateGui);
    m_analytics->m_analyticsApiPlotWidget = analyticsPlotSetUp(&MainWindow::analyticsApiPlotWidgetValueInspectorMoved,
                                                               &MainWindow::analyticsApiPlotWidgetRegionMarked,
                                                               &MainWindow::analyticsApiPlotWidgetKeyEvent);
    m_analytics->m_analyticsApiPlotWidget->setObjectName(QStringLiteral("m_analyticsApiPlot"));
    // Qwt leaves the right axis off by default. The count curve has it to itself, so its scale is
    // independent of the sizes and times on the left.
    m_analytics->m_analyticsApiPlotWidget->m_plot->enableAxis(QwtPlot::yRight);
    m_analytics->m_analyticsApiPlotWidget->m_plot->setAxisTitle(QwtPlot::yRight, translate("Count"));
    m_analytics->m_analyticsApiPlotWidget->m_plot->setAxisTitle(QwtPlot::yLeft, translate("Min, Max, Avg & Total"));
    QColor const blue = dashboardGraphLineColor(0);
    QColor const red = dashboardGraphLineColor(3);
    QColor const black = dashboardGraphLineColor(11);
    m_analytics->m_analyticsApiCountCurve
        = analyticsCurve(m_analytics->m_analyticsApiPlotWidget, translate("Count (->)"), black, black, 2.0, 3, true);
    m_analytics->m_analyticsApiMinCurve
        = analyticsCurve(m_analytics->m_analyticsApiPlotWidget, translate("Min"), blue, blue.lighter(150), 1.0, 3);
    m_analytics->m_analyticsApiMaxCurve
        = analyticsCurve(m_analytics->m_analyticsApiPlotWidget, translate("Max"), blue, blue.lighter(150), 1.0, 3);
    m_analytics->m_analyticsApiAvgCurve
        = analyticsCurve(m_analytics->m_analyticsApiPlotWidget, translate("Avg"), blue, blue, 2.0, 3);
    m_analytics->m_analyticsApiTotalCurve
        = analyticsCurve(m_analytics->m_analyticsApiPlotWidget, translate("Total"), red, red, 2.0, 3);
    m_analyticsApiLayout->addWidget(m_analytics->m_analyticsApiPlotWidget);
    m_analyticsApiLayout->setStretchFactor(m_analyticsApiTableView, 1);
    m_analyticsApiLayout->setStretchFactor(m_analytics->m_analyticsApiPlotWidget, 2);

    // Clicks page.
    connect(m_analyticsClicksTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::analyticsClicksSelectionChanged);
    // textEdited is emitted for typing only, not for text set by code.
    connect(m_analyticsClicksSearchLineEdit, &QLineEdit::textEdited, this,
            &MainWindow::analyticsClicksSearchTextEdited);
    m_analytics->m_analyticsClicksPlotWidget = analyticsPlotSetUp(
        &MainWindow::analyticsClicksPlotWidgetValueInspectorMoved, &MainWindow::analyticsClicksPlotWidgetRegionMarked,
        &MainWindow::analyticsClicksPlotWidgetKeyEvent);
    m_analytics->m_analyticsClicksPlotWidget->setObjectName(QStringLiteral("m_analyticsClicksPlot"));
    m_analytics->m_analyticsClicksPlotWidget->m_plot->setAxisTitle(QwtPlot::yLeft, translate("Clicks"));
    m_analytics->m_analyticsClicksCurve
        = analyticsCurve(m_analytics->m_analyticsClicksPlotWidget, translate("Clicks"), blue, blue, 2.0, 4);
    m_analyticsClicksLayout->addWidget(m_analytics->m_analyticsClicksPlotWidget);
    m_analyticsClicksLayout->setStretchFactor(m_analyticsClicksTableViewWidget, 1);
    m_analyticsClicksLayout->setStretchFactor(m_analytics->m_analyticsClicksPlotWidget, 2);
}

// ---- Item selection

void MainWindow::analyticsGroupItemSelected(NavBarItem *item)
{
    // Without a selected item there is no page to prepare, so the dashboard and the settings frame
    // are left as they are.
    if (!item)
        return;
    // The pages read the main period, so a dashboard tile's own lets go of
    // the time bar as with every other group.
    navBarLeaveDashboard();
    m_plotSettingsFrame->hide();
}

void MainWindow::analyticsServerItemSelected()
{
    m_mainStackedWidget->setCurrentWidget(m_analyticsServerWidget);
    analyticsServerLogUpdate();
}

// Refreshes the page before showing it, while the other three pages are shown first and then
// refreshed.
void MainWindow::analyticsDatabaseItemSelected()
{
    analyticsDatabaseUpdate();
    analyticsDatabaseUpdateGui();
    m_mainStackedWidget->setCurrentWidget(m_analyticsDatabaseWidget);
}

// The statistics are calculated before the redraw because the series getters used there take
// neither keys nor dates: they depend on what calculateStatistics was last given.
void MainWindow::analyticsApiItemSelected()
{
    m_mainStackedWidget->setCurrentWidget(m_analyticsApiWidget);
    analyticsApiUpdate();
    analyticsApiUpdateStatistics();
    analyticsApiUpdateGui();
}

void MainWindow::analyticsClicksItemSelected()
{
    m_mainStackedWidget->setCurrentWidget(m_analyticsClicksWidget);
    analyticsClicksUpdate();
    analyticsClicksUpdateGui();
}

// ---- Database page

void MainWindow::analyticsDatabaseLimitClicked(bool checked)
{
    m_analytics->m_analyticsDatabase.limitToSetup = checked;
    // Recalculated before the redraw, so that the labels and curves are read with the new limit in
    // force.
    m_analytics->m_analyticsDatabase.recalculate();
    analyticsDatabaseUpdateGui();
}

// Draws the three curves of the device in the current row. Titles and samples are first put back
// to their empty state, so a row without data leaves no line of the previous device behind.
// analyticsDatabaseUpdateGui also calls it with invalid indexes, just to clear.
void MainWindow::analyticsDatabaseDeviceCurrentChanged(QModelIndex const &current, QModelIndex const &)
{
    m_analytics->m_analyticsDatabaseDeviceTotalCurve->setTitle(translate("Device total (MB)"));
    m_analytics->m_analyticsDatabaseDeviceMeasurementsCurve->setTitle(translate("Device measurements (MB)"));
    m_analytics->m_analyticsDatabaseDeviceTransformationsCurve->setTitle(translate("Device transformations (MB)"));
    setSamples(m_analytics->m_analyticsDatabaseDeviceTotalCurve);
    setSamples(m_analytics->m_analyticsDatabaseDeviceMeasurementsCurve);
    setSamples(m_analytics->m_analyticsDatabaseDeviceTransformationsCurve);
    // Leaves before the remembered device is written. A clearing call therefore keeps the id that
    // analyticsDatabaseUpdateGui needs to select the device again.
    if (!current.isValid())
        return;
    // The view works with rows of the sorting proxy, while rowDeviceId expects a row of the source
    // model.
    int const id = m_analytics->m_analyticsDatabase.rowDeviceId(
        m_analytics->m_analyticsDatabaseSortFilterProxyModel.mapToSource(current).row());
    m_analytics->m_analyticsDatabaseSelectedDevice = id;
    // One day is added on both sides so that the daily points go past the edges of the plot and
    // the line doesn't stop inside it. A period from 10 May 08:00 to 12 May 20:00 asks for 9 May
    // and 13 May, while the axis still shows the exact period.
    QDate const from = m_timeControlsFromDateTime.date().addDays(-1);
    QDate const till = m_timeControlsTillDateTime.date().addDays(1);
    QVector<double> const days = m_analytics->m_analyticsDatabase.datesInSecondsForId(id, from, till);
    if (days.isEmpty())
        return;
    Plot *plot = m_analytics->m_analyticsDatabasePlotWidget->m_plot;
    // Holds back redrawing while titles and samples change, so that the plot is drawn once at the
    // end.
    plot->setAutoReplot(false);
    QVector<QVector<double>> const sizes = m_analytics->m_analyticsDatabase.deviceTotalsForId(id, from, till);
    // Sizes and days are paired by position. If the lists differ in length the pairing is lost,
    // and the curves stay empty.
    if (sizes.size() == days.size()) {
        QString const prefix = QStringLiteral("DID ") + QString::number(id);
        PlotCurve *curves[] = {m_analytics->m_analyticsDatabaseDeviceTotalCurve,
                               m_analytics->m_analyticsDatabaseDeviceMeasurementsCurve,
                               m_analytics->m_analyticsDatabaseDeviceTransformationsCurve};
        char const *const suffixes[] = {" total (MB)", " measurements (MB)", " transformations (MB)"};
        // Position k in a day's sizes is total, measurements or transformations, in the order of
        // both arrays above. For device 7 and a day of {5, 3, 2}, the curve titled "DID 7 total
        // (MB)" gets 5. value(k) gives 0 for a day with fewer entries.
        for (int k = 0; k < 3; ++k) {
            QVector<double> y;
            y.reserve(sizes.size());
            for (QVector<double> const &day : sizes)
                y.append(day.value(k));
            curves[k]->setTitle(prefix + QLatin1String(suffixes[k]));
            setSamples(curves[k], days, y);
        }
    }
    plot->setAutoReplot(true);
    plot->replot();
}

// Brings the table, the selected device, the labels and the plot to the current day and period.
// The selection is restored before the plot's automatic redraw is turned off, because the handler
// it sets off turns that back on when it ends.
void MainWindow::analyticsDatabaseUpdateGui()
{
    QDate const from = m_timeControlsFromDateTime.date().addDays(-1);
    QDate const till = m_timeControlsTillDateTime.date().addDays(1);
    QDate const day = m_timeControlsCurrentDateTime.date();
    m_analyticsDatabaseDateLabel->setText(QLocale::system().toString(day, QLocale::ShortFormat));
    // Clears the device curves and their titles; the remembered device id is kept.
    analyticsDatabaseDeviceCurrentChanged(QModelIndex(), QModelIndex());

    // A reply's reset has emptied the selection already: the device chosen
    // last is selected again.
    int remembered = m_analytics->m_analyticsDatabaseSelectedDevice;
    // A row that is still selected takes precedence over the remembered id.
    QModelIndexList const rows = m_analyticsDatabaseTableView->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        remembered = m_analytics->m_analyticsDatabase.rowDeviceId(
            m_analytics->m_analyticsDatabaseSortFilterProxyModel.mapToSource(rows.first()).row());
    bool const hasRemembered = remembered >= 0;
    // The sort column and order are noted before the date changes the table's contents, and
    // applied again afterwards.
    QHeaderView *header = m_analyticsDatabaseTableView->horizontalHeader();
    int const sortColumn = header->sortIndicatorSection();
    Qt::SortOrder const sortOrder = header->sortIndicatorOrder();
    m_analytics->m_analyticsDatabase.setCurrentDate(day);
    m_analyticsDatabaseTableView->sortByColumn(sortColumn, sortOrder);
    if (hasRemembered) {
        // Searches by device id, since row numbers may mean other devices after the contents or
        // the sorting have changed.
        for (int row = 0; row < m_analytics->m_analyticsDatabase.rowCount(); ++row) {
            if (m_analytics->m_analyticsDatabase.rowDeviceId(row) != remembered)
                continue;
            // A device filtered out by the proxy has no valid index and is left unselected.
            QModelIndex const shown = m_analytics->m_analyticsDatabaseSortFilterProxyModel.mapFromSource(
                m_analytics->m_analyticsDatabase.index(row, 0));
            // Making the row current sets off analyticsDatabaseDeviceCurrentChanged through
            // currentChanged, which fills the device curves again. The Rows flag selects the full
            // width, which selectedRows needs in order to report the row on the next refresh.
            if (shown.isValid())
                m_analyticsDatabaseTableView->selectionModel()->setCurrentIndex(
                    shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        }
    }

    Plot *plot = m_analytics->m_analyticsDatabasePlotWidget->m_plot;
    plot->setAxisScale(QwtPlot::xBottom, epochSeconds(m_timeControlsFromDateTime),
                       epochSeconds(m_timeControlsTillDateTime));
    plot->setAutoReplot(false);
    // Labels, curves, `values` and `series` below share one order: total, core, devices,
    // measurements, transformations. A change to one has to be made in all four.
    QLabel *labels[] = {m_analyticsDatabaseTotalLabel, m_analyticsDatabaseCoreLabel, m_analyticsDatabaseDevicesLabel,
                        m_analyticsDatabaseMeasurementsLabel, m_analyticsDatabaseTransformationsLabel};
    PlotCurve *curves[]
        = {m_analytics->m_analyticsDatabaseTotalCurve, m_analytics->m_analyticsDatabaseCoreCurve,
           m_analytics->m_analyticsDatabaseDevicesCurve, m_analytics->m_analyticsDatabaseMeasurementsCurve,
           m_analytics->m_analyticsDatabaseTransformationsCurve};
    // Emptied before the data is looked up, so that a period without data shows blank labels and
    // no curves.
    for (int k = 0; k < 5; ++k) {
        labels[k]->clear();
        setSamples(curves[k]);
    }
    QVector<double> const days = m_analytics->m_analyticsDatabase.datesInSeconds(from, till);
    if (days.isEmpty()) {
        // The automatic redraw has to be turned on again on this way out too, and the replot makes
        // the emptied curves disappear from the screen.
        plot->setAutoReplot(true);
        plot->replot();
        return;
    }
    // The labels show the current day alone, while the curves cover the whole period.
    double const values[]
        = {m_analytics->m_analyticsDatabase.total(day), m_analytics->m_analyticsDatabase.coreTotal(day),
           m_analytics->m_analyticsDatabase.deviceTotal(day), m_analytics->m_analyticsDatabase.measurementTotal(day),
           m_analytics->m_analyticsDatabase.transformationTotal(day)};
    QVector<double> const series[]
        = {m_analytics->m_analyticsDatabase.totals(from, till), m_analytics->m_analyticsDatabase.coreTotals(from, till),
           m_analytics->m_analyticsDatabase.deviceTotals(from, till),
           m_analytics->m_analyticsDatabase.measurementTotals(from, till),
           m_analytics->m_analyticsDatabase.transformationTotals(from, till)};
    for (int k = 0; k < 5; ++k) {
        // Six significant digits: 1234.5678 shows as 1234.57, and 1234567 as 1.23457e+06.
        labels[k]->setText(QString::number(values[k], 'g', 6));
        if (series[k].size() == days.size())
            setSamples(curves[k], days, series[k]);
    }
    plot->m_marker->setXValue(epochSeconds(m_timeControlsCurrentDateTime));
    plot->setAutoReplot(true);
    plot->replot();
    m_analytics->m_analyticsDatabase.limitToSetup = m_analyticsDatabaseLimitCheckBox->isChecked();
    m_analytics->m_analyticsDatabase.recalculate();
}

// ---- API page

void MainWindow::analyticsApiFilterChanged(QString *filter, QComboBox *combo)
{
    *filter = combo->currentText();
    // Drops the kept rows, so that the statistics start without the selection made under the old
    // filter and the redraw doesn't select those rows again.
    m_analytics->m_analyticsApiSelectedKeys.clear();
    analyticsApiUpdateStatistics();
    analyticsApiUpdateGui();
}

// The index is ignored here and in the three handlers below: the filter is the text the combo box
// shows.
void MainWindow::analyticsApiAppActivated(int)
{
    analyticsApiFilterChanged(&m_analytics->m_analyticsApi.appFilter, m_analyticsApiAppComboBox);
}

void MainWindow::analyticsApiUserActivated(int)
{
    analyticsApiFilterChanged(&m_analytics->m_analyticsApi.userFilter, m_analyticsApiUserComboBox);
}

void MainWindow::analyticsApiMethodActivated(int)
{
    analyticsApiFilterChanged(&m_analytics->m_analyticsApi.methodFilter, m_analyticsApiMethodComboBox);
}

void MainWindow::analyticsApiRequestTypeActivated(int)
{
    analyticsApiFilterChanged(&m_analytics->m_analyticsApi.requestTypeFilter, m_analyticsApiRequestTypeComboBox);
}

// Rebuilds the list of keys from the first column of the selected rows. Text is stored because
// model indexes don't outlive a reset. The statistics are then limited by these keys, and the
// redraw uses them to find the rows again.
void MainWindow::analyticsApiSelectionChanged(QItemSelection const &, QItemSelection const &)
{
    m_analytics->m_analyticsApiSelectedKeys.clear();
    for (QModelIndex const &index : m_analyticsApiTableView->selectionModel()->selectedRows(0))
        m_analytics->m_analyticsApiSelectedKeys.append(index.data(Qt::DisplayRole).toString());
    analyticsApiUpdateStatistics();
    analyticsApiUpdateGui();
}

// Hands over the selected keys and the period, widened by a day at both ends as on the Database
// page so that the lines reach the plot's edges.
void MainWindow::analyticsApiUpdateStatistics()
{
    m_analytics->m_analyticsApi.calculateStatistics(m_analytics->m_analyticsApiSelectedKeys,
                                                    m_timeControlsFromDateTime.date().addDays(-1),
                                                    m_timeControlsTillDateTime.date().addDays(1));
}

// Updates the table for the current day, selects the kept rows again and draws the count with the
// chosen quantity. It doesn't calculate statistics, so callers that change keys, filters or period
// have to run analyticsApiUpdateStatistics first.
void MainWindow::analyticsApiUpdateGui()
{
    QHeaderView *header = m_analyticsApiTableView->horizontalHeader();
    int const sortColumn = header->sortIndicatorSection();
    Qt::SortOrder const sortOrder = header->sortIndicatorOrder();
    m_analytics->m_analyticsApi.setCurrentDate(m_timeControlsCurrentDateTime.date());
    header->resizeSections(QHeaderView::ResizeToContents);
    m_analyticsApiTableView->sortByColumn(sortColumn, sortOrder);

    QItemSelectionModel *selection = m_analyticsApiTableView->selectionModel();
    {
        // Without the blocker, selecting rows here would call analyticsApiSelectionChanged, which
        // calls this method again.
        QSignalBlocker blocker(selection);
        // The selection reaches to the last column because selectedRows counts a row only when all
        // its columns are selected. Select adds to what is already selected and clears nothing.
        selection->select(rowsShowing(m_analytics->m_analyticsApi, m_analytics->m_analyticsApiSortFilterProxyModel,
                                      m_analytics->m_analyticsApiSelectedKeys,
                                      m_analytics->m_analyticsApi.columnCount() - 1),
                          QItemSelectionModel::Select);
    }

    Plot *plot = m_analytics->m_analyticsApiPlotWidget->m_plot;
    plot->setAxisScale(QwtPlot::xBottom, epochSeconds(m_timeControlsFromDateTime),
                       epochSeconds(m_timeControlsTillDateTime));
    plot->setAutoReplot(false);
    // Minimum, maximum, average, total: the same order as the getters in Quantity::series, since
    // both are indexed by k.
    PlotCurve *quantityCurves[] = {m_analytics->m_analyticsApiMinCurve, m_analytics->m_analyticsApiMaxCurve,
                                   m_analytics->m_analyticsApiAvgCurve, m_analytics->m_analyticsApiTotalCurve};
    setSamples(m_analytics->m_analyticsApiCountCurve);
    for (PlotCurve *curve : quantityCurves)
        setSamples(curve);
    QVector<double> const days = m_analytics->m_analyticsApi.daySecondsSeries();
    // The curves were emptied above, so this way out shows an empty plot rather than the last one.
    if (days.isEmpty()) {
        plot->setAutoReplot(true);
        plot->replot();
        return;
    }
    QVector<double> const counts = m_analytics->m_analyticsApi.countSeries();
    if (counts.size() == days.size())
        setSamples(m_analytics->m_analyticsApiCountCurve, days, counts);
    // The "Plot:" choice: minimum, maximum, average and total of one quantity.
    using Series = QVector<double> (AnalyticsApi::*)() const;
    // Ties a text of the combo box to the getters for its four curves, as pointers to members, so
    // that a further quantity needs only another row in the table.
    struct Quantity
    {
        char const *text;
        Series series[4];
    };
    // The texts have to equal the combo box items letter for letter, as they are compared with
    // currentText below.
    static Quantity const quantities[] = {
        {"Request size",
         {&AnalyticsApi::requestSizeMinSeries, &AnalyticsApi::requestSizeMaxSeries, &AnalyticsApi::requestSizeAvgSeries,
          &AnalyticsApi::requestSizeTotalSeries}},
        {"Response size",
         {&AnalyticsApi::responseSizeMinSeries, &AnalyticsApi::responseSizeMaxSeries,
          &AnalyticsApi::responseSizeAvgSeries, &AnalyticsApi::responseSizeTotalSeries}},
        {"Timing",
         {&AnalyticsApi::timingMinSeries, &AnalyticsApi::timingMaxSeries, &AnalyticsApi::timingAvgSeries,
          &AnalyticsApi::timingTotalSeries}}};
    QString const chosen = m_analyticsApiPlotComboBox->currentText();
    // Stays empty if no text matches. `days` has at least one entry by now, so the size test below
    // fails and the four curves stay blank. With "Timing" chosen, series[0] comes from
    // timingMinSeries and series[3] from timingTotalSeries.
    QVector<double> series[4];
    for (Quantity const &quantity : quantities)
        if (chosen == QLatin1String(quantity.text))
            for (int k = 0; k < 4; ++k)
                series[k] = (m_analytics->m_analyticsApi.*quantity.series[k])();
    for (int k = 0; k < 4; ++k)
        if (series[k].size() == days.size())
            setSamples(quantityCurves[k], days, series[k]);
    plot->m_marker->setXValue(epochSeconds(m_timeControlsCurrentDateTime));
    plot->setAutoReplot(true);
    plot->replot();
}

// ---- Clicks page

void MainWindow::analyticsClicksSearchTextEdited(QString const &text)
{
    m_analytics->m_analyticsClicksSortFilterProxyModel.searchText = text;
    // The search text is a plain field, so the proxy has to be told to filter again.
    m_analytics->m_analyticsClicksSortFilterProxyModel.invalidate();
}

// Stores the names of the selected users, which is what analyticsClicksUpdateGui selects by after
// a reset.
void MainWindow::analyticsClicksSelectionChanged(QItemSelection const &, QItemSelection const &)
{
    m_analytics->m_analyticsClicksSelectedUsers.clear();
    for (QModelIndex const &index : m_analyticsClicksTableView->selectionModel()->selectedRows(0))
        m_analytics->m_analyticsClicksSelectedUsers.append(index.data(Qt::DisplayRole).toString());
    analyticsClicksUpdateGui();
}

// Gives the model the period, selects the stored users again and draws the clicks of one user,
// even if several rows are selected.
void MainWindow::analyticsClicksUpdateGui()
{
    QDate const start = m_timeControlsFromDateTimeEdit->date();
    QDate const stop = m_timeControlsTillDateTimeEdit->date();
    QItemSelectionModel *selection = m_analyticsClicksTableView->selectionModel();
    {
        // Keeps the selecting below from calling analyticsClicksSelectionChanged, which would come
        // back into this method.
        QSignalBlocker blocker(selection);
        // The model is reset only when the period differs, so an ordinary redraw leaves the view
        // and its selection alone. A reset clears the selection without a selectionChanged signal,
        // so the stored names are still there for the selecting below.
        if (m_analytics->m_analyticsClicks.periodStartDate != start
            || m_analytics->m_analyticsClicks.periodStopDate != stop) {
            // The Clicks column sums the period: the table is read again.
            m_analytics->m_analyticsClicks.beginResetModel();
            m_analytics->m_analyticsClicks.setPeriodStartDate(start);
            m_analytics->m_analyticsClicks.setPeriodStopDate(stop);
            m_analytics->m_analyticsClicks.endResetModel();
        }
        // Columns 0 to 3 are selected. The last index has to cover the table's full width, or
        // selectedRows(0) below would skip these rows.
        selection->select(rowsShowing(m_analytics->m_analyticsClicks,
                                      m_analytics->m_analyticsClicksSortFilterProxyModel,
                                      m_analytics->m_analyticsClicksSelectedUsers, 3),
                          QItemSelectionModel::Select);
    }
    // The user of the first selected row, by its row: two users may share a
    // name.
    int user = -1;
    // The first row is mapped back from the proxy to the source before its user id is read; with
    // nothing selected the id stays -1.
    QModelIndexList const rows = selection->selectedRows(0);
    if (!rows.isEmpty())
        user = m_analytics->m_analyticsClicks.rowUserId(
            m_analytics->m_analyticsClicksSortFilterProxyModel.mapToSource(rows.first()).row());

    Plot *plot = m_analytics->m_analyticsClicksPlotWidget->m_plot;
    plot->setAxisScale(QwtPlot::xBottom, epochSeconds(m_timeControlsFromDateTime),
                       epochSeconds(m_timeControlsTillDateTime));
    plot->setAutoReplot(false);
    setSamples(m_analytics->m_analyticsClicksCurve);
    QVector<double> const days = m_analytics->m_analyticsClicks.datesInSeconds(user);
    if (!days.isEmpty()) {
        setSamples(m_analytics->m_analyticsClicksCurve, days, m_analytics->m_analyticsClicks.clickCounts(user));
        plot->m_marker->setXValue(epochSeconds(m_timeControlsCurrentDateTime));
    }
    // Reached with or without data, so an emptied curve is also taken off the screen.
    plot->setAutoReplot(true);
    plot->replot();
}

// ---- Plot tools, the same on the three plots

void MainWindow::analyticsPlotValueInspectorMoved(PlotWidget *plot)
{
    PlotMoveableMarker *marker = plot->m_plot->m_marker;
    // A marker that isn't attached to a plot has no meaningful position, so the current time is
    // left as it is.
    if (!marker || !marker->plot())
        return;
    // The position is cut to a whole second: a marker at 1000.7 sets the time to second 1000.
    timeControlsCurrentDateTimeChanged(plotDateTime(marker->xValue()));
}

// Turns a marked region into the new main period and returns true only if it did. The Clicks page
// uses the result to decide whether its table must be read again.
bool MainWindow::analyticsPlotRegionMarked(PlotWidget *plot)
{
    PlotSelector *selector = plot->m_plot->m_selector;
    if (!selector || !dynamic_cast<Plot *>(selector->plot()) || !selector->m_area)
        return false;
    // Both limits are copied out before the selection is removed.
    QDateTime const t1 = plotDateTime(selector->m_area->m_xMinimum);
    QDateTime const t2 = plotDateTime(selector->m_area->m_xMaximum);
    selector->removeSelection();
    // Limits within the same second leave nothing to zoom to: 100.2 and 100.9 both become 100. The
    // mark is already gone by then, so the plot is left tidy.
    if (t1 == t2)
        return false;
    // The analytics plots zoom the main period, whatever tile is locked.
    timeControlsPeriod(nullptr).zoomTo(t1, t2);
    timeControlsLiveClicked(false);
    return true;
}

// Escape goes back one zoom step. Returns true only if the period changed.
bool MainWindow::analyticsPlotKeyEvent(QKeyEvent *event)
{
    // zoomBack is tried only for Escape, since the test stops at the first part for other keys. It
    // returning false means that there was no step to undo, and live mode is then left alone.
    if (event->key() != Qt::Key_Escape || !timeControlsPeriod(nullptr).zoomBack())
        return false;
    timeControlsLiveClicked(false);
    return true;
}

void MainWindow::analyticsDatabasePlotWidgetValueInspectorMoved()
{
    analyticsPlotValueInspectorMoved(m_analytics->m_analyticsDatabasePlotWidget);
}

// The result isn't needed here or on the API page; only the Clicks page acts on it.
void MainWindow::analyticsDatabasePlotWidgetRegionMarked()
{
    analyticsPlotRegionMarked(m_analytics->m_analyticsDatabasePlotWidget);
}

void MainWindow::analyticsDatabasePlotWidgetKeyEvent(QKeyEvent *event)
{
    analyticsPlotKeyEvent(event);
}

void MainWindow::analyticsApiPlotWidgetValueInspectorMoved()
{
    analyticsPlotValueInspectorMoved(m_analytics->m_analyticsApiPlotWidget);
}

void MainWindow::analyticsApiPlotWidgetRegionMarked()
{
    analyticsPlotRegionMarked(m_analytics->m_analyticsApiPlotWidget);
}

void MainWindow::analyticsApiPlotWidgetKeyEvent(QKeyEvent *event)
{
    analyticsPlotKeyEvent(event);
}

void MainWindow::analyticsClicksPlotWidgetValueInspectorMoved()
{
    analyticsPlotValueInspectorMoved(m_analytics->m_analyticsClicksPlotWidget);
}

void MainWindow::analyticsClicksPlotWidgetRegionMarked()
{
    // The Clicks column sums over the period, so after a zoom the reset makes the view read its
    // rows again. A mark that changed nothing leaves the table and its selection untouched.
    if (analyticsPlotRegionMarked(m_analytics->m_analyticsClicksPlotWidget)) {
        m_analytics->m_analyticsClicks.beginResetModel();
        m_analytics->m_analyticsClicks.endResetModel();
    }
}

void MainWindow::analyticsClicksPlotWidgetKeyEvent(QKeyEvent *event)
{
    // The same reset as after a marked region, for a zoom undone with Escape; other keys don't
    // disturb the table.
    if (analyticsPlotKeyEvent(event)) {
        m_analytics->m_analyticsClicks.beginResetModel();
        m_analytics->m_analyticsClicks.endResetModel();
    }
}
