/*
 * Drives the settings page for device types and, beneath the chosen type, its channels: listing,
 * searching, sorting, showing, editing, adding and removing. A refresh runs down a chain, from the
 * type list to the chosen type, then to that type's channel list and the chosen channel. The steps
 * of one chain share a lent run, so the rights are gathered once. Edits go straight into the
 * object in memory and its id is pended for an update; a channel's unit alone waits for a short
 * timer first. Additions and removals are handed to pageAdd and pageRemove with the URL to call.
 */
#include "settingsdialog.h"
#include "settingspage.h"

#include "prompt.h"
#include "unit.h"

#include <QSignalBlocker>

#include <algorithm>
#include <memory>

namespace {
// Every right of the page, channels included, is asked on the device types.
const QString rightsType = QStringLiteral("DeviceTypes");

// What one run of the page gathers once for its steps: the user's rights on
// device types (one pass over the permissions instead of one per question),
// the type being shown and the channels just listed for it.
struct DeviceTypesRun
{
    static constexpr const char *lentName = "quorvaneDeviceTypesRun";
    explicit DeviceTypesRun(Permissions const &permissions) : rights(permissions, {rightsType}) {}
    // Built from the permissions when the run is created; the steps ask it about all device types
    // or about one id.
    PageRights rights;
    // The type of the list's current item, while a selection shows it.
    DeviceType *type = nullptr;
    // The channel list's rows, while the channel refresh selects one.
    QVector<Channel *> channels;
};

// The run lent on the page, else a fresh one lent for the caller's scope.
class PageRun
{
public:
    // The outermost step on the page finds nothing lent, so it creates a run and lends it. A step
    // called from there finds that run and owns nothing. In the chain deviceTypesWidgetUpdate,
    // deviceTypesItemClicked, channelsWidgetUpdate, channelsItemClicked, the first step therefore
    // pays for the rights and the other three reuse them.
    PageRun(QObject *page, Permissions const &permissions) : m_outer(Lent<DeviceTypesRun>::of(page))
    {
        if (!m_outer) {
            m_own.reset(new DeviceTypesRun(permissions));
            m_lent.reset(new Lent<DeviceTypesRun>(page, *m_own));
        }
    }
    // Whichever run is in use, callers reach it the same way, so a method works alike when called
    // by a signal or from another step.
    DeviceTypesRun *operator->() const { return m_outer ? m_outer : m_own.get(); }

private:
    // Not owned: it belongs to a step further up the call stack, which outlives this one. Null
    // when this object made its own run.
    DeviceTypesRun *m_outer;
    std::unique_ptr<DeviceTypesRun> m_own;
    // Declared after m_own so that it is destroyed before it: the lending ends while the run it
    // refers to still exists. Swapping the two would leave a deleted run lent for a moment.
    std::unique_ptr<Lent<DeviceTypesRun>> m_lent;
};
}

