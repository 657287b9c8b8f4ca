// The Particle, data mapping and integrations pages over real sockets: a
// Reload never undoes a rename, and an element table is edited or copied
// only from a reply that arrived whole.
#include "devicepagesfixture.h"

#include "integration30mhzpush.h"
#include "servicecall.h"

#include <QSpinBox>

using namespace DevicePages;

namespace {
// The same 9 stands in permission(92, 9, 0, allFlags), which Pages passes twice, so a new Id here
// has to be carried over there.
const QByteArray integrationsType = "<PermissionType Id=\"9\" Name=\"Integrations\"></PermissionType>";

// Six rows of a data mapping's table, and of a 30MHz push's.
QByteArray mappingTable(int id)
{
    QByteArray rows;
    // Row n gets ChannelId "3" followed by n, so row 4 has Element 4 and ChannelId 34, and the six
    // rows run from 31 to 36.
    for (int n = 1; n <= 6; ++n)
        rows += "<DataMappingElement Part=\"1\" Element=\"" + QByteArray::number(n)
            + "\" SetupId=\"3\" DeviceId=\"61\" ChannelId=\"3" + QByteArray::number(n) + "\"></DataMappingElement>";
    return "<DataMappingElements Id=\"" + QByteArray::number(id) + "\">" + rows + "</DataMappingElements>";
}

QByteArray integrationTable(int id)
{
    QByteArray rows;
    for (int n = 1; n <= 6; ++n)
        rows += "<Integration30MHzPushElement Id=\"" + QByteArray::number(n) + "\" IntegrationId=\""
            + QByteArray::number(id) + "\" SourceSetupId=\"3\" SourceDeviceId=\"61\" SourceChannelType=\"0\""
              " SourceDeviceChannelId=\"3" + QByteArray::number(n) + "\" SourceDeviceTransformationId=\"-1\""
              " SourceDeviceTransformationChannelId=\"-1\" TargetCheckId=\"check-" + QByteArray::number(n)
            + "\"></Integration30MHzPushElement>";
    // The root carries no Id here, unlike the one in mappingTable. Pages adds it before storing
    // the table, while tableEditOnlyFromWholeReply sends the text as it stands.
    return "<Integration30MHzPushElements>" + rows + "</Integration30MHzPushElements>";
}

// The Ids 51, 1 and 701 in these three records are repeated as plain numbers in the tests, and the
// names are repeated in pageOf. A change here must be made in those places too.
const QByteArray particle = "<ParticleDevice Id=\"51\" Identifier=\"p-1\" Description=\"\"></ParticleDevice>";
const QByteArray mapping = "<DataMapping Id=\"1\" Identifier=\"north\" Description=\"Roof\" Secure=\"1\"></DataMapping>";
const QByteArray integration = "<Integration Id=\"701\" Name=\"To 30MHz\" Enabled=\"1\" Type=\"5\" TriggerInterval=\"300\">"
                               "<Integration30MHzPush SourceUser=\"su\" TargetOrganisation=\"org\"></Integration30MHzPush>"
                               "</Integration>";

// The three pages over one organisation that the fake service holds too.
struct Pages : Page
{
    Pages()
        : Page("m_particleToolButton", particle, mapping,
               allPermissions() + permission(92, 9, 0, allFlags),
               {reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"7\" Name=\"ParticleDevices\">"
                                            "</PermissionType><PermissionType Id=\"8\" Name=\"DataMappings\">"
                                            "</PermissionType>" + integrationsType + "</PermissionTypes>"),
                reply("PermissionsGet", "<Permissions>" + allPermissions() + permission(92, 9, 0, allFlags)
                                            + "</Permissions>"),
                reply("IntegrationsGet", "<Integrations>" + integration + "</Integrations>")})
    {
        // The fake organisation gets the same XML as the Page constructor, so that program and
        // service start out equal. The tests later look into both to tell what was kept locally
        // from what was written.
        FakeOrganisation &o = f.service.organisation;
        o.add("ParticleDevices", QString::fromUtf8(particle));
        o.add("DataMappings", QString::fromUtf8(mapping));
        o.add("Integrations", QString::fromUtf8(integration));
        o.add("DataMappingElements", QString::fromUtf8(mappingTable(1)));
        // The bare root tag is swapped for one with Id 701, the number under which serviceRows
        // looks this table up. The swap matches the exact text of integrationTable's root tag.
        o.add("IntegrationElements", QString::fromUtf8(integrationTable(701)).replace(
                                         "<Integration30MHzPushElements>", "<Integration30MHzPushElements Id=\"701\">"));
        o.hold("Devices");
        o.hold("SetupDevices");
    }
    // Opens the page and waits until what its opening asks for is in.
    void openPage(const char *pageButtonName)
    {
        // Requests caused by opening the page are given 300 ms and then forgotten. Tests that wait
        // for exactly one GET depend on this, because an opening request left in the log would be
        // taken for the Reload's own.
        button(pageButtonName)->click();
        QTest::qWait(300);
        f.service.clearRequests();
    }
    int gets(QString const &pattern) { return sent(f.service, "GET", pattern).size(); }
};

