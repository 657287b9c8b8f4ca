/*
 * Checks the graph tile from three sides: its curve list, the signals of its inner plot widget and
 * legend, and the XML text it writes and reads back. Curve descriptions and plot curves are
 * reached by the same index, so the tests compare both after a change to see that they stay in
 * step. User actions are imitated by emitting the inner widgets' signals directly, after which the
 * fields, the drawn style and the graphModified count are inspected. The pointer types carried by
 * signals are registered once in initTestCase, before a spy has to record them.
 */
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotwidget.h"
#include "test_dashboardsupport.h"

#include <QBuffer>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>
#include <qwt_legend.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

// Lets a QVariant hold this pointer, which QSignalSpy needs to record a dropped item. The macro
// has to stand at global scope and before the type is registered in initTestCase.
Q_DECLARE_METATYPE(NavBarItem *)

using namespace DashboardTest;

namespace {

// An id of -1 asks addCurve to number the curve. The result is allocated on the heap and handed to
// a graph; the tests do not delete it.
DashboardItemGraphCurve *channelCurve(int id, QString const &title = QString())
{
    auto *curve = new DashboardItemGraphCurveDeviceChannel(1, id);
    curve->Title = title;
    return curve;
}

// Lists the ids by position, so a comparison checks order and number of curves at once.
QList<int> ids(DashboardItemGraph &graph)
{
    QList<int> result;
    for (int i = 0; i < graph.curveCount(); ++i)
        result << graph.curve(i)->Id;
    return result;
}

// Reads from the plot curves at the same positions, so together with ids() it shows whether both
// lists were reordered alike.
QList<double> zValues(DashboardItemGraph &graph)
{
    QList<double> result;
    for (int i = 0; i < graph.curveCount(); ++i)
        result << graph.plotCurve(i)->z();
    return result;
}

// Counts tile drags instead of running a modal QDrag.
class CountingGraph : public DashboardItemGraph
{
public:
    CountingGraph() : DashboardItemGraph(1, nullptr) {}
    int drags = 0;

protected:
    void startDrag() override { ++drags; }
};

} // namespace

class TestDashboardItemGraph : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newTileWritesDefaults();
    void addCurveNumbersAndOrders();
    void addCurveRejects();
    void readOrderOfCurvesIsById();
    void swapCurves();
    void removeCurve();
    void legendTitle_data();
    void legendTitle();
    void curveStyle();
    void switchYAxis();
    void lineAndSymbolToggles();
    void fillToggleAndLegendCheck();
    void curveMenuOnForeignCurveDoesNothing();
    void lockedTileIgnoresDrops();
    void canvasSelectsWithoutDragging();
    void fixedScaleWhateverAttributeOrder_data();
    void fixedScaleWhateverAttributeOrder();
    void timeLockRoundTrip();
    void roundTripWithCurves();
};

void TestDashboardItemGraph::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // QSignalSpy keeps arguments as QVariants and can only do so for registered types, so this has
    // to happen before the first spy on such a signal.
    qRegisterMetaType<PlotCurve *>();
    qRegisterMetaType<NavBarItem *>();
}

void TestDashboardItemGraph::newTileWritesDefaults()
{
    DashboardItemGraph graph(-1, nullptr);
    // The whole text is compared, so the order of the attributes counts as well. Null date-times
    // become empty attributes, and a graph without curves still gets a separate closing tag.
    QCOMPARE(graph.stream(),
             QStringLiteral("<DashboardItemGraph Id=\"-1\" DashboardId=\"-1\" Title=\"\" TimeLocked=\"0\" "
                            "TimeLockedFromDateTime=\"\" TimeLockedTillDateTime=\"\" TimeLockedTimeUnit=\"2\" "
                            "TimeLockedLock=\"0\" TimeLockedLive=\"0\" GridEnabled=\"1\" YAxisLeftTitle=\"\" "
                            "YAxisLeftAutoscale=\"1\" YAxisLeftMinimum=\"0\" YAxisLeftMaximum=\"1\" "
                            "YAxisLeftLogarithmic=\"0\" YAxisRightTitle=\"\" YAxisRightAutoscale=\"1\" "
                            "YAxisRightMinimum=\"0\" YAxisRightMaximum=\"1\" YAxisRightLogarithmic=\"0\" "
                            "DayNightEnabled=\"0\">\n</DashboardItemGraph>\n"));
    // The plot rule stands at the front of both sheets, so selecting the tile does not lose the
    // plot's background and padding.
    QVERIFY(graph.StyleSheet.startsWith(QStringLiteral("QwtPlot { background: rgb( 230, 230, 230 ); padding: 6px; }")));
    QVERIFY(graph.SelectedStyleSheet.startsWith(QStringLiteral("QwtPlot {")));
    QCOMPARE(graph.styleSheet(), graph.StyleSheet);
    QVERIFY(graph.m_plotWidget->m_curveContextMenuEnabled);
    QVERIFY(graph.m_plotWidget->m_curveContextMenuExtended);
    QCOMPARE(graph.m_plotWidget->objectName(), QStringLiteral("m_plotWidget"));
    QVERIFY(!graph.DayNightTimeZone.isNull());
}

