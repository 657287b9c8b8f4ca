/*
 * Shows the source and trigger of the current notification rule in the settings dialog and writes
 * the user's choices back into that rule. The fill methods read the objects behind
 * notificationsCurrent and set up the combos and fields, mostly with signals blocked so that
 * showing a value does not count as an edit. The handlers go the other way: they take the widget's
 * state, store it in the source or trigger, reset the choices that depended on it and end in
 * notificationsEditCommit. Two member lists, rebuilt with the channel combo, tie its positions to
 * channel objects. The device type fill also calls handlers itself to store a first choice where
 * none is set, so those handlers return early when nothing would change.
 */
#include "settingsdialog.h"
#include "numberfield.h"

#include "settingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

namespace {
// The unit combos' positions stand for these words.
const QStringList unitWords{QStringLiteral("min"), QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("w")};
// Runs parallel to unitWords, so both lists need the same length and order. The unit handlers look
// up the combo's text here and store the word at that position: "Day" is at 2 and gives "d". The
// texts are not translated, so the combos must hold exactly these words.
const QStringList unitTexts{QStringLiteral("Minute"), QStringLiteral("Hour"), QStringLiteral("Day"), QStringLiteral("Week")};

// Decides which triggers fit a source: these kinds take the message trigger, while device channels
// and device types take no data or threshold. notificationsTriggerFill and
// notificationsSourceActivated both rely on it, so a new log kind has to be added here.
bool isLogKind(int type)
{
    return type == NotificationSource::ServerLog || type == NotificationSource::SetupGatewayLog
        || type == NotificationSource::ParticleLog || type == NotificationSource::IntegrationLog;
}

// Takes the list by value, so the caller's list keeps its order. The comparison is by character
// code, which puts "Zeta" before "alpha", and equal names stay in the list as often as they came.
QStringList sortedNames(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Fills a combo with texts and the ids behind them, and makes the first
// entry of the id current, else the first entry.
void fillWithIds(QComboBox *combo, QList<QPair<QString, int>> const &entries, int id)
{
    // Clearing, adding and selecting would each be able to emit currentIndexChanged. The blocker
    // holds until the method returns.
    const QSignalBlocker blocker(combo);
    combo->clear();
    int current = 0;
    for (int i = 0; i < entries.size(); ++i) {
        combo->addItem(entries[i].first, entries[i].second);
        // The test on current keeps the first match when an id occurs twice. With the entries
        // Any/0, A/5 and B/7, the id 7 selects position 2, while 9 matches nothing and leaves
        // position 0. Only the display falls back then; the id stored in the rule is not touched.
        if (entries[i].second == id && current == 0 && i > 0)
            current = i;
    }
    combo->setCurrentIndex(current);
}

// Selects by position, so the combo's items must be in the order of unitWords: "h" selects
// position 1. An unknown word leaves the combo at whatever it showed before.
void setUnit(QComboBox *combo, QString const &unit)
{
    const int position = unitWords.indexOf(unit);
    if (position >= 0) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(position);
    }
}

}

// Gives null both when no rule is current and when its source is of another kind, so one test in a
// handler covers both cases. The result points into the rule itself, so writing through it changes
// the rule.
template<class Kind>
Kind *SettingsDialog::notificationsCurrentSource()
{
    return notificationsCurrent ? dynamic_cast<Kind *>(notificationsCurrent->source) : nullptr;
}

// The same for the trigger. The trigger handlers test notificationsCurrent separately because they
// commit even when this gives null.
template<class Kind>
Kind *SettingsDialog::notificationsCurrentTrigger()
{
    return notificationsCurrent ? dynamic_cast<Kind *>(notificationsCurrent->trigger) : nullptr;
}

// Needs a current rule with a source, as both are used without a test. The kind combo must arrive
// empty because the kinds are appended to it, and the widgets of other kinds must already be
// hidden, since the fills called from here only show their own.
void SettingsDialog::notificationsSourceFill(User const &user)
{
    QStringList kinds;
    // The log kinds are offered to administrators only, so the same kind can stand at different
    // positions for different users. That is why kinds are matched by text and never by position.
    if (user.Admin)
        kinds << tr("Server log") << tr("Particle log") << tr("Integration log");
    kinds << tr("Setup device channel") << tr("Device type");
    {
        const QSignalBlocker blocker(m_notificationsSourceComboBox);
        m_notificationsSourceComboBox->addItems(kinds);
        m_notificationsSourceComboBox->setEnabled(true);
        // Works only while sourceTypeString gives the same translated texts as the list above. A
        // kind that is not in the list shows the first entry, without changing the source.
        const int position = kinds.indexOf(notificationsCurrent->source->sourceTypeString());
        m_notificationsSourceComboBox->setCurrentIndex(position < 0 ? 0 : position);
    }
    // A source of any other kind has no fields of its own to fill, so it passes through all three
    // tests.
    if (auto *channel = dynamic_cast<NotificationSourceSetupDeviceChannel *>(notificationsCurrent->source))
        notificationsSourceSetupDeviceChannelFill(channel);
    else if (auto *gateway = dynamic_cast<NotificationSourceSetupGatewayLog *>(notificationsCurrent->source))
        notificationsSourceSetupGatewayLogFill(gateway);
    else if (auto *type = dynamic_cast<NotificationSourceDeviceType *>(notificationsCurrent->source))
        notificationsSourceDeviceTypeFill(type);
}

