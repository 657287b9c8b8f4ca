/*
 * Lets the user pick which channel of a setup's devices a combined channel draws on, through three
 * dependent choices: category, device, channel. Each choice's handler empties what lies below it,
 * refills it and calls the next handler, so one change runs down to the OK button and the name
 * field. The rows of the channel box and m_channelEntries are built side by side and share their
 * index, which is how a row is turned back into ids. The caller's record is written when OK is
 * pressed, after the choice has been checked against the settings data again; if it no longer
 * holds, the boxes are rebuilt and the dialog stays open.
 */
#include "combineddevicechanneleditdialog.h"

#include "settingsdialog.h"

#include <algorithm>

namespace {

using Choice = QPair<QString, int>;  // shown text, record Id

// Case-sensitive by text, records of equal names in list order.
void fillSorted(QComboBox *comboBox, QList<Choice> choices)
{
    // QString's < compares character codes, so "Zeta" comes before "alpha". The list is taken by
    // value, so sorting leaves the caller's order alone.
    std::stable_sort(choices.begin(), choices.end(),
                     [](Choice const &a, Choice const &b) { return a.first < b.first; });
    // The id travels as the item's data, so rows are found again by id even when two of them show
    // the same text.
    for (Choice const &choice : qAsConst(choices))
        comboBox->addItem(choice.first, choice.second);
}

// A channel without a unit is shown as "Name (-)" rather than with empty brackets.
QString unitText(QString const &unit)
{
    return unit.isEmpty() ? QStringLiteral("-") : unit;
}

}

// Without a setup the id is -1. The record is kept by pointer and written in place, so it must
// still exist when OK is pressed.
CombinedDeviceChannelEditDialog::CombinedDeviceChannelEditDialog(QWidget *parent, SettingsDialog *settingsDialog,
                                                                 Setup *setup,
                                                                 CombinedDeviceChannel *combinedDeviceChannel)
    : QDialog(parent),
      m_settingsDialog(settingsDialog),
      m_setupId(setup ? setup->Id : -1),
      m_combinedDeviceChannel(combinedDeviceChannel)
{
    setupUi(this);
    m_okPushButton->setEnabled(false);
    connect(m_okPushButton, &QPushButton::clicked, this, &CombinedDeviceChannelEditDialog::okClicked);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from the user's choice, not from setCurrentIndex(). Code that
    // selects a row itself therefore has to call the matching handler afterwards, as the
    // constructor and choicesRefresh() do.
    auto activated = QOverload<int>::of(&QComboBox::activated);
    connect(m_categoryComboBox, activated, this, &CombinedDeviceChannelEditDialog::categoryActivated);
    connect(m_deviceComboBox, activated, this, &CombinedDeviceChannelEditDialog::deviceActivated);
    connect(m_channelComboBox, activated, this, &CombinedDeviceChannelEditDialog::channelActivated);

    categoriesFill();
    if (m_categoryComboBox->count() == 0 || !m_combinedDeviceChannel)
        return;

    CombinedDeviceChannel const &channel = *m_combinedDeviceChannel;
    m_categoryComboBox->setCurrentIndex(0);
    if (channel.DeviceId != -1) {
        SetupDevice *setupDevice =
            m_settingsDialog->setupDevices.setupDeviceWithSetupIdAndDeviceId(m_setupId, channel.DeviceId);
        Device *device = m_settingsDialog->devices.deviceWithId(channel.DeviceId);
        DeviceType *type = device ? m_settingsDialog->deviceTypes.deviceTypeWithId(device->DeviceTypeId) : nullptr;
        DeviceCategory *category =
            type ? m_settingsDialog->deviceCategories.deviceCategoryWithId(type->DeviceCategoryId) : nullptr;
        if (!category)
            return;  // the device and channel choices stay empty
        // categoryActivated() already picks the first device and lists its channels; the record's
        // own device is selected after that, since filling the box would lose the selection.
        selectData(m_categoryComboBox, category->Id);
        categoryActivated();
        if (setupDevice)
            selectData(m_deviceComboBox, setupDevice->Id);
    } else {
        categoryActivated();
    }
    // Lists the channels again, now for the device selected above.
    deviceActivated();
    if (channel.DeviceId != -1) {
        for (int i = 0; i < m_channelEntries.size(); ++i) {
            ChannelEntry const &entry = m_channelEntries.at(i);
            // ChannelType 0 is a channel of the device itself, matched by its channel id; 1 is an
            // output of a transformation, matched by both the transformation's id and the
            // output's. Without a match the first row stays selected.
            bool const match = channel.ChannelType == 0
                ? entry.measured && entry.channelId == channel.DeviceChannelId
                : channel.ChannelType == 1 && !entry.measured
                    && entry.deviceTransformationId == channel.DeviceTransformationId
                    && entry.deviceTransformationChannelId == channel.DeviceTransformationChannelId;
            if (match) {
                m_channelComboBox->setCurrentIndex(i);
                break;
            }
        }
    }
    // Clears the name field, so the record's name has to be set after it.
    channelActivated();
    m_nameLineEdit->setText(channel.Name);
}