void TestDashboardItemGraph::addCurveNumbersAndOrders()
{
    DashboardItemGraph graph(1, nullptr);
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);

    // Both curves come in with -1 and are numbered 0 and 1 in the order of adding.
    DashboardItemGraphCurve *first = channelCurve(-1);
    QCOMPARE(graph.addCurve(first), first);
    DashboardItemGraphCurve *second = channelCurve(-1);
    graph.addCurve(second);
    QCOMPARE(ids(graph), (QList<int>{0, 1}));
    // The z value is 100 minus the id. Qwt paints higher values later, so curves with lower ids
    // lie on top.
    QCOMPARE(zValues(graph), (QList<double>{100, 99}));
    // Adding at the end is not reported as a modification; only the reordering further down is.
    QCOMPARE(modified.count(), 0);

    // Id 1 is left after this, and the next curve gets 2, so a removed curve's id is not handed to
    // a new one.
    graph.removeCurveWithId(0);
    graph.addCurve(channelCurve(-1));
    QCOMPARE(ids(graph), (QList<int>{1, 2})); // not 0 again

    // Ids 0 and 2 present; adding 1 needs one exchange.
    DashboardItemGraph ordered(1, nullptr);
    ordered.addCurve(channelCurve(0, QStringLiteral("zero")));
    ordered.addCurve(channelCurve(2, QStringLiteral("two")));
    QSignalSpy orderedModified(&ordered, &DashboardItemGraph::graphModified);
    ordered.addCurve(channelCurve(1, QStringLiteral("one")));
    QCOMPARE(ids(ordered), (QList<int>{0, 1, 2}));
    QCOMPARE(ordered.curve(1)->Title, QStringLiteral("one"));
    QCOMPARE(ordered.curve(2)->Title, QStringLiteral("two"));
    // After the exchange the z values again follow the ids: 100 - 0, 100 - 1 and 100 - 2.
    QCOMPARE(zValues(ordered), (QList<double>{100, 99, 98}));
    QCOMPARE(shownTitle(ordered.plotCurve(1)), QStringLiteral("one (-)"));
    // The single signal stems from the exchange, since plain adding emitted none above.
    QCOMPARE(orderedModified.count(), 1);
}

void TestDashboardItemGraph::addCurveRejects()
{
    DashboardItemGraph graph(1, nullptr);
    QVERIFY(!graph.addCurve(nullptr));

    // A refused curve is not kept by the graph, so it can live on the stack here.
    DashboardItemGraphCurveDeviceChannel belowMinusOne(1, -2);
    QVERIFY(!graph.addCurve(&belowMinusOne));
    QCOMPARE(graph.curveCount(), 0);

    DashboardItemGraphCurve *present = graph.addCurve(channelCurve(4));
    DashboardItemGraphCurveDeviceChannel duplicate(1, 4);
    // For an id already in use, addCurve returns the curve that holds it, not null. A caller has
    // to compare the returned pointer with its own to learn whether its curve was taken.
    QCOMPARE(graph.addCurve(&duplicate), present);
    QCOMPARE(graph.curveCount(), 1);
    QVERIFY(graph.curveExists(4));
    QVERIFY(!graph.curveExists(5));
    QCOMPARE(graph.curveWithId(4), present);
    // With one curve only index 0 is valid; an index on either side gives null from both
    // accessors.
    QVERIFY(!graph.curve(-1));
    QVERIFY(!graph.curve(1));
    QVERIFY(!graph.plotCurve(1));
}