bool SettingsDialog::notificationsSetupReadable(int setupId) const
{
    // The rules name their setups by the rights on "Setup", whatever other
    // names of the setups' rights the organisation has.
    static const QString type = QStringLiteral("Setup");
    // One of the two rights is enough: the right to read all setups, or the right to read this
    // one.
    return permissions.hasReadAccessForAll(type) || permissions.hasReadAccessForId(type, setupId);
}

void SettingsDialog::notificationsSetupListFill(QComboBox *combo, int setupId)
{
    // The rule of notificationsSetupReadable, its rights gathered in one
    // pass and each name's first setup found once: the list is filled again
    // at every refresh of a rule.
    const PageRights rights(permissions, {QStringLiteral("Setup")});
    auto readable = [&](Setup const *setup) { return rights.readable(setup->Id); };
    QStringList names;
    QHash<QString, Setup const *> firstOfName;
    // Runs backwards because insert replaces an earlier value, so the setup with the lowest
    // position is the one that remains. With "A" (id 4) at position 0 and "A" (id 9) at position
    // 2, 9 goes in first and is then replaced by 4.
    for (int i = setups.size() - 1; i >= 0; --i) {
        Setup const *setup = setups.setup(i);
        firstOfName.insert(setup->Name, setup);
    }
    // The loop ends at the first null that setup(i) returns, so it needs no count.
    for (int i = 0; Setup *setup = setups.setup(i); ++i)
        if (readable(setup))
            names.append(setup->Name);
    QList<QPair<QString, int>> entries{{tr("Any"), 0}};
    // The right is tested again because the first setup of a name need not be the readable one
    // that put the name in the list. If it is not readable, the name gets no entry.
    for (QString const &name : sortedNames(names))
        if (Setup const *setup = firstOfName.value(name); setup && readable(setup))
            entries.append({name, setup->Id});
    // The id 0 stands for "Any", and an id that is not among the entries shows "Any" as well.
    fillWithIds(combo, entries, setupId);
}

// Fills three combos that depend on each other, from setup to device to channel. Each step looks
// at what the combo before it ended up showing, so the order must stay: a setup that falls back to
// "Any" leaves only "Any" for the device and the channel too.
void SettingsDialog::notificationsSourceSetupDeviceChannelFill(NotificationSourceSetupDeviceChannel *source)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_notificationsSourceSetupDeviceChannelSetupLabel),
                            static_cast<QWidget *>(m_notificationsSourceSetupDeviceChannelSetupComboBox),
                            static_cast<QWidget *>(m_notificationsSourceSetupDeviceChannelDeviceLabel),
                            static_cast<QWidget *>(m_notificationsSourceSetupDeviceChannelDeviceComboBox),
                            static_cast<QWidget *>(m_notificationsSourceSetupDeviceChannelChannelLabel),
                            static_cast<QWidget *>(m_notificationsSourceSetupDeviceChannelChannelComboBox)})
        widget->show();
    notificationsSetupListFill(m_notificationsSourceSetupDeviceChannelSetupComboBox, source->SetupId);

    QList<QPair<QString, int>> devices{{tr("Any"), 0}};
    if (m_notificationsSourceSetupDeviceChannelSetupComboBox->currentIndex() != 0) {
        QStringList names;
        // The devices are collected by name for sorting and then looked up again by name within
        // the setup. The entry carries DeviceId, the id of the device, and not the id of the setup
        // device that links it to the setup.
        for (SetupDevice *setupDevice : setupDevices.setupDevicesWithSetupId(source->SetupId))
            names.append(setupDevice->Name);
        for (QString const &name : sortedNames(names))
            if (SetupDevice *setupDevice = setupDevices.setupDeviceWithSetupIdAndName(source->SetupId, name))
                devices.append({name, setupDevice->DeviceId});
    }
    fillWithIds(m_notificationsSourceSetupDeviceChannelDeviceComboBox, devices, source->DeviceId);

    // These lists mirror the channel combo: position 0 is "Any", then come the device type's
    // channels, then the transformation channels. They must be rebuilt together with the entries,
    // or a position chosen by the user would lead to the wrong channel.
    notificationsSourceChannels.clear();
    notificationsSourceTransformationChannels.clear();
    QStringList entries{tr("Any")};
    // The member is reached through this because the local list of entries has the same name. The
    // device stays null while "Any" is shown, which leaves the channel combo with its first entry
    // only.
    Device *device = devices.size() > 1 && m_notificationsSourceSetupDeviceChannelDeviceComboBox->currentIndex() != 0
        ? this->devices.deviceWithId(source->DeviceId)
        : nullptr;
    // An empty unit is shown as a dash, so a channel "Count" without a unit reads "Count (-)".
    auto unitText = [](QString const &unit) {
        return QLatin1String(" (") + (unit.isEmpty() ? QStringLiteral("-") : unit) + QLatin1Char(')');
    };
    if (device) {
        for (Channel *channel : channels.channelsWithDeviceTypeId(device->DeviceTypeId)) {
            entries.append(channel->Name + unitText(channel->Unit));
            notificationsSourceChannels.append(channel);
        }
        for (DeviceTransformation *transformation : deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id)) {
            const int count = transformation->channelCount();
            for (int position = 0; position < count; ++position) {
                DeviceTransformationChannel *output = transformation->channel(position);
                // A missing channel is skipped before either list grows, so entries and pointers
                // keep the same positions.
                if (!output)
                    continue;
                // The transformation's name is put in front only if it has several channels. One
                // channel "Power" in W reads "Power (W)"; as one of two channels of "Meter" it
                // reads "Meter - Power (W)".
                entries.append((count == 1 ? output->Name : transformation->Name + QLatin1String(" - ") + output->Name)
                               + unitText(output->Unit));
                notificationsSourceTransformationChannels.append(output);
            }
        }
    }
    QComboBox *combo = m_notificationsSourceSetupDeviceChannelChannelComboBox;
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(notificationsSourceSetupDeviceChannelIndex(source));
}

