/*
 * Drives the device page and the channel source dialog with simulated clicks and checks three
 * things against each other: the rows shown, the records in the store and the requests that reach
 * a fake service. Each test builds its own fixture holding service, store and prompt answers, so
 * no state passes between tests. Modal windows are answered from a queue, so an answer has to be
 * queued before the click that opens its window. Replies take one of two ways in: through the fake
 * service, where the test must wait for them, or straight into parseReplies, where the result can
 * be checked at once.
 */
#include <QLabel>
#include "combineddevicechanneleditdialog.h"
#include "setupchannelsdata.h"
#include "setupconfiguredialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// The channels of a combined device on the device page, the dialog that
// picks a channel's source, the requests they send and the answers to them.
class TestSetupConfigureChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order they are declared. A slot ending in _data is not
    // a test of its own: it supplies the rows for the slot of the same name, which runs once for
    // each row.
    void list();
    void rights_data();
    void rights();
    void rowFollowsCurrentItem();
    void addSendsPost();
    void addRejectedSendsNothing();
    void editSendsPut();
    void editAcceptedWithoutAChangeWritesNothing();
    void editRefusedToldAndMarked();
    void editEndingUnknownKeptAndSentAgain_data();
    void editEndingUnknownKeptAndSentAgain();
    void remove();
    void replies_data();
    void replies();
    void replyWhileOtherItemCurrent();
    void removedWhileEditOpen();

    void editDialogEntries();
    void editDialogPreselects();
    void editDialogEmptySetup();
    void editDialogMissingDevice();
    void editDialogNames_data();
    void editDialogNames();
    void editDialogSameNames();
    void editDialogSourceGoneAtOk();
    void sourceBeingRemovedNotOffered_data();
    void sourceBeingRemovedNotOffered();
    void render();

private:
    // Widgets are found by object name, so renaming one in a form breaks the tests at run time and
    // not when they are compiled.
    template<class T>
    static T *child(QObject *dialog, char const *name) { return childNamed<T>(dialog, name); }
    static QTreeWidget *tree(SetupConfigureDialog &dialog) { return child<QTreeWidget>(&dialog, "m_treeWidget"); }
    static QTreeWidget *channels(QObject *dialog) { return child<QTreeWidget>(dialog, "m_deviceChannelsTreeWidget"); }
    static void select(SetupConfigureDialog &dialog, QString const &path) { selectItem(dialog, path); }
    // Flattens the list to one string per row, columns 0 to 3 joined by a bar: Id, name, unit and
    // source path. Empty columns keep their bars, so a channel with neither unit nor path reads
    // "9|Lost||".
    static QStringList rows(QTreeWidget *list)
    {
        QStringList result;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            result << QStringList({item->text(0), item->text(1), item->text(2), item->text(3)}).join(QLatin1Char('|'));
        }
        return result;
    }
    // Chooses a text in a combo as the user would.
    static void choose(QComboBox *combo, QString const &text, int occurrence = 0)
    {
        // The counter moves on for matching texts alone, because the right side of && is not
        // evaluated for the others. With entries "Odd", "Stem B", "Stem B" and occurrence 1, index
        // 1 raises the counter from 0 to 1 and index 2 is taken.
        int index = -1;
        for (int i = 0, seen = 0; i < combo->count() && index < 0; ++i)
            if (combo->itemText(i) == text && seen++ == occurrence)
                index = i;
        // A failed check leaves this helper, not the test that called it: the failure is recorded
        // and the caller runs on with the combo as it was.
        QVERIFY2(index >= 0, qPrintable(text));
        // Setting the index from code does not emit activated, which Qt keeps for choices made by
        // the user, so the signal is sent by hand. The index must be set first, as a slot may read
        // the combo's current entry.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The service answers each request with `reply`, `%1` standing for the
    // Id of the record in the request (the Id of a DELETE's path).
    static void answer(FakeService &service, QByteArray const &method, QString const &pattern, QByteArray const &wrapper,
                       QByteArray const &record)
    {
        // The handler runs later, when a request arrives, so it captures by value: the arguments
        // of this call are gone by then.
        service.on(method, pattern, [=](FakeRequest const &r, QRegularExpressionMatch const &) {
            // Takes the first Id="..." in the body. The records sent here begin with their own Id,
            // so it is found before DevicesId or DeviceId, whose ends would match as well. A
            // DELETE has no body and takes the last part of its path: "CombinedDeviceChannels/7"
            // gives 7.
            QString id = QRegularExpression(QStringLiteral("Id=\"(-?\\d+)\"")).match(QString::fromUtf8(r.body)).captured(1);
            if (method == "DELETE")
                id = r.resource.section(QLatin1Char('/'), -1);
            // A record without a place marker is passed on untouched, since QString::arg warns
            // when there is nothing to replace.
            QString const text = QString::fromUtf8(record);
            return FakeService::ok(SetupEditingFixture::reply(
                wrapper, (text.contains(QLatin1String("%1")) ? text.arg(id) : text).toUtf8()));
        });
    }
    // Waits until at least this many requests have reached the service, and gives false after five
    // seconds. It says nothing about the answer having been handled, so tests that need the
    // answer's effect wait for that separately.
    static bool settled(SetupEditingFixture &f, int count)
    {
        return QTest::qWaitFor([&] { return f.service.requests().size() >= count; }, 5000);
    }
};

// Request bodies are compared byte for byte, so the expected text has to start with this
// declaration and end with the line feed the tests add.
static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

