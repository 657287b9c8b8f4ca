/*
 * Drives the support dialog by clicks and keys against a fake service and checks both ends: the
 * request that arrives there and the message boxes the user would see. Each test builds a Fixture,
 * which holds the service, the login, the store and the recorded prompts, and then opens a dialog
 * on that store. A canned reply has to be set before Send is pressed. Requests and replies pass
 * through the event loop, so a test waits for a signal, a prompt or a debug line before it
 * compares anything.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "fakeservice.h"
#include "prompt.h"
#include "render.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "stallwatch.h"
#include "supportdialog.h"
#include "testca.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

ClientConfig testConfig()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("test-application-key");
    // The text has 17 characters, so 15 fill bytes bring it to 32 before it is encoded as Base64.
    // A change to the text keeps the length as long as it stays within 32 characters.
    QByteArray pass("support-test-pass");
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}

// The "demo" organisation of the fake service, logged in as "tester", with a
// store that loads nothing: its user and setup are put in by hand.
struct Fixture
{
    // The order of the members matters: they are destroyed from the last to the first, so the
    // store goes before the authentication it was given a pointer to, and the service goes last.
    FakeService service;
    Authentication authentication{testConfig()};
    std::unique_ptr<SettingsDialog> store;
    Prompt::Script prompts;

    Fixture()
    {
        QVERIFY(service.listen());
        FakeUser user;
        user.email = QStringLiteral("tester@example.org");
        user.username = QStringLiteral("tester");
        user.password = QStringLiteral("secret");
        service.users.append(user);
        authentication.organisationBaseUrl = service.organisationBaseUrl();
        authentication.organisationShortName = service.shortName;
        authentication.username = QStringLiteral("tester");
        QVERIFY(authentication.setPassword(QStringLiteral("secret")));
        authentication.appKey = service.applicationKey;
        authentication.supportEmail = QStringLiteral("help@demo.example");
        // Made only now, when the login is complete and the service is listening, because it takes
        // both the authentication and the central URL of the service.
        store = std::make_unique<SettingsDialog>(nullptr, &authentication, service.centralUrl(), false);
        // The username has to equal authentication.username: the dialog finds the name and the
        // e-mail address of the user by it. fieldsMissing() breaks this match on purpose.
        User *u = store->users.add(3, QStringLiteral("tester"));
        u->FirstName = QStringLiteral("Ada");
        u->LastName = QStringLiteral("Grower");
        u->Email = QStringLiteral("ada@example.org");
        // Id 7 is the one the tests hand to the dialog as the current setup, and the one they
        // expect back as SetupId in the request.
        store->setups.add(7, QStringLiteral("Greenhouse 2"));
    }

    // Sets what the service answers to a posted support request. The handler keeps its own copies
    // of body and status, since it runs later, when the request comes in and the caller's
    // temporaries are gone.
    void answer(QByteArray body, int status = 200)
    {
        service.on("POST", QStringLiteral("SupportRequest"),
                   [body, status](FakeRequest const &, QRegularExpressionMatch const &) {
                       return FakeResponse{status, body, {}};
                   });
    }
};

// Looks through the whole tree below the parent, for the type as well as the name: a widget with
// the right name but another class gives null too. The warning tells which name was not found, as
// the callers use the pointer at once.
template<class T>
T *child(QObject *parent, char const *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// The content is XML markup that goes inside the reply element, so several elements can simply be
// joined, as the "error then success" row does.
QByteArray supportReply(QByteArray const &content)
{
    return FakeService::reply(QStringLiteral("SupportRequestPost"), content);
}

// These texts are compared letter for letter with what the dialog shows, spelling included. The
// address in them is the supportEmail set in Fixture, so the two have to change together.
const char *const successText =
    "Your support request was succesfully submitted to: help@demo.example\nA copy was also sent to your email "
    "address.\n\nThe support team will respond to your request as soon as possible.";
// The request may have gone through: the copy in the mail tells.
const char *const unconfirmedText =
    "The service did not confirm your support request; it may have received it. Look for its copy in your e-mail "
    "before you send it again, or send your question directly to: help@demo.example";
// For a reply in which the service itself reports failure, with Error="1"; a reply that leaves the
// outcome open gets the text above instead.
const char *const problemText =
    "There was a problem sending your support request.\n\nPlease try again or send your question directly to: "
    "help@demo.example\n\nSorry for the inconvenience.";

}

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and its namesake then runs once for each row, with a new Fixture each time.
class TestSupportDialog : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void defaults();
    void fieldsFromStore();
    void fieldsMissing();
    void topics();
    void request_data();
    void request();
    void twoSends();
    void replies_data();
    void replies();
    void noAnswer_data();
    void noAnswer();
    void largeReplyKeepsTheWindowResponding_data();
    void largeReplyKeepsTheWindowResponding();
    void neverSent();
    void untrustedCertificate();
    void cancelAndEscapeReject();
    void render();
};

// The names are the object names in the form, which the other tests use to find the widgets as
// well; renaming one there breaks the lookup here.
void TestSupportDialog::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("heading") << "label" << "Need support? Select one of the options below.";
    QTest::newRow("offline") << "m_offlineRadioButton" << "The measurements appear offline";
    QTest::newRow("strange") << "m_strangeRadioButton" << "The measurements look strange";
    QTest::newRow("question") << "m_questionRadioButton" << "I have another question";
    QTest::newRow("name label") << "label_2" << "Your name";
    QTest::newRow("email label") << "label_3" << "Your email address";
    QTest::newRow("setup label") << "label_4" << "Current setup";
    QTest::newRow("send") << "m_sendPushButton" << "Send";
    QTest::newRow("cancel") << "m_cancelPushButton" << "Cancel";
}

void TestSupportDialog::form()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Fixture f;
    SupportDialog dialog(nullptr, 7, f.store.get());
    QWidget *widget = dialog.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Reading the text as a property lets one check serve labels, radio buttons and push buttons
    // without a cast to each class.
    QCOMPARE(widget->property("text").toString(), text);
}

void TestSupportDialog::defaults()
{
    Fixture f;
    SupportDialog dialog(nullptr, 7, f.store.get());
    QCOMPARE(dialog.objectName(), QStringLiteral("SupportDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Contact support"));
    // Taken before the dialog is shown, so this is the size the dialog gives itself and not one a
    // window manager chose.
    QCOMPARE(dialog.size(), QSize(445, 360));
    QVERIFY(child<QRadioButton>(&dialog, "m_offlineRadioButton")->isChecked());
    auto *question = child<QPlainTextEdit>(&dialog, "m_questionPlainTextEdit");
    // The offline topic is chosen at the start, so the question box is off while Send is already
    // on.
    QVERIFY(!question->isEnabled());
    QCOMPARE(question->placeholderText(), QStringLiteral("Type your question here"));
    QVERIFY(child<QPushButton>(&dialog, "m_sendPushButton")->isEnabled());
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // Send or Cancel from another widget.
    QVERIFY(!child<QPushButton>(&dialog, "m_sendPushButton")->autoDefault());
    QVERIFY(!child<QPushButton>(&dialog, "m_cancelPushButton")->autoDefault());
    // The user cannot edit these three. They only show what the store knows; of them the request
    // carries just the setup, and that by its id.
    for (char const *name : {"m_nameLineEdit", "m_emailLineEdit", "m_setupLineEdit"})
        QVERIFY(child<QLineEdit>(&dialog, name)->isReadOnly());
    for (char const *name : {"label_2", "label_3", "label_4"})
        QCOMPARE(child<QLabel>(&dialog, name)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(child<QLabel>(&dialog, "label")->alignment(), Qt::AlignCenter);
}

void TestSupportDialog::fieldsFromStore()
{
    Fixture f;
    SupportDialog dialog(nullptr, 7, f.store.get());
    // The store keeps first and last name apart; the dialog joins them with a blank, so Ada and
    // Grower become "Ada Grower".
    QCOMPARE(child<QLineEdit>(&dialog, "m_nameLineEdit")->text(), QStringLiteral("Ada Grower"));
    QCOMPARE(child<QLineEdit>(&dialog, "m_emailLineEdit")->text(), QStringLiteral("ada@example.org"));
    QCOMPARE(child<QLineEdit>(&dialog, "m_setupLineEdit")->text(), QStringLiteral("Greenhouse 2"));
}

void TestSupportDialog::fieldsMissing()
{
    // No such user and no current setup: the fields stay empty and the
    // request still goes out, with -1 as the setup.
    Fixture f;
    f.authentication.username = QStringLiteral("nobody");
    // The user of the service is renamed along with the login so that the credentials still match.
    // Only the store still knows him as "tester", which is what leaves the fields empty.
    f.service.users.first().username = QStringLiteral("nobody");
    f.answer(supportReply("<SupportRequest Error=\"0\"/>"));
    SupportDialog dialog(nullptr, -1, f.store.get());
    for (char const *name : {"m_nameLineEdit", "m_emailLineEdit", "m_setupLineEdit"})
        QCOMPARE(child<QLineEdit>(&dialog, name)->text(), QString());
    dialog.show();
    // The spy has to exist before the click, or a request that arrives early would be missed and
    // the wait would run out.
    QSignalSpy received(&f.service, &FakeService::requestReceived);
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    QVERIFY(received.wait(5000));
    QCOMPARE(f.service.requests().last().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SupportRequest Question=\"The measurements "
                        "appear offline\" SetupId=\"-1\"></SupportRequest>"));
}

// Follows the two rules for the buttons: a fixed topic turns the question box off and Send on,
// while the question topic turns the box on and leaves Send off until the text changes to
// something that is not empty.
void TestSupportDialog::topics()
{
    Fixture f;
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();
    auto *send = child<QPushButton>(&dialog, "m_sendPushButton");
    auto *text = child<QPlainTextEdit>(&dialog, "m_questionPlainTextEdit");

    QTest::mouseClick(child<QRadioButton>(&dialog, "m_questionRadioButton"), Qt::LeftButton);
    QVERIFY(text->isEnabled());
    QVERIFY(!send->isEnabled());

    QTest::keyClick(text, Qt::Key_A);
    QVERIFY(send->isEnabled());
    QTest::keyClick(text, Qt::Key_Backspace);
    QVERIFY(!send->isEnabled());
    // Blanks count as text.
    QTest::keyClick(text, Qt::Key_Space);
    QVERIFY(send->isEnabled());

    QTest::mouseClick(child<QRadioButton>(&dialog, "m_strangeRadioButton"), Qt::LeftButton);
    QVERIFY(!text->isEnabled());
    QVERIFY(send->isEnabled());
    // Changing the topic only disables the box; what was typed is kept.
    QCOMPARE(text->toPlainText(), QStringLiteral(" "));

    // Back to the question: Send is off even though the box holds text.
    QTest::mouseClick(child<QRadioButton>(&dialog, "m_questionRadioButton"), Qt::LeftButton);
    QVERIFY(!send->isEnabled());
    QCOMPARE(text->toPlainText(), QStringLiteral(" "));

    // A fixed topic needs no text, so Send comes back on whatever the box holds.
    QTest::mouseClick(child<QRadioButton>(&dialog, "m_offlineRadioButton"), Qt::LeftButton);
    QVERIFY(!text->isEnabled());
    QVERIFY(send->isEnabled());
}

// The column "typed" is what goes into the question box, empty for none, and "question" is the
// exact run of bytes expected in the Question attribute.
void TestSupportDialog::request_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("question");
    QTest::newRow("offline") << "m_offlineRadioButton" << "" << QByteArray("The measurements appear offline");
    QTest::newRow("strange") << "m_strangeRadioButton" << "" << QByteArray("The measurements look strange");
    QTest::newRow("own question, escaped")
        << "m_questionRadioButton" << "Is \"A&B\" <ok>?\nIt's 50% \u00e9t\u00e9"
        << QByteArray("Is &quot;A&amp;B&quot; &lt;ok&gt;?;nl;It&apos;s 50;perc; \xc3\xa9t\xc3\xa9");
    // A typed question is not sent when another topic is chosen.
    QTest::newRow("offline after typing") << "m_offlineRadioButton" << "ignored"
                                          << QByteArray("The measurements appear offline");
}

void TestSupportDialog::request()
{
    QFETCH(QString, topic);
    QFETCH(QString, typed);
    QFETCH(QByteArray, question);
    Fixture f;
    // A failure reply on purpose: a success would close the dialog, and the last check needs Send
    // still in use.
    f.answer(supportReply("<SupportRequest Error=\"1\"/>"));
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();
    auto *text = child<QPlainTextEdit>(&dialog, "m_questionPlainTextEdit");
    // The question topic is chosen for the typing and the topic of the row after it, so the
    // "offline after typing" row leaves text behind in a box that is then turned off.
    if (!typed.isEmpty()) {
        QTest::mouseClick(child<QRadioButton>(&dialog, "m_questionRadioButton"), Qt::LeftButton);
        text->setPlainText(typed);
    }
    QTest::mouseClick(child<QRadioButton>(&dialog, topic.toLatin1().constData()), Qt::LeftButton);
    if (topic == QLatin1String("m_questionRadioButton")) {
        // Choosing the topic again turns Send off until the text changes.
        text->clear();
        text->setPlainText(typed);
    }

    QSignalSpy received(&f.service, &FakeService::requestReceived);
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    QVERIFY(received.wait(5000));
    QCOMPARE(f.service.requests().size(), 1);
    FakeRequest const r = f.service.requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/v1/demo/SupportRequest"));
    QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key"));
    QCOMPARE(r.header("Authorization"), QByteArray("Basic ") + QByteArray("tester:secret").toBase64());
    QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY(!r.headers.contains("x-request-id"));
    // Compared byte for byte, so the order of the attributes, the XML declaration and the absence
    // of line breaks are all fixed by this test.
    QCOMPARE(r.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SupportRequest Question=\"") + question
                         + QByteArray("\" SetupId=\"7\"></SupportRequest>"));
    // Send stays on for another try.
    QVERIFY(child<QPushButton>(&dialog, "m_sendPushButton")->isEnabled());
}

void TestSupportDialog::twoSends()
{
    // Credentials go out as UTF-8, and every press of Send posts once more.
    Fixture f;
    QString const password = QStringLiteral("gr\u00fcn & w\u00e4rm");
    QVERIFY(f.authentication.setPassword(password));
    f.service.users.first().password = password;
    f.answer(supportReply("<SupportRequest Error=\"1\"/>"));
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();
    // Nothing waits for a reply between the two presses. Send therefore has to stay enabled while
    // a request is under way, as a click on a disabled button does nothing.
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    // Each failure reply brings one box, so two boxes mean that both requests have been answered
    // and can be counted.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.shown().size(), 2, 5000);
    QCOMPARE(f.service.requests().size(), 2);
    for (FakeRequest const &r : f.service.requests())
        QCOMPARE(r.header("Authorization"),
                 QByteArray("Basic ") + QByteArray("tester:gr\xc3\xbcn & w\xc3\xa4rm").toBase64());
    QVERIFY(dialog.isVisible());
}

// The lists "titles" and "texts" run side by side, with one entry for each expected box in the
// order shown. "accepted" tells whether the dialog closes.
void TestSupportDialog::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("accepted");

    QString const ok = QStringLiteral("Support request succesfully submitted");
    QString const problem = QStringLiteral("Problem sending support request");
    QString const error = QStringLiteral("Quorvane Webservice Error");
    QString const unconfirmed = QStringLiteral("Support request not confirmed");

    QTest::newRow("success") << 200 << supportReply("<SupportRequest Error=\"0\"/>") << QStringList{ok}
                             << QStringList{successText} << true;
    QTest::newRow("failure") << 200 << supportReply("<SupportRequest Error=\"1\"/>") << QStringList{problem}
                             << QStringList{problemText} << false;
    // A reply that does not say how it went is neither success nor failure.
    QTest::newRow("no Error attribute") << 200 << supportReply("<SupportRequest/>") << QStringList{unconfirmed}
                                        << QStringList{unconfirmedText} << false;
    // "yes" cannot be read as a number and counts the same as no Error attribute at all; it must
    // not pass for 0, which means success.
    QTest::newRow("Error not a number") << 200 << supportReply("<SupportRequest Error=\"yes\"/>")
                                        << QStringList{unconfirmed} << QStringList{unconfirmedText} << false;
    // The dialog reads on after a service error.
    QTest::newRow("error then success")
        << 200
        << supportReply(FakeService::errorElement(QStringLiteral("Mail relay slow"), QStringLiteral("support/mail"))
                        + "<SupportRequest Error=\"0\"/>")
        << QStringList{error, ok} << QStringList{"Mail relay slow\n(@ support/mail)", successText} << true;
    // The box with the service's own error is enough here: no second box about a missing
    // confirmation may follow. The path of the error stands below its message, as in "(@
    // SupportRequest)".
    QTest::newRow("HTTP 500 with error")
        << 500
        << supportReply(FakeService::errorElement(QStringLiteral("Internal failure"), QStringLiteral("SupportRequest")))
        << QStringList{error} << QStringList{"Internal failure\n(@ SupportRequest)"} << false;
    // With an empty body there is no error to show, so the unconfirmed text is followed by a
    // sentence that names the HTTP status.
    QTest::newRow("HTTP 500 without error")
        << 500 << QByteArray() << QStringList{unconfirmed}
        << QStringList{QString(unconfirmedText) + "\n\nThe service failed to answer the request (HTTP status 500)."} << false;
    // A Debug element goes to the debug log and says nothing about the outcome, so the request
    // counts as not confirmed.
    QTest::newRow("debug element only")
        << 200 << supportReply("<Debug Message=\"queued\" Path=\"support\"/>") << QStringList{unconfirmed}
        << QStringList{unconfirmedText} << false;
}

void TestSupportDialog::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, texts);
    QFETCH(bool, accepted);
    Fixture f;
    f.answer(body, status);
    // Has to be announced before the click. It is limited to this row because Qt Test fails a test
    // whose announced message never comes.
    if (QString(QTest::currentDataTag()) == QLatin1String("debug element only"))
        QTest::ignoreMessage(QtDebugMsg, "SupportDialog::parseElement - Debug - Message: \"queued\" @ \"support\"");
    SupportDialog dialog(nullptr, 7, f.store.get());
    QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);

    if (titles.isEmpty()) {
        QSignalSpy received(&f.service, &FakeService::requestReceived);
        QVERIFY(received.count() > 0 || received.wait(5000));
        QTest::qWait(300);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.prompts.shown().size(), titles.size(), 5000);
    }
    // The wait above ends as soon as the expected number of boxes is reached; this pause gives a
    // surplus box time to appear and fail the next check.
    QTest::qWait(50);
    QCOMPARE(f.prompts.shown().size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        Prompt::Shown const &shown = f.prompts.shown().at(i);
        QCOMPARE(shown.title, titles.at(i));
        QCOMPARE(shown.text, texts.at(i));
        QCOMPARE(shown.parent, &dialog);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The kind follows from the title: success is information, not confirmed is a warning, and
        // the other two titles are critical. "error then success" thus expects a critical box and
        // then an information box.
        Prompt::Kind const kind = titles.at(i) == QLatin1String("Support request succesfully submitted")
            ? Prompt::Kind::Information
            : titles.at(i) == QLatin1String("Support request not confirmed") ? Prompt::Kind::Warning
                                                                            : Prompt::Kind::Critical;
        QCOMPARE(shown.kind, kind);
    }
    // accepted() must come exactly once on success, even when an error box was shown before it.
    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !accepted);
    if (!accepted) {
        // Everything stays for another try.
        QVERIFY(child<QPushButton>(&dialog, "m_sendPushButton")->isEnabled());
        QCOMPARE(child<QLineEdit>(&dialog, "m_setupLineEdit")->text(), QStringLiteral("Greenhouse 2"));
    }
}

// The outcome is put behind the filler elements, so the dialog has to read the whole reply before
// it can tell any of the three results. The empty one leaves it without an outcome.
void TestSupportDialog::largeReplyKeepsTheWindowResponding_data()
{
    QTest::addColumn<QByteArray>("outcome");
    QTest::addColumn<QString>("title");
    QTest::newRow("success last") << QByteArray("<SupportRequest Error=\"0\"/>")
                                  << QStringLiteral("Support request succesfully submitted");
    QTest::newRow("failure last") << QByteArray("<SupportRequest Error=\"1\"/>")
                                  << QStringLiteral("Problem sending support request");
    QTest::newRow("no outcome") << QByteArray() << QStringLiteral("Support request not confirmed");
}

// The answer holds 3,000,000 elements of no use before its outcome (60
// MB): the window goes on while it is read (it was read at once), and the
// outcome is told once.
void TestSupportDialog::largeReplyKeepsTheWindowResponding()
{
    QFETCH(QByteArray, outcome);
    QFETCH(QString, title);
    Fixture f;
    // 3,000,000 elements in 60 MB make about 20 bytes each. The reply is built before the watch
    // starts, so the time this takes is not held against the dialog.
    f.answer(supportReply(FakeService::unknownElements(3000000) + outcome));
    SupportDialog dialog(nullptr, 7, f.store.get());
    QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
    dialog.show();
    StallWatch watch;
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    // The whole reply may take up to 30 seconds. What is limited, further down, is the longest
    // single stretch in which the window could not respond.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.shown().size(), 1, 30000);
    QTest::qWait(100);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, title);
    // Only the "success last" row contains this text, so the other two expect the dialog to stay
    // open.
    QCOMPARE(acceptedSpy.count(), outcome.contains("Error=\"0\"") ? 1 : 0);
    qint64 const busy = watch.longestBusyMs();
    // Written before the check, so that the figure is in the log of a passing run too.
    qDebug().noquote() << QStringLiteral("a support answer of 60 MB: longest busy %1 ms").arg(busy);
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

// The fault travels as an int and is turned back into its enum in noAnswer(). The reason is the
// sentence expected after the unconfirmed text.
void TestSupportDialog::noAnswer_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not XML") << int(FakeFault::NotXml) << "The service sent a reply that is not XML.";
    QTest::newRow("cut body") << int(FakeFault::Truncate) << "The reply of the service was cut short.";
    QTest::newRow("closed mid-body") << int(FakeFault::CloseMidBody)
                                     << "The connection to the service was lost before the reply was complete.";
    QTest::newRow("never answered") << int(FakeFault::NeverAnswer) << "The service did not answer in time.";
}

void TestSupportDialog::noAnswer()
{
    // An answer lost, cut or unreadable after the service may have taken
    // the request: told once as not confirmed, the dialog stays open.
    QFETCH(int, fault);
    QFETCH(QString, reason);
    Fixture f;
    // The reply itself would be a success, so a warning can only come from the fault laid over it.
    f.answer(supportReply("<SupportRequest Error=\"0\"/>"));
    f.service.setFault(QStringLiteral(".*/SupportRequest"), FakeFault{FakeFault::Kind(fault), 0, 1});
    // Brings the "never answered" row to its timeout well within the 5 seconds waited below. The
    // setting belongs to the class and not to one call, so it would carry over into later tests;
    // hence the second call with 0.
    ServiceCall::setTransferTimeoutForTests(500);
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.shown().size(), 1, 5000);
    ServiceCall::setTransferTimeoutForTests(0);
    QTest::qWait(100);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Warning);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Support request not confirmed"));
    QCOMPARE(f.prompts.shown().first().text, QString(unconfirmedText) + "\n\n" + reason);
    QCOMPARE(f.prompts.shown().first().parent, &dialog);
    QVERIFY(dialog.isVisible());
    // The dialog must not send again by itself: the first request may have been taken, and a
    // repeat would reach the support team twice.
    QCOMPARE(f.service.requestsTo(QStringLiteral("SupportRequest")).size(), 1);
}

