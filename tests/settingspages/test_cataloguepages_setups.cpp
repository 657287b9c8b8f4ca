/*
 * Checks a settings page that lists setups and edits them, together with the dialog that asks for
 * a new setup's start time. Tests build a Page from a canned reply and a set of permissions, drive
 * its widgets by object name, and then compare the store: the setup objects it holds, the ids
 * waiting in setupsPendingUpdates and the requests sent out. An edit thus travels from widget to
 * setup object to pending id, and in the altitude test on to a PUT once networkUpdate runs.
 * Replies can also be fed straight into the page without a click. Dialog answers must be queued in
 * a Prompt::Script before the click that opens the dialog.
 */
#include "cataloguefixture.h"

#include "inputdatetimedialog.h"

#include <QApplication>
#include <QPushButton>

// Setups page and the start-time dialog.
namespace {
// The three setups differ on purpose: 31 has no stop time and a full location, 32 has a stop time
// and a time zone that does not exist, 33 is named in none of the usual permissions. Both byte
// arrays are built before main runs, so the helpers that make them cannot count on an application
// object.
const QByteArray setups = PageFixture::reply(
    "SetupsGet",
    "<Setups>"
    "<Setup Id=\"31\" Name=\"Greenhouse\" StartDateTime=\"2024-03-01 08:00:00\" LocationLatitude=\"52.1\" "
    "LocationLongitude=\"5.2\" LocationAltitude=\"12.3456789\" LocationTimeZone=\"Europe/Amsterdam\" "
    "Description=\"Tomato trial\"></Setup>"
    "<Setup Id=\"32\" Name=\"Field\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"2099-01-01 00:00:00\" "
    "LocationTimeZone=\"Nowhere/Else\"></Setup>"
    "<Setup Id=\"33\" Name=\"Hidden\" StartDateTime=\"2024-01-01 00:00:00\"></Setup>"
    "</Setups>");

// Reads all setups but 33 through "Setups" and "Setup"; writes 31.
const QByteArray usual = PageFixture::permission(1, 4, 31, "rw") + PageFixture::permission(2, 5, 32, "r")
                         + PageFixture::permission(3, 4, 0, "ad");

struct Page : PageFixture
{
    // Clicks through to the setups page, so a test body starts with that page chosen and its list
    // filled from the reply above.
    explicit Page(QByteArray const &permissions = usual) : PageFixture(permissions, {setups})
    {
        child<QToolButton>("m_setupsToolButton")->click();
    }
};
}

// Qt Test runs the private slots in the order declared and pairs a slot with its _data namesake.
// Tests build their own Page, so edits made in one do not reach the next.
class TestCataloguePagesSetups : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the point is the decimal separator before a widget
    // exists. In a locale with a decimal comma, "12.5" and "12,5" could swap roles in the altitude
    // rows.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void listing_data();
    void listing();
    void editorsFilledSilently();
    void unknownTimeZoneShowsEmptyEntry();
    void buttonsFollowAllSetupsRights();
    void renameKeepsBlanks();
    void stopBox();
    void locationEdits_data();
    void locationEdits();
    void altitudeDigitEditKeepsTheRest();
    void timeZonePicked();
    void addAsksStartTime();
    void addCancelled();
    void duplicateAndRemove();
    void replies();
    void dialogForm();
};

void TestCataloguePagesSetups::listing_data()
{
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("listed");
    // Field comes before Greenhouse although its id is higher: the list is ordered by name, not by
    // id or by place in the reply.
    QTest::newRow("readable only") << QStringList{} << "" << QStringList{"Field", "Greenhouse"};
    // The word occurs only in the description, "Tomato trial", and in another case, so the search
    // must cover descriptions and ignore case.
    QTest::newRow("by description") << QStringList{} << "tomato" << QStringList{"Greenhouse"};
    // The search matches the name of setup 33, yet missing read rights still keep it out.
    QTest::newRow("unreadable matching name") << QStringList{} << "hidden" << QStringList{};
    // A stop in the future still makes it inactive.
    QTest::newRow("no inactive") << QStringList{"   Inactive setups"} << "" << QStringList{"Greenhouse"};
    QTest::newRow("no active") << QStringList{"   Active setups"} << "" << QStringList{"Field"};
    QTest::newRow("neither") << QStringList{"   Active setups", "   Inactive setups"} << "" << QStringList{};
}

