/*
 * Drives the configure dialog against a fake service and checks the "Detached at" row of the
 * device page from both ends: the widgets a user sees, and the PUT requests and store records
 * behind them. Each test builds its own fixture, opens the dialog on setup 3, selects items by
 * their path in the tree and finds widgets by object name. Tests that need a particular answer
 * install a PUT handler before they edit. To see the outcome of a write they wait until the
 * dialog's sender has nothing in flight and nothing waiting. The last two tests save pictures, and
 * one of them also measures the pages.
 */
#include "datetimerangewidget.h"
#include "device.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"
#include "setuprequestsender.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>

// "Detached at" on the device page of a sensor-network item: the link keeps
// its place and gets a detached date-time, sent with the link's PUT.
class TestSetupConfigureDetach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale, so that texts formatted through it do not depend on the machine
    // running the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void shownForSensorNetworkItems_data();
    void shownForSensorNetworkItems();
    void detachEditAndAttachAgain();
    void confirmedDatesRefreshPageAndBar();
    void refusedDetachToldAndNotKept_data();
    void refusedDetachToldAndNotKept();
    void render();
    void renderPages();
};

namespace {

// Returns null if the dialog has no tree of that object name. The callers pass the result straight
// on, so the name here must match the dialog's.
QTreeWidget *treeOf(SetupConfigureDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
}

// Runs the event loop for up to five seconds until both counts are zero. An edit made while an
// earlier PUT is unanswered shows up under waiting, so looking at inFlight() alone would not cover
// it. It returns true at once when nothing was queued, so it does not prove that a request was
// sent.
bool settled(SetupConfigureDialog &dialog)
{
    return QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 0 && dialog.m_sender->waiting() == 0; }, 5000);
}

// Answers every link PUT with its record as the service stored it.
FakeService::Handler echoLink(QByteArray const &wrapper)
{
    // The wrapper is captured by copy, because the handler runs long after this function has
    // returned.
    return [wrapper](FakeRequest const &request, QRegularExpressionMatch const &) {
        QByteArray body = request.body;
        // The inner searches skip the XML declaration and then the list's opening tag, so the
        // outer one starts inside the list. In <SetupNodes><SetupNode Id="70"> it therefore lands
        // on <SetupNode and not on <SetupNodes, though both begin with "<Setup".
        int const start = body.indexOf("<Setup", body.indexOf('>', body.indexOf("?>") + 2) + 1);
        // The last "</" opens the list's closing tag, so the cut keeps the record's own closing
        // tag and the newline after it.
        int const end = body.lastIndexOf("</");
        QByteArray const record = body.mid(start, end - start);
        // No Error attribute is added; the detach test expects this echo to count as stored, with
        // no prompt.
        return FakeResponse{200,
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + record + "</"
                                + wrapper + "></QuorvaneReply>",
                            {}};
    };
}

}

void TestSetupConfigureDetach::shownForSensorNetworkItems_data()
{
    // Stem A and Stem B each occur with both outcomes, so the result has to follow from the place
    // of the selected item and not from the device.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shown");
    QTest::newRow("gateway") << "Sensor Network/Gate" << true;
    QTest::newRow("gateway sensor") << "Sensor Network/Gate/Stem B" << true;
    QTest::newRow("node") << "Sensor Network/Gate/Node1" << true;
    QTest::newRow("node sensor") << "Sensor Network/Gate/Node1/Stem A" << true;
    QTest::newRow("setup device") << "Devices/Sensors/Stem A" << false;
    QTest::newRow("plant device") << "Plants/Tree 1/Stem B" << false;
}

void TestSetupConfigureDetach::shownForSensorNetworkItems()
{
    QFETCH(QString, path);
    QFETCH(bool, shown);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // isVisible() is false for every child of a window that is not shown, so without this the rows
    // expecting false would prove nothing.
    dialog.show();
    // From a sensor-network item first, so a hidden row was shown before.
    treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), "Sensor Network/Gate"));
    treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), path));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("m_deviceDetachedAtLabel"));
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("m_deviceDetachedAtCheckBox"));
    auto *edit = dialog.findChild<QDateTimeEdit *>(QStringLiteral("m_deviceDetachedDateTimeEdit"));
    QVERIFY(label && box && edit);
    QCOMPARE(label->text(), QStringLiteral("Detached at:"));
    QCOMPARE(label->isVisible(), shown);
    QCOMPARE(box->isVisible(), shown);
    QCOMPARE(edit->isVisible(), shown);
    if (shown) {
        // The fixture's links are all attached.
        QVERIFY(!box->isChecked());
        QVERIFY(!edit->isEnabled());
    }
    // Selecting sends nothing.
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("PUT"), QStringList());
}