void TestSupportDialog::neverSent()
{
    // A server that is gone: the request never left, so it may simply be
    // sent again; no HTTP status, a debug line, no box.
    Fixture f;
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();
    // Changed after the dialog was made, which also shows that the address is read when Send is
    // pressed. No server is expected on this local port, so the connection is refused.
    f.authentication.organisationBaseUrl = QStringLiteral("http://127.0.0.1:1");
    QTest::ignoreMessage(QtDebugMsg, "SupportDialog::networkReply - could not get HTTP status code");
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    // The expected result is that no box appears, and there is no signal for that, so the test
    // waits a fixed time.
    QTest::qWait(1000);
    QVERIFY(f.prompts.shown().isEmpty());
    QVERIFY(dialog.isVisible());
    QVERIFY(child<QPushButton>(&dialog, "m_sendPushButton")->isEnabled());
}

namespace {
// Outside the class because a Qt message handler is a plain function and gets no pointer through
// which it could reach a test object.
QStringList debugLines;
// Keeps debug messages and drops the rest. Nothing is passed on, so no log output appears while
// this handler is installed.
void keepDebugLine(QtMsgType type, QMessageLogContext const &, QString const &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}
}

void TestSupportDialog::untrustedCertificate()
{
    // A server whose certificate does not verify is never talked to.
    static TestCa ca;
    QVERIFY2(ca.isValid(), qPrintable(ca.errorString()));
    Fixture f;
    FakeService secure;
    // The same users as in the fixture, so a refused login cannot be the reason why no request is
    // recorded.
    secure.users = f.service.users;
    QVERIFY(secure.listenTls(ca, false));
    f.authentication.organisationBaseUrl = secure.organisationBaseUrl();
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();

    // The list outlives a single run, and an old line would end the wait below too early.
    debugLines.clear();
    // This takes the place of Qt Test's own handler, which has to be put back after the wait.
    // ignoreMessage() would not do here, as the test has to wait until the line appears.
    QtMessageHandler const previous = qInstallMessageHandler(keepDebugLine);
    QTest::mouseClick(child<QPushButton>(&dialog, "m_sendPushButton"), Qt::LeftButton);
    // The dialog writes this line when the attempt is over, so the line about the SSL errors must
    // be in the list by then.
    QTRY_VERIFY_WITH_TIMEOUT(
        debugLines.contains(QStringLiteral("SupportDialog::networkReply - could not get HTTP status code")), 10000);
    qInstallMessageHandler(previous);
    QVERIFY(debugLines.contains(QStringLiteral("SupportDialog::sslErrors - SSL errors encountered.")));
    // The pattern matches every path: not one request got through, and so no credentials either.
    QVERIFY(secure.requestsTo(QStringLiteral(".*")).isEmpty());
    QVERIFY(f.prompts.shown().isEmpty());
    QVERIFY(dialog.isVisible());
}

