#include "../store/storefixture.h"

#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

// The id labels of the pages hold a seven-digit id (a five-digit channel
// id) from the start, so showing an object's id neither cuts the text nor
// moves the fields beside it.
class TestIdLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void widestIdShown_data();
    void widestIdShown();

private:
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;
};

void TestIdLabels::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    store = f.store(false);
    store->networkUpdateTimer.stop();
    store->show();
    QVERIFY(QTest::qWaitForWindowExposed(store.get()));
}

void TestIdLabels::widestIdShown_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    const QString id = QStringLiteral("8888888");
    QTest::newRow("users") << "m_usersWidget" << "m_usersIdLabel" << "Id: " + id;
    QTest::newRow("device categories") << "m_deviceCategoriesWidget" << "m_deviceCategoriesIdLabel" << "Id: " + id;
    QTest::newRow("device types") << "m_deviceTypesWidget" << "m_deviceTypesIdLabel" << "Id: " + id;
    QTest::newRow("channels") << "m_deviceTypesWidget" << "m_deviceChannelsIdLabel" << "Id: " + id;
    QTest::newRow("channel ids") << "m_deviceTypesWidget" << "m_deviceChannelsChannelIdLabel" << "CID: 88888";
    QTest::newRow("plant types") << "m_plantTypesWidget" << "m_plantTypesIdLabel" << id;
    QTest::newRow("setups") << "m_setupsWidget" << "m_setupIdLabel" << "Id: " + id;
    QTest::newRow("particle") << "m_particleWidget" << "m_particleIdLabel" << "Id: " + id;
    QTest::newRow("data mapping") << "m_dataMappingWidget" << "m_dataMappingIdLabel" << "Id: " + id;
    QTest::newRow("integrations") << "m_integrationsWidget" << "m_integrationsIdLabel" << "Id: " + id;
}

void TestIdLabels::widestIdShown()
{
    QFETCH(QString, page);
    QFETCH(QString, label);
    QFETCH(QString, text);
    auto *stack = store->findChild<QStackedWidget *>(QStringLiteral("m_stackedWidget"));
    auto *pageWidget = store->findChild<QWidget *>(page);
    auto *idLabel = store->findChild<QLabel *>(label);
    QVERIFY(stack && pageWidget && idLabel);
    stack->setCurrentWidget(pageWidget);
    store->resize(1000, 650);
    QTest::qWait(50);
    QVERIFY(idLabel->isVisible());
    // Shown the way the pages show an id, and painted before the layout has
    // had its turn: the form's width must hold the text already.
    idLabel->setEnabled(true);
    idLabel->setText(text);
    QVERIFY2(idLabel->width() >= idLabel->fontMetrics().horizontalAdvance(text),
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(idLabel->width()).arg(
                 idLabel->fontMetrics().horizontalAdvance(text))));
    const QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QStringLiteral("test-output"));
    QDir().mkpath(folder + QStringLiteral("/idlabels"));
    QVERIFY(store->grab().save(folder + QStringLiteral("/idlabels/") + label + QStringLiteral(".png")));
}

QTEST_MAIN(TestIdLabels)
#include "test_settingspages_idlabels.moc"