void TestSetupConfigureChannels::list()
{
    // Combo has the device Id 104, and the store holds its channels 3, 7, 9 and 12. Of these, 12
    // is the one that must not be listed.
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // The dialog is not shown here, so isVisible would be false for every child. isHidden tells
    // whether the section itself was switched off.
    QVERIFY(!child<QWidget>(&dialog, "m_deviceChannelsWidget")->isHidden());
    QVERIFY(!child<QWidget>(&dialog, "m_deviceChannelsLabel")->isHidden());
    // Ascending Id; the channel of a device outside the setup is left out, one
    // whose measured channel is unknown shows no unit and no path.
    QCOMPARE(rows(channels(&dialog)), QStringList({"3|D|µm|Stem B > Diameter", "7|V|cm/h|Stem B > Y > Velocity",
                                                   "9|Lost||"}));
    // The type of a tree item carries the channel's Id as a number, beside the text in column 0.
    // Both have to agree.
    QList<int> types;
    for (int i = 0; i < channels(&dialog)->topLevelItemCount(); ++i)
        types << channels(&dialog)->topLevelItem(i)->type();
    QCOMPARE(types, QList<int>({3, 7, 9}));
    QCOMPARE(channels(&dialog)->currentItem(), channels(&dialog)->topLevelItem(0));
    // A normal device has no channel section, and a fill sends nothing.
    select(dialog, "Devices/Sensors/Stem B");
    QVERIFY(child<QWidget>(&dialog, "m_deviceChannelsWidget")->isHidden());
    // Runs the event loop for a moment, so that a request wrongly sent would arrive before the
    // check that there is none.
    QTest::qWait(100);
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigureChannels::rights_data()
{
    // The two rights are set against each other: the channels belong to a device, so the right on
    // Devices decides, and the right on Setup alone leaves the buttons disabled.
    QTest::addColumn<bool>("devicesWrite");
    QTest::addColumn<bool>("setupWrite");
    QTest::newRow("write on Devices") << true << false;
    QTest::newRow("write on Setup only") << false << true;
}

void TestSetupConfigureChannels::rights()
{
    QFETCH(bool, devicesWrite);
    QFETCH(bool, setupWrite);
    SetupChannelsFixture f(devicesWrite, setupWrite);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    QTreeWidgetItem *second = channels(&dialog)->topLevelItem(1);
    QVERIFY(second);
    // Sends the signal a mouse click would cause. The buttons are checked with a row chosen, so
    // that a missing selection cannot be what disables them.
    emit channels(&dialog)->itemClicked(second, 0);
    for (char const *button : {"m_deviceChannelsAddToolButton", "m_deviceChannelsRemoveToolButton",
                               "m_deviceChannelsEditToolButton"})
        QVERIFY2(child<QToolButton>(&dialog, button)->isEnabled() == devicesWrite, button);
}

void TestSetupConfigureChannels::rowFollowsCurrentItem()
{
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // Moved by the keyboard: Edit then acts on that row.
    channels(&dialog)->setFocus();
    // The fill makes the first row current, channel 3. Two steps down pass 7 and end on 9, without
    // any itemClicked signal that could have told the page about the row.
    QTest::keyClick(channels(&dialog), Qt::Key_Down);
    QTest::keyClick(channels(&dialog), Qt::Key_Down);
    QCOMPARE(channels(&dialog)->currentItem()->text(0), QStringLiteral("9"));
    QString opened;
    // The callback runs while the edit window is open, and the window is then rejected. The name
    // in it shows which channel was opened, and nothing is changed.
    f.prompts.answer(QDialog::Rejected, [&](QDialog *d) { opened = child<QLineEdit>(d, "m_nameLineEdit")->text(); });
    child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->click();
    QCOMPARE(opened, QStringLiteral("Lost"));
    // A rebuild keeps the row; past the end it takes the last one.
    dialog.parseReplies({SetupEditingFixture::reply("CombinedDeviceChannelsDeleteWithId",
                                                    "<CombinedDeviceChannel Id=\"3\"></CombinedDeviceChannel>")});
    QCOMPARE(rows(channels(&dialog)).size(), 2);
    // Channel 9 was at index 2 of three rows. With channel 3 gone there are two rows, index 2 is
    // past the end, and the last row, index 1, is again channel 9.
    QCOMPARE(channels(&dialog)->currentItem()->text(0), QStringLiteral("9"));
}

void TestSetupConfigureChannels::addSendsPost()
{
    SetupChannelsFixture f;
    // The service gives the new record the Id 20 in place of the -1 it was sent with. That Id is
    // how the tests below tell the stored record from the request.
    answer(f.service, "POST", "^CombinedDeviceChannels$", "CombinedDeviceChannelsPost",
           "<CombinedDeviceChannel Id=\"20\" DevicesId=\"104\" ChannelId=\"-1\" Name=\"Y - Velocity\" ChannelType=\"1\" "
           "DeviceId=\"100\" DeviceChannelId=\"-1\" DeviceTransformationId=\"502\" DeviceTransformationChannelId=\"1\"/>");
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // The order matters: the category fills the device combo and the device fills the channel
    // combo, so a later text can be found only once the earlier choice is made.
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        choose(child<QComboBox>(d, "m_categoryComboBox"), QStringLiteral("Sensors"));
        choose(child<QComboBox>(d, "m_deviceComboBox"), QStringLiteral("Stem B"));
        choose(child<QComboBox>(d, "m_channelComboBox"), QStringLiteral("Y - Velocity (cm/h)"));
    });
    child<QToolButton>(&dialog, "m_deviceChannelsAddToolButton")->click();
    // Nothing is listed before the answer.
    QCOMPARE(rows(channels(&dialog)).size(), 3);
    QVERIFY(settled(f, 1));
    // A copy is taken, so the checks below do not depend on the service's list, which may grow.
    FakeRequest const request = f.service.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.resource + "?" + request.rawQuery, QStringLiteral("CombinedDeviceChannels?app_key=test-application-key"));
    // The new record goes out with Id -1. Its source is an output of a derived channel, so
    // ChannelType is 1, DeviceChannelId stays -1, and the pair 502 and 1 names the derived channel
    // and its output. The name field was left empty, so the name is the entry's label without the
    // unit: "Y - Velocity (cm/h)" gives "Y - Velocity".
    QCOMPARE(request.body,
             declaration
                 + "<CombinedDeviceChannel Id=\"-1\" DevicesId=\"104\" ChannelId=\"-1\" Name=\"Y - Velocity\" ChannelType=\"1\""
                   " DeviceId=\"100\" DeviceChannelId=\"-1\" DeviceTransformationId=\"502\" DeviceTransformationChannelId=\"1\">"
                   "</CombinedDeviceChannel>\n");
    QCOMPARE(request.header("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(request.header("authorization"), "Basic " + QByteArray("tester:secret").toBase64());
    // The answer lists the new channel and selects it.
    QVERIFY(QTest::qWaitFor([&] { return rows(channels(&dialog)).size() == 4; }, 5000));
    QCOMPARE(channels(&dialog)->currentItem()->text(0), QStringLiteral("20"));
    QVERIFY(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(20));
}

void TestSetupConfigureChannels::addRejectedSendsNothing()
{
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    f.prompts.answer(QDialog::Rejected);
    child<QToolButton>(&dialog, "m_deviceChannelsAddToolButton")->click();
    // Cancel in the remove question too.
    f.prompts.answer(QMessageBox::No);
    child<QToolButton>(&dialog, "m_deviceChannelsRemoveToolButton")->click();
    // Two windows in all: index 0 is the edit window, index 1 the question about removing.
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().at(1).title, QStringLiteral("Remove combined device channel"));
    QCOMPARE(f.prompts.shown().at(1).text, QStringLiteral("Are you sure you want to remove this combined device channel?"));
    // With No as the default, pressing Enter on the question removes nothing.
    QCOMPARE(f.prompts.shown().at(1).defaultButton, QMessageBox::No);
    QTest::qWait(100);
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigureChannels::editSendsPut()
{
    SetupChannelsFixture f;
    answer(f.service, "PUT", "^CombinedDeviceChannels$", "CombinedDeviceChannelsPut",
           "<CombinedDeviceChannel Id=\"%1\" DevicesId=\"104\" ChannelId=\"-1\" Name=\"Thin\" ChannelType=\"0\" "
           "DeviceId=\"100\" DeviceChannelId=\"1001\" DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\"/>");
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // The name has to be typed after the channel is chosen, because choosing a channel empties the
    // name field. The other way round, "Thin" would be lost and the default name "Temperature"
    // sent.
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        choose(child<QComboBox>(d, "m_channelComboBox"), QStringLiteral("Temperature (-)"));
        child<QLineEdit>(d, "m_nameLineEdit")->setText(QStringLiteral("Thin"));
    });
    child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->click();
    // The store takes the edit at once, as the page's fields do.
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->Name, QStringLiteral("Thin"));
    QVERIFY(settled(f, 1));
    FakeRequest const request = f.service.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.resource + "?" + request.rawQuery, QStringLiteral("CombinedDeviceChannels?app_key=test-application-key"));
    // The whole record is sent, not just the changed fields. The source moves from measured
    // channel 1000 to 1001, both of device 100, so ChannelType stays 0 and the two
    // DeviceTransformation fields stay -1.
    QCOMPARE(request.body,
             declaration
                 + "<CombinedDeviceChannel Id=\"3\" DevicesId=\"104\" ChannelId=\"-1\" Name=\"Thin\" ChannelType=\"0\""
                   " DeviceId=\"100\" DeviceChannelId=\"1001\" DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\">"
                   "</CombinedDeviceChannel>\n");
    // The unit column is empty here, although the combo writes the missing unit as "(-)". value(0)
    // gives an empty string for an empty list, so the wait can look at any moment of a rebuild.
    QVERIFY(QTest::qWaitFor([&] { return rows(channels(&dialog)).value(0) == QStringLiteral("3|Thin||Stem B > Temperature"); }, 5000));
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->DeviceChannelId, 1001);
}

