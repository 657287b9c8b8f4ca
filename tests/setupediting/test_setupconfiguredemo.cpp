/*
 * Drives the setup dialog of a demo window from end to end and checks the widgets, the client's
 * store and the fake service's records. Each test queues a scripted answer, then clicks the button
 * that opens the dialog; the queued lambda does the work while the dialog is open, and queues
 * further answers in the same way for the dialogs it opens itself. Results needed after closing
 * are carried out in captured locals, so an answer must be queued before its click. Waits run the
 * event loop, because replies arrive asynchronously.
 */
#include "../mainwindow/demowindow.h"

#include "servicecall.h"
#include "setupconfiguredialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QToolButton>
#include <QTreeWidget>

// "Edit the setup" on the demo organisation: a derived channel added to a
// device and a combined device's channel renamed, each answered by the
// service and shown at once.
class TestSetupConfigureDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivedAndCombinedChannels();
    void derivedChannelRemoved();
    void unsavedNameKeptByRereadAfterAddition();
    // Qt Test runs this after each test function, failed ones included, so the short timeout set
    // by the re-read test cannot carry over into another test.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
};

// Makes both edits in one opening of the dialog, then checks the store again once it has closed.
void TestSetupConfigureDemo::derivedAndCombinedChannels()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    SettingsDialog *store = demo.access->store();
    // Stays -1 if the lambda stops early, so the lookup by id at the end does not rest on an
    // uninitialised value.
    int added = -1;
    QString renamed;
    demo.script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        // Inside a lambda a failing QVERIFY records the failure but returns from the lambda only;
        // the test function itself goes on after the click.
        QVERIFY(configure);
        auto *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        auto selectDevice = [&](int deviceId) {
            // The two lists run in parallel: the device at index i belongs to the tree item at
            // index i.
            for (int i = 0; i < configure->m_itemSetupDevices.size(); ++i)
                if (configure->m_itemSetupDevices.at(i)->DeviceId == deviceId)
                    tree->setCurrentItem(configure->m_setupDeviceItems.at(i));
        };
        // Device 101 has one derived channel; add an Equation after it.
        selectDevice(101);
        auto *derived = configure->findChild<QTreeWidget *>(QStringLiteral("m_deviceTransformationsTreeWidget"));
        // The wait below looks for two rows, which proves an addition only if there was one row to
        // begin with.
        QCOMPARE(derived->topLevelItemCount(), 1);
        DeviceTransformationType *equation = store->deviceTransformationTypes.deviceTransformationTypeWithId(3);
        QVERIFY(equation);
        // Queued before the click that opens the picker. The entry is found by the type's name, so
        // the test does not depend on the order of the combo box.
        demo.script.answer(QDialog::Accepted, [&](QDialog *picker) {
            auto *combo = picker->findChild<QComboBox *>(QStringLiteral("m_transformationComboBox"));
            combo->setCurrentIndex(combo->findText(equation->Name));
        });
        configure->findChild<QToolButton *>(QStringLiteral("m_deviceTransformationsAddToolButton"))->click();
        QVERIFY(QTest::qWaitFor([&] { return derived->topLevelItemCount() == 2; }, 10000));
        // The item's type() carries the record id, which is how the new row is matched to the
        // store's record after the dialog closes.
        added = derived->currentItem()->type();
        QCOMPARE(derived->currentItem()->text(3), equation->Name);

        // The combined device's first channel gets a name of its own.
        for (int i = 0; i < store->devices.items.size(); ++i)
            if (store->devices.items.at(i).Type == 1)
                selectDevice(store->devices.items.at(i).Id);
        // The loop above does not stop at a match, so with several devices of Type 1 the last one
        // stays selected and its channels are listed here.
        auto *channels = configure->findChild<QTreeWidget *>(QStringLiteral("m_deviceChannelsTreeWidget"));
        QVERIFY(channels->topLevelItemCount() > 0);
        int const id = channels->topLevelItem(0)->type();
        demo.script.answer(QDialog::Accepted, [&](QDialog *edit) {
            edit->findChild<QLineEdit *>(QStringLiteral("m_nameLineEdit"))->setText(QStringLiteral("Bay one"));
        });
        // Setting up the row by code produces no mouse click, so the signal is emitted by hand
        // before the edit button is pressed.
        emit channels->itemClicked(channels->topLevelItem(0), 0);
        configure->findChild<QToolButton *>(QStringLiteral("m_deviceChannelsEditToolButton"))->click();
        // The row is fetched anew on each poll, so the check holds even if the list is refilled.
        QVERIFY(QTest::qWaitFor([&] { return channels->topLevelItem(0)->text(1) == QStringLiteral("Bay one"); }, 10000));
        renamed = store->combinedDeviceChannels.combinedDeviceChannelWithId(id)->Name;
        QVERIFY(store->combinedDeviceChannels.combinedDeviceChannelWithId(id)->DevicesId > 0);
    });
    demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    // Zero pending answers means that the dialog and the ones nested in it really opened;
    // otherwise the checks in the lambdas would have been skipped silently.
    QCOMPARE(demo.script.pending(), 0);
    DeviceTransformation *transformation = store->deviceTransformations.deviceTransformationWithId(added);
    QVERIFY(transformation);
    QCOMPARE(transformation->DeviceId, 101);
    QCOMPARE(transformation->kind(), DeviceTransformationKind::Equation);
    QCOMPARE(renamed, QStringLiteral("Bay one"));
}

