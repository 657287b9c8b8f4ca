/*
 * Works out from the service's replies how a removal ended and which Ids the service still holds,
 * and takes removed records out of the local store. Requests are named by text keys that can be
 * split again into resource and Id. The two scans read XML token by token and keep their state
 * between calls, so one class serves both a read in one go and a read in time slices. Small
 * replies are handled at once, large ones through SetupReplyFrame::runInSlices.
 */
#include "setupremoval.h"

#include "settingsdialog.h"
#include "setupreplyframe.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

namespace SetupRemoval {

namespace {

// The trailing space belongs to the prefix: it separates the verb from the resource, and parseKey
// counts on it when splitting.
QString const deletePrefix = QStringLiteral("DELETE ");

// The acknowledgement's element and wrapper; derived channels answer under
// the plain wrapper.
QString ackElement(QString const &resource)
{
    // SetupNodes becomes SetupNode; a name without a final s stays as it is.
    return resource.endsWith(QLatin1Char('s')) ? resource.left(resource.size() - 1) : resource;
}

QString ackWrapper(QString const &resource)
{
    // SetupNodes is looked for under SetupNodesDeleteWithId, but DeviceTransformations under
    // DeviceTransformationsDelete.
    if (resource == QLatin1String("DeviceTransformations"))
        return resource + QStringLiteral("Delete");
    return resource + QStringLiteral("DeleteWithId");
}

}

// For SetupNodes and 12 this gives "DELETE SetupNodes 12". The resource must not contain a space,
// or parseKey will reject the key.
QString key(QString const &resource, int id)
{
    return deletePrefix + resource + QLatin1Char(' ') + QString::number(id);
}

// Reverse of key(). With another prefix the outputs stay untouched; after that they are written
// even if the result is false, so read them only on true.
bool parseKey(QString const &key, QString *resource, int *id)
{
    if (!key.startsWith(deletePrefix))
        return false;
    QStringList const parts = key.split(QLatin1Char(' '));
    bool ok = false;
    *id = parts.value(2).toInt(&ok);
    *resource = parts.value(1);
    // Exactly three parts are required, so a key with something after the Id is rejected although
    // its number reads well.
    return ok && parts.size() == 3;
}

QString putKey(QString const &resource, int id)
{
    return QStringLiteral("PUT %1 %2").arg(resource).arg(id);
}

namespace {

// The acknowledgement is looked for token by token, so that a large answer
// can be judged between the window's events.
class EndingScan
{
public:
    // Takes what it needs out of the reply, so the scan does not depend on the reply afterwards. A
    // sliced read goes on after the caller has returned.
    EndingScan(SetupRequestSender::Reply const &reply, QString const &resource, int id)
        : m_status(reply.hasStatus),
          m_refusedStatus(reply.outcome == ServiceOutcome::Refused),
          m_element(ackElement(resource)),
          m_wrapper(ackWrapper(resource)),
          m_id(id)
    {
        // Through a device the reader decodes the body a block at a time.
        m_body.setData(m_status ? reply.body : QByteArray());
        m_body.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_body);
    }
    // Reads until the ending is known or, with a clock, until it has run
    // `ms`; true once the ending is known.
    bool read(QElapsedTimer const *clock = nullptr, qint64 ms = 0)
    {
        // A reply without a status has nothing to read, and once the acknowledgement is found
        // further calls change nothing.
        if (!m_status || m_found)
            return true;
        // What stands before a cut or a fault counts.
        for (int tokens = 1; !m_reader.atEnd() && !m_reader.hasError(); ++tokens) {
            QXmlStreamReader::TokenType const token = m_reader.readNext();
            // Counts the open wrappers, so that an element of the right name and Id outside of
            // them is not taken for the acknowledgement.
            if (token == QXmlStreamReader::EndElement && m_reader.name() == m_wrapper) {
                --m_wrappers;
            } else if (token == QXmlStreamReader::StartElement) {
                // Only noted, not decisive: an acknowledgement found later in the body still
                // settles the ending.
                if (m_reader.name() == QLatin1String("Error")) {
                    m_errorElement = true;
                } else if (m_reader.name() == m_wrapper) {
                    ++m_wrappers;
                } else if (m_wrappers > 0 && m_reader.name() == m_element
                           && m_reader.attributes().value(QLatin1String("Id")).toString().toInt() == m_id) {
                    // A missing Error attribute reads as 0 and so counts as confirmed; for the
                    // wanted Id, Error 3 means refused.
                    bool const refused = m_reader.attributes().value(QLatin1String("Error")).toString().toInt() != 0;
                    m_ending = refused ? Ending::Refused : Ending::Confirmed;
                    m_found = true;
                    return true;
                }
            }
            // The clock is read only at every 64th token to keep its cost low. The count starts
            // anew with each call, so every slice gets through up to 64 tokens even if its time
            // has already run out.
            if (clock && tokens % 64 == 0 && clock->elapsed() >= ms)
                return m_reader.atEnd() || m_reader.hasError();
        }
        return true;
    }
    // The acknowledgement outranks everything else. Without one, an Error element or a refused
    // status means refused, and whatever remains, including a reply without a status, is unknown.
    Ending ending() const
    {
        if (m_found)
            return m_ending;
        if (m_status && (m_errorElement || m_refusedStatus))
            return Ending::Refused;
        return Ending::Unknown;
    }

private:
    bool const m_status;
    bool const m_refusedStatus;
    QString const m_element;
    QString const m_wrapper;
    int const m_id;
    QBuffer m_body;
    // Reads from `m_body`, so it is declared after it and destroyed before it.
    QXmlStreamReader m_reader;
    int m_wrappers = 0;
    bool m_errorElement = false;
    bool m_found = false;
    Ending m_ending = Ending::Unknown;
};

}

