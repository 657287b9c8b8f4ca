#include "setupremoval.h"

#include "settingsdialog.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace SetupRemoval {

namespace {

QString const deletePrefix = QStringLiteral("DELETE ");

// The acknowledgement's element and wrapper; derived channels answer under
// the plain wrapper.
QString ackElement(QString const &resource)
{
    return resource.endsWith(QLatin1Char('s')) ? resource.left(resource.size() - 1) : resource;
}

QString ackWrapper(QString const &resource)
{
    if (resource == QLatin1String("DeviceTransformations"))
        return resource + QStringLiteral("Delete");
    return resource + QStringLiteral("DeleteWithId");
}

}

QString key(QString const &resource, int id)
{
    return deletePrefix + resource + QLatin1Char(' ') + QString::number(id);
}

bool parseKey(QString const &key, QString *resource, int *id)
{
    if (!key.startsWith(deletePrefix))
        return false;
    QStringList const parts = key.split(QLatin1Char(' '));
    bool ok = false;
    *id = parts.value(2).toInt(&ok);
    *resource = parts.value(1);
    return ok && parts.size() == 3;
}

QString putKey(QString const &resource, int id)
{
    return QStringLiteral("PUT %1 %2").arg(resource).arg(id);
}

Ending judge(SetupRequestSender::Reply const &reply, QString const &resource, int id)
{
    if (!reply.hasStatus)
        return Ending::Unknown;
    QString const element = ackElement(resource);
    QString const wrapper = ackWrapper(resource);
    bool errorElement = false;
    int wrappers = 0;
    QXmlStreamReader reader(reply.body);
    // What stands before a cut or a fault counts.
    while (!reader.atEnd() && !reader.hasError()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == wrapper) {
            --wrappers;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("Error")) {
            errorElement = true;
        } else if (reader.name() == wrapper) {
            ++wrappers;
        } else if (wrappers > 0 && reader.name() == element
                   && reader.attributes().value(QLatin1String("Id")).toString().toInt() == id) {
            bool const refused = reader.attributes().value(QLatin1String("Error")).toString().toInt() != 0;
            return refused ? Ending::Refused : Ending::Confirmed;
        }
    }
    if (errorElement || reply.outcome == ServiceOutcome::Refused)
        return Ending::Refused;
    return Ending::Unknown;
}

bool heldIds(SetupRequestSender::Reply const &reply, QString const &resource, QSet<int> *ids)
{
    if (!reply.hasStatus || reply.outcome != ServiceOutcome::Answered)
        return false;
    QString const wrapper = resource + QStringLiteral("Get");
    QStringList path;
    bool listed = false;
    QXmlStreamReader reader(reply.body);
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        } else if (token == QXmlStreamReader::StartElement) {
            // A record is a child of the list inside the wrapper.
            int const depth = path.size();
            if (depth >= 2 && path.at(depth - 1) == resource && path.at(depth - 2) == wrapper)
                ids->insert(reader.attributes().value(QLatin1String("Id")).toString().toInt());
            if (reader.name() == resource && depth >= 1 && path.last() == wrapper)
                listed = true;
            path.append(reader.name().toString());
        }
    }
    return !reader.hasError() && listed;
}

void removeFromStore(SettingsDialog *store, QString const &resource, int id)
{
    using Remove = void (*)(SettingsDialog *, int);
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
