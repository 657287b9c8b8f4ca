/*
 * Runs the window that adds a device to a setup: a new device, a new combined device, or a device
 * of another setup as a duplicate or link. The page handlers fill the combos, and Add copies the
 * entries into a Chain, a row of requests sent one at a time. parseElement reads each reply,
 * stores its records and calls the method for the chain's next step, so a step's number must be
 * set before its request leaves. An addition that broke off can be taken up again: the lists are
 * read anew and the chain goes on from what the service turns out to hold.
 */
#include "setupadddevicedialog.h"

#include "devicetransformationkind.h"
#include "devicetransformations.h"
#include "networkaccess.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupchainprogress.h"
#include "setupchains.h"
#include "setupreplyframe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QProgressDialog>

#include <algorithm>

namespace {

// Opening and closing belong together: whatever stands between them is shown as rich text, so
// plain names must be escaped before they go in.
QString const tipOpening = QStringLiteral(
    "<html><head/><body><p align=\"justify\"><span style=\" font-size:10pt; color:#7f7f7f;\">");
QString const tipClosing = QStringLiteral("</span></p></body></html>");

using SetupReplyFrame::currentId;
using SetupReplyFrame::fillCombo;

}

// The lists are pointers into the settings dialog's own store, not copies. Records added by a
// reply here are therefore seen by every other user of that store, and the settings dialog has to
// outlive the use of these pointers.
SetupAddDeviceDialog::SetupAddDeviceDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup)
    : QDialog(parent),
      m_settingsDialog(settingsDialog),
      m_setup(setup),
      m_setups(&settingsDialog->setups),
      m_authentication(settingsDialog->authentication),
      m_permissions(&settingsDialog->permissions),
      m_deviceCategories(&settingsDialog->deviceCategories),
      m_deviceTypes(&settingsDialog->deviceTypes),
      m_devices(&settingsDialog->devices),
      m_deviceTransformations(&settingsDialog->deviceTransformations),
      m_setupDevices(&settingsDialog->setupDevices),
      m_sender(new SetupRequestSender(settingsDialog->authentication))
{
    m_sender->setLedger(settingsDialog, &settingsDialog->writeLedger);
    setupUi(this);
    m_descriptionLabel->setStyleSheet(QStringLiteral("color: gray; font-size: 10pt;"));

    m_progress = m_chainList.open(this, m_addPushButton, m_closePushButton, m_sender,
                                  {&SetupAddDeviceDialog::addClicked, &SetupAddDeviceDialog::progressCancelled,
                                   &SetupAddDeviceDialog::networkReply, &SetupAddDeviceDialog::sslErrors});
    // What each step's box says; what is left names the device by its Id.
    m_chainList.setFailures({
        {Chain::NewDevice, 1, "Error adding device", "Bad device", "Nothing was added to the setup.",
         "The service may hold a new device that is in no setup."},
        {Chain::NewDevice, 2, "Error adding setup device", "Bad setup device",
         "The device [DID %1] is on the service in no setup.",
         "The service may have added it to the setup all the same; it shows there when the setup is loaded again."},
        {Chain::NewDevice, 3, "Error configuring device", "Bad device",
         "The device [DID %1] is in the setup without its device type and without a name.",
         "The service may have stored the device type all the same."},
        {Chain::NewDevice, 4, "Error configuring setup device", "Bad setup device",
         "The device [DID %1] is in the setup without a name.", "The service may have stored the name all the same."},
        {Chain::NewCombinedDevice, 1, "Error adding combined device", "Bad device", "Nothing was added to the setup.",
         "The service may hold a new combined device that is in no setup."},
        {Chain::NewCombinedDevice, 2, "Error adding setup device", "Bad setup device",
         "The combined device [DID %1] is on the service in no setup.",
         "The service may have added it to the setup all the same; it shows there when the setup is loaded again."},
        {Chain::NewCombinedDevice, 3, "Error configuring setup device", "Bad setup device",
         "The combined device [DID %1] is in the setup without a name.",
         "The service may have stored the name all the same."},
        {Chain::ExistingDevice, 1, "Error adding setup device", "Bad setup device", "Nothing was added to the setup.",
         "The service may have added the device to the setup all the same; it shows there when the setup is loaded "
         "again."},
    });
    // Gives the chain list what it needs to take up a broken chain: the two lists to read again,
    // the reader for their replies, and resumeChain to go on afterwards. resumeChain judges by the
    // store alone, so it depends on both lists being fresh.
    m_chainList.setLists({{QStringLiteral("Devices"), QStringLiteral("SetupDevices")}, tr("devices"), setupParameter(),
                          [this](QByteArray const &body, quint64 departedAt, std::function<void(bool)> done) {
                              m_settingsDialog->readReply(body, departedAt, std::move(done));
                          },
                          [this](Chain &chain) { resumeChain(chain); },
                          // A duplicate with its derived channels brings those too.
                          [](Chain const &chain) {
                              // Copy types 2 and 3 are the two duplicates that bring
                              // transformations, by their position in the copy type combo. Types 0
                              // and 1 bring none, and a link, type 4, makes no new device.
                              bool const withTransformations = chain.kind == Chain::ExistingDevice
                                  && (chain.copyType == 2 || chain.copyType == 3);
                              return withTransformations ? QStringList({QStringLiteral("DeviceTransformations")})
                                                         : QStringList();
                          }});
    connect(m_newDevicePushButton, &QPushButton::clicked, this, &SetupAddDeviceDialog::newDeviceClicked);
    connect(m_newCombinedDevicePushButton, &QPushButton::clicked, this, &SetupAddDeviceDialog::newCombinedDeviceClicked);
    connect(m_existingDevicePushButton, &QPushButton::clicked, this, &SetupAddDeviceDialog::existingDeviceClicked);

    // Categories that have a device type, each record once.
    QList<QPair<QString, int>> withTypes, all;
    // Two lists are built because the pages need different things: a new device must get a device
    // type, so a category without one is no use there, while a combined device needs only the
    // category itself.
    for (int i = 0; i < m_deviceCategories->size(); ++i) {
        DeviceCategory *category = m_deviceCategories->deviceCategory(i);
        if (!category)
            continue;
        all.append({category->Name, category->Id});
        bool hasType = false;
        // The loop stops at the first type found, so a category with several types is still listed
        // once.
        for (int t = 0; t < m_deviceTypes->size() && !hasType; ++t)
            hasType = m_deviceTypes->deviceType(t) && m_deviceTypes->deviceType(t)->DeviceCategoryId == category->Id;
        if (hasType)
            withTypes.append({category->Name, category->Id});
    }
    fillCombo(m_newDeviceCategoryComboBox, withTypes);
    fillCombo(m_newCombinedDeviceCategoryComboBox, all);

    // The activated signal comes only from a choice by the user, not from filling a combo in code.
    // That is why each handler below fills the next combo and then calls that combo's handler
    // itself.
    auto activated = QOverload<int>::of(&QComboBox::activated);
    connect(m_newDeviceCategoryComboBox, activated, this, &SetupAddDeviceDialog::newDeviceCategoryActivated);
    connect(m_newDeviceTypeComboBox, activated, this, &SetupAddDeviceDialog::newDeviceTypeActivated);
    connect(m_newCombinedDeviceCategoryComboBox, activated, this,
            &SetupAddDeviceDialog::newCombinedDeviceCategoryActivated);
    connect(m_existingDeviceCopyTypeComboBox, activated, this, &SetupAddDeviceDialog::existingDeviceCopyTypeActivated);
    connect(m_existingDeviceSetupComboBox, activated, this, &SetupAddDeviceDialog::existingDeviceSetupActivated);
    connect(m_existingDeviceCategoryComboBox, activated, this, &SetupAddDeviceDialog::existingDeviceCategoryActivated);
    connect(m_existingDeviceDeviceComboBox, activated, this, &SetupAddDeviceDialog::existingDeviceDeviceActivated);

    // Starts on the new device page. The call also fills the type combo and settles whether Add is
    // enabled, which no signal would do at this point.
    newDeviceClicked();
}

