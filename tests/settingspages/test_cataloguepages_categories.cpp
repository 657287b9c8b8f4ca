/*
 * Drives the device category and plant type pages of the settings dialog through their widgets and
 * compares the lists, the editors, the held objects and the requests sent. Each test builds its
 * own PageFixture from rights and canned replies, usually opens the page by its button, selects an
 * item by its text and then edits, adds or removes. Edits show up as ids in the pending updates
 * lists, where they stay because the fixture stops the write-back timer. Removals pass through
 * scripted prompts, and the requests are read back from the fake service. The first test also
 * checks the sort and filter menus of five pages.
 */
#include "cataloguefixture.h"

// Device categories and plant types pages, and the sort menus of the
// catalogue pages.
namespace {
// Id 13 is left free for the twin that addTwin() puts in. Gateway and Gate differ in both flags,
// so a checkbox shows which of them is displayed; Relay and Pump leave the flags out.
const QByteArray categories = PageFixture::reply(
    "DeviceCategoriesGet",
    "<DeviceCategories>"
    "<DeviceCategory Id=\"11\" Name=\"Gateway\" Description=\"\" IsGateway=\"1\" IsNode=\"0\"></DeviceCategory>"
    "<DeviceCategory Id=\"12\" Name=\"Gate\" Description=\"hallway\" IsGateway=\"0\" IsNode=\"1\"></DeviceCategory>"
    "<DeviceCategory Id=\"14\" Name=\"Relay\" Description=\"down\"></DeviceCategory>"
    "<DeviceCategory Id=\"15\" Name=\"Pump\" Description=\"\"></DeviceCategory>"
    "</DeviceCategories>");

// Two types share the common name Tomato, so only the pair of both names tells them apart in the
// list and in the checks for a taken name.
const QByteArray plantTypes = PageFixture::reply(
    "PlantTypesGet",
    "<PlantTypes>"
    "<PlantType Id=\"21\" CommonName=\"Tomato\" ScientificName=\"Solanum lycopersicum\"></PlantType>"
    "<PlantType Id=\"22\" CommonName=\"Apple\" ScientificName=\"Malus domestica\"></PlantType>"
    "<PlantType Id=\"23\" CommonName=\"Tomato\" ScientificName=\"Cherry\"></PlantType>"
    "</PlantTypes>");

// The permission id is derived from the type, so rights on two types can be joined without sharing
// an id: types 1 and 3 give 101 and 103.
QByteArray allRights(int type)
{
    return PageFixture::permission(100 + type, type, 0, "rwad");
}

// The list keeps one category per name when it reads a reply; a second
// "Gate" can only be delivered around it.
void addTwin(PageFixture &p)
{
    // This touches only the held items, not the list widget, so callers open the page or type a
    // search afterwards to get the twin listed.
    p.store->deviceCategories.items.append(DeviceCategory(13, QStringLiteral("Gate")));
}

// Reads the category id that each item carries in Qt::UserRole + 1, in row order. Texts would not
// do, since the twins 12 and 13 are both called Gate.
QList<int> ids(QListWidget *list)
{
    QList<int> result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->data(Qt::UserRole + 1).toInt());
    return result;
}
}

// The tests share no state: each one creates its own dialog and fake service, and both go away at
// the end of the function. Qt Test pairs a slot with the one of the same name ending in _data and
// runs it once per row.
class TestCataloguePagesCategories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void menus_data();
    void menus();

    void categoriesSearch_data();
    void categoriesSearch();
    void categoriesFilteredOutCurrentComesBack();
    void categoriesRights_data();
    void categoriesRights();
    void categoriesButtonsFollowAllObjectRights();
    void categoriesRename_data();
    void categoriesRename();
    void categoriesRenameKeepsCursor();
    void categoriesSameNameEditedAsThemselves();
    void categoriesFieldEditsPend();
    void categoriesAddRequest();
    void categoriesRemove_data();
    void categoriesRemove();
    void categoriesRemovedWhileAsked();
    void categoriesRereadBeforeAnotherRemoval();
    void categoriesDescendingKeepsSelection();
    void categoriesCreatedSelected();

    void plantTypesLabels();
    void plantTypesSearchAndSelect();
    void plantTypesRename_data();
    void plantTypesRename();
    void plantTypesRemove();
    void renderPages();
};

void TestCataloguePagesCategories::initTestCase()
{
    // Runs once before the first test, so number and text formatting does not depend on the locale
    // of the machine.
    QLocale::setDefault(QLocale::c());
}

