#include "settingsdialog.h"

#include "prompt.h"

#include <QDebug>
#include <QNetworkReply>

void SettingsDialog::pageRemove(int kind, int id, QString const &what, QStringList const &urls)
{
    // A second click while the first removal is out sends nothing more.
    if (removalOut(kind, id))
        return;
    PageWrite write;
    write.write = ServiceCall::Write::Removal;
    write.kind = kind;
    write.id = id;
    write.what = what;
    pageWriteSend(write, QByteArrayLiteral("DELETE"), urls, QByteArray());
}

void SettingsDialog::pageAdd(int kind, QString const &what, QStringList const &urls, QByteArray const &body)
{
    PageWrite write;
    write.write = ServiceCall::Write::Add;
    write.kind = kind;
    write.what = what;
    pageWriteSend(write, QByteArrayLiteral("POST"), urls, body);
}

void SettingsDialog::pageWriteSend(PageWrite write, QByteArray const &verb, QStringList const &urls,
                                   QByteArray const &body)
{
    const int number = ++m_nextPageWrite;
    for (QString const &url : urls) {
        if (QNetworkReply *reply = send(QString::fromLatin1(verb), url, body)) {
            m_pageWriteReplies.insert(reply, number + 1);
            ++write.open;
        }
    }
    // Nothing went out (send() said why): there is nothing to wait for.
    if (write.open > 0)
        m_pageWrites.insert(number, write);
}

QStringList SettingsDialog::pageWritesOut() const
{
    QStringList lines;
    for (PageWrite const &write : m_pageWrites)
        lines << (write.write == ServiceCall::Write::Add ? tr("Addition of %1") : tr("Removal of %1")).arg(write.what);
    return lines;
}

bool SettingsDialog::removalOut(int kind, int id) const
{
    // An element table goes with its record.
    int of = kind;
    if (kind == KindDataMappingElements)
        of = KindDataMappings;
    else if (kind == KindIntegrationElements)
        of = KindIntegrations;
    for (PageWrite const &write : m_pageWrites)
        if (write.write == ServiceCall::Write::Removal && write.kind == of && write.id == id)
            return true;
    return false;
}

void SettingsDialog::pageWriteRefusedInReply(QXmlStreamAttributes const &attributes)
{
    QString message = attributes.value(QLatin1String("Message")).toString();
    if (message.isEmpty()) {
        if (!m_currentPageWrite)
            message = tr("The service refused the request.");
        else if (m_currentPageWrite->write == ServiceCall::Write::Removal)
            message = tr("The service refused the removal of %1; it is kept.").arg(m_currentPageWrite->what);
        else
            message = tr("The service refused the addition of %1.").arg(m_currentPageWrite->what);
    }
    QString path = attributes.value(QLatin1String("Path")).toString();
    if (path.isEmpty() && elementPath.size() > 1)
        path = elementPath.at(1);
    if (m_currentPageWrite) {
        if (m_currentPageWrite->refused)
            return;
        m_currentPageWrite->refused = true;
    }
    showRefusal(message + QLatin1String("\n(@ ") + path + QLatin1Char(')'));
}

void SettingsDialog::pageWriteReplyEnded(Arrival const &arrival, bool parsed)
{
    if (arrival.pageWriteReload >= 0) {
        if (parsed && arrival.hasStatus && arrival.outcome == ServiceOutcome::Answered)
            pageWriteReloaded(arrival.pageWriteReload);
        else
            m_pageWrites.remove(arrival.pageWriteReload);
    }
    auto it = m_pageWrites.find(arrival.pageWrite);
    if (it == m_pageWrites.end())
        return;
    if (!arrival.hasStatus || !parsed) {
        it->unknown = arrival.error.isEmpty() ? tr("The service could not be reached.") : arrival.error;
    } else if (arrival.outcome != ServiceOutcome::Answered && !it->refused) {
        // Refused without an Error element (a bare 403): told all the same.
        it->refused = true;
        showRefusal(arrival.error);
    }
    if (--it->open > 0)
        return;
    pageWriteEnded(arrival.pageWrite);
}

void SettingsDialog::pageWriteEnded(int number)
{
    auto it = m_pageWrites.find(number);
    if (it == m_pageWrites.end())
        return;
    const PageWrite write = *it;
    // An answer that neither refused nor named the record says nothing
    // either.
    const bool unknown = !write.unknown.isEmpty() || (!write.refused && !write.confirmed);
    // A duplicate that was not made leaves its source free to copy again.
    if (write.write == ServiceCall::Write::Add && write.kind == KindDataMappings && !write.confirmed
        && dataMappingDuplicateId != -1 && m_dataMappingDuplicateSourceId == -1) {
        dataMappingDuplicateId = -1;
        m_dataMappingDuplicateToolButton->setEnabled(true);
    }
    if (!unknown) {
        m_pageWrites.erase(it);
        if (write.selectCreated && !write.refused)
            if (User *user = users.userWithId(write.createdId))
                for (RecordReplies const &row : recordReplies())
                    if (row.kind == KindUsers)
                        selectCreated(row, m_usersListWidget, m_usersSearchLineEdit, user->Id, user->Username,
                                      &SettingsDialog::usersItemClicked);
        return;
    }
    qDebug().noquote() << "SettingsDialog::pageWriteEnded - not confirmed:" << write.what << write.unknown;
    // What the service holds now is read again; the write stays known until
    // that reply is in, and a removal's record takes no edit meanwhile.
    static const QHash<int, void (SettingsDialog::*)()> loaders = {
        {KindUsers, &SettingsDialog::usersInit},
        {KindPermissions, &SettingsDialog::permissionsInit},
        {KindNotifications, &SettingsDialog::notificationsInit},
        {KindDeviceCategories, &SettingsDialog::deviceCategoriesInit},
        {KindDeviceTypes, &SettingsDialog::deviceTypesInit},
        {KindChannels, &SettingsDialog::channelsInit},
        {KindPlantTypes, &SettingsDialog::plantTypesInit},
        {KindSetups, &SettingsDialog::setupsInit},
        {KindParticleDevices, &SettingsDialog::particleDevicesInit},
        {KindDataMappings, &SettingsDialog::dataMappingInit},
        {KindIntegrations, &SettingsDialog::integrationsInit},
    };
    m_lastSent.clear();
    if (auto loader = loaders.value(write.kind))
        (this->*loader)();
    if (m_lastSent) {
        m_pageWriteReloads.insert(m_lastSent, number + 1);
        // Its failure is this write's to tell, in the box below, not a
        // Reload's.
        m_rereads.remove(m_lastSent);
    } else
        m_pageWrites.remove(number);
    if (write.refused)
        return;
    Prompt::warning(this, ServiceCall::unconfirmedTitle(write.write),
                    ServiceCall::unconfirmedText(write.write, write.what, write.unknown));
}

void SettingsDialog::pageWriteReloaded(int number)
{
    const PageWrite write = m_pageWrites.take(number);
    for (RecordReplies const &row : recordReplies()) {
        if (row.kind != write.kind || !row.remove)
            continue;
        // Removed after all: whatever hangs off the record goes with it.
        if (write.write == ServiceCall::Write::Removal && write.id != -1 && !pendingObject(write.kind, write.id))
            row.removed(*this, row, write.id);
        else if (row.refresh)
            (this->*row.refresh)();
        // The main window's setup chooser lists a setup added after all.
        if (write.kind == KindSetups && write.write == ServiceCall::Write::Add)
            emitLoaded(LoadedCause::SetupCreated);
        return;
    }
}
