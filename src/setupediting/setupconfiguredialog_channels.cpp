#include "setupconfiguredialog.h"

#include "combineddevicechanneleditdialog.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QHash>
#include <QTreeWidgetItem>

// The channels of a combined device: listed from the store, changed only
// by the service's answers to the requests sent here.

void SetupConfigureDialog::deviceChannelsInit()
{
    using Dialog = SetupConfigureDialog;
    connect(m_deviceChannelsAddToolButton, &QToolButton::clicked, this, &Dialog::deviceChannelsAddClicked);
    connect(m_deviceChannelsRemoveToolButton, &QToolButton::clicked, this, &Dialog::deviceChannelsRemoveClicked);
    connect(m_deviceChannelsEditToolButton, &QToolButton::clicked, this, &Dialog::deviceChannelsEditClicked);
    connect(m_deviceChannelsTreeWidget, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { deviceChannelsItemClicked(item); });
    // The remembered row follows the current item, also when the keyboard moves it.
    connect(m_deviceChannelsTreeWidget, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { deviceChannelsCurrentItemChanged(current); });
}

bool SetupConfigureDialog::mayEditCombinedChannels(int deviceId)
{
    return m_permissions->hasWriteAccessForAll(QStringLiteral("Devices"))
        || m_permissions->hasWriteAccessForId(QStringLiteral("Devices"), deviceId);
}

void SetupConfigureDialog::deviceChannelsUpdateGui(Device *device)
{
    if (!device)
        return;
    SetupDevice *shown = setupDeviceForCurrentTreeWidgetItem();
    if (shown && shown->DeviceId == device->Id)
        deviceUnsavedWatch(shown, device);
    if (mayEditCombinedChannels(device->Id))
        m_deviceChannelsAddToolButton->setEnabled(true);
    // Read first: clearing the list, or its first new row, moves the current item.
    int const row = m_deviceChannelsRow;
    m_deviceChannelsTreeWidget->clear();
    m_deviceChannelsRow = row;

    QList<CombinedDeviceChannel *> const channels =
        m_combinedDeviceChannels->combinedDeviceChannelsWithDevicesIdSorted(device->Id);
    // The measured channels of each source type, looked up once per rebuild.
    QHash<int, QList<Channel *>> typeChannels;
    for (CombinedDeviceChannel *channel : channels) {
        Device *source = m_devices->deviceWithId(channel->DeviceId);
        DeviceType *type = source ? m_deviceTypes->deviceTypeWithId(source->DeviceTypeId) : nullptr;
        SetupDevice *setupDevice = type ? m_setupDevices->setupDeviceWithSetupIdAndDeviceId(m_setup->Id, source->Id)
                                        : nullptr;
        if (!setupDevice)
            continue;
        QStringList texts = {QString::number(channel->Id), channel->Name, QString(), QString()};
        if (channel->ChannelType == 1) {
            DeviceTransformation *transformation =
                m_deviceTransformations->deviceTransformationWithId(channel->DeviceTransformationId);
            DeviceTransformationChannel *output =
                transformation ? transformation->channelWithId(channel->DeviceTransformationChannelId) : nullptr;
            if (output) {
                texts[2] = output->Unit;
                texts[3] = setupDevice->Name + QStringLiteral(" > ") + transformation->Name + QStringLiteral(" > ")
                    + output->Name;
            }
        } else if (channel->ChannelType == 0) {
            auto found = typeChannels.find(type->Id);
            if (found == typeChannels.end())
                found = typeChannels.insert(type->Id, m_settingsDialog->channels.channelsWithDeviceTypeId(type->Id));
            for (Channel *measured : qAsConst(*found)) {
                if (measured->Id != channel->DeviceChannelId)
                    continue;
                texts[2] = measured->Unit;
                texts[3] = setupDevice->Name + QStringLiteral(" > ") + measured->Name;
            }
        }
        // The item's type is the channel's Id: the buttons find it by that.
        m_deviceChannelsTreeWidget->addTopLevelItem(new QTreeWidgetItem(texts, channel->Id));
    }

    if (channels.isEmpty()) {
        m_deviceChannelsRemoveToolButton->setEnabled(false);
        m_deviceChannelsEditToolButton->setEnabled(false);
        return;
    }
    QTreeWidgetItem *item = m_deviceChannelsTreeWidget->topLevelItem(row);
    if (!item)
        item = m_deviceChannelsTreeWidget->topLevelItem(m_deviceChannelsTreeWidget->topLevelItemCount() - 1);
    if (item) {
        m_deviceChannelsTreeWidget->setCurrentItem(item);
        deviceChannelsItemClicked(item);
    }
}