CombinedDeviceChannelEditDialog::~CombinedDeviceChannelEditDialog() = default;

// Follows setup device, device, device type and category by id; a missing link anywhere gives -1,
// as does a setup device of another setup.
int CombinedDeviceChannelEditDialog::categoryIdOf(int setupDeviceId) const
{
    SetupDevice *setupDevice = m_settingsDialog->setupDevices.setupDeviceWithId(setupDeviceId);
    // One whose removal is out is offered nowhere.
    if (!setupDevice || setupDevice->SetupId != m_setupId
        || m_settingsDialog->writeLedger.removalOut(QStringLiteral("SetupDevices"), setupDeviceId))
        return -1;
    Device *device = m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId);
    DeviceType *type = device ? m_settingsDialog->deviceTypes.deviceTypeWithId(device->DeviceTypeId) : nullptr;
    DeviceCategory *category =
        type ? m_settingsDialog->deviceCategories.deviceCategoryWithId(type->DeviceCategoryId) : nullptr;
    return category ? category->Id : -1;
}

void CombinedDeviceChannelEditDialog::categoriesFill()
{
    m_categoryComboBox->clear();
    QList<Choice> categories;
    // Each category is offered once: setup devices in categories 3, 5 and 3 give two rows.
    QList<int> seen;
    for (SetupDevice *setupDevice : m_settingsDialog->setupDevices.setupDevicesWithSetupId(m_setupId)) {
        int const categoryId = categoryIdOf(setupDevice->Id);
        if (categoryId == -1 || seen.contains(categoryId))
            continue;
        seen.append(categoryId);
        // The lookup can be dereferenced because categoryIdOf() returned this id from a category
        // it had just found.
        categories.append({m_settingsDialog->deviceCategories.deviceCategoryWithId(categoryId)->Name, categoryId});
    }
    fillSorted(m_categoryComboBox, categories);
}

void CombinedDeviceChannelEditDialog::selectData(QComboBox *comboBox, int id)
{
    // An id that is not listed leaves the present selection as it is.
    int const index = comboBox->findData(id);
    if (index >= 0)
        comboBox->setCurrentIndex(index);
}

int CombinedDeviceChannelEditDialog::currentId(QComboBox *comboBox)
{
    // An empty box has no current data, which becomes -1, the value used here for no record.
    QVariant const data = comboBox->currentData();
    return data.isValid() ? data.toInt() : -1;
}