// What one page needs to be driven by the shared tests: the object names of its widgets, the
// service's resource name, and the record's name before and after the rename. The names in before
// must equal those in the XML constants above.
struct PageOf
{
    const char *button;
    const char *list;
    const char *field;
    const char *resource;
    QString before;
    QString after;
    const char *reload;
};

// A name that is neither "Particle" nor "data mappings" falls through to the integrations page, so
// a misspelt row would quietly test that page.
PageOf pageOf(QString const &name)
{
    if (name == QLatin1String("Particle"))
        return {"m_particleToolButton", "m_particleDevicesListWidget", "m_particleIdentifierLineEdit", "ParticleDevices",
                "p-1", "p-1 renamed", "m_particleReloadToolButton"};
    if (name == QLatin1String("data mappings"))
        return {"m_dataMappingToolButton", "m_dataMappingListWidget", "m_dataMappingIdentifierLineEdit", "DataMappings",
                "north", "north renamed", "m_dataMappingReloadToolButton"};
    return {"m_integrationsToolButton", "m_integrationsListWidget", "m_integrationsNameLineEdit", "Integrations",
            "To 30MHz", "To 30MHz renamed", "m_integrationsReloadToolButton"};
}

// What the table editor of a page found, and what the service holds.
int serviceRows(FakeService const &service, bool integration)
{
    FakeOrganisation::Record const *r =
        service.organisation.record(integration ? "IntegrationElements" : "DataMappingElements", integration ? 701 : 1);
    // The space after the element name keeps the enclosing DataMappingElements or
    // Integration30MHzPushElements tag out of the count. A missing table gives -1, which sets it
    // apart from a table with no rows, which gives 0.
    return r ? r->xml.count(integration ? "<Integration30MHzPushElement " : "<DataMappingElement ") : -1;
}

// The faults of a table reply that did not arrive whole.
QList<QPair<int, const char *>> brokenReplies()
{
    // The kind is held as an int because it goes into an int test column; brokenReply casts it
    // back. The text becomes part of the row's name.
    return {{FakeFault::Truncate, "body cut in half"},
            {FakeFault::CloseMidBody, "connection closed mid-body"},
            {FakeFault::NotXml, "not XML"},
            {FakeFault::Replace, "HTTP 500 without Error"},
            {FakeFault::NeverAnswer, "never answered"}};
}

FakeFault brokenReply(int kind, QByteArray const &wholeBody)
{
    FakeFault fault(FakeFault::Kind(kind), 0, 1);
    // A 500 whose body holds the whole table, and no Error.
    fault.status = 500;
    // With status 500 the body still holds all six rows, so code that only tried to parse the rows
    // would accept them. The test passes only if the failed status is heeded as well.
    fault.body = wholeBody;
    // A request that is never answered ends only by timing out, so the limit is cut to 400 ms to
    // keep the wait short. The setting is static and outlives the test; cleanup() puts it back to
    // 0.
    if (kind == FakeFault::NeverAnswer)
        ServiceCall::setTransferTimeoutForTests(400);
    return fault;
}
}

// Qt Test runs each private slot as a test, apart from init and cleanup, which run around every
// data row, and the _data slots, which fill the rows for the test of the same name.
class TestReloadsAndTables : public QObject
{
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }
    // This runs even when a QVERIFY has left the test early, so a shortened timeout can't leak
    // into the next row.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void lateReloadKeepsRename_data();
    void lateReloadKeepsRename();
    void lateReloadKeepsRemoval_data();
    void lateReloadKeepsRemoval();
    void tableEditOfRemovedRecord_data();
    void tableEditOfRemovedRecord();
    void brokenReloadTold();
    void tableEditOnlyFromWholeReply_data();
    void tableEditOnlyFromWholeReply();
    void duplicateCopiesTableOrTells_data();
    void duplicateCopiesTableOrTells();
};