// Removing a derived channel: the service acknowledges it and the row and
// the store's record go at once, not at the next log-in.
void TestSetupConfigureDemo::derivedChannelRemoved()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    SettingsDialog *store = demo.access->store();
    // The record must exist first, or its absence at the end would prove nothing.
    QVERIFY(store->deviceTransformations.deviceTransformationWithId(401));
    bool gone = false;
    demo.script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QVERIFY(configure);
        auto *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        for (int i = 0; i < configure->m_itemSetupDevices.size(); ++i)
            if (configure->m_itemSetupDevices.at(i)->DeviceId == 101)
                tree->setCurrentItem(configure->m_setupDeviceItems.at(i));
        auto *derived = configure->findChild<QTreeWidget *>(QStringLiteral("m_deviceTransformationsTreeWidget"));
        QCOMPARE(derived->topLevelItemCount(), 1);
        QCOMPARE(derived->topLevelItem(0)->type(), 401);
        derived->setCurrentItem(derived->topLevelItem(0));
        emit derived->itemClicked(derived->topLevelItem(0), 0);
        // Answers the confirmation box, and so has to be queued before the remove button is
        // clicked.
        demo.script.answer(QMessageBox::Yes);
        configure->findChild<QToolButton *>(QStringLiteral("m_deviceTransformationsRemoveToolButton"))->click();
        gone = QTest::qWaitFor([&] { return derived->topLevelItemCount() == 0; }, 10000);
    });
    demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    QCOMPARE(demo.script.pending(), 0);
    QVERIFY(gone);
    QVERIFY(!store->deviceTransformations.deviceTransformationWithId(401));
    // Exactly one request for this record, so a removal sent twice fails here.
    QCOMPARE(demo.service.requestsTo(QStringLiteral("DeviceTransformations/401")).size(), 1);
}