// Connects the page's widgets to their slots and builds the sort and filter menu. It is meant to
// run once per dialog, as a second call would connect the same signals again and run each slot
// twice. The menu actions are created before they are connected, and their initial check marks
// (all three fields searched, ascending order) match what deviceTypesWidgetUpdate assumes while an
// action is still null.
void SettingsDialog::deviceTypesWire()
{
    connect(m_deviceTypesAddToolButton, &QToolButton::clicked, this, &SettingsDialog::deviceTypesAddClicked);
    connect(m_deviceTypesRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::deviceTypesRemoveClicked);
    connect(m_deviceTypesListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::deviceTypesItemClicked);
    // QLineEdit emits textEdited for the user's typing but not for setText, so filling the field
    // from a slot does not call that slot again.
    connect(m_deviceTypesNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::deviceTypeNameTextEdited);
    // QTextEdit has no such signal: textChanged also fires when the program sets the text. That is
    // why the description is filled with setPlainTextQuietly; a plain setPlainText would pend an
    // update just for showing a type.
    connect(m_deviceTypesDescriptionTextEdit, &QTextEdit::textChanged, this,
            &SettingsDialog::deviceTypeDescriptionTextChanged);
    // The activated signal comes from a choice made by the user, not from setCurrentIndex or from
    // adding items, so the box can be refilled without writing a category to the type.
    connect(m_deviceTypesCategoryComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &SettingsDialog::deviceTypeDeviceCategoryActivated);
    connect(m_deviceTypesSearchLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::deviceTypesSearchTextEdited);

    QMenu *menu = &deviceTypesSortAndFilterMenu;
    deviceTypesFilterOnAction = SettingsPage::caption(menu, this, "Filter on");
    deviceTypesFilterOnNameAction = SettingsPage::checkable(menu, this, "   Name", true);
    deviceTypesFilterOnCategoryAction = SettingsPage::checkable(menu, this, "   Category", true);
    deviceTypesFilterOnDescriptionAction = SettingsPage::checkable(menu, this, "   Description", true);
    menu->addSeparator();
    deviceTypesSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    deviceTypesSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    deviceTypesSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    connect(deviceTypesFilterOnNameAction, &QAction::triggered, this, &SettingsDialog::deviceTypesFilterOnNameActivated);
    connect(deviceTypesFilterOnCategoryAction, &QAction::triggered, this,
            &SettingsDialog::deviceTypesFilterOnCategoryActivated);
    connect(deviceTypesFilterOnDescriptionAction, &QAction::triggered, this,
            &SettingsDialog::deviceTypesFilterOnDescriptionActivated);
    connect(deviceTypesSortOrderAscendingAction, &QAction::triggered, this,
            &SettingsDialog::deviceTypesSortOrderAscendingActivated);
    connect(deviceTypesSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::deviceTypesSortOrderDescendingActivated);
    SettingsPage::attach(m_deviceTypesSortAndFilterToolButton, menu);

    connect(m_deviceChannelsAddToolButton, &QToolButton::clicked, this, &SettingsDialog::channelsAddClicked);
    connect(m_deviceChannelsRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::channelsRemoveClicked);
    connect(m_deviceChannelsListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::channelsItemClicked);
    connect(m_deviceChannelsNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::channelNameTextEdited);
    connect(m_deviceChannelsDescriptionTextEdit, &QTextEdit::textChanged, this,
            &SettingsDialog::channelDescriptionTextChanged);
    connect(m_deviceChannelsDataTypeComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &SettingsDialog::channelDataTypeActivated);
    connect(m_deviceChannelsUnitLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::channelUnitTextEdited);

    // One shot, restarted by each valid edit in channelUnitTextEdited: the unit is stored once
    // typing pauses. With strokes at 0, 200 and 400 ms the timer fires a single time, at 900 ms.
    channelsUnitTimer.setSingleShot(true);
    channelsUnitTimer.setInterval(500);
    connect(&channelsUnitTimer, &QTimer::timeout, this, &SettingsDialog::channelUnitCommit);
}

