/*
 * Drives the equation page through typing, input changes and faulty replies, and checks what
 * reaches the service and what the page shows. The fixture registers a handler that looks up each
 * equation in a table of prepared answers and notes it as checked. Opening the editor sends a
 * check at once, so answers, faults, time limits and prompt handlers have to be set before open().
 * Tests then wait for a number of checks and compare the Ok button, the status text, the unit
 * field and the record. Typed edits are checked only after a 500 ms pause, which several waits are
 * tuned to.
 */
#include "editorfixture.h"

#include "devicetransformationequation.h"
#include "servicecall.h"
#include "stallwatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// The equation page against the fake service: the check's request, its
// delay, the verdicts and what the editor does with late or broken replies.
class TestEquationCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths to separate locations, so that the user's own settings and
    // data are not touched.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QStandardPaths::setTestModeEnabled(true);
    }
    // Tests that shorten the requests' time limit give it back.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void requestBody();
    void burstSendsOneCheck();
    void verdicts_data();
    void verdicts();
    void staleReplyIgnored();
    void inputChangeChecksAgain();
    void failedReplies_data();
    void failedReplies();
    void errorBesideVerdict();
    void errorBesideVerdictShownOnce();
    void replyWaitsForOpenBox();
    void largeVerdictReplyKeepsTheWindowResponding_data();
    void largeVerdictReplyKeepsTheWindowResponding();
};

namespace {

// Names the service call in three places: registering the handler, finding its requests and, with
// ".*" in front, choosing the requests a fault applies to.
const QString validator = QStringLiteral("DeviceTransformationEquationValidator");

// The service's answers by equation text; others are refused without text.
struct Checker
{
    // Keyed by the plain equation, after the escaping has been undone. It is read at each request,
    // so tests may add or replace answers after install().
    QMap<QString, QByteArray> answers;
    QStringList checked;  // equations in arrival order
    QByteArray wrapper = "DeviceTransformationEquationValidatorPost";

    // The handler keeps a pointer to this object, so a Checker must stay at its address for as
    // long as the service can receive requests.
    void install(FakeService &service)
    {
        service.on("POST", validator, [this](FakeRequest const &request, QRegularExpressionMatch const &) {
            // Stopping at the next quote is enough, because quotes inside the equation are sent as
            // &quot;. The captured text is then decoded, so that it matches the keys of the table.
            const QRegularExpression equation(QStringLiteral("Equation=\"([^\"]*)\""));
            const QString text = Xml::xmlStringToString(equation.match(QString::fromUtf8(request.body)).captured(1));
            checked.append(text);
            const QByteArray element =
                answers.value(text, QByteArrayLiteral("<TransformationEquationValidator Valid=\"0\"/>"));
            return FakeService::ok(FakeService::reply(QString::fromLatin1(wrapper), element));
        });
    }
};

// The dialog is declared last and so destroyed first, before the checker and the base fixture that
// it works with.
struct EquationEditor : EditorFixture
{
    Checker checker;
    // What the editor is opened on. Tests read its equation and the unit of its channel 0 to see
    // what the page has stored.
    DeviceTransformationEquation *record = nullptr;
    std::unique_ptr<DeviceTransformationDialog> dialog;

    // Prepares one accepted and one refused equation and a device with two channels. Their units
    // differ from each other and from the µm of the accepted verdict, so a unit on the page shows
    // where it came from: mm or l.h^-1 from the input, µm from the service.
    explicit EquationEditor(QString const &equation = QString())
    {
        checker.answers.insert(QStringLiteral("x*2"),
                               "<TransformationEquationValidator Valid=\"1\" Unit=\"µm\" Error=\"\"/>");
        checker.answers.insert(QStringLiteral("x+"),
                               "<TransformationEquationValidator Valid=\"0\" Unit=\"\" Error=\"Unexpected end\"/>");
        checker.install(service);
        addAllKinds();
        addDeviceType(10);
        addDevice(7, 10);
        addChannel(101, 10, QStringLiteral("Diameter"), QStringLiteral("mm"));
        addChannel(102, 10, QStringLiteral("Flow"), QStringLiteral("l.h^-1"));
        record = copy<DeviceTransformationEquation>(3, 7);
        record->Equation = equation;
    }
    void open() { dialog = editor(record); }
    QPushButton *ok() { return widget<QPushButton>(dialog.get(), "m_okPushButton"); }
    QString status() { return widget<QLabel>(dialog.get(), "m_equationErrorMessageLabel")->text(); }
    QString unit() { return widget<QLineEdit>(dialog.get(), "m_unitLineEdit")->text(); }
    QLineEdit *field() { return widget<QLineEdit>(dialog.get(), "m_equationEquationLineEdit"); }
    // Waits until the service has answered n checks and the editor read them.
    bool waitChecks(int n)
    {
        // Here n counts all checks since the fixture was made, not further ones. A check is noted
        // when the handler runs, before its reply has reached the editor, hence the extra 100 ms.
        // After 5 seconds without enough checks the result is false.
        const bool arrived = QTest::qWaitFor([&] { return checker.checked.size() >= n; }, 5000);
        QTest::qWait(100);
        return arrived;
    }
    // Enters the text key by key, so the page sees a series of edits, not one. Typing the text
    // that is already there counts as an edit too, because the field is cleared first.
    void type(QString const &text)
    {
        field()->clear();
        QTest::keyClicks(field(), text);
    }
};

} // namespace