void TestReloadsAndTables::lateReloadKeepsRename_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("answeredAfterAcknowledgement");
    for (const char *page : {"Particle", "data mappings", "integrations"}) {
        QTest::newRow(qPrintable(QString(page) + ", answered before the acknowledgement")) << QString(page) << false;
        QTest::newRow(qPrintable(QString(page) + ", answered after the acknowledgement")) << QString(page) << true;
    }
}

// The Reload's GET is read while the service still has the old name, then the field is edited. The
// two rows per page differ in whether the stale answer arrives before or after the PUT of the
// rename is acknowledged; in both the new name must survive in the list, in the service and in
// every PUT.
void TestReloadsAndTables::lateReloadKeepsRename()
{
    QFETCH(QString, page);
    QFETCH(bool, answeredAfterAcknowledgement);
    const PageOf of = pageOf(page);
    Pages p;
    p.openPage(of.button);
    p.select(of.list, of.before);
    const QString path = QStringLiteral("/v1/demo/") + of.resource;
    // At 1800 ms the Reload's answer comes after a PUT that is not held back. At 400 ms it comes
    // first, because the PUT is then delayed by 1500 ms below.
    const int answerMs = answeredAfterAcknowledgement ? 1800 : 400;
    // The Reload is read before the rename; its answer waits.
    p.f.service.setFault(path, FakeFault{FakeFault::Delay, answerMs, 1});
    QElapsedTimer sinceReload;
    sinceReload.start();
    p.button(of.reload)->click();
    // The edit must not start before the service has seen the GET, or the answer might already
    // carry the new name. The second delay, set on the same path, also has to wait for this, so
    // that it falls on the PUT and not on the Reload.
    QVERIFY(waitFor([&] { return p.gets(of.resource) == 1; }));
    if (!answeredAfterAcknowledgement)
        p.f.service.setFault(path, FakeFault{FakeFault::Delay, 1500, 1});
    QLineEdit *field = p.edit(of.field);
    field->setText(of.after);
    // QLineEdit emits textEdited only for typing by the user, not for setText, so the signal is
    // sent by hand to stand for the typing.
    emit field->textEdited(of.after);
    QVERIFY(waitFor([&] { return !sent(p.f.service, "PUT", of.resource).isEmpty(); }));
    // Waits until 400 ms past the time the answer was due, counted from the click. With answerMs
    // 1800 and 700 ms gone, that is 1500 ms more; with answerMs 400 and 900 ms gone the sum is
    // negative and qMax makes it 0.
    QTest::qWait(qMax(0, answerMs + 400 - int(sinceReload.elapsed())));
    QVERIFY(waitFor([&] { return p.button(of.reload)->isEnabled(); }));
    QVERIFY2(p.texts(of.list).contains(of.after), qPrintable(p.texts(of.list).join(", ")));
    // The list is compared entry by entry, so "p-1 renamed" does not count as "p-1".
    QVERIFY(!p.texts(of.list).contains(of.before));
    if (page == QLatin1String("integrations")) {
        // A later edit of the same integration carries the new name.
        p.select(of.list, of.after);
        // The interval changes from 300 to 600, which causes a second PUT. If the stale answer had
        // put the old name back into the stored integration, this PUT would carry it to the
        // service, and the loop at the end would find it.
        p.get<QSpinBox>("m_integrationsTriggerIntervalSpinBox")->setValue(600);
        QVERIFY(waitFor([&] { return sent(p.f.service, "PUT", of.resource).size() == 2; }));
        QVERIFY(waitFor([&] { return p.store->integrationsPendingUpdates.isEmpty(); }));
    }
    QTest::qWait(1200);
    const int id = page == QLatin1String("Particle") ? 51 : page == QLatin1String("data mappings") ? 1 : 701;
    const QString held = p.f.service.organisation.record(of.resource, id)->xml;
    // The quotes make the new name match as a whole attribute value.
    QVERIFY2(held.contains(QLatin1Char('"') + of.after + QLatin1Char('"')), qPrintable(held));
    for (FakeRequest const &put : sent(p.f.service, "PUT", of.resource))
        QVERIFY2(put.body.contains(of.after.toUtf8()), put.body.constData());
}

void TestReloadsAndTables::lateReloadKeepsRemoval_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("id");
    QTest::newRow("Particle") << QString("Particle") << 51;
    QTest::newRow("data mappings") << QString("data mappings") << 1;
    QTest::newRow("integrations") << QString("integrations") << 701;
}