// Turns the stored ids into a combo position, the reverse of
// notificationsSourceSetupDeviceChannelSetChannel. With 3 raw and 2 transformation channels, the
// second transformation channel has k = 1 and stands at 1 + 3 + 1 = 5. A channel that is not in
// the lists gives 0, which shows "Any".
int SettingsDialog::notificationsSourceSetupDeviceChannelIndex(NotificationSourceSetupDeviceChannel *source)
{
    const int raw = notificationsSourceChannels.size();
    if (source->ChannelType == 1)
        for (int k = 0; k < raw; ++k)
            if (notificationsSourceChannels[k]->Id == source->DeviceChannelId)
                return 1 + k;
    if (source->ChannelType == 2)
        for (int k = 0; k < notificationsSourceTransformationChannels.size(); ++k) {
            DeviceTransformationChannel *output = notificationsSourceTransformationChannels[k];
            if (output->DeviceTransformationId == source->DeviceTransformationId
                && output->DeviceTransformationChannelId == source->DeviceTransformationChannelId)
                return 1 + raw + k;
        }
    return 0;
}

// Turns a combo position into the stored type and ids, and must run while the lists still match
// the combo. With 3 raw and 2 transformation channels, position 5 is above 3 and not above 5, so
// it takes transformation channel 5 - 3 - 1 = 1.
void SettingsDialog::notificationsSourceSetupDeviceChannelSetChannel(NotificationSourceSetupDeviceChannel *source, int position)
{
    const int raw = notificationsSourceChannels.size();
    const int derived = notificationsSourceTransformationChannels.size();
    // All ids are reset first, so only those that belong to the chosen type hold a value
    // afterwards. Position 0, as well as -1 for no selection, ends in type 0 with all three at -1.
    source->DeviceChannelId = source->DeviceTransformationId = source->DeviceTransformationChannelId = -1;
    if (position >= 1 && position <= raw) {
        source->ChannelType = 1;
        source->DeviceChannelId = notificationsSourceChannels[position - 1]->Id;
    } else if (position > raw && position <= raw + derived) {
        DeviceTransformationChannel *output = notificationsSourceTransformationChannels[position - raw - 1];
        source->ChannelType = 2;
        source->DeviceTransformationId = output->DeviceTransformationId;
        source->DeviceTransformationChannelId = output->DeviceTransformationChannelId;
    } else {
        source->ChannelType = 0;
    }
}