void TestCataloguePagesSetups::listing()
{
    QFETCH(QStringList, untick);
    QFETCH(QString, search);
    QFETCH(QStringList, listed);
    Page p;
    // Triggering a checkable entry toggles it. The first row shows both setups with nothing
    // triggered, so one trigger here means untick. The leading blanks in the row data are part of
    // the entry text used for the lookup.
    for (QString const &entry : untick)
        p.action("m_setupsSortAndFilterToolButton", entry)->trigger();
    if (!search.isEmpty())
        p.type("m_setupsSearchLineEdit", search);
    QCOMPARE(p.texts("m_setupsListWidget"), listed);
}

void TestCataloguePagesSetups::editorsFilledSilently()
{
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    QCOMPARE(p.child<QLabel>("m_setupIdLabel")->text(), QStringLiteral("Id: 31"));
    // The expected value is 08:00 local time, as written in the reply. Shifting it by the setup's
    // own zone would fail on a machine outside that zone.
    QCOMPARE(p.child<QDateTimeEdit>("m_setupStartDateTimeEdit")->dateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    QVERIFY(!p.child<QCheckBox>("m_setupStopCheckBox")->isChecked());
    // The window is not shown in this test, so isVisible would be false either way; isHidden tells
    // whether the editor itself was hidden.
    QVERIFY(p.child<QDateTimeEdit>("m_setupStopDateTimeEdit")->isHidden());
    QCOMPARE(p.child<QDoubleSpinBox>("m_setupLocationLatitudeSpinBox")->value(), 52.1);
    // Every digit the altitude has.
    QCOMPARE(p.child<QLineEdit>("m_setupLocationAltitudeLineEdit")->text(), QStringLiteral("12.3456789"));
    QCOMPARE(p.child<QComboBox>("m_setupLocationTimeZoneComboBox")->currentText(), QStringLiteral("Europe/Amsterdam"));
    QCOMPARE(p.child<QTextEdit>("m_setupDescriptionTextEdit")->toPlainText(), QStringLiteral("Tomato trial"));
    QVERIFY(p.child<QDateTimeEdit>("m_setupStartDateTimeEdit")->isEnabled());
    // Showing a setup records no edit, though these widgets signal programmatic changes.
    QVERIFY(p.store->setupsPendingUpdates.isEmpty());
    // The stored value is compared as well, so a rounded editor value written back to the setup
    // would be caught.
    QCOMPARE(p.store->setups.setupWithId(31)->LocationAltitude, 12.3456789);

    // Moving from a setup without a stop to one with a stop must tick the box and reveal the
    // editor, again without recording an edit.
    p.select("m_setupsListWidget", QStringLiteral("Field"));
    QVERIFY(p.child<QCheckBox>("m_setupStopCheckBox")->isChecked());
    QVERIFY(!p.child<QDateTimeEdit>("m_setupStopDateTimeEdit")->isHidden());
    // Read only.
    QVERIFY(!p.child<QLineEdit>("m_setupNameLineEdit")->isEnabled());
    QVERIFY(!p.child<QDateTimeEdit>("m_setupStopDateTimeEdit")->isEnabled());
    QVERIFY(p.store->setupsPendingUpdates.isEmpty());
}

void TestCataloguePagesSetups::unknownTimeZoneShowsEmptyEntry()
{
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Field"));
    QComboBox *zones = p.child<QComboBox>("m_setupLocationTimeZoneComboBox");
    // Index 0 is an extra empty entry in front of the known zones, hence the count of one more
    // than Qt offers.
    QCOMPARE(zones->currentIndex(), 0);
    QCOMPARE(zones->currentText(), QString());
    QCOMPARE(zones->count(), QTimeZone::availableTimeZoneIds().size() + 1);
    // Display falls back to the empty entry, but the unknown name stays in the store, so merely
    // looking at the setup does not lose it.
    QCOMPARE(p.store->setups.setupWithId(32)->LocationTimeZone, QStringLiteral("Nowhere/Else"));
}

void TestCataloguePagesSetups::buttonsFollowAllSetupsRights()
{
    {
        Page p;
        // The usual permissions hold "ad" for setup id 0, which covers all setups; that is what
        // enables these buttons, not the rights on 31.
        QVERIFY(p.child<QToolButton>("m_setupsAddToolButton")->isEnabled());
        QVERIFY(p.child<QToolButton>("m_setupsDuplicateToolButton")->isEnabled());
        QVERIFY(p.child<QToolButton>("m_setupsRemoveToolButton")->isEnabled());
    }
    {
        // Add rights on "Setup" for one setup only.
        Page p(PageFixture::permission(1, 5, 31, "rwad"));
        QVERIFY(!p.child<QToolButton>("m_setupsAddToolButton")->isEnabled());
        QVERIFY(!p.child<QToolButton>("m_setupsDuplicateToolButton")->isEnabled());
        QVERIFY(!p.child<QToolButton>("m_setupsRemoveToolButton")->isEnabled());
        // With this single permission, setup 32 is no longer readable and leaves the list too.
        QCOMPARE(p.texts("m_setupsListWidget"), QStringList{"Greenhouse"});
    }
}

void TestCataloguePagesSetups::renameKeepsBlanks()
{
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    p.type("m_setupNameLineEdit", QString());
    // An emptied name field does not store an empty name; the default "Setup" takes its place.
    QCOMPARE(p.store->setups.setupWithId(31)->Name, QStringLiteral("Setup"));
    p.type("m_setupNameLineEdit", QStringLiteral("Field"));
    // Setup 32 is already called Field, so the store gets a numbered name to keep names distinct.
    QCOMPARE(p.store->setups.setupWithId(31)->Name, QStringLiteral("Field 2"));
    p.type("m_setupNameLineEdit", QStringLiteral("North  bay "));
    // The double blank and the trailing blank are both kept; trimming or collapsing them would
    // change the name while it is being typed.
    QCOMPARE(p.store->setups.setupWithId(31)->Name, QStringLiteral("North  bay "));
    // Its own name pasted over itself: it does not count against itself.
    QLineEdit *name = p.child<QLineEdit>("m_setupNameLineEdit");
    // Inserting over the selection puts the whole name back in one go, so the check for duplicates
    // meets exactly the name that setup 31 already has.
    name->selectAll();
    name->insert(QStringLiteral("North  bay "));
    QCOMPARE(p.store->setups.setupWithId(31)->Name, QStringLiteral("North  bay "));
    QCOMPARE(name->text(), QStringLiteral("North  bay "));
    // Several renames leave the id in the list once, so edits pile up into one pending update.
    QCOMPARE(p.store->setupsPendingUpdates, QList<int>{31});
}

void TestCataloguePagesSetups::stopBox()
{
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    // Ticking the box sets the stop to the current time. The second of slack on both sides allows
    // for a value cut to whole seconds: a click at 10:00:00.700 may store 10:00:00.000.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    p.child<QCheckBox>("m_setupStopCheckBox")->click();
    Setup *setup = p.store->setups.setupWithId(31);
    QVERIFY(setup->StopDateTime.isValid());
    QVERIFY(setup->StopDateTime >= before);
    QVERIFY(setup->StopDateTime <= QDateTime::currentDateTime().addSecs(1));
    QDateTimeEdit *stop = p.child<QDateTimeEdit>("m_setupStopDateTimeEdit");
    QVERIFY(!stop->isHidden());
    QVERIFY(stop->isEnabled());
    QCOMPARE(p.store->setupsPendingUpdates, QList<int>{31});
    stop->setDateTime(QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)));
    QCOMPARE(setup->StopDateTime, QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)));
    p.child<QCheckBox>("m_setupStopCheckBox")->click();
    // Unticking clears the stop to an invalid date instead of keeping the 2030 value, and an
    // invalid stop is what marks a setup as not stopped.
    QVERIFY(!setup->StopDateTime.isValid());
    QVERIFY(stop->isHidden());
    p.child<QDateTimeEdit>("m_setupStartDateTimeEdit")->setDateTime(QDateTime(QDate(2024, 2, 2), QTime(2, 2)));
    QCOMPARE(setup->StartDateTime, QDateTime(QDate(2024, 2, 2), QTime(2, 2)));
    // Setting, changing and clearing the stop and then moving the start still leave a single entry
    // for 31.
    QCOMPARE(p.store->setupsPendingUpdates, QList<int>{31});
}

