/*
 * Drives the settings window through the removal and the addition of records against a fake
 * service, and checks the message boxes, the requests sent, the store and the list for the
 * different ways a request can end. What differs between pages sits in two tables of closures,
 * removals() and adds(); the data functions combine their keys with Ending values, and the shared
 * test bodies look the entry up again by its key. Fixture gives the store and the service the same
 * records, so a difference afterwards comes from the request under test. Order matters in the
 * bodies: answers to prompts are queued before the click that asks, and recorded requests are
 * cleared just before that click.
 */
#include "cataloguefixture.h"
#include "servicepagesfixture.h"

#include "servicecall.h"

#include <QItemSelectionModel>
#include <QTableView>

// How the removals and adds of the settings window's pages end, over real
// sockets: confirmed, refused or unknown, and what the list, the store and
// the service hold afterwards.
namespace {
// Permission types of the fixture, each with every right for user 1.
const QList<QByteArray> rightsTypes = {"DeviceCategories", "DeviceTypes", "PlantTypes",   "Setups",  "Setup",
                                       "ParticleDevices",  "DataMappings", "Integrations", "Users",   "Notifications"};

// One record of each page, held by the store and by the service alike.
struct Record
{
    // Name of the collection under which the fake organisation keeps the record.
    const char *resource;
    // Names both the element around the list and, with "Get" added, the reply: "Setups" gives a
    // SetupsGet reply holding a Setups element.
    const char *listWrapper;
    // A single element, used unchanged for the store's reply and for the service, so both start
    // with the same fields.
    QByteArray xml;
};
// The records refer to each other: channel 41 belongs to device type 31, which belongs to device
// category 14. The tables below repeat these ids and names as literals, so a change here has to be
// made there too. Users and permissions are not in this list because the Fixture constructor adds
// them separately.
const QList<Record> records = {
    {"DeviceCategories", "DeviceCategories",
     "<DeviceCategory Id=\"14\" Name=\"Relay\" Description=\"\" IsGateway=\"0\" IsNode=\"0\"></DeviceCategory>"},
    {"DeviceTypes", "DeviceTypes",
     "<DeviceType Id=\"31\" Name=\"Soil probe\" Description=\"\" DeviceCategoryId=\"14\"></DeviceType>"},
    {"Channels", "Channels",
     "<Channel Id=\"41\" ChannelId=\"1\" Name=\"Moisture\" Description=\"\" DataTypeId=\"1\" DeviceTypeId=\"31\" "
     "Unit=\"mm\"></Channel>"},
    {"PlantTypes", "PlantTypes",
     "<PlantType Id=\"21\" CommonName=\"Tomato\" ScientificName=\"Solanum lycopersicum\"></PlantType>"},
    {"Setups", "Setups", "<Setup Id=\"51\" Name=\"Greenhouse\" StartDateTime=\"2024-03-01 08:00:00\"></Setup>"},
    {"ParticleDevices", "ParticleDevices", "<ParticleDevice Id=\"5\" Identifier=\"photon-5\" Description=\"\"></ParticleDevice>"},
    {"DataMappings", "DataMappings", "<DataMapping Id=\"61\" Identifier=\"mapping-61\" Secure=\"1\"></DataMapping>"},
    {"Integrations", "Integrations",
     "<Integration Id=\"71\" Name=\"Push to partner\" Enabled=\"1\" Type=\"0\" TriggerInterval=\"300\">"
     "<IntegrationQuorvanePush></IntegrationQuorvanePush></Integration>"},
    {"Notifications", "Notifications",
     "<Notification Id=\"81\" UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\">"
     "<NotificationSourceSetupDeviceChannel Id=\"0\" SetupId=\"0\" DeviceId=\"0\" ChannelType=\"0\">"
     "</NotificationSourceSetupDeviceChannel><NotificationTriggerNoData Id=\"0\" DuringTimeValue=\"2\" "
     "DuringTimeUnit=\"d\"></NotificationTriggerNoData></Notification>"},
};
// Two users, parted by "|".
const QByteArray people = "<User Id=\"1\" Username=\"tester\" Admin=\"1\" Hidden=\"1\"></User>|"
                          "<User Id=\"2\" Username=\"other\" FirstName=\"Olga\"></User>";
// The one permission of user 2, and so the single row expected when that user is shown. Its id 95
// stays clear of the generated permissions, which count up from 100.
const QByteArray otherPermission = "<Permission Id=\"95\" UserId=\"2\" PermissionTypeId=\"1\" ScopeId=\"0\" "
                                   "ReadAccess=\"1\" WriteAccess=\"0\" AddAccess=\"0\" RemoveAccess=\"0\"></Permission>";

// A shown settings window together with the service it talks to. The tests build a new one for
// each data row, so a removal or a fault in one row does not carry over into the next.
struct Fixture
{
    // Declared before the window, hence destroyed after it: the window goes while the service and
    // the recorded prompts are still there.
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;

