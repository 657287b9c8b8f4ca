/*
 * Fills the device page from a setup device and the device record behind it, and writes edits back
 * as they are made. The name belongs to the SetupDevice, while serial number, description and
 * location belong to the Device, so the two are kept and sent under separate record keys. A change
 * handler finds both records through the current tree item, gives recordEditing a closure that can
 * put the old values back, changes the record in memory and then sends it with a PUT. That order
 * matters, because the old values have to be copied before the record changes.
 */
#include "setupconfiguredialog.h"

#include "numberfield.h"

#include "settingsdialog.h"
#include "setupformfill.h"
#include "setupreplyframe.h"

#include <QPixmap>
#include <QTreeWidgetItem>

// Pairs the two lists by index. A setup "North" with member "Probe 1" becomes the line " - North
// (Probe 1)". If memberNames is shorter than setupNames, value() gives an empty string and the
// line ends in "()" instead of reading past the list.
QString SetupConfigureDialog::alsoInToolTip(QString const &opening, QStringList const &setupNames,
                                            QStringList const &memberNames)
{
    QString text = opening;
    for (int i = 0; i < setupNames.size(); ++i)
        text += QStringLiteral(" - ") + setupNames.at(i) + QStringLiteral(" (") + memberNames.value(i) + QStringLiteral(")\n");
    return text + QStringLiteral("Changing this property will also affect these setups.");
}

// Prepares every label in markers, then lets shown decide which are visible. A marker that is not
// in shown still gets the icon and tool tip but is hidden.
void SetupConfigureDialog::showAlsoIn(QList<QLabel *> const &markers, QList<QLabel *> const &shown, QString const &toolTip)
{
    QPixmap const icon = QPixmap(QStringLiteral(":/Quorvane/icons/48x48/Error.png"))
                             .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (QLabel *marker : markers) {
        // A QLabel holds either a text or a pixmap, and setting one clears the other, so the
        // pixmap has to be set after the text.
        marker->setText(QString());
        marker->setToolTip(toolTip);
        marker->setPixmap(icon);
        marker->setVisible(shown.contains(marker));
    }
}

void SetupConfigureDialog::deviceUpdateGui(SetupDevice *setupDevice)
{
    // If either record cannot be found, the page keeps what it showed before.
    if (!setupDevice)
        return;
    Device *device = m_devices->deviceWithId(setupDevice->DeviceId);
    if (!device)
        return;
    quietly(m_deviceNameLineEdit, [&](QLineEdit *edit) { edit->setText(setupDevice->Name); });
    m_deviceIdLabel->setText(QStringLiteral("DID ") + QString::number(device->Id));
    deviceUnsavedWatch(setupDevice, device);

    QList<QLabel *> const markers = {m_deviceSerialNumberAlsoInLabel, m_deviceDescriptionAlsoInLabel,
                                     m_deviceLocationAlsoInLabel, m_deviceChannelsAlsoInLabel,
                                     m_deviceTransformationsAlsoInLabel};
    // Hidden first, because a device used in no other setup skips the next block and would
    // otherwise keep the markers of the device shown before it.
    for (QLabel *marker : markers)
        marker->hide();
    if (!setupDevice->alsoInSetupIds.isEmpty()) {
        QList<QLabel *> shown = {m_deviceSerialNumberAlsoInLabel, m_deviceDescriptionAlsoInLabel,
                                 m_deviceLocationAlsoInLabel, m_deviceTransformationsAlsoInLabel};
        // The channel list is shown only for Type 1, so its marker joins the visible ones only
        // then.
        if (device->Type == 1)
            shown.append(m_deviceChannelsAlsoInLabel);
        showAlsoIn(markers, shown,
                   alsoInToolTip(QStringLiteral("This device is also used in other setups:\n"),
                                 setupDevice->alsoInSetupNames, setupDevice->alsoInSetupDeviceNames));
    }

    quietly(m_deviceSerialNumberLineEdit, [&](QLineEdit *edit) { edit->setText(device->SerialNumber); });
    // Plain text: a description that looks like markup is shown as typed.
    quietly(m_deviceDescriptionTextEdit, [&](QTextEdit *edit) { edit->setPlainText(device->Description); });
    quietly(m_deviceLocationLatitudeSpinBox, [&](QDoubleSpinBox *box) { box->setValue(device->LocationLatitude); });
    quietly(m_deviceLocationLongitudeSpinBox, [&](QDoubleSpinBox *box) { box->setValue(device->LocationLongitude); });
    // Shown anew: a mark left by another device's text goes.
    quietly(m_deviceLocationAltitudeLineEdit, [&](QLineEdit *edit) { NumberField::show(edit, device->LocationAltitude); });

    bool const combined = device->Type == 1;
    m_deviceChannelsLabel->setVisible(combined);
    m_deviceChannelsWidget->setVisible(combined);
    // Disabled before the lists are rebuilt, so that no button stays enabled on account of a row
    // of the device shown before.
    for (QToolButton *button : {m_deviceChannelsAddToolButton, m_deviceChannelsRemoveToolButton,
                                m_deviceChannelsEditToolButton, m_deviceTransformationsAddToolButton,
                                m_deviceTransformationsRemoveToolButton, m_deviceTransformationsMoveUpToolButton,
                                m_deviceTransformationsMoveDownToolButton, m_deviceTransformationsEditToolButton})
        button->setEnabled(false);
    if (combined)
        deviceChannelsUpdateGui(device);
    deviceTransformationsUpdateGui(device);
}