SetupAddDeviceDialog::~SetupAddDeviceDialog()
{
    // The manager may still deliver replies after this window is gone, so its signals are cut off
    // here before the chains are handed on.
    disconnect(m_sender->manager(), nullptr, this, nullptr);
    // A step answered after the dialogs closed still reaches the store: the
    // setup's lists are read again, and a chain left short is told.
    QPointer<SettingsDialog> const store(m_settingsDialog);
    // The reader captures only the guarded store pointer and never this window, because it may run
    // after the destructor has ended. If the settings dialog is gone too, it does nothing.
    m_chainList.release(store, [store](QByteArray const &body, quint64 departedAt, std::function<void(bool)> done) {
        if (store)
            store->readReply(body, departedAt, std::move(done));
    });
}

QString SetupAddDeviceDialog::stream()
{
    return QString();
}

bool SetupAddDeviceDialog::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

// The name is escaped because the label shows rich text: a type named "A<B" would otherwise be
// taken for a tag. With withDeviceId the tip ends in a bare " [DID]", as the number is not known
// until the service has made the device; nameSetupDevice later writes it out, as in "Pump [DID
// 42]".
void SetupAddDeviceDialog::setTip(QLabel *label, QString const &name, bool withDeviceId)
{
    label->setText(tipOpening + QStringLiteral("Leave blank for default name: ") + name.toHtmlEscaped()
                   + (withDeviceId ? QStringLiteral(" [DID]") : QString()) + tipClosing);
}

// Begins with an ampersand because it is joined to other parameters: setup Id 7 gives
// "&setup_id=7", and newCombinedDeviceAdd appends more behind it.
QString SetupAddDeviceDialog::setupParameter() const
{
    return QStringLiteral("&setup_id=") + QString::number(m_setup->Id);
}

// ---- pages ----

void SetupAddDeviceDialog::newDeviceClicked()
{
    // Add stays off until the handlers called below find a category and a type to add.
    m_addPushButton->setEnabled(false);
    m_descriptionLabel->setText(QStringLiteral("Add a new device of a certain device type to this setup."));
    m_stackedWidget->setCurrentWidget(m_newDeviceWidget);
    newDeviceCategoryActivated();
}

void SetupAddDeviceDialog::newDeviceCategoryActivated()
{
    // Cleared before the category is looked up, so that a category no longer in the store leaves
    // an empty combo and not the types of the one chosen before.
    m_newDeviceTypeComboBox->clear();
    DeviceCategory *category = m_deviceCategories->deviceCategoryWithId(currentId(m_newDeviceCategoryComboBox));
    if (!category)
        return;
    QList<QPair<QString, int>> types;
    for (int i = 0; i < m_deviceTypes->size(); ++i)
        if (DeviceType *type = m_deviceTypes->deviceType(i))
            if (type->DeviceCategoryId == category->Id)
                types.append({type->Name, type->Id});
    fillCombo(m_newDeviceTypeComboBox, types);
    newDeviceTypeActivated();
    if (!types.isEmpty())
        m_addPushButton->setEnabled(true);
}

void SetupAddDeviceDialog::newDeviceTypeActivated()
{
    setTip(m_newDeviceNameTipLabel, m_newDeviceTypeComboBox->currentText(), true);
}

void SetupAddDeviceDialog::newCombinedDeviceClicked()
{
    m_addPushButton->setEnabled(false);
    m_descriptionLabel->setText(
        QStringLiteral("Add a new device to this setup which is a combination of channels of other devices."));
    m_stackedWidget->setCurrentWidget(m_newCombinedDeviceWidget);
    newCombinedDeviceCategoryActivated();
}