Ending judge(SetupRequestSender::Reply const &reply, QString const &resource, int id)
{
    // A reply judged earlier carries its result, and the body is not read again.
    if (reply.judged)
        return reply.removal;
    EndingScan scan(reply, resource, id);
    scan.read();
    return scan.ending();
}

// For a reply that is judged, small or without a status, `done` runs before this returns, and the
// result is null. Callers must therefore be ready for `done` before they hold the returned object.
QObject *readEnding(SetupRequestSender::Reply const &reply, QString const &resource, int id, QObject *context,
                    std::function<void(Ending)> done)
{
    if (reply.judged || !reply.hasStatus || reply.body.size() < SetupReplyFrame::sliceBytes) {
        done(judge(reply, resource, id));
        return nullptr;
    }
    // Shared by both callbacks, which keeps the scan and its reading position alive from slice to
    // slice.
    auto scan = std::make_shared<EndingScan>(reply, resource, id);
    return SetupReplyFrame::runInSlices(
        context, [scan](QElapsedTimer const &clock, qint64 ms) { return scan->read(&clock, ms); },
        [scan, done = std::move(done)] { done(scan->ending()); });
}

namespace {

// A list of hundreds of thousands of records reads for seconds: the Ids
// are taken token by token, so that a read can stop at any tag.
class HeldIdsScan
{
public:
    HeldIdsScan(SetupRequestSender::Reply const &reply, QString const &resource)
        : m_answered(reply.hasStatus && reply.outcome == ServiceOutcome::Answered),
          m_resource(resource),
          m_wrapper(resource + QStringLiteral("Get"))
    {
        // Through a device the reader decodes the body a block at a time;
        // handed the array it decodes all of it at its first token.
        m_body.setData(m_answered ? reply.body : QByteArray());
        m_body.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_body);
    }
    // Reads until the end or, with a clock, until it has run `ms`; true at
    // the end.
    bool read(QElapsedTimer const *clock = nullptr, qint64 ms = 0)
    {
        if (!m_answered)
            return true;
        // atEnd also becomes true at a parse error, so a broken body ends the loop; whole() then
        // tells the difference.
        for (int tokens = 1; !m_reader.atEnd(); ++tokens) {
            QXmlStreamReader::TokenType const token = m_reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                // `m_path` mirrors the open elements. The reader reports an end only for an
                // element it has opened, so there is always one to remove.
                m_path.removeLast();
            } else if (token == QXmlStreamReader::StartElement) {
                // A record is a child of the list inside the wrapper.
                int const depth = m_path.size();
                // Judged before the element itself joins the path. For SetupNodes, a record has
                // SetupNodesGet and SetupNodes as its last two ancestors; anything nested inside a
                // record has the record as its parent and is passed over.
                bool const inList = depth >= 2 && m_path.at(depth - 1) == Name::List && m_path.at(depth - 2) == Name::Wrapper;
                if (inList)
                    ids.insert(m_reader.attributes().value(QLatin1String("Id")).toString().toInt());
                Name const name = m_reader.name() == m_resource ? Name::List
                    : m_reader.name() == m_wrapper             ? Name::Wrapper
                                                               : Name::Other;
                // Set by the list element itself, not by its records, so an empty list still
                // counts as a full answer.
                if (name == Name::List && depth >= 1 && m_path.last() == Name::Wrapper)
                    m_listed = true;
                m_path.append(name);
            }
            if (clock && tokens % 64 == 0 && clock->elapsed() >= ms)
                return m_reader.atEnd();
        }
        return true;
    }
    // True only if the answer was read to its end without a fault and contained the list.
    // Otherwise an Id missing from `ids` does not show that the service no longer holds it.
    bool whole() const { return m_answered && !m_reader.hasError() && m_listed; }
    QSet<int> ids;

