/*
 * Drives a SetupConfigureDialog against a fake service and compares what ends up in the store, in
 * the tree and in the requests the service received. A fixture supplies the store, the service and
 * scripted prompts; a test builds the dialog on setup 3, selects a device, queues its answers and
 * then clicks a button. Answers must be queued before the click, because the prompts run inside
 * it, and handlers and faults before the request they concern. The fixture's device 100 carries
 * the transformations 501, 502 and 503, called X, Y and Z, in that order, and many expected values
 * rest on this order.
 */
#include "datetimerangewidget.h"
#include "devicetransformationdialog.h"
#include "devicetransformationtimewindow.h"
#include "setupchannelsdata.h"
#include "servicecall.h"
#include "setupconfiguredialog.h"
#include "setuprequestsender.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

// The derived channels of a device on the device page: the list, the moves,
// the edit on a working copy, additions and removals through the service,
// and the answers to them, also while the picker or the editor is open.
class TestSetupConfigureTransformations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, also after a failed one.
    // lostPutMarked shortens the timeout to 400 ms through a static setter, so without this step
    // the short timeout would reach the tests that run later.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void list();
    void buttons_data();
    void buttons();
    void editAccepted();
    void editRejected();
    void editAcceptedWithoutAChangeWritesNothing();
    void moves_data();
    void moves();
    void remove();
    void add();
    void replies_data();
    void replies();
    void refusedPutReported();
    void refusedPostNotAdded_data();
    void refusedPostNotAdded();
    void lostPutMarked_data();
    void lostPutMarked();
    void removedWhileEditorOpen();
    void editorOverRefusedMove();
    void inputGoneShownAndKept_data();
    void inputGoneShownAndKept();
    void removedWhilePickerOpen();
    void removalOutNotOffered_data();
    void removalOutNotOffered();
    void render();

private:
    // Widgets are found by a name given as a string, so renaming one in a dialog shows up here
    // when the test runs and not when it is compiled.
    template<class T>
    static T *child(QObject *dialog, char const *name) { return childNamed<T>(dialog, name); }
    static QTreeWidget *list(QObject *dialog) { return child<QTreeWidget>(dialog, "m_deviceTransformationsTreeWidget"); }
    static QToolButton *button(QObject *dialog, char const *name) { return child<QToolButton>(dialog, name); }
    static void select(SetupConfigureDialog &dialog, QString const &path) { selectItem(dialog, path); }
    // As the mouse does: the item becomes current, then the click.
    static void click(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // QVERIFY returns from this helper only: on a null item the test is marked failed, but the
        // caller carries on after the call.
        QVERIFY(item);
        tree->setCurrentItem(item);
        // The signal is emitted by hand, so what is connected to it runs without a visible window
        // or real mouse events.
        emit tree->itemClicked(item, 0);
    }
    // Flattens the tree to one string per row, in display order, so that a whole list can be
    // compared at once. Columns 0 to 3 are joined with a bar, and child rows get two leading
    // spaces: a child with an empty first column reads "  |Flow|l/h|". Column 4 is left out, since
    // it holds a widget and not text.
    static QStringList rows(QTreeWidget *tree)
    {
        QStringList result;
        auto text = [](QTreeWidgetItem *item) {
            return QStringList({item->text(0), item->text(1), item->text(2), item->text(3)}).join(QLatin1Char('|'));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            result << text(item);
            for (int c = 0; c < item->childCount(); ++c)
                result << QStringLiteral("  ") + text(item->child(c));
        }
        return result;
    }
    // The item's type() carries the Id of the transformation, for child rows the Id of their
    // parent's. -1 stands for no current row.
    static int currentId(QTreeWidget *tree) { return tree->currentItem() ? tree->currentItem()->type() : -1; }
    // Confirms any removal by echoing the Id at the end of the path: a DELETE of
    // DeviceTransformations/502 is answered with a record of Id 502. The dialog takes a row away
    // only on such an answer.
    static void answerDelete(FakeService &service)
    {
        service.on("DELETE", "^DeviceTransformations/\\d+$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
            return FakeService::ok(SetupEditingFixture::reply(
                "DeviceTransformationsDelete",
                "<DeviceTransformation Id=\"" + r.resource.section(QLatin1Char('/'), -1).toUtf8() + "\"/>"));
        });
    }
    // Removes the transformation in the row; its answer comes 200 ms later.
    static void removeSlowly(SetupChannelsFixture &f, SetupConfigureDialog &dialog, int row)
    {
        QTreeWidget *tree = list(&dialog);
        QVERIFY(tree->topLevelItem(row));
        // The fault is tied to the one record by its Id, taken from the row's type(), so other
        // requests are not held up. It must be set before the click that sends the DELETE.
        f.service.setFault(QStringLiteral(".*DeviceTransformations/%1").arg(tree->topLevelItem(row)->type()),
                           FakeFault{FakeFault::Delay, 200, -1});
        answerDelete(f.service);
        click(tree, tree->topLevelItem(row));
        // The click below asks for confirmation and does not come back until it has an answer, so
        // the answer has to be waiting already.
        f.prompts.answer(QMessageBox::Yes);
        button(&dialog, "m_deviceTransformationsRemoveToolButton")->click();
    }
    // Waits up to 5 s until the service has received at least count requests. It does not wait for
    // their answers to be handled, and more requests than count pass too, so callers compare the
    // exact list afterwards. A count of 0 returns at once.
    static bool settled(SetupEditingFixture &f, int count)
    {
        return QTest::qWaitFor([&] { return f.service.requests().size() >= count; }, 5000);
    }
};

// The whole body of the POST that adds a transformation, and the start of the body of each PUT.
static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// The URL of a PUT names the setup but not the record, so tests that need to know which
// transformation was written read the Id from the body.
static QString const putUrl = QStringLiteral("DeviceTransformations?app_key=test-application-key&setup_id=3");