    // Builds the replies the window would get from the service and parses them in one go, while
    // adding the same records to the fake organisation. The two halves have to stay in step, since
    // the tests compare what the store holds with what the service holds.
    Fixture()
    {
        QByteArray types;
        QByteArray permissions;
        for (int i = 0; i < rightsTypes.size(); ++i) {
            // Ids follow the position in rightsTypes, starting at 1: "DeviceCategories" at index 0
            // becomes type 1, "Setup" at index 4 becomes type 5.
            types += "<PermissionType Id=\"" + QByteArray::number(i + 1) + "\" Name=\"" + rightsTypes.at(i)
                + "\"></PermissionType>";
            // Refers to the type made just above: index 4 gives permission 104 for type 5. The ten
            // types take the ids 100 to 109. The service gets its permissions from the same call
            // further down, so the arguments must match.
            permissions += PageFixture::permission(100 + i, i + 1, 0, "rwad");
        }
        permissions += otherPermission;
        // The separator between the two users is dropped here, because the reply holds them side
        // by side in one Users element; the service gets them split, as two records.
        QList<QByteArray> replies{FakeService::reply(QStringLiteral("UsersGet"),
                                                     "<Users>" + QByteArray(people).replace('|', "") + "</Users>"),
                                  FakeService::reply(QStringLiteral("PermissionTypesGet"),
                                                     "<PermissionTypes>" + types + "</PermissionTypes>"),
                                  FakeService::reply(QStringLiteral("PermissionsGet"),
                                                     "<Permissions>" + permissions + "</Permissions>")};
        for (Record const &r : records) {
            replies.append(FakeService::reply(QLatin1String(r.listWrapper) + QLatin1String("Get"),
                                              '<' + QByteArray(r.listWrapper) + '>' + r.xml + "</"
                                                  + QByteArray(r.listWrapper) + '>'));
            // The same text that went into the reply, so the store and the service agree on the
            // record before a test begins.
            f.service.organisation.add(QLatin1String(r.resource), QString::fromUtf8(r.xml));
        }
        for (QByteArray const &user : people.split('|'))
            f.service.organisation.add(QStringLiteral("Users"), QString::fromUtf8(user));
        for (int i = 0; i < rightsTypes.size(); ++i)
            f.service.organisation.add(QStringLiteral("Permissions"),
                                       QString::fromUtf8(PageFixture::permission(100 + i, i + 1, 0, "rwad")));
        f.service.organisation.add(QStringLiteral("Permissions"), QString::fromUtf8(otherPermission));
        // The Particle device's log, empty.
        f.service.on("GET", QStringLiteral("ParticleDeviceLog/\\d+"), [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(FakeService::reply(QStringLiteral("ParticleDeviceLogGetWithId"), "<LogItems></LogItems>"));
        });
        // No records are added for these three. The permission types reach the store through the
        // parsed replies alone.
        for (const char *resource : {"Devices", "SetupDevices", "PermissionTypes"})
            f.service.organisation.hold(QLatin1String(resource));
        store = f.store(false);
        // The periodic timer stays off until the replies are parsed and the window is shown, so
        // that it cannot fire on a half-filled store.
        store->networkUpdateTimer.stop();
        // This only warns, because QVERIFY would leave the constructor and not the test. A test
        // then stops at its own check that the record can be selected or the page opened.
        if (!store->parseCombinedReplies(replies))
            qWarning("fixture replies did not parse");
        store->resize(1000, 800);
        store->show();
        // A short interval, so that the fixed waits in the tests span several ticks: a wait of
        // 1200 ms covers about six. A check that nothing was written relies on this.
        store->networkUpdateTimer.start(200);
    }

    // Finds a widget of the window by its object name. Callers use the result straight away, so
    // the name has to belong to a widget of type T.
    template<class T>
    T *child(const char *name) const
    {
        return ServicePages::child<T>(store.get(), name);
    }
    // QAbstractButton::click() does nothing on a disabled button, which is why the tests check
    // isEnabled() before the click that matters.
    void click(const char *button) const { child<QToolButton>(button)->click(); }
    // Makes the entry with exactly this text the current one. Returns false when it is not listed,
    // so that a caller's QVERIFY can stop there; of several equal entries the first is taken.
    bool select(const char *list, QString const &text) const
    {
        QListWidget *widget = child<QListWidget>(list);
        const auto found = widget->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        // The list signals a change only if another item was current before, so selecting the same
        // entry twice triggers nothing the second time.
        widget->setCurrentItem(found.first());
        return true;
    }
    // Matches the whole text: an entry that has become "Relays" is no longer found as "Relay". The
    // tests therefore ask this before they edit a record that stays.
    bool listed(const char *list, QString const &text) const
    {
        return !child<QListWidget>(list)->findItems(text, Qt::MatchExactly).isEmpty();
    }
    // Sends key events instead of calling setText(), because QLineEdit emits textEdited() only for
    // input by the user. With the cursor at the end the text is appended: "Relay" and "s" give
    // "Relays".
    void type(const char *field, QString const &text) const
    {
        QLineEdit *edit = child<QLineEdit>(field);
        edit->setFocus();
        edit->setCursorPosition(edit->text().size());
        QTest::keyClicks(edit, text);
    }
    // What the service has received for this method and path. The tests call clearRequests()
    // before the step they look at, so that earlier fetches are not counted.
    QList<FakeRequest> requests(QByteArray const &method, QString const &pattern) const
    {
        return ServicePages::sent(f.service, method, pattern);
    }
    // The boxes shown after the first one (the question), by title.
    QStringList boxesAfterQuestion() const
    {
        QStringList titles;
        // Starts at 1, so the question must be the first prompt of the test. With one prompt or
        // none the loop does not run and the list is empty.
        for (int i = 1; i < f.prompts.shown().size(); ++i)
            titles.append(f.prompts.shown().at(i).title);
        return titles;
    }
    // Shows the user "other" and waits until its fetch is shown.
    bool showOther() const
    {
        click("m_usersToolButton");
        // False here means the user is not listed, while false from the wait below means its fetch
        // was not shown in time.
        if (!select("m_usersListWidget", QStringLiteral("other")))
            return false;
        // Waiting for the id matters to removal(), which sets its faults on the path Users/2
        // afterwards: a fetch still on its way would run into them.
        return PageFixture::waitFor([&] { return child<QLabel>("m_usersIdLabel")->text() == QLatin1String("Id: 2"); });
    }
    // Counts the rows of the user now shown, so the number speaks of "other" only after
    // showOther().
    int otherPermissionRows() const { return child<QTableView>("m_usersPermissionsTableView")->model()->rowCount(); }
    // Looks the row up by the id in column 0, since a row's place can change when the list is read
    // again. Gives -1 when no row has the id.
    int notificationRow(int id) const
    {
        QAbstractItemModel *model = child<QTableView>("m_notificationsTableView")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toInt() == id)
                return row;
        return -1;
    }
};