// A category is all a combined device needs, so finding it is enough to enable Add. When it is not
// found, the tip and the button stay as they were.
void SetupAddDeviceDialog::newCombinedDeviceCategoryActivated()
{
    if (!m_deviceCategories->deviceCategoryWithId(currentId(m_newCombinedDeviceCategoryComboBox)))
        return;
    setTip(m_newCombinedDeviceNameTipLabel, m_newCombinedDeviceCategoryComboBox->currentText(), true);
    m_addPushButton->setEnabled(true);
}

void SetupAddDeviceDialog::existingDeviceClicked()
{
    m_addPushButton->setEnabled(false);
    m_descriptionLabel->setText(QStringLiteral("Duplicate or link an existing device from another setup to this setup."));
    m_stackedWidget->setCurrentWidget(m_existingDeviceWidget);
    existingDeviceCopyTypeActivated();
}

// Top of a cascade: the copy type decides which setups are offered, the setup which categories,
// the category which devices. Each level refills the one below it, so a change here also resets
// the choices further down.
void SetupAddDeviceDialog::existingDeviceCopyTypeActivated()
{
    // The position in this array is the combo's index and also the number sent to the service as
    // copy_type. Entries must keep the same order in all three places; 4, the link, is also tested
    // by number further on.
    static char const *const tips[] = {
        "Duplicate the device without its transformations or data. A new device will be created with the same "
        "device type as the existing device. Changes made to this device will not affect the original device.",
        "Duplicate the device and its raw data.  A new device will be created with the same device type as the "
        "original device. The data of the original device is copied to the new device. Changes made to the new "
        "device will not affect the original device.",
        "Duplicate the device and its transformations, but not the data.  A new device will be created with the "
        "same device type as the original device. Changes made to the new device or its transformations will not "
        "affect the original device. CAUTION: transformations will be copied and may require editing.",
        "Duplicate the device, its transformations and its data. This creates a clone of the original device. Both "
        "copies can start to lead their own independent life from now on.",
        "Create a link to the original device. CAUTION: changes made to this device or its transformation will also "
        "affect the original device. You need write permission on the setup containing the original device.",
    };
    int const copyType = m_existingDeviceCopyTypeComboBox->currentIndex();
    // An index of -1, with nothing chosen, leaves the tip as it is and keeps the array from being
    // read outside its five entries.
    if (copyType >= 0 && copyType < 5)
        m_existingDeviceCopyTypeTipLabel->setText(tipOpening + QString::fromUtf8(tips[copyType]) + tipClosing);

    QString const object = QStringLiteral("Setup");
    QList<QPair<QString, int>> setups;
    for (int i = 0; i < m_setups->size(); ++i) {
        Setup *setup = m_setups->setup(i);
        // The setup being edited is not offered as a source for itself.
        if (!setup || setup == m_setup)
            continue;
        // A link shares the original device, so changes made through it reach the source setup and
        // write access there is required. The other copy types only read the source, for which
        // read access is enough.
        bool const allowed = copyType == 4
            ? m_permissions->hasWriteAccessForAll(object) || m_permissions->hasWriteAccessForId(object, setup->Id)
            : m_permissions->hasReadAccessForAll(object) || m_permissions->hasReadAccessForId(object, setup->Id);
        if (allowed)
            setups.append({setup->Name, setup->Id});
    }
    fillCombo(m_existingDeviceSetupComboBox, setups);
    existingDeviceSetupActivated();
}

namespace {

// The category of a setup device through its device and device type, or
// null when one of them is missing.
DeviceCategory *categoryOf(SetupDevice *setupDevice, Devices *devices, DeviceTypes *types,
                           DeviceCategories *categories)
{
    // Each lookup depends on the one before, so a break anywhere ends in null. Combined devices
    // are placed by their device type here as well, not by CombinedDeviceCategoryId.
    Device *device = devices->deviceWithId(setupDevice->DeviceId);
    DeviceType *type = device ? types->deviceTypeWithId(device->DeviceTypeId) : nullptr;
    return type ? categories->deviceCategoryWithId(type->DeviceCategoryId) : nullptr;
}

}

void SetupAddDeviceDialog::existingDeviceSetupActivated()
{
    // Turned off first, so that each early return below leaves Add disabled and the lower combos
    // empty.
    m_addPushButton->setEnabled(false);
    m_existingDeviceCategoryComboBox->clear();
    m_existingDeviceDeviceComboBox->clear();
    Setup *source = m_setups->setupWithId(currentId(m_existingDeviceSetupComboBox));
    if (!source)
        return;
    QList<QPair<QString, int>> categories;
    QList<DeviceCategory *> listed;
    for (SetupDevice *setupDevice : m_setupDevices->setupDevicesWithSetupId(source->Id)) {
        DeviceCategory *category = categoryOf(setupDevice, m_devices, m_deviceTypes, m_deviceCategories);
        // Several devices of the setup may share a category. Three devices in two categories give
        // two entries, in the order in which the categories are first met.
        if (category && !listed.contains(category)) {
            listed.append(category);
            categories.append({category->Name, category->Id});
        }
    }
    fillCombo(m_existingDeviceCategoryComboBox, categories);
    existingDeviceCategoryActivated();
}

void SetupAddDeviceDialog::existingDeviceCategoryActivated()
{
    m_addPushButton->setEnabled(false);
    m_existingDeviceDeviceComboBox->clear();
    Setup *source = m_setups->setupWithId(currentId(m_existingDeviceSetupComboBox));
    DeviceCategory *category = m_deviceCategories->deviceCategoryWithId(currentId(m_existingDeviceCategoryComboBox));
    if (!source || !category)
        return;
    QList<QPair<QString, int>> devices;
    // The entries carry the setup device's Id, not the device's. existingDeviceAdd looks the
    // choice up as a setup device, so the two must not be mixed up.
    for (SetupDevice *setupDevice : m_setupDevices->setupDevicesWithSetupId(source->Id))
        if (categoryOf(setupDevice, m_devices, m_deviceTypes, m_deviceCategories) == category)
            devices.append({setupDevice->Name, setupDevice->Id});
    fillCombo(m_existingDeviceDeviceComboBox, devices);
    existingDeviceDeviceActivated();
    if (!devices.isEmpty())
        m_addPushButton->setEnabled(true);
}