void TestSetupConfigureTransformations::list()
{
    SetupChannelsFixture f;
    // A kind the catalogue lacks is not listed, but its dates widen the bars.
    DeviceTransformation *unknown = createDeviceTransformation(13);
    // Added to the store before the dialog is built, so that it is there when the list is first
    // filled.
    unknown->Id = 504;
    unknown->DeviceId = 100;
    unknown->DeviceTransformationTypeId = 13;
    unknown->SortOrder = 4;
    // Earlier than the start of the other transformations, so it alone accounts for the minimum of
    // 1 May 2023 checked on the bar below.
    unknown->StartDateTime = QDateTime(QDate(2023, 5, 1), QTime(0, 0));
    f.store->deviceTransformations.add(unknown);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Plants/Tree 1/Stem B");
    QTreeWidget *tree = list(&dialog);
    // A transformation with one output is shown by that output's name and unit: 501 is named X but
    // reads "Flow" and "l/h". With two outputs, as in 502, the row shows the transformation's own
    // name, leaves the unit empty and gets a child row per output. 503 has one output without a
    // unit. 504 is missing because of its kind.
    QCOMPARE(rows(tree), QStringList({"501|Flow|l/h|Average", "502|Y||Average", "  |Flow|l/h|", "  |Velocity|cm/h|",
                                      "503|Rate||Average"}));
    // Child rows carry the Id of their transformation, not a number of their own, which is what
    // lets a click on an output act on the transformation.
    QCOMPARE(tree->topLevelItem(1)->child(1)->type(), 502);
    DeviceTransformation *x = f.store->deviceTransformations.deviceTransformationWithId(501);
    // The tooltip is set on each of the five columns, the one with the bar included, so it appears
    // wherever the mouse rests on the row.
    for (int column = 0; column < 5; ++column)
        QCOMPARE(tree->topLevelItem(0)->toolTip(column), x->toolTip());
    QVERIFY(tree->topLevelItem(1)->child(0)->toolTip(1).isEmpty());
    // The extent is the scale shared by the bars of the list, and the range is the record's own
    // dates. For 501 the range runs from 1 February to 1 June 2024 on a scale that starts in May
    // 2023.
    auto *bar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(tree->topLevelItem(0), 4));
    QVERIFY(bar);
    QCOMPARE(bar->extentMinimum, QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
    QCOMPARE(bar->extentMaximum, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    QCOMPARE(bar->rangeFrom, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    QCOMPARE(bar->rangeTill, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    auto *open = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(tree->topLevelItem(2), 4));
    // A transformation without dates still gets a bar; invalid date-times stand for a range open
    // at both ends.
    QVERIFY(open && !open->rangeFrom.isValid() && !open->rangeTill.isValid());
    // A device without derived channels: an empty list, Remove and Edit off.
    select(dialog, "Devices/Sensors/Stem A");
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(!button(&dialog, "m_deviceTransformationsRemoveToolButton")->isEnabled());
    QVERIFY(!button(&dialog, "m_deviceTransformationsEditToolButton")->isEnabled());
    // Adding depends on the write right alone and not on a row being there, otherwise a device
    // could never get its first derived channel.
    QVERIFY(button(&dialog, "m_deviceTransformationsAddToolButton")->isEnabled());
}

void TestSetupConfigureTransformations::buttons_data()
{
    QTest::addColumn<bool>("devicesWrite");
    QTest::addColumn<bool>("setupWrite");
    QTest::newRow("write on Devices") << true << false;
    QTest::newRow("write on Setup") << false << true;
    QTest::newRow("neither") << false << false;
}

void TestSetupConfigureTransformations::buttons()
{
    QFETCH(bool, devicesWrite);
    QFETCH(bool, setupWrite);
    // Either right is enough; each button below is the combination of this with the position of
    // the row.
    bool const may = devicesWrite || setupWrite;
    SetupChannelsFixture f(devicesWrite, setupWrite);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    QToolButton *up = button(&dialog, "m_deviceTransformationsMoveUpToolButton");
    QToolButton *down = button(&dialog, "m_deviceTransformationsMoveDownToolButton");
    QToolButton *edit = button(&dialog, "m_deviceTransformationsEditToolButton");
    // In the first row Up is off even with the right to write, as there is nothing above to change
    // places with. The last row is the mirror case for Down.
    click(tree, tree->topLevelItem(0));
    QCOMPARE(up->isEnabled(), false);
    QCOMPARE(down->isEnabled(), may);
    QCOMPARE(edit->isEnabled(), may);
    QCOMPARE(button(&dialog, "m_deviceTransformationsAddToolButton")->isEnabled(), may);
    QCOMPARE(button(&dialog, "m_deviceTransformationsRemoveToolButton")->isEnabled(), may);
    click(tree, tree->topLevelItem(2));
    QCOMPARE(up->isEnabled(), may);
    QCOMPARE(down->isEnabled(), false);
    // An output channel's row stands for its transformation.
    click(tree, tree->topLevelItem(1)->child(1));
    QCOMPARE(up->isEnabled(), may);
    QCOMPARE(down->isEnabled(), may);
    // Without a write right the Remove button is disabled, click() on it does nothing, and this
    // answer stays unused.
    f.prompts.answer(QMessageBox::No);
    button(&dialog, "m_deviceTransformationsRemoveToolButton")->click();
    if (may) {
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Remove device transformation"));
        QCOMPARE(f.prompts.shown().first().text,
                 QStringLiteral("Are you sure you want to remove this device transformation?\n\n"
                                "All calculated data for this transformation will be removed."));
        // No is the default button, so that pressing Enter by habit does not throw away calculated
        // data.
        QCOMPARE(f.prompts.shown().first().defaultButton, QMessageBox::No);
    }
    // Leaves time for a request sent by mistake to arrive; checked at once, the empty list would
    // prove little.
    QTest::qWait(100);
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigureTransformations::editAccepted()
{
    SetupChannelsFixture f;
    // Gives the transformations cached values, so that the checks further down can tell which of
    // them the edit throws away.
    f.fillCaches();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    click(tree, tree->topLevelItem(1));
    DeviceTransformation *stored = f.store->deviceTransformations.deviceTransformationWithId(502);
    // The function runs while the editor is open, inside the click() below. It therefore sees the
    // state before the edit is taken over, and what it changes is what the accepted editor
    // returns.
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        auto *editor = qobject_cast<DeviceTransformationDialog *>(d);
        QVERIFY(editor);
        // A copy, not the stored record.
        QVERIFY(editor->deviceTransformation != stored);
        QCOMPARE(editor->deviceTransformation->Name, QStringLiteral("Y"));
        QCOMPARE(editor->deviceTransformation->channelCount(), 2);
        // The copy comes without the channels' values, since the editor works on the settings and
        // not on the data.
        QVERIFY(editor->deviceTransformation->channel(0)->values.isEmpty());
        editor->deviceTransformation->Name = QStringLiteral("Sap");
        QCOMPARE(stored->Name, QStringLiteral("Y"));
    });
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(stored->Name, QStringLiteral("Sap"));
    QCOMPARE(stored->channelCount(), 2);
    // Y was changed, so its values no longer hold, and neither do those of Z, which is computed
    // from the outputs of Y. X comes before both and keeps its values.
    QVERIFY(f.cached(501));
    QVERIFY(!f.cached(502));
    QVERIFY(!f.cached(503));
    // The accepted edit reaches the list at once, before the service has answered, and the edited
    // row stays current.
    QCOMPARE(rows(tree).at(1), QStringLiteral("502|Sap||Average"));
    QCOMPARE(currentId(tree), 502);
    QVERIFY(settled(f, 1));
    QCOMPARE(f.sent("PUT"), QStringList({putUrl}));
    QByteArray const body = f.service.requests().first().body;
    // Compared byte for byte: the declaration, one space, the wrapper and then the stored record
    // as its own stream() writes it. A second record in the body, or a body made from something
    // other than the stored record, would fail here.
    QCOMPARE(body, declaration + " <DeviceTransformations>" + stored->stream().toUtf8() + "</DeviceTransformations>");
    QVERIFY(body.contains("<DeviceTransformationAverage Id=\"502\""));
    QVERIFY(body.contains("Name=\"Sap\""));
}

void TestSetupConfigureTransformations::editRejected()
{
    SetupChannelsFixture f;
    f.fillCaches();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    f.prompts.answer(QDialog::Rejected, [](QDialog *d) {
        qobject_cast<DeviceTransformationDialog *>(d)->deviceTransformation->Name = QStringLiteral("Dropped");
    });
    // No row is clicked first: selecting the device makes its first row current, so the editor
    // opens on 501.
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(501)->Name, QStringLiteral("X"));
    for (int id : {501, 502, 503})
        QVERIFY(f.cached(id));
    // Gives a wrongly sent PUT time to show up before the list of requests is checked.
    QTest::qWait(100);
    QVERIFY(f.service.requests().isEmpty());
}