// A page's removal: how its record is selected, whether it is listed, held
// by the store, and an edit of it that the write-back sends.
struct Removal
{
    // Collection and id in one: the tests cut it at the slash, so "DeviceCategories/14" gives the
    // collection "DeviceCategories" and the id 14. Requests to the record are matched against the
    // whole.
    QString resource;  // "DeviceCategories/14"
    QString collection;  // the collection read again
    // Compared word for word with the text of the box, so it includes the article, the quotation
    // marks and the record's name.
    QString what;  // as the unconfirmed box names it
    const char *removeButton;
    // Shows the page and makes the record current, and returns false if that fails. For pages that
    // fill their fields later it also waits, so the record is ready for removal when it returns.
    std::function<bool(Fixture &)> select;
    // Asks the widget, whereas held asks the store. The two are checked separately because a list
    // can fall out of step with the data behind it.
    std::function<bool(Fixture &)> listed;
    std::function<bool(Fixture &)> held;
    // Changes one field through the page, the way a user would. It is used both to show that the
    // edit is written and to show that it is held back.
    std::function<void(Fixture &)> edit;
    QString putResource;
};

// One entry for each removal, keyed by the name used in the data rows. The closures capture
// nothing and get the Fixture as an argument, so the table can be built once and serve each row's
// new window. A key that is missing would give an entry with empty functions, so the rows take
// their names from this table.
QMap<QString, Removal> const &removals()
{
    using F = Fixture;
    // QMap sorts by key, so the rows run in that order and not as written here; "Particle device"
    // comes first because capitals sort before small letters.
    static const QMap<QString, Removal> table = {
        {QStringLiteral("device category"),
         {QStringLiteral("DeviceCategories/14"), QStringLiteral("DeviceCategories"),
          QStringLiteral("the device category \"Relay\""), "m_deviceCategoriesRemoveToolButton",
          [](F &p) { p.click("m_deviceCategoriesToolButton"); return p.select("m_deviceCategoriesListWidget", QStringLiteral("Relay")); },
          [](F &p) { return p.listed("m_deviceCategoriesListWidget", QStringLiteral("Relay")); },
          [](F &p) { return p.store->deviceCategories.deviceCategoryWithId(14) != nullptr; },
          [](F &p) { p.type("m_deviceCategoriesNameLineEdit", QStringLiteral("s")); }, QStringLiteral("DeviceCategories")}},
        {QStringLiteral("device type"),
         {QStringLiteral("DeviceTypes/31"), QStringLiteral("DeviceTypes"), QStringLiteral("the device type \"Soil probe\""),
          "m_deviceTypesRemoveToolButton",
          [](F &p) { p.click("m_deviceTypesToolButton"); return p.select("m_deviceTypesListWidget", QStringLiteral("Soil probe")); },
          [](F &p) { return p.listed("m_deviceTypesListWidget", QStringLiteral("Soil probe")); },
          [](F &p) { return p.store->deviceTypes.deviceTypeWithId(31) != nullptr; },
          [](F &p) { p.type("m_deviceTypesNameLineEdit", QStringLiteral("s")); }, QStringLiteral("DeviceTypes")}},
        {QStringLiteral("channel"),
         {QStringLiteral("Channels/41"), QStringLiteral("Channels"), QStringLiteral("the channel \"Moisture\""),
          "m_deviceChannelsRemoveToolButton",
          [](F &p) {
              // Channel 41 belongs to the device type 31, so "Soil probe" has to be selected
              // before "Moisture" is looked for.
              p.click("m_deviceTypesToolButton");
              return p.select("m_deviceTypesListWidget", QStringLiteral("Soil probe"))
                  && p.select("m_deviceChannelsListWidget", QStringLiteral("Moisture"));
          },
          [](F &p) { return p.listed("m_deviceChannelsListWidget", QStringLiteral("Moisture")); },
          [](F &p) { return p.store->channels.channelWithId(41) != nullptr; },
          [](F &p) { p.type("m_deviceChannelsNameLineEdit", QStringLiteral("s")); }, QStringLiteral("Channels")}},
        {QStringLiteral("plant type"),
         {QStringLiteral("PlantTypes/21"), QStringLiteral("PlantTypes"),
          QStringLiteral("the plant type \"Tomato - Solanum lycopersicum\""), "m_plantTypesRemoveToolButton",
          [](F &p) {
              // The entry joins the common and the scientific name with " - ". The listed check
              // below counts entries instead of comparing this text, which works because the
              // fixture has a single plant type.
              p.click("m_plantTypesToolButton");
              return p.select("m_plantTypesListWidget", QStringLiteral("Tomato - Solanum lycopersicum"));
          },
          [](F &p) { return p.child<QListWidget>("m_plantTypesListWidget")->count() == 1; },
          [](F &p) { return p.store->plantTypes.plantTypeWithId(21) != nullptr; },
          [](F &p) { p.type("m_plantTypesCommonNameLineEdit", QStringLiteral("s")); }, QStringLiteral("PlantTypes")}},
        {QStringLiteral("setup"),
         {QStringLiteral("Setups/51"), QStringLiteral("Setups"), QStringLiteral("the setup \"Greenhouse\""),
          "m_setupsRemoveToolButton",
          [](F &p) { p.click("m_setupsToolButton"); return p.select("m_setupsListWidget", QStringLiteral("Greenhouse")); },
          [](F &p) { return p.listed("m_setupsListWidget", QStringLiteral("Greenhouse")); },
          [](F &p) { return p.store->setups.setupWithId(51) != nullptr; },
          [](F &p) { p.type("m_setupNameLineEdit", QStringLiteral("s")); }, QStringLiteral("Setups")}},
        {QStringLiteral("Particle device"),
         {QStringLiteral("ParticleDevices/5"), QStringLiteral("ParticleDevices"),
          QStringLiteral("the Particle device \"photon-5\""), "m_particleRemoveToolButton",
          [](F &p) { p.click("m_particleToolButton"); return p.select("m_particleDevicesListWidget", QStringLiteral("photon-5")); },
          [](F &p) { return p.listed("m_particleDevicesListWidget", QStringLiteral("photon-5")); },
          [](F &p) { return p.store->particleDevices.particleDeviceWithId(5) != nullptr; },
          [](F &p) { p.type("m_particleIdentifierLineEdit", QStringLiteral("s")); }, QStringLiteral("ParticleDevices")}},
        {QStringLiteral("data mapping"),
         {QStringLiteral("DataMappings/61"), QStringLiteral("DataMappings"),
          QStringLiteral("the data mapping \"mapping-61\""), "m_dataMappingRemoveToolButton",
          [](F &p) { p.click("m_dataMappingToolButton"); return p.select("m_dataMappingListWidget", QStringLiteral("mapping-61")); },
          [](F &p) { return p.listed("m_dataMappingListWidget", QStringLiteral("mapping-61")); },
          [](F &p) { return p.store->dataMappings.dataMappingWithId(61) != nullptr; },
          [](F &p) { p.type("m_dataMappingIdentifierLineEdit", QStringLiteral("s")); }, QStringLiteral("DataMappings")}},
        {QStringLiteral("integration"),
         {QStringLiteral("Integrations/71"), QStringLiteral("Integrations"),
          QStringLiteral("the integration \"Push to partner\""), "m_integrationsRemoveToolButton",
          [](F &p) {
              p.click("m_integrationsToolButton");
              return p.select("m_integrationsListWidget", QStringLiteral("Push to partner"));
          },
          [](F &p) { return p.listed("m_integrationsListWidget", QStringLiteral("Push to partner")); },
          [](F &p) { return p.store->integrations.integrationWithId(71) != nullptr; },
          [](F &p) { p.type("m_integrationsNameLineEdit", QStringLiteral("s")); }, QStringLiteral("Integrations")}},
        {QStringLiteral("user"),
         {QStringLiteral("Users/2"), QStringLiteral("Users"), QStringLiteral("the user \"other\""), "m_usersRemoveToolButton",
          [](F &p) { return p.showOther(); },
          [](F &p) { return p.listed("m_usersListWidget", QStringLiteral("other")); },
          [](F &p) { return p.store->users.userWithId(2) != nullptr; },
          [](F &p) { p.type("m_usersFirstNameLineEdit", QStringLiteral("s")); }, QStringLiteral("Users")}},
        {QStringLiteral("notification"),
         {QStringLiteral("Notifications/81"), QStringLiteral("Notifications"), QStringLiteral("the notification 81"),
          "m_notificationsRemoveToolButton",
          [](F &p) {
              p.click("m_notificationsToolButton");
              QTableView *table = p.child<QTableView>("m_notificationsTableView");
              // This page has a table instead of a list, so the row is found by the id and not by
              // a text.
              const int row = p.notificationRow(81);
              if (row < 0)
                  return false;
              // As a click on the row would.
              table->selectionModel()->setCurrentIndex(table->model()->index(row, 3),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
              // The status box becoming enabled is the sign that the notification is shown and can
              // be edited or removed.
              return PageFixture::waitFor(
                  [&] { return p.child<QComboBox>("m_notificationsStatusComboBox")->isEnabled(); });
          },
          [](F &p) { return p.notificationRow(81) >= 0; },
          [](F &p) { return p.store->notifications.notificationWithId(81) != nullptr; },
          [](F &p) { p.child<QCheckBox>("m_notificationsEmailCheckBox")->click(); }, QStringLiteral("Notifications")}},
        {QStringLiteral("permission"),
         {QStringLiteral("Permissions/95"), QStringLiteral("Permissions"), QStringLiteral("the permission 95"),
          "m_usersPermissionsRemoveToolButton",
          [](F &p) {
              // With exactly one row, row 0 can only be permission 95, so it is selected below
              // without comparing ids.
              if (!p.showOther() || p.otherPermissionRows() != 1)
                  return false;
              QTableView *table = p.child<QTableView>("m_usersPermissionsTableView");
              table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::SelectCurrent);
              return true;
          },
          [](F &p) { return p.otherPermissionRows() == 1; },
          [](F &p) { return p.store->permissions.permissionWithId(95) != nullptr; },
          [](F &p) {
              QAbstractItemModel *model = p.child<QTableView>("m_usersPermissionsTableView")->model();
              // Sets the check state through the model, which is also how an item view passes on a
              // click on a check box.
              model->setData(model->index(0, 3), Qt::Checked, Qt::CheckStateRole);
          },
          QStringLiteral("Permissions")}},
    };
    return table;
}