// OK in the editor without a change: nothing to write.
void TestSetupConfigureChannels::editAcceptedWithoutAChangeWritesNothing()
{
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // The streamed text stands for the record as a whole, so one comparison covers the fields it
    // writes, and not just the name.
    QString const before = f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->stream();
    f.prompts.answer(QDialog::Accepted);
    child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->click();
    // One window, and it is the editor: OK brought up no message either.
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Dialog);
    QTest::qWait(200);
    QVERIFY(f.service.requests().isEmpty());
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->stream(), before);
}

void TestSetupConfigureChannels::editRefusedToldAndMarked()
{
    SetupChannelsFixture f;
    // The refusal names the record by its Id and carries Error="1" without the other fields. The
    // old values must therefore come from the client and not from this answer.
    answer(f.service, "PUT", "^CombinedDeviceChannels$", "CombinedDeviceChannelsPut",
           "<CombinedDeviceChannel Id=\"%1\" Error=\"1\"/>");
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    QLabel *idLabel = child<QLabel>(&dialog, "m_deviceIdLabel");
    // Read before the edit, so that the mark can be checked as a suffix whatever the label says.
    const QString idText = idLabel->text();
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        choose(child<QComboBox>(d, "m_channelComboBox"), QStringLiteral("Temperature (-)"));
        child<QLineEdit>(d, "m_nameLineEdit")->setText(QStringLiteral("Thin"));
    });
    child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->click();
    // The editor is window 0 and the message is window 1. Waiting for the second one also waits
    // until the refusal has been handled.
    QVERIFY(QTest::qWaitFor([&] { return f.prompts.shown().size() == 2; }, 5000));
    QCOMPARE(f.prompts.shown().at(1).kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().at(1).title, QStringLiteral("Change not saved"));
    QCOMPARE(idLabel->text(), idText + QStringLiteral(" (not saved)"));
    // The edit was in the store from the moment OK was pressed. The refusal takes it back, and the
    // name is "D" again.
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->Name, QStringLiteral("D"));
}