// The columns marked and pending are independent: "12,5" is both marked as wrong and pending,
// because the keys "1" and "12" were stored before the comma made the text invalid.
void TestCataloguePagesSetups::locationEdits_data()
{
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("pending");
    QTest::newRow("number") << "12.5" << 12.5 << false << true;
    // Typed key by key: "12" was the last number.
    QTest::newRow("comma") << "12,5" << 12.0 << true << true;
    // Not a number, nor is an empty field: the altitude loaded stays and
    // nothing is to be written.
    QTest::newRow("letters") << "abc" << 12.3456789 << true << false;
    QTest::newRow("empty") << "" << 12.3456789 << true << false;
    // The lone "-" on the way is not a number; the mark must be gone again once "-3" is complete.
    QTest::newRow("negative") << "-3" << -3.0 << false << true;
}

// The altitude is shown with every digit: focus in and out writes nothing,
// and one digit changed sends the others as they were.
void TestCataloguePagesSetups::altitudeDigitEditKeepsTheRest()
{
    Page p;
    // The fake service confirms the PUT with just the id.
    p.f.service.on("PUT", QStringLiteral("Setups"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("SetupsPut"), "<Setup Id=\"31\"></Setup>"));
    });
    // Keyboard focus is only given to widgets in an active window, so without these steps the
    // hasFocus checks below would time out.
    p.store->show();
    QApplication::setActiveWindow(p.store.get());
    QVERIFY(QTest::qWaitForWindowActive(p.store.get()));
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    QLineEdit *field = p.child<QLineEdit>("m_setupLocationAltitudeLineEdit");
    field->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(field->hasFocus());
    p.child<QLineEdit>("m_setupNameLineEdit")->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!field->hasFocus());
    // Runs the update at once by name; the outer check fails if no such invokable method exists.
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    QVERIFY(p.expect("PUT", QStringLiteral("Setups"), 0));
    QVERIFY(p.store->setupsPendingUpdates.isEmpty());

    field->setFocus(Qt::MouseFocusReason);
    // From the front, Delete turns "12.3456789" into "2.3456789" and the 9 makes it "92.3456789".
    // Both texts are valid numbers, so both are stored on the way.
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_9);
    QCOMPARE(field->text(), QStringLiteral("92.3456789"));
    QCOMPARE(p.store->setups.setupWithId(31)->LocationAltitude, 92.3456789);
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    // Two keystrokes result in one PUT, carrying the final value.
    QVERIFY(p.expect("PUT", QStringLiteral("Setups"), 1));
    const QByteArray body = p.requests("PUT", QStringLiteral("Setups")).first().body;
    QVERIFY2(body.contains("LocationAltitude=\"92.3456789\""), body.constData());
}

