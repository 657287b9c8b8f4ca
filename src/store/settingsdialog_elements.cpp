#include "settingsdialog.h"

#include "integrationelementsdialog.h"
#include "integrationkinds.h"
#include "prompt.h"
#include "settingspage.h"

#include <QDebug>
#include <QListWidget>
#include <QNetworkReply>

#include <memory>
#include <type_traits>

namespace {
int idOf(QXmlStreamAttributes const &attributes)
{
    return attributes.value(QLatin1String("Id")).toString().toInt();
}

void appendOnce(QList<int> &list, int id)
{
    if (!list.contains(id))
        list.append(id);
}
}

// ---------------------------------------------------------------- data mappings

void SettingsDialog::dataMappingCreated()
{
    readRecord<DataMapping>(QStringLiteral("DataMapping"), [this](DataMapping &created) { dataMappingTaken(created); });
}

void SettingsDialog::dataMappingTaken(DataMapping &created)
{
    QString refusal;
    if (dataMappingDuplicateId != -1) {
        const int sourceId = dataMappingDuplicateId;
        if (DataMapping *source = dataMappings.dataMappingWithId(sourceId)) {
            // The service chose the id and the identifier; the rest is the
            // source's.
            created.Description = source->Description;
            created.Secure = source->Secure;
            created.UserName = source->UserName;
            created.Password = source->Password;
            created.LastContact = source->LastContact;
            created.LastData = source->LastData;
            created.elements = source->elements;
            dataMappingDuplicateId = created.Id;
            m_dataMappingDuplicateSourceId = sourceId;
            // The copied fields exist here only until the mapping is written.
            appendOnce(dataMappingsPendingUpdates, created.Id);
            m_dataMappingDuplicateReply = send(
                QStringLiteral("GET"),
                serviceRequest.organisationUrl(QLatin1String("/DataMappingElements/") + QString::number(sourceId)));
        } else {
            dataMappingDuplicateId = -1;
            m_dataMappingDuplicateSourceId = -1;
            m_dataMappingDuplicateToolButton->setEnabled(true);
            refusal = tr("The data mapping to duplicate no longer exists, so nothing could be copied.\n"
                         "The new data mapping %1 was created with default settings.")
                          .arg(created.Identifier);
        }
    }
    dataMappings.add(created);
    dataMappingWidgetUpdate();
    // Found by its id: a new mapping may bear an identifier listed already.
    // Only when the list kept the mapping it held under that identifier is
    // that one shown.
    SettingsPage page(m_dataMappingListWidget, m_dataMappingSearchLineEdit);
    QListWidgetItem *item = page.reveal(created.Id, [this] { dataMappingWidgetUpdate(); });
    if (!item) {
        const QList<QListWidgetItem *> found = m_dataMappingListWidget->findItems(created.Identifier, Qt::MatchExactly);
        item = found.isEmpty() ? nullptr : found.first();
    }
    if (item)
        m_dataMappingListWidget->setCurrentItem(item);
    if (!refusal.isEmpty())
        Prompt::warning(this, tr("Duplicate data mapping"), refusal);
}

void SettingsDialog::parseDataMappingTable(QString const &name, QXmlStreamAttributes const &attributes)
{
    if (name != QLatin1String("DataMappingElements")
        || !(pathHas("DataMappingElementsGet") || pathHas("DataMappingElementsGetWithId")))
        return;
    // The wrapper names the mapping; a reply without it may name it on the
    // table itself.
    int id = m_wrapperId;
    if (id == -1 && attributes.hasAttribute(QLatin1String("Id")))
        id = idOf(attributes);
    // A table that breaks off is no table. A long one is read across the
    // steps of a stepped read, as lists are.
    auto table = std::make_shared<DataMappingElements>();
    parseChild(*table, name, [this, id, table](bool whole) {
        if (whole)
            dataMappingTableArrived(id, *table);
    });
}

void SettingsDialog::dataMappingTableArrived(int id, DataMappingElements const &table)
{
    const bool named = id != -1;
    if (dataMappingDuplicateId != -1 && (!named || id == m_dataMappingDuplicateSourceId)) {
        const int copyId = dataMappingDuplicateId;
        dataMappingDuplicateId = -1;
        m_dataMappingDuplicateSourceId = -1;
        m_dataMappingDuplicateToolButton->setEnabled(true);
        m_dataMappingDuplicateReply = nullptr;
        if (DataMapping *copy = dataMappings.dataMappingWithId(copyId)) {
            copy->elements = table;
            appendOnce(dataMappingElementsPendingUpdates, copyId);
            networkUpdate();
        }
        return;
    }
    if (dataMappingEditId != -1 && !m_dataMappingEditTaken && (!named || id == dataMappingEditId)) {
        m_dataMappingEditTaken = true;
        TableEdit edit;
        edit.id = named ? id : dataMappingEditId;
        edit.table = table;
        // An edit of the table the reply may not have seen is edited on.
        if (DataMapping *mapping = dataMappings.dataMappingWithId(edit.id))
            if (editKept(KindDataMappingElements, edit.id))
                edit.table = mapping->elements;
        m_tableEdits.append(edit);
        return;
    }
    // Fetched in the background: only the mapping the reply names takes it.
    if (DataMapping *mapping = named ? dataMappings.dataMappingWithId(id) : nullptr)
        if (!editKept(KindDataMappingElements, id))
            mapping->elements = table;
}