// Lists the gateways of the chosen setup in the order in which setupGateways holds them, without
// sorting.
void SettingsDialog::notificationsSourceSetupGatewayLogFill(NotificationSourceSetupGatewayLog *source)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_notificationsSourceSetupGatewayLogSetupLabel),
                            static_cast<QWidget *>(m_notificationsSourceSetupGatewayLogSetupComboBox),
                            static_cast<QWidget *>(m_notificationsSourceSetupGatewayLogGatewayLabel),
                            static_cast<QWidget *>(m_notificationsSourceSetupGatewayLogGatewayComboBox)})
        widget->show();
    notificationsSetupListFill(m_notificationsSourceSetupGatewayLogSetupComboBox, source->SetupId);
    QList<QPair<QString, int>> gateways{{tr("Any"), 0}};
    if (m_notificationsSourceSetupGatewayLogSetupComboBox->currentIndex() != 0)
        for (int i = 0; SetupGateway *link = setupGateways.setupGateway(i); ++i) {
            // A gateway link knows only its setup device, which supplies the setup, the shown name
            // and the device id. Links whose setup device is not found are left out.
            SetupDevice *setupDevice = setupDevices.setupDeviceWithId(link->SetupDeviceId);
            if (setupDevice && setupDevice->SetupId == source->SetupId)
                gateways.append({setupDevice->Name, setupDevice->DeviceId});
        }
    fillWithIds(m_notificationsSourceSetupGatewayLogGatewayComboBox, gateways, source->GatewayDeviceId);
}