void TestCataloguePagesCategories::menus_data()
{
    // The row holds the object name of the tool button whose menu is read.
    QTest::addColumn<QByteArray>("button");
    // Each entry: text, then "c" checkable, "x" checked; "-" a separator.
    QTest::addColumn<QStringList>("entries");
    // The three leading blanks belong to the action's text. PageFixture::action() compares whole
    // texts, so tests that trigger an entry have to write them too.
    QTest::newRow("device categories") << QByteArray("m_deviceCategoriesSortAndFilterToolButton")
                                       << QStringList{"Sort order|", "   Ascending|cx", "   Descending|c"};
    QTest::newRow("device types") << QByteArray("m_deviceTypesSortAndFilterToolButton")
                                  << QStringList{"Filter on|", "   Name|cx", "   Category|cx", "   Description|cx", "-",
                                                 "Sort order|", "   Ascending|cx", "   Descending|c"};
    QTest::newRow("plant types") << QByteArray("m_plantTypesSortAndFilterToolButton")
                                 << QStringList{"Sort by|", "   Common name|cx", "   Scientific name|c", "-",
                                                "Sort order|", "   Ascending|cx", "   Descending|c"};
    QTest::newRow("setups") << QByteArray("m_setupsSortAndFilterToolButton")
                            << QStringList{"Show|", "   Active setups|cx", "   Inactive setups|cx", "-",
                                           "Sort order|", "   Ascending|cx", "   Descending|c"};
    QTest::newRow("users") << QByteArray("m_usersSortAndFilterToolButton")
                           << QStringList{"Sort order|", "   Ascending|cx", "   Descending|c"};
}

void TestCataloguePagesCategories::menus()
{
    QFETCH(QByteArray, button);
    QFETCH(QStringList, entries);
    // No permissions at all: the entries must be there and enabled whatever the user's rights are.
    PageFixture p("");
    QMenu *menu = p.child<QToolButton>(button.constData())->menu();
    QVERIFY(menu);
    QStringList seen;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            seen.append(QStringLiteral("-"));
            continue;
        }
        QVERIFY(a->isEnabled());
        // The dialog itself is the parent of the actions, not the menu that shows them.
        QCOMPARE(a->parent(), p.store.get());
        // A checked entry becomes "   Ascending|cx", an unchecked one "   Descending|c", and a
        // heading such as "Sort order|" ends at the bar because it is not checkable.
        seen.append(a->text() + QLatin1Char('|') + (a->isCheckable() ? "c" : "") + (a->isChecked() ? "x" : ""));
    }
    QCOMPARE(seen, entries);
}

void TestCataloguePagesCategories::categoriesSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("listed");
    // A search without words lists everything, including the twin 13.
    QTest::newRow("empty") << "" << QList<int>{11, 12, 13, 14, 15};
    QTest::newRow("blanks") << "   " << QList<int>{11, 12, 13, 14, 15};
    // Words are split at blanks, compared without regard to case, and each must be found. Gateway
    // has both in its name; Gate 12 has "gate" in its name and "way" in "hallway". The twin 13 has
    // no description and drops out.
    QTest::newRow("gate and way") << "GATE  way" << QList<int>{11, 12};
    // Relay holds "lay" in its name and "d" in its description "down", so the words may come from
    // different fields.
    QTest::newRow("one word in each field") << "lay d" << QList<int>{14};
    // Name and description must not be searched as one joined text: "Relay" directly followed by
    // "down" would contain "yd" and list 14.
    QTest::newRow("word across fields") << "yd" << QList<int>{};
}

void TestCataloguePagesCategories::categoriesSearch()
{
    QFETCH(QString, search);
    QFETCH(QList<int>, listed);
    PageFixture p(allRights(1), {categories});
    addTwin(p);
    // Clearing a field that is already empty is no edit and would not refresh the list. The empty
    // row therefore types an "x" first and then removes it.
    p.type("m_deviceCategoriesSearchLineEdit", search.isEmpty() ? QStringLiteral("x") : search);
    if (search.isEmpty())
        p.type("m_deviceCategoriesSearchLineEdit", QString());
    QList<int> got = ids(p.child<QListWidget>("m_deviceCategoriesListWidget"));
    // The list is ordered by name, and the order of the two Gates is not fixed, so the ids are
    // sorted before they are compared.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, listed);
}