void SettingsDialog::editDataMappingElements(int id, DataMappingElements table)
{
    table.settingsDialog = StoreCollections(this);
    // Compared row by row: writing a long table out as text twice held the
    // window for seconds.
    const DataMappingElements before(table);
    // Removed (or being removed) while its table was on its way: there is
    // nothing left to edit.
    const bool gone = !dataMappings.dataMappingWithId(id) || removalOut(KindDataMappings, id);
    const bool editor = static_cast<bool>(dataMappingElementsEditor) && !gone;
    const bool accepted = editor && dataMappingElementsEditor(&table);
    // Replies parsed while the editor was open may have reloaded or removed
    // the mapping.
    if (DataMapping *mapping = dataMappings.dataMappingWithId(id)) {
        if (accepted && table == before) {
            // OK without a change writes nothing.
            mapping->elements = table;
        } else if (accepted) {
            mapping->elements = table;
            appendOnce(dataMappingElementsPendingUpdates, id);
            networkUpdate();
        } else if (!editor && !gone) {
            mapping->elements = table;
        }
    }
    dataMappingEditId = -1;
    m_dataMappingEditTaken = false;
    m_dataMappingEditReply = nullptr;
    m_dataMappingEditToolButton->setEnabled(true);
    dataMappingTimer.start();
}

// ---------------------------------------------------------------- integrations

void SettingsDialog::parseIntegrationTable(QString const &name, QXmlStreamAttributes const &attributes)
{
    if (integrationsEditId == -1 || m_integrationsEditTaken)
        return;
    visitIntegrationKind(integrations.integrationWithId(integrationsEditId), [&](auto &kind) {
        if (name != QLatin1String(std::remove_reference_t<decltype(kind.elements)>::listElement))
            return;
        // A table that names an integration is taken only for that one.
        int named = attributes.hasAttribute(QLatin1String("Id")) ? idOf(attributes) : m_wrapperId;
        if (named != -1 && named != integrationsEditId)
            return;
        // A table that breaks off is no table; an edit of the table the
        // reply may not have seen is edited on. A long one is read across
        // the steps of a stepped read: the edit is looked up again at its end.
        using Table = std::remove_reference_t<decltype(kind.elements)>;
        auto table = std::make_shared<Table>();
        const int editId = integrationsEditId;
        parseChild(*table, name, [this, table, editId](bool whole) {
            if (!whole || integrationsEditId != editId || m_integrationsEditTaken)
                return;
            visitIntegrationKind(integrations.integrationWithId(editId), [&](auto &again) {
                if constexpr (std::is_same_v<std::remove_reference_t<decltype(again.elements)>, Table>) {
                    if (!editKept(KindIntegrationElements, editId))
                        again.elements = *table;
                    m_integrationsEditTaken = true;
                    TableEdit edit;
                    edit.integration = true;
                    edit.id = editId;
                    m_tableEdits.append(edit);
                }
            });
        });
    });
}

void SettingsDialog::editIntegrationElements(int id)
{
    visitIntegrationKind(integrations.integrationWithId(id), [&](auto &kind) {
        using Kind = std::remove_reference_t<decltype(kind)>;
        auto copy = kind.elements;
        copy.settingsDialog = this;
        // Compared row by row, as a long table is slow to write out.
        const auto before = kind.elements;
        IntegrationElementsDialog dialog(this, &copy, this);
        const bool accepted = Prompt::exec(&dialog) == QDialog::Accepted;
        // Looked up again: the list may have been reloaded meanwhile.
        auto *again = dynamic_cast<Kind *>(integrations.integrationWithId(id));
        // OK without a change writes nothing.
        if (accepted && again && copy != before) {
            for (int row = 0; row < copy.elementList.size(); ++row) {
                copy.elementList[row].Id = row;
                copy.elementList[row].IntegrationId = id;
            }
            again->elements = copy;
            appendOnce(integrationElementsPendingUpdates, id);
            networkUpdate();
        }
    });
    integrationsEditId = -1;
    m_integrationsEditTaken = false;
    m_integrationsEditReply = nullptr;
    m_integrationsEditToolButton->setEnabled(true);
    integrationsTimer.start();
}