void SetupConfigureDialog::deviceChannelsCurrentItemChanged(QTreeWidgetItem *current)
{
    if (current)
        deviceChannelsItemClicked(current);
}

void SetupConfigureDialog::deviceChannelsItemClicked(QTreeWidgetItem *item)
{
    SetupDevice *setupDevice = setupDeviceForCurrentTreeWidgetItem();
    if (!item || !setupDevice)
        return;
    bool const topLevel = !item->parent();
    if (topLevel)
        m_deviceChannelsRow = m_deviceChannelsTreeWidget->indexOfTopLevelItem(item);
    if (!mayEditCombinedChannels(setupDevice->DeviceId))
        return;
    // One being removed takes no edit and no second removal.
    bool const removing = removalOut(QStringLiteral("CombinedDeviceChannels"), item->type());
    m_deviceChannelsRemoveToolButton->setEnabled(!removing);
    if (topLevel)
        m_deviceChannelsEditToolButton->setEnabled(!removing);
}

void SetupConfigureDialog::combinedDeviceChannelSend(QByteArray const &method, CombinedDeviceChannel &channel)
{
    QByteArray const body = SetupReplyFrame::declaration() + channel.stream().toUtf8();
    if (method == "PUT")
        sendRecordPut(recordKey("CombinedDeviceChannels", channel.Id), QStringLiteral("/CombinedDeviceChannels"),
                      QString(), body);
    else if (method == "POST")
        // Keyed so that a lost answer is told; never held back behind another.
        m_sender->send(method, QStringLiteral("/CombinedDeviceChannels"), QString(),
                       body, QStringLiteral("POST CombinedDeviceChannels"));
    else
        send(method, QStringLiteral("/CombinedDeviceChannels"), QString(), body);
}

void SetupConfigureDialog::deviceChannelsAddClicked()
{
    SetupDevice *setupDevice = setupDeviceForCurrentTreeWidgetItem();
    if (!setupDevice)
        return;
    // Ids across the modal run: replies handled under it may change the store.
    int const setupDeviceId = setupDevice->Id;
    CombinedDeviceChannel channel;
    CombinedDeviceChannelEditDialog dialog(this, m_settingsDialog, m_setup, &channel);
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;
    setupDevice = m_setupDevices->setupDeviceWithId(setupDeviceId);
    if (!setupDevice)
        return;
    channel.DevicesId = setupDevice->DeviceId;
    combinedDeviceChannelSend("POST", channel);
}

void SetupConfigureDialog::deviceChannelsEditClicked()
{
    QTreeWidgetItem *item = m_deviceChannelsTreeWidget->topLevelItem(m_deviceChannelsRow);
    if (!item)
        return;
    int const id = item->type();
    CombinedDeviceChannel *stored = m_combinedDeviceChannels->combinedDeviceChannelWithId(id);
    if (!stored || removalOut(QStringLiteral("CombinedDeviceChannels"), id))
        return;
    CombinedDeviceChannel copy = *stored;
    QString const before = copy.stream();
    CombinedDeviceChannelEditDialog dialog(this, m_settingsDialog, m_setup, &copy);
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;
    // Removed while the window was open: there is nothing left to change;
    // OK without a change writes nothing, unless the last write of it was
    // not saved: then it is sent again.
    QString const key = recordKey("CombinedDeviceChannels", id);
    stored = m_combinedDeviceChannels->combinedDeviceChannelWithId(id);
    if (!stored || (copy.stream() == before && !m_unsavedKeys.contains(key))
        || removalOut(QStringLiteral("CombinedDeviceChannels"), id))
        return;
    // The store takes the edit at once, as the page's fields do: an answer
    // that is lost leaves it kept and marked, and it goes again.
    recordEditing(key, [this, id, saved = *stored] {
        if (CombinedDeviceChannel *channel = m_combinedDeviceChannels->combinedDeviceChannelWithId(id))
            *channel = saved;
    });
    *stored = copy;
    combinedDeviceChannelSend("PUT", copy);
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    if (currentDevice(&setupDevice, &device))
        deviceChannelsUpdateGui(device);
}

