#include "demowindow.h"
#include "render.h"
#include "sensornetworktestaccess.h"

#include "navbaritem.h"
#include "navbargroup.h"
#include "plotcurve.h"

#include <QComboBox>
#include <QNetworkReply>
#include <QStackedWidget>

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
    QTest::newRow("gateway") << QString() << 2 << "sensornetwork_demo_gateway.png";
    QTest::newRow("node") << "Node bay 1" << 1 << "sensornetwork_demo_node.png";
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

    // Lines every six hours, one in four a debug line that stays hidden:
    // three of them in the last day; the commands of the last day.
    LogModelSortFilterProxy &log = node.isEmpty() ? m_access->gatewayLogProxy() : m_access->nodeLogProxy();
    QCOMPARE(log.rowCount(), 3);
    QAbstractItemModel &table = node.isEmpty() ? static_cast<QAbstractItemModel &>(m_access->gatewayCommandsProxy())
                                               : m_access->nodeCommandsProxy();
    QCOMPARE(table.rowCount(), commands);
    QTest::qWait(100);
    renderToFile(m_demo->window.get(), file);
    item->setSelected(false);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestSensorNetworkDemo)
#include "test_sensornetworkdemo.moc"