void TestDashboardItemGraph::readOrderOfCurvesIsById()
{
    DashboardItemGraph graph(-1, nullptr);
    // Traced in file order: 5 is added, 2 is sorted in before it, and the element without an Id
    // gets 5 + 1 = 6. The second 2 is dropped and the first keeps its title, -7 is refused, and
    // the unknown element is skipped. None of this makes the parse fail.
    QVERIFY(parseText(graph, QStringLiteral(
        "<DashboardItemGraph Id=\"17\">"
        "<DashboardItemGraphCurveModelCalibrationObjectiveValue Id=\"5\" Title=\"five\" SetupModelId=\"3\"/>"
        "<DashboardItemGraphCurveDeviceChannel Id=\"2\" Title=\"two\" DeviceId=\"8\"/>"
        "<DashboardItemGraphCurveModelSimulation Title=\"numbered\" QuantityType=\"parameter\"/>"
        "<DashboardItemGraphCurveDeviceChannel Id=\"2\" Title=\"duplicate\"/>"
        "<DashboardItemGraphCurveDeviceChannel Id=\"-7\" Title=\"invalid\"/>"
        "<Unknown Id=\"1\"/>"
        "</DashboardItemGraph>")));
    QCOMPARE(graph.Id, 17);
    QCOMPARE(ids(graph), (QList<int>{2, 5, 6}));
    QCOMPARE(graph.curve(0)->Title, QStringLiteral("two"));
    QCOMPARE(graph.curve(1)->Title, QStringLiteral("five"));
    QCOMPARE(graph.curve(2)->Title, QStringLiteral("numbered"));
    QCOMPARE(int(graph.curve(1)->CurveType), int(DashboardItemGraphCurve::ModelCalibrationObjectiveValue));
    // The element has no GraphId and the graph was built with -1, so 17 is the id the graph itself
    // had just read.
    QCOMPARE(graph.curve(2)->GraphId, 17);
    // Gaps between ids stay visible in the z values: 100 - 2, 100 - 5 and 100 - 6.
    QCOMPARE(zValues(graph), (QList<double>{98, 95, 94}));
    QCOMPARE(shownTitle(graph.plotCurve(0)), QStringLiteral("two (-)"));
}

void TestDashboardItemGraph::swapCurves()
{
    DashboardItemGraph graph(1, nullptr);
    graph.addCurve(channelCurve(-1, QStringLiteral("a")));
    graph.addCurve(channelCurve(-1, QStringLiteral("b")));
    // Kept from before the exchange, to show below that the same plot curve object moves to
    // position 1 and is not built anew.
    PlotCurve *plotA = graph.plotCurve(0);
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);

    QVERIFY(graph.swapCurves(0, 1));
    QCOMPARE(graph.curve(0)->Title, QStringLiteral("b"));
    QCOMPARE(ids(graph), (QList<int>{0, 1})); // the ids stay with the positions
    QCOMPARE(graph.plotCurve(1), plotA);
    QCOMPARE(zValues(graph), (QList<double>{100, 99}));
    QCOMPARE(modified.count(), 1);

    // Swapping a curve with itself counts as success and is reported like a real exchange.
    // Positions out of range return false and emit nothing.
    QVERIFY(graph.swapCurves(0, 0));
    QCOMPARE(modified.count(), 2);
    QVERIFY(!graph.swapCurves(0, 2));
    QVERIFY(!graph.swapCurves(-1, 0));
    QCOMPARE(modified.count(), 2);

    // The legend follows the lists after the curves were attached again.
    auto *legend = qobject_cast<QwtLegend *>(graph.plot()->legend());
    QVERIFY(legend);
    QLayout *entries = legend->contentsWidget()->layout();
    // itemToInfo() gives the key under which the legend files an entry, and the index in the
    // contents layout is the entry's place. After the swap, b is at position 0 and must come
    // first.
    QWidget *entryB = legend->legendWidget(graph.plot()->itemToInfo(graph.plotCurve(0)));
    QWidget *entryA = legend->legendWidget(graph.plot()->itemToInfo(plotA));
    QVERIFY(entryA && entryB);
    QVERIFY(entries->indexOf(entryB) < entries->indexOf(entryA));
}