void TestEquationCheck::requestBody()
{
    // Holds the characters that need escaping: angle brackets, quotes, an ampersand, a percent
    // sign and a line break.
    EquationEditor e(QStringLiteral("a<\"b\"> & 5%\nc"));
    e.open();
    QVERIFY(e.waitChecks(1));
    QList<FakeRequest> const requests = e.service.requestsTo(validator);
    QCOMPARE(requests.size(), 1);
    FakeRequest const &r = requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.queryValue(QStringLiteral("app_key")), QStringLiteral("test-application-key"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
    QString user, password;
    QVERIFY(r.basicCredentials(&user, &password));
    QCOMPARE(user, QStringLiteral("tester"));
    QCOMPARE(password, QStringLiteral("secret"));
    // The body is compared as a whole, so attribute order matters too. The XML characters become
    // entities, while % turns into ;perc; and the line break into ;nl;. The first channel, 101, is
    // the input, and both transformation ids are -1.
    QCOMPARE(QString::fromUtf8(r.body),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TransformationEquation "
                            "Equation=\"a&lt;&quot;b&quot;&gt; &amp; 5;perc;;nl;c\" DeviceId=\"7\" "
                            "ChannelDeviceId=\"7\" ChannelDeviceChannelId=\"101\" "
                            "ChannelDeviceTransformationId=\"-1\" ChannelDeviceTransformationChannelId=\"-1\">"
                            "</TransformationEquation>"));
    QVERIFY(!r.headers.contains("x-request-id"));
}

void TestEquationCheck::burstSendsOneCheck()
{
    EquationEditor e;
    e.open();
    // A new equation: checked at once although empty; Ok waits.
    QVERIFY(e.waitChecks(1));
    QCOMPARE(e.checker.checked, QStringList{QString()});
    QVERIFY(!e.ok()->isEnabled());
    e.type(QStringLiteral("x*"));
    QTest::qWait(200);
    // Typed 200 ms after the previous key, within the delay, so it must restart the wait and not
    // add a second check.
    QTest::keyClicks(e.field(), QStringLiteral("2"));
    QCOMPARE(e.status(), QStringLiteral("Validating equation"));
    QVERIFY(!e.ok()->isEnabled());
    QCOMPARE(e.record->Equation, QString());  // stored when the delay ends
    // By now 550 ms have passed since "x*" but only 350 ms since "2". A delay counted from the
    // first keys would already have sent a check.
    QTest::qWait(350);
    QCOMPARE(e.checker.checked.size(), 1);  // 500 ms after the last key only
    QVERIFY(e.waitChecks(2));
    QCOMPARE(e.checker.checked, (QStringList{QString(), QStringLiteral("x*2")}));
    QCOMPARE(e.record->Equation, QStringLiteral("x*2"));
    QVERIFY(e.ok()->isEnabled());
    // Longer than the 500 ms delay, so a check still pending from an earlier key would show up
    // here as a third one.
    QTest::qWait(600);
    QCOMPARE(e.checker.checked.size(), 2);
}