// Takes one node through detaching, a change of date and attaching again, and compares the three
// PUT bodies byte for byte. The node has an empty AttachedDateTime, so the earliest date allowed
// is the setup's start, 2024-01-01; the gateway in the next test has its own attachment date and
// shows the other case.
void TestSetupConfigureDetach::detachEditAndAttachAgain()
{
    SetupEditingFixture f;
    f.service.on("PUT", "SetupNodes", echoLink("SetupNodesPut"));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QTreeWidget *tree = treeOf(dialog);
    tree->setCurrentItem(itemAt(tree, "Sensor Network/Gate/Node1"));
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("m_deviceDetachedAtCheckBox"));
    auto *edit = dialog.findChild<QDateTimeEdit *>(QStringLiteral("m_deviceDetachedDateTimeEdit"));
    // The pointer is read again after each answer, so the test relies on the record keeping its
    // address while the store takes the answers in.
    SetupNode *node = f.store->setupNodes.setupNodeWithId(70);

    // The detachment cannot lie before the setup's start.
    QCOMPARE(edit->minimumDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // With the box unticked this only prepares a value. The click further down takes it over,
    // which is why the first PUT carries 2024-06-01 12:00:00.
    edit->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    QCOMPARE(f.service.requests().size(), 0);  // not detached yet: nothing to send

    // Each edit once the write before it is answered: each has its own PUT.
    box->click();
    QVERIFY(edit->isEnabled());
    // Checked before any waiting: the edit reaches the store at once, ahead of the service's
    // answer.
    QCOMPARE(node->DetachedDateTime, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    QVERIFY(settled(dialog));
    edit->setDateTime(QDateTime(QDate(2024, 6, 2), QTime(8, 30)));
    QVERIFY(settled(dialog));
    box->click();
    QVERIFY(!edit->isEnabled());
    // An attached link is held as an invalid date-time, which the PUT writes as an empty
    // attribute.
    QVERIFY(!node->DetachedDateTime.isValid());
    QVERIFY(settled(dialog));

    QString const url = QStringLiteral("SetupNodes?app_key=test-application-key&setup_id=3");
    QCOMPARE(f.sent("PUT"), QStringList({url, url, url}));
    // The expected body is split at the one value that changes. head ends with the opening quote
    // of DetachedDateTime and tail begins with the closing one, so head + tail is the body for an
    // attached link.
    QByteArray const head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupNodes><SetupNode Id=\"70\" SetupDeviceId=\"203\" "
                            "SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"";
    QByteArray const tail = "\"></SetupNode>\n</SetupNodes>";
    QList<QByteArray> bodies;
    for (FakeRequest const &r : f.service.requests())
        bodies.append(r.body);
    QCOMPARE(bodies, QList<QByteArray>({head + "2024-06-01 12:00:00" + tail, head + "2024-06-02 08:30:00" + tail,
                                        head + tail}));
    // The last answer, for the attached link, stands.
    QVERIFY(!node->DetachedDateTime.isValid());
    QVERIFY(!box->isChecked());
    QVERIFY(f.prompts.shown().isEmpty());
}

// Answers with a date the user did not choose, so that a value merely left over from the edit
// cannot pass for the confirmed one in the store, the page or the tree's bar.
void TestSetupConfigureDetach::confirmedDatesRefreshPageAndBar()
{
    SetupEditingFixture f;
    // The service sets its own detachment time.
    f.service.on("PUT", "SetupGateways", [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeResponse{200,
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><SetupGatewaysPut><SetupGateway Id=\"60\" "
                            "Error=\"0\" AttachedDateTime=\"2024-02-01 00:00:00\" DetachedDateTime=\"2024-07-01 00:00:00\">"
                            "</SetupGateway></SetupGatewaysPut></QuorvaneReply>",
                            {}};
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QTreeWidget *tree = treeOf(dialog);
    QTreeWidgetItem *gate = itemAt(tree, "Sensor Network/Gate");
    tree->setCurrentItem(gate);
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("m_deviceDetachedAtCheckBox"));
    auto *edit = dialog.findChild<QDateTimeEdit *>(QStringLiteral("m_deviceDetachedDateTimeEdit"));
    // Not before the gateway's own attachment.
    QCOMPARE(edit->minimumDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // No date is set first, so the PUT carries whatever the edit shows. The handler ignores the
    // request, and the test need not know that value.
    box->click();
    QVERIFY(settled(dialog));
    QCOMPARE(f.service.requests().size(), 1);

    QDateTime const july(QDate(2024, 7, 1), QTime(0, 0));
    QCOMPARE(f.store->setupGateways.setupGatewayWithId(60)->DetachedDateTime, july);
    QVERIFY(box->isChecked());
    QCOMPARE(edit->dateTime(), july);
    // The cast gives null both for an empty second column and for a widget of another type, so the
    // check below covers the two cases.
    auto *bar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(gate, 1));
    QVERIFY(bar);
    QCOMPARE(bar->rangeTill, july);
    // The refill sent nothing more.
    QCOMPARE(f.service.requests().size(), 1);
}

// Refused as an Error attribute on the link, or as a 403 with an Error
// element and no link: the same end.
void TestSetupConfigureDetach::refusedDetachToldAndNotKept_data()
{
    // Both rows must end with one prompt, an unticked box and an attached link; of the values
    // checked, only the prompt's title differs.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::newRow("Error attribute") << 200
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><SetupGatewaysPut>"
                      "<SetupGateway Id=\"60\" Error=\"1\"></SetupGateway></SetupGatewaysPut></QuorvaneReply>")
        << "Change not saved";
    QTest::newRow("403 and Error element") << 403
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>"
                      "<Error Message=\"Not yours\" Path=\"/SetupGateways\"></Error></QuorvaneReply>")
        << "Quorvane Webservice Error";
}