void TestCataloguePagesSetups::locationEdits()
{
    QFETCH(QString, altitude);
    QFETCH(double, stored);
    QFETCH(bool, marked);
    QFETCH(bool, pending);
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    p.type("m_setupLocationAltitudeLineEdit", altitude);
    Setup *setup = p.store->setups.setupWithId(31);
    QCOMPARE(setup->LocationAltitude, stored);
    QCOMPARE(p.store->setupsPendingUpdates, pending ? QList<int>{31} : QList<int>{});
    QLineEdit *field = p.child<QLineEdit>("m_setupLocationAltitudeLineEdit");
    // The field keeps what was typed even when the store refuses it, so the user can correct it.
    QCOMPARE(field->text(), altitude);
    QCOMPARE(field->styleSheet().contains(QLatin1String("red")), marked);
    // The usual tooltip stays in front; the "Not a number" notice is added to it rather than
    // replacing it.
    QCOMPARE(field->toolTip().startsWith(QLatin1String("Altitude of the location in meters above sealevel")), true);
    QCOMPARE(field->toolTip().contains(QLatin1String("Not a number")), marked);
    p.child<QDoubleSpinBox>("m_setupLocationLatitudeSpinBox")->setValue(-12.25);
    p.child<QDoubleSpinBox>("m_setupLocationLongitudeSpinBox")->setValue(100.5);
    QCOMPARE(setup->LocationLatitude, -12.25);
    QCOMPARE(setup->LocationLongitude, 100.5);
    QTextEdit *description = p.child<QTextEdit>("m_setupDescriptionTextEdit");
    description->setFocus();
    // Ctrl+End moves the cursor behind the existing text; otherwise the "!" could land in front of
    // it.
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(description, QStringLiteral("!"));
    QCOMPARE(setup->Description, QStringLiteral("Tomato trial!"));
    // Rows that had nothing pending after the altitude now have 31 pending through the other
    // edits.
    QCOMPARE(p.store->setupsPendingUpdates, QList<int>{31});
}