// A search that hides the selected category clears and disables its editors, and emptying the
// search brings both the selection and the editors back.
void TestCataloguePagesCategories::categoriesFilteredOutCurrentComesBack()
{
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Pump"));
    QCOMPARE(p.store->deviceCategoriesCurrent->Id, 15);
    QCOMPARE(p.child<QLineEdit>("m_deviceCategoriesNameLineEdit")->text(), QStringLiteral("Pump"));

    p.type("m_deviceCategoriesSearchLineEdit", QStringLiteral("relay"));
    QListWidget *list = p.child<QListWidget>("m_deviceCategoriesListWidget");
    // Relay is now the only row, yet it is not selected in place of the hidden Pump.
    QCOMPARE(list->currentItem(), nullptr);
    QLineEdit *name = p.child<QLineEdit>("m_deviceCategoriesNameLineEdit");
    QVERIFY(name->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QCOMPARE(p.child<QLabel>("m_deviceCategoriesIdLabel")->text(), QStringLiteral("Id:"));

    // An empty text makes type() select the field and press Backspace, which is a single edit.
    p.type("m_deviceCategoriesSearchLineEdit", QString());
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Pump"));
    QCOMPARE(name->text(), QStringLiteral("Pump"));
    QVERIFY(name->isEnabled());
}

void TestCataloguePagesCategories::categoriesRights_data()
{
    QTest::addColumn<QByteArray>("rights");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("idLabel");
    QTest::addColumn<bool>("gatewayChecked");
    QTest::addColumn<bool>("enabled");
    // Scope 0 covers category 11 as one of all.
    QTest::newRow("read and write") << QByteArray("rw") << 0 << "Gateway" << "Id: 11" << true << true;
    QTest::newRow("read only") << QByteArray("r") << 11 << "Gateway" << "Id: 11" << true << false;
    // Without the read right the values are withheld, though the editors can be used: name and id
    // stay blank, and the gateway box is unchecked although category 11 is a gateway.
    QTest::newRow("write only") << QByteArray("w") << 11 << "" << "Id:" << false << true;
    // Rights on category 12 give nothing for 11, so its values are hidden and its editors
    // disabled.
    QTest::newRow("rights on another") << QByteArray("rw") << 12 << "" << "Id:" << false << false;
}

void TestCataloguePagesCategories::categoriesRights()
{
    QFETCH(QByteArray, rights);
    QFETCH(int, scope);
    QFETCH(QString, name);
    QFETCH(QString, idLabel);
    QFETCH(bool, gatewayChecked);
    QFETCH(bool, enabled);
    PageFixture p(PageFixture::permission(1, 1, scope, rights), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Gateway"));
    QCOMPARE(p.child<QLineEdit>("m_deviceCategoriesNameLineEdit")->text(), name);
    QCOMPARE(p.child<QLabel>("m_deviceCategoriesIdLabel")->text(), idLabel);
    QCOMPARE(p.child<QCheckBox>("m_deviceCategoriesIsGatewayCheckBox")->isChecked(), gatewayChecked);
    // The id label is enabled and disabled together with the real editors. The message names the
    // widget that differs, since the loop shares one check.
    for (const char *editor : {"m_deviceCategoriesNameLineEdit", "m_deviceCategoriesIdLabel",
                               "m_deviceCategoriesIsGatewayCheckBox", "m_deviceCategoriesIsNodeCheckBox",
                               "m_deviceCategoriesDescriptionTextEdit"})
        QVERIFY2(p.child<QWidget>(editor)->isEnabled() == enabled, editor);
    // Whatever the rights, the selection names the current category.
    QCOMPARE(p.store->deviceCategoriesCurrent->Id, 11);
}

void TestCataloguePagesCategories::categoriesButtonsFollowAllObjectRights()
{
    {
        // Add and remove rights on all objects are enough for the two buttons, even without read
        // or write.
        PageFixture p(PageFixture::permission(1, 1, 0, "ad"), {categories});
        p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
        QVERIFY(p.child<QToolButton>("m_deviceCategoriesAddToolButton")->isEnabled());
        QVERIFY(p.child<QToolButton>("m_deviceCategoriesRemoveToolButton")->isEnabled());
    }
    {
        // Per-category add and remove rights enable neither.
        PageFixture p(PageFixture::permission(1, 1, 11, "rwad"), {categories});
        // No category is selected here, so the state of the buttons follows from the permissions
        // alone.
        p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
        QVERIFY(!p.child<QToolButton>("m_deviceCategoriesAddToolButton")->isEnabled());
        QVERIFY(!p.child<QToolButton>("m_deviceCategoriesRemoveToolButton")->isEnabled());
    }
}

// The extra column holds categories that occupy names beforehand. An emptied name becomes the
// default, and a taken name gets the first free number from 2 on: with "Device Category" and
// "Device Category 2" held, the result is "Device Category 3".
void TestCataloguePagesCategories::categoriesRename_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("expected");
    QTest::newRow("emptied") << "Pump" << "" << QByteArray() << "Device Category";
    QTest::newRow("emptied, default taken")
        << "Pump" << "" << QByteArray("<DeviceCategory Id=\"16\" Name=\"Device Category\"></DeviceCategory>")
        << "Device Category 2";
    QTest::newRow("emptied, default and 2 taken")
        << "Pump" << ""
        << QByteArray("<DeviceCategory Id=\"16\" Name=\"Device Category\"></DeviceCategory>"
                      "<DeviceCategory Id=\"17\" Name=\"Device Category 2\"></DeviceCategory>")
        << "Device Category 3";
    // Relay is the name of category 14, so Pump cannot take it unchanged.
    QTest::newRow("another's name") << "Pump" << "Relay" << QByteArray() << "Relay 2";
    // The edited category does not count against itself.
    QTest::newRow("own name pasted") << "Relay" << "Relay" << QByteArray() << "Relay";
    QTest::newRow("free name") << "Pump" << "Valve" << QByteArray() << "Valve";
}

void TestCataloguePagesCategories::categoriesRename()
{
    QFETCH(QString, select);
    QFETCH(QString, typed);
    QFETCH(QByteArray, extra);
    QFETCH(QString, expected);
    PageFixture p(allRights(1), {categories});
    // The extra categories come in before the selection is made, because a created category
    // becomes the current one and would displace the one to be renamed.
    if (!extra.isEmpty())
        QVERIFY(p.parse({PageFixture::reply("DeviceCategoriesPost", extra)}));
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", select);
    // The id is kept because the name is about to change; after the edit only the id still finds
    // the category.
    const int id = p.store->deviceCategoriesCurrent->Id;
    QLineEdit *name = p.child<QLineEdit>("m_deviceCategoriesNameLineEdit");
    if (typed.isEmpty()) {
        p.type("m_deviceCategoriesNameLineEdit", QString());
    } else {
        // Pasted over the whole field: one edit.
        name->selectAll();
        name->insert(typed);  // one textEdited
    }
    // The corrected name has to arrive in three places: the field itself, the held category and
    // the list item, which stays current.
    QCOMPARE(name->text(), expected);
    QCOMPARE(p.store->deviceCategories.deviceCategoryWithId(id)->Name, expected);
    QCOMPARE(p.child<QListWidget>("m_deviceCategoriesListWidget")->currentItem()->text(), expected);
    // The id is pending even in the row that pastes the category's own name, where the text ends
    // up as it was.
    QCOMPARE(p.store->deviceCategoriesPendingUpdates, QList<int>{id});
}

void TestCataloguePagesCategories::categoriesRenameKeepsCursor()
{
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Pump"));
    QLineEdit *name = p.child<QLineEdit>("m_deviceCategoriesNameLineEdit");
    name->setFocus();
    // Position 4 is the end of "Pump", so the two letters are appended and the cursor should end
    // at 6.
    name->setCursorPosition(4);
    // Letter by letter: each keystroke renamed it already, no suffix.
    QTest::keyClicks(name, QStringLiteral("er"));
    QCOMPARE(name->text(), QStringLiteral("Pumper"));
    QCOMPARE(name->cursorPosition(), 6);
    // "Relay" typed into an emptied field ends as "Relay 2", cursor after the
    // typed letters.
    name->selectAll();
    // "R", "Re", "Rel" and "Rela" are free and stay as typed; only the last key makes the taken
    // name and brings the suffix. The cursor stays at 5, in front of " 2".
    QTest::keyClicks(name, QStringLiteral("Relay"));
    QCOMPARE(name->text(), QStringLiteral("Relay 2"));
    QCOMPARE(name->cursorPosition(), 5);
    // Exactly one row carries the new name: the item was renamed, not added a second time.
    QCOMPARE(p.texts("m_deviceCategoriesListWidget").count(QStringLiteral("Relay 2")), 1);
    // Seven keystrokes were seven edits of category 15, but its id is pending once.
    QCOMPARE(p.store->deviceCategoriesPendingUpdates, QList<int>{15});
}

void TestCataloguePagesCategories::categoriesSameNameEditedAsThemselves()
{
    PageFixture p(allRights(1), {categories});
    addTwin(p);
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    QListWidget *list = p.child<QListWidget>("m_deviceCategoriesListWidget");
    // Two rows have the same text, so select() with its first match would not tell which category
    // becomes current.
    const auto gates = list->findItems(QStringLiteral("Gate"), Qt::MatchExactly);
    QCOMPARE(gates.size(), 2);
    // The item of category 13, whichever row it sorted into.
    QListWidgetItem *second = gates[0]->data(Qt::UserRole + 1).toInt() == 13 ? gates[0] : gates[1];
    list->setCurrentItem(second);
    // The current category has to be found by the item's id; a lookup by name could return 12.
    QCOMPARE(p.store->deviceCategoriesCurrent->Id, 13);
    QCOMPARE(p.child<QLabel>("m_deviceCategoriesIdLabel")->text(), QStringLiteral("Id: 13"));
    p.child<QCheckBox>("m_deviceCategoriesIsGatewayCheckBox")->click();
    // Setting the text from code also emits textChanged, so it counts as an edit just as typing
    // does.
    p.child<QTextEdit>("m_deviceCategoriesDescriptionTextEdit")->setPlainText(QStringLiteral("second"));
    QVERIFY(p.store->deviceCategories.deviceCategoryWithId(13)->IsGateway);
    QCOMPARE(p.store->deviceCategories.deviceCategoryWithId(13)->Description, QStringLiteral("second"));
    // Category 12 has the same name and must keep its flag and its description.
    QVERIFY(!p.store->deviceCategories.deviceCategoryWithId(12)->IsGateway);
    QCOMPARE(p.store->deviceCategories.deviceCategoryWithId(12)->Description, QStringLiteral("hallway"));
    QCOMPARE(p.store->deviceCategoriesPendingUpdates, QList<int>{13});
}

void TestCataloguePagesCategories::categoriesFieldEditsPend()
{
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    // Showing a category records no edit.
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Gateway"));
    // Filling the editors changes the boxes and the text as well, and those signals must not be
    // taken for edits by the user.
    QVERIFY(p.store->deviceCategoriesPendingUpdates.isEmpty());
    // Each click flips one flag. Gateway starts as a gateway and no node, so both flags end up
    // reversed.
    p.child<QCheckBox>("m_deviceCategoriesIsNodeCheckBox")->click();
    p.child<QCheckBox>("m_deviceCategoriesIsGatewayCheckBox")->click();
    // The pointer is taken once and read again after later edits, so the edits have to change the
    // held object in place.
    DeviceCategory *gateway = p.store->deviceCategories.deviceCategoryWithId(11);
    QVERIFY(gateway->IsNode);
    QVERIFY(!gateway->IsGateway);
    QTextEdit *description = p.child<QTextEdit>("m_deviceCategoriesDescriptionTextEdit");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("ab"));
    QCOMPARE(gateway->Description, QStringLiteral("ab"));
    // Two clicks and two keystrokes leave a single entry for category 11.
    QCOMPARE(p.store->deviceCategoriesPendingUpdates, QList<int>{11});
    // Rich text is not taken as such.
    QVERIFY(!description->acceptRichText());
}