// Each way of closing gets a dialog of its own, since the first is already hidden after Cancel.
// The blocks end one dialog before the next is made.
void TestSupportDialog::cancelAndEscapeReject()
{
    Fixture f;
    {
        SupportDialog dialog(nullptr, 7, f.store.get());
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QTest::mouseClick(child<QPushButton>(&dialog, "m_cancelPushButton"), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!dialog.isVisible());
    }
    {
        SupportDialog dialog(nullptr, 7, f.store.get());
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
    }
    // Nothing was sent.
    QVERIFY(f.service.requests().isEmpty());
}

// Writes two pictures, one with the dialog as it opens and one with a question typed in. Their
// contents are not compared with anything.
void TestSupportDialog::render()
{
    Fixture f;
    SupportDialog dialog(nullptr, 7, f.store.get());
    dialog.show();
    // The window has to be on the screen before its picture is taken, or the layout may not be
    // settled yet.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    renderToFile(&dialog, QStringLiteral("supportdialog.png"));
    // Choosing the topic first turns the box on, and the text set after it turns Send on, so the
    // second picture shows a question ready to go.
    QTest::mouseClick(child<QRadioButton>(&dialog, "m_questionRadioButton"), Qt::LeftButton);
    child<QPlainTextEdit>(&dialog, "m_questionPlainTextEdit")->setPlainText(QStringLiteral("Sensor 4 reads 0."));
    renderToFile(&dialog, QStringLiteral("supportdialog_question.png"));
}

// Widgets need a QApplication, which this macro creates. The .moc file has to be included below it
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSupportDialog)
#include "test_supportdialog.moc"