// A page's add: the button (and what it asks first), the wrapper of the
// service's answer, and how many records the store holds.
struct Add
{
    // Posting goes to the collection itself, because the new record has no id yet.
    QString resource;  // the resource posted to
    QString collection;  // the collection read again
    QString what;
    // Used for the made-up refusal in add(). Records added under a parent have a longer name, as
    // in ChannelsPostWithDeviceTypeId.
    QString wrapper;
    // Brings the page to where the add button works: it selects a parent if one is needed and
    // queues the answer to a dialog if the add asks one. It has to run before add() counts the
    // pending answers.
    std::function<bool(Fixture &)> open;
    const char *addButton;
    // Counts the store's records and not the list's entries; add() compares the number before and
    // after.
    std::function<int(Fixture &)> count;
};

// One entry for each kind of addition, with the same keys as removals(). Here too the closures
// work on the Fixture passed in, so the table is shared by the rows.
QMap<QString, Add> const &adds()
{
    using F = Fixture;
    // Makes the open step for pages that need nothing but their button. The returned closure holds
    // its own copy of the pointer to a string literal, so it stays valid in the static table after
    // this helper has gone. It reports true without checking anything.
    auto page = [](const char *button) { return [button](F &p) { p.click(button); return true; }; };
    static const QMap<QString, Add> table = {
        {QStringLiteral("device category"),
         {QStringLiteral("DeviceCategories"), QStringLiteral("DeviceCategories"), QStringLiteral("a device category"),
          QStringLiteral("DeviceCategoriesPost"), page("m_deviceCategoriesToolButton"), "m_deviceCategoriesAddToolButton",
          [](F &p) { return p.store->deviceCategories.items.size(); }}},
        {QStringLiteral("device type"),
         {QStringLiteral("DeviceTypes"), QStringLiteral("DeviceTypes"), QStringLiteral("a device type"),
          QStringLiteral("DeviceTypesPost"), page("m_deviceTypesToolButton"), "m_deviceTypesAddToolButton",
          [](F &p) { return p.store->deviceTypes.items.size(); }}},
        {QStringLiteral("channel"),
         {QStringLiteral("Channels"), QStringLiteral("Channels"), QStringLiteral("a channel of the device type \"Soil probe\""),
          QStringLiteral("ChannelsPostWithDeviceTypeId"),
          [](F &p) {
              // The new channel goes to the selected device type, whose name also appears in the
              // text expected above.
              p.click("m_deviceTypesToolButton");
              return p.select("m_deviceTypesListWidget", QStringLiteral("Soil probe"));
          },
          "m_deviceChannelsAddToolButton", [](F &p) { return p.store->channels.items.size(); }}},
        {QStringLiteral("plant type"),
         {QStringLiteral("PlantTypes"), QStringLiteral("PlantTypes"), QStringLiteral("a plant type"),
          QStringLiteral("PlantTypesPost"), page("m_plantTypesToolButton"), "m_plantTypesAddToolButton",
          [](F &p) { return p.store->plantTypes.items.size(); }}},
        {QStringLiteral("setup"),
         {QStringLiteral("Setups"), QStringLiteral("Setups"), QStringLiteral("a setup"), QStringLiteral("SetupsPost"),
          [](F &p) {
              p.click("m_setupsToolButton");
              // Adding a setup asks in a dialog first. The answer is queued now, because the
              // dialog comes up during the later click.
              p.f.prompts.answer(QDialog::Accepted);
              return true;
          },
          "m_setupsAddToolButton", [](F &p) { return p.store->setups.items.size(); }}},
        {QStringLiteral("Particle device"),
         {QStringLiteral("ParticleDevices"), QStringLiteral("ParticleDevices"), QStringLiteral("a Particle device"),
          QStringLiteral("ParticleDevicesPost"), page("m_particleToolButton"), "m_particleAddToolButton",
          [](F &p) { return p.store->particleDevices.items.size(); }}},
        {QStringLiteral("data mapping"),
         {QStringLiteral("DataMappings"), QStringLiteral("DataMappings"), QStringLiteral("a data mapping"),
          QStringLiteral("DataMappingsPost"), page("m_dataMappingToolButton"), "m_dataMappingAddToolButton",
          [](F &p) { return p.store->dataMappings.items.size(); }}},
        {QStringLiteral("integration"),
         {QStringLiteral("Integrations"), QStringLiteral("Integrations"), QStringLiteral("an integration"),
          QStringLiteral("IntegrationsPost"),
          [](F &p) {
              p.click("m_integrationsToolButton");
              // As for the setup, the dialog that comes before an integration is added gets its
              // answer in advance.
              p.f.prompts.answer(QDialog::Accepted);
              return true;
          },
          "m_integrationsAddToolButton", [](F &p) { return p.store->integrations.integrationList.size(); }}},
        {QStringLiteral("notification"),
         {QStringLiteral("Notifications"), QStringLiteral("Notifications"), QStringLiteral("a notification"),
          QStringLiteral("NotificationsPost"), page("m_notificationsToolButton"), "m_notificationsAddToolButton",
          [](F &p) { return p.store->notifications.rowCount(); }}},
        {QStringLiteral("user"),
         {QStringLiteral("Users"), QStringLiteral("Users"), QStringLiteral("a user"), QStringLiteral("UsersPost"),
          [](F &p) { return p.showOther(); }, "m_usersAddToolButton", [](F &p) { return p.store->users.items.size(); }}},
        {QStringLiteral("permission"),
         {QStringLiteral("Permissions"), QStringLiteral("Permissions"), QStringLiteral("a permission of the user \"other\""),
          QStringLiteral("PermissionsPostWithUserId"), [](F &p) { return p.showOther(); },
          "m_usersPermissionsAddToolButton", [](F &p) { return p.store->permissions.items.size(); }}},
    };
    return table;
}