void TestCataloguePagesCategories::categoriesAddRequest()
{
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    // The handler is set before the first click, so both requests meet it. It gives the same
    // category 40 each time, which makes the second reply a repeat.
    p.f.service.on("POST", QStringLiteral("DeviceCategories"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("DeviceCategoriesPost"),
                                                  "<DeviceCategory Id=\"40\" Name=\"New category\"></DeviceCategory>"));
    });
    const int before = p.store->deviceCategories.size();
    // Both clicks come before the event loop runs again, and each of them must send its own
    // request.
    p.child<QToolButton>("m_deviceCategoriesAddToolButton")->click();
    p.child<QToolButton>("m_deviceCategoriesAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("DeviceCategories"), 2));
    FakeRequest const r = p.requests("POST", QStringLiteral("DeviceCategories")).first();
    // An add carries no fields of the new category: the key is in the query, the body is just the
    // XML declaration and one blank, and the user is named by HTTP Basic credentials.
    QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key"));
    QCOMPARE(r.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(r.header("Authorization"), "Basic " + QByteArray("tester:secret").toBase64());
    // The second reply names the held category: nothing more is added.
    QVERIFY(PageFixture::waitFor([&] { return p.store->deviceCategories.deviceCategoryWithId(40); }));
    // Category 40 is there after the first reply; this pause gives the second one time to be
    // handled before the size is compared.
    QTest::qWait(100);
    QCOMPARE(p.store->deviceCategories.size(), before + 1);
    QCOMPARE(p.child<QListWidget>("m_deviceCategoriesListWidget")->currentItem()->text(), QStringLiteral("New category"));
}

// The second column is the number of DELETE requests that the answer must lead to.
void TestCataloguePagesCategories::categoriesRemove_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deletes");
    QTest::newRow("no") << int(QMessageBox::No) << 0;
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
}