// OK in the editor without a change writes nothing and keeps the values.
void TestSetupConfigureTransformations::editAcceptedWithoutAChangeWritesNothing()
{
    SetupChannelsFixture f;
    // X with the input its editor offers first and that input's unit, so
    // that the editor has nothing to choose for it.
    DeviceTransformation *stored = f.store->deviceTransformations.deviceTransformationWithId(501);
    // The record is changed through its own XML, written out, edited as text and read back, which
    // leaves the same object in the store with new content.
    QString xml = stored->stream();
    xml.replace(QStringLiteral("ChannelDeviceId=\"-1\""), QStringLiteral("ChannelDeviceId=\"100\""));
    xml.replace(QStringLiteral("ChannelDeviceChannelId=\"-1\""), QStringLiteral("ChannelDeviceChannelId=\"1000\""));
    xml.replace(QStringLiteral("Unit=\"l/h\""), QString::fromUtf8("Unit=\"\u00b5m\""));
    QByteArray bytes = xml.toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The old content has to go before the edited XML is read into the same object; the store
    // still holds this object afterwards.
    stored->clear();
    QVERIFY(stored->parse(&buffer));
    // Taken after the record was read back, so that the comparison at the end is between two
    // outputs of the same writer and not with the hand-edited text.
    QString const before = stored->stream();
    // Replacing text that is not found does nothing and reports nothing. This catches a fixture
    // whose attributes have changed, in which case the test would no longer cover what it is meant
    // to.
    QVERIFY(before.contains(QStringLiteral("ChannelDeviceChannelId=\"1000\"")));
    // Filled only after the record was rewritten, so that values missing at the end can only have
    // been dropped by the editor.
    f.fillCaches();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    f.prompts.answer(QDialog::Accepted);
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(501)->stream(), before);
    for (int id : {501, 502, 503})
        QVERIFY(f.cached(id));
    QTest::qWait(200);
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigureTransformations::moves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    // The lists for sortOrders and cachedAfter are in the order 501, 502, 503, whatever the order
    // on screen is after the move.
    QTest::addColumn<QList<int>>("sortOrders");  // of X, Y, Z afterwards
    QTest::addColumn<QList<bool>>("cachedAfter");
    // The Ids in the order of sending: the moved record first, then the neighbour it changed
    // places with.
    QTest::addColumn<QList<int>>("puts");
    QTest::addColumn<int>("current");
    // Z goes from 3 to 2 and Y from 2 to 3, which gives the order X, Z, Y. Only Y, now last, loses
    // its values; X and Z have the same records ahead of them or fewer.
    QTest::newRow("Z up") << 2 << true << QList<int>({1, 3, 2}) << QList<bool>({true, false, true})
                          << QList<int>({503, 502}) << 503;
    // X goes from 1 to 2 and Y from 2 to 1, which gives the order Y, X, Z. X and the record behind
    // it lose their values, while Y, now first, keeps them.
    QTest::newRow("X down") << 0 << false << QList<int>({2, 1, 3}) << QList<bool>({false, true, false})
                            << QList<int>({501, 502}) << 501;
    // At either end of the list the move has no neighbour to swap with: orders, values and the
    // current row stay, and nothing is sent.
    QTest::newRow("first row up") << 0 << true << QList<int>({1, 2, 3}) << QList<bool>({true, true, true})
                                  << QList<int>() << 501;
    QTest::newRow("last row down") << 2 << false << QList<int>({1, 2, 3}) << QList<bool>({true, true, true})
                                   << QList<int>() << 503;
}

void TestSetupConfigureTransformations::moves()
{
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(QList<int>, sortOrders);
    QFETCH(QList<bool>, cachedAfter);
    QFETCH(QList<int>, puts);
    QFETCH(int, current);
    SetupChannelsFixture f;
    f.fillCaches();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    click(tree, tree->topLevelItem(row));
    // Pressed even where the button is disabled: the handler checks the row too.
    QMetaObject::invokeMethod(button(&dialog, up ? "m_deviceTransformationsMoveUpToolButton"
                                                   : "m_deviceTransformationsMoveDownToolButton"),
                              "clicked", Q_ARG(bool, false));
    QList<int> orders;
    QList<bool> cached;
    for (int id : {501, 502, 503}) {
        orders << f.store->deviceTransformations.deviceTransformationWithId(id)->SortOrder;
        cached << f.cached(id);
    }
    QCOMPARE(orders, sortOrders);
    QCOMPARE(cached, cachedAfter);
    // The current row follows the transformation and not the position, so pressing the button
    // again would go on moving the same one.
    QCOMPARE(currentId(tree), current);
    QVERIFY(settled(f, puts.size()));
    // With no PUT expected, settled() has returned at once, so a stray request is given 100 ms to
    // arrive.
    QTest::qWait(puts.isEmpty() ? 100 : 0);
    QList<int> sent;
    for (FakeRequest const &r : f.service.requests()) {
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.resource + "?" + r.rawQuery, putUrl);
        // One Id is read from the body of each request, so sent has one entry per PUT and shows
        // the order as well as the number. A body without a matching element gives 0 and fails the
        // comparison.
        sent << QRegularExpression(QStringLiteral("<DeviceTransformationAverage Id=\"(\\d+)\"")).match(QString::fromUtf8(r.body)).captured(1).toInt();
    }
    QCOMPARE(sent, puts);
}