void TestSetupConfigureChannels::editEndingUnknownKeptAndSentAgain_data()
{
    // In all three rows the client gets no usable answer and cannot tell whether the change was
    // stored. That differs from a refusal, which is a clear answer and undoes the edit.
    QTest::addColumn<int>("fault");
    QTest::newRow("truncated") << int(FakeFault::Truncate);
    QTest::newRow("cut mid-body") << int(FakeFault::CloseMidBody);
    QTest::newRow("bare 500 after it was stored") << int(FakeFault::Replace);
}

// The answer to a rename is lost after the service took it: the store and
// the list keep the new name, the page marks it, no box; it goes again by
// itself and the mark clears. OK without a change then sends nothing.
void TestSetupConfigureChannels::editEndingUnknownKeptAndSentAgain()
{
    QFETCH(int, fault);
    SetupChannelsFixture f;
    // The service answers with the record it stored.
    f.service.on("PUT", QStringLiteral("^CombinedDeviceChannels$"), [](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The request body starts with the XML declaration, which must not stand inside the reply,
        // so everything before the record is cut off.
        QByteArray record = r.body;
        record.remove(0, record.indexOf("<CombinedDeviceChannel "));
        return FakeService::ok(FakeService::reply(QStringLiteral("CombinedDeviceChannelsPut"), record));
    });
    // Just the first answer is spoilt; the request sent again gets a proper one. The status is set
    // for every row, though it is the row with the bare 500 that is about it.
    FakeFault spoilt(FakeFault::Kind(fault), 0, 1);
    spoilt.status = 500;
    f.service.setFault(QStringLiteral(".*/CombinedDeviceChannels"), spoilt);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    QLabel *idLabel = child<QLabel>(&dialog, "m_deviceIdLabel");
    QString const idText = idLabel->text();
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) { child<QLineEdit>(d, "m_nameLineEdit")->setText(QStringLiteral("Bay probe")); });
    child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->click();
    // The mark is the first sign that the lost answer was noticed. The checks after it have to run
    // before the request is repeated, as they expect exactly one request.
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), idText + QStringLiteral(" (not saved)"), 3000);
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->Name, QStringLiteral("Bay probe"));
    QVERIFY2(rows(channels(&dialog)).value(0).startsWith(QStringLiteral("3|Bay probe|")), qPrintable(rows(channels(&dialog)).value(0)));
    QCOMPARE(f.service.requests().size(), 1);
    QVERIFY(f.service.requests().first().body.contains("Name=\"Bay probe\""));
    // Sent again without another edit; the mark goes once it is taken.
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), idText, 4000);
    // The count is kept and not assumed to be 2. What matters afterwards is that it stays the
    // same.
    int const puts = f.service.requests().size();
    QVERIFY(puts >= 2);
    // The editor is the one window shown so far: neither the lost answer nor the repeat brought up
    // a message.
    QCOMPARE(f.prompts.shown().size(), 1);
    f.prompts.answer(QDialog::Accepted);
    child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->click();
    // Time for a late repeat or a needless PUT to show. After the new name was confirmed, an
    // unchanged OK has to compare equal to it.
    QTest::qWait(1500);
    QCOMPARE(f.service.requests().size(), puts);
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->Name, QStringLiteral("Bay probe"));
}

void TestSetupConfigureChannels::remove()
{
    SetupChannelsFixture f;
    // The first answer is slow: a second Remove meanwhile sends nothing.
    f.service.setFault(QStringLiteral(".*CombinedDeviceChannels/7"), FakeFault{FakeFault::Delay, 300, -1});
    answer(f.service, "DELETE", "^CombinedDeviceChannels/\\d+$", "CombinedDeviceChannelsDeleteWithId",
           "<CombinedDeviceChannel Id=\"%1\"/>");
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // Emitting the signal does not itself move the tree's current item. The DELETE for channel 7
    // expected below therefore shows that the page takes the row from the signal.
    emit channels(&dialog)->itemClicked(channels(&dialog)->topLevelItem(1), 0);
    // One answer for each of the two clicks, so that the second one is answered as well if it
    // asks.
    f.prompts.answer(QMessageBox::Yes);
    f.prompts.answer(QMessageBox::Yes);
    child<QToolButton>(&dialog, "m_deviceChannelsRemoveToolButton")->click();
    child<QToolButton>(&dialog, "m_deviceChannelsRemoveToolButton")->click();
    // Listed until the answer.
    QCOMPARE(rows(channels(&dialog)).size(), 3);
    QVERIFY(QTest::qWaitFor([&] { return rows(channels(&dialog)).size() == 2; }, 5000));
    // Exactly one DELETE, although Remove was clicked twice. The answer is delayed by 300 ms, so
    // the second click falls while the first removal is still out.
    QCOMPARE(f.sent("DELETE"), QStringList({"CombinedDeviceChannels/7?app_key=test-application-key"}));
    QVERIFY(!f.store->combinedDeviceChannels.combinedDeviceChannelWithId(7));
    // The Id travels in the path, and the body stays empty.
    QVERIFY(f.service.requests().first().body.isEmpty());
}

