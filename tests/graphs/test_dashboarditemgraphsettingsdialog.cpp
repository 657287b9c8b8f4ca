/*
 * Drives the settings dialog of a graph tile through its widgets and checks what reaches the tile,
 * its curves and the plot. Each test builds a Fixture with a tile and a dialog, attaches the two
 * with setGraph, then acts on widgets found by object name as a user would. The results are read
 * from three places that must agree: the dialog's fields, the curve data and the plot items.
 * Signal spies on graphModified and graphReplot tell a real edit from a mere filling of fields, so
 * they are mostly created after the dialog has been attached.
 */
#include "colorselector.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "test_dashboardsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

#include <memory>

using namespace DashboardTest;

namespace {

// A tile with curves titled as given, each a device channel with unit "mm".
struct Fixture {
    // Members are destroyed in reverse order, so the dialog goes first, while the tile it may
    // still point to exists. Keep this order.
    std::unique_ptr<DashboardItemGraph> graph = std::make_unique<DashboardItemGraph>(3, nullptr);
    std::unique_ptr<DashboardItemGraphSettingsDialog> dialog =
        std::make_unique<DashboardItemGraphSettingsDialog>(nullptr);

    // The dialog is left unattached here, so that a test can still change curves before calling
    // setGraph. Without titles the tile has no curves.
    explicit Fixture(QStringList const &titles = {})
    {
        for (QString const &title : titles) {
            // The pointer is handed to the tile by addCurve and is not deleted here.
            auto *curve = new DashboardItemGraphCurveDeviceChannel(3, -1);
            curve->Title = title;
            curve->Unit = QStringLiteral("mm");
            // Source and display unit agree, so the unit check starts out valid and the legend
            // ends in "(mm)".
            curve->DisplayUnit = QStringLiteral("mm");
            graph->addCurve(curve);
        }
    }

