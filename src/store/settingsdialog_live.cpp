#include "settingsdialog.h"

#include <QListWidget>

namespace {
const QString stampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

void SettingsDialog::parseLiveElement(QString const &name, QXmlStreamAttributes const &attributes)
{
    const int id = attributes.value(QLatin1String("Id")).toString().toInt();

    // Particle devices
    if (name == QLatin1String("ParticleDevices") && pathHas("ParticleDevicesGet")
        && !pathHas("ParticleDevicesGetWithId")) {
        const int currentId = particleDevicesCurrent ? particleDevicesCurrent->Id : -1;
        particleDevicesCurrent = nullptr;
        particleDevices.clear();
        particleDevices.parseFrom(*this, name);
        particleDevicesCurrent = particleDevices.particleDeviceWithId(currentId);
        particleDevicesWidgetUpdate();
    }
    if (name == QLatin1String("ParticleDevice") && pathHas("ParticleDevicesPost")) {
        ParticleDevice device;
        device.parseFrom(*this, name);
        particleDevices.add(device);
        particleDevicesWidgetUpdate();
        selectCreated(m_particleDevicesListWidget, device.Identifier, &SettingsDialog::particleDevicesItemClicked);
    }
    if (name == QLatin1String("ParticleDevice") && pathHas("ParticleDevicesDeleteWithId")) {
        if (particleDevicesCurrent && particleDevicesCurrent->Id == id)
            particleDevicesCurrent = nullptr;
        particleDevices.remove(id);
        particleDevicesPendingUpdates.removeAll(id);
        particleDevicesWidgetUpdate();
    }
    if (name == QLatin1String("ParticleDevice")
        && (pathHas("ParticleDevicesPut") || pathHas("ParticleDevicesPutWithId")))
        acknowledge(KindParticleDevices, attributes);
    if (name == QLatin1String("ParticleDevice") && pathHas("ParticleDevicesGetWithId")
        && attributes.hasAttribute(QLatin1String("Id")) && attributes.hasAttribute(QLatin1String("LastContact"))) {
        if (ParticleDevice *device = particleDevices.particleDeviceWithId(id)) {
            device->LastContact = QDateTime::fromString(attributes.value(QLatin1String("LastContact")).toString(), stampFormat);
            if (!device->configurationLoaded) {
                device->Configuration = xmlStringToString(attributes.value(QLatin1String("Configuration")).toString());
                device->configurationLoaded = true;
                particleDevicesItemClicked(m_particleDevicesListWidget->currentItem());
            }
            particleDevicesLastContactUpdate();
        }
    }
    if (pathHas("ParticleDeviceCommandPostWithId")) {
        QListWidgetItem *item = m_particleDevicesListWidget->currentItem();
        if (item && particleDevices.particleDeviceWithIdentifier(item->text()))
            particleDevicesLogRequest();
    }
    parseParticleLogElement(name, attributes);
}

void SettingsDialog::parseNotificationElement(QString const &name, QXmlStreamAttributes const &attributes)
{
    Q_UNUSED(name)
    Q_UNUSED(attributes)
}

void SettingsDialog::parseParticleLogElement(QString const &name, QXmlStreamAttributes const &attributes)
{
    Q_UNUSED(name)
    Q_UNUSED(attributes)
}

void SettingsDialog::particleLogItemsEnded() {}

void SettingsDialog::particleDevicesLogRequest() {}

Xml *SettingsDialog::pendingLiveObject(int kind, int id)
{
    Q_UNUSED(kind)
    Q_UNUSED(id)
    return nullptr;
}