void TestSetupConfigureChannels::replies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");     // the store's channels of Combo, ascending
    QTest::addColumn<QString>("name3");       // the stored name of channel 3
    QTest::addColumn<QString>("current");     // the list's current row's Id
    QTest::addColumn<int>("boxes");           // boxes shown
    // The source is channel 1000 of device 101, which is in the setup, so the new channel can be
    // listed as well as stored.
    QByteArray const record30 = "<CombinedDeviceChannel Id=\"30\" DevicesId=\"104\" Name=\"New\" ChannelType=\"0\" DeviceId=\"101\" DeviceChannelId=\"1000\"></CombinedDeviceChannel>";
    QByteArray const rename3 = "<CombinedDeviceChannel Id=\"3\" DevicesId=\"104\" Name=\"Renamed\" ChannelType=\"0\" DeviceId=\"100\" DeviceChannelId=\"1000\"%1></CombinedDeviceChannel>";
    // Puts an Error attribute, or nothing, in the place marker, so that the three answers to a PUT
    // differ in that attribute alone.
    auto put3 = [&](QByteArray const &error) { return QString::fromUtf8(rename3).arg(QString::fromUtf8(error)).toUtf8(); };
    using R = SetupEditingFixture;
    // These are the stored channels, not the listed ones: 12 is in the store but has no row. That
    // is why the last row is channel 9 and not 12 in the cases below.
    QStringList const all = {"3", "7", "9", "12"};
    QTest::newRow("post adds and selects the last row")
        << R::reply("CombinedDeviceChannelsPost", record30) << QStringList({"3", "7", "9", "12", "30"}) << "D" << "30" << 0;
    // Channel 3 exists already, so the record is not taken and its name stays "D". The selection
    // still moves to the last row, from 3 to 9.
    QTest::newRow("post of a held Id leaves it, still selects the last row")
        << R::reply("CombinedDeviceChannelsPost", QByteArray(record30).replace("Id=\"30\"", "Id=\"3\""))
        << all << "D" << "9" << 0;
    // The element around a record decides what is done with it. The same record 30 adds nothing
    // under another wrapper, nor in the next row, where it has none.
    QTest::newRow("post under another wrapper")
        << R::reply("CombinedDeviceChannelsGet", record30) << all << "D" << "3" << 0;
    QTest::newRow("post directly under the root")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>" + record30 + "</QuorvaneReply>")
        << all << "D" << "3" << 0;
    // The reply ends before the record does. A record that is not complete must not reach the
    // store, even though its start tag was read in full.
    QTest::newRow("post cut off inside the record")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><CombinedDeviceChannelsPost>"
                      "<CombinedDeviceChannel Id=\"30\" DevicesId=\"104\" Name=\"New\">")
        << all << "D" << "3" << 0;
    QTest::newRow("put replaces every field") << R::reply("CombinedDeviceChannelsPut", put3("")) << all << "Renamed" << "3" << 0;
    QTest::newRow("put confirmed with Error 0") << R::reply("CombinedDeviceChannelsPut", put3(" Error=\"0\"")) << all << "Renamed" << "3" << 0;
    QTest::newRow("put refused") << R::reply("CombinedDeviceChannelsPut", put3(" Error=\"1\"")) << all << "D" << "3" << 1;
    // A PUT changes records the store holds and does not create one: 30 is not added.
    QTest::newRow("put of an unknown Id")
        << R::reply("CombinedDeviceChannelsPut", QByteArray(record30)) << all << "D" << "3" << 0;
    QTest::newRow("delete with id") << R::reply("CombinedDeviceChannelsDeleteWithId", "<CombinedDeviceChannel Id=\"7\"/>")
                                    << QStringList({"3", "9", "12"}) << "D" << "3" << 0;
    // Only the wrapper ending in WithId removes the record. Under the shorter name channel 7
    // stays.
    QTest::newRow("delete without WithId")
        << R::reply("CombinedDeviceChannelsDelete", "<CombinedDeviceChannel Id=\"7\"/>") << all << "D" << "3" << 0;
}

void TestSetupConfigureChannels::replies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(QString, name3);
    QFETCH(QString, current);
    QFETCH(int, boxes);
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // Handing the reply over directly leaves out the service and its timing, so the effects can be
    // checked without waiting.
    dialog.parseReplies({body});
    QStringList stored;
    // Reads the store and not the list, so that channel 12, which has no row, is covered too.
    for (CombinedDeviceChannel *c : f.store->combinedDeviceChannels.combinedDeviceChannelsWithDevicesIdSorted(104))
        stored << QString::number(c->Id);
    QCOMPARE(stored, ids);
    QCOMPARE(f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3)->Name, name3);
    // Selecting the device makes channel 3 current, so "3" in a row of data means the reply did
    // not move the selection.
    QCOMPARE(channels(&dialog)->currentItem()->text(0), current);
    // A refusal is told like the other refused changes of the dialog.
    QCOMPARE(f.prompts.shown().size(), boxes);
}

void TestSetupConfigureChannels::replyWhileOtherItemCurrent()
{
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    // Another item becomes current before the reply arrives, so the channel list is no longer the
    // page in view. The store must take the reply all the same.
    select(dialog, "Plants/Tree 1");
    dialog.parseReplies({SetupEditingFixture::reply("CombinedDeviceChannelsDeleteWithId", "<CombinedDeviceChannel Id=\"3\"/>")});
    QVERIFY(!f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3));
    // The page was not refreshed.
    QCOMPARE(rows(channels(&dialog)).size(), 3);
}