// The removal is made while the answer to an earlier Reload, which still lists the record, is on
// its way. That answer must bring the record back neither in the list, nor in the store, nor on
// the service.
void TestReloadsAndTables::lateReloadKeepsRemoval()
{
    QFETCH(QString, page);
    QFETCH(int, id);
    const PageOf of = pageOf(page);
    Pages p;
    p.openPage(of.button);
    p.select(of.list, of.before);
    // The Reload is read at once; its answer waits.
    p.f.service.setFault(QStringLiteral("/v1/demo/") + of.resource, FakeFault{FakeFault::Delay, 1500, 1});
    p.button(of.reload)->click();
    QVERIFY(waitFor([&] { return p.gets(of.resource) == 1; }));
    QTest::qWait(100);
    // The Remove button's name is derived from the Reload button's: m_particleReloadToolButton
    // becomes m_particleRemoveToolButton. This holds as long as the two differ in that one word on
    // all three pages.
    const QByteArray remove = QByteArray(of.reload).replace("Reload", "Remove");
    p.f.prompts.answer(QMessageBox::Yes);
    p.button(remove.constData())->click();
    QVERIFY(waitFor([&] { return !p.f.service.organisation.record(of.resource, id); }));
    QVERIFY(waitFor([&] { return !p.texts(of.list).contains(of.before); }));
    // The Reload's answer comes; the removed record is not listed again.
    QVERIFY(waitFor([&] { return p.button(of.reload)->isEnabled(); }));
    // The wait is longer than the 1500 ms delay, so the late answer has had its chance to do harm
    // before the list is read again.
    QTest::qWait(1800);
    QVERIFY2(!p.texts(of.list).contains(of.before), qPrintable(p.texts(of.list).join(", ")));
    // The store is asked too, since a record could come back there without being shown in the
    // list.
    const bool held = page == QLatin1String("Particle") ? p.store->particleDevices.particleDeviceWithId(id) != nullptr
        : page == QLatin1String("data mappings")        ? p.store->dataMappings.dataMappingWithId(id) != nullptr
                                                        : p.store->integrations.exists(id);
    QVERIFY(!held);
    QVERIFY(!p.f.service.organisation.record(of.resource, id));
    QVERIFY(sent(p.f.service, "PUT", of.resource).isEmpty());
}

void TestReloadsAndTables::tableEditOfRemovedRecord_data()
{
    QTest::addColumn<bool>("integration");
    QTest::newRow("data mapping 1") << false;
    QTest::newRow("integration 701") << true;
}

// The table's GET is held for 1500 ms, and in that gap the record it belongs to is removed. The
// edit must then end without an editor and without a PUT.
void TestReloadsAndTables::tableEditOfRemovedRecord()
{
    QFETCH(bool, integration);
    Pages p;
    p.openPage(integration ? "m_integrationsToolButton" : "m_dataMappingToolButton");
    const QString resource = integration ? QStringLiteral("IntegrationElements/701") : QStringLiteral("DataMappingElements/1");
    p.f.service.setFault(QStringLiteral("/v1/demo/") + resource, FakeFault{FakeFault::Delay, 1500, 1});
    p.select(integration ? "m_integrationsListWidget" : "m_dataMappingListWidget", integration ? "To 30MHz" : "north");
    int opened = 0;
    // This takes the place of the editor: it counts its calls, adds a row and returns true as if
    // Ok had been pressed. An editor opened by mistake would thus show up in the counter and as a
    // changed table.
    p.store->dataMappingElementsEditor = [&](DataMappingElements *table) {
        ++opened;
        table->add();
        return true;
    };
    p.button(integration ? "m_integrationsEditToolButton" : "m_dataMappingEditToolButton")->click();
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", resource).isEmpty(); }));
    // Meanwhile the record is removed, confirmed at once.
    p.f.prompts.answer(QMessageBox::Yes);
    p.button(integration ? "m_integrationsRemoveToolButton" : "m_dataMappingRemoveToolButton")->click();
    const QString records = integration ? QStringLiteral("Integrations") : QStringLiteral("DataMappings");
    QVERIFY(waitFor([&] { return !p.f.service.organisation.record(records, integration ? 701 : 1); }));
    // Counted after the removal, so that the confirmation box already shown is left out and the
    // loop below looks only at boxes that came later.
    const int told = p.f.prompts.shown().size();
    QTest::qWait(2000);
    // No editor opens on the removed record, nothing is written; a box, if
    // any, says it was removed.
    QCOMPARE(opened, 0);
    QVERIFY(sent(p.f.service, "PUT", resource).isEmpty());
    for (int i = told; i < p.f.prompts.shown().size(); ++i) {
        QString const text = p.f.prompts.shown().at(i).text;
        QVERIFY2(!text.contains(QLatin1String("did not come from the service")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("removed")), qPrintable(text));
    }
}