void TestSetupConfigureDetach::refusedDetachToldAndNotKept()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    SetupEditingFixture f;
    f.service.on("PUT", "SetupGateways", [=](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeResponse{status, body, {}};
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QTreeWidget *tree = treeOf(dialog);
    tree->setCurrentItem(itemAt(tree, "Sensor Network/Gate"));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("m_deviceDetachedAtLabel"));
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("m_deviceDetachedAtCheckBox"));
    // The node test shows that a tick changes the store before the answer comes, so the checks
    // below are about a change being taken back.
    box->click();
    QVERIFY(settled(dialog));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, title);
    // The mark stays on the label although the box has gone back, so the page still tells that the
    // last change failed.
    QCOMPARE(label->text(), QStringLiteral("Detached at: (not saved)"));
    // The store keeps the link as the service has it: attached.
    QVERIFY(!f.store->setupGateways.setupGatewayWithId(60)->DetachedDateTime.isValid());
    QVERIFY(!box->isChecked());
}

// Saves a picture of the page beside the fully expanded tree; the one thing it checks itself is
// that the window gets exposed.
void TestSetupConfigureDetach::render()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    treeOf(dialog)->expandAll();
    treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), "Sensor Network/Gate/Node1"));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    savePng(&dialog, QStringLiteral("setupconfigure_sensornetwork_page"));
}

// Each page at the dialog's own size: every row's fields and the Id label fit.
void TestSetupConfigureDetach::renderPages()
{
    SetupEditingFixture f;
    // Device 100 is Stem B, the first shot. A longitude of -179.5 needs a sign and three whole
    // digits, so the location row is measured close to its widest.
    f.store->devices.deviceWithId(100)->LocationLatitude = 52.0116;
    f.store->devices.deviceWithId(100)->LocationLongitude = -179.5;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // page names the widget that has to be visible for the item, so a selection that opens another
    // page fails as well.
    struct Shot { char const *path; char const *name; char const *page; };
    for (Shot const shot : {Shot{"Devices/Sensors/Stem B", "setupconfigure_device_page", "m_deviceWidget"},
                            Shot{"Devices/Sensors/Combo", "setupconfigure_combined_page", "m_deviceWidget"},
                            Shot{"Sensor Network/Gate", "setupconfigure_gateway_page", "m_deviceWidget"},
                            Shot{"Plants/Tree 1", "setupconfigure_plant_page", "m_plantWidget"},
                            Shot{"Models/Water model", "setupconfigure_model_page", "m_modelWidget"}}) {
        treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), QString::fromLatin1(shot.path)));
        // Lets the event loop lay out the new page before its picture is taken and its sizes are
        // read.
        QTest::qWait(50);
        savePng(&dialog, QString::fromLatin1(shot.name));
        auto *page = dialog.findChild<QWidget *>(QString::fromLatin1(shot.page));
        QVERIFY(page->isVisible());
        // The page leaves the tree a fair part of the window, so the splitter
        // keeps both; whole numbers in the location row take their room.
        int const pageWidth = page->minimumSizeHint().width();
        // Two limits apply: the page may ask for at most 600 pixels, and the page and tree
        // minimums together must stay below the dialog's width. With a page of 500 and a tree of
        // 200, the dialog has to be at least 701 wide.
        QVERIFY2(pageWidth <= 600 && pageWidth + treeOf(dialog)->minimumSizeHint().width() < dialog.width(),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(shot.name)).arg(pageWidth)));
        // A location such as 52.011600 or -180.000000 shows whole: no number
        // box is narrower than its longest text and its arrows.
        for (QAbstractSpinBox *box : page->findChildren<QAbstractSpinBox *>()) {
            // A hidden box need not have been laid out, so its width would say nothing.
            if (!box->isVisible())
                continue;
            QVERIFY2(box->width() >= box->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1 on %2: %3 < %4")
                                    .arg(box->objectName(), QLatin1String(shot.name))
                                    .arg(box->width())
                                    .arg(box->minimumSizeHint().width())));
        }
    }
}

// The Q_OBJECT class is declared in this source file and not in a header, so its moc output has to
// be included after it.
QTEST_MAIN(TestSetupConfigureDetach)
#include "test_setupconfiguredetach.moc"
