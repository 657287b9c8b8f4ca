/*
 * Checks the tree entries of the demo's model and the page that opens when one of its quantities
 * is selected. One demo window, built in initTestCase, serves the whole run. The page tests find
 * their entry by list name and label with item(), select it and wait for the request queue to
 * drain before they read or draw the curve. Because the window is shared, they end by taking the
 * selection back.
 */
#include "demowindow.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "render.h"
#include "setupmodel.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>

// The demo organisation's models in the tree, and a simulated quantity's
// page loaded from the demo service and drawn.
class TestModelPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void treeListsTheSetupsModel();
    void quantityPageDrawsTheSimulatedSeries_data();
    void quantityPageDrawsTheSimulatedSeries();
    void renderModelPage();

private:
    NavBarItem *item(QString const &list, QString const &label);

    std::unique_ptr<DemoWindow> m_demo;
    // Borrowed from m_demo->access in initTestCase: null before that, and valid only as long as
    // m_demo lives.
    MainWindowTestAccess *a = nullptr;
};

namespace {
// Null when the curve holds a series of another class.
PlotData *dataOf(PlotCurve *curve)
{
    return dynamic_cast<PlotData *>(curve->data());
}

QStringList labels(QList<NavBarItem *> const &items)
{
    QStringList texts;
    for (NavBarItem *item : items)
        texts << item->text();
    return texts;
}
} // namespace

void TestModelPages::initTestCase()
{
    // Set before the window is built, so default-constructed locales do not depend on the
    // machine's settings.
    QLocale::setDefault(QLocale::c());
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    a = m_demo->access.get();
    m_demo->window->resize(1280, 860);
    m_demo->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_demo->window.get()));
}

// Returns the first entry with exactly this label in a list of this name, or null, which the
// callers verify before they use it.
NavBarItem *TestModelPages::item(QString const &list, QString const &label)
{
    for (auto const &entry : a->navBarItemLists())
        if (entry.first == list)
            for (NavBarItem *candidate : entry.second)
                if (candidate->text() == label)
                    return candidate;
    return nullptr;
}

void TestModelPages::treeListsTheSetupsModel()
{
    QList<QPair<QString, QList<NavBarItem *>>> lists = a->navBarItemLists();
    // A list missing from the tree reads back as an empty QStringList, so the comparison fails
    // with both values printed.
    QMap<QString, QStringList> shown;
    for (auto const &entry : lists)
        shown.insert(entry.first, labels(entry.second));
    // The greenhouse runs only its own model; the orchard's stays out.
    QCOMPARE(shown.value(QStringLiteral("setupModel")), QStringList{"Tomato water balance"});
    QCOMPARE(shown.value(QStringLiteral("parameter")),
             (QStringList{"Hydraulic capacitance (g/mm)", "Root conductance (g/h)"}));
    QCOMPARE(shown.value(QStringLiteral("algebraicVariable")), QStringList{"Transpiration (g/h)"});
    QCOMPARE(shown.value(QStringLiteral("derivedVariable")), QStringList{"Stem diameter (mm)"});
    // The catalogue's algebraic variable got its entry after the load.
    SetupModel *model = a->store()->setupModels.setupModelWithId(DemoOrganisation::greenhouseSetupModelId);
    QVERIFY(model);
    QVERIFY(model->simulation.algebraicVariableWithId(21));
}

void TestModelPages::quantityPageDrawsTheSimulatedSeries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("quantityType");
    QTest::addColumn<int>("quantityId");
    // The tree's list name and the service's type word are separate columns because they differ:
    // algebraicVariable is requested as algebraic_variable.
    QTest::newRow("parameter") << "parameter" << "Root conductance (g/h)" << "parameter" << 12;
    QTest::newRow("algebraic variable") << "algebraicVariable" << "Transpiration (g/h)" << "algebraic_variable" << 21;
    QTest::newRow("derived variable") << "derivedVariable" << "Stem diameter (mm)" << "derived_variable" << 31;
}

void TestModelPages::quantityPageDrawsTheSimulatedSeries()
{
    QFETCH(QString, list);
    QFETCH(QString, label);
    QFETCH(QString, quantityType);
    QFETCH(int, quantityId);

    NavBarItem *quantity = item(list, label);
    QVERIFY(quantity);
    // Forget the requests of the start and of earlier rows, so that the count of 1 below belongs
    // to this selection alone.
    m_demo->service.clearRequests();
    quantity->setSelected(true);
    QCOMPARE(a->ui().m_mainStackedWidget->currentWidget(), a->ui().m_deviceChannelWidget);
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("ModelSimulation/1001")).size(), 1);
    FakeRequest const request = m_demo->service.requestsTo(QStringLiteral("ModelSimulation/1001")).first();
    QCOMPARE(request.queryValue(QStringLiteral("quantity_type")), quantityType);
    QCOMPARE(request.queryValue(QStringLiteral("quantity_id")), QString::number(quantityId));
    QCOMPARE(request.queryValue(QStringLiteral("compression")), QStringLiteral("1"));
    // The request has reached the service but may still be unanswered; the curve is read once the
    // queue is empty and the override cursor is gone.
    QTRY_COMPARE(a->queued(), 0);
    QTRY_VERIFY(!QApplication::overrideCursor());

    // The curve holds the service's series over the time bar's period.
    PlotData *data = dataOf(a->channelPlotCurve());
    QVERIFY(data);
    QTRY_VERIFY(data->size() > 10);
    QDateTime const from = a->ui().m_timeControlsFromDateTimeEdit->dateTime();
    QDateTime const till = a->ui().m_timeControlsTillDateTimeEdit->dateTime();
    // First, middle and last sample: 0, 5 and 10 for a series of 11. The size check above also
    // keeps size() - 1 from wrapping on an empty series.
    for (size_t k : {size_t(0), data->size() / 2, data->size() - 1}) {
        QPointF const point = data->sample(k);
        QDateTime const at = QDateTime::fromSecsSinceEpoch(qint64(point.x()));
        // The first sample may lie up to 300 s before the period: with a start of 10:00:00,
        // 09:55:00 still passes. The end has no such slack.
        QVERIFY2(at >= from.addSecs(-300) && at <= till, qPrintable(at.toString(Qt::ISODate)));
        // The expected value is worked out for the sample's own instant, so it does not matter
        // where on the time axis the samples fall.
        QVERIFY2(qAbs(point.y() - DemoOrganisation::modelValueAt(DemoOrganisation::greenhouseSetupModelId, quantityType,
                                                                 quantityId, at))
                     < 1e-9,
                 qPrintable(QString::number(point.y())));
    }
    // Deselect the entry and clear the bar's pointer by hand, so the next row starts with nothing
    // selected.
    quantity->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestModelPages::renderModelPage()
{
    NavBarItem *quantity = item(QStringLiteral("derivedVariable"), QStringLiteral("Stem diameter (mm)"));
    QVERIFY(quantity);
    // Open the group and the model's entry so that the selected quantity shows in the picture.
    a->modelsGroup()->setExpanded(true);
    for (auto const &entry : a->navBarItemLists())
        if (entry.first == QLatin1String("setupModel"))
            for (NavBarItem *model : entry.second)
                model->expandAll();
    quantity->setSelected(true);
    QTRY_COMPARE(a->queued(), 0);
    // Wait for the samples as well as the queue, or the picture could show an empty curve.
    QTRY_VERIFY(dataOf(a->channelPlotCurve())->size() > 10);
    renderToFile(m_demo->window.get(), QStringLiteral("modelpage_stemdiameter.png"));
    quantity->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestModelPages)
#include "test_modelpages.moc"