void TestReloadsAndTables::brokenReloadTold()
{
    Pages p;
    p.openPage("m_dataMappingToolButton");
    p.f.service.setFault(QStringLiteral("/v1/demo/DataMappings"), FakeFault{FakeFault::Truncate, 0, 1});
    p.button("m_dataMappingReloadToolButton")->click();
    QVERIFY(waitFor([&] { return !p.f.prompts.shown().isEmpty(); }));
    QCOMPARE(p.f.prompts.shown().last().kind, Prompt::Kind::Warning);
    // The warning has to name the Reload, so that the user knows which action failed.
    QVERIFY2(p.f.prompts.shown().last().text.contains(QLatin1String("Reload")), qPrintable(p.f.prompts.shown().last().text));
    // The list stays as it was, and Reload can be clicked again.
    QCOMPARE(p.texts("m_dataMappingListWidget"), QStringList({"north"}));
    QVERIFY(p.store->dataMappings.dataMappingWithId(1));
    QVERIFY(p.button("m_dataMappingReloadToolButton")->isEnabled());
}

void TestReloadsAndTables::tableEditOnlyFromWholeReply_data()
{
    QTest::addColumn<bool>("integration");
    QTest::addColumn<int>("fault");
    for (bool integration : {false, true})
        for (auto const &fault : brokenReplies())
            QTest::newRow(qPrintable(QString("%1, %2").arg(integration ? "integration 701" : "data mapping 1", fault.second)))
                << integration << fault.first;
}

// Each row breaks the one table reply the edit needs. The edit must then be given up with a single
// warning that names the record, leaving the rows in the store and on the service as they were.
void TestReloadsAndTables::tableEditOnlyFromWholeReply()
{
    QFETCH(bool, integration);
    QFETCH(int, fault);
    Pages p;
    p.openPage(integration ? "m_integrationsToolButton" : "m_dataMappingToolButton");
    const QString resource = integration ? QStringLiteral("IntegrationElements/701") : QStringLiteral("DataMappingElements/1");
    const QByteArray whole = FakeService::reply(integration ? "IntegrationElementsGetWithId" : "DataMappingElementsGetWithId",
                                                integration ? integrationTable(701) : mappingTable(1));
    p.f.service.setFault(QStringLiteral("/v1/demo/") + resource, brokenReply(fault, whole));
    p.select(integration ? "m_integrationsListWidget" : "m_dataMappingListWidget", integration ? "To 30MHz" : "north");
    // Both ways to an editor, the dialog and the store's hook, raise this one counter, so 0 at the
    // end rules out both.
    int opened = 0;
    // Were an editor to open, the user adds a row and presses Ok.
    p.f.prompts.answer(QDialog::Accepted, [&](QDialog *dialog) {
        ++opened;
        dialog->findChild<QToolButton *>(QStringLiteral("m_addToolButton"))->click();
    });
    p.store->dataMappingElementsEditor = [&](DataMappingElements *table) {
        ++opened;
        table->add();
        return true;
    };
    auto heldRows = [&] {
        if (integration)
            return dynamic_cast<Integration30MHzPush *>(p.store->integrations.integrationWithId(701))->elements.elementList.size();
        return p.store->dataMappings.dataMappingWithId(1)->elements.count();
    };
    // Taken before the click and compared afterwards, so the check does not depend on how many
    // rows the page had already loaded.
    const int before = heldRows();
    const char *edit = integration ? "m_integrationsEditToolButton" : "m_dataMappingEditToolButton";
    p.button(edit)->click();
    // The Edit button being enabled again is the sign that the attempt is over, whatever the
    // fault; only then are the counter and the prompts final.
    QVERIFY(waitFor([&] { return p.button(edit)->isEnabled(); }));
    QCOMPARE(opened, 0);
    QCOMPARE(p.f.prompts.shown().size(), 1);
    Prompt::Shown const told = p.f.prompts.shown().first();
    QCOMPARE(told.kind, Prompt::Kind::Warning);
    QVERIFY2(told.text.contains(QLatin1String("did not come from the service, so the edit was abandoned")),
             qPrintable(told.text));
    QVERIFY2(told.text.contains(integration ? QLatin1String("\"To 30MHz\"") : QLatin1String("\"north\"")),
             qPrintable(told.text));
    // Nothing of the reply was kept, and nothing written.
    QCOMPARE(heldRows(), before);
    QTest::qWait(1200);
    QCOMPARE(sent(p.f.service, "PUT", resource).size(), 0);
    QCOMPARE(serviceRows(p.f.service, integration), 6);
    // An abandoned edit must leave the page's own timer running.
    QVERIFY(integration ? p.store->integrationsTimer.isActive() : p.store->dataMappingTimer.isActive());
}