void TestSetupConfigureChannels::removedWhileEditOpen()
{
    SetupChannelsFixture f;
    // The delay keeps the removal of channel 3 open while the checks on the Edit button run.
    // Channel 3 is the current row without a click, being the first.
    f.service.setFault(QStringLiteral(".*CombinedDeviceChannels/3"), FakeFault{FakeFault::Delay, 200, -1});
    answer(f.service, "DELETE", "^CombinedDeviceChannels/\\d+$", "CombinedDeviceChannelsDeleteWithId",
           "<CombinedDeviceChannel Id=\"%1\"/>");
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Combo");
    f.prompts.answer(QMessageBox::Yes);
    child<QToolButton>(&dialog, "m_deviceChannelsRemoveToolButton")->click();
    // A channel being removed opens no edit window.
    QVERIFY(!child<QToolButton>(&dialog, "m_deviceChannelsEditToolButton")->isEnabled());
    // A click on a disabled button does nothing, so the slot is called directly. It has to refuse
    // by itself and not rely on the button.
    QMetaObject::invokeMethod(&dialog, "deviceChannelsEditClicked");
    // The one window is the question about removing; no editor was added to it.
    QCOMPARE(f.prompts.shown().size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return rows(channels(&dialog)).size() == 2; }, 5000));
    QCOMPARE(f.sent("PUT"), QStringList());
}

void TestSetupConfigureChannels::editDialogEntries()
{
    SetupChannelsFixture f;
    // A new channel has no source device yet, so the dialog starts with the first category,
    // "Gateways", and that category's first device, "Gate".
    CombinedDeviceChannel channel;
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), f.setup(3), &channel);
    // Odd has type 2 but a known device type; Combo and Lost type have none.
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_categoryComboBox")), QStringList({"Gateways", "Nodes", "Sensors"}));
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_deviceComboBox")), QStringList({"Gate"}));
    choose(child<QComboBox>(&dialog, "m_categoryComboBox"), QStringLiteral("Sensors"));
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_deviceComboBox")), QStringList({"Odd", "Stem A", "Stem B"}));
    choose(child<QComboBox>(&dialog, "m_deviceComboBox"), QStringLiteral("Stem B"));
    // The channels of the device type come first, then the outputs of the derived channels. A
    // derived channel with several outputs puts its name in front, as in "Y - Flow"; one with a
    // single output shows just the output, "Rate". A missing unit is written "(-)".
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_channelComboBox")),
             QStringList({"Diameter (µm)", "Temperature (-)", "Flow (l/h)", "Y - Flow (l/h)", "Y - Velocity (cm/h)",
                          "Rate (-)"}));
    QVERIFY(child<QPushButton>(&dialog, "m_okPushButton")->isEnabled());
    // A device without channels leaves Ok disabled.
    choose(child<QComboBox>(&dialog, "m_categoryComboBox"), QStringLiteral("Gateways"));
    QCOMPARE(child<QComboBox>(&dialog, "m_channelComboBox")->count(), 0);
    QVERIFY(!child<QPushButton>(&dialog, "m_okPushButton")->isEnabled());
}

void TestSetupConfigureChannels::editDialogPreselects()
{
    SetupChannelsFixture f;
    // The dialog is given a copy to edit, so the store's record stays as it is. The copy is
    // declared before the dialog and so outlives it, as the dialog works on it through a pointer.
    CombinedDeviceChannel channel = *f.store->combinedDeviceChannels.combinedDeviceChannelWithId(7);
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), f.setup(3), &channel);
    QCOMPARE(child<QComboBox>(&dialog, "m_categoryComboBox")->currentText(), QStringLiteral("Sensors"));
    QCOMPARE(child<QComboBox>(&dialog, "m_deviceComboBox")->currentText(), QStringLiteral("Stem B"));
    QCOMPARE(child<QComboBox>(&dialog, "m_channelComboBox")->currentText(), QStringLiteral("Y - Velocity (cm/h)"));
    QCOMPARE(child<QLineEdit>(&dialog, "m_nameLineEdit")->text(), QStringLiteral("V"));
    // Cancel leaves the channel as it was given.
    child<QPushButton>(&dialog, "m_cancelPushButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(channel.Name, QStringLiteral("V"));
    QCOMPARE(channel.DeviceTransformationChannelId, 1);
}

void TestSetupConfigureChannels::editDialogEmptySetup()
{
    SetupChannelsFixture f;
    Setup empty;
    empty.Id = 77;
    CombinedDeviceChannel channel;
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), &empty, &channel);
    for (char const *combo : {"m_categoryComboBox", "m_deviceComboBox", "m_channelComboBox"})
        QCOMPARE(child<QComboBox>(&dialog, combo)->count(), 0);
    QVERIFY(!child<QPushButton>(&dialog, "m_okPushButton")->isEnabled());
    // Calls accept past the disabled button. The dialog must refuse without a chosen source and
    // leave the channel's DeviceId at -1.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(channel.DeviceId, -1);
}

void TestSetupConfigureChannels::editDialogMissingDevice()
{
    SetupChannelsFixture f;
    CombinedDeviceChannel channel;
    // No device has this Id. The dialog shows the categories but does not fall back to some other
    // device, since a plain OK would then replace the source unnoticed.
    channel.DeviceId = 999;
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), f.setup(3), &channel);
    QVERIFY(child<QComboBox>(&dialog, "m_categoryComboBox")->count() > 0);
    QCOMPARE(child<QComboBox>(&dialog, "m_deviceComboBox")->count(), 0);
    QCOMPARE(child<QComboBox>(&dialog, "m_channelComboBox")->count(), 0);
    QVERIFY(!child<QPushButton>(&dialog, "m_okPushButton")->isEnabled());
    // Picking a category starts over.
    choose(child<QComboBox>(&dialog, "m_categoryComboBox"), QStringLiteral("Nodes"));
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_channelComboBox")), QStringList({"Signal (dBm)"}));
    QVERIFY(child<QPushButton>(&dialog, "m_okPushButton")->isEnabled());
}