// How a request ends. In CutMidBody, Truncated and BareServerError the service has done the work
// but its reply is spoiled, while in NeverAnswered it has done nothing; the client cannot tell
// these apart. EditedWhileOut is a success that comes late, with an edit made in between.
enum Ending { Confirmed, Refused403, RefusedInAcknowledgement, NeverAnswered, CutMidBody, Truncated, BareServerError,
              ServiceGone, EditedWhileOut };

// The element and wrapper of a removal's acknowledgement.
QByteArray acknowledgement(QString const &resource, int id, bool refused)
{
    // For "Setups/51" and a refusal this gives a SetupsDeleteWithId reply around an element with
    // Id="51" and Error="1". The refusal thus sits inside an answer that is a success as far as
    // HTTP goes.
    const QString collection = resource.section(QLatin1Char('/'), 0, 0);
    const QByteArray element = FakeService::recordElement(collection).toUtf8();
    return FakeService::reply(collection + QLatin1String("DeleteWithId"),
                              '<' + element + " Id=\"" + QByteArray::number(id) + '"' + (refused ? " Error=\"1\"" : "")
                                  + "></" + element + '>');
}

// The rows of a table: every page with every ending.
void addRows(QStringList const &pages, QList<QPair<const char *, Ending>> const &endings)
{
    // Columns have to exist before the first row, so a data function that adds rows of its own
    // calls this first. A row is named after both parts, such as "setup, never answered".
    QTest::addColumn<QString>("page");
    // Stored as a plain int, which needs no registration as a meta type; the tests turn it back
    // into an Ending.
    QTest::addColumn<int>("ending");
    for (QString const &page : pages)
        for (auto const &ending : endings)
            QTest::newRow(qPrintable(page + QLatin1String(", ") + QLatin1String(ending.first))) << page << int(ending.second);
}