void TestCataloguePagesSetups::timeZonePicked()
{
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    QComboBox *zones = p.child<QComboBox>("m_setupLocationTimeZoneComboBox");
    zones->setCurrentIndex(0);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // test emits it by hand after moving the index.
    emit zones->activated(0);
    QCOMPARE(p.store->setups.setupWithId(31)->LocationTimeZone, QString());
    const int utc = zones->findText(QStringLiteral("UTC"));
    // Rules out both -1, for not found, and 0, the empty entry.
    QVERIFY(utc > 0);
    zones->setCurrentIndex(utc);
    emit zones->activated(utc);
    QCOMPARE(p.store->setups.setupWithId(31)->LocationTimeZone, QStringLiteral("UTC"));
    QCOMPARE(p.store->setupsPendingUpdates, QList<int>{31});
}

void TestCataloguePagesSetups::addAsksStartTime()
{
    Page p;
    Prompt::Script script;
    QDateTime preset;
    script.answer(QDialog::Accepted, [&](QDialog *dialog) {
        auto *input = qobject_cast<InputDateTimeDialog *>(dialog);
        // A failing check here leaves only the lambda, not the test; preset then stays null and
        // the test goes on to the checks after the click.
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QStringLiteral("Setup start date/time"));
        QCOMPARE(input->label()->text(), QStringLiteral("Start date/time:"));
        // Taken before the next line overwrites it, so the proposed time can be compared with the
        // current time afterwards.
        preset = input->dateTimeEdit()->dateTime();
        input->dateTimeEdit()->setDateTime(QDateTime(QDate(2024, 12, 24), QTime(7, 5)));
    });
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    p.child<QToolButton>("m_setupsAddToolButton")->click();
    QVERIFY(preset >= before && preset <= QDateTime::currentDateTime().addSecs(1));
    QVERIFY(p.expect("POST", QStringLiteral("Setups"), 1));
    FakeRequest const r = p.requests("POST", QStringLiteral("Setups")).first();
    // The chosen 7:05 is sent zero padded and with seconds, and the date in year-month-day order.
    QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key&date=2024-12-24&time=07:05:00"));
    QCOMPARE(r.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
}

void TestCataloguePagesSetups::addCancelled()
{
    Page p;
    Prompt::Script script;
    script.answer(QDialog::Rejected);
    p.child<QToolButton>("m_setupsAddToolButton")->click();
    // Shows that the dialog did open, so the absence of a POST is due to the rejection and not to
    // a dead button.
    QCOMPARE(script.shown().size(), 1);
    QVERIFY(p.expect("POST", QStringLiteral("Setups"), 0));
}