void SettingsDialog::tableEditReplyEnded(int tableEdit, QString const &reason)
{
    // The reply of an edit's table request has been read: without the table
    // in it the edit cannot open, and the page must not wait for it.
    if (tableEdit == DataMappingTableEdit && dataMappingEditId != -1 && !m_dataMappingEditTaken)
        tableEditAbandoned(tableEdit, reason);
    else if (tableEdit == IntegrationTableEdit && integrationsEditId != -1 && !m_integrationsEditTaken)
        tableEditAbandoned(tableEdit, reason);
    else if (tableEdit == DataMappingDuplicateTable && dataMappingDuplicateId != -1
             && m_dataMappingDuplicateSourceId != -1)
        dataMappingDuplicateTableFailed(reason);
}

void SettingsDialog::dataMappingDuplicateTableFailed(QString const &reason)
{
    const int copyId = dataMappingDuplicateId;
    DataMapping const *source = dataMappings.dataMappingWithId(m_dataMappingDuplicateSourceId);
    const QString sourceName = source ? source->Identifier : QString::number(m_dataMappingDuplicateSourceId);
    dataMappingDuplicateId = -1;
    m_dataMappingDuplicateSourceId = -1;
    m_dataMappingDuplicateReply = nullptr;
    m_dataMappingDuplicateToolButton->setEnabled(true);
    DataMapping *copy = dataMappings.dataMappingWithId(copyId);
    if (!copy)
        return;
    // The service holds the copy without elements; so does the client now.
    copy->elements = DataMappingElements();
    QString text = tr("The elements of the data mapping \"%1\" did not come from the service, so they were not "
                      "copied: the new data mapping \"%2\" has no elements. Click Edit to add them.")
                       .arg(sourceName, copy->Identifier);
    warnNotRead("dataMappingDuplicateTableFailed", tr("Duplicate data mapping"), text, reason);
}

void SettingsDialog::warnNotRead(const char *where, QString const &title, QString text, QString const &reason)
{
    if (!reason.isEmpty())
        text += QLatin1String("\n\n") + reason;
    qDebug().noquote() << QLatin1String("SettingsDialog::") + QLatin1String(where) + QLatin1String(" -") << text;
    ++m_intake.busy;
    Prompt::warning(this, title, text);
    --m_intake.busy;
}

void SettingsDialog::tableEditAbandoned(int tableEdit, QString const &reason)
{
    // A record removed while its table was on its way is not edited; no
    // box claims the table went missing.
    const bool removed = tableEdit == DataMappingTableEdit
        ? !dataMappings.dataMappingWithId(dataMappingEditId) || removalOut(KindDataMappings, dataMappingEditId)
        : !integrations.integrationWithId(integrationsEditId) || removalOut(KindIntegrations, integrationsEditId);
    QString text;
    if (tableEdit == DataMappingTableEdit) {
        DataMapping const *mapping = dataMappings.dataMappingWithId(dataMappingEditId);
        text = tr("The elements of the data mapping \"%1\" did not come from the service, so the edit was "
                  "abandoned. Click Edit to try again.")
                   .arg(mapping ? mapping->Identifier : QString::number(dataMappingEditId));
        dataMappingEditId = -1;
        m_dataMappingEditReply = nullptr;
        m_dataMappingEditToolButton->setEnabled(true);
        dataMappingTimer.start();
    } else {
        Integration const *integration = integrations.integrationWithId(integrationsEditId);
        text = tr("The elements of the integration \"%1\" did not come from the service, so the edit was "
                  "abandoned. Click Edit to try again.")
                   .arg(integration ? integration->Name : QString::number(integrationsEditId));
        integrationsEditId = -1;
        m_integrationsEditReply = nullptr;
        m_integrationsEditToolButton->setEnabled(true);
        integrationsTimer.start();
    }
    if (removed) {
        qDebug().noquote() << "SettingsDialog::tableEditAbandoned - removed meanwhile, not edited";
        return;
    }
    warnNotRead("tableEditAbandoned", tr("Quorvane"), text, reason);
}

void SettingsDialog::pagePollsStart()
{
    // A poll stopped for an edit, or by a reply that never came back, runs
    // again when its page is shown.
    for (QTimer *timer : {&particleDevicesTimer, &dataMappingTimer, &integrationsTimer})
        if (!timer->isActive())
            timer->start();
}

// ---------------------------------------------------------------- after a parse

void SettingsDialog::runTableEdits()
{
    // The editors run outside any parse; replies that come meanwhile are
    // parsed as they arrive and their edits wait for this loop.
    if (m_runningTableEdits || m_intake.busy)
        return;
    m_runningTableEdits = true;
    while (!m_tableEdits.isEmpty()) {
        const TableEdit edit = m_tableEdits.takeFirst();
        if (edit.integration)
            editIntegrationElements(edit.id);
        else
            editDataMappingElements(edit.id, edit.table);
    }
    m_runningTableEdits = false;
}