void TestReloadsAndTables::duplicateCopiesTableOrTells_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("whole reply") << int(FakeFault::None);
    for (auto const &fault : brokenReplies())
        QTest::newRow(fault.second) << fault.first;
    // The minus sign marks a variant of Replace with an empty body. The test takes qAbs for the
    // kind and clears the body when the number is negative.
    QTest::newRow("HTTP 500, empty body") << -int(FakeFault::Replace);
}

void TestReloadsAndTables::duplicateCopiesTableOrTells()
{
    QFETCH(int, fault);
    Pages p;
    p.openPage("m_dataMappingToolButton");
    // The page's opening fetched the table in the background.
    QCOMPARE(p.store->dataMappings.dataMappingWithId(1)->elements.count(), 6);
    FakeFault broken = brokenReply(qAbs(fault), FakeService::reply("DataMappingElementsGetWithId", mappingTable(1)));
    if (fault < 0)
        broken.body.clear();
    // For the whole reply brokenReply has still built a fault, but it is not set, and the service
    // answers from its own table.
    if (fault != FakeFault::None)
        p.f.service.setFault(QStringLiteral("/v1/demo/DataMappingElements/1"), broken);
    p.select("m_dataMappingListWidget", "north");
    p.button("m_dataMappingDuplicateToolButton")->click();
    QVERIFY(waitFor([&] { return p.store->dataMappings.size() == 2; }));
    // The copy's id is read from the last record the service holds, then used to find the same
    // record in the store.
    const int copyId = p.f.service.organisation.records("DataMappings").last().id;
    DataMapping *copy = p.store->dataMappings.dataMappingWithId(copyId);
    QVERIFY(copy);
    QVERIFY(waitFor([&] { return p.button("m_dataMappingDuplicateToolButton")->isEnabled(); }));
    QTest::qWait(1500);
    FakeOrganisation::Record const *table =
        p.f.service.organisation.record("DataMappingElements", copyId);
    if (fault == FakeFault::None) {
        QVERIFY(p.f.prompts.shown().isEmpty());
        QCOMPARE(copy->elements.count(), 6);
        QVERIFY(waitFor([&] { return !sent(p.f.service, "PUT", "DataMappingElements/" + QString::number(copyId)).isEmpty(); }));
        const QByteArray body = sent(p.f.service, "PUT", "DataMappingElements/" + QString::number(copyId)).last().body;
        // All six rows must go out in the PUT; finding them in the copy alone would not show that
        // the service got them.
        QCOMPARE(body.count("<DataMappingElement "), 6);
        return;
    }
    // Told that nothing was copied and what the copy holds: no elements,
    // as on the service.
    QCOMPARE(p.f.prompts.shown().size(), 1);
    Prompt::Shown const told = p.f.prompts.shown().first();
    QCOMPARE(told.kind, Prompt::Kind::Warning);
    // The copy's name is taken from the record itself, so the test does not fix how the program
    // names a duplicate.
    QVERIFY2(told.text.contains(QLatin1String("\"north\"")) && told.text.contains(QLatin1Char('"') + copy->Identifier + QLatin1Char('"'))
                 && told.text.contains(QLatin1String("not copied")) && told.text.contains(QLatin1String("no elements")),
             qPrintable(told.text));
    QCOMPARE(copy->elements.count(), 0);
    QVERIFY(sent(p.f.service, "PUT", "DataMappingElements/" + QString::number(copyId)).isEmpty());
    // No table at all may exist under the copy's id, not even an empty one, while the original's
    // table keeps its six rows.
    QVERIFY(!table);
    QCOMPARE(serviceRows(p.f.service, false), 6);
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc file has to be included
// after it.
QTEST_MAIN(TestReloadsAndTables)
#include "test_servicepages_reloads.moc"
