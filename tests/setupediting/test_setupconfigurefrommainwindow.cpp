/*
 * Opens the configuration dialog through the main window's tool button, then checks what the
 * dialog works on and what remains in the store and the window. The dialog runs inside click(), so
 * a test queues its scripted answer first; the callback given with the answer acts in the open
 * dialog, and click() returns when the dialog has ended. Two tests delay the fake service, so that
 * an answer arrives after the dialog has closed or after its edits were stored. The store outlives
 * the dialog, which is why the closing checks can still read it.
 */
#include "../mainwindow/demowindow.h"

#include "setupconfiguredialog.h"

#include "navbargroup.h"
#include "navbaritem.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

// "Edit the setup" in the main window runs the configuration dialog on the
// current setup of the store, and only when there is one.
class TestSetupConfigureFromMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnTheCurrentSetup();
    void nothingWithoutASetup();
    void removalAnsweredAfterClose();
    void lateStoreReadKeepsDialogWrites();
};

void TestSetupConfigureFromMainWindow::runsOnTheCurrentSetup()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    auto *button = demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"));
    QVERIFY(button);
    Setup *setup = demo.access->store()->setups.setupWithId(demo.access->currentSetupId());
    QVERIFY(setup);
    QString title;
    QStringList branches;
    // Starts at -1, a count no list can have, so the comparison below fails if the callback did
    // not get this far.
    int devices = -1;
    // A failed check in the callback leaves only the callback. The captured values then keep their
    // initial state, and the comparisons after the click fail too.
    demo.script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QVERIFY(configure);
        QCOMPARE(configure->m_setup, setup);
        title = configure->windowTitle();
        QTreeWidget *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            branches << tree->topLevelItem(i)->text(0);
        devices = configure->m_setupDeviceItems.size();
    });
    button->click();
    // Nothing pending means the queued answer was used, so a dialog did open.
    QCOMPARE(demo.script.pending(), 0);
    QCOMPARE(title, QStringLiteral("Configure setup"));
    QCOMPARE(branches, QStringList({"Devices", "Plants", "Sensor Network", "Models"}));
    QCOMPARE(devices, demo.access->store()->setupDevices.setupDevicesWithSetupId(setup->Id).size());
    // The dialog is gone after its run.
    QVERIFY(!demo.window->findChild<SetupConfigureDialog *>());
}

void TestSetupConfigureFromMainWindow::nothingWithoutASetup()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    // Keeps the same store but passes -1 as the current setup, which leaves the button nothing to
    // configure.
    demo.access->setStore(demo.access->store(), -1);
    demo.script.answer(QDialog::Rejected);
    demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    // The answer is still queued: the click opened no dialog that would have taken it.
    QCOMPARE(demo.script.pending(), 1);
}

void TestSetupConfigureFromMainWindow::removalAnsweredAfterClose()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    SettingsDialog *store = demo.access->store();
    int const setupId = demo.access->currentSetupId();
    SetupModel *model = nullptr;
    // Takes the first model of the current setup; the test on model keeps later matches from
    // replacing it.
    for (SetupModel &candidate : store->setupModels.items)
        if (candidate.SetupId == setupId && !model)
            model = &candidate;
    QVERIFY(model);
    // Id and name are copied now, because model points into the store's list and its record goes
    // away during the test.
    int const id = model->Id;
    QString const name = model->Name;
    // Looks for the model in the main window's navigation group by its shown text, so it gives the
    // right answer only while no other entry has the same name.
    auto listed = [&] {
        NavBarGroup *group = demo.access->modelsGroup();
        for (int i = 0; i < group->m_items.size(); ++i)
            if (group->item(i)->text() == name)
                return true;
        return false;
    };
    QVERIFY(listed());
    // The service removes it at once and answers after the dialog closed.
    demo.service.setFault(QStringLiteral(".*/SetupModels/%1").arg(id), FakeFault(FakeFault::Delay, 800, 1));
    demo.script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QTreeWidget *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        QTreeWidgetItem *item = nullptr;
        // The two lists run side by side: one index gives a tree item in the first and its model
        // in the second.
        for (int i = 0; i < configure->m_setupModelItems.size(); ++i)
            if (configure->m_itemSetupModels.at(i)->Id == id)
                item = configure->m_setupModelItems.at(i);
        QVERIFY(item);
        tree->setCurrentItem(item);
        // Queued from within the running callback, because the click on the next line asks for
        // confirmation and the answer has to be there already.
        demo.script.answer(QMessageBox::Yes);
        configure->findChild<QToolButton *>(QStringLiteral("m_removeToolButton"))->click();
    });
    demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    QVERIFY(!demo.window->findChild<SetupConfigureDialog *>());
    // The model is still in the store, so the 800 ms delay has outlasted the dialog. Without this
    // check the test would also pass if the answer had come while the dialog was open.
    QVERIFY(store->setupModels.setupModelWithId(id));
    QVERIFY(QTest::qWaitFor([&] { return !store->setupModels.setupModelWithId(id); }, 5000));
    QVERIFY(!listed());
}