void CombinedDeviceChannelEditDialog::categoryActivated()
{
    // OK stays off until channelActivated() finds a row, so each early return below leaves it
    // disabled.
    m_okPushButton->setEnabled(false);
    m_deviceComboBox->clear();
    m_channelComboBox->clear();
    m_channelEntries.clear();
    int const categoryId = currentId(m_categoryComboBox);
    if (!m_settingsDialog->deviceCategories.deviceCategoryWithId(categoryId))
        return;
    QList<Choice> devices;
    for (SetupDevice *setupDevice : m_settingsDialog->setupDevices.setupDevicesWithSetupId(m_setupId))
        if (categoryIdOf(setupDevice->Id) == categoryId)
            devices.append({setupDevice->Name, setupDevice->Id});
    fillSorted(m_deviceComboBox, devices);
    if (m_deviceComboBox->count() > 0) {
        m_deviceComboBox->setCurrentIndex(0);
        deviceActivated();
    }
}

void CombinedDeviceChannelEditDialog::deviceActivated()
{
    m_okPushButton->setEnabled(false);
    m_channelComboBox->clear();
    // Cleared together with the box: a leftover entry would shift every row against its ids.
    m_channelEntries.clear();
    SetupDevice *setupDevice = m_settingsDialog->setupDevices.setupDeviceWithId(currentId(m_deviceComboBox));
    Device *device = setupDevice && setupDevice->SetupId == m_setupId
        ? m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId)
        : nullptr;
    if (!device)
        return;
    m_deviceId = device->Id;
    DeviceType *type = m_settingsDialog->deviceTypes.deviceTypeWithId(device->DeviceTypeId);
    if (!type)
        return;

    QStringList texts;
    for (Channel *channel : m_settingsDialog->channels.channelsWithDeviceTypeId(type->Id)) {
        ChannelEntry entry;
        entry.channelId = channel->Id;
        entry.defaultName = channel->Name;
        m_channelEntries.append(entry);
        texts.append(channel->Name + QStringLiteral(" (") + unitText(channel->Unit) + QLatin1Char(')'));
    }
    // Transformation outputs follow the device's own channels. The rows are not sorted, as sorting
    // the box alone would break the shared index.
    for (DeviceTransformation *transformation :
         m_settingsDialog->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id)) {
        // A transformation whose removal is out is not offered; choiceStillThere() applies the
        // same test when OK is pressed.
        if (sourceLeaving(transformation->Id))
            continue;
        int const outputs = transformation->channelCount();
        for (int position = 0; position < outputs; ++position) {
            DeviceTransformationChannel *output = transformation->channel(position);
            // Skipped before either list grows, so texts and entries keep equal length.
            if (!output)
                continue;
            ChannelEntry entry;
            entry.measured = false;
            entry.deviceTransformationId = transformation->Id;
            entry.deviceTransformationChannelId = output->DeviceTransformationChannelId;
            // With several outputs the transformation's name goes in front: "Filter" with outputs
            // "Low" and "High" gives "Filter - Low" and "Filter - High", while a single output
            // shows its own name alone. An output skipped above still counts here.
            entry.defaultName =
                outputs == 1 ? output->Name : transformation->Name + QStringLiteral(" - ") + output->Name;
            m_channelEntries.append(entry);
            texts.append(entry.defaultName + QStringLiteral(" (") + unitText(output->Unit) + QLatin1Char(')'));
        }
    }
    m_channelComboBox->addItems(texts);
    if (m_channelComboBox->count() > 0) {
        m_channelComboBox->setCurrentIndex(0);
        channelActivated();
    }
}

void CombinedDeviceChannelEditDialog::channelActivated()
{
    m_okPushButton->setEnabled(m_channelComboBox->count() > 0);
    // A typed name belongs to the channel chosen before. Left empty, okClicked() uses the new
    // channel's default name.
    m_nameLineEdit->clear();
}