// Rebuilds the type list from the loaded types, the search words and the menu's check marks, then
// shows the type that was current before if it is still listed. The run is created first, so that
// the clearing, which may commit a typed unit, and the later showing both use its rights.
void SettingsDialog::deviceTypesWidgetUpdate()
{
    const PageRun run(m_deviceTypesWidget, permissions);
    deviceTypesWidgetClear();
    m_deviceTypesAddToolButton->setEnabled(run->rights.addableAll());
    m_deviceTypesRemoveToolButton->setEnabled(run->rights.removableAll());

    // One pass over the categories, not one per type.
    QHash<int, QString> categoryNames;
    // Should two categories share an id, the first one gives the name.
    categoryNames.reserve(deviceCategories.items.size());
    for (DeviceCategory const &category : qAsConst(deviceCategories.items))
        if (!categoryNames.contains(category.Id))
            categoryNames.insert(category.Id, category.Name);

    // An action that does not exist yet counts as checked, so a refresh before deviceTypesWire
    // searches all three fields and sorts upwards.
    const bool onName = !deviceTypesFilterOnNameAction || deviceTypesFilterOnNameAction->isChecked();
    const bool onCategory = !deviceTypesFilterOnCategoryAction || deviceTypesFilterOnCategoryAction->isChecked();
    const bool onDescription
        = !deviceTypesFilterOnDescriptionAction || deviceTypesFilterOnDescriptionAction->isChecked();

    SettingsPage page(m_deviceTypesListWidget, m_deviceTypesSearchLineEdit);
    const QStringList words = page.words();
    // A field not searched stands as an empty text: no search word is empty,
    // so it matches none.
    const QString none;
    for (DeviceType const &type : qAsConst(deviceTypes.items)) {
        auto category = categoryNames.constFind(type.DeviceCategoryId);
        // A type of a category not known (yet) stays out; one of no category
        // at all, as "+" creates it, is listed, or it could never be chosen,
        // given a category or removed.
        const bool uncategorised = type.DeviceCategoryId <= 0;
        if (category == categoryNames.constEnd() && !uncategorised)
            continue;
        // An uncategorised type has no entry in the hash, so it takes the empty text here instead
        // of dereferencing the end iterator. For example, a type with category id 0 is listed
        // under its name, while one with id 7 is skipped above as long as category 7 is not
        // loaded.
        const QString &categoryName = category == categoryNames.constEnd() ? none : *category;
        if (SettingsPage::matches(words, {onName ? type.Name : none, onCategory ? categoryName : none,
                                          onDescription ? type.Description : none}))
            page.add(type.Id, type.Name);
    }
    const bool ascending = !deviceTypesSortOrderAscendingAction || deviceTypesSortOrderAscendingAction->isChecked();
    // The current type's id is passed on so the selection can survive the rebuild; -1 stands for
    // no current type. If an item comes back, its type is shown here, still inside the lent run.
    // With a null result the pane stays blank and disabled.
    if (QListWidgetItem *item = page.end(ascending, deviceTypesCurrent ? deviceTypesCurrent->Id : -1))
        deviceTypesItemClicked(item);
}

// Blanks and disables everything that depends on a chosen type, down to the channel pane. The type
// list, its search field and its own buttons are left alone. Fields become editable again in
// deviceTypesItemClicked, after the rights have been checked.
void SettingsDialog::deviceTypesWidgetClear()
{
    m_deviceTypesNameLineEdit->clear();
    m_deviceTypesNameLineEdit->setEnabled(false);
    m_deviceTypesIdLabel->setText(QStringLiteral("Id:"));
    m_deviceTypesIdLabel->setEnabled(false);
    SettingsPage::setPlainTextQuietly(m_deviceTypesDescriptionTextEdit, QString());
    m_deviceTypesDescriptionTextEdit->setEnabled(false);
    m_deviceTypesCategoryComboBox->clear();
    m_deviceTypesCategoryComboBox->setEnabled(false);
    {
        // Clearing a list changes its current item, which would call channelsItemClicked in the
        // middle of the clearing. The blocker covers just this call, so later selections are
        // signalled as usual.
        const QSignalBlocker blocker(m_deviceChannelsListWidget);
        m_deviceChannelsListWidget->clear();
    }
    m_deviceChannelsListWidget->setEnabled(false);
    m_deviceChannelsAddToolButton->setEnabled(false);
    m_deviceChannelsRemoveToolButton->setEnabled(false);
    // Also commits a unit still waiting for the timer. The commit finds its channel by id, so it
    // does not matter that the list has just been emptied.
    channelsWidgetClear();
}