void TestCataloguePagesCategories::categoriesRemove()
{
    QFETCH(int, answer);
    QFETCH(int, deletes);
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Relay"));
    Prompt::Script script;
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    script.answer(answer);
    p.child<QToolButton>("m_deviceCategoriesRemoveToolButton")->click();
    QCOMPARE(script.shown().size(), 1);
    Prompt::Shown const &box = script.shown().first();
    QCOMPARE(box.kind, Prompt::Kind::Question);
    QCOMPARE(box.title, QStringLiteral("Remove device category"));
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to remove the selected device category?"));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, so pressing Enter on the box keeps the category.
    QCOMPARE(box.defaultButton, QMessageBox::No);
    QCOMPARE(box.parent, p.store.get());
    // For the answer No, expect() waits 300 ms and wants no request; for Yes it waits for the
    // first one and checks that no second follows.
    QVERIFY(p.expect("DELETE", QStringLiteral("DeviceCategories/14"), deletes));
    // Nothing changes before the reply.
    QVERIFY(p.store->deviceCategories.deviceCategoryWithId(14));
}

void TestCataloguePagesCategories::categoriesRemovedWhileAsked()
{
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Relay"));
    // A reply that removes it arrives while the box is open.
    Prompt::setAnswerer([&](Prompt::Shown const &) {
        // The category goes away before Yes is returned, so the dialog has to look again after the
        // box closes instead of relying on what was selected before.
        p.parse({PageFixture::reply("DeviceCategoriesDeleteWithId", "<DeviceCategory Id=\"14\"></DeviceCategory>")});
        return int(QMessageBox::Yes);
    });
    p.child<QToolButton>("m_deviceCategoriesRemoveToolButton")->click();
    // The answerer refers to the local fixture, so it is taken out before the fixture is
    // destroyed.
    Prompt::setAnswerer({});
    // The pattern covers any id, so a removal sent for a different category would be noticed too.
    QVERIFY(p.expect("DELETE", QStringLiteral("DeviceCategories/.*"), 0));
}