void TestDashboardItemGraph::removeCurve()
{
    DashboardItemGraph graph(1, nullptr);
    graph.addCurve(channelCurve(-1));
    DashboardItemGraphCurve *right = channelCurve(-1);
    // Set before addCurve, which enables the axes that the curves need.
    right->YAxisIndex = 1;
    graph.addCurve(right);
    QVERIFY(graph.plot()->axisEnabled(QwtPlot::yRight));
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);

    // With two curves the valid indexes are 0 and 1; one past the end and -1 are ignored without a
    // signal.
    graph.removeCurve(2);
    graph.removeCurve(-1);
    QCOMPARE(modified.count(), 0);

    graph.removeCurve(1);
    QCOMPARE(graph.curveCount(), 1);
    QCOMPARE(graph.m_plotCurves.count(), 1);
    // The curve has to leave the plot as well as both lists, or it would still be drawn.
    QCOMPARE(graph.plot()->itemList(QwtPlotItem::Rtti_PlotCurve).count(), 1);
    QCOMPARE(modified.count(), 1);
    QVERIFY(graph.plot()->axisEnabled(QwtPlot::yRight)); // axes are not recomputed
    // An id that no curve has leaves the list alone.
    graph.removeCurveWithId(42);
    QCOMPARE(graph.curveCount(), 1);
}

void TestDashboardItemGraph::legendTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("displayUnit");
    QTest::addColumn<int>("axis");
    QTest::addColumn<QString>("expected");
    // An empty unit is shown as a dash, and only axis value 1 adds the arrow for the right axis. A
    // value such as 2 gets the same title as the left axis.
    QTest::newRow("no unit") << "Temperature" << "" << 0 << "Temperature (-)";
    QTest::newRow("no unit, right") << "Temperature" << "" << 1 << "Temperature (-) (->)";
    QTest::newRow("unit") << "Diameter" << "um" << 0 << "Diameter (um)";
    QTest::newRow("other axis value") << "Diameter" << "mm" << 2 << "Diameter (mm)";
}

void TestDashboardItemGraph::legendTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, displayUnit);
    QFETCH(int, axis);
    QFETCH(QString, expected);
    DashboardItemGraph graph(1, nullptr);
    DashboardItemGraphCurve *curve = channelCurve(-1, title);
    curve->DisplayUnit = displayUnit;
    curve->YAxisIndex = axis;
    graph.addCurve(curve);
    // The static function and the title on the plot curve must agree, since the legend shows the
    // latter.
    QCOMPARE(DashboardItemGraph::legendTitle(curve), expected);
    QCOMPARE(shownTitle(graph.plotCurve(0)), expected);
}

void TestDashboardItemGraph::curveStyle()
{
    DashboardItemGraph graph(1, nullptr);
    DashboardItemGraphCurve *curve = channelCurve(-1);
    curve->LineWidth = 3;
    curve->LineColor = QColor(10, 20, 30);
    curve->SymbolType = 6;
    curve->SymbolSize = 7;
    curve->SymbolColor = QColor(1, 2, 3);
    curve->Fill = true;
    curve->FillBaseline = 2.5;
    curve->FillColor = QColor(5, 6, 7, 64);
    curve->AntiAlias = false;
    curve->Visible = false;
    // addCurve carries the fields over to the plot curve, so they are filled in first.
    graph.addCurve(curve);
    PlotCurve *pc = graph.plotCurve(0);
    QCOMPARE(pc->pen().width(), 3);
    QCOMPARE(pc->pen().color(), QColor(10, 20, 30));
    // Square caps and bevel joins are the defaults of QPen.
    QCOMPARE(pc->pen().capStyle(), Qt::SquareCap);
    QCOMPARE(pc->pen().joinStyle(), Qt::BevelJoin);
    QVERIFY(pc->symbol());
    QCOMPARE(pc->symbol()->style(), QwtSymbol::XCross);
    QCOMPARE(pc->symbol()->size(), QSize(7, 7));
    QCOMPARE(pc->symbol()->brush().color(), QColor(1, 2, 3));
    // The comparison includes the alpha of 64, so the fill must keep its transparency.
    QCOMPARE(pc->brush().color(), QColor(5, 6, 7, 64));
    QCOMPARE(pc->baseline(), 2.5);
    QVERIFY(!pc->testRenderHint(QwtPlotItem::RenderAntialiased));
    QVERIFY(!pc->isVisible());
    QCOMPARE(pc->yAxis(), int(QwtPlot::yLeft));

    auto *noLine = channelCurve(-1);
    // A QPen of width 0 still draws a thin cosmetic line, so a line width of 0 has to become
    // Qt::NoPen to hide the line.
    noLine->LineWidth = 0;
    graph.addCurve(noLine);
    QCOMPARE(graph.plotCurve(1)->pen().style(), Qt::NoPen);
    // Without a symbol type the plot curve has a null symbol, so code reading it must check the
    // pointer first.
    QVERIFY(!graph.plotCurve(1)->symbol());
    QCOMPARE(graph.plotCurve(1)->brush().style(), Qt::NoBrush);
}