void TestSetupConfigureTransformations::remove()
{
    SetupChannelsFixture f;
    f.fillCaches();
    // The delay keeps the first DELETE unanswered long enough for the second click and for the
    // checks on the state in between.
    f.service.setFault(QStringLiteral(".*DeviceTransformations/502"), FakeFault{FakeFault::Delay, 300, -1});
    answerDelete(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    click(tree, tree->topLevelItem(1));
    // Two answers are queued, so that a second question, if it were asked, would be confirmed too.
    // That only one DELETE arrives is then not owed to a missing answer.
    f.prompts.answer(QMessageBox::Yes);
    f.prompts.answer(QMessageBox::Yes);
    button(&dialog, "m_deviceTransformationsRemoveToolButton")->click();
    // A second Remove while the first is on the way sends nothing.
    button(&dialog, "m_deviceTransformationsRemoveToolButton")->click();
    // This is the state while the DELETE is on the way. Z, computed from Y, has already lost its
    // values, but Y is still in the store with its own, and its row is still shown, because the
    // service may yet refuse.
    QVERIFY(f.cached(501));
    QVERIFY(f.cached(502));
    QVERIFY(!f.cached(503));
    QCOMPARE(tree->topLevelItemCount(), 3);
    QVERIFY(QTest::qWaitFor([&] { return tree->topLevelItemCount() == 2; }, 5000));
    // The record is named in the path, and unlike the PUT the URL carries no setup_id.
    QCOMPARE(f.sent("DELETE"), QStringList({"DeviceTransformations/502?app_key=test-application-key"}));
    QVERIFY(!f.store->deviceTransformations.deviceTransformationWithId(502));
    QCOMPARE(rows(tree), QStringList({"501|Flow|l/h|Average", "503|Rate||Average"}));
}

void TestSetupConfigureTransformations::add()
{
    SetupChannelsFixture f;
    // The service makes up the record: its Id of 600, its name and its output come from this
    // answer and are not sent by the dialog.
    f.service.on("POST", "^DeviceTransformations$", [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(SetupEditingFixture::reply(
            "DeviceTransformationsPost",
            "<DeviceTransformationEquation Id=\"600\" DeviceId=\"100\" DeviceTransformationTypeId=\"3\" SortOrder=\"4\" "
            "Name=\"Eq\" Equation=\"x\">" + SetupChannelsFixture::output(600, 0, "Eq out", "mm")
                + "</DeviceTransformationEquation>"));
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // The same device reached through another branch of the tree; the POST below still names it as
    // device 100.
    select(dialog, "Sensor Network/Gate/Stem B");
    QStringList kinds;
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        auto *combo = child<QComboBox>(d, "m_transformationComboBox");
        for (int i = 0; i < combo->count(); ++i)
            kinds << combo->itemText(i);
        // The entry is looked up by its text, so the choice does not depend on the order of the
        // list. The order is compared separately, through kinds.
        combo->setCurrentIndex(combo->findText(QStringLiteral("Equation")));
    });
    button(&dialog, "m_deviceTransformationsAddToolButton")->click();
    QCOMPARE(kinds, QStringList({"Average", "Combine", "Equation"}));
    // Nothing is added ahead of the answer, since the record has no Id until the service gives it
    // one.
    QCOMPARE(list(&dialog)->topLevelItemCount(), 3);
    QVERIFY(QTest::qWaitFor([&] { return list(&dialog)->topLevelItemCount() == 4; }, 5000));
    // The kind travels as a number in the query, 3 for Equation, and the body is the bare
    // declaration.
    QCOMPARE(f.sent("POST"),
             QStringList({"DeviceTransformations?device_id=100&setup_id=3&deviceTransformationTypeId=3&app_key=test-application-key"}));
    QCOMPARE(f.service.requests().first().body, declaration);
    // The new transformation becomes the current row as soon as its answer has been read.
    QCOMPARE(currentId(list(&dialog)), 600);
    QCOMPARE(rows(list(&dialog)).last(), QStringLiteral("600|Eq out|mm|Equation"));
    DeviceTransformation *added = f.store->deviceTransformations.deviceTransformationWithId(600);
    QVERIFY(added);
    QCOMPARE(added->kind(), DeviceTransformationKind::Equation);
    // A rejected picker sends nothing.
    f.prompts.answer(QDialog::Rejected);
    button(&dialog, "m_deviceTransformationsAddToolButton")->click();
    QTest::qWait(100);
    QCOMPARE(f.sent("POST").size(), 1);
}

void TestSetupConfigureTransformations::replies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("ids");  // the device's transformations afterwards, in order
    QTest::addColumn<int>("current");
    using R = SetupEditingFixture;
    // With a SortOrder of 9 the record sorts behind the existing three, whose highest is 3, and so
    // is expected last in the Ids.
    QByteArray const combine = "<DeviceTransformationCombine Id=\"610\" DeviceId=\"100\" DeviceTransformationTypeId=\"10\" "
                               "SortOrder=\"9\" Name=\"Both\"></DeviceTransformationCombine>";
    // A removal is confirmed with a plain element that has just the Id and does not name the kind
    // of the transformation.
    QByteArray const removeY = "<DeviceTransformation Id=\"502\"></DeviceTransformation>";
    QTest::newRow("post adds and selects it") << R::reply("DeviceTransformationsPost", combine)
                                              << QList<int>({501, 502, 503, 610}) << 610;
    // The element name decides the kind. One that belongs to no known kind is passed over,
    // although its Id and type number are the same as in the row before.
    QTest::newRow("post of another kind's element name") << R::reply("DeviceTransformationsPost", QByteArray(combine).replace("DeviceTransformationCombine", "DeviceTransformationBlend"))
                                                         << QList<int>({501, 502, 503}) << 501;
    // The wrapper decides what is done with a record: the same element adds a transformation under
    // the POST wrapper and does nothing here under the GET one.
    QTest::newRow("post under another wrapper") << R::reply("DeviceTransformationsGet", combine)
                                                << QList<int>({501, 502, 503}) << 501;
    QTest::newRow("post cut off")
        << QByteArray(declaration + "<QuorvaneReply><DeviceTransformationsPost><DeviceTransformationCombine Id=\"610\" DeviceId=\"100\">")
        << QList<int>({501, 502, 503}) << 501;
    // After the removal of Y, X stays current and Z moves up to the second row.
    QTest::newRow("delete") << R::reply("DeviceTransformationsDelete", removeY) << QList<int>({501, 503}) << 501;
    QTest::newRow("delete with id is not the wrapper") << R::reply("DeviceTransformationsDeleteWithId", removeY)
                                                       << QList<int>({501, 502, 503}) << 501;
    // The wrapper names are compared with regard to case.
    QTest::newRow("delete under a lower-case wrapper") << R::reply("deviceTransformationsDelete", removeY)
                                                       << QList<int>({501, 502, 503}) << 501;
    // The name and order in a PUT's answer are not copied into the store, so an answer that comes
    // late cannot undo a newer edit. An Error of 0 is not a refusal.
    QTest::newRow("put answers change nothing")
        << R::reply("DeviceTransformationsPut", "<DeviceTransformationAverage Id=\"502\" Name=\"Other\" SortOrder=\"0\" Error=\"0\"/>")
        << QList<int>({501, 502, 503}) << 501;
}

void TestSetupConfigureTransformations::replies()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, ids);
    QFETCH(int, current);
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    // The reply is handed straight to the dialog, without the service, so its effect is complete
    // when the call returns and no waiting is needed.
    dialog.parseReplies({body});
    QList<int> stored;
    for (DeviceTransformation *t : f.store->deviceTransformations.deviceTransformationsWithDeviceIdSorted(100))
        stored << t->Id;
    QCOMPARE(stored, ids);
    // Y keeps its name wherever it still exists. In the row that deletes it the expression falls
    // back to the expected text, so that this check does not get in the way.
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(502)
                 ? f.store->deviceTransformations.deviceTransformationWithId(502)->Name
                 : QStringLiteral("Y"),
             QStringLiteral("Y"));
    QCOMPARE(currentId(list(&dialog)), current);
    QCOMPARE(list(&dialog)->topLevelItemCount(), ids.size());
    // None of these replies makes the dialog speak up, not even the one that was cut off.
    QVERIFY(f.prompts.shown().isEmpty());
}