// The list read again after an unknown removal is answered late, after
// another removal was confirmed: that one stays removed.
void TestCataloguePagesCategories::categoriesRereadBeforeAnotherRemoval()
{
    PageFixture p(allRights(1), {categories});
    // The service's own records match the fixture reply, because here the service itself handles
    // the removals and the new read of the list.
    for (auto const &c : QList<QPair<int, const char *>>{{11, "Gateway"}, {12, "Gate"}, {14, "Relay"}, {15, "Pump"}})
        p.f.service.organisation.add(QStringLiteral("DeviceCategories"),
                                     QStringLiteral("<DeviceCategory Id=\"%1\" Name=\"%2\"></DeviceCategory>")
                                         .arg(c.first)
                                         .arg(QLatin1String(c.second)));
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    // The removal of Pump is answered with a bare status 500, which leaves the dialog without
    // knowing whether it was carried out.
    FakeFault bare(FakeFault::Replace, 0, 1);
    bare.status = 500;
    p.f.service.setFault(QStringLiteral(".*/DeviceCategories/15"), bare);
    // The list is held back for 1500 ms, which leaves time to confirm the second removal before it
    // arrives.
    p.f.service.setFault(QStringLiteral(".*/DeviceCategories"), FakeFault(FakeFault::Delay, 1500, 1));
    Prompt::Script script;
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Pump"));
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_deviceCategoriesRemoveToolButton")->click();
    // The first box is the question, the second tells that the outcome is unknown.
    QVERIFY(QTest::qWaitFor([&] { return script.shown().size() == 2; }, 3000));
    QCOMPARE(script.shown().at(1).title, QStringLiteral("Removal not confirmed"));
    // The read has been requested at this point, but its reply is still being held back.
    QVERIFY(p.expect("GET", QStringLiteral("DeviceCategories"), 1));
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Relay"));
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_deviceCategoriesRemoveToolButton")->click();
    // Relay leaves the dialog through the reply to its own removal, ahead of the delayed list.
    QVERIFY(QTest::qWaitFor([&] { return !p.store->deviceCategories.deviceCategoryWithId(14); }, 3000));
    // The late read comes in.
    QTest::qWait(1800);
    QList<int> held;
    for (FakeOrganisation::Record const &r : p.f.service.organisation.records(QStringLiteral("DeviceCategories")))
        held << r.id;
    // Pump is gone from the service although its removal was answered with an error: the fault
    // replaced the answer, not the work.
    QCOMPARE(held, QList<int>({11, 12}));
    QList<int> listed = ids(p.child<QListWidget>("m_deviceCategoriesListWidget"));
    std::sort(listed.begin(), listed.end());
    // The late list must not bring Relay back, neither as a row nor as a held category.
    QCOMPARE(listed, QList<int>({11, 12}));
    QVERIFY(!p.store->deviceCategories.deviceCategoryWithId(14));
    QVERIFY(!p.store->deviceCategories.deviceCategoryWithId(15));
}

void TestCataloguePagesCategories::categoriesDescendingKeepsSelection()
{
    PageFixture p(allRights(1), {categories});
    addTwin(p);
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Pump"));
    // Equal names sit next to each other, and "Gate" sorts before the longer "Gateway".
    QCOMPARE(p.texts("m_deviceCategoriesListWidget"),
             (QStringList{"Gate", "Gate", "Gateway", "Pump", "Relay"}));
    p.action("m_deviceCategoriesSortAndFilterToolButton", QStringLiteral("   Descending"))->trigger();
    QCOMPARE(p.texts("m_deviceCategoriesListWidget"),
             (QStringList{"Relay", "Pump", "Gateway", "Gate", "Gate"}));
    QVERIFY(!p.action("m_deviceCategoriesSortAndFilterToolButton", QStringLiteral("   Ascending"))->isChecked());
    // Pump moved from the fourth row to the second, so the selection follows the category and not
    // the row number.
    QCOMPARE(p.child<QListWidget>("m_deviceCategoriesListWidget")->currentItem()->text(), QStringLiteral("Pump"));
    QCOMPARE(p.child<QLineEdit>("m_deviceCategoriesNameLineEdit")->text(), QStringLiteral("Pump"));
    // Triggering the checked one again keeps it checked.
    p.action("m_deviceCategoriesSortAndFilterToolButton", QStringLiteral("   Descending"))->trigger();
    QVERIFY(p.action("m_deviceCategoriesSortAndFilterToolButton", QStringLiteral("   Descending"))->isChecked());
}