void SetupAddDeviceDialog::existingDeviceDeviceActivated()
{
    // No device Id is added to the tip: with the name left blank, existingDeviceAdd takes over the
    // source's name unchanged.
    setTip(m_existingDeviceNameTipLabel, m_existingDeviceDeviceComboBox->currentText(), false);
}

// ---- chains ----

void SetupAddDeviceDialog::addClicked()
{
    // Both buttons go off before anything is sent, so that a second click cannot start another
    // chain and the window is not closed by its button in the middle of this one.
    m_addPushButton->setEnabled(false);
    m_closePushButton->setEnabled(false);
    // Everything the steps need is copied out of the widgets now. Later steps run when replies
    // arrive and read only the chain, whatever the pages show by then.
    Chain chain;
    if (m_newCombinedDevicePushButton->isChecked()) {
        chain.kind = Chain::NewCombinedDevice;
        chain.categoryId = currentId(m_newCombinedDeviceCategoryComboBox);
        chain.name = m_newCombinedDeviceNameLineEdit->text();
    } else if (m_existingDevicePushButton->isChecked()) {
        chain.kind = Chain::ExistingDevice;
        chain.copyType = m_existingDeviceCopyTypeComboBox->currentIndex();
        chain.sourceSetupId = currentId(m_existingDeviceSetupComboBox);
        chain.sourceSetupDeviceId = currentId(m_existingDeviceDeviceComboBox);
        chain.name = m_existingDeviceNameLineEdit->text();
    } else {
        chain.kind = Chain::NewDevice;
        chain.deviceTypeId = currentId(m_newDeviceTypeComboBox);
        chain.name = m_newDeviceNameLineEdit->text();
    }
    // Added again after a break: goes on with the record the service holds.
    auto const &held = m_chainList.resumable();
    // For the two new device kinds there is no source to compare. For an existing device the copy
    // type and the source must both match, since a link and a duplicate of the same device are
    // different additions.
    bool const sameSource = chain.kind != Chain::ExistingDevice
        || (held && held->copyType == chain.copyType && held->sourceSetupDeviceId == chain.sourceSetupDeviceId);
    // The broken chain is taken up only if the same thing is asked for again. With another kind,
    // name or source, a fresh chain is started instead.
    if (held && held->kind == chain.kind && held->name == chain.name && sameSource) {
        Chain again = *held;
        // The device type may differ from the first attempt, because it is written only in step 3.
        // resumeChain compares it with the type the device has and sends that step again if they
        // differ.
        again.deviceTypeId = chain.deviceTypeId;
        Chain &retried = m_chainList.retry(again);
        progress(retried, QStringLiteral("Reading the setup's devices"), 1);
        return;
    }
    // From here on the steps work on the chain that start returns, not on the local one: step
    // numbers and Ids set on the local chain would not be seen when the replies come.
    Chain &stored = m_chainList.start(chain);
    switch (chain.kind) {
    case Chain::NewDevice:
        progress(stored, QStringLiteral("Adding the device"), 1);
        newDeviceAdd(stored);
        break;
    case Chain::NewCombinedDevice:
        progress(stored, QStringLiteral("Adding the combined device"), 1);
        newCombinedDeviceAdd(stored);
        break;
    case Chain::ExistingDevice:
        progress(stored, QStringLiteral("Adding the existing device"), 1);
        existingDeviceAdd(stored);
        break;
    }
}

void SetupAddDeviceDialog::progress(Chain &chain, QString const &label, int value)
{
    // The maximum is one more than the number of requests: four for a new device, three for a
    // combined one, one for an existing one. The last request is thus shown as 4 of 5, 3 of 4 or 1
    // of 2, and the bar is not full while its reply is awaited.
    int const maximum = chain.kind == Chain::NewDevice ? 5 : chain.kind == Chain::NewCombinedDevice ? 4 : 2;
    m_progress->step(chain.number, maximum, label, value);
}

void SetupAddDeviceDialog::progressCancelled()
{
    m_progress->endShown();
}

namespace {
// A list of Ids, not of pointers, because it is compared with the store after the lists have been
// read again.
QList<int> deviceIds(Devices *devices)
{
    QList<int> ids;
    for (int i = 0; i < devices->size(); ++i)
        if (Device const *device = devices->device(i))
            ids << device->Id;
    return ids;
}
}

void SetupAddDeviceDialog::newDeviceAdd(Chain &chain)
{
    // Taken before the request leaves. If the reply is lost, the device it made can only be told
    // by its absence from this list, which is what devicesMadeBy looks for.
    chain.heldBefore = deviceIds(m_devices);
    chain.step = 1;
    // The body holds no device, only the declaration. The service makes a bare device, which is
    // why its type and the name in the setup need steps of their own.
    m_chainList.send(chain, "POST", QStringLiteral("/Devices"), setupParameter(), SetupReplyFrame::declaration());
}

// The second step of both new-device chains: the stored device goes into
// the setup.
void SetupAddDeviceDialog::addAsSetupDevice(Chain &chain, Device *device, char const *failTitle)
{
    // found is given the record along with the words for a failure. When it returns false the step
    // ends here and no further request is sent.
    if (!m_chainList.found(chain, device, failTitle, "Bad device"))
        return;
    progress(chain, QStringLiteral("Adding the setup device"), 2);
    // Once this is set, resumeChain no longer has to search for the device, and
    // newDeviceConfiguredDevice can check that the reply is about the same one.
    chain.recordId = device->Id;
    SetupDevice setupDevice;
    // The record has no Id yet; the real one comes with the stored record in the reply.
    setupDevice.Id = 0;
    setupDevice.SetupId = m_setup->Id;
    setupDevice.DeviceId = device->Id;
    chain.step = 2;
    m_chainList.send(chain, "POST", QStringLiteral("/SetupDevices"), QString(),
                     SetupReplyFrame::listBody("SetupDevices", setupDevice));
}