// The store reads every device when the dialog first opens; that read is
// answered after the dialog's own writes were stored.
void TestSetupConfigureFromMainWindow::lateStoreReadKeepsDialogWrites()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    SettingsDialog *store = demo.access->store();
    // Both lists need a delay of their own: Devices brings the description and SetupDevices the
    // name, and either late read could put an old text back.
    demo.service.setFault(QStringLiteral("/v1/demo/Devices"), FakeFault(FakeFault::Delay, 2500, 1));
    demo.service.setFault(QStringLiteral("/v1/demo/SetupDevices"), FakeFault(FakeFault::Delay, 2500, 1));
    demo.service.clearRequests();
    int setupDeviceId = -1;
    QString description;
    QByteArray latitudeBody;
    demo.script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QVERIFY(configure);
        QTreeWidget *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        // Stops at the first item of device 101. Once setupDeviceId is set, further items of that
        // device no longer move the selection.
        for (int i = 0; i < configure->m_itemSetupDevices.size(); ++i)
            if (configure->m_itemSetupDevices.at(i)->DeviceId == 101 && setupDeviceId < 0) {
                setupDeviceId = configure->m_itemSetupDevices.at(i)->Id;
                tree->setCurrentItem(configure->m_setupDeviceItems.at(i));
            }
        QVERIFY(setupDeviceId > 0);
        // Both reads of the store left before the edits.
        QVERIFY(QTest::qWaitFor([&] {
            // Counts just the GETs of whole lists; those with a setup_id query are reads for a
            // single setup and would spoil the count.
            int reads = 0;
            for (FakeRequest const &r : demo.service.requests())
                if (r.method == "GET" && (r.resource == QLatin1String("Devices") || r.resource == QLatin1String("SetupDevices"))
                    && !r.hasQuery(QStringLiteral("setup_id")))
                    ++reads;
            return reads == 2;
        }, 2000));
        // The name belongs to the setup device and the description to the device, so the two edits
        // go out as PUTs to two resources.
        auto *name = configure->findChild<QLineEdit *>(QStringLiteral("m_deviceNameLineEdit"));
        QCOMPARE(name->text(), QStringLiteral("Climate bay 1"));
        name->setText(QStringLiteral("Climate bay 1 X"));
        auto *text = configure->findChild<QTextEdit *>(QStringLiteral("m_deviceDescriptionTextEdit"));
        description = text->toPlainText() + QStringLiteral(" (edited)");
        text->setPlainText(description);
        // Both PUTs stored before the late answers come.
        QVERIFY(QTest::qWaitFor([&] {
            FakeOrganisation::Record const *device = demo.service.organisation.record(QStringLiteral("Devices"), 101);
            FakeOrganisation::Record const *link = demo.service.organisation.record(QStringLiteral("SetupDevices"), setupDeviceId);
            return device && link && device->xml.contains(QStringLiteral("(edited)")) && link->xml.contains(QStringLiteral("Climate bay 1 X"));
        }, 2000));
        // Longer than the 2500 ms delay. Both reads left before the edits, so their answers have
        // had time to arrive when the store is checked.
        QTest::qWait(2800);
        QCOMPARE(store->setupDevices.setupDeviceWithId(setupDeviceId)->Name, QStringLiteral("Climate bay 1 X"));
        QCOMPARE(store->devices.deviceWithId(101)->Description, description);
        // A later edit of the device carries the typed text.
        demo.service.clearRequests();
        // A device's PUT carries its whole record, so changing the latitude shows which
        // description the store holds. Had the late read won, this PUT would write the old text
        // back to the service.
        auto *latitude = configure->findChild<QDoubleSpinBox *>(QStringLiteral("m_deviceLocationLatitudeSpinBox"));
        latitude->setValue(latitude->value() + 1.0);
        QVERIFY(QTest::qWaitFor([&] {
            for (FakeRequest const &r : demo.service.requests())
                if (r.method == "PUT" && r.resource.startsWith(QLatin1String("Devices")))
                    latitudeBody = r.body;
            return !latitudeBody.isEmpty();
        }, 3000));
        // Leaves time for the answer to this PUT before the callback ends and the dialog closes.
        QTest::qWait(300);
    });
    demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    // The body was filled inside the callback; if that ended early it is still empty, and the test
    // fails here.
    QVERIFY2(latitudeBody.contains("(edited)"), latitudeBody.constData());
    QVERIFY(demo.service.organisation.record(QStringLiteral("Devices"), 101)->xml.contains(QStringLiteral("(edited)")));
    QCOMPARE(store->setupDevices.setupDeviceWithId(setupDeviceId)->Name, QStringLiteral("Climate bay 1 X"));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestSetupConfigureFromMainWindow)
#include "test_setupconfigurefrommainwindow.moc"