// The faults of the unknown endings, on the first `times` replies to path
// (-1: all); the service still handles all but a never-answered request.
void spoil(FakeService &service, QString const &path, int ending, int times)
{
    switch (Ending(ending)) {
    case NeverAnswered:
        // Such a request ends only when the client gives up, so its timeout is shortened here. The
        // setting reaches beyond the fixture, and cleanup() sets it back.
        ServiceCall::setTransferTimeoutForTests(300);
        service.setFault(path, FakeFault(FakeFault::NeverAnswer, 0, times));
        break;
    case CutMidBody:
        service.setFault(path, FakeFault(FakeFault::CloseMidBody, 0, times));
        break;
    case Truncated:
        service.setFault(path, FakeFault(FakeFault::Truncate, 0, times));
        break;
    case BareServerError: {
        // Replaces the reply with a bare status 500. After a DELETE the record is gone from the
        // service, yet the client sees nothing but a server error that names no refusal.
        FakeFault fault(FakeFault::Replace, 0, times);
        fault.status = 500;
        service.setFault(path, fault);
        break;
    }
    // Endings that are not faults of a reply leave the service as it is. removal() carries out
    // ServiceGone itself by closing the service.
    default:
        break;
    }
}
}

class TestSettingsPagesWrites : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale, so that texts with numbers or dates do not depend on the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Qt Test runs this after each data row, even a failed one, so the short timeout of a
    // never-answered row does not reach the next.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }

    void removal_data();
    void removal();
    void removalUnanswered_data();
    // Qt Test pairs a test with the data function of the same name plus "_data". This slot
    // therefore runs the same body over the other set of endings, and QFETCH in removal() reads
    // whichever row is current.
    void removalUnanswered() { removal(); }
    void add_data();
    void add();
    void userAddedShownWithoutError();
    void removalReadAgainFails_data();
    void removalReadAgainFails();
};

void TestSettingsPagesWrites::removal_data()
{
    // Eleven pages with four endings make 44 rows. In these the client learns the outcome from the
    // reply itself.
    addRows(removals().keys(), {
                                   {"confirmed", Confirmed},
                                   {"refused 403", Refused403},
                                   {"refused in acknowledgement", RefusedInAcknowledgement},
                                   {"edited while out", EditedWhileOut},
                               });
}

// The endings whose outcome the client cannot know.
void TestSettingsPagesWrites::removalUnanswered_data()
{
    // Five endings for the eleven pages, 55 rows.
    addRows(removals().keys(), {
                                   {"never answered", NeverAnswered},
                                   {"cut mid-body after removing", CutMidBody},
                                   {"truncated after removing", Truncated},
                                   {"500 without Error after removing", BareServerError},
                                   {"service gone", ServiceGone},
                               });
}

// Selects the record, prepares the ending, confirms the removal and waits until it has settled. It
// then compares the boxes, the service, the store and the list with what the ending should leave,
// and finally checks whether an edit is written.
void TestSettingsPagesWrites::removal()
{
    QFETCH(QString, page);
    QFETCH(int, ending);
    // value() returns a copy, which this reference keeps alive to the end of the test. It is
    // declared before the fixture and so outlives it, which matters to the handler below that
    // captures r by reference.
    Removal const &r = removals().value(page);
    Fixture p;
    FakeService &service = p.f.service;
    const QString path = QLatin1String(".*/") + r.resource;
    const int id = r.resource.section(QLatin1Char('/'), 1).toInt();
    const QString collection = r.resource.section(QLatin1Char('/'), 0, 0);
    // Registers the handler on the organisation's and on the central server, so that the refusal
    // holds whichever of them gets the DELETE.
    auto handle = [&](FakeService::Handler handler) {
        service.on("DELETE", r.resource, handler);
        service.onCentral("DELETE", r.resource, handler);
    };
    QVERIFY(r.select(p));
    QVERIFY(r.listed(p));
    QVERIFY(p.child<QToolButton>(r.removeButton)->isEnabled());
    // Set once the record is shown: a fetch of it goes to the same path.
    switch (Ending(ending)) {
    case Refused403:
        // Both refusing handlers answer without touching the organisation, so the record stays
        // with the service.
        handle([](FakeRequest const &request, QRegularExpressionMatch const &) {
            return FakeService::error(403, QStringLiteral("Not allowed."), request.path);
        });
        break;
    case RefusedInAcknowledgement:
        handle([&r, id](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(acknowledgement(r.resource, id, true));
        });
        break;
    case EditedWhileOut:
        // Keeps the reply back for 1200 ms, which leaves time to edit the record while its removal
        // is under way. The wait of 1500 ms further down is longer, so the reply has arrived
        // before anything is compared.
        service.setFault(path, FakeFault(FakeFault::Delay, 1200));
        break;
    default:
        spoil(service, path, ending, -1);
        break;
    }
    // Closed only now, because selecting the record may need a fetch from the service.
    if (ending == ServiceGone)
        service.stopListening();
    // Drops the requests made while selecting, so that a GET or DELETE found later belongs to the
    // removal.
    service.clearRequests();
    p.f.prompts.answer(QMessageBox::Yes);
    p.click(r.removeButton);
    // Exactly one prompt right after the click: the question was asked at once and nothing else
    // was told. boxesAfterQuestion() builds on this when it skips the first.
    QCOMPARE(p.f.prompts.shown().size(), 1);
    QVERIFY(p.f.prompts.shown().first().title.startsWith(QLatin1String("Remove ")));

    if (ending == EditedWhileOut) {
        // The edit must come after the DELETE has reached the service; made earlier, it could be
        // sent ahead of the removal.
        QVERIFY(PageFixture::waitFor([&] { return !p.requests("DELETE", r.resource).isEmpty(); }));
        r.edit(p);
    }
    // Every way ends; an unknown one reads the collection again.
    const bool unknown = ending == NeverAnswered || ending == CutMidBody || ending == Truncated
        || ending == BareServerError || ending == ServiceGone;
    const bool refused = ending == Refused403 || ending == RefusedInAcknowledgement;
    // What the service did, whatever the client heard of it. CutMidBody counts as unknown and as
    // removed, so the window can end up right only by reading the collection again. With
    // NeverAnswered and ServiceGone the record stays.
    const bool removedByService = ending == Confirmed || ending == EditedWhileOut || ending == CutMidBody
        || ending == Truncated || ending == BareServerError;
    // A service that no longer listens records no request, so waiting for one would fail.
    if (ending != ServiceGone)
        QVERIFY(PageFixture::waitFor([&] { return !p.requests("DELETE", r.resource).isEmpty(); }));
    // A refused or unknown removal is settled when a second box appears; a confirmed one shows no
    // box and is settled when the record leaves the store.
    QVERIFY(PageFixture::waitFor([&] { return p.f.prompts.shown().size() > 1 || (!refused && !unknown && !r.held(p)); }));
    if (unknown && ending != ServiceGone)
        QVERIFY(PageFixture::waitFor([&] { return !p.requests("GET", collection).isEmpty(); }));
    // Gives late boxes, a second read or an unwanted write time to turn up, so that the checks for
    // their absence mean something.
    QTest::qWait(1500);

    const QStringList boxes = p.boxesAfterQuestion();
    if (refused) {
        // A refusal is told in a single box, whether it came as a 403 or inside the
        // acknowledgement.
        QCOMPARE(boxes, QStringList{QStringLiteral("Quorvane Webservice Error")});
    } else if (unknown) {
        // A service gone cannot be read again either, which is told too.
        QCOMPARE(boxes, ending == ServiceGone
                            ? QStringList({QStringLiteral("Removal not confirmed"), QStringLiteral("Quorvane")})
                            : QStringList{QStringLiteral("Removal not confirmed")});
        // Prompt 0 is the question, so prompt 1 is the first thing told about the outcome.
        QString const text = p.f.prompts.shown().at(1).text;
        QVERIFY2(text.startsWith(QLatin1String("The service did not confirm the removal of ") + r.what
                                 + QLatin1String("; it may have removed it.")),
                 qPrintable(text));
    } else {
        QCOMPARE(boxes, QStringList());
    }
    // What is shown is what the service holds.
    const bool serviceHolds = collection == QLatin1String("Users")
        ? service.organisation.record(QStringLiteral("Users"), id) != nullptr
        : service.organisation.record(collection, id) != nullptr;
    // Service, store and list must agree. After CutMidBody the record is missing from all three;
    // after NeverAnswered it is still in all three.
    QCOMPARE(serviceHolds, !removedByService);
    QCOMPARE(r.held(p), !removedByService);
    QCOMPARE(r.listed(p), !removedByService);

    if (ending == EditedWhileOut) {
        // The edit made while the removal was out was never written.
        QCOMPARE(p.requests("PUT", r.putResource).size(), 0);
    }
    if (refused) {
        // Fully editable after the refusal, as it stands: the edit is
        // written.
        r.edit(p);
        // Comes after the comparisons above, because the edit changes the name by which the list
        // was searched.
        QVERIFY(PageFixture::waitFor([&] { return !p.requests("PUT", r.putResource).isEmpty(); }, 3000));
        // The space before Id keeps longer attribute names from matching: DeviceTypeId="31" does
        // not contain it, the record's own Id="31" does.
        QVERIFY(p.requests("PUT", r.putResource).last().body.contains(
            QByteArray(" Id=\"") + QByteArray::number(id) + '"'));
    }
}