void SetupConfigureDialog::deviceUnsavedWatch(SetupDevice *setupDevice, Device *device)
{
    if (!setupDevice || !device)
        return;
    // Every record the page writes; its lists change with the answers, so
    // the list rebuilds call this again.
    QStringList unsavedKeys{recordKey("Devices", device->Id), recordKey("SetupDevices", setupDevice->Id)};
    for (CombinedDeviceChannel const *channel : m_combinedDeviceChannels->combinedDeviceChannelsWithDevicesIdSorted(device->Id))
        if (channel)
            unsavedKeys.append(recordKey("CombinedDeviceChannels", channel->Id));
    for (DeviceTransformation const *transformation : m_deviceTransformations->deviceTransformationsWithDeviceIdSorted(device->Id))
        if (transformation)
            unsavedKeys.append(recordKey("DeviceTransformations", transformation->Id));
    // The label stands for all these records at once. A combined device with two channels and one
    // transformation gives five keys: the device, its setup device and the three list records.
    showUnsaved(m_deviceIdLabel, unsavedKeys);
}

// Returns true only when both records were found. On false, *device is null but *setupDevice may
// still be set, so callers have to test the result and not the first pointer.
bool SetupConfigureDialog::currentDevice(SetupDevice **setupDevice, Device **device)
{
    *setupDevice = setupDeviceForCurrentTreeWidgetItem();
    *device = *setupDevice ? m_devices->deviceWithId((*setupDevice)->DeviceId) : nullptr;
    return *device != nullptr;
}

// An empty name is replaced for Type 0 and Type 1 only: a combined device with Id 42 becomes
// "Combined device [DID 42]", and a Type 0 device uses the name of its device type as prefix. For
// other types an empty name is stored as it is.
void SetupConfigureDialog::deviceNameTextChanged(QString text)
{
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    if (!currentDevice(&setupDevice, &device))
        return;
    DeviceType *type = nullptr;
    if (device->Type == 0) {
        // The type is looked up before anything is written, as the default name below reads it.
        // When it is missing the edit ends here.
        type = m_deviceTypes->deviceTypeWithId(device->DeviceTypeId);
        if (!type)
            return;
    }
    if (text.isEmpty() && (device->Type == 0 || device->Type == 1)) {
        QString const prefix = device->Type == 1 ? QStringLiteral("Combined device") : type->Name;
        text = prefix + QStringLiteral(" [DID ") + QString::number(device->Id) + QLatin1Char(']');
        quietly(m_deviceNameLineEdit, [&](QLineEdit *edit) { edit->setText(text); });
    }
    // The closure keeps the Id and the old name, not the pointer, since the record may have left
    // its list by the time the closure runs. It renames the tree items as well, so that tree and
    // record agree again.
    recordEditing(recordKey("SetupDevices", setupDevice->Id), [this, id = setupDevice->Id, saved = setupDevice->Name] {
        if (SetupDevice *stored = m_setupDevices->setupDeviceWithId(id)) {
            stored->Name = saved;
            treeWidgetRenameSetupDeviceItems(stored, saved);
        }
    });
    treeWidgetRenameSetupDeviceItems(setupDevice, text);
    setupDevice->Name = text;
    setupDeviceUpdate(setupDevice);
}

// The shared path of the Device field handlers. write is called before this returns, which is why
// the handlers may pass lambdas that refer to their own locals and parameters.
void SetupConfigureDialog::deviceFieldEdited(std::function<void(Device *)> const &write)
{
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    if (!currentDevice(&setupDevice, &device))
        return;
    // The fields this page writes; the value cache is not the record's.
    recordEditing(recordKey("Devices", device->Id), [this, id = device->Id, saved = *device] {
        if (Device *stored = m_devices->deviceWithId(id)) {
            stored->SerialNumber = saved.SerialNumber;
            stored->Description = saved.Description;
            stored->LocationLatitude = saved.LocationLatitude;
            stored->LocationLongitude = saved.LocationLongitude;
            stored->LocationAltitude = saved.LocationAltitude;
        }
    });
    // Must stay after recordEditing: saved is a copy of the device as it was before this change.
    write(device);
    deviceUpdate(device);
}

void SetupConfigureDialog::deviceSerialNumberTextChanged(QString text)
{
    deviceFieldEdited([&](Device *device) { device->SerialNumber = text; });
}

void SetupConfigureDialog::deviceDescriptionTextChanged()
{
    deviceFieldEdited([&](Device *device) { device->Description = m_deviceDescriptionTextEdit->toPlainText(); });
}

void SetupConfigureDialog::setupDeviceLocationLatitudeValueChanged(double value)
{
    deviceFieldEdited([&](Device *device) { device->LocationLatitude = value; });
}

void SetupConfigureDialog::setupDeviceLocationLongitudeValueChanged(double value)
{
    deviceFieldEdited([&](Device *device) { device->LocationLongitude = value; });
}

void SetupConfigureDialog::setupDeviceLocationAltitudeTextChanged(QString text)
{
    // Nothing is written while the text is not a number.
    double value = 0.0;
    if (NumberField::read(m_deviceLocationAltitudeLineEdit, text, &value))
        deviceFieldEdited([&](Device *device) { device->LocationAltitude = value; });
}

void SetupConfigureDialog::deviceUpdate(Device *device)
{
    if (!device)
        return;
    // The key is the same one deviceFieldEdited passes to recordEditing, so the request and the
    // kept old values belong to the same record.
    sendRecordPut(recordKey("Devices", device->Id), QStringLiteral("/Devices"), setupParameter(),
                  SetupReplyFrame::listBody("Devices", *device, true));
}

void SetupConfigureDialog::setupDeviceUpdate(SetupDevice *setupDevice)
{
    if (!setupDevice)
        return;
    sendRecordPut(recordKey("SetupDevices", setupDevice->Id), QStringLiteral("/SetupDevices"), setupParameter(),
                  SetupReplyFrame::listBody("SetupDevices", *setupDevice, true));
}