    template <typename T>
    T *find(const char *name) const
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        // Ends the whole run when a widget is missing or has another type, so callers may use the
        // result without a null check.
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QListWidget *list() const { return find<QListWidget>("m_curvesListWidget"); }
    QStackedWidget *stack() const { return find<QStackedWidget>("m_curveStackedWidget"); }
    bool settingsPageShown() const { return stack()->currentWidget() == find<QWidget>("m_curveSettingsWidget"); }
    QToolButton *button(const char *name) const { return find<QToolButton>(name); }
    // Reads the titles from the list widget, while curveTitles() reads them from the tile; tests
    // compare both to see that the two stay in step.
    QStringList listTitles() const
    {
        QStringList titles;
        for (int i = 0; i < list()->count(); ++i)
            titles << list()->item(i)->text();
        return titles;
    }
    QStringList curveTitles() const
    {
        QStringList titles;
        for (int i = 0; i < graph->curveCount(); ++i)
            titles << graph->curve(i)->Title;
        return titles;
    }
    void clickRow(int row)
    {
        // Setting the row by program does not send itemClicked, so the signal is emitted by hand.
        // The row is set first, as it would be when a real click sends the signal.
        QListWidget *l = list();
        l->setCurrentRow(row);
        emit l->itemClicked(l->item(row));
    }
    void activate(const char *comboName, int index)
    {
        auto *combo = find<QComboBox>(comboName);
        // QComboBox sends activated only when the user makes a choice, so it is emitted here. An
        // index of -1 stands for no entry.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void type(const char *lineEditName, QString const &text)
    {
        auto *edit = find<QLineEdit>(lineEditName);
        // The keys arrive one at a time, so the dialog reacts to each intermediate text: "12.5"
        // passes through "1", "12" and "12." first. Tests that count edits exactly must allow for
        // this.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The whole text at once, as a paste gives it.
    void paste(const char *lineEditName, QString const &text)
    {
        auto *edit = find<QLineEdit>(lineEditName);
        // setText sends textChanged but not textEdited, which Qt keeps for input by the user, so
        // the second signal is added by hand.
        edit->setText(text);
        emit edit->textEdited(text);
    }
};

} // namespace

// Needs a GUI platform, as real widgets are built and two of the tests show the dialog on screen.
class TestDashboardItemGraphSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void listButtons_data();
    void listButtons();
    void removeCurves();
    void moveCurves();
    void dataSource_data();
    void dataSource();
    void unitCheck_data();
    void unitCheck();
    void attachingIsNoEdit();
    void titleAndAxis();
    void lineSymbolFill();
    void colourSelectors();
    void axisRanges();
    void generalSwitches();
    void detachedDoesNothing();
    void closeHides();
    void render();
};

void TestDashboardItemGraphSettingsDialog::initTestCase()
{
    // Points the standard paths at test folders, so that the run leaves the user's own settings
    // and data alone.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDashboardItemGraphSettingsDialog::form()
{
    Fixture f;
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Graph Settings"));
    QVERIFY(f.dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    auto *tabs = f.find<QTabWidget>("m_tabWidget");
    QCOMPARE(tabs->currentWidget(), f.find<QWidget>("m_curvesTab"));
    // The placeholder labels must be gone, with the colour selectors in their grid cells.
    // findChild is called directly because find() would end the run on a missing widget.
    QVERIFY(!f.dialog->findChild<QLabel *>(QStringLiteral("m_lineColorPlaceholder")));
    QVERIFY(!f.dialog->findChild<QLabel *>(QStringLiteral("m_fillColorPlaceholder")));
    auto *grid = f.find<QGridLayout>("m_curveGridLayout");
    QCOMPARE(grid->itemAtPosition(4, 6)->widget(), f.dialog->m_lineColorSelector);
    QCOMPARE(grid->itemAtPosition(5, 6)->widget(), f.dialog->m_symbolColorSelector);
    QCOMPARE(grid->itemAtPosition(6, 6)->widget(), f.dialog->m_fillColorSelector);
    QCOMPARE(f.dialog->m_lineColorSelector->maximumWidth(), 22);
    // The curve settings take the room that the list leaves.
    auto *curvesLayout = f.find<QHBoxLayout>("m_curvesLayout");
    QCOMPARE(curvesLayout->indexOf(f.find<QStackedWidget>("m_curveStackedWidget")), 1);
    // Stretch 0 keeps the list at its own width; stretch 1 gives the extra room to the curve
    // settings.
    QCOMPARE(curvesLayout->stretch(0), 0);
    QCOMPARE(curvesLayout->stretch(1), 1);
    auto *symbols = f.find<QComboBox>("m_symbolTypeComboBox");
    // The index of an entry is stored in the curve as SymbolType, so the number and order of the
    // entries matter for saved tiles.
    QCOMPARE(symbols->count(), 10);
    QCOMPARE(symbols->itemText(5), QStringLiteral("Plus"));
    QCOMPARE(symbols->itemText(9), QStringLiteral("Hexagon"));
    // Width 0 is allowed and means no line at all, while a symbol must be at least 1 in size.
    QCOMPARE(f.find<QSpinBox>("m_lineWidthSpinBox")->minimum(), 0);
    QCOMPARE(f.find<QSpinBox>("m_symbolSizeSpinBox")->minimum(), 1);
    // The data source is shown for information and cannot be edited.
    QVERIFY(!f.find<QLineEdit>("m_dataSourceLineEdit")->isEnabled());
    QVERIFY(!f.dialog->m_okPixmap.isNull());
    QCOMPARE(f.dialog->m_notOkPixmap.size(), QSize(16, 16));
}

void TestDashboardItemGraphSettingsDialog::listButtons_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first of three") << 3 << 0 << false << true;
    QTest::newRow("middle of three") << 3 << 1 << true << true;
    QTest::newRow("last of three") << 3 << 2 << true << false;
    // A single curve is first and last at once, so it can move neither way.
    QTest::newRow("single") << 1 << 0 << false << false;
}

void TestDashboardItemGraphSettingsDialog::listButtons()
{
    QFETCH(int, curves);
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(bool, down);
    QStringList titles;
    for (int i = 0; i < curves; ++i)
        titles << QStringLiteral("Curve %1").arg(i);
    Fixture f(titles);
    f.dialog->setGraph(f.graph.get());
    QCOMPARE(f.listTitles(), titles);
    // Attaching selects the first curve without a click.
    QCOMPARE(f.list()->currentRow(), 0);
    // Row 0 is not clicked, so the rows of the table that use it check the state setGraph leaves
    // behind.
    if (row != 0)
        f.clickRow(row);
    QVERIFY(f.settingsPageShown());
    QVERIFY(f.button("m_removeToolButton")->isEnabled());
    QCOMPARE(f.button("m_moveUpToolButton")->isEnabled(), up);
    QCOMPARE(f.button("m_moveDownToolButton")->isEnabled(), down);
    QCOMPARE(f.find<QLineEdit>("m_curveTitleLineEdit")->text(), titles.at(row));

    // A tile without curves: the settings page is not shown and none of the three buttons can be
    // used.
    Fixture empty;
    empty.dialog->setGraph(empty.graph.get());
    QVERIFY(!empty.settingsPageShown());
    QVERIFY(!empty.button("m_removeToolButton")->isEnabled());
    QVERIFY(!empty.button("m_moveUpToolButton")->isEnabled());
    QVERIFY(!empty.button("m_moveDownToolButton")->isEnabled());
}

void TestDashboardItemGraphSettingsDialog::removeCurves()
{
    Fixture f({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    f.dialog->setGraph(f.graph.get());
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    // The last row is removed first, because no curve moves up into its place and the selection
    // has to go back to row 1.
    f.clickRow(2);
    f.button("m_removeToolButton")->click();
    QCOMPARE(f.listTitles(), (QStringList{"a", "b"}));
    QCOMPARE(f.curveTitles(), (QStringList{"a", "b"}));
    QCOMPARE(f.list()->currentRow(), 1); // the new last row
    QCOMPARE(f.find<QLineEdit>("m_curveTitleLineEdit")->text(), QStringLiteral("b"));
    // One removal counts as one edit, although the selection and the fields change as well.
    QCOMPARE(modified.count(), 1);

    // Removing the first of two is the other case: "b" moves up into row 0 and the selection stays
    // there.
    f.clickRow(0);
    f.button("m_removeToolButton")->click();
    QCOMPARE(f.curveTitles(), (QStringList{"b"}));
    QCOMPARE(f.list()->currentRow(), 0);
    // With the last curve gone there is nothing left to select, so the page and the button must
    // follow.
    f.button("m_removeToolButton")->click();
    QCOMPARE(f.graph->curveCount(), 0);
    QVERIFY(!f.settingsPageShown());
    QVERIFY(!f.button("m_removeToolButton")->isEnabled());
}

void TestDashboardItemGraphSettingsDialog::moveCurves()
{
    Fixture f({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    f.dialog->setGraph(f.graph.get());
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    f.clickRow(2);
    // Swaps "c" with the curve above it, in the list and in the tile alike. The selection follows
    // the curve and not the row, so a second click moves "c" on.
    f.button("m_moveUpToolButton")->click();
    QCOMPARE(f.listTitles(), (QStringList{"a", "c", "b"}));
    QCOMPARE(f.curveTitles(), (QStringList{"a", "c", "b"}));
    QCOMPARE(f.graph->curve(1)->Id, 1); // ids stay with the positions
    QCOMPARE(f.list()->currentRow(), 1);
    // In Qt's item views the current row and the selected row are separate states, so both are
    // checked.
    QVERIFY(f.list()->item(1)->isSelected());
    QCOMPARE(f.find<QLineEdit>("m_curveTitleLineEdit")->text(), QStringLiteral("c"));
    f.button("m_moveUpToolButton")->click();
    QCOMPARE(f.curveTitles(), (QStringList{"c", "a", "b"}));
    // "c" is now on top, so a further move up must not be possible.
    QVERIFY(!f.button("m_moveUpToolButton")->isEnabled());
    f.button("m_moveDownToolButton")->click();
    QCOMPARE(f.curveTitles(), (QStringList{"a", "c", "b"}));
    QCOMPARE(modified.count(), 3); // the tile's own, one per swap
}

void TestDashboardItemGraphSettingsDialog::dataSource_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    // The text is built from short codes, each followed by its id, and ends with the source unit.
    QTest::newRow("device channel") << 0 << "mm" << "DID 12 CID 3 UNIT mm";
    QTest::newRow("derived channel") << 1 << "g/h" << "DID 12 TID 4 TCID 2 UNIT g/h";
    // An empty unit is shown as "-". A unit that is itself "-" looks the same, as the last row
    // shows.
    QTest::newRow("simulation") << 2 << "" << "MS MID 8 MQT parameter MQID 5 UNIT -";
    QTest::newRow("optimizer variable") << 3 << "" << "MCOPTV MID 8 OPTVID 9 UNIT -";
    QTest::newRow("objective value") << 4 << "-" << "MCOBJV MID 8 UNIT -";
}

void TestDashboardItemGraphSettingsDialog::dataSource()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    Fixture f;
    // The row's number picks the class through its element name, so the static casts below fit the
    // object that was made.
    DashboardItemGraphCurve *curve =
        DashboardItemGraphCurve::create(DashboardItemGraphCurve::elementName(type), 3, -1);
    curve->Unit = unit;
    switch (type) {
    case 0: {
        auto *c = static_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        c->DeviceId = 12;
        c->DeviceChannelId = 3;
        break;
    }
    case 1: {
        auto *c = static_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        c->DeviceId = 12;
        c->DeviceTransformationId = 4;
        c->DeviceTransformationChannelId = 2;
        break;
    }
    case 2: {
        auto *c = static_cast<DashboardItemGraphCurveModelSimulation *>(curve);
        c->SetupModelId = 8;
        c->QuantityType = QStringLiteral("parameter");
        c->QuantityId = 5;
        break;
    }
    case 3: {
        auto *c = static_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(curve);
        c->SetupModelId = 8;
        c->OptimizerVariableId = 9;
        break;
    }
    default:
        static_cast<DashboardItemGraphCurveModelCalibrationObjectiveValue *>(curve)->SetupModelId = 8;
        break;
    }
    // The ids are set before this point because the dialog reads them when it is attached; a later
    // direct change to the fields would send it no signal.
    f.graph->addCurve(curve);
    f.dialog->setGraph(f.graph.get());
    QCOMPARE(f.find<QLineEdit>("m_dataSourceLineEdit")->text(), expected);
}

void TestDashboardItemGraphSettingsDialog::unitCheck_data()
{
    QTest::addColumn<QString>("sourceUnit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("toolTip");
    // Both are lengths and differ only in the prefix, so one can be converted to the other.
    QTest::newRow("another prefix") << "mm" << "um" << true << "Valid unit";
    QTest::newRow("no unit") << "mm" << "xyzzy" << false << "Invalid unit";
    QTest::newRow("incompatible") << "mm" << "s" << false
                                  << "The unit is not compatible with the data source unit";
    // The typed unit is fine here; the message must point to the source unit as the cause.
    QTest::newRow("bad source") << "xyzzy" << "mm" << false << "Data source unit is invalid";
}

void TestDashboardItemGraphSettingsDialog::unitCheck()
{
    QFETCH(QString, sourceUnit);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, toolTip);
    Fixture f({QStringLiteral("Diameter")});
    f.graph->curve(0)->Unit = sourceUnit;
    // Starts empty, so that a refused unit can be told from an accepted one: the field must still
    // be empty afterwards.
    f.graph->curve(0)->DisplayUnit = QString();
    f.dialog->setGraph(f.graph.get());
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    QSignalSpy replot(f.graph.get(), &DashboardItemGraph::graphReplot);
    // Kept for the refused rows, where the legend must not change.
    const QString legendBefore = shownTitle(f.graph->plotCurve(0));

    // Sets the text in one step and so sends one change, which lets the counts below be exactly 1.
    // Typing would send one change per key.
    f.find<QLineEdit>("m_unitLineEdit")->setText(typed);
    auto *feedback = f.find<QLabel>("m_unitFeedbackLabel");
    QCOMPARE(feedback->toolTip(), toolTip);
    const QImage shown = feedback->pixmap(Qt::ReturnByValue).toImage();
    // Pixmaps cannot be compared by content, so both are turned into images first.
    const QImage expected = (ok ? f.dialog->m_okPixmap : f.dialog->m_notOkPixmap).toImage();
    QCOMPARE(shown, expected);
    // A refused unit leaves everything as it was: no new display unit, no new legend and neither
    // of the two signals.
    QCOMPARE(f.graph->curve(0)->DisplayUnit, ok ? typed : QString());
    QCOMPARE(shownTitle(f.graph->plotCurve(0)), ok ? QStringLiteral("Diameter (%1)").arg(typed) : legendBefore);
    QCOMPARE(modified.count(), ok ? 1 : 0);
    QCOMPARE(replot.count(), ok ? 1 : 0);
    // The signal carries the tile itself, so that a receiver knows which one to redraw.
    if (ok)
        QCOMPARE(replot.at(0).at(0).value<DashboardItemGraph *>(), f.graph.get());
}

void TestDashboardItemGraphSettingsDialog::attachingIsNoEdit()
{
    Fixture f({QStringLiteral("a"), QStringLiteral("b")});
    // Not convertible from "mm", so showing this curve brings up an error message, which must
    // still not count as an edit or clear the unit.
    f.graph->curve(1)->DisplayUnit = QStringLiteral("s");
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    QSignalSpy replot(f.graph.get(), &DashboardItemGraph::graphReplot);
    auto *feedback = f.find<QLabel>("m_unitFeedbackLabel");

    // Filling the fields, showing another curve or the same tile again.
    f.dialog->setGraph(f.graph.get());
    QCOMPARE(f.find<QLineEdit>("m_unitLineEdit")->text(), QStringLiteral("mm"));
    QCOMPARE(feedback->toolTip(), QStringLiteral("Valid unit"));
    f.clickRow(1);
    QCOMPARE(feedback->toolTip(), QStringLiteral("The unit is not compatible with the data source unit"));
    // Selects through the plot item instead of the list.
    f.dialog->setCurve(f.graph->plotCurve(0));
    f.dialog->setGraph(f.graph.get());
    // Filling the fields changes their text just as typing does, so the dialog has to tell its own
    // changes from the user's.
    QCOMPARE(modified.count(), 0);
    QCOMPARE(replot.count(), 0);
    QCOMPARE(f.graph->curve(1)->DisplayUnit, QStringLiteral("s"));

    // Only what the user changes is an edit.
    f.type("m_unitLineEdit", QStringLiteral("um"));
    QCOMPARE(f.graph->curve(0)->DisplayUnit, QStringLiteral("um"));
    // Two keys are typed and the text is cleared before, so the exact number of signals is left
    // open.
    QVERIFY(modified.count() >= 1);
    QVERIFY(replot.count() >= 1);
}

void TestDashboardItemGraphSettingsDialog::titleAndAxis()
{
    Fixture f({QStringLiteral("a"), QStringLiteral("b")});
    f.dialog->setGraph(f.graph.get());
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    f.type("m_curveTitleLineEdit", QStringLiteral("T"));
    QCOMPARE(f.graph->curve(0)->Title, QStringLiteral("T"));
    QCOMPARE(f.list()->item(0)->text(), QStringLiteral("T"));
    // The legend is made of the title and the display unit in brackets.
    QCOMPARE(shownTitle(f.graph->plotCurve(0)), QStringLiteral("T (mm)"));

    f.activate("m_yAxisComboBox", 1);
    QCOMPARE(f.graph->curve(0)->YAxisIndex, 1);
    // A curve on the right axis gets an arrow added to its legend.
    QCOMPARE(shownTitle(f.graph->plotCurve(0)), QStringLiteral("T (mm) (->)"));
    QCOMPARE(f.graph->plotCurve(0)->yAxis(), int(QwtPlot::yRight));
    QVERIFY(f.graph->plot()->axisEnabled(QwtPlot::yRight));
    QVERIFY(f.graph->plot()->axisEnabled(QwtPlot::yLeft)); // b is still there

    f.clickRow(1);
    f.activate("m_yAxisComboBox", 1);
    // An axis is shown only while a curve uses it. "b" was the last one on the left, so the left
    // axis goes.
    QVERIFY(!f.graph->plot()->axisEnabled(QwtPlot::yLeft));
    const int before = modified.count();
    // No entry is chosen, so this must neither change the curve nor report an edit.
    f.activate("m_yAxisComboBox", -1);
    QCOMPARE(modified.count(), before);
    // One typed title and two axis changes make at least three edits.
    QVERIFY(before >= 3);
}

void TestDashboardItemGraphSettingsDialog::lineSymbolFill()
{
    Fixture f({QStringLiteral("a")});
    DashboardItemGraphCurve *curve = f.graph->curve(0);
    // Set on the curve before attaching, so the dialog has to take these values over and enable
    // the baseline field from the start.
    curve->Fill = true;
    curve->LineColor = QColor(10, 20, 30);
    f.dialog->setGraph(f.graph.get());
    PlotCurve *pc = f.graph->plotCurve(0);
    QVERIFY(f.find<QLineEdit>("m_fillBaselineLineEdit")->isEnabled());

    auto *width = f.find<QSpinBox>("m_lineWidthSpinBox");
    // Width 0 is drawn with no pen at all, because Qt draws a pen of width 0 as a thin line.
    width->setValue(0);
    QCOMPARE(curve->LineWidth, 0);
    QCOMPARE(pc->pen().style(), Qt::NoPen);
    width->setValue(2);
    QCOMPARE(pc->pen().width(), 2);
    // After the width was 0 the pen has to be built anew, and its colour must come from the curve.
    QCOMPARE(pc->pen().color(), QColor(10, 20, 30));

    // The size is set while the curve has no symbol yet. It must be kept and used for the 9 by 9
    // symbol made below.
    f.find<QSpinBox>("m_symbolSizeSpinBox")->setValue(9);
    f.activate("m_symbolTypeComboBox", 0);
    // Entry 0 leaves the plot item without any symbol object, so code that reads symbol() has to
    // expect null.
    QVERIFY(!pc->symbol());
    QCOMPARE(curve->SymbolType, 0);
    f.activate("m_symbolTypeComboBox", 2);
    QVERIFY(pc->symbol());
    QCOMPARE(pc->symbol()->style(), QwtSymbol::Rect);
    QCOMPARE(pc->symbol()->size(), QSize(9, 9));
    QCOMPARE(pc->symbol()->brush().color(), QColor(Qt::red));
    QCOMPARE(curve->SymbolType, 2);
    QCOMPARE(curve->SymbolSize, 9);

    // Blanks around a number are ignored.
    f.type("m_fillBaselineLineEdit", QStringLiteral(" 2.5 "));
    QCOMPARE(curve->FillBaseline, 2.5);
    QCOMPARE(pc->baseline(), 2.5);
    // Not a number: the baseline keeps its last value and the field says why.
    f.type("m_fillBaselineLineEdit", QStringLiteral("abc"));
    QCOMPARE(curve->FillBaseline, 2.5);
    QCOMPARE(pc->baseline(), 2.5);
    // The wrong text stays in the field for the user to correct; it is not replaced by the last
    // valid value.
    QCOMPARE(f.find<QLineEdit>("m_fillBaselineLineEdit")->text(), QStringLiteral("abc"));
    QVERIFY(f.find<QLineEdit>("m_fillBaselineLineEdit")->toolTip().contains(QLatin1String("Not a number")));

    // Turning the fill off removes the brush and disables what belongs to it: the baseline field,
    // its label and the colour selector.
    f.find<QCheckBox>("m_fillCheckBox")->click();
    QVERIFY(!curve->Fill);
    QCOMPARE(pc->brush().style(), Qt::NoBrush);
    QVERIFY(!f.find<QLineEdit>("m_fillBaselineLineEdit")->isEnabled());
    QVERIFY(!f.find<QLabel>("m_fillBaselineLabel")->isEnabled());
    QVERIFY(!f.dialog->m_fillColorSelector->isEnabled());

    f.find<QCheckBox>("m_antiAliasCheckBox")->click();
    QVERIFY(!curve->AntiAlias);
    // The switch must reach the plot item as well as the curve, or the drawing would not change.
    QVERIFY(!pc->testRenderHint(QwtPlotItem::RenderAntialiased));
}

void TestDashboardItemGraphSettingsDialog::colourSelectors()
{
    Fixture f({QStringLiteral("a")});
    f.dialog->setGraph(f.graph.get());
    DashboardItemGraphCurve *curve = f.graph->curve(0);
    PlotCurve *pc = f.graph->plotCurve(0);
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    // The alpha of 200 is neither opaque nor a default, so a selector that dropped it would show.
    const QColor chosen(0x12, 0x34, 0x56, 200);
    for (ColorSelector *selector :
         {f.dialog->m_lineColorSelector, f.dialog->m_symbolColorSelector, f.dialog->m_fillColorSelector}) {
        // Replaces the step that asks for a colour with one that answers at once, so the click
        // does not need a user.
        selector->chooseColor = [chosen](QColor const &) { return chosen; };
        // The fill is off by default, which disables its selector, and a disabled widget takes no
        // clicks.
        selector->setEnabled(true);
        QTest::mouseClick(selector, Qt::LeftButton);
    }
    QCOMPARE(curve->LineColor, chosen);
    QCOMPARE(pc->pen().color(), chosen);
    QCOMPARE(curve->SymbolColor, chosen);
    QCOMPARE(curve->FillColor, chosen);
    QCOMPARE(pc->brush().style(), Qt::NoBrush); // fill stays off
    // One edit for each of the three selectors.
    QCOMPARE(modified.count(), 3);
    // The curve had no symbol when its colour was chosen, so the colour can only be seen once a
    // symbol type is picked.
    f.activate("m_symbolTypeComboBox", 1);
    QCOMPARE(pc->symbol()->pen().color(), chosen);
}

void TestDashboardItemGraphSettingsDialog::axisRanges()
{
    Fixture f({QStringLiteral("a")});
    // 1/3 has no finite decimal form, so a field that rounded the bound would be found out below.
    f.graph->plot()->setAxisScale(QwtPlot::yLeft, 0.0, 1.0 / 3.0);
    f.graph->plot()->setAxisAutoScale(QwtPlot::yLeft, true);
    f.graph->plot()->setAxisScale(QwtPlot::yLeft, 0.0, 1.0 / 3.0);
    f.dialog->setGraph(f.graph.get());
    auto *minimum = f.find<QLineEdit>("m_yAxisLeftAutoscaleMinimumLineEdit");
    auto *maximum = f.find<QLineEdit>("m_yAxisLeftAutoscaleMaximumLineEdit");
    // The bound with every digit it has, so it reads back as itself.
    QCOMPARE(maximum->text(), QStringLiteral("0.3333333333333333"));
    // The range was given to the plot alone; by now the tile's stored bound has taken it over.
    QCOMPARE(f.graph->YAxisLeftMaximum, 1.0 / 3.0);
    // While autoscaling is on, the bounds are shown but cannot be edited.
    QVERIFY(!minimum->isEnabled());
    QVERIFY(!f.find<QLabel>("m_yAxisLeftAutoscaleMaximumLabel")->isEnabled());

    f.find<QCheckBox>("m_yAxisLeftAutoscaleCheckBox")->click();
    QVERIFY(!f.graph->YAxisLeftAutoscale);
    QVERIFY(minimum->isEnabled());
    // The first key gives "-", which is not a number and is passed over; the second gives -5. The
    // minimum is set first, so each step of typing 12.5 stays above it.
    f.type("m_yAxisLeftAutoscaleMinimumLineEdit", QStringLiteral("-5"));
    f.type("m_yAxisLeftAutoscaleMaximumLineEdit", QStringLiteral("12.5"));
    const QwtScaleDiv &div = f.graph->plot()->axisScaleDiv(QwtPlot::yLeft);
    QCOMPARE(div.lowerBound(), -5.0);
    QCOMPARE(div.upperBound(), 12.5);

    // A text that is not a number (an empty one included) changes neither the
    // stored bound nor the scale, and is no edit of the tile.
    f.find<QCheckBox>("m_yAxisRightAutoscaleCheckBox")->click();
    // Gives the right axis a known bound of 7, which the refused texts below must leave in place.
    f.type("m_yAxisRightAutoscaleMaximumLineEdit", QStringLiteral("7"));
    QSignalSpy edits(f.graph.get(), &DashboardItemGraph::graphModified);
    // "12,5" has a decimal comma; it must be refused as a whole and not be read as 12 or 125.
    for (QString const &text : {QStringLiteral("nonsense"), QStringLiteral("12,5"), QString()}) {
        // Pasted and not typed, because the keys of "12,5" would pass through "1" and "12", which
        // are valid numbers and would change the bound.
        f.paste("m_yAxisRightAutoscaleMaximumLineEdit", text);
        QCOMPARE(f.graph->YAxisRightMaximum, 7.0);
        QCOMPARE(f.graph->plot()->axisScaleDiv(QwtPlot::yRight).upperBound(), 7.0);
        QVERIFY(f.find<QLineEdit>("m_yAxisRightAutoscaleMaximumLineEdit")->toolTip().contains(QLatin1String("Not a number")));
    }
    QCOMPARE(edits.count(), 0);
    // A valid number must work again after the refusals, take the message away and count as a
    // single edit.
    f.paste("m_yAxisRightAutoscaleMaximumLineEdit", QStringLiteral("8.5"));
    QCOMPARE(f.graph->YAxisRightMaximum, 8.5);
    QVERIFY(!f.find<QLineEdit>("m_yAxisRightAutoscaleMaximumLineEdit")->toolTip().contains(QLatin1String("Not a number")));
    QCOMPARE(edits.count(), 1);
    f.find<QCheckBox>("m_yAxisRightLogarithmicCheckBox")->click();
    QVERIFY(f.graph->YAxisRightLogarithmic);
    f.type("m_yAxisRightTitleLineEdit", QStringLiteral("Flow"));
    QCOMPARE(f.graph->YAxisRightTitle, QStringLiteral("Flow"));
    QCOMPARE(f.graph->plot()->axisTitle(QwtPlot::yRight).text(), QStringLiteral("Flow"));

    // A tile read back shows its stored bounds in the fields.
    Fixture fixed;
    // Unlike the case above, autoscaling is off before the dialog is attached, so the fields show
    // the tile's stored bounds of 5 and 10.
    fixed.graph->setYAxisLeftMinimum(5);
    fixed.graph->setYAxisLeftMaximum(10);
    fixed.graph->setYAxisLeftAutoscale(false);
    fixed.dialog->setGraph(fixed.graph.get());
    // A whole number is shown without decimals.
    QCOMPARE(fixed.find<QLineEdit>("m_yAxisLeftAutoscaleMinimumLineEdit")->text(), QStringLiteral("5"));
    QVERIFY(fixed.find<QLineEdit>("m_yAxisLeftAutoscaleMinimumLineEdit")->isEnabled());
    QVERIFY(!fixed.find<QCheckBox>("m_yAxisLeftAutoscaleCheckBox")->isChecked());
}

void TestDashboardItemGraphSettingsDialog::generalSwitches()
{
    Fixture f;
    f.dialog->setGraph(f.graph.get());
    // Both signals write to one list, since two separate spies would not show which came first.
    QList<QString> order;
    connect(f.graph.get(), &DashboardItemGraph::graphModified, [&order] { order << QStringLiteral("modified"); });
    connect(f.graph.get(), &DashboardItemGraph::graphReplot, [&order] { order << QStringLiteral("replot"); });
    f.find<QCheckBox>("m_dayNightEnabledCheckBox")->click();
    QVERIFY(f.graph->DayNightEnabled);
    // The plot is redrawn before the change is reported.
    QCOMPARE(order, (QList<QString>{"replot", "modified"}));
    f.find<QCheckBox>("m_gridEnabledCheckBox")->click();
    QVERIFY(!f.graph->GridEnabled);
    // The grid switch adds just one more entry to the two from before, unlike the day and night
    // switch with its pair.
    QCOMPARE(order.count(), 3);
}

void TestDashboardItemGraphSettingsDialog::detachedDoesNothing()
{
    Fixture f({QStringLiteral("a")});
    f.dialog->setGraph(f.graph.get());
    // Passing null detaches the dialog while the tile lives on, so the same tile can be watched
    // for stray edits.
    f.dialog->setGraph(nullptr);
    QVERIFY(!f.dialog->graph());
    QCOMPARE(f.list()->count(), 0);
    QSignalSpy modified(f.graph.get(), &DashboardItemGraph::graphModified);
    // The widgets still react to input here, but with no tile attached nothing may be passed on.
    f.find<QCheckBox>("m_gridEnabledCheckBox")->click();
    f.type("m_yAxisLeftTitleLineEdit", QStringLiteral("x"));
    f.find<QSpinBox>("m_lineWidthSpinBox")->setValue(7);
    // The curve belongs to the tile that was just detached; selecting it must not attach that tile
    // again.
    f.dialog->setCurve(f.graph->plotCurve(0));
    // Called directly because it has to cope with having no tile to read the ranges from.
    f.dialog->updateAutoscaleMinimaAndMaxima();
    QCOMPARE(modified.count(), 0);
    QVERIFY(f.graph->GridEnabled);
    QCOMPARE(f.graph->curve(0)->LineWidth, 1);
    QCOMPARE(f.find<QLineEdit>("m_yAxisLeftAutoscaleMinimumLineEdit")->text(), QStringLiteral("0.0"));
}

void TestDashboardItemGraphSettingsDialog::closeHides()
{
    Fixture f({QStringLiteral("a"), QStringLiteral("b")});
    f.dialog->setGraph(f.graph.get());
    // Leaves the curves tab first, so that the jump back to it by setCurve can be seen.
    f.find<QTabWidget>("m_tabWidget")->setCurrentIndex(0);
    // Choosing a curve brings up its tab, its row in the list and its settings together.
    f.dialog->setCurve(f.graph->plotCurve(1));
    QCOMPARE(f.find<QTabWidget>("m_tabWidget")->currentIndex(), 1);
    QCOMPARE(f.list()->currentRow(), 1);
    QCOMPARE(f.find<QLineEdit>("m_curveTitleLineEdit")->text(), QStringLiteral("b"));

    f.dialog->show();
    // The window has to be on screen first, or the later check that it is hidden would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QSignalSpy closed(f.dialog.get(), &DashboardItemGraphSettingsDialog::closed);
    // The fixture still owns the dialog, so closing must only hide it. A dialog that deleted
    // itself on closing would be deleted a second time.
    QVERIFY(f.dialog->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.dialog->isVisible());
}

void TestDashboardItemGraphSettingsDialog::render()
{
    Fixture f({QStringLiteral("Stem diameter"), QStringLiteral("Temperature")});
    // The degree sign also checks that units beyond ASCII are displayed.
    f.graph->curve(1)->DisplayUnit = QStringLiteral("°C");
    f.graph->curve(1)->Unit = QStringLiteral("°C");
    f.dialog->setGraph(f.graph.get());
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // The images go to the folder named by this variable, or to the temporary folder when it is
    // empty or not set.
    QString dir = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // Saving an image does not create missing folders. mkpath also succeeds when the folder is
    // already there.
    QDir().mkpath(dir);
    // The curves tab is in front from the start, so it is saved first. The test checks only that
    // the files can be written; what they show is for a person to judge.
    QVERIFY(f.dialog->grab().save(dir + QStringLiteral("/graph_settings_curves.png")));
    f.find<QTabWidget>("m_tabWidget")->setCurrentIndex(0);
    QVERIFY(f.dialog->grab().save(dir + QStringLiteral("/graph_settings_general.png")));
}

// This main creates the application object that widgets need, unlike the one without a GUI that
// suits pure data tests.
QTEST_MAIN(TestDashboardItemGraphSettingsDialog)
#include "test_dashboarditemgraphsettingsdialog.moc"