void SetupAddDeviceDialog::newDeviceAdded(Chain &chain, Device *device)
{
    addAsSetupDevice(chain, device, "Error adding device");
}

void SetupAddDeviceDialog::newDeviceAddedAsSetupDevice(Chain &chain, SetupDevice *setupDevice)
{
    if (!m_chainList.found(chain, setupDevice, "Error adding setup device", "Bad setup device"))
        return;
    progress(chain, QStringLiteral("Configuring the device"), 3);
    // Looked up by Id only now, since the store may have changed while the earlier requests were
    // out. A type that went meanwhile ends the chain here, with the device already in the setup.
    DeviceType *type = m_deviceTypes->deviceTypeWithId(chain.deviceTypeId);
    if (!m_chainList.found(chain, type, "Error configuring device", "Unknown device type"))
        return;
    Device *device = m_devices->deviceWithId(setupDevice->DeviceId);
    if (!m_chainList.found(chain, device, "Error configuring device", "Bad device"))
        return;
    // The store takes the type when the service has stored it.
    Device typed = *device;
    typed.DeviceTypeId = type->Id;
    chain.step = 3;
    m_chainList.send(chain, "PUT", QStringLiteral("/Devices"), setupParameter(), SetupReplyFrame::listBody("Devices", typed, true));
}

void SetupAddDeviceDialog::newDeviceConfiguredDevice(Chain &chain, Device *device)
{
    // The test also covers a null device, so the lines below may use the pointer. A reply naming
    // some device other than the chain's counts as a failure.
    if (!m_chainList.found(chain, device && device->Id == chain.recordId, "Error configuring device", "Bad device"))
        return;
    // The type comes from the chain, as the reply is read only for the device's Id. It has to be
    // set before devicesTakeTypeChannels, which is given nothing but the device.
    device->DeviceTypeId = chain.deviceTypeId;
    m_settingsDialog->devicesTakeTypeChannels(device);
    progress(chain, QStringLiteral("Configuring the setup device"), 4);
    SetupDevice *setupDevice = m_setupDevices->setupDeviceWithSetupIdAndDeviceId(m_setup->Id, device->Id);
    if (!m_chainList.found(chain, setupDevice, "Error configuring the setup device", "Bad setup device"))
        return;
    DeviceType *type = m_deviceTypes->deviceTypeWithId(device->DeviceTypeId);
    if (!m_chainList.found(chain, type, "Error configuring the setup device", "Bad device type"))
        return;
    // The type's name is the default for a blank entry: type "Pump" and device 42 give "Pump [DID
    // 42]".
    nameSetupDevice(chain, setupDevice, type->Name, device->Id, 4);
}

// The setup device takes the typed name, or else `kindName` and the device's
// Id, and is written back as the chain's `step`.
void SetupAddDeviceDialog::nameSetupDevice(Chain &chain, SetupDevice *setupDevice, QString const &kindName, int deviceId,
                                           int step)
{
    // The store takes the name when the service has stored it.
    SetupDevice named = *setupDevice;
    // Only a wholly empty entry counts as blank; one of spaces is kept as the name.
    named.Name = !chain.name.isEmpty()
        ? chain.name
        : kindName + QStringLiteral(" [DID ") + QString::number(deviceId) + QLatin1Char(']');
    // Kept because the name is needed again when the reply arrives: parseElement writes this value
    // into the store, not one read from the reply.
    chain.sentName = named.Name;
    chain.step = step;
    m_chainList.send(chain, "PUT", QStringLiteral("/SetupDevices"), QString(),
                     SetupReplyFrame::listBody("SetupDevices", named, true));
}

void SetupAddDeviceDialog::newDeviceConfiguredSetupDevice(Chain &chain, SetupDevice *setupDevice)
{
    m_chainList.succeed(chain, setupDevice, "Error configuring setup device", "Bad setup device", "Device added",
                        "Successfully added the device ");
}

void SetupAddDeviceDialog::newCombinedDeviceAdd(Chain &chain)
{
    DeviceCategory *category = m_deviceCategories->deviceCategoryWithId(chain.categoryId);
    if (!m_chainList.found(chain, category, "Error adding new combined device", "Problem finding the selected category"))
        return;
    // Device Ids, as in newDeviceAdd, and likewise taken before the request leaves.
    chain.heldBefore = deviceIds(m_devices);
    chain.step = 1;
    // type=1 asks for a combined device, and the category goes along at once. Nothing is left to
    // configure on the device itself, so this chain has three steps where a new device has four.
    m_chainList.send(chain, "POST", QStringLiteral("/Devices"),
         setupParameter() + QStringLiteral("&type=1&combined_device_category_id=") + QString::number(category->Id),
         SetupReplyFrame::declaration());
}

void SetupAddDeviceDialog::newCombinedDeviceAdded(Chain &chain, Device *device)
{
    addAsSetupDevice(chain, device, "Error adding combined device");
}

void SetupAddDeviceDialog::newCombinedDeviceAddedAsSetupDevice(Chain &chain, SetupDevice *setupDevice)
{
    if (!m_chainList.found(chain, setupDevice, "Error adding setup device", "Bad setup device"))
        return;
    progress(chain, QStringLiteral("Configuring the setup device"), 3);
    Device *device = m_devices->deviceWithId(setupDevice->DeviceId);
    if (!m_chainList.found(chain, device, "Error configuring the setup device", "Bad device"))
        return;
    // The category is taken from the stored device and not from the chain, so the default name
    // fits what the service made.
    DeviceCategory *category = m_deviceCategories->deviceCategoryWithId(device->CombinedDeviceCategoryId);
    if (!m_chainList.found(chain, category, "Error configuring the setup device", "Bad device category"))
        return;
    nameSetupDevice(chain, setupDevice, category->Name, device->Id, 3);
}