// Shows a device type source and stores a first choice where one is still unset. Storing goes
// through the same handlers as a user's choice and so commits the rule, which means that this fill
// can change the rule and not only show it.
void SettingsDialog::notificationsSourceDeviceTypeFill(NotificationSourceDeviceType *source)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_notificationsSourceDeviceTypeSetupNamedLabel),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeSetupNamedLineEdit),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeDeviceTypeLabel),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeDeviceTypeComboBox),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeDeviceTypeNamedLabel),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeDeviceTypeNamedLineEdit),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeChannelTypeLabel),
                            static_cast<QWidget *>(m_notificationsSourceDeviceTypeChannelTypeComboBox)})
        widget->show();
    SettingsPage::showText(m_notificationsSourceDeviceTypeSetupNamedLineEdit, source->SetupName);
    QComboBox *typeCombo = m_notificationsSourceDeviceTypeDeviceTypeComboBox;
    {
        const QSignalBlocker blocker(typeCombo);
        typeCombo->clear();
        typeCombo->addItems(sortedNames(deviceTypes.names()));
    }
    SettingsPage::showText(m_notificationsSourceDeviceTypeDeviceTypeNamedLineEdit, source->DeviceName);
    // Read before the fill's own choices change the source.
    const int deviceTypeId = source->DeviceTypeId;
    // These copies keep the later steps independent of the source object, whose ids the handlers
    // set back to -1.
    const int channelType = source->ChannelType;
    const int rawChannelId = source->RawChannelId;
    const int transformationTypeId = source->TransformationTypeId;
    const int transformationChannelId = source->TransformationChannelId;
    const QString transformationName = source->TransformationName;
    const int id = notificationsCurrent->Id;
    // A choice the fill makes itself goes through its handler, which may
    // run the write-back: the rule is looked up again after each.
    auto stillShown = [this, id, source] {
        // The order matters: the null test comes first, and the source is only compared as a
        // pointer, never read through, as it may be gone by then.
        return notificationsCurrent && notificationsCurrent->Id == id && notificationsCurrent->source == source;
    };
    // Only an unset choice is filled in; an id of a record that has gone
    // shows no entry and is kept until the user chooses.
    DeviceType *deviceType = deviceTypes.deviceTypeWithId(deviceTypeId);
    // Both -1 and 0 count as unset here, whereas the channel ids further down are unset only at
    // -1.
    if ((deviceTypeId == -1 || deviceTypeId == 0) && !deviceType) {
        {
            const QSignalBlocker blocker(typeCombo);
            typeCombo->setCurrentIndex(0);
        }
        // The handler reads the combo's text, so the first entry has to be selected before the
        // call.
        notificationsSourceDeviceTypeDeviceTypeActivated();
        if (!stillShown())
            return;
    } else {
        const QSignalBlocker blocker(typeCombo);
        // findText gives -1 when the name is not listed, and setCurrentIndex(-1) then shows no
        // entry.
        typeCombo->setCurrentIndex(
            deviceType ? typeCombo->findText(deviceType->Name, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1);
    }
    {
        const QSignalBlocker blocker(m_notificationsSourceDeviceTypeChannelTypeComboBox);
        // The stored type is used directly as the position: 1 leads to the transformation fields
        // and 0 to the raw channel below.
        m_notificationsSourceDeviceTypeChannelTypeComboBox->setCurrentIndex(channelType);
    }
    if (channelType == 1) {
        for (QWidget *widget : {static_cast<QWidget *>(m_notificationsSourceDeviceTypeTransformationTypeLabel),
                                static_cast<QWidget *>(m_notificationsSourceDeviceTypeTransformationTypeComboBox),
                                static_cast<QWidget *>(m_notificationsSourceDeviceTypeTransformationTypeNamedLabel),
                                static_cast<QWidget *>(m_notificationsSourceDeviceTypeTransformationTypeNamedLineEdit),
                                static_cast<QWidget *>(m_notificationsSourceDeviceTypeTransformationChannelLabel),
                                static_cast<QWidget *>(m_notificationsSourceDeviceTypeTransformationChannelComboBox)})
            widget->show();
        QComboBox *kindCombo = m_notificationsSourceDeviceTypeTransformationTypeComboBox;
        QComboBox *channelCombo = m_notificationsSourceDeviceTypeTransformationChannelComboBox;
        {
            const QSignalBlocker a(kindCombo), b(channelCombo);
            kindCombo->clear();
            channelCombo->clear();
            kindCombo->addItems(sortedNames(deviceTransformationTypes.names()));
        }
        SettingsPage::showText(m_notificationsSourceDeviceTypeTransformationTypeNamedLineEdit, transformationName);
        DeviceTransformationType *kind = deviceTransformationTypes.deviceTransformationTypeWithId(transformationTypeId);
        if (!kind) {
            const QSignalBlocker blocker(kindCombo);
            // An unset type preselects the first entry for the handler that follows. Any other id
            // without a record shows nothing.
            kindCombo->setCurrentIndex(transformationTypeId == -1 ? 0 : -1);
        }
        // The handler stores the first type and commits. The fill stops here because kind and the
        // copied ids describe the state before that.
        if (!kind && transformationTypeId == -1) {
            notificationsSourceDeviceTypeTransformationTypeActivated();
            return;
        }
        if (!kind)
            return;
        {
            const QSignalBlocker blocker(kindCombo);
            kindCombo->setCurrentIndex(kindCombo->findText(kind->Name, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
        {
            const QSignalBlocker blocker(channelCombo);
            // A transformation channel has no id of its own here: its position in channelNames is
            // what the source stores. The order of adding must therefore follow that list.
            // value(k) gives an empty unit where the list of units is shorter.
            for (int k = 0; k < kind->channelNames.size(); ++k) {
                const QString unit = kind->channelUnits.value(k);
                channelCombo->addItem(kind->channelNames[k] + (unit.isEmpty() ? QString() : QLatin1String(" (") + unit + QLatin1Char(')')));
            }
        }
        if (transformationChannelId == -1) {
            {
                const QSignalBlocker blocker(channelCombo);
                channelCombo->setCurrentIndex(0);
            }
            notificationsSourceDeviceTypeTransformationChannelActivated();
        } else {
            const QSignalBlocker blocker(channelCombo);
            // A position past the end shows no entry: with 3 channels, 2 selects the last one and
            // 3 selects nothing.
            channelCombo->setCurrentIndex(transformationChannelId < channelCombo->count() ? transformationChannelId : -1);
        }
    } else if (channelType == 0) {
        m_notificationsSourceDeviceTypeRawChannelLabel->show();
        QComboBox *rawCombo = m_notificationsSourceDeviceTypeRawChannelComboBox;
        rawCombo->show();
        {
            const QSignalBlocker blocker(rawCombo);
            rawCombo->clear();
        }
        DeviceType *type = deviceTypes.deviceTypeWithId(deviceTypeId);
        // Without a device type there are no channels to offer, so the raw combo stays empty.
        if (!type)
            return;
        {
            const QSignalBlocker blocker(rawCombo);
            for (Channel *channel : channels.channelsWithDeviceTypeId(type->Id))
                rawCombo->addItem(channel->Name);
        }
        Channel *channel = channels.channelWithId(rawChannelId);
        // The channel is found by its id but selected by its name, because the entries carry no
        // ids.
        const int position = channel ? rawCombo->findText(channel->Name, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
        {
            const QSignalBlocker blocker(rawCombo);
            // There are three cases: a listed channel is selected, an unset one (-1) preselects
            // the first entry, and an id that is no longer listed shows nothing. Only the second
            // case goes on to the handler, which stores the choice.
            rawCombo->setCurrentIndex(position >= 0 ? position : rawChannelId == -1 ? 0 : -1);
        }
        if (position < 0 && rawChannelId == -1)
            notificationsSourceDeviceTypeRawChannelActivated();
    }
}

// Needs a current rule with both a source and a trigger. The kinds on offer follow from the
// source, so the source must already have its final kind. As with the source, the kind combo has
// to arrive empty.
void SettingsDialog::notificationsTriggerFill()
{
    NotificationTrigger *trigger = notificationsCurrent->trigger;
    const int sourceType = notificationsCurrent->source->type;
    QStringList kinds;
    if (isLogKind(sourceType))
        kinds << tr("Message");
    else if (sourceType == NotificationSource::SetupDeviceChannel || sourceType == NotificationSource::DeviceType)
        kinds << tr("No data") << tr("Threshold");
    {
        const QSignalBlocker blocker(m_notificationsTriggerComboBox);
        m_notificationsTriggerComboBox->addItems(kinds);
        m_notificationsTriggerComboBox->setEnabled(true);
        const int position = kinds.indexOf(trigger->triggerTypeString());
        m_notificationsTriggerComboBox->setCurrentIndex(position < 0 ? 0 : position);
    }
    if (auto *message = dynamic_cast<NotificationTriggerMessage *>(trigger)) {
        m_notificationsTriggerMessageWidget->show();
        const QSignalBlocker blocker(m_notificationsTriggerMessageMessageTypeComboBox);
        m_notificationsTriggerMessageMessageTypeComboBox->setCurrentIndex(message->MessageType);
    } else if (auto *noData = dynamic_cast<NotificationTriggerNoData *>(trigger)) {
        m_notificationsTriggerNoDataWidget->show();
        {
            // setValue emits valueChanged when the number differs, and the handler for it commits
            // without comparing, so an unblocked fill would be taken for an edit.
            const QSignalBlocker blocker(m_notificationsTriggerNoDataDuringTimeValueDoubleSpinBox);
            m_notificationsTriggerNoDataDuringTimeValueDoubleSpinBox->setValue(noData->DuringTimeValue);
        }
        setUnit(m_notificationsTriggerNoDataDuringTimeUnitComboBox, noData->DuringTimeUnit);
    } else if (auto *threshold = dynamic_cast<NotificationTriggerThreshold *>(trigger)) {
        m_notificationsTriggerThresholdWidget->show();
        {
            const QSignalBlocker blocker(m_notificationsTriggerThresholdThresholdTypeComboBox);
            m_notificationsTriggerThresholdThresholdTypeComboBox->setCurrentIndex(threshold->ThresholdType);
        }
        SettingsPage::showText(m_notificationsTriggerThresholdThresholdFirstLineEdit, NumberField::text(threshold->ThresholdFirst));
        NumberField::mark(m_notificationsTriggerThresholdThresholdFirstLineEdit, true);
        // Types 2 and 3 use two limits, so the second field and the word before it are shown for
        // these only. For other types the second threshold stays stored but is not shown.
        const bool between = threshold->ThresholdType == 2 || threshold->ThresholdType == 3;
        m_notificationsTriggerThresholdThresholdAndLabel->setVisible(between);
        m_notificationsTriggerThresholdThresholdSecondLineEdit->setVisible(between);
        if (between)
            SettingsPage::showText(m_notificationsTriggerThresholdThresholdSecondLineEdit, NumberField::text(threshold->ThresholdSecond));
        NumberField::mark(m_notificationsTriggerThresholdThresholdSecondLineEdit, true);
        // No blocker is used here: setChecked emits toggled but not clicked, so a handler
        // connected to clicked does not run.
        m_notificationsTriggerThresholdDuringCheckBox->setChecked(threshold->During);
        m_notificationsTriggerThresholdDuringTimeValueDoubleSpinBox->setEnabled(threshold->During);
        m_notificationsTriggerThresholdDuringTimeUnitComboBox->setEnabled(threshold->During);
        {
            const QSignalBlocker blocker(m_notificationsTriggerThresholdDuringTimeValueDoubleSpinBox);
            m_notificationsTriggerThresholdDuringTimeValueDoubleSpinBox->setValue(threshold->DuringTimeValue);
        }
        setUnit(m_notificationsTriggerThresholdDuringTimeUnitComboBox, threshold->DuringTimeUnit);
    }
}

// Source edits

void SettingsDialog::notificationsSourceActivated()
{
    if (!notificationsCurrent)
        return;
    const NotificationSource::Type kind = NotificationSource::sourceTypeFromString(m_notificationsSourceComboBox->currentText());
    // Read before setSourceType, so it is the trigger shown with the old source.
    const NotificationTrigger::Type present = NotificationTrigger::triggerTypeFromString(m_notificationsTriggerComboBox->currentText());
    // The trigger has to follow the source. A log source gets the message trigger, and any other
    // gets no data unless it has it already. A threshold is therefore replaced too, even on a
    // change from one device kind to the other.
    notificationsCurrent->setSourceType(kind);
    if (isLogKind(kind) && present != NotificationTrigger::Message)
        notificationsCurrent->setTriggerType(NotificationTrigger::Message);
    else if (!isLogKind(kind) && present != NotificationTrigger::NoData)
        notificationsCurrent->setTriggerType(NotificationTrigger::NoData);
    // Comes last, once source and trigger fit each other. The source handlers here all pass 3 and
    // the trigger handlers all pass 4.
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceSetupGatewayLogSetupActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceSetupGatewayLog>();
    if (!source)
        return;
    // The entry's data is the id that fillWithIds put there. With no entry selected the data is
    // invalid and toInt gives 0, the same as "Any".
    source->SetupId = m_notificationsSourceSetupGatewayLogSetupComboBox->currentData().toInt();
    // The old gateway belongs to the setup chosen before, so the choice goes back to "Any".
    source->GatewayDeviceId = 0;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceSetupGatewayLogGatewayActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceSetupGatewayLog>();
    if (!source)
        return;
    source->GatewayDeviceId = m_notificationsSourceSetupGatewayLogGatewayComboBox->currentData().toInt();
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceSetupDeviceChannelSetupActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceSetupDeviceChannel>();
    if (!source)
        return;
    source->SetupId = m_notificationsSourceSetupDeviceChannelSetupComboBox->currentData().toInt();
    // Device and channel both hang on the setup, so both return to "Any". Keeping them would leave
    // the rule with a device of another setup.
    source->DeviceId = 0;
    source->ChannelType = 0;
    source->DeviceChannelId = source->DeviceTransformationId = source->DeviceTransformationChannelId = -1;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceSetupDeviceChannelDeviceActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceSetupDeviceChannel>();
    if (!source)
        return;
    source->DeviceId = m_notificationsSourceSetupDeviceChannelDeviceComboBox->currentData().toInt();
    // The channels offered depend on the device, so the channel choice is dropped. Type 0 makes
    // the next fill show "Any".
    source->ChannelType = 0;
    source->DeviceChannelId = source->DeviceTransformationId = source->DeviceTransformationChannelId = -1;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceSetupDeviceChannelChannelActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceSetupDeviceChannel>();
    if (!source)
        return;
    notificationsSourceSetupDeviceChannelSetChannel(source, m_notificationsSourceSetupDeviceChannelChannelComboBox->currentIndex());
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeSetupNameEdited()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    // Leaving the field without a change commits nothing. The null test must come first, as the
    // comparison reads the source.
    if (!source || source->SetupName == m_notificationsSourceDeviceTypeSetupNamedLineEdit->text())
        return;
    source->SetupName = m_notificationsSourceDeviceTypeSetupNamedLineEdit->text();
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeDeviceNameEdited()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    if (!source || source->DeviceName == m_notificationsSourceDeviceTypeDeviceTypeNamedLineEdit->text())
        return;
    source->DeviceName = m_notificationsSourceDeviceTypeDeviceTypeNamedLineEdit->text();
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeTransformationNameEdited()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    if (!source || source->TransformationName == m_notificationsSourceDeviceTypeTransformationTypeNamedLineEdit->text())
        return;
    source->TransformationName = m_notificationsSourceDeviceTypeTransformationTypeNamedLineEdit->text();
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeDeviceTypeActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    DeviceType *type = deviceTypes.deviceTypeWithName(m_notificationsSourceDeviceTypeDeviceTypeComboBox->currentText());
    if (!source || !type)
        return;
    // Choosing the same type again while a channel is set still goes on and drops that channel.
    // Only a state that would not change at all returns here, which also ends the chain when the
    // fill calls this handler.
    if (source->DeviceTypeId == type->Id && source->RawChannelId == -1 && source->TransformationTypeId == -1
        && source->TransformationChannelId == -1)
        return;
    source->DeviceTypeId = type->Id;
    // With -1 in all three, the next fill sees them as unset and stores first choices that suit
    // the new type.
    source->RawChannelId = source->TransformationTypeId = source->TransformationChannelId = -1;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeChannelTypeActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    if (!source)
        return;
    const int channelType = m_notificationsSourceDeviceTypeChannelTypeComboBox->currentIndex();
    // The type alone is not enough for an early return: with an id still set, the same type chosen
    // again clears the ids.
    if (source->ChannelType == channelType && source->RawChannelId == -1 && source->TransformationTypeId == -1
        && source->TransformationChannelId == -1)
        return;
    source->ChannelType = channelType;
    source->RawChannelId = source->TransformationTypeId = source->TransformationChannelId = -1;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeRawChannelActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    DeviceType *type = deviceTypes.deviceTypeWithName(m_notificationsSourceDeviceTypeDeviceTypeComboBox->currentText());
    if (!source || !type)
        return;
    // The name is looked up within the device type, because channels of different types can share
    // a name.
    Channel *channel = channels.channelWithNameAndDeviceTypeId(m_notificationsSourceDeviceTypeRawChannelComboBox->currentText(), type->Id);
    if (!channel)
        return;
    if (source->RawChannelId == channel->Id && source->TransformationTypeId == -1 && source->TransformationChannelId == -1)
        return;
    source->RawChannelId = channel->Id;
    // A source uses either a raw channel or a transformation, so setting one clears the other.
    source->TransformationTypeId = source->TransformationChannelId = -1;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeTransformationTypeActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    DeviceTransformationType *kind = deviceTransformationTypes.deviceTransformationTypeWithName(
        m_notificationsSourceDeviceTypeTransformationTypeComboBox->currentText());
    if (!source || !kind)
        return;
    if (source->TransformationTypeId == kind->Id && source->RawChannelId == -1 && source->TransformationChannelId == -1)
        return;
    source->TransformationTypeId = kind->Id;
    // The stored channel is a position within the old transformation type and means nothing in the
    // new one. At -1 the next fill selects the first channel.
    source->RawChannelId = source->TransformationChannelId = -1;
    notificationsEditCommit(3);
}

void SettingsDialog::notificationsSourceDeviceTypeTransformationChannelActivated()
{
    auto *source = notificationsCurrentSource<NotificationSourceDeviceType>();
    if (!source)
        return;
    const int position = m_notificationsSourceDeviceTypeTransformationChannelComboBox->currentIndex();
    // For a type without channels the combo gives -1. If both ids are -1 already, the handler
    // stops here, so the call from the fill does not commit again and again.
    if (source->TransformationChannelId == position && source->RawChannelId == -1)
        return;
    source->TransformationChannelId = position;
    source->RawChannelId = -1;
    notificationsEditCommit(3);
}

// Trigger edits: stored only into a trigger of the slot's kind, committed
// in any case.

void SettingsDialog::notificationsTriggerActivated()
{
    if (!notificationsCurrent)
        return;
    // The text is turned back into a type, so the combo's texts must be ones that
    // triggerTypeFromString knows.
    notificationsCurrent->setTriggerType(NotificationTrigger::triggerTypeFromString(m_notificationsTriggerComboBox->currentText()));
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerMessageMessageTypeActivated()
{
    if (!notificationsCurrent)
        return;
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerMessage>())
        trigger->MessageType = m_notificationsTriggerMessageMessageTypeComboBox->currentIndex();
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerNoDataDuringTimeValueChanged(double value)
{
    if (!notificationsCurrent)
        return;
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerNoData>())
        trigger->DuringTimeValue = value;
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerNoDataDuringTimeUnitActivated()
{
    if (!notificationsCurrent)
        return;
    // A text that is not in unitTexts gives -1, which leaves the unit as it was but still commits.
    const int position = unitTexts.indexOf(m_notificationsTriggerNoDataDuringTimeUnitComboBox->currentText());
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerNoData>(); trigger && position >= 0)
        trigger->DuringTimeUnit = unitWords[position];
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerThresholdThresholdTypeActivated()
{
    if (!notificationsCurrent)
        return;
    // The position is the stored type. Both thresholds are kept, so going from 2 to 0 and back
    // brings the second limit back.
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerThreshold>())
        trigger->ThresholdType = m_notificationsTriggerThresholdThresholdTypeComboBox->currentIndex();
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerThresholdThresholdFirstEditingFinished()
{
    if (!notificationsCurrent)
        return;
    auto *trigger = notificationsCurrentTrigger<NotificationTriggerThreshold>();
    if (!trigger)
        return;
    // Starts from the stored number, which read replaces with the one typed. editingFinished can
    // come from Return and again from losing focus; the second time the values are equal and
    // nothing is committed.
    double value = trigger->ThresholdFirst;
    // Nothing is written while the text is not a number, nor when leaving
    // the field leaves the threshold as it was.
    if (!NumberField::read(m_notificationsTriggerThresholdThresholdFirstLineEdit, &value)
        || value == trigger->ThresholdFirst)
        return;
    trigger->ThresholdFirst = value;
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerThresholdThresholdSecondEditingFinished()
{
    if (!notificationsCurrent)
        return;
    auto *trigger = notificationsCurrentTrigger<NotificationTriggerThreshold>();
    if (!trigger)
        return;
    // Works like the first threshold. The two are not compared, so the second may be smaller than
    // the first.
    double value = trigger->ThresholdSecond;
    if (!NumberField::read(m_notificationsTriggerThresholdThresholdSecondLineEdit, &value)
        || value == trigger->ThresholdSecond)
        return;
    trigger->ThresholdSecond = value;
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerThresholdDuringClicked(bool checked)
{
    if (!notificationsCurrent)
        return;
    // Only the flag changes. The time value and unit are kept while it is off, and their fields
    // are enabled or disabled by the next notificationsTriggerFill.
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerThreshold>())
        trigger->During = checked;
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerThresholdDuringTimeValueChanged(double value)
{
    if (!notificationsCurrent)
        return;
    // Stored without a look at During, so a time can be held in the trigger while the check box is
    // off.
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerThreshold>())
        trigger->DuringTimeValue = value;
    notificationsEditCommit(4);
}

void SettingsDialog::notificationsTriggerThresholdDuringTimeUnitActivated()
{
    if (!notificationsCurrent)
        return;
    // "Week" is at 3 and stores "w". setUnit later finds "w" at 3 and selects that position again.
    const int position = unitTexts.indexOf(m_notificationsTriggerThresholdDuringTimeUnitComboBox->currentText());
    if (auto *trigger = notificationsCurrentTrigger<NotificationTriggerThreshold>(); trigger && position >= 0)
        trigger->DuringTimeUnit = unitWords[position];
    notificationsEditCommit(4);
}