void TestCataloguePagesSetups::duplicateAndRemove()
{
    Page p;
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    Prompt::Script script;
    p.child<QToolButton>("m_setupsDuplicateToolButton")->click();
    // Duplicating sends its request without asking, unlike adding and removing.
    QCOMPARE(script.shown().size(), 0);
    QVERIFY(p.expect("POST", QStringLiteral("Setups"), 1));
    QCOMPARE(p.requests("POST", QStringLiteral("Setups")).first().rawQuery,
             QStringLiteral("app_key=test-application-key&source=31"));

    // Answers are used up in order: No goes to the first click on remove, which sends nothing, and
    // Yes to the second, which sends the DELETE.
    script.answer(QMessageBox::No);
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_setupsRemoveToolButton")->click();
    QVERIFY(p.expect("DELETE", QStringLiteral("Setups/31"), 0));
    p.child<QToolButton>("m_setupsRemoveToolButton")->click();
    QCOMPARE(script.shown().last().title, QStringLiteral("Remove setup"));
    QCOMPARE(script.shown().last().text, QStringLiteral("Are you sure you want to remove the selected setup?"));
    QVERIFY(p.expect("DELETE", QStringLiteral("Setups/31"), 1));
}

void TestCataloguePagesSetups::replies()
{
    // Read rights on all setups are needed here; the usual permissions would not make the new
    // setup 34 readable.
    Page p(PageFixture::permission(1, 4, 0, "rwad"));
    QSignalSpy loaded(p.store.get(), &SettingsDialog::loaded);
    QVERIFY(p.parse({PageFixture::reply("SetupsPost", "<Setup Id=\"34\" Name=\"Copy\"></Setup>")}));
    // The reply to a POST not only adds the setup but also selects it, which fills the id label.
    QCOMPARE(p.child<QListWidget>("m_setupsListWidget")->currentItem()->text(), QStringLiteral("Copy"));
    QCOMPARE(p.child<QLabel>("m_setupIdLabel")->text(), QStringLiteral("Id: 34"));
    QCOMPARE(loaded.count(), 1);
    // Put in by hand, as no edit was made; otherwise the list would already be empty before the
    // PUT reply and the check would prove nothing.
    p.store->setupsPendingUpdates = {34};
    QVERIFY(p.parse({PageFixture::reply("SetupsPut", "<Setup Id=\"34\"></Setup>")}));
    QVERIFY(p.store->setupsPendingUpdates.isEmpty());
    QCOMPARE(loaded.count(), 2);
    QVERIFY(p.parse({PageFixture::reply("SetupsDeleteWithId", "<Setup Id=\"34\"></Setup>")}));
    QVERIFY(!p.texts("m_setupsListWidget").contains(QStringLiteral("Copy")));
    QCOMPARE(loaded.count(), 3);
}

void TestCataloguePagesSetups::dialogForm()
{
    InputDateTimeDialog dialog(nullptr);
    // These are the form's own texts, seen before a caller such as the add button replaces them.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("InputDateTimeDialog"));
    QCOMPARE(dialog.size(), QSize(264, 93));
    QCOMPARE(dialog.label()->text(), QStringLiteral("Label:"));
    QCOMPARE(dialog.dateTimeEdit()->displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_okPushButton"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("m_cancelPushButton"));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(ok->nextInFocusChain(), cancel);
    dialog.show();
    render(&dialog, QStringLiteral("dialog_inputdatetime"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ok->click();
    QCOMPARE(accepted.count(), 1);
    // Accepting has hidden the dialog, so it is shown again for the cancel path.
    dialog.show();
    cancel->click();
    QCOMPARE(rejected.count(), 1);

    Page p;
    // The fixed size is set before showing, so the rendering does not depend on a default window
    // size.
    p.store->resize(1000, 650);
    p.store->show();
    p.select("m_setupsListWidget", QStringLiteral("Greenhouse"));
    render(p.store.get(), QStringLiteral("page_setups"));
}

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCataloguePagesSetups)
#include "test_cataloguepages_setups.moc"
