#include "demowindow.h"
#include "render.h"
#include "sensornetworktestaccess.h"

#include "navbaritem.h"
#include "navbargroup.h"
#include "plotcurve.h"

#include <QComboBox>
#include <QNetworkReply>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTableView>

// The demo organisation as the run command shows it: its gateway and node
// pages with the demo's own log lines, commands and channel values over the
// default time bar of the last day.
class TestSensorNetworkDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void commandAddedAndCancelled();

private:
    bool settled();

    std::unique_ptr<DemoWindow> m_demo;
    std::unique_ptr<SensorNetworkTestAccess> m_access;
};

void TestSensorNetworkDemo::initTestCase()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    m_access = std::make_unique<SensorNetworkTestAccess>(*m_demo->window);
    m_demo->window->resize(1400, 900);
    m_demo->window->show();
}

// Every reply of the window and its store is in.
bool TestSensorNetworkDemo::settled()
{
    return QTest::qWaitFor([this] { return m_demo->window->findChildren<QNetworkReply *>().isEmpty(); }, 20000);
}

void TestSensorNetworkDemo::pages_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QString>("file");
    // A ping or time sync every six hours: three or four in the last day.
    QTest::newRow("gateway") << QString() << 3 << "sensornetwork_demo_gateway.png";
    QTest::newRow("node") << "Node bay 1" << 3 << "sensornetwork_demo_node.png";
}

void TestSensorNetworkDemo::pages()
{
    QFETCH(QString, node);
    QFETCH(int, commands);
    QFETCH(QString, file);
    QVERIFY(settled());
    NavBarItem *item = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(item);
    if (!node.isEmpty()) {
        item = item->item(node);
        QVERIFY(item);
    }
    item->setSelected(true);
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_gatewayWidget);
    QVERIFY(m_access->ui().m_gatewayPlotChannelComboBox->count() > 0);
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_demo->access->pump();
            return m_access->plotCurve()->data()->size() > 0;
        },
        20000));
    QVERIFY(settled());

    // A line in about every second twenty-minute slot of the last day; the
    // commands of the last day.
    LogModelSortFilterProxy &log = node.isEmpty() ? m_access->gatewayLogProxy() : m_access->nodeLogProxy();
    QVERIFY2(log.rowCount() > 10 && log.rowCount() <= 72, qPrintable(QString::number(log.rowCount())));
    QAbstractItemModel &table = node.isEmpty() ? static_cast<QAbstractItemModel &>(m_access->gatewayCommandsProxy())
                                               : m_access->nodeCommandsProxy();
    QVERIFY2(table.rowCount() >= commands && table.rowCount() <= commands + 1, qPrintable(QString::number(table.rowCount())));
    QTest::qWait(100);
    renderToFile(m_demo->window.get(), file);
    item->setSelected(false);
}

// A command added on the gateway page is "Added" at first; cancelled at
// once it shows "Cancelled" within a few seconds.
void TestSensorNetworkDemo::commandAddedAndCancelled()
{
    QVERIFY(settled());
    NavBarItem *item = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(item);
    item->setSelected(true);
    QVERIFY(settled());
    QTableView *table = m_access->ui().m_gatewayCommandsTableView;
    auto rowWith = [table](QString const &status) {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 2).data().toString() == status)
                return row;
        return -1;
    };
    QCOMPARE(rowWith(QStringLiteral("Added")), -1);
    m_demo->script.answer(QDialog::Accepted);
    m_access->addClicked();
    QVERIFY(QTest::qWaitFor([&] { return rowWith(QStringLiteral("Added")) >= 0; }, 5000));
    table->selectRow(rowWith(QStringLiteral("Added")));
    m_demo->script.answer(QMessageBox::Yes);
    m_access->removeClicked();
    QVERIFY(QTest::qWaitFor([&] { return rowWith(QStringLiteral("Cancelled")) >= 0; }, 5000));
    QCOMPARE(rowWith(QStringLiteral("Added")), -1);
    int cancels = 0;
    for (FakeRequest const &r : m_demo->service.requestsTo(QStringLiteral("GatewayCommands/111")))
        cancels += r.method == "PUT" ? 1 : 0;
    QCOMPARE(cancels, 1);
    QTest::qWait(100);
    renderToFile(m_demo->window.get(), QStringLiteral("sensornetwork_demo_cancelled.png"));
    item->setSelected(false);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestSensorNetworkDemo)
#include "test_sensornetworkdemo.moc"