void SetupAddDeviceDialog::newCombinedDeviceConfiguredSetupDevice(Chain &chain, SetupDevice *setupDevice)
{
    m_chainList.succeed(chain, setupDevice, "Error configuring setup device", "Bad setup device", "Device added",
                        "Successfully added the device ");
}

// Finds devices that the broken first step may have made: not held before the request, in no setup
// known to the store, and of the kind asked for. With 3 and 5 held before and 3, 5, 8 and 9 held
// now, where 9 is in some setup, only 8 remains. The result may hold several, as others may add
// devices at the same time; resumeChain decides what to do then.
QList<int> SetupAddDeviceDialog::devicesMadeBy(Chain const &chain)
{
    QSet<int> const before(chain.heldBefore.cbegin(), chain.heldBefore.cend());
    QSet<int> inSetups;
    for (int i = 0; i < m_setupDevices->size(); ++i)
        if (SetupDevice const *setupDevice = m_setupDevices->setupDevice(i))
            inSetups.insert(setupDevice->DeviceId);
    QList<int> made;
    for (int i = 0; i < m_devices->size(); ++i) {
        Device const *device = m_devices->device(i);
        if (!device || before.contains(device->Id) || inSetups.contains(device->Id))
            continue;
        // Type 0 is a plain device and 1 a combined one. For a combined one the category must
        // match too, which narrows the choice; a plain device has no type yet that could be
        // compared.
        bool const ofKind = chain.kind == Chain::NewDevice
            ? device->Type == 0
            : device->Type == 1 && device->CombinedDeviceCategoryId == chain.categoryId;
        if (ofKind)
            made << device->Id;
    }
    return made;
}

// Works out from the store how far the chain came and enters it at the first step not yet done, by
// calling the same methods that a reply would. Each test below assumes that the ones before it
// have passed: device known, device in the setup, type set, name set.
void SetupAddDeviceDialog::resumeChain(Chain &chain)
{
    if (chain.kind == Chain::ExistingDevice) {
        resumeExistingDevice(chain);
        return;
    }
    bool const combined = chain.kind == Chain::NewCombinedDevice;
    // A negative Id means that no usable reply to the first step was ever read.
    if (chain.recordId < 0) {
        // The first step broke off: the device it made, if any, is not
        // known by its Id. Only one that can be told for sure is taken.
        QList<int> const made = devicesMadeBy(chain);
        QString const kindName = combined ? QStringLiteral("combined device") : QStringLiteral("device");
        if (made.size() > 1) {
            QList<int> sorted = made;
            // Sorted only so that the message lists the Ids in rising order, as in "[DID 8], [DID
            // 9]".
            std::sort(sorted.begin(), sorted.end());
            QStringList ids;
            for (int id : sorted)
                ids << QStringLiteral("[DID %1]").arg(id);
            m_chainList.fail(chain, combined ? QStringLiteral("Error adding combined device") : QStringLiteral("Error adding device"),
                             tr("The service holds several new %1s that are in no setup (%2). Which of them the addition "
                                "that broke off made cannot be told, so none of them was added to the setup and no "
                                "other was made.")
                                 .arg(kindName, ids.join(QStringLiteral(", "))));
            return;
        }
        // Nothing was made, so the chain begins again at step 1. The add methods take a new list
        // of held Ids, so another break is judged from this attempt and not from the first.
        if (made.isEmpty()) {
            Prompt::information(this, tr("Adding again"),
                                tr("The service holds no new %1 that is in no setup: the addition that broke off made "
                                   "none. A new %1 is added.")
                                    .arg(kindName));
            if (combined) {
                progress(chain, QStringLiteral("Adding the combined device"), 1);
                newCombinedDeviceAdd(chain);
            } else {
                progress(chain, QStringLiteral("Adding the device"), 1);
                newDeviceAdd(chain);
            }
            return;
        }
        // Exactly one device fits, and it is taken as the one made.
        chain.recordId = made.first();
    }
    // Where the chain stands on the service, as the lists just read show it.
    SetupDevice *setupDevice = m_setupDevices->setupDeviceWithSetupIdAndDeviceId(m_setup->Id, chain.recordId);
    Device *device = m_devices->deviceWithId(chain.recordId);
    if (!setupDevice) {
        // Not in the setup: the device, which the service made, goes in.
        Device held;
        // addAsSetupDevice uses nothing of the device but its Id, and uses it before returning. A
        // local record with just the Id therefore serves when the list does not hold the device.
        held.Id = chain.recordId;
        addAsSetupDevice(chain, device ? device : &held, "Error adding setup device");
        return;
    }
    // Normally set when the reply to the POST is read. That request is not sent again here, so the
    // Id has to be set by hand.
    m_addedSetupDeviceId = setupDevice->Id;
    if (chain.kind == Chain::NewDevice) {
        // Covers a type that was never stored as well as one chosen differently for the retry.
        // Past this test the device of a new device chain is known not to be null.
        if (!device || device->DeviceTypeId != chain.deviceTypeId) {
            newDeviceAddedAsSetupDevice(chain, setupDevice);
            return;
        }
    }
    // A typed name must be the one stored. With a blank entry any name will do, since the default
    // was either written or replaced by another; an empty one means that the naming step is still
    // to be done.
    bool const named = chain.name.isEmpty() ? !setupDevice->Name.isEmpty() : setupDevice->Name == chain.name;
    if (!named) {
        // Enters the chain just before the naming request. The new device method also sets the
        // type in the store again, to the value it already has.
        if (chain.kind == Chain::NewDevice)
            newDeviceConfiguredDevice(chain, device);
        else
            newCombinedDeviceAddedAsSetupDevice(chain, setupDevice);
        return;
    }
    // Everything is on the service already, so the chain ends as a success without another
    // request.
    m_chainList.succeed(chain, setupDevice, "Error configuring setup device", "Bad setup device", "Device added",
                        "Successfully added the device ");
}