// A category that arrives in a creation reply becomes the current one and fills the editors,
// without any click in the list.
void TestCataloguePagesCategories::categoriesCreatedSelected()
{
    PageFixture p(allRights(1), {categories});
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    QVERIFY(p.parse({PageFixture::reply("DeviceCategoriesPost",
                                        "<DeviceCategory Id=\"41\" Name=\"Sensor\" Description=\"d\"></DeviceCategory>")}));
    QCOMPARE(p.child<QListWidget>("m_deviceCategoriesListWidget")->currentItem()->text(), QStringLiteral("Sensor"));
    QCOMPARE(p.child<QLabel>("m_deviceCategoriesIdLabel")->text(), QStringLiteral("Id: 41"));
    QCOMPARE(p.child<QTextEdit>("m_deviceCategoriesDescriptionTextEdit")->toPlainText(), QStringLiteral("d"));
}

void TestCataloguePagesCategories::plantTypesLabels()
{
    PageFixture p(allRights(3), {plantTypes});
    p.child<QToolButton>("m_plantTypesToolButton")->click();
    // A label is the common name, " - " and the scientific name. The two Tomatoes are ordered by
    // the second part, Cherry before Solanum.
    QCOMPARE(p.texts("m_plantTypesListWidget"),
             (QStringList{"Apple - Malus domestica", "Tomato - Cherry", "Tomato - Solanum lycopersicum"}));
    p.select("m_plantTypesListWidget", QStringLiteral("Tomato - Solanum lycopersicum"));
    // Sorting by scientific name also turns the labels around, so the selected item gets a new
    // text and must still be the current one.
    p.action("m_plantTypesSortAndFilterToolButton", QStringLiteral("   Scientific name"))->trigger();
    QVERIFY(!p.action("m_plantTypesSortAndFilterToolButton", QStringLiteral("   Common name"))->isChecked());
    QCOMPARE(p.texts("m_plantTypesListWidget"),
             (QStringList{"Cherry - Tomato", "Malus domestica - Apple", "Solanum lycopersicum - Tomato"}));
    QCOMPARE(p.child<QListWidget>("m_plantTypesListWidget")->currentItem()->text(),
             QStringLiteral("Solanum lycopersicum - Tomato"));
    // The caption holds "Id: ", the label the bare number.
    QCOMPARE(p.child<QLabel>("m_plantTypesIdLabel")->text(), QStringLiteral("21"));
    QCOMPARE(p.child<QLineEdit>("m_plantTypesScientificNameLineEdit")->text(), QStringLiteral("Solanum lycopersicum"));
}

void TestCataloguePagesCategories::plantTypesSearchAndSelect()
{
    // The only right is to read plant type 21.
    PageFixture p(PageFixture::permission(1, 3, 21, "r"), {plantTypes});
    // The sort is changed before the page is opened, so the labels are already turned around when
    // it is first shown.
    p.action("m_plantTypesSortAndFilterToolButton", QStringLiteral("   Scientific name"))->trigger();
    p.child<QToolButton>("m_plantTypesToolButton")->click();
    p.type("m_plantTypesSearchLineEdit", QStringLiteral("lyco"));
    // "lyco" occurs only in "lycopersicum", and the match is found in the middle of a word.
    QCOMPARE(p.texts("m_plantTypesListWidget"), QStringList{"Solanum lycopersicum - Tomato"});
    p.select("m_plantTypesListWidget", QStringLiteral("Solanum lycopersicum - Tomato"));
    QCOMPARE(p.child<QLineEdit>("m_plantTypesCommonNameLineEdit")->text(), QStringLiteral("Tomato"));
    // Read without write: shown, not editable.
    QVERIFY(!p.child<QLineEdit>("m_plantTypesCommonNameLineEdit")->isEnabled());
    QVERIFY(!p.child<QToolButton>("m_plantTypesAddToolButton")->isEnabled());
}