// Shows one type and then its channels. It is called by the list's signal and directly by
// deviceTypesWidgetUpdate. A null item, which Qt passes when the list loses its current item,
// leaves the pane as it was; an item whose type is no longer loaded leaves it blank.
void SettingsDialog::deviceTypesItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const PageRun run(m_deviceTypesWidget, permissions);
    deviceTypesWidgetClear();
    DeviceType *type = deviceTypes.deviceTypeWithId(SettingsPage::id(item));
    if (!type)
        return;
    // Reading and writing are asked separately: a type that may be read but not written shows its
    // values in disabled fields.
    if (run->rights.readable(type->Id)) {
        SettingsPage::showText(m_deviceTypesNameLineEdit, type->Name);
        m_deviceTypesIdLabel->setText(QStringLiteral("Id: ") + QString::number(type->Id));
        SettingsPage::setPlainTextQuietly(m_deviceTypesDescriptionTextEdit, type->Description);
        // The list holds pointers into deviceCategories.items, so the items must not change before
        // the loop below has filled the box. Sorting pointers leaves the shared order untouched,
        // and the stable sort keeps categories of equal name in their loaded order.
        QList<DeviceCategory const *> sorted;
        for (DeviceCategory const &category : qAsConst(deviceCategories.items))
            sorted.append(&category);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](DeviceCategory const *a, DeviceCategory const *b) { return a->Name < b->Name; });
        for (DeviceCategory const *category : qAsConst(sorted))
            m_deviceTypesCategoryComboBox->addItem(category->Name, category->Id);
        const int index = m_deviceTypesCategoryComboBox->findData(type->DeviceCategoryId);
        if (index >= 0)
            m_deviceTypesCategoryComboBox->setCurrentIndex(index);
    }
    if (run->rights.writable(type->Id)) {
        m_deviceTypesNameLineEdit->setEnabled(true);
        m_deviceTypesIdLabel->setEnabled(true);
        m_deviceTypesDescriptionTextEdit->setEnabled(true);
        m_deviceTypesCategoryComboBox->setEnabled(true);
    }
    deviceTypesCurrent = type;
    // Must come before the channel refresh: a row remembered from the previous type means nothing
    // here, so the new type starts at its first channel.
    channelsCurrentRow = 0;
    channelsCurrent = nullptr;
    // The channel pane shows the current item's type: known here already.
    run->type = item == m_deviceTypesListWidget->currentItem() ? type : nullptr;
    channelsWidgetUpdate();
    // Valid just for the refresh above. Left set, it would make a later step in the same run take
    // this type without asking the list.
    run->type = nullptr;
}

void SettingsDialog::deviceTypesAddClicked()
{
    pageAdd(KindDeviceTypes, tr("a device type"), {serviceRequest.organisationUrl(QStringLiteral("/DeviceTypes"))},
            SettingsPage::body());
}