void TestSetupConfigureTransformations::refusedPutReported()
{
    SetupChannelsFixture f;
    // The refusal comes with a successful status and is only found in the Error attribute of the
    // record, so looking at the status is not enough.
    f.service.on("PUT", "^DeviceTransformations$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The first Id in the body is that of the record itself. Each of the two PUTs is refused
        // under its own Id.
        QString const id = QRegularExpression(QStringLiteral("Id=\"(\\d+)\"")).match(QString::fromUtf8(r.body)).captured(1);
        return FakeService::ok(SetupEditingFixture::reply(
            "DeviceTransformationsPut", "<DeviceTransformationAverage Id=\"" + id.toUtf8() + "\" Error=\"3\"/>"));
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    click(tree, tree->topLevelItem(2));
    button(&dialog, "m_deviceTransformationsMoveUpToolButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return f.prompts.shown().size() >= 2; }, 5000));
    // Waiting for two boxes would also end well with a third one on its way, so that one gets time
    // to appear before the exact count is taken.
    QTest::qWait(100);
    // One box per refused record; the store has the order as last saved.
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    // The move had set Z to 2 and Y to 3; each refusal puts its record back, which gives Z 3 and Y
    // 2 again.
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(503)->SortOrder, 3);
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(502)->SortOrder, 2);
    // Z is in the last row again after the rollback, so the same move can be repeated. It sends
    // two more PUTs, four in all, which are refused as well but bring up no further boxes.
    click(tree, tree->topLevelItem(2));
    button(&dialog, "m_deviceTransformationsMoveUpToolButton")->click();
    QVERIFY(settled(f, 4));
    QTest::qWait(200);
    QCOMPARE(f.prompts.shown().size(), 2);
}

// A POST whose answer carries the record with a refusal in its Error
// attribute adds nothing and is told once.
void TestSetupConfigureTransformations::refusedPostNotAdded_data()
{
    QTest::addColumn<bool>("combined");
    QTest::newRow("derived channel") << false;
    QTest::newRow("combined channel") << true;
}

void TestSetupConfigureTransformations::refusedPostNotAdded()
{
    QFETCH(bool, combined);
    SetupChannelsFixture f;
    QByteArray const wrapper = combined ? "CombinedDeviceChannelsPost" : "DeviceTransformationsPost";
    // The combined record refers to output 1 of transformation 502, the same "Y - Velocity" that
    // is picked in the dialog below. Either record is complete but for its Error, so only that
    // attribute can keep it out of the store.
    QByteArray const record = combined
        ? QByteArray("<CombinedDeviceChannel Id=\"20\" DevicesId=\"104\" ChannelId=\"-1\" Name=\"Y - Velocity\" "
                     "ChannelType=\"1\" DeviceId=\"100\" DeviceChannelId=\"-1\" DeviceTransformationId=\"502\" "
                     "DeviceTransformationChannelId=\"1\" Error=\"1\"/>")
        : "<DeviceTransformationEquation Id=\"600\" DeviceId=\"100\" DeviceTransformationTypeId=\"3\" SortOrder=\"4\" "
          "Name=\"Eq\" Equation=\"x\" Error=\"1\">" + SetupChannelsFixture::output(600, 0, "Eq out", "mm")
              + "</DeviceTransformationEquation>";
    f.service.on("POST", combined ? "^CombinedDeviceChannels$" : "^DeviceTransformations$",
                 [=](FakeRequest const &, QRegularExpressionMatch const &) {
                     return FakeService::ok(SetupEditingFixture::reply(wrapper, record));
                 });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *shown = combined ? child<QTreeWidget>(&dialog, "m_deviceChannelsTreeWidget") : list(&dialog);
    select(dialog, combined ? "Devices/Sensors/Combo" : "Devices/Sensors/Stem B");
    // Counted after the device was selected, since the tree only then shows the rows that must not
    // change.
    int const rowsBefore = rows(shown).size();
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        if (combined) {
            chooseText(d, "m_categoryComboBox", QStringLiteral("Sensors"));
            chooseText(d, "m_deviceComboBox", QStringLiteral("Stem B"));
            chooseText(d, "m_channelComboBox", QStringLiteral("Y - Velocity (cm/h)"));
        } else {
            auto *combo = child<QComboBox>(d, "m_transformationComboBox");
            combo->setCurrentIndex(combo->findText(QStringLiteral("Equation")));
        }
    });
    button(&dialog, combined ? "m_deviceChannelsAddToolButton" : "m_deviceTransformationsAddToolButton")->click();
    // A request that has arrived is not yet an answered one. Only with nothing left in flight has
    // the refusal come back to the dialog.
    QVERIFY(QTest::qWaitFor([&] { return f.service.requests().size() == 1 && dialog.m_sender->inFlight() == 0; }, 5000));
    QTest::qWait(100);
    // The list of prompts also holds the picker itself, so the error boxes are sorted out before
    // they are counted.
    QList<Prompt::Shown> boxes;
    for (Prompt::Shown const &box : f.prompts.shown())
        if (box.kind == Prompt::Kind::Critical)
            boxes << box;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Error adding to the setup"));
    QCOMPARE(boxes.first().text, QStringLiteral("The service did not store the change.\n\nNothing was added to the setup."));
    if (combined)
        QVERIFY(!f.store->combinedDeviceChannels.combinedDeviceChannelWithId(20));
    else
        QVERIFY(!f.store->deviceTransformations.deviceTransformationWithId(600));
    QCOMPARE(rows(shown).size(), rowsBefore);
}

// An edit or a move of a derived channel whose answer is lost, cut or a 500
// without an Error element: the store keeps it, the device's Id is marked
// "(not saved)" as for every other edit of the page, no box says more than
// is known, and the next write of it that the service stores takes the mark
// away.
void TestSetupConfigureTransformations::lostPutMarked_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    // The fault kind is stored as an int in the data table, which spares declaring it as a meta
    // type, and is cast back in the test.
    struct Fault
    {
        char const *name;
        FakeFault::Kind kind;
        int status;
    };
    Fault const faults[] = {{"never answered", FakeFault::NeverAnswer, 0},
                            {"closed mid-body", FakeFault::CloseMidBody, 0},
                            {"truncated", FakeFault::Truncate, 0},
                            {"500 without an error", FakeFault::Replace, 500}};
    // Two actions with four faults each make eight rows, named for example "move up, truncated".
    for (bool move : {false, true})
        for (Fault const &fault : faults)
            QTest::newRow(qPrintable(QString::fromLatin1(move ? "move up, " : "edit, ") + QLatin1String(fault.name)))
                << move << int(fault.kind) << fault.status;
}