void TestSetupConfigureChannels::editDialogNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channelType");
    QTest::newRow("blank: the output's label without unit") << "Y - Flow (l/h)" << "" << "Y - Flow" << 1;
    QTest::newRow("blank: a measured channel's name") << "Diameter (µm)" << "" << "Diameter" << 0;
    QTest::newRow("a single output's name") << "Flow (l/h)" << "" << "Flow" << 1;
    // Only an empty field gets the default name. Two blanks are a name the user typed, and they
    // are not trimmed.
    QTest::newRow("blanks are kept as typed") << "Diameter (µm)" << "  " << "  " << 0;
    QTest::newRow("typed name") << "Rate (-)" << "Speed" << "Speed" << 1;
}

void TestSetupConfigureChannels::editDialogNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, channelType);
    SetupChannelsFixture f;
    CombinedDeviceChannel channel = *f.store->combinedDeviceChannels.combinedDeviceChannelWithId(3);
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), f.setup(3), &channel);
    QCOMPARE(child<QLineEdit>(&dialog, "m_nameLineEdit")->text(), QStringLiteral("D"));
    // Another channel starts with the default name.
    choose(child<QComboBox>(&dialog, "m_channelComboBox"), entry);
    // The field is emptied even when the chosen entry is the source the channel already had, as in
    // the "Diameter" rows. The default name is filled in on OK, not here.
    QCOMPARE(child<QLineEdit>(&dialog, "m_nameLineEdit")->text(), QString());
    child<QLineEdit>(&dialog, "m_nameLineEdit")->setText(typed);
    child<QPushButton>(&dialog, "m_okPushButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(channel.Name, name);
    QCOMPARE(channel.ChannelType, channelType);
    QCOMPARE(channel.DeviceId, 100);
    // Never touched by the dialog.
    QCOMPARE(channel.Id, 3);
    QCOMPARE(channel.DevicesId, 104);
    // The two kinds of source exclude each other: whichever fields the chosen kind does not use
    // are set back to -1. A leftover Id would make the record name two sources.
    if (channelType == 0) {
        QCOMPARE(channel.DeviceChannelId, 1000);
        QCOMPARE(channel.DeviceTransformationId, -1);
        QCOMPARE(channel.DeviceTransformationChannelId, -1);
    } else {
        QCOMPARE(channel.DeviceChannelId, -1);
        // The derived entries in the data belong to different records: 501 gives "Flow", 502 the
        // outputs of Y and 503 "Rate".
        QVERIFY(channel.DeviceTransformationId == 501 || channel.DeviceTransformationId == 502
                || channel.DeviceTransformationId == 503);
    }
}

void TestSetupConfigureChannels::editDialogSameNames()
{
    SetupChannelsFixture f;
    // Two setup devices of one category under one name: each its own entry.
    f.store->setupDevices.setupDeviceWithId(201)->Name = QStringLiteral("Stem B");
    CombinedDeviceChannel channel;
    channel.DeviceId = 101;
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), f.setup(3), &channel);
    // Setup device 201 stands for device 101, which is "Stem A" elsewhere. After the renaming both
    // entries read "Stem B", so the text can no longer tell 100 from 101.
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_deviceComboBox")), QStringList({"Odd", "Stem B", "Stem B"}));
    // OK without a choice has to keep device 101. A lookup by name would find the first "Stem B"
    // and might write 100.
    child<QPushButton>(&dialog, "m_okPushButton")->click();
    QCOMPARE(channel.DeviceId, 101);
    // Stem A (101) has no derived channels: its entries are its type's channels only.
    QCOMPARE(child<QComboBox>(&dialog, "m_channelComboBox")->count(), 2);
}

void TestSetupConfigureChannels::editDialogSourceGoneAtOk()
{
    SetupChannelsFixture f;
    CombinedDeviceChannel channel;
    CombinedDeviceChannelEditDialog dialog(nullptr, f.store.get(), f.setup(3), &channel);
    choose(child<QComboBox>(&dialog, "m_categoryComboBox"), QStringLiteral("Sensors"));
    choose(child<QComboBox>(&dialog, "m_deviceComboBox"), QStringLiteral("Stem B"));
    choose(child<QComboBox>(&dialog, "m_channelComboBox"), QStringLiteral("Y - Velocity (cm/h)"));
    // A reply removed the derived channel meanwhile.
    f.store->deviceTransformations.remove(502);
    child<QPushButton>(&dialog, "m_okPushButton")->click();
    // OK checks the source again at the moment it is pressed. The entry was valid when chosen, but
    // record 502 is gone, so the dialog is not accepted and the channel keeps its -1.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(channel.DeviceId, -1);
    // The category and device choices survive the refusal; the channel combo alone is filled anew.
    // Both outputs of Y have left it, as they came from the same record.
    QCOMPARE(child<QComboBox>(&dialog, "m_deviceComboBox")->currentText(), QStringLiteral("Stem B"));
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "m_channelComboBox")),
             QStringList({"Diameter (µm)", "Temperature (-)", "Flow (l/h)", "Rate (-)"}));
    // A source that is still there goes through.
    choose(child<QComboBox>(&dialog, "m_channelComboBox"), QStringLiteral("Rate (-)"));
    child<QPushButton>(&dialog, "m_okPushButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(channel.DeviceTransformationId, 503);
    QCOMPARE(channel.DeviceTransformationChannelId, 0);
    QCOMPARE(channel.Name, QStringLiteral("Rate"));
}