void TestDashboardItemGraph::switchYAxis()
{
    DashboardItemGraph graph(1, nullptr);
    graph.addCurve(channelCurve(-1, QStringLiteral("T")));
    QVERIFY(graph.plot()->axisEnabled(QwtPlot::yLeft));
    QVERIFY(!graph.plot()->axisEnabled(QwtPlot::yRight));
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);

    // Emitted by hand in place of the context menu. The description, the plot curve, the title and
    // the enabled axes all have to follow.
    emit graph.m_plotWidget->curveSwitchYAxisTriggered(graph.plotCurve(0));
    QCOMPARE(graph.curve(0)->YAxisIndex, 1);
    QCOMPARE(graph.plotCurve(0)->yAxis(), int(QwtPlot::yRight));
    QCOMPARE(shownTitle(graph.plotCurve(0)), QStringLiteral("T (-) (->)"));
    // The only curve has moved to the right, so the left axis is switched off; unlike removal,
    // this action recomputes the axes.
    QVERIFY(!graph.plot()->axisEnabled(QwtPlot::yLeft));
    QVERIFY(graph.plot()->axisEnabled(QwtPlot::yRight));
    QCOMPARE(modified.count(), 1);

    // The switch turns 0 into 1, and an odd value such as 2 goes back to 0 rather than on to 1.
    graph.curve(0)->YAxisIndex = 2;
    emit graph.m_plotWidget->curveSwitchYAxisTriggered(graph.plotCurve(0));
    QCOMPARE(graph.curve(0)->YAxisIndex, 0);
    QCOMPARE(graph.plotCurve(0)->yAxis(), int(QwtPlot::yLeft));
}

void TestDashboardItemGraph::lineAndSymbolToggles()
{
    DashboardItemGraph graph(1, nullptr);
    DashboardItemGraphCurve *curve = channelCurve(-1);
    curve->LineWidth = 3;
    graph.addCurve(curve);
    PlotCurve *pc = graph.plotCurve(0);
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);

    emit graph.m_plotWidget->curveLineTriggered(pc);
    // The pointer stays valid after addCurve because the graph keeps this very object. The old
    // width of 3 is remembered apart from LineWidth, which goes to 0, and the next trigger
    // restores it.
    QCOMPARE(curve->LineWidth, 0);
    QCOMPARE(pc->pen().style(), Qt::NoPen);
    emit graph.m_plotWidget->curveLineTriggered(pc);
    QCOMPARE(curve->LineWidth, 3);
    QCOMPARE(pc->pen().width(), 3);

    emit graph.m_plotWidget->curveSymbolTriggered(pc);
    QCOMPARE(curve->SymbolType, 1); // never toggled: the circle
    QVERIFY(pc->symbol());
    QCOMPARE(pc->symbol()->style(), QwtSymbol::Ellipse);
    emit graph.m_plotWidget->curveSymbolTriggered(pc);
    QCOMPARE(curve->SymbolType, 0);
    QVERIFY(!pc->symbol());
    // Two line triggers and two symbol triggers, each reported once.
    QCOMPARE(modified.count(), 4);

    // A width read as 0 comes back as a 1-pixel line.
    DashboardItemGraph read(-1, nullptr);
    QVERIFY(parseText(read, QStringLiteral("<DashboardItemGraph Id=\"3\"><DashboardItemGraphCurveDeviceChannel "
                                           "Id=\"0\" LineWidth=\"0\"/></DashboardItemGraph>")));
    emit read.m_plotWidget->curveLineTriggered(read.plotCurve(0));
    QCOMPARE(read.curve(0)->LineWidth, 1);
    QCOMPARE(read.plotCurve(0)->pen().width(), 1);
}