void SetupConfigureDialog::deviceChannelsRemoveClicked()
{
    QTreeWidgetItem *item = m_deviceChannelsTreeWidget->topLevelItem(m_deviceChannelsRow);
    if (!item)
        return;
    int const id = item->type();
    if (removalOut(QStringLiteral("CombinedDeviceChannels"), id))
        return;
    if (Prompt::question(this, QStringLiteral("Remove combined device channel"),
                         QStringLiteral("Are you sure you want to remove this combined device channel?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Not again once gone.
    if (!m_combinedDeviceChannels->combinedDeviceChannelWithId(id))
        return;
    sendRemove("CombinedDeviceChannels", id, false);
}

bool SetupConfigureDialog::replyCombinedDeviceChannel(QString const &name, QXmlStreamAttributes const &attributes)
{
    if (name != QLatin1String("CombinedDeviceChannel"))
        return false;
    // The record is read in the steps of a large answer's read (one may be
    // as large as a list); the page follows once it is read.
    if (wrapperOpen(QStringLiteral("CombinedDeviceChannelsPost"))) {
        if (postRefused(name, attributes))
            return true;
        parseOwnedChild(std::make_unique<CombinedDeviceChannel>(), name,
                        [this](std::unique_ptr<CombinedDeviceChannel> channel, bool whole) {
                            if (!whole)
                                return;  // cut off inside the record
                            m_combinedDeviceChannels->add(*channel);
                            // A read of the store that left before the addition keeps it.
                            m_settingsDialog->writeLedger.written(QStringLiteral("CombinedDeviceChannels"), channel->Id);
                            m_replyAnswered = true;
                            combinedDeviceChannelShown(true);
                        });
        return true;
    }
    if (wrapperOpen(QStringLiteral("CombinedDeviceChannelsPut"))) {
        // A refusal is told and marked also when the record is cut off; it
        // changes nothing, nor does an answer to an older PUT.
        bool const saved = replyPut("CombinedDeviceChannels", attributes) == PutAnswer::Saved;
        parseOwnedChild(std::make_unique<CombinedDeviceChannel>(), name,
                        [this, saved](std::unique_ptr<CombinedDeviceChannel> channel, bool whole) {
                            CombinedDeviceChannel *stored = saved && whole
                                ? m_combinedDeviceChannels->combinedDeviceChannelWithId(channel->Id)
                                : nullptr;
                            if (!stored)
                                return;
                            *stored = *channel;
                            combinedDeviceChannelShown(false);
                        });
        return true;
    }
    if (wrapperOpen(QStringLiteral("CombinedDeviceChannelsDeleteWithId"))) {
        removalAcknowledged(QStringLiteral("CombinedDeviceChannels"), attributes);
        return true;
    }
    return false;
}

void SetupConfigureDialog::combinedDeviceChannelShown(bool added)
{
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    if (!currentDevice(&setupDevice, &device))
        return;
    deviceChannelsUpdateGui(device);
    if (added) {
        int const count = m_deviceChannelsTreeWidget->topLevelItemCount();
        if (QTreeWidgetItem *last = m_deviceChannelsTreeWidget->topLevelItem(count - 1)) {
            m_deviceChannelsTreeWidget->setCurrentItem(last);
            deviceChannelsItemClicked(last);
        }
    }
}