void TestSettingsPagesWrites::add_data()
{
    // Six endings for the eleven pages, 66 rows.
    addRows(adds().keys(), {
                               {"confirmed", Confirmed},
                               {"refused in acknowledgement", RefusedInAcknowledgement},
                               {"never answered", NeverAnswered},
                               {"cut mid-body after adding", CutMidBody},
                               {"truncated after adding", Truncated},
                               {"500 without Error after adding", BareServerError},
                           });
}

// Follows the course of removal(), but the new record has no known id, so the number of records in
// the store tells whether the addition arrived.
void TestSettingsPagesWrites::add()
{
    QFETCH(QString, page);
    QFETCH(int, ending);
    Add const &a = adds().value(page);
    Fixture p;
    FakeService &service = p.f.service;
    const QString path = QLatin1String(".*/") + a.resource;
    // Only the add's own requests (one per server): the collection read
    // again goes to the same path.
    const int times = a.resource == QLatin1String("Users") ? 2 : 1;
    // Set before the page is opened, unlike in removal(). The faults are counted, so a reply to
    // this path during opening would use one up before the add is sent.
    switch (Ending(ending)) {
    case RefusedInAcknowledgement: {
        const QString element = FakeService::recordElement(a.resource);
        auto handler = [&a, element](FakeRequest const &, QRegularExpressionMatch const &) {
            // An element with an id and Error="1" must not be taken for a new record. The handler
            // stores nothing, so reading again would not show a record 900 either.
            return FakeService::ok(FakeService::reply(
                a.wrapper, '<' + element.toUtf8() + " Id=\"900\" Error=\"1\"></" + element.toUtf8() + '>'));
        };
        service.on("POST", a.resource, handler);
        service.onCentral("POST", a.resource, handler);
        break;
    }
    default:
        spoil(service, path, ending, times);
        break;
    }
    QVERIFY(a.open(p));
    const int before = a.count(p);
    // Answers queued by open() stand for the dialogs the add will ask. It is 1 for a setup or an
    // integration and 0 where open() queues none, and serves below as the index of the first
    // prompt to look at.
    const int asked = p.f.prompts.pending();
    service.clearRequests();
    QVERIFY(p.child<QToolButton>(a.addButton)->isEnabled());
    p.click(a.addButton);
    QVERIFY(PageFixture::waitFor([&] { return !p.requests("POST", a.resource).isEmpty(); }));
    const bool unknown = ending == NeverAnswered || ending == CutMidBody || ending == Truncated || ending == BareServerError;
    // The service adds the record in the other endings, also where its reply is spoiled; the store
    // then gets it from the collection read again.
    const bool added = ending != NeverAnswered && ending != RefusedInAcknowledgement;
    if (unknown)
        QVERIFY(PageFixture::waitFor([&] { return !p.requests("GET", a.collection).isEmpty(); }));
    // When nothing is to be added this holds at once, so it proves little by itself. The pause
    // after it and the second count at the end catch a record that turns up late.
    QVERIFY(PageFixture::waitFor([&] { return a.count(p) == before + (added ? 1 : 0); }));
    QTest::qWait(600);

    // The dialog the add asked first, if any, was shown before.
    QStringList boxes;
    // Starts behind the dialogs that were answered and leaves out prompts of that kind, so what
    // remains is what the window told about the outcome.
    for (int i = asked; i < p.f.prompts.shown().size(); ++i)
        if (p.f.prompts.shown().at(i).kind != Prompt::Kind::Dialog)
            boxes.append(p.f.prompts.shown().at(i).title);
    if (ending == RefusedInAcknowledgement) {
        QCOMPARE(boxes, QStringList{QStringLiteral("Quorvane Webservice Error")});
    } else if (unknown) {
        QCOMPARE(boxes, QStringList{QStringLiteral("Addition not confirmed")});
        // The list compared just above has a single box, so the last prompt is the one that tells
        // of the addition.
        QString const text = p.f.prompts.shown().last().text;
        QVERIFY2(text.startsWith(QLatin1String("The service did not confirm the addition of ") + a.what
                                 + QLatin1String("; it may have added it.")),
                 qPrintable(text));
    } else {
        QCOMPARE(boxes, QStringList());
    }
    // Also catches a record entered twice, once from the reply and once from the read: with one
    // setup before, the count must be 2 and not 3.
    QCOMPARE(a.count(p), before + (added ? 1 : 0));
}