void SetupAddDeviceDialog::resumeExistingDevice(Chain &chain)
{
    // A link is the source's device in this setup; a duplicate, a setup
    // device of this setup made since the request left, of the name sent.
    SetupDevice *added = nullptr;
    // A link keeps the source's device Id, and a device is linked into a setup once, so this pair
    // of Ids finds it without any guessing.
    if (chain.copyType == 4) {
        added = m_setupDevices->setupDeviceWithSetupIdAndDeviceId(m_setup->Id, chain.sourceDeviceId);
    } else {
        // For this kind heldBefore holds setup device Ids, whereas for the two new device kinds it
        // holds device Ids. Both are plain numbers, so nothing but the chain's kind tells them
        // apart.
        QSet<int> const before(chain.heldBefore.cbegin(), chain.heldBefore.cend());
        QList<SetupDevice *> made;
        for (SetupDevice *setupDevice : m_setupDevices->setupDevicesWithSetupId(m_setup->Id))
            if (!before.contains(setupDevice->Id) && setupDevice->Name == chain.sentName
                && setupDevice->DeviceId != chain.sourceDeviceId)
                made << setupDevice;
        // Two new devices of the same name cannot be told apart. Adding a third would only make it
        // worse, so the chain fails and says why.
        if (made.size() > 1) {
            m_chainList.fail(chain, QStringLiteral("Error adding setup device"),
                             tr("The setup holds several new devices named \"%1\". Which of them the addition that "
                                "broke off made cannot be told, so no other was added.")
                                 .arg(chain.sentName));
            return;
        }
        // Gives null for an empty list, which leads to the request being sent again below.
        added = made.value(0);
    }
    if (added) {
        m_addedSetupDeviceId = added->Id;
        existingDeviceAddedAsSetupDevice(chain, added);
        return;
    }
    // The service did not take it: it is added now.
    progress(chain, QStringLiteral("Adding the existing device"), 1);
    existingDeviceAdd(chain);
}

// A single request does the whole addition: the service makes the copy or link itself and sends
// back what it made. Before sending, the chosen Ids are checked against the store, which may have
// changed since the combos were filled.
void SetupAddDeviceDialog::existingDeviceAdd(Chain &chain)
{
    Setup *source = m_setups->setupWithId(chain.sourceSetupId);
    if (!m_chainList.found(chain, source, "Error adding setup device", "Problem finding the selected setup"))
        return;
    SetupDevice *sourceDevice = m_setupDevices->setupDeviceWithId(chain.sourceSetupDeviceId);
    // The setup device must still belong to the chosen setup; being in the store is not enough.
    if (!m_chainList.found(chain, sourceDevice && sourceDevice->SetupId == source->Id, "Error adding setup device",
                           "Problem finding the selected device"))
        return;
    // A device is linked into a setup once.
    if (chain.copyType == 4 && m_setupDevices->setupDeviceWithSetupIdAndDeviceId(m_setup->Id, sourceDevice->DeviceId)) {
        Prompt::warning(this, QStringLiteral("Problem adding setup device"),
                        QStringLiteral("The selected device is already part of the setup. It cannot be added twice."));
        // No request has been sent and the warning has told the user, so the chain is ended here
        // without a failure of its own.
        m_chainList.finish(chain);
        return;
    }
    SetupDevice setupDevice;
    setupDevice.Id = 0;
    setupDevice.SetupId = m_setup->Id;
    setupDevice.DeviceId = sourceDevice->DeviceId;
    // A blank entry takes the source's name as it is. For a link or duplicate of "Pump [DID 42]"
    // the text stays the same, even if the new device has another Id.
    setupDevice.Name = chain.name.isEmpty() ? sourceDevice->Name : chain.name;
    chain.sourceDeviceId = sourceDevice->DeviceId;
    // The name sent, together with the source device and the Ids gathered next, is what
    // resumeExistingDevice goes by if the reply is lost.
    chain.sentName = setupDevice.Name;
    chain.heldBefore.clear();
    for (SetupDevice const *held : m_setupDevices->setupDevicesWithSetupId(m_setup->Id))
        chain.heldBefore << held->Id;
    chain.step = 1;
    m_chainList.send(chain, "POST", QStringLiteral("/SetupDevices"),
         QStringLiteral("&copy_type=") + QString::number(chain.copyType),
         SetupReplyFrame::listBody("SetupDevices", setupDevice));
}

void SetupAddDeviceDialog::existingDeviceAddedAsSetupDevice(Chain &chain, SetupDevice *setupDevice)
{
    m_chainList.succeed(chain, setupDevice, "Error adding setup device", "Bad setup device", "Device added",
                        "Successfully added the device ");
}

// ---- replies ----

void SetupAddDeviceDialog::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    NetworkAccess::logSslErrors("SetupAddDeviceDialog", errors);
}

void SetupAddDeviceDialog::networkReply(SetupRequestSender::Reply const &reply)
{
    // The window may be gone by the time the callback runs, hence the guarded pointer. hasStatus
    // is copied because the reply is only a reference; replied is emitted only when the service
    // really answered with a status.
    QPointer<SetupAddDeviceDialog> const self(this);
    m_chainList.reply(reply, "SetupAddDeviceDialog", this, [self, answered = reply.hasStatus] {
        if (self && answered)
            emit self->replied();
    });
}

// `then` gets the stored record, or null when the record was cut off, so that a chain waiting for
// it can fail instead of hanging. It runs once the whole element has been read, which may be after
// this method has returned.
void SetupAddDeviceDialog::storeDevice(std::function<void(Device *stored)> then)
{
    // Read in the steps of a large answer's read: one record may be as
    // large as a list. One cut off is not stored.
    parseOwnedChild(std::make_unique<Device>(), QStringLiteral("Device"),
                    [this, then = std::move(then)](std::unique_ptr<Device> parsed, bool whole) {
                        // The pointer passed on is the store's record, not the parsed one, which
                        // is gone when this callback ends.
                        Device *stored = whole ? m_devices->add(*parsed) : nullptr;
                        if (stored)
                            m_settingsDialog->devicesTakeTypeChannels(stored);
                        if (then)
                            then(stored);
                    });
}

