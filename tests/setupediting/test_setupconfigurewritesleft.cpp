#include "servicecall.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"
#include "setuprequestsender.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

// Edits of the setup configuration dialog that the service did not take:
// they go again by themselves, a write that waits keeps what it asks for,
// and closing the dialog waits for them and tells what is left. Over real
// sockets against the fake service.
class TestSetupConfigureWritesLeft : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void lostEditGoesAgain_data();
    void lostEditGoesAgain();
    void closedWhileTheServiceIsAway_data();
    void closedWhileTheServiceIsAway();
    void waitingWriteKeepsItsRecalculation_data();
    void waitingWriteKeepsItsRecalculation();

private:
    template<class T>
    static T *child(QObject *dialog, char const *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    static void select(SetupConfigureDialog &dialog, QString const &path)
    {
        QTreeWidget *tree = child<QTreeWidget>(&dialog, "m_treeWidget");
        QTreeWidgetItem *item = itemAt(tree, path);
        QVERIFY2(item, qPrintable(path));
        tree->setCurrentItem(item);
    }
    // The service holds device 101 of "Stem A" and model 300.
    static void seed(FakeService &service)
    {
        service.organisation.add(QStringLiteral("Devices"),
                                 QStringLiteral("<Device Id=\"101\" Type=\"0\" SerialNumber=\"S-101\"></Device>"));
        service.organisation.add(QStringLiteral("SetupModels"),
                                 QStringLiteral("<SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water model\"></SetupModel>"),
                                 {3});
    }
    static QString serialHeld(FakeService &service)
    {
        FakeOrganisation::Record const *record = service.organisation.record(QStringLiteral("Devices"), 101);
        return record ? QRegularExpression(QStringLiteral("SerialNumber=\"([^\"]*)\"")).match(record->xml).captured(1)
                      : QString();
    }
    static int puts(FakeService &service, QString const &resource)
    {
        int count = 0;
        for (FakeRequest const &r : service.requests())
            count += r.method == "PUT" && r.resource == resource;
        return count;
    }
    static QStringList titles(Prompt::Script const &script)
    {
        QStringList shown;
        for (Prompt::Shown const &box : script.shown())
            shown << box.title;
        return shown;
    }
    // Spoils the next device PUT the way the row names.
    static void spoil(FakeService &service, QString const &fault)
    {
        if (fault == QLatin1String("stopped")) {
            service.stopListening();
        } else if (fault == QLatin1String("bare 500")) {
            // The first one, nothing stored; the service takes those after it.
            auto first = std::make_shared<bool>(true);
            service.on("PUT", QStringLiteral("^Devices$"), [&service, first](FakeRequest const &r, QRegularExpressionMatch const &) {
                if (!*first)
                    return service.storeAnswerOf(r);
                *first = false;
                return FakeResponse{500, QByteArray(), {}};
            });
        } else {
            ServiceCall::setTransferTimeoutForTests(400);
            service.setFault(QStringLiteral(".*/Devices"), FakeFault(FakeFault::NeverAnswer, 0, 1));
        }
    }
};

void TestSetupConfigureWritesLeft::lostEditGoesAgain_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("close");
    for (char const *fault : {"stopped", "bare 500", "never answered"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, dialog open").arg(QLatin1String(fault)))) << fault << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, dialog closed").arg(QLatin1String(fault)))) << fault << true;
    }
}

// "-X" added to the serial number while its PUT is lost: the page marks it
// "(not saved)"; without another edit it goes again once the service
// answers, open or closed, the mark clears and nothing is told.
void TestSetupConfigureWritesLeft::lostEditGoesAgain()
{
    QFETCH(QString, fault);
    QFETCH(bool, close);
    SetupEditingFixture f;
    seed(f.service);
    auto dialog = std::make_unique<SetupConfigureDialog>(f.store.get(), f.setup(3));
    dialog->show();
    select(*dialog, QStringLiteral("Devices/Sensors/Stem A"));
    auto *serial = child<QLineEdit>(dialog.get(), "m_deviceSerialNumberLineEdit");
    auto *idLabel = child<QLabel>(dialog.get(), "m_deviceIdLabel");
    QString const label = idLabel->text();
    spoil(f.service, fault);
    serial->setText(QStringLiteral("S-101-X"));
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), label + QStringLiteral(" (not saved)"), 4000);
    QCOMPARE(serialHeld(f.service), QStringLiteral("S-101"));
    if (fault == QLatin1String("stopped")) {
        QTest::qWait(300);
        QVERIFY(f.service.listenAgain());
    }
    if (close) {
        dialog->close();
        dialog.reset();
    }
    QTRY_COMPARE_WITH_TIMEOUT(serialHeld(f.service), QStringLiteral("S-101-X"), 5000);
    if (!close)
        QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), label, 3000);
    QCOMPARE(f.store->devices.deviceWithId(101)->SerialNumber, QStringLiteral("S-101-X"));
    // Taken once: it is not sent again.
    int const sent = puts(f.service, QStringLiteral("Devices"));
    QTest::qWait(1500);
    QCOMPARE(puts(f.service, QStringLiteral("Devices")), sent);
    QCOMPARE(titles(f.prompts), QStringList());
}