// A new user is posted to two servers, and here the second answer comes late. The window must
// still show the new user, without an error box.
void TestSettingsPagesWrites::userAddedShownWithoutError()
{
    Fixture p;
    FakeService &service = p.f.service;
    // The central server takes its POST only after the organisation's has
    // been answered.
    service.onCentral("POST", QStringLiteral("Users"), [&service](FakeRequest const &request, QRegularExpressionMatch const &) {
        // qWait() keeps the event loop running, so the window can receive the organisation's
        // answer and act on it while this one is held back.
        QTest::qWait(400);
        return service.storeAnswerOf(request);
    });
    // Another user is shown first, so the id label reads "Id: 2" and the wait below cannot be met
    // before the new user appears.
    QVERIFY(p.showOther());
    service.clearRequests();
    const int before = p.f.prompts.shown().size();
    p.click("m_usersAddToolButton");
    // The fixture has the users 1 and 2, so the new one is expected to get id 3.
    QVERIFY(PageFixture::waitFor([&] { return p.child<QLabel>("m_usersIdLabel")->text() == QLatin1String("Id: 3"); }));
    QTest::qWait(300);
    QCOMPARE(p.f.prompts.shown().size(), before);
    // The new user is the current entry too, not only the one whose fields are shown.
    QCOMPARE(p.child<QListWidget>("m_usersListWidget")->currentItem()->text(), p.store->users.userWithId(3)->Username);
    // One POST for each server, and below it a single fetch of the new user: a fetch that had to
    // be repeated would show up as a second GET.
    QCOMPARE(p.requests("POST", QStringLiteral("Users")).size(), 2);
    QCOMPARE(p.requests("GET", QStringLiteral("Users/3")).size(), 1);
}

void TestSettingsPagesWrites::removalReadAgainFails_data()
{
    // Every page whose list is read again the same way; the read's endings on
    // the device categories, the page of the case as users met it.
    addRows({QStringLiteral("device category")}, {
                                                     {"never answered", NeverAnswered},
                                                     {"500 without Error", BareServerError},
                                                     {"cut mid-body", CutMidBody},
                                                 });
    // These rows join the three above, seven in all; addRows() has already made the columns they
    // need.
    for (QString const &page : {QStringLiteral("setup"), QStringLiteral("user"), QStringLiteral("Particle device"),
                                QStringLiteral("notification")})
        QTest::newRow(qPrintable(page + QLatin1String(", 500 without Error"))) << page << int(BareServerError);
}

// The service removes the record and answers a bare 500; the list read again
// then fails too. That is told, and nothing is written for the record until
// a read shows it.
void TestSettingsPagesWrites::removalReadAgainFails()
{
    QFETCH(QString, page);
    QFETCH(int, ending);
    Removal const &r = removals().value(page);
    Fixture p;
    FakeService &service = p.f.service;
    const int id = r.resource.section(QLatin1Char('/'), 1).toInt();
    // Selected before the faults are set, since a fetch of the record uses the same path as its
    // removal.
    QVERIFY(r.select(p));
    // This fault spoils the answer to the DELETE, the next one the read that follows it. Both last
    // for the rest of the row, so a repeated read fails as well.
    spoil(service, QLatin1String(".*/") + r.resource, BareServerError, -1);
    spoil(service, QLatin1String(".*/") + r.collection, ending, -1);
    service.clearRequests();
    p.f.prompts.answer(QMessageBox::Yes);
    p.click(r.removeButton);
    QVERIFY(PageFixture::waitFor([&] { return !p.requests("GET", r.collection).isEmpty(); }));
    // Three prompts are expected: the question, the unconfirmed removal and the failed read.
    QVERIFY(PageFixture::waitFor([&] { return p.f.prompts.shown().size() >= 3; }));
    QTest::qWait(300);

    const QStringList boxes = p.boxesAfterQuestion();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.first(), QStringLiteral("Removal not confirmed"));
    // The third prompt must name the record, so that the user knows which removal is still open.
    const QString told = p.f.prompts.shown().at(2).text;
    QVERIFY2(told.contains(QLatin1String("could not be read again")), qPrintable(told));
    QVERIFY2(told.contains(r.what), qPrintable(told));
    // The service removed it; the list still shows what was read before.
    const QString collection = r.resource.section(QLatin1Char('/'), 0, 0);
    // Here service and store differ on purpose. In removal() the read brought them together;
    // without it the window keeps the record, because it cannot know that it is gone.
    QVERIFY(!service.organisation.record(collection, id));
    QVERIFY(r.held(p));

    // An edit of it is not written while nothing tells what the service holds.
    service.clearRequests();
    // The same edit leads to a PUT after a refused removal, so silence here means that the write
    // is held back and not that the edit went unnoticed.
    r.edit(p);
    QTest::qWait(1200);
    QCOMPARE(p.requests("PUT", r.putResource).size(), 0);
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsPagesWrites)
#include "test_settingspages_writes.moc"