void TestDashboardItemGraph::fillToggleAndLegendCheck()
{
    DashboardItemGraph graph(1, nullptr);
    DashboardItemGraphCurve *curve = channelCurve(-1);
    // Colour and baseline are stored while Fill is still off; the first trigger applies them to
    // the plot curve.
    curve->FillColor = QColor(9, 9, 9, 64);
    curve->FillBaseline = 4;
    graph.addCurve(curve);
    PlotCurve *pc = graph.plotCurve(0);

    emit graph.m_plotWidget->curveFillTriggered(pc);
    QVERIFY(curve->Fill);
    QCOMPARE(pc->brush().color(), QColor(9, 9, 9, 64));
    QCOMPARE(pc->baseline(), 4.0);
    emit graph.m_plotWidget->curveFillTriggered(pc);
    QVERIFY(!curve->Fill);
    QCOMPARE(pc->brush().style(), Qt::NoBrush);

    auto *legend = qobject_cast<QwtLegend *>(graph.plot()->legend());
    QVERIFY(legend);
    // Created after the fill triggers, so it counts only the two legend signals below.
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);
    // Stands for unchecking the entry in the legend. It hides the curve and also sets Visible, so
    // the hidden state is written to the XML.
    emit legend->checked(graph.plot()->itemToInfo(pc), false, 0);
    QVERIFY(!curve->Visible);
    QVERIFY(!pc->isVisible());
    QVERIFY(graph.stream().contains(QStringLiteral(" Visible=\"0\" ")));
    // An empty QVariant names no plot item, so no curve changes.
    emit legend->checked(QVariant(), true, 0);
    QCOMPARE(modified.count(), 2); // emitted in every case
}

void TestDashboardItemGraph::curveMenuOnForeignCurveDoesNothing()
{
    DashboardItemGraph graph(1, nullptr);
    graph.addCurve(channelCurve(-1));
    // Not added to the graph, so no description belongs to it and the four handlers have nothing
    // to change.
    PlotCurve foreign;
    QSignalSpy modified(&graph, &DashboardItemGraph::graphModified);
    QSignalSpy settings(&graph, &DashboardItemGraph::curveSettingsTriggered);
    QSignalSpy removal(&graph, &DashboardItemGraph::curveRemoveTriggered);
    emit graph.m_plotWidget->curveLineTriggered(&foreign);
    emit graph.m_plotWidget->curveSymbolTriggered(&foreign);
    emit graph.m_plotWidget->curveFillTriggered(&foreign);
    emit graph.m_plotWidget->curveSwitchYAxisTriggered(&foreign);
    QCOMPARE(modified.count(), 0);

    // Properties and removal are only passed on, with the graph put in front of the curve so the
    // receiver knows which tile is meant.
    emit graph.m_plotWidget->curvePropertiesTriggered(graph.plotCurve(0));
    emit graph.m_plotWidget->curveRemoveTriggered(graph.plotCurve(0));
    QCOMPARE(settings.count(), 1);
    QCOMPARE(settings.at(0).at(0).value<DashboardItemGraph *>(), &graph);
    QCOMPARE(settings.at(0).at(1).value<PlotCurve *>(), graph.plotCurve(0));
    QCOMPARE(removal.count(), 1);
    QCOMPARE(graph.curveCount(), 1); // the main window removes it
}