void TestSetupConfigureTransformations::lostPutMarked()
{
    QFETCH(bool, move);
    QFETCH(int, fault);
    QFETCH(int, status);
    // Lets the case that is never answered run into its timeout well within the waits below.
    // cleanup() takes it back.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupChannelsFixture f;
    // The service stores what it is sent; its answer carries the record
    // only after a long comment, so that a cut answer holds none of it.
    f.service.on("PUT", "^DeviceTransformations$", [&f](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const record = FakeOrganisation::bodyRecords(r.body).value(0);
        f.service.organisation.put(QStringLiteral("DeviceTransformations"), record);
        QByteArray const id = QByteArray::number(FakeOrganisation::idOf(record));
        return FakeService::ok(declaration + "<QuorvaneReply><!--" + QByteArray(4000, '.') + "--><DeviceTransformationsPut>"
                               "<DeviceTransformationAverage Id=\"" + id + "\" Error=\"0\"/></DeviceTransformationsPut></QuorvaneReply>");
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    auto *idLabel = child<QLabel>(&dialog, "m_deviceIdLabel");
    QCOMPARE(idLabel->text(), QStringLiteral("DID 100"));
    // The status is used by the row that replaces the answer with a 500; in the other rows it is
    // 0.
    FakeFault broken(FakeFault::Kind(fault), 0, -1);
    broken.status = status;
    f.service.setFault(QStringLiteral(".*/DeviceTransformations"), broken);
    // Looks the record up again at each call and reads the field of the time window kind, so it
    // tells the value in the store at that moment.
    auto storedWindow = [&] {
        return dynamic_cast<DeviceTransformationTimeWindow *>(f.store->deviceTransformations.deviceTransformationWithId(501))
            ->TimeWindowSize;
    };
    auto sortOrder = [&](int id) { return f.store->deviceTransformations.deviceTransformationWithId(id)->SortOrder; };
    // Ends when count requests have arrived, none is in flight and none is waiting to be sent. A
    // move makes two PUTs, and without the last condition the wait could end between them.
    auto done = [&](int count) {
        return QTest::qWaitFor([&] {
            return f.service.requests().size() >= count && dialog.m_sender->inFlight() == 0
                && dialog.m_sender->waiting() == 0;
        }, 5000);
    };
    if (move) {
        click(tree, tree->topLevelItem(2));
        button(&dialog, "m_deviceTransformationsMoveUpToolButton")->click();
        QVERIFY(done(2));
    } else {
        click(tree, tree->topLevelItem(0));
        f.prompts.answer(QDialog::Accepted, [](QDialog *d) {
            auto *editor = qobject_cast<DeviceTransformationDialog *>(d);
            dynamic_cast<DeviceTransformationTimeWindow *>(editor->deviceTransformation)->TimeWindowSize = 3;
        });
        button(&dialog, "m_deviceTransformationsEditToolButton")->click();
        QVERIFY(done(1));
    }
    // The mark can follow a little after the failed call has ended, so it is polled and not
    // checked once.
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), QStringLiteral("DID 100 (not saved)"), 3000);
    QTest::qWait(100);
    // The editor is the one prompt allowed here. An error box would claim that the change was
    // refused, while in truth it may have been stored.
    for (Prompt::Shown const &shown : f.prompts.shown())
        QCOMPARE(shown.kind, Prompt::Kind::Dialog);
    // The store keeps the edit.
    if (move) {
        // Unlike a refusal, a lost answer does not roll the store back: Z keeps 2 and Y keeps 3.
        QCOMPARE(sortOrder(503), 2);
        QCOMPARE(sortOrder(502), 3);
    } else {
        QCOMPARE(storedWindow(), 3);
    }
    // Shown again with the device: still marked.
    select(dialog, "Devices/Sensors/Stem A");
    // Going to another device and back makes the page fill the label anew, which shows that the
    // mark is remembered and not just text left standing.
    select(dialog, "Devices/Sensors/Stem B");
    QCOMPARE(idLabel->text(), QStringLiteral("DID 100 (not saved)"));

    // Sent again and stored: the mark goes and the service holds the edit.
    f.service.clearFaults();
    // The requests so far are the base for the next wait, because the service keeps counting
    // through the whole test.
    int const sent = f.service.requests().size();
    if (move) {
        // Z is in the middle row after the first move. Moving it down again writes both Z and Y,
        // the two records whose answers were lost, and brings back the first order.
        click(tree, tree->topLevelItem(1));
        button(&dialog, "m_deviceTransformationsMoveDownToolButton")->click();
        QVERIFY(done(sent + 2));
        QCOMPARE(sortOrder(503), 3);
    } else {
        // OK without a change sends the record that was not saved.
        click(tree, tree->topLevelItem(0));
        f.prompts.answer(QDialog::Accepted);
        button(&dialog, "m_deviceTransformationsEditToolButton")->click();
        QVERIFY(done(sent + 1));
        QVERIFY(f.service.organisation.record(QStringLiteral("DeviceTransformations"), 501));
        // The service holds the window size set in the first, lost edit, although the second time
        // the editor was accepted untouched.
        QVERIFY(f.service.organisation.record(QStringLiteral("DeviceTransformations"), 501)->xml.contains(
            QStringLiteral("TimeWindowSize=\"3\"")));
    }
    // The label returns to the bare Id once the repeated write has been confirmed.
    QTRY_COMPARE(idLabel->text(), QStringLiteral("DID 100"));
}

void TestSetupConfigureTransformations::removedWhileEditorOpen()
{
    SetupChannelsFixture f;
    f.fillCaches();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    removeSlowly(f, dialog, 1);
    // Y, being removed, opens no editor.
    QVERIFY(!button(&dialog, "m_deviceTransformationsEditToolButton")->isEnabled());
    // The button is disabled, so the slot is called by name to show that the handler itself also
    // turns down a transformation being removed. The single prompt counted next is the question
    // about the removal.
    QMetaObject::invokeMethod(&dialog, "deviceTransformationsEditClicked");
    QCOMPARE(f.prompts.shown().size(), 1);
    // The editor of Z, which takes Y's outputs as inputs, is open when the
    // removal's answer comes; it is used after that and accepted.
    click(tree, tree->topLevelItem(2));
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        // Waiting inside the editor's callback lets events run, so the answer to the DELETE is
        // handled and Y is gone while the editor is still open.
        QVERIFY(QTest::qWaitFor([&] { return !f.store->deviceTransformations.deviceTransformationWithId(502); }, 5000));
        auto *editor = qobject_cast<DeviceTransformationDialog *>(d);
        // Both calls make the editor work after Y has left the store. Listing the inputs or
        // painting would go wrong if it still held on to the removed record.
        QVERIFY(editor->inputCandidates().size() > 0);
        d->findChild<QWidget *>()->repaint();
        editor->deviceTransformation->Name = QStringLiteral("Still here");
    });
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    // The question about the removal and the editor of Z; the removal's answer brought up nothing.
    QCOMPARE(f.prompts.shown().size(), 2);
    QVERIFY(!f.store->deviceTransformations.deviceTransformationWithId(502));
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0) + QLatin1Char(' ') + tree->topLevelItem(1)->text(0), QStringLiteral("501 503"));
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(503)->Name, QStringLiteral("Still here"));
    QTest::qWait(100);
    QStringList puts = f.sent("PUT");
    // One write and for Z only: the removal of Y does not cause a PUT of its own.
    QCOMPARE(puts, QStringList({putUrl}));
    QVERIFY(f.service.requestsTo(QStringLiteral("DeviceTransformations")).last().body.contains("Id=\"503\""));
}