void TestEquationCheck::verdicts_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("unit");
    QTest::newRow("valid") << QByteArray("<TransformationEquationValidator Valid=\"1\" Unit=\"µm\"/>") << true << ""
                           << "µm";
    // Valid is not limited to 1: a 2 is accepted as well. The unit has its escaping undone, so
    // mm;perc; is shown as mm%.
    QTest::newRow("valid, escaped unit")
        << QByteArray("<TransformationEquationValidator Valid=\"2\" Unit=\"mm;perc;\"/>") << true << "" << "mm%";
    // Unlike the unit, the error text is shown just as it arrives, with ;perc; left in it.
    QTest::newRow("refused with text")
        << QByteArray("<TransformationEquationValidator Valid=\"0\" Error=\"Unknown ;perc;\"/>") << false
        << "Unknown ;perc;" << "";
    QTest::newRow("refused without text") << QByteArray("<TransformationEquationValidator Valid=\"0\"/>") << false
                                          << "Problem validating the equation" << "";
    // Without Valid the equation counts as refused, and the unit sent along is dropped: the field
    // ends up empty, not at mm.
    QTest::newRow("no Valid") << QByteArray("<TransformationEquationValidator Unit=\"mm\"/>") << false
                              << "Problem validating the equation" << "";
    // The word true is not taken as a yes, so this is refused like a 0.
    QTest::newRow("Valid true") << QByteArray("<TransformationEquationValidator Valid=\"true\" Unit=\"mm\"/>")
                                << false << "Problem validating the equation" << "";
    // The verdict is found below another element too, not just directly inside the reply's
    // wrapper.
    QTest::newRow("nested deeper")
        << QByteArray("<Outer><TransformationEquationValidator Valid=\"1\" Unit=\"K\"/></Outer>") << true << ""
        << "K";
}

void TestEquationCheck::verdicts()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, accepted);
    QFETCH(QString, status);
    QFETCH(QString, unit);
    EquationEditor e(QStringLiteral("y"));
    e.checker.answers.insert(QStringLiteral("y"), element);
    e.open();
    QCOMPARE(e.unit(), QStringLiteral("mm"));  // the input's, until a verdict
    QVERIFY(e.waitChecks(1));
    QCOMPARE(e.ok()->isEnabled(), accepted);
    QCOMPARE(e.status(), status);
    QCOMPARE(e.unit(), unit);
    // The record follows the field in both outcomes, so a refusal also empties the stored unit.
    QCOMPARE(e.record->channel(0)->Unit, unit);
}

void TestEquationCheck::staleReplyIgnored()
{
    EquationEditor e(QStringLiteral("x+"));
    // The opening's check (refused) comes back after the one for the edit.
    FakeFault slow;
    // Holds back a single request by 1500 ms. The check for the edit starts about 500 ms after the
    // last key and is answered without delay, so it overtakes the first one.
    slow.kind = FakeFault::Delay;
    slow.delayMs = 1500;
    slow.times = 1;
    e.service.setFault(QStringLiteral(".*") + validator, slow);
    e.open();
    e.type(QStringLiteral("x*2"));
    QVERIFY(QTest::qWaitFor([&] { return e.ok()->isEnabled(); }, 5000));
    QCOMPARE(e.unit(), QStringLiteral("µm"));
    QVERIFY(e.waitChecks(2));
    // Outlasts the 1500 ms delay, so the old refusal has arrived before the state is compared
    // again.
    QTest::qWait(1700);
    // The late refusal answered an older check: the verdict stands.
    QVERIFY(e.ok()->isEnabled());
    QCOMPARE(e.status(), QString());
    QCOMPARE(e.record->channel(0)->Unit, QStringLiteral("µm"));
}

// The equation stays the same and only the input channel changes, which must be enough to make the
// earlier verdict void.
void TestEquationCheck::inputChangeChecksAgain()
{
    EquationEditor e(QStringLiteral("x*2"));
    e.open();
    QVERIFY(e.waitChecks(1));
    QVERIFY(e.ok()->isEnabled());
    e.widget<QComboBox>(e.dialog.get(), "m_equationChannelComboBox")->setCurrentIndex(1);
    // No waiting here: choosing another input has to switch Ok off at once, and the unit falls
    // back to that of the new channel until the next verdict.
    QVERIFY(!e.ok()->isEnabled());
    QCOMPARE(e.status(), QStringLiteral("Validating equation"));
    QCOMPARE(e.unit(), QStringLiteral("l.h^-1"));
    QVERIFY(e.waitChecks(2));
    // The new check must name the newly chosen channel, 102, and not the one the editor was opened
    // with.
    QVERIFY(QString::fromUtf8(e.service.requestsTo(validator).last().body)
                .contains(QStringLiteral("ChannelDeviceChannelId=\"102\"")));
    QVERIFY(e.ok()->isEnabled());
    QCOMPARE(e.unit(), QStringLiteral("µm"));
}