void TestSetupConfigureChannels::render()
{
    SetupChannelsFixture f;
    CombinedDeviceChannel channel = *f.store->combinedDeviceChannels.combinedDeviceChannelWithId(7);
    CombinedDeviceChannelEditDialog edit(nullptr, f.store.get(), f.setup(3), &channel);
    QCOMPARE(edit.windowTitle(), QStringLiteral("Edit combined device channel"));
    QCOMPARE(edit.size(), QSize(572, 220));
    edit.show();
    // The picture is taken once the window is exposed, so that it has been laid out and can be
    // painted.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    savePng(&edit, QStringLiteral("combineddevicechanneleditdialog"));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    select(dialog, "Devices/Sensors/Combo");
    savePng(&dialog, QStringLiteral("setupconfiguredialog_combinedchannels"));
}

void TestSetupConfigureChannels::sourceBeingRemovedNotOffered_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("leaving");
    // Removing a derived channel takes all its outputs away: 503 has one entry to lose, 502 has
    // two.
    QTest::newRow("derived channel Z") << 503 << QStringList({"Rate (-)"});
    QTest::newRow("derived channel Y") << 502 << QStringList({"Y - Flow (l/h)", "Y - Velocity (cm/h)"});
}

// A derived channel whose removal is out is no source of a combined
// channel, neither while the removal is out nor after it was confirmed.
void TestSetupConfigureChannels::sourceBeingRemovedNotOffered()
{
    QFETCH(int, id);
    QFETCH(QStringList, leaving);
    SetupChannelsFixture f;
    answer(f.service, "DELETE", "^DeviceTransformations/\\d+$", "DeviceTransformationsDelete",
           "<DeviceTransformation Id=\"%1\"></DeviceTransformation>");
    // The answer is held back for 1500 ms, so that the first visit to the dialog falls between the
    // request and its confirmation.
    f.service.setFault(QStringLiteral(".*/DeviceTransformations/%1").arg(id), FakeFault(FakeFault::Delay, 1500, 1));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *derived = child<QTreeWidget>(&dialog, "m_deviceTransformationsTreeWidget");
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < derived->topLevelItemCount(); ++i)
        if (derived->topLevelItem(i)->text(0) == QString::number(id))
            row = derived->topLevelItem(i);
    QVERIFY(row);
    // Both the current item and the click signal are set, so the page knows the row whichever of
    // the two it follows.
    derived->setCurrentItem(row);
    emit derived->itemClicked(row, 0);
    f.prompts.answer(QMessageBox::Yes);
    child<QToolButton>(&dialog, "m_deviceTransformationsRemoveToolButton")->click();
    // The DELETE must have reached the service before the dialog is opened, or the first visit
    // would not test a removal that is out.
    QVERIFY(QTest::qWaitFor([&] { return !f.service.requests().isEmpty(); }, 3000));
    answer(f.service, "POST", "^CombinedDeviceChannels$", "CombinedDeviceChannelsPost",
           "<CombinedDeviceChannel Id=\"20\" DevicesId=\"104\" ChannelId=\"-1\" Name=\"\" ChannelType=\"0\" "
           "DeviceId=\"100\" DeviceChannelId=\"1000\" DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\"/>");
    // Accepted, the user takes the last channel offered.
    auto offered = [&](bool *held, bool accept) {
        QStringList texts;
        select(dialog, "Devices/Sensors/Combo");
        // The callback writes to locals by reference. That holds because the window is modal:
        // click() comes back after the window has closed, and the callback has run by then.
        f.prompts.answer(accept ? QDialog::Accepted : QDialog::Rejected, [&](QDialog *d) {
            *held = f.store->deviceTransformations.deviceTransformationWithId(id) != nullptr;
            choose(child<QComboBox>(d, "m_categoryComboBox"), QStringLiteral("Sensors"));
            choose(child<QComboBox>(d, "m_deviceComboBox"), QStringLiteral("Stem B"));
            auto *channels = child<QComboBox>(d, "m_channelComboBox");
            texts = comboTexts(channels);
            if (accept)
                choose(channels, texts.last());
        });
        child<QToolButton>(&dialog, "m_deviceChannelsAddToolButton")->click();
        return texts;
    };
    bool held = false;
    QStringList const whileOut = offered(&held, true);
    // The record was still in the store while the window was open. So its entries were missing
    // because the removal was out, and not because the record had gone.
    QVERIFY(held);
    // A channel of the device type must still be offered. Without this, an empty combo would pass
    // the checks that follow.
    QVERIFY2(whileOut.contains(QStringLiteral("Diameter (µm)")), qPrintable(whileOut.join(", ")));
    for (QString const &text : leaving)
        QVERIFY2(!whileOut.contains(text), qPrintable(whileOut.join(", ")));
    // The addition names none of the record being removed.
    QVERIFY(QTest::qWaitFor([&] { return f.sent("POST").size() == 1; }, 5000));
    QByteArray const posted = f.service.requestsTo(QStringLiteral("CombinedDeviceChannels")).first().body;
    QVERIFY2(posted.contains("DevicesId=\"104\""), posted.constData());
    // The last entry differs by row: with 503 leaving it is "Y - Velocity (cm/h)" from 502, with
    // 502 leaving it is "Rate (-)" from 503. Either way the Id being removed must not be in the
    // request.
    QVERIFY2(!posted.contains("DeviceTransformationId=\"" + QByteArray::number(id) + "\""), posted.constData());
    QVERIFY(QTest::qWaitFor([&] { return !f.store->deviceTransformations.deviceTransformationWithId(id); }, 5000));
    // The second visit is cancelled, so that it reads the entries without sending another
    // addition.
    QStringList const after = offered(&held, false);
    QVERIFY(!held);
    for (QString const &text : leaving)
        QVERIFY2(!after.contains(text), qPrintable(after.join(", ")));
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSetupConfigureChannels)
#include "test_setupconfigurechannels.moc"