void TestSetupConfigureTransformations::removedWhilePickerOpen()
{
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    // Row 2 is Z, the last one, whose DELETE is answered only after the picker has opened.
    removeSlowly(f, dialog, 2);
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        QVERIFY(QTest::qWaitFor([&] { return !f.store->deviceTransformations.deviceTransformationWithId(503); }, 5000));
        auto *combo = child<QComboBox>(d, "m_transformationComboBox");
        combo->setCurrentIndex(combo->findText(QStringLiteral("Average")));
    });
    button(&dialog, "m_deviceTransformationsAddToolButton")->click();
    // Four lines are left: X, Y and the two outputs of Y. The new transformation is not among
    // them, as its POST has not been answered.
    QCOMPARE(rows(tree).size(), 4);
    // The DELETE and the POST.
    QVERIFY(settled(f, 2));
    // The POST still goes to device 100 after the list changed under the open picker; Average has
    // the type number 0.
    QCOMPARE(f.sent("POST"),
             QStringList({"DeviceTransformations?device_id=100&setup_id=3&deviceTransformationTypeId=0&app_key=test-application-key"}));
}

void TestSetupConfigureTransformations::render()
{
    SetupChannelsFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    select(dialog, "Devices/Sensors/Stem B");
    // Opens Y, so that its two output rows are in the picture.
    list(&dialog)->expandAll();
    savePng(&dialog, QStringLiteral("setupconfiguredialog_transformations"));
}

// The move's PUTs are refused while the editor is open: the store puts the
// order back, and Ok writes the user's rename over the order as it is now.
void TestSetupConfigureTransformations::editorOverRefusedMove()
{
    SetupChannelsFixture f;
    // Tells the two kinds of write apart by the new name in the body: the PUTs of the move are
    // refused with a 403, the later one with the rename is accepted.
    f.service.on("PUT", "^DeviceTransformations$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
        if (r.body.contains("Renamed"))
            return FakeService::ok(SetupEditingFixture::reply("DeviceTransformationsPut",
                                                              "<DeviceTransformationAverage Id=\"503\"/>"));
        return FakeResponse{403,
                            FakeService::prologue() + FakeService::errorElement(QStringLiteral("Not yours."), r.path)
                                + "</QuorvaneReply>",
                            {}};
    });
    // Holds the refusals back for a second, which leaves time to open the editor on the order the
    // move has just set.
    f.service.setFault(QStringLiteral(".*/DeviceTransformations"), FakeFault{FakeFault::Delay, 1000, 2});
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    QTreeWidget *tree = list(&dialog);
    click(tree, tree->topLevelItem(2));
    button(&dialog, "m_deviceTransformationsMoveUpToolButton")->click();
    // The move counts in the store at once, so the editor starts from a copy with the SortOrder 2.
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(503)->SortOrder, 2);
    QCOMPARE(currentId(tree), 503);
    // Starts with a value that no record has here, so the check further down fails if the editor
    // never opened.
    int sortOrderWhileOpen = -1;
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        auto *editor = qobject_cast<DeviceTransformationDialog *>(d);
        QVERIFY(editor);
        // Both refusals come while the editor is open.
        QVERIFY(QTest::qWaitFor([&] { return f.service.requests().size() >= 2; }, 3000));
        // The answers come 1000 ms after the requests; 1500 ms covers both and the rollback they
        // cause.
        QTest::qWait(1500);
        sortOrderWhileOpen = f.store->deviceTransformations.deviceTransformationWithId(503)->SortOrder;
        editor->deviceTransformation->Name = QStringLiteral("Renamed");
    });
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    QCOMPARE(sortOrderWhileOpen, 3);
    DeviceTransformation *stored = f.store->deviceTransformations.deviceTransformationWithId(503);
    QCOMPARE(stored->Name, QStringLiteral("Renamed"));
    // The copy was taken while Z stood at 2 and the refusal then set the store back to 3. Ok takes
    // over the name but not the copy's old order, which would otherwise bring back the refused
    // move.
    QCOMPARE(stored->SortOrder, 3);
    // Two PUTs from the move and one from the editor.
    QVERIFY(settled(f, 3));
    QByteArray const body = f.service.requests().last().body;
    QVERIFY2(body.contains("Name=\"Renamed\"") && body.contains("SortOrder=\"3\""), body.constData());
}

void TestSetupConfigureTransformations::inputGoneShownAndKept_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("removeSource");
    // An input that is itself derived is named by its transformation and output number, with -1 as
    // the device channel. A plain channel is the other way round, with -1 for both of these. Here
    // 501 exists at first and is removed by the test.
    QTest::newRow("output of a derived channel removed") << QStringLiteral(
        "ChannelDeviceId=\"100\" ChannelType=\"1\" ChannelDeviceChannelId=\"-1\" ChannelDeviceTransformationId=\"501\" "
        "ChannelDeviceTransformationChannelId=\"0\"") << true;
    // Nothing has to be removed for this row: the channel number 4242 does not lead to a channel
    // from the start.
    QTest::newRow("channel the device type no longer has") << QStringLiteral(
        "ChannelDeviceId=\"100\" ChannelType=\"0\" ChannelDeviceChannelId=\"4242\" ChannelDeviceTransformationId=\"-1\" "
        "ChannelDeviceTransformationChannelId=\"-1\"") << false;
}

// The editor of a derived channel whose input is gone says so, and Ok
// without another choice writes nothing.
void TestSetupConfigureTransformations::inputGoneShownAndKept()
{
    QFETCH(QString, input);
    QFETCH(bool, removeSource);
    SetupChannelsFixture f;
    DeviceTransformation *stored = f.store->deviceTransformations.deviceTransformationWithId(503);
    QString xml = stored->stream();
    // The five attributes are matched as one run in this fixed order, so that the input is
    // replaced as a whole and no mix of old and new numbers comes about.
    xml.replace(QRegularExpression(QStringLiteral("ChannelDeviceId=\"[^\"]*\" ChannelType=\"[^\"]*\" ChannelDeviceChannelId=\"[^\"]*\" "
                                                  "ChannelDeviceTransformationId=\"[^\"]*\" ChannelDeviceTransformationChannelId=\"[^\"]*\"")),
                input);
    // Fails early if the pattern found nothing, for instance because the attributes are written in
    // another order.
    QVERIFY2(xml.contains(input), qPrintable(xml));
    QByteArray bytes = xml.toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    stored->clear();
    QVERIFY(stored->parse(&buffer));
    QString const before = stored->stream();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem B");
    if (removeSource) {
        // Row 0 is 501, the source that the rewritten input of 503 refers to.
        removeSlowly(f, dialog, 0);
        QVERIFY(QTest::qWaitFor([&] { return !f.store->deviceTransformations.deviceTransformationWithId(501); }, 5000));
    }
    // Taken after the removal, so that its DELETE does not count as a write by the editor.
    int const sent = f.service.requests().size();
    QTreeWidget *tree = list(&dialog);
    // Looked up by Id, because the row of 503 depends on the case: the second after 501 was
    // removed, the third otherwise.
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->type() == 503)
            row = tree->topLevelItem(i);
    click(tree, row);
    QStringList shown;
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        // The text is collected from every box the user would see, whichever of them shows the
        // input. isVisibleTo() asks about the box within the dialog, so boxes hidden for this kind
        // are left out.
        for (QComboBox *combo : d->findChildren<QComboBox *>())
            if (combo->isVisibleTo(d))
                shown << combo->currentText();
    });
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    QVERIFY2(shown.contains(QStringLiteral("(input removed)")), qPrintable(shown.join(", ")));
    // The reference to the missing input stays as it was. Putting the first available input in its
    // place would change the calculation without the user having chosen it.
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(503)->stream(), before);
    QTest::qWait(300);
    QCOMPARE(f.service.requests().size(), sent);
}