void TestEquationCheck::failedReplies_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("server error") << int(FakeFault::ServerError);
    QTest::newRow("not XML") << int(FakeFault::NotXml);
    QTest::newRow("truncated") << int(FakeFault::Truncate);
    QTest::newRow("connection closed") << int(FakeFault::CloseMidBody);
    // Nothing comes back in this case, so only the shortened time limit can end the wait.
    QTest::newRow("never answered") << int(FakeFault::NeverAnswer);
}

void TestEquationCheck::failedReplies()
{
    QFETCH(int, fault);
    // Must be set before the editor opens and sends its check. At 400 ms an unanswered request
    // ends well within the 3 seconds allowed below.
    ServiceCall::setTransferTimeoutForTests(400);
    EquationEditor e(QStringLiteral("x*2"));
    FakeFault f;
    // The column holds an int, so the value is turned back into the enum here.
    f.kind = FakeFault::Kind(fault);
    e.service.setFault(QStringLiteral(".*") + validator, f);
    e.open();
    // No verdict comes: the page stops waiting and says so; Ok stays off as
    // for an equation the service did not accept.
    QVERIFY(QTest::qWaitFor([&] { return e.status() != QLatin1String("Validating equation"); }, 3000));
    // Only the beginning is compared, which leaves room for details that differ with the kind of
    // failure.
    QVERIFY2(e.status().startsWith(QLatin1String("Problem validating the equation")), qPrintable(e.status()));
    QVERIFY(!e.ok()->isEnabled());
    // The next edit checks again.
    e.service.clearFaults();
    e.type(QStringLiteral("x*2"));
    QVERIFY(QTest::qWaitFor([&] { return e.ok()->isEnabled(); }, 5000));
    QCOMPARE(e.status(), QString());
}

void TestEquationCheck::errorBesideVerdict()
{
    // The reply carries an error element and a valid verdict together. The error has to be shown
    // first, and the verdict is applied only when the box has been closed.
    EquationEditor e(QStringLiteral("z"));
    e.checker.answers.insert(QStringLiteral("z"),
                             FakeService::errorElement(QStringLiteral("Slow down"), QStringLiteral("/Validator")) +
                                 "<TransformationEquationValidator Valid=\"1\" Unit=\"s\"/>");
    Prompt::Script &prompts = e.prompts;
    // While the box is open the page still waits for the verdict.
    bool okWhileOpen = true;
    QString statusWhileOpen;
    QString unitWhileOpen;
    prompts.answer(QMessageBox::Ok);
    QString textShown;
    // Called in place of the message box, so the page can be inspected at the moment a user would
    // be reading it. The value returned is the button pressed.
    Prompt::setAnswerer([&](Prompt::Shown const &shown) -> int {
        okWhileOpen = e.ok()->isEnabled();
        statusWhileOpen = e.status();
        unitWhileOpen = e.unit();
        textShown = shown.text;
        return int(QMessageBox::Ok);
    });
    e.open();
    QVERIFY(e.waitChecks(1));
    // The handler refers to local variables, so it is taken out once the check is done.
    Prompt::setAnswerer({});
    // The box joins the error's message and its path, with the path on a second line in the form
    // (@ path).
    QCOMPARE(textShown, QStringLiteral("Slow down\n(@ /Validator)"));
    QVERIFY(!okWhileOpen);
    QCOMPARE(statusWhileOpen, QStringLiteral("Validating equation"));
    // The verdict's unit comes after the box.
    QVERIFY(unitWhileOpen != QStringLiteral("s"));
    QVERIFY(e.ok()->isEnabled());
    QCOMPARE(e.status(), QString());
    QCOMPARE(e.unit(), QStringLiteral("s"));
}

// Sends the same reply as the test before, but leaves the answering to the script, which records
// every box with its kind, title and text. One reply must give exactly one box.
void TestEquationCheck::errorBesideVerdictShownOnce()
{
    EquationEditor e(QStringLiteral("z"));
    e.checker.answers.insert(QStringLiteral("z"),
                             FakeService::errorElement(QStringLiteral("Slow down"), QStringLiteral("/Validator")) +
                                 "<TransformationEquationValidator Valid=\"1\" Unit=\"s\"/>");
    Prompt::Script &prompts = e.prompts;
    prompts.answer(QMessageBox::Ok);
    e.open();
    QVERIFY(e.waitChecks(1));
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().at(0).kind, Prompt::Kind::Critical);
    QCOMPARE(prompts.shown().at(0).title, QStringLiteral("Quorvane Webservice Error"));
    QCOMPARE(prompts.shown().at(0).text, QStringLiteral("Slow down\n(@ /Validator)"));
    QVERIFY(e.ok()->isEnabled());
    QCOMPARE(e.unit(), QStringLiteral("s"));
}