// "Z" typed into the name of "Tomato water balance" (1001), its PUT never
// answered; then a model added, the service storing it but answering a bare
// 500. The models are read again and the service still holds the old name,
// but what the user typed stays in the store, the tree and the field.
void TestSetupConfigureDemo::unsavedNameKeptByRereadAfterAddition()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    SettingsDialog *store = demo.access->store();
    // Lets the unanswered PUT give up well within the five seconds allowed for the label to
    // change.
    ServiceCall::setTransferTimeoutForTests(400);
    QString const oldName = QStringLiteral("Tomato water balance");
    QString const typed = QStringLiteral("Tomato water balanceZ");
    // The record is stored before the 500 goes out with an empty body, so the client can learn of
    // the new model only by reading the models again.
    demo.service.on("POST", "SetupModels", [&demo](FakeRequest const &r, QRegularExpressionMatch const &) {
        demo.service.storeAnswerOf(r);
        return FakeResponse{500, QByteArray(), {}};
    });
    // Looks at the service's own record, not the client's store. The closing quote in the pattern
    // matters: a name ending in "balanceZ" does not match. A missing record counts as false.
    auto serviceHoldsOldName = [&demo] {
        FakeOrganisation::Record const *held = demo.service.organisation.record(QStringLiteral("SetupModels"), 1001);
        return held && held->xml.contains(QStringLiteral("Name=\"Tomato water balance\""));
    };
    bool reread = false;
    QString treeText, fieldText, labelText;
    demo.script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QVERIFY(configure);
        auto *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        auto *name = configure->findChild<QLineEdit *>(QStringLiteral("m_modelNameLineEdit"));
        auto *label = configure->findChild<QLabel *>(QStringLiteral("m_modelIdLabel"));
        // Searches afresh on each call instead of keeping a pointer, since the re-read may replace
        // the tree items.
        auto modelItem = [&]() -> QTreeWidgetItem * {
            for (int i = 0; i < configure->m_itemSetupModels.size(); ++i)
                if (configure->m_itemSetupModels.at(i)->Id == 1001)
                    return configure->m_setupModelItems.at(i);
            return nullptr;
        };
        QVERIFY(modelItem());
        tree->setCurrentItem(modelItem());
        QCOMPARE(name->text(), oldName);
        // Set only after the model is selected, so that the loads up to this point are answered
        // normally.
        demo.service.setFault(QStringLiteral(".*/SetupModels"), FakeFault(FakeFault::NeverAnswer, 0, 1));
        // What goes again by itself is lost too, so the edit stays unsaved
        // however long the addition takes.
        demo.service.on("PUT", "SetupModels",
                        [](FakeRequest const &, QRegularExpressionMatch const &) { return FakeResponse{500, QByteArray(), {}}; });
        // Puts the cursor at the end with nothing selected, so the key adds to the name instead of
        // replacing it. Real key clicks also emit textEdited, which setText() does not.
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("Z"));
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("MID 1001 (not saved)"), 5000);
        QCOMPARE(store->setupModels.setupModelWithId(1001)->Name, typed);
        // The PUT never reached the service's records.
        QVERIFY(serviceHoldsOldName());

        // Baseline for the re-read: with 2 models before, the wait below ends at 3.
        int const models = store->setupModels.size();
        tree->setCurrentItem(configure->m_modelsTreeWidgetItem);
        // Dialogs shown so far; only titles from this index on belong to the addition.
        int const boxes = demo.script.shown().size();
        demo.script.answer(QDialog::Rejected, [&](QDialog *add) {
            add->findChild<QLineEdit *>(QStringLiteral("m_nameLineEdit"))->setText(QStringLiteral("Second balance"));
            add->findChild<QPushButton *>(QStringLiteral("m_addPushButton"))->click();
            reread = QTest::qWaitFor([&] { return store->setupModels.size() == models + 1; }, 10000);
            // The store can grow before the add dialog has finished, so its close button must be
            // enabled again before the dialog is left.
            QVERIFY(QTest::qWaitFor(
                [&] { return add->findChild<QPushButton *>(QStringLiteral("m_closePushButton"))->isEnabled(); }, 5000));
        });
        configure->findChild<QToolButton *>(QStringLiteral("m_addToolButton"))->click();
        QStringList titles;
        for (int i = boxes; i < demo.script.shown().size(); ++i)
            titles << demo.script.shown().at(i).title;
        QVERIFY2(titles.contains(QStringLiteral("Addition not confirmed")), qPrintable(titles.join(", ")));
        // PUTs are left out because repeats of the lost edit may fall anywhere between the other
        // requests.
        QStringList order;
        for (FakeRequest const &r : demo.service.requests())
            if (r.resource == QLatin1String("SetupModels") && r.method != "PUT")
                order << QString::fromLatin1(r.method);
        // "GET POST GET" passes, while "GET POST" (no re-read) or "POST GET POST" (the addition
        // sent again) fails.
        QVERIFY2(order.join(' ').endsWith(QLatin1String("POST GET")), qPrintable(order.join(' ')));
        // The selection was moved to the models' parent item for the addition, so the model is
        // selected again before its field and label are read.
        tree->setCurrentItem(modelItem());
        treeText = modelItem() ? modelItem()->text(0) : QString();
        fieldText = name->text();
        labelText = label->text();
    });
    demo.window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    QCOMPARE(demo.script.pending(), 0);
    QVERIFY(reread);
    // The service still holds the old name, so the typed name found in the store below cannot have
    // come from the re-read.
    QVERIFY(serviceHoldsOldName());
    QVERIFY(store->setupModels.setupModelWithId(1001));
    QCOMPARE(store->setupModels.setupModelWithId(1001)->Name, typed);
    QCOMPARE(treeText, typed);
    QCOMPARE(fieldText, typed);
    QCOMPARE(labelText, QStringLiteral("MID 1001 (not saved)"));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestSetupConfigureDemo)
#include "test_setupconfiguredemo.moc"