// Looks the selected records up again, since they may have gone or changed while the dialog was
// open. The channel box must have a current row, which okClicked() checks first.
bool CombinedDeviceChannelEditDialog::choiceStillThere() const
{
    SetupDevice *setupDevice = m_settingsDialog->setupDevices.setupDeviceWithId(currentId(m_deviceComboBox));
    // The setup device may still exist but point to another device than the one whose channels are
    // listed.
    if (!setupDevice || setupDevice->DeviceId != m_deviceId || !m_settingsDialog->devices.deviceWithId(m_deviceId))
        return false;
    ChannelEntry const &entry = m_channelEntries.at(m_channelComboBox->currentIndex());
    if (entry.measured) {
        Channel *channel = m_settingsDialog->channels.channelWithId(entry.channelId);
        return channel != nullptr;
    }
    DeviceTransformation *transformation =
        m_settingsDialog->deviceTransformations.deviceTransformationWithId(entry.deviceTransformationId);
    return transformation && transformation->DeviceId == m_deviceId && !sourceLeaving(transformation->Id)
        && transformation->channelWithId(entry.deviceTransformationChannelId);
}

bool CombinedDeviceChannelEditDialog::sourceLeaving(int deviceTransformationId) const
{
    return m_settingsDialog->writeLedger.removalOut(QStringLiteral("DeviceTransformations"), deviceTransformationId);
}

void CombinedDeviceChannelEditDialog::choicesRefresh()
{
    int const categoryId = currentId(m_categoryComboBox);
    int const setupDeviceId = currentId(m_deviceComboBox);
    // Copied, not referenced, because the rebuild clears the entries. With no current row, value()
    // gives a default entry.
    ChannelEntry const current = m_channelEntries.value(m_channelComboBox->currentIndex());
    QString const name = m_nameLineEdit->text();
    // Reset so that okClicked() refuses to write if the rebuild finds no device.
    m_deviceId = -1;
    categoriesFill();
    selectData(m_categoryComboBox, categoryId);
    categoryActivated();
    selectData(m_deviceComboBox, setupDeviceId);
    deviceActivated();
    for (int i = 0; i < m_channelEntries.size(); ++i) {
        ChannelEntry const &entry = m_channelEntries.at(i);
        // The typed name is put back only when the same channel is listed again; otherwise the
        // first channel is selected and the name stays empty.
        if (entry.measured == current.measured && entry.channelId == current.channelId
            && entry.deviceTransformationId == current.deviceTransformationId
            && entry.deviceTransformationChannelId == current.deviceTransformationChannelId) {
            m_channelComboBox->setCurrentIndex(i);
            m_nameLineEdit->setText(name);
            break;
        }
    }
    m_okPushButton->setEnabled(m_channelComboBox->count() > 0);
}

// Routes every call of accept() through the checks in okClicked(), so the dialog cannot close as
// accepted with the record unwritten.
void CombinedDeviceChannelEditDialog::accept()
{
    okClicked();
}

void CombinedDeviceChannelEditDialog::okClicked()
{
    int const index = m_channelComboBox->currentIndex();
    if (!m_combinedDeviceChannel || m_deviceId == -1 || index < 0 || index >= m_channelEntries.size())
        return;
    if (!choiceStillThere()) {
        // Nothing is written: the user sees the rebuilt choices and has to press OK again.
        choicesRefresh();
        return;
    }
    ChannelEntry const &entry = m_channelEntries.at(index);
    CombinedDeviceChannel &channel = *m_combinedDeviceChannel;
    channel.DeviceId = m_deviceId;
    channel.ChannelType = entry.measured ? 0 : 1;
    // The ids of the kind not chosen are set to -1, so no reference from an earlier choice stays
    // in the record.
    channel.DeviceChannelId = entry.measured ? entry.channelId : -1;
    channel.DeviceTransformationId = entry.measured ? -1 : entry.deviceTransformationId;
    channel.DeviceTransformationChannelId = entry.measured ? -1 : entry.deviceTransformationChannelId;
    // The default name is the row's text without the unit.
    channel.Name = m_nameLineEdit->text().isEmpty() ? entry.defaultName : m_nameLineEdit->text();
    // Called on the base class by name, since this class's accept() would lead back here without
    // end.
    QDialog::accept();
}