void TestSetupConfigureTransformations::removalOutNotOffered_data()
{
    // Where the removal is asked, and of what.
    QTest::addColumn<QString>("removedOn");
    // The common start of two widget names: the test appends "TreeWidget" for the list and
    // "RemoveToolButton" for the button.
    QTest::addColumn<QString>("removedList");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("removed");
    // The derived channel whose editor is opened meanwhile.
    QTest::addColumn<QString>("editedOn");
    QTest::addColumn<int>("edited");
    // The texts that must no longer be offered; kept is one that must still be there, so that an
    // empty list of inputs cannot pass.
    QTest::addColumn<QStringList>("leaving");
    QTest::addColumn<QString>("kept");
    QString const stemB = QStringLiteral("Devices/Sensors/Stem B");
    QString const combo = QStringLiteral("Devices/Sensors/Combo");
    // Removing Y takes away both of its outputs as inputs for Z, while the output of X is still
    // offered.
    QTest::newRow("derived channel Y, editor of Z") << stemB << "m_deviceTransformations" << "DeviceTransformations" << 502
                                                   << stemB << 503
                                                   << QStringList({"Y - Flow (l/h)", "Y - Velocity (cm/h)"})
                                                   << "Flow (l/h)";
    QTest::newRow("combined channel V, editor on the combined device")
        << combo << "m_deviceChannels" << "CombinedDeviceChannels" << 7 << combo << 504 << QStringList({"V (cm/h)"})
        << QString::fromUtf8("D (\u00b5m)");
    // Reaches one step further: Y is being removed, and V, which is built on it, must go from the
    // inputs of the combined device too, although nobody asked to remove V.
    QTest::newRow("derived channel Y under combined channel V, editor on the combined device")
        << stemB << "m_deviceTransformations" << "DeviceTransformations" << 502 << combo << 504
        << QStringList({"V (cm/h)"}) << QString::fromUtf8("D (\u00b5m)");
}

// A derived or combined channel whose removal is out is no input of a
// derived channel: the editor does not offer it, and Ok on the last input
// offered writes no reference to it.
void TestSetupConfigureTransformations::removalOutNotOffered()
{
    QFETCH(QString, removedOn);
    QFETCH(QString, removedList);
    QFETCH(QString, resource);
    QFETCH(int, removed);
    QFETCH(QString, editedOn);
    QFETCH(int, edited);
    QFETCH(QStringList, leaving);
    QFETCH(QString, kept);
    SetupChannelsFixture f;
    // An Average of its own on the combined device.
    QVERIFY(f.store->parseCombinedReplies({SetupEditingFixture::reply(
        "DeviceTransformationsGet",
        "<DeviceTransformations>"
            + SetupChannelsFixture::average(504, 1, "C", SetupChannelsFixture::output(504, 0, "Mean", "")).replace(
                "DeviceId=\"100\"", "DeviceId=\"104\"")
            + "</DeviceTransformations>")}));
    QVERIFY(f.store->deviceTransformations.deviceTransformationWithId(504));
    // The reply brought in 504 and left the transformations already in the store alone; the first
    // case still needs 503.
    QVERIFY(f.store->deviceTransformations.deviceTransformationWithId(503));
    answerDelete(f.service);
    f.service.on("DELETE", "^CombinedDeviceChannels/\\d+$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
        return FakeService::ok(SetupEditingFixture::reply(
            "CombinedDeviceChannelsDeleteWithId",
            "<CombinedDeviceChannel Id=\"" + r.resource.section(QLatin1Char('/'), -1).toUtf8() + "\"/>"));
    });
    f.service.on("PUT", "^DeviceTransformations$", [edited](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(SetupEditingFixture::reply(
            "DeviceTransformationsPut", "<DeviceTransformationAverage Id=\"" + QByteArray::number(edited) + "\"/>"));
    });
    // Keeps the removal unanswered for 1.5 s, so that the editor opens while the record is still
    // in the store.
    f.service.setFault(QStringLiteral(".*/%1/%2").arg(resource).arg(removed), FakeFault{FakeFault::Delay, 1500, 1});
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, removedOn);
    QTreeWidget *rowsOfRemoval = child<QTreeWidget>(&dialog, qPrintable(removedList + QStringLiteral("TreeWidget")));
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < rowsOfRemoval->topLevelItemCount(); ++i)
        if (rowsOfRemoval->topLevelItem(i)->type() == removed)
            row = rowsOfRemoval->topLevelItem(i);
    click(rowsOfRemoval, row);
    f.prompts.answer(QMessageBox::Yes);
    button(&dialog, qPrintable(removedList + QStringLiteral("RemoveToolButton")))->click();
    // Waits for the DELETE to reach the service, not for its answer. From here on the removal is
    // out but not confirmed.
    QVERIFY(QTest::qWaitFor([&] { return f.sent("DELETE").size() == 1; }, 3000));

    select(dialog, editedOn);
    QTreeWidget *tree = list(&dialog);
    QTreeWidgetItem *editedRow = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->type() == edited)
            editedRow = tree->topLevelItem(i);
    click(tree, editedRow);
    QStringList offered;
    // Noted while the editor is open and checked afterwards. It guards the point of the test: with
    // the answer already in, the input would be missing simply because the record was gone.
    bool out = false;
    f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        // Its DELETE is not answered yet: the store holds it.
        out = resource == QLatin1String("DeviceTransformations")
            ? f.store->deviceTransformations.deviceTransformationWithId(removed) != nullptr
            : f.store->combinedDeviceChannels.combinedDeviceChannelWithId(removed) != nullptr;
        auto *inputs = child<QComboBox>(d, "m_averageChannelComboBox");
        for (int i = 0; i < inputs->count(); ++i)
            offered << inputs->itemText(i);
        // The user takes the last input offered.
        inputs->setCurrentIndex(inputs->count() - 1);
    });
    // Choosing the last input and accepting sends a PUT, which is checked for the right record and
    // for any reference to 502.
    button(&dialog, "m_deviceTransformationsEditToolButton")->click();
    QVERIFY(out);
    QVERIFY2(offered.contains(kept), qPrintable(offered.join(", ")));
    for (QString const &text : leaving)
        QVERIFY2(!offered.contains(text), qPrintable(offered.join(", ")));
    QVERIFY(QTest::qWaitFor([&] { return f.sent("PUT").size() == 1; }, 5000));
    QByteArray const body = f.service.requestsTo(QStringLiteral("DeviceTransformations")).last().body;
    QVERIFY2(body.contains("Id=\"" + QByteArray::number(edited) + "\""), body.constData());
    QVERIFY2(!body.contains("ChannelDeviceTransformationId=\"502\""), body.constData());
    // The removal ends confirmed.
    QVERIFY(QTest::qWaitFor([&] { return dialog.requestSender()->inFlight() == 0; }, 5000));
}

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is declared
// in a source file and not in a header, so the code generated for it has to be included below,
// after the class.
QTEST_MAIN(TestSetupConfigureTransformations)
#include "test_setupconfiguretransformations.moc"