void TestDashboardItemGraph::lockedTileIgnoresDrops()
{
    DashboardItemGraph graph(1, nullptr);
    QSignalSpy dropped(&graph, &DashboardItemGraph::navBarItemDropped);
    QSignalSpy selected(&graph, &DashboardItem::selected);
    // A null item is enough here: the tile passes it on and asks to be selected.
    emit graph.m_plotWidget->navBarItemDropped(nullptr);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(selected.count(), 1);

    // Locking turns off both curve menu flags and blocks drops. A blocked drop does not select the
    // tile either, so both counts stay at 1.
    graph.setLocked(true);
    QVERIFY(graph.Locked);
    QVERIFY(!graph.m_plotWidget->m_curveContextMenuEnabled);
    QVERIFY(!graph.m_plotWidget->m_curveContextMenuExtended);
    emit graph.m_plotWidget->navBarItemDropped(nullptr);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(selected.count(), 1);
}

void TestDashboardItemGraph::canvasSelectsWithoutDragging()
{
    CountingGraph graph;
    graph.resize(500, 320);
    graph.show();
    // The canvas gets its final place only once the window is laid out, so the positions below are
    // computed after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    QWidget *canvas = graph.plot()->canvas();
    // Events are sent to the graph, so both points have to be in its coordinates.
    const QPoint onCanvas = canvas->mapTo(&graph, canvas->rect().center());
    const QPoint onHeader = graph.m_titleLabel->mapTo(&graph, QPoint(10, 10));
    QSignalSpy selected(&graph, &DashboardItem::selected);

    sendMouse(&graph, QEvent::MouseButtonPress, onCanvas, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(selected.count(), 1);
    // A press on the canvas selects the tile but stores no start point, which leaves mouse moves
    // there to the plot.
    QCOMPARE(graph.DragStartPosition, QPoint(0, 0));
    // Measured from the untouched (0, 0) this move would be long enough for a drag, so it must be
    // something other than distance that stops it.
    sendMouse(&graph, QEvent::MouseMove, onCanvas + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(graph.drags, 0);

    sendMouse(&graph, QEvent::MouseButtonPress, onHeader, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(graph.DragStartPosition, onHeader);
    // The same shift of 40 pixels, begun on the title, does start a drag.
    sendMouse(&graph, QEvent::MouseMove, onHeader + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(graph.drags, 1);
}

void TestDashboardItemGraph::fixedScaleWhateverAttributeOrder_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::newRow("autoscale last")
        << "YAxisLeftMinimum=\"5\" YAxisLeftMaximum=\"10\" YAxisLeftAutoscale=\"0\"";
    QTest::newRow("autoscale first")
        << "YAxisLeftAutoscale=\"0\" YAxisLeftMinimum=\"5\" YAxisLeftMaximum=\"10\"";
}

// Attributes are applied one by one. With autoscale off first, the range briefly runs from 5 to
// the default maximum of 1 until 10 arrives; with autoscale off last, limits stored earlier have
// to reach the axis then. Both orders must end at 5 to 10.
void TestDashboardItemGraph::fixedScaleWhateverAttributeOrder()
{
    QFETCH(QString, attributes);
    DashboardItemGraph graph(-1, nullptr);
    QVERIFY(parseText(graph, QStringLiteral("<DashboardItemGraph Id=\"2\" ") + attributes
                                 + QStringLiteral("/>")));
    QVERIFY(!graph.YAxisLeftAutoscale);
    QVERIFY(!graph.plot()->axisAutoScale(QwtPlot::yLeft));
    // Qwt rebuilds this division when it updates the axes, so reading it shows that the plot was
    // refreshed and not just that the limits were stored.
    const QwtScaleDiv &div = graph.plot()->axisScaleDiv(QwtPlot::yLeft);
    QCOMPARE(div.lowerBound(), 5.0);
    QCOMPARE(div.upperBound(), 10.0);
}

void TestDashboardItemGraph::timeLockRoundTrip()
{
    // A zone with daylight saving, so that a UTC stamp would visibly shift.
    const QByteArray zone = qgetenv("TZ");
    // The C library may keep the zone it has already read, so tzset() has to follow each change of
    // TZ.
    qputenv("TZ", "Europe/Amsterdam");
    tzset();

    DashboardItemGraph graph(4, nullptr);
    graph.TimeLocked = true;
    // 10:00 UTC in July is 12:00 in Amsterdam, two hours ahead in summer. The XML holds that local
    // time without a zone mark.
    graph.TimeLockedFromDateTime = QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC);
    graph.TimeLockedTimeUnit = 1;
    graph.TimeLockedLock = true;
    // The quotes and the ampersand have to be escaped in an attribute and come back unchanged.
    graph.Title = QStringLiteral("Greenhouse \"A\" & B");
    const QString text = graph.stream();
    QVERIFY2(text.contains(QStringLiteral(" TimeLockedFromDateTime=\"2026-07-01 12:00:00\" ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral(" TimeLockedTillDateTime=\"\" ")));

    DashboardItemGraph read(-1, nullptr);
    QVERIFY(parseText(read, text));
    // Compares moments rather than clock readings: 12:00 local time and 10:00 UTC are the same
    // number of seconds.
    QCOMPARE(read.TimeLockedFromDateTime.toSecsSinceEpoch(), graph.TimeLockedFromDateTime.toSecsSinceEpoch());
    QVERIFY(read.TimeLockedTillDateTime.isNull());
    QVERIFY(read.TimeLocked);
    QVERIFY(!read.m_timeLockedLabel->isHidden());
    QCOMPARE(read.Title, graph.Title);
    QCOMPARE(read.m_titleLabel->text(), graph.Title);
    QCOMPARE(read.TimeLockedTimeUnit, 1);
    QVERIFY(read.TimeLockedLock);
    QCOMPARE(read.stream(), text);

    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // absent is removed again rather than set to nothing.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

void TestDashboardItemGraph::roundTripWithCurves()
{
    DashboardItemGraph graph(9, nullptr);
    graph.DashboardId = 3;
    graph.setGridEnabled(false);
    graph.setYAxisLeftTitle(QStringLiteral("Diameter <mm>"));
    graph.setYAxisRightMinimum(0.1);
    // The smallest numbers are written in exponent form, 1e-7 as "1e-07", and must survive
    // reading. The limits are stored as given, though this maximum lies below the minimum.
    graph.setYAxisRightMaximum(1e-7);
    graph.setYAxisRightAutoscale(false);
    graph.setYAxisRightLogarithmic(true);
    graph.setDayNightEnabled(true);
    auto *a = new DashboardItemGraphCurveDeviceTransformationChannel(9, -1);
    a->DeviceTransformationId = 12;
    graph.addCurve(a);
    auto *b = new DashboardItemGraphCurveModelSimulation(9, -1);
    b->QuantityType = QStringLiteral("algebraic_variable");
    b->YAxisIndex = 1;
    graph.addCurve(b);
    auto *c = new DashboardItemGraphCurveModelCalibrationOptimizerVariable(9, -1);
    graph.addCurve(c);
    const QString text = graph.stream();
    QVERIFY(text.contains(QStringLiteral(" YAxisRightMinimum=\"0.1\" YAxisRightMaximum=\"1e-07\" ")));
    // The second curve added was numbered 1. Curve elements start on their own line, indented by
    // two spaces.
    QVERIFY(text.contains(QStringLiteral("\n  <DashboardItemGraphCurveModelSimulation GraphId=\"9\" Id=\"1\" ")));
    // Curves are written in list order, so the last one added closes just before the graph does.
    QVERIFY(text.endsWith(QStringLiteral("\n  </DashboardItemGraphCurveModelCalibrationOptimizerVariable>\n"
                                         "</DashboardItemGraph>\n")));

    DashboardItemGraph read(-1, nullptr);
    QVERIFY(parseText(read, text));
    // Writing, reading and writing again must give identical text, which also covers the
    // attributes not checked one by one.
    QCOMPARE(read.stream(), text);
    QCOMPARE(ids(read), (QList<int>{0, 1, 2}));
    QCOMPARE(zValues(read), (QList<double>{100, 99, 98}));
    QVERIFY(!read.GridEnabled);
    QVERIFY(read.YAxisRightLogarithmic);
    QVERIFY(read.DayNightEnabled);
    QCOMPARE(read.plotCurve(1)->yAxis(), int(QwtPlot::yRight));
    // The cast is not checked at run time; it holds because the first curve added has id 0 and is
    // written and read as this type.
    QCOMPARE(static_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(read.curve(0))->DeviceTransformationId,
             12);
}

// Creates a QApplication before the test slots run, without which no widget could be built.
QTEST_MAIN(TestDashboardItemGraph)
#include "test_dashboarditemgraph.moc"