// Tells records apart by their element name and by the wrapper they stand in, as the same Device
// element means different things under DevicesPost, DevicesPut and SetupDevicesPost. A record goes
// to the store whatever the chain's state; the chain moves on only if it is at the step that this
// reply answers.
bool SetupAddDeviceDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    auto open = [this](char const *wrapper) { return onPath(QLatin1String(wrapper)); };
    // Valid for this call only. The callbacks below ask for the chain again, because a record may
    // be finished after this method has returned.
    Chain *chain = m_chainList.replyChain();
    auto at = [chain](Chain::Kind kind, int step) { return stepAt(chain, kind, step); };

    // The frame around the records is dealt with first; what it takes is not looked at below.
    if (m_chainList.frameElement(name, attributes, "SetupAddDeviceDialog"))
        return true;
    bool const refused = SetupReplyFrame::intAttribute(attributes, QLatin1String("Error")) != 0;
    // A record sent back with a refusal is not stored: the step broke off.
    if (refused && (name == QLatin1String("Device") || name == QLatin1String("SetupDevice"))
        && (open("DevicesPost") || open("SetupDevicesPost"))) {
        // The element's content is passed over before the refusal is reported, so that nothing
        // inside it is taken for a record.
        passOver(name);
        m_chainList.refused();
        return true;
    }

    if (name == QLatin1String("Device") && open("DevicesPost")) {
        // The chain goes on once the record is read.
        storeDevice([this](Device *device) {
            Chain *chain = m_chainList.replyChain();
            if (stepAt(chain, Chain::NewDevice, 1))
                newDeviceAdded(*chain, device && device->Type == 0 ? device : nullptr);
            else if (stepAt(chain, Chain::NewCombinedDevice, 1))
                newCombinedDeviceAdded(*chain, device && device->Type == 1 ? device : nullptr);
        });
    } else if (name == QLatin1String("Device") && open("DevicesPut")) {
        // A reply that is not for step 3 has nothing to do here, and past this test the chain may
        // be used. Only the Id is read from the element, as the changed values are already known
        // to the chain.
        if (!at(Chain::NewDevice, 3))
            return true;
        if (refused)
            m_chainList.refused();
        else
            newDeviceConfiguredDevice(*chain,
                                      m_devices->deviceWithId(SetupReplyFrame::intAttribute(attributes, QLatin1String("Id"))));
    } else if (name == QLatin1String("Device") && open("SetupDevicesPost")) {
        // A device that comes with a setup device, as for a duplicate, is stored without moving
        // the chain. The chain waits for the SetupDevice element.
        storeDevice();
    } else if (open("SetupDevicesPost") && deviceTransformationKindWithElementName(name)) {
        // Only a whole record: one cut off in the reply is dropped, as the
        // other lists drop theirs.
        parseOwnedChild(std::unique_ptr<DeviceTransformation>(deviceTransformationKindWithElementName(name)->create()),
                        name, [this](std::unique_ptr<DeviceTransformation> transformation, bool whole) {
                            // release hands the object over to the list. One that was cut off
                            // stays with the unique_ptr and is deleted with it.
                            if (whole)
                                m_deviceTransformations->add(transformation.release());
                        });
    } else if (name == QLatin1String("SetupDevice") && open("SetupDevicesPost")) {
        parseOwnedChild(std::make_unique<SetupDevice>(), name, [this](std::unique_ptr<SetupDevice> parsed, bool whole) {
            Chain *chain = m_chainList.replyChain();
            auto at = [chain](Chain::Kind kind, int step) { return stepAt(chain, kind, step); };
            SetupDevice *stored = whole ? m_setupDevices->add(*parsed) : nullptr;
            // Set before the step methods run, as for an existing device they end the chain right
            // away. A record cut off leaves the Id alone and reaches those methods as null, which
            // they report as a failure.
            if (stored && (at(Chain::NewDevice, 2) || at(Chain::NewCombinedDevice, 2) || at(Chain::ExistingDevice, 1)))
                m_addedSetupDeviceId = stored->Id;
            if (at(Chain::NewDevice, 2))
                newDeviceAddedAsSetupDevice(*chain, stored);
            else if (at(Chain::NewCombinedDevice, 2))
                newCombinedDeviceAddedAsSetupDevice(*chain, stored);
            else if (at(Chain::ExistingDevice, 1))
                existingDeviceAddedAsSetupDevice(*chain, stored);
        });
    } else if (name == QLatin1String("SetupDevice") && open("SetupDevicesPut")) {
        // Naming is step 4 for a new device and step 3 for a combined one, which has no type to
        // set.
        bool const step = at(Chain::NewDevice, 4) || at(Chain::NewCombinedDevice, 3);
        if (!step)
            return true;
        if (refused) {
            m_chainList.refused();
            return true;
        }
        SetupDevice *setupDevice = m_setupDevices->setupDeviceWithId(SetupReplyFrame::intAttribute(attributes, QLatin1String("Id")));
        // The name goes into the store only if the record named in the reply is the chain's own
        // device in this setup. With any other the pointer is made null, so that the chain ends as
        // a failure and no foreign record is renamed.
        if (setupDevice && setupDevice->DeviceId == chain->recordId && setupDevice->SetupId == m_setup->Id)
            setupDevice->Name = chain->sentName;
        else
            setupDevice = nullptr;
        if (chain->kind == Chain::NewDevice)
            newDeviceConfiguredSetupDevice(*chain, setupDevice);
        else
            newCombinedDeviceConfiguredSetupDevice(*chain, setupDevice);
    }
    return true;
}