void TestSetupConfigureWritesLeft::closedWhileTheServiceIsAway_data()
{
    QTest::addColumn<bool>("waitLonger");
    QTest::newRow("leave without saving") << false;
    QTest::newRow("wait longer, the service comes back") << true;
}

// The service is away when the dialog is closed: after the short wait one
// box names the change. Leaving puts the store back to what the service
// holds and sends nothing more; waiting longer saves it once the service
// answers again.
void TestSetupConfigureWritesLeft::closedWhileTheServiceIsAway()
{
    QFETCH(bool, waitLonger);
    SetupEditingFixture f;
    seed(f.service);
    auto dialog = std::make_unique<SetupConfigureDialog>(f.store.get(), f.setup(3));
    dialog->show();
    select(*dialog, QStringLiteral("Devices/Sensors/Stem A"));
    auto *idLabel = child<QLabel>(dialog.get(), "m_deviceIdLabel");
    QString const label = idLabel->text();
    f.service.stopListening();
    QString const before = f.store->devices.deviceWithId(101)->SerialNumber;
    child<QLineEdit>(dialog.get(), "m_deviceSerialNumberLineEdit")->setText(QStringLiteral("S-101-X"));
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), label + QStringLiteral(" (not saved)"), 4000);
    if (waitLonger) {
        f.prompts.answer(QMessageBox::Retry);
        QTimer::singleShot(2500, &f.service, [&f] { f.service.listenAgain(); });
    }
    QElapsedTimer elapsed;
    elapsed.start();
    dialog->close();
    QVERIFY(elapsed.elapsed() >= 1400);
    QCOMPARE(titles(f.prompts), QStringList{QStringLiteral("Changes Not Saved")});
    dialog.reset();
    if (waitLonger) {
        QCOMPARE(serialHeld(f.service), QStringLiteral("S-101-X"));
        QCOMPARE(f.store->devices.deviceWithId(101)->SerialNumber, QStringLiteral("S-101-X"));
        return;
    }
    QCOMPARE(f.store->devices.deviceWithId(101)->SerialNumber, before);
    QVERIFY(f.service.listenAgain());
    QTest::qWait(2000);
    QCOMPARE(puts(f.service, QStringLiteral("Devices")), 0);
    QCOMPARE(serialHeld(f.service), QStringLiteral("S-101"));
    // The edit left behind holds nothing: another client's change is read.
    f.service.organisation.put(QStringLiteral("Devices"),
                               QStringLiteral("<Device Id=\"101\" Type=\"0\" SerialNumber=\"S-101-B\"></Device>"));
    f.store->devicesLoadAll();
    QTRY_COMPARE_WITH_TIMEOUT(f.store->devices.deviceWithId(101)->SerialNumber, QStringLiteral("S-101-B"), 10000);
}

void TestSetupConfigureWritesLeft::waitingWriteKeepsItsRecalculation_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("waits behind a slow write") << false;
    QTest::newRow("the recalculation is never answered") << true;
}

// Simulation ticked, the model left (its write with recalculation), then
// its name edited: the recalculation goes with the newer write, whether it
// waited behind a slow write or its own write was lost.
void TestSetupConfigureWritesLeft::waitingWriteKeepsItsRecalculation()
{
    QFETCH(bool, lost);
    SetupEditingFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, QStringLiteral("Models/Water model"));
    if (!lost)
        f.service.setFault(QStringLiteral(".*/SetupModels"), FakeFault(FakeFault::Delay, 1200, 1));
    child<QCheckBox>(&dialog, "m_modelSimulationCheckBox")->click();
    if (lost) {
        QVERIFY(QTest::qWaitFor([&] { return dialog.requestSender()->inFlight() == 0; }, 3000));
        ServiceCall::setTransferTimeoutForTests(400);
        f.service.setFault(QStringLiteral(".*/SetupModels"), FakeFault(FakeFault::NeverAnswer, 0, 1));
    }
    select(dialog, QStringLiteral("Plants/Tree 1"));
    select(dialog, QStringLiteral("Models/Water model"));
    QLineEdit *name = child<QLineEdit>(&dialog, "m_modelNameLineEdit");
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_X);
    auto queries = [&] {
        QStringList result;
        for (FakeRequest const &r : f.service.requests())
            if (r.method == "PUT" && r.resource == QLatin1String("SetupModels"))
                result << r.queryValue(QStringLiteral("recalculate"));
        return result;
    };
    QVERIFY(QTest::qWaitFor([&] { return dialog.requestSender()->inFlight() == 0 && dialog.requestSender()->waiting() == 0; },
                            5000));
    QStringList const sent = queries();
    QVERIFY2(sent.size() >= 2, qPrintable(sent.join(QLatin1Char(','))));
    QCOMPARE(sent.first(), QStringLiteral("0"));
    // The newest write, which carries the name, asks for the recalculation.
    QCOMPARE(sent.last(), QStringLiteral("1"));
    FakeOrganisation::Record const *held = f.service.organisation.record(QStringLiteral("SetupModels"), 300);
    QVERIFY(held);
    QVERIFY2(held->xml.contains(QLatin1String("Water modelx")), qPrintable(held->xml));
}

QTEST_MAIN(TestSetupConfigureWritesLeft)
#include "test_setupconfigurewritesleft.moc"