// The reply to z opens a box, and x*2 is typed and checked while it is open. Ok must stay off
// until the box is closed. After that the refusal of z is outdated, and the verdict on x*2
// decides.
void TestEquationCheck::replyWaitsForOpenBox()
{
    EquationEditor e(QStringLiteral("z"));
    e.checker.answers.insert(QStringLiteral("z"),
                             FakeService::errorElement(QStringLiteral("Busy"), QStringLiteral("/Validator")) +
                                 "<TransformationEquationValidator Valid=\"0\"/>");
    bool okWhileOpen = true;
    bool secondArrived = false;
    int boxes = 0;
    // While the box is open the user edits and the next verdict comes in.
    Prompt::setAnswerer([&](Prompt::Shown const &) {
        ++boxes;
        e.type(QStringLiteral("x*2"));
        // Waiting here runs the event loop while the handling of the first reply is still under
        // way, which is how the second check can go out and be answered. The 300 ms that follow
        // let its reply reach the editor.
        secondArrived = QTest::qWaitFor([&] { return e.checker.checked.size() >= 2; }, 5000);
        QTest::qWait(300);
        okWhileOpen = e.ok()->isEnabled();
        return int(QMessageBox::Ok);
    });
    e.open();
    // The limit of 8 seconds exceeds the 5.3 seconds that the handler itself may take. Counting
    // boxes shows that the second reply opened none.
    QVERIFY(QTest::qWaitFor([&] { return boxes == 1 && e.ok()->isEnabled(); }, 8000));
    Prompt::setAnswerer({});
    QVERIFY(secondArrived);
    QVERIFY(!okWhileOpen);
    QCOMPARE(e.checker.checked, (QStringList{"z", "x*2"}));
    QCOMPARE(e.unit(), QStringLiteral("µm"));
}

void TestEquationCheck::largeVerdictReplyKeepsTheWindowResponding_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("read") << false;
    QTest::newRow("closed while it is read") << true;
}

// A verdict after 3,000,000 elements of no use (60 MB): the editor goes on
// meanwhile (the reply was read at once), then takes the verdict; closed
// while the reply is read, it goes without a trace.
void TestEquationCheck::largeVerdictReplyKeepsTheWindowResponding()
{
    QFETCH(bool, closed);
    EquationEditor e(QStringLiteral("y"));
    // The verdict comes last, so all the other elements have to be read before it is found.
    e.checker.answers.insert(QStringLiteral("y"), FakeService::unknownElements(3000000)
                                                      + "<TransformationEquationValidator Valid=\"1\" Unit=\"K\"/>");
    // Started before the editor opens, so the measurement covers sending the check, reading the
    // reply and, in the second row, closing the window.
    StallWatch watch;
    e.open();
    QVERIFY(QTest::qWaitFor([&] { return e.checker.checked.size() >= 1; }, 30000));
    if (closed) {
        // Closed once the answer is being read.
        QVERIFY(QTest::qWaitFor([&] { return !e.dialog->isEnabled(); }, 30000));
        // Destroys the editor in the middle of reading. The wait after it keeps the event loop
        // running, so that anything still on its way to the destroyed dialog would be delivered
        // within this test.
        e.dialog.reset();
        QTest::qWait(300);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(e.unit(), QStringLiteral("K"), 30000);
        QVERIFY(e.ok()->isEnabled());
        QCOMPARE(e.status(), QString());
        QCOMPARE(e.record->channel(0)->Unit, QStringLiteral("K"));
        // The dialog is disabled while the reply is read and must be usable again once the verdict
        // is in.
        QVERIFY(e.dialog->isEnabled());
    }
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("a verdict after 60 MB: longest busy %1 ms").arg(busy);
    // Limits the longest single stretch without a response to one second, however long the whole
    // reading takes.
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

QTEST_MAIN(TestEquationCheck)
#include "test_equationcheck.moc"