private:
    // Only whether an open element is the list or its wrapper counts.
    enum class Name : quint8 { Other, List, Wrapper };
    bool const m_answered;
    QBuffer m_body;
    QXmlStreamReader m_reader;
    QString const m_resource;
    QString const m_wrapper;
    QVector<Name> m_path;
    bool m_listed = false;
};

}

bool heldIds(SetupRequestSender::Reply const &reply, QString const &resource, QSet<int> *ids)
{
    HeldIdsScan scan(reply, resource);
    scan.read();
    // Adds to what the caller's set already contains, and does so even when the result is false
    // and the Ids are incomplete.
    ids->unite(scan.ids);
    return scan.whole();
}

// Same split as readEnding: a small or unanswered reply calls `done` before returning null, a
// large one is read in slices.
QObject *readHeldIds(SetupRequestSender::Reply const &reply, QString const &resource, QObject *context,
                     HeldIdsDone done)
{
    bool const answered = reply.hasStatus && reply.outcome == ServiceOutcome::Answered;
    if (!answered || reply.body.size() < SetupReplyFrame::sliceBytes) {
        QSet<int> ids;
        bool const whole = heldIds(reply, resource, &ids);
        done(whole, ids);
        return nullptr;
    }
    auto scan = std::make_shared<HeldIdsScan>(reply, resource);
    return SetupReplyFrame::runInSlices(
        context, [scan](QElapsedTimer const &clock, qint64 ms) { return scan->read(&clock, ms); },
        [scan, done = std::move(done)] {
            // Moved rather than copied, as the list can be very long and the scan is finished;
            // whole() does not look at the Ids.
            QSet<int> const ids = std::move(scan->ids);
            done(scan->whole(), ids);
        });
}

// Maps the resource name to the store's list. A name that is not in the table changes nothing.
void removeFromStore(SettingsDialog *store, QString const &resource, int id)
{
    using Remove = void (*)(SettingsDialog *, int);
    // Built once, at the first call. The lambdas capture nothing, so they convert to plain
    // function pointers and take the store as an argument.
    static QList<QPair<QString, Remove>> const lists = {
        {QStringLiteral("SetupDevices"), [](SettingsDialog *s, int id) { s->setupDevices.remove(id); }},
        {QStringLiteral("SetupPlants"), [](SettingsDialog *s, int id) { s->setupPlants.remove(id); }},
        {QStringLiteral("SetupPlantDevices"), [](SettingsDialog *s, int id) { s->setupPlantDevices.remove(id); }},
        {QStringLiteral("SetupGateways"), [](SettingsDialog *s, int id) { s->setupGateways.remove(id); }},
        {QStringLiteral("SetupGatewaySensors"), [](SettingsDialog *s, int id) { s->setupGatewaySensors.remove(id); }},
        {QStringLiteral("SetupNodes"), [](SettingsDialog *s, int id) { s->setupNodes.remove(id); }},
        {QStringLiteral("SetupSensors"), [](SettingsDialog *s, int id) { s->setupSensors.remove(id); }},
        {QStringLiteral("SetupModels"), [](SettingsDialog *s, int id) { s->setupModels.remove(id); }},
        {QStringLiteral("CombinedDeviceChannels"), [](SettingsDialog *s, int id) { s->combinedDeviceChannels.remove(id); }},
        {QStringLiteral("DeviceTransformations"), [](SettingsDialog *s, int id) { s->deviceTransformations.remove(id); }},
    };
    for (auto const &list : lists)
        if (list.first == resource)
            list.second(store, id);
}

}