void TestCataloguePagesCategories::plantTypesRename_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("scientific");
    QTest::addColumn<QString>("label");
    // The edited type is 23, Tomato - Cherry. An emptied field gets its own default, and the other
    // name is left alone.
    QTest::newRow("common emptied") << QByteArray("m_plantTypesCommonNameLineEdit") << "" << "Common name"
                                    << "Cherry" << "Common name - Cherry";
    QTest::newRow("scientific emptied") << QByteArray("m_plantTypesScientificNameLineEdit") << "" << "Tomato"
                                        << "Scientific name" << "Tomato - Scientific name";
    // Tomato with Solanum lycopersicum is already type 21, so the number is added to the
    // scientific name, the field that was edited.
    QTest::newRow("pair taken") << QByteArray("m_plantTypesScientificNameLineEdit") << "Solanum lycopersicum"
                                << "Tomato" << "Solanum lycopersicum 2" << "Tomato - Solanum lycopersicum 2";
    // Apple is the common name of type 22, but Apple with Cherry is free. Only the pair has to be
    // unique, so no number is added.
    QTest::newRow("shared common name") << QByteArray("m_plantTypesCommonNameLineEdit") << "Apple" << "Apple"
                                        << "Cherry" << "Apple - Cherry";
    // The edited type does not count against itself.
    QTest::newRow("own common name") << QByteArray("m_plantTypesCommonNameLineEdit") << "Tomato" << "Tomato"
                                     << "Cherry" << "Tomato - Cherry";
    QTest::newRow("own scientific name") << QByteArray("m_plantTypesScientificNameLineEdit") << "Cherry" << "Tomato"
                                         << "Cherry" << "Tomato - Cherry";
}

void TestCataloguePagesCategories::plantTypesRename()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, typed);
    QFETCH(QString, common);
    QFETCH(QString, scientific);
    QFETCH(QString, label);
    PageFixture p(allRights(3), {plantTypes});
    p.child<QToolButton>("m_plantTypesToolButton")->click();
    p.select("m_plantTypesListWidget", QStringLiteral("Tomato - Cherry"));
    QLineEdit *edit = p.child<QLineEdit>(field.constData());
    // With the old text selected, insert() replaces it at once; for the emptied rows the inserted
    // text is empty and the field is just cleared.
    edit->selectAll();
    edit->insert(typed);  // one textEdited
    // Looked up by id, since the edit may change either name.
    PlantType *type = p.store->plantTypes.plantTypeWithId(23);
    QCOMPARE(type->CommonName, common);
    QCOMPARE(type->ScientificName, scientific);
    QCOMPARE(p.child<QListWidget>("m_plantTypesListWidget")->currentItem()->text(), label);
    // The type is pending in each row, also where its own name was typed again.
    QCOMPARE(p.store->plantTypesPendingUpdates, QList<int>{23});
}

// Removal and adding are checked with the labels turned around: the request must still name the
// type by its id 21, not by anything taken from the label.
void TestCataloguePagesCategories::plantTypesRemove()
{
    PageFixture p(allRights(3), {plantTypes});
    p.action("m_plantTypesSortAndFilterToolButton", QStringLiteral("   Scientific name"))->trigger();
    p.child<QToolButton>("m_plantTypesToolButton")->click();
    p.select("m_plantTypesListWidget", QStringLiteral("Solanum lycopersicum - Tomato"));
    Prompt::Script script;
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_plantTypesRemoveToolButton")->click();
    QCOMPARE(script.shown().first().title, QStringLiteral("Remove plant type"));
    QCOMPARE(script.shown().first().text, QStringLiteral("Are you sure you want to remove the selected plant type?"));
    QVERIFY(p.expect("DELETE", QStringLiteral("PlantTypes/21"), 1));
    p.child<QToolButton>("m_plantTypesAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("PlantTypes"), 1));
    // As for categories, the new type's names are not sent: the body is the declaration and one
    // blank.
    QCOMPARE(p.requests("POST", QStringLiteral("PlantTypes")).first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
}

void TestCataloguePagesCategories::renderPages()
{
    // Both pages need rights in one dialog, so the two permissions are joined; their ids 101 and
    // 103 differ.
    PageFixture p(allRights(1) + allRights(3), {categories, plantTypes});
    p.store->resize(900, 600);
    // The dialog has to be shown for the last check, as a widget counts as visible only when its
    // window is.
    p.store->show();
    p.child<QToolButton>("m_deviceCategoriesToolButton")->click();
    p.select("m_deviceCategoriesListWidget", QStringLiteral("Gateway"));
    // The pictures are saved for looking at and are not compared with anything.
    render(p.store.get(), QStringLiteral("page_devicecategories"));
    p.child<QToolButton>("m_plantTypesToolButton")->click();
    p.select("m_plantTypesListWidget", QStringLiteral("Tomato - Cherry"));
    render(p.store.get(), QStringLiteral("page_planttypes"));
    QVERIFY(p.child<QWidget>("m_plantTypesWidget")->isVisible());
}

// Supplies main() with an application object for the widgets. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCataloguePagesCategories)
#include "test_cataloguepages_categories.moc"