// Asks first, then looks the type up again by id. The id is kept instead of a pointer because the
// types may be reloaded while the question is open; if the type has gone by then, nothing is sent.
void SettingsDialog::deviceTypesRemoveClicked()
{
    const int id = SettingsPage::id(m_deviceTypesListWidget->currentItem());
    if (!deviceTypes.deviceTypeWithId(id))
        return;
    const auto answer = Prompt::question(this, QStringLiteral("Remove device type"),
                                         QStringLiteral("Are you sure you want to remove the selected device type?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    DeviceType const *type = deviceTypes.deviceTypeWithId(id);
    if (answer == QMessageBox::No || !type)
        return;
    pageRemove(KindDeviceTypes, id, tr("the device type \"%1\"").arg(type->Name),
               {serviceRequest.organisationUrl(QStringLiteral("/DeviceTypes/") + QString::number(id))});
}

// The list's current item decides which type is shown, and the type is looked up anew on each
// call, so no pointer is kept between edits. Callers must expect null.
DeviceType *SettingsDialog::deviceTypeShown()
{
    return deviceTypes.deviceTypeWithId(SettingsPage::id(m_deviceTypesListWidget->currentItem()));
}

// Stores the typed name at once, made unique among the device types, and mirrors it in the list.
// An emptied field falls back to a default name, so the type does not end up nameless. The
// comparison with deviceTypesCurrent ignores edits while the list's item and the type in the pane
// differ.
void SettingsDialog::deviceTypeNameTextEdited(QString const &text)
{
    DeviceType *type = deviceTypeShown();
    if (!type || type != deviceTypesCurrent)
        return;
    const QString base = text.isEmpty() ? QStringLiteral("Device Type") : text;
    // The type's own name counts once in the list, so it is allowed one occurrence. With types
    // "Pump" and "Valve", editing the second: "Valve" counts 1, not above 1, and is free; "Pump"
    // counts 1, above 0, and is taken.
    const QString name = SettingsPage::uniqueName(base, [&](QString const &n) { return deviceTypes.count(n) > (type->Name == n ? 1 : 0); });
    type->Name = name;
    m_deviceTypesListWidget->currentItem()->setText(name);
    // The stored name may differ from what was typed, so it is written back to the field, keeping
    // the cursor where the user is typing.
    SettingsPage::showKeepingCursor(m_deviceTypesNameLineEdit, name);
    SettingsPage::pend(deviceTypesPendingUpdates, type->Id);
}

void SettingsDialog::deviceTypeDescriptionTextChanged()
{
    if (DeviceType *type = deviceTypeShown()) {
        type->Description = m_deviceTypesDescriptionTextEdit->toPlainText();
        SettingsPage::pend(deviceTypesPendingUpdates, type->Id);
    }
}

// The category is looked up from the id held in the box, not from its text, as names may repeat.
// An id that is no longer loaded changes nothing.
void SettingsDialog::deviceTypeDeviceCategoryActivated()
{
    DeviceType *type = deviceTypeShown();
    if (!type)
        return;
    const QVariant categoryId = m_deviceTypesCategoryComboBox->currentData();
    DeviceCategory *category = categoryId.isValid() ? deviceCategories.deviceCategoryWithId(categoryId.toInt()) : nullptr;
    if (!category)
        return;
    type->DeviceCategoryId = category->Id;
    SettingsPage::pend(deviceTypesPendingUpdates, type->Id);
}

void SettingsDialog::deviceTypesFilterOnNameActivated() { deviceTypesWidgetUpdate(); }
void SettingsDialog::deviceTypesFilterOnCategoryActivated() { deviceTypesWidgetUpdate(); }
void SettingsDialog::deviceTypesFilterOnDescriptionActivated() { deviceTypesWidgetUpdate(); }

// Ascending and descending act as a pair: checkOnly settles both marks before the refresh, which
// reads just the ascending one.
void SettingsDialog::deviceTypesSortOrderAscendingActivated()
{
    SettingsPage::checkOnly(deviceTypesSortOrderAscendingAction, deviceTypesSortOrderDescendingAction);
    deviceTypesWidgetUpdate();
}

void SettingsDialog::deviceTypesSortOrderDescendingActivated()
{
    SettingsPage::checkOnly(deviceTypesSortOrderDescendingAction, deviceTypesSortOrderAscendingAction);
    deviceTypesWidgetUpdate();
}

void SettingsDialog::deviceTypesSearchTextEdited(QString const &)
{
    deviceTypesWidgetUpdate();
}

// Pends a device, not a device type: the id goes into the devices' own set of updates.
void SettingsDialog::deviceScheduleUpdate(int id)
{
    SettingsPage::pend(devicesPendingUpdates, id);
}

// Channels of the shown device type

void SettingsDialog::channelsWidgetClear()
{
    // A unit typed for the channel that leaves the pane still goes to it.
    channelUnitCommit();
    m_deviceChannelsNameLineEdit->clear();
    m_deviceChannelsNameLineEdit->setEnabled(false);
    m_deviceChannelsIdLabel->setText(QStringLiteral("Id:"));
    m_deviceChannelsIdLabel->setEnabled(false);
    m_deviceChannelsChannelIdLabel->setText(QStringLiteral("CID:"));
    m_deviceChannelsChannelIdLabel->setEnabled(false);
    SettingsPage::setPlainTextQuietly(m_deviceChannelsDescriptionTextEdit, QString());
    m_deviceChannelsDescriptionTextEdit->setEnabled(false);
    m_deviceChannelsDataTypeComboBox->clear();
    m_deviceChannelsDataTypeComboBox->setEnabled(false);
    {
        // The unit field is blanked without signals, after the commit above has taken care of what
        // was typed there.
        const QSignalBlocker blocker(m_deviceChannelsUnitLineEdit);
        m_deviceChannelsUnitLineEdit->clear();
    }
    m_deviceChannelsUnitLineEdit->setEnabled(false);
    channelUnitShowMark(true);
    // The list stays disabled until channelsItemClicked shows a readable channel, so a type
    // without channels keeps a disabled list.
    m_deviceChannelsListWidget->setEnabled(false);
}

// Lists the channels of the shown type in their loaded order and shows one of them. The two
// buttons depend on the right to write all device types, whereas the fields depend on the right
// for this one type.
void SettingsDialog::channelsWidgetUpdate()
{
    const PageRun run(m_deviceTypesWidget, permissions);
    channelsWidgetClear();
    const bool writeAll = run->rights.writableAll();
    m_deviceChannelsAddToolButton->setEnabled(writeAll);
    m_deviceChannelsRemoveToolButton->setEnabled(writeAll);
    DeviceType *type = run->type ? run->type : deviceTypeShown();
    if (!type)
        return;
    SettingsPage page(m_deviceChannelsListWidget);
    page.begin();
    run->channels.clear();
    for (Channel &channel : channels.items)
        if (channel.DeviceTypeId == type->Id) {
            page.append(channel.Id, channel.Name);
            // Appended in step with the list's rows, so row n of the widget is entry n here. The
            // entries point into channels.items and are dropped at the end of this method, before
            // that list can change.
            run->channels.append(&channel);
        }
    const int count = m_deviceChannelsListWidget->count();
    if (count > 0) {
        // Keeps the remembered row where possible and otherwise takes the last one. If row 2 of
        // three channels was current and one is removed, count is 2, so row 1 is chosen.
        QListWidgetItem *item
            = m_deviceChannelsListWidget->item(channelsCurrentRow < count ? channelsCurrentRow : count - 1);
        page.setCurrentQuietly(item);
        // channelsItemClicked takes the type from the run, so it is set for that call and the
        // caller's value is put back afterwards.
        DeviceType *const shown = run->type;
        run->type = type;
        channelsItemClicked(item);
        run->type = shown;
    }
    run->channels.clear();
}

// Fills the channel pane for one row. The channel must still exist and belong to the shown type;
// otherwise the pane is left as it is, and channelShown gives null because the item and
// channelsCurrent no longer agree, so edits are ignored.
void SettingsDialog::channelsItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const PageRun run(m_deviceTypesWidget, permissions);
    DeviceType *type = run->type ? run->type : deviceTypeShown();
    const int id = SettingsPage::id(item);
    // The rows the channel refresh has just listed, else a lookup.
    Channel *channel = run->channels.value(m_deviceChannelsListWidget->row(item));
    if (!channel || channel->Id != id)
        channel = channels.channelWithId(id);
    if (!type || !channel || channel->DeviceTypeId != type->Id)
        return;
    // Comes before the unit field is overwritten: a unit still waiting is stored in the channel it
    // was typed for. If the same channel is shown again, its new unit is then what appears.
    channelUnitCommit();
    if (run->rights.readable(type->Id)) {
        SettingsPage::showText(m_deviceChannelsNameLineEdit, channel->Name);
        m_deviceChannelsIdLabel->setText(QStringLiteral("Id: ") + QString::number(channel->Id));
        m_deviceChannelsChannelIdLabel->setText(QStringLiteral("CID: ") + QString::number(channel->ChannelId));
        SettingsPage::setPlainTextQuietly(m_deviceChannelsDescriptionTextEdit, channel->Description);
        m_deviceChannelsDataTypeComboBox->clear();
        for (ChannelDataType const &dataType : qAsConst(channelDataTypes.items))
            m_deviceChannelsDataTypeComboBox->addItem(dataType.Name, dataType.Id);
        // findData gives -1 for a data type that is not loaded, which leaves the box without a
        // choice.
        m_deviceChannelsDataTypeComboBox->setCurrentIndex(m_deviceChannelsDataTypeComboBox->findData(channel->DataTypeId));
        {
            const QSignalBlocker blocker(m_deviceChannelsUnitLineEdit);
            SettingsPage::showText(m_deviceChannelsUnitLineEdit, channel->Unit);
        }
        m_deviceChannelsListWidget->setEnabled(true);
    }
    if (run->rights.writable(type->Id)) {
        m_deviceChannelsNameLineEdit->setEnabled(true);
        m_deviceChannelsIdLabel->setEnabled(true);
        m_deviceChannelsChannelIdLabel->setEnabled(true);
        m_deviceChannelsDescriptionTextEdit->setEnabled(true);
        m_deviceChannelsDataTypeComboBox->setEnabled(true);
        m_deviceChannelsUnitLineEdit->setEnabled(true);
    }
    channelsCurrentRow = m_deviceChannelsListWidget->currentRow();
    channelsCurrent = channel;
    // Showing a channel only marks its unit; nothing is stored or pended.
    Unit unit;
    channelUnitShowMark(unit.setText(m_deviceChannelsUnitLineEdit->text()));
}

// The new channel is tied to the shown type through the deviceTypeId parameter of the URL, so
// without a shown type there is nothing to add to.
void SettingsDialog::channelsAddClicked()
{
    DeviceType *type = deviceTypeShown();
    if (!type)
        return;
    pageAdd(KindChannels, tr("a channel of the device type \"%1\"").arg(type->Name),
            {serviceRequest.organisationUrlKeyLast(QStringLiteral("/Channels"),
                                                   QStringLiteral("?deviceTypeId=") + QString::number(type->Id))},
            SettingsPage::body());
}

void SettingsDialog::channelsRemoveClicked()
{
    QListWidgetItem *item = m_deviceChannelsListWidget->currentItem();
    if (!item)
        return;
    const int id = SettingsPage::id(item);
    const auto answer = Prompt::question(
        this, QStringLiteral("Remove channel"),
        QStringLiteral("Are you sure you want to remove the channel?\n\nAll data from this channel will be removed from "
                       "all the devices."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // Type and channel are looked up after the question, and the channel must still belong to the
    // type then shown.
    DeviceType *type = deviceTypeShown();
    Channel *channel = channels.channelWithId(id);
    if (!type || !channel || channel->DeviceTypeId != type->Id)
        return;
    pageRemove(KindChannels, id, tr("the channel \"%1\"").arg(channel->Name),
               {serviceRequest.organisationUrl(QStringLiteral("/Channels/") + QString::number(id))});
}

// Gives the channel that edits may be written to: the list's current item and the channel last
// shown must have the same id. The edit slots go through here, so text in the pane cannot reach a
// channel other than the one it was shown for.
Channel *SettingsDialog::channelShown()
{
    QListWidgetItem *item = m_deviceChannelsListWidget->currentItem();
    if (!item || !channelsCurrent || SettingsPage::id(item) != channelsCurrent->Id)
        return nullptr;
    return channelsCurrent;
}

void SettingsDialog::channelNameTextEdited(QString const &text)
{
    Channel *channel = channelShown();
    if (!channel)
        return;
    const QString base = text.isEmpty() ? QStringLiteral("Channel") : text;
    const int typeId = channel->DeviceTypeId;
    // Names need to be unique within one device type, not overall: two types may each have a
    // channel "Temperature". Finding the channel itself does not count as taken, so it can keep
    // its name.
    const QString name = SettingsPage::uniqueName(
        base, [&](QString const &n) {
            Channel *found = channels.channelWithNameAndDeviceTypeId(n, typeId);
            return found && found != channel;
        });
    channel->Name = name;
    m_deviceChannelsListWidget->currentItem()->setText(name);
    SettingsPage::showKeepingCursor(m_deviceChannelsNameLineEdit, name);
    SettingsPage::pend(channelsPendingUpdates, channel->Id);
}

void SettingsDialog::channelDescriptionTextChanged()
{
    if (Channel *channel = channelShown()) {
        channel->Description = m_deviceChannelsDescriptionTextEdit->toPlainText();
        SettingsPage::pend(channelsPendingUpdates, channel->Id);
    }
}

// Changes the data type after a confirmation. Choosing the type the channel already has asks
// nothing. Just ids are carried across the question, and nothing is stored before the answer.
void SettingsDialog::channelDataTypeActivated()
{
    Channel *channel = channelShown();
    if (!channel)
        return;
    const int channelId = channel->Id;
    const QVariant chosenId = m_deviceChannelsDataTypeComboBox->currentData();
    ChannelDataType *dataType = chosenId.isValid() ? channelDataTypes.channelDataTypeWithId(chosenId.toInt()) : nullptr;
    if (!dataType || dataType->Id == channel->DataTypeId)
        return;
    const int dataTypeId = dataType->Id;
    const auto answer = Prompt::question(
        this, QStringLiteral("Change data type"),
        QStringLiteral("Are you sure you want to change the data type? All existing data will be converted to the new "
                       "data type. This might result in loss of information."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The channel may have gone, or another one may be shown, meanwhile.
    channel = channelShown();
    if (!channel || channel->Id != channelId)
        return;
    if (answer == QMessageBox::No) {
        // The box already displays the refused choice; showing the channel again puts it back to
        // the stored data type.
        channelsItemClicked(m_deviceChannelsListWidget->currentItem());
        return;
    }
    channel->DataTypeId = dataTypeId;
    SettingsPage::pend(channelsPendingUpdates, channel->Id);
}

void SettingsDialog::channelUnitShowMark(bool valid)
{
    m_deviceChannelsUnitFeedbackLabel->setPixmap(valid ? okPixmap : notOkPixmap);
    m_deviceChannelsUnitFeedbackLabel->setToolTip(valid ? QStringLiteral("Valid unit") : QStringLiteral("Invalid unit"));
}

// Marks the typed unit as valid or not at once, but stores it later through channelUnitCommit. The
// channel's id and the text are kept until then, so the commit does not depend on what the pane
// shows by that time.
void SettingsDialog::channelUnitTextEdited()
{
    Channel *channel = channelShown();
    if (!channel)
        return;
    const QString text = m_deviceChannelsUnitLineEdit->text();
    Unit unit;
    const bool valid = unit.setText(text);
    channelUnitShowMark(valid);
    if (!valid) {
        // An invalid unit is never stored; the channel keeps its last valid one.
        channelsUnitTimer.stop();
        channelsUnitChannelId = -1;
        return;
    }
    channelsUnitChannelId = channel->Id;
    channelsUnitText = text;
    channelsUnitTimer.start();
}

// Stores the waiting unit, if there is one. It is called by the timer and whenever the channel
// pane is cleared or refilled. The waiting id is reset to -1 before anything else is done, so a
// second call finds nothing to do.
void SettingsDialog::channelUnitCommit()
{
    channelsUnitTimer.stop();
    const int id = channelsUnitChannelId;
    channelsUnitChannelId = -1;
    Channel *channel = id == -1 ? nullptr : channels.channelWithId(id);
    if (!channel)
        return;
    channel->Unit = channelsUnitText;
    // The right is asked for the channel's own device type, which need not be the one now shown.
    // Within a refresh the lent run answers; a call from the timer normally has none and asks the
    // permissions directly.
    DeviceTypesRun const *run = Lent<DeviceTypesRun>::of(m_deviceTypesWidget);
    if (run ? run->rights.writable(channel->DeviceTypeId) : permissions.hasWriteAccessForId(rightsType, channel->DeviceTypeId))
        SettingsPage::pend(channelsPendingUpdates, channel->Id);
}
