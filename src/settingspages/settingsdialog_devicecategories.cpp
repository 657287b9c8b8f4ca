/*
 * Runs the settings page on which device categories are listed, searched, sorted, edited, added
 * and removed. deviceCategoriesWire connects the controls and makes the sort actions. A new sort
 * order or search text rebuilds the list through deviceCategoriesWidgetUpdate, which then shows
 * the selected category again. A selection fills the fields and sets deviceCategoriesCurrent, the
 * record that the name and check box handlers write to. Edits change the record at once and note
 * its Id in deviceCategoriesPendingUpdates, while adding and removing go through pageAdd and
 * pageRemove with a service address.
 */
#include "settingsdialog.h"
#include "settingspage.h"

#include "prompt.h"

#include <QSignalBlocker>

namespace {
const QString rightsType = QStringLiteral("DeviceCategories");
}

void SettingsDialog::deviceCategoriesWire()
{
    connect(m_deviceCategoriesAddToolButton, &QToolButton::clicked, this, &SettingsDialog::deviceCategoriesAddClicked);
    connect(m_deviceCategoriesRemoveToolButton, &QToolButton::clicked, this,
            &SettingsDialog::deviceCategoriesRemoveClicked);
    connect(m_deviceCategoriesListWidget, &QListWidget::currentItemChanged, this,
            &SettingsDialog::deviceCategoriesItemClicked);
    connect(m_deviceCategoriesNameLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::deviceCategoryNameTextEdited);
    // clicked comes only from the user, not from setChecked, so the boxes can be filled without
    // blocking their signals.
    connect(m_deviceCategoriesIsGatewayCheckBox, &QCheckBox::clicked, this,
            &SettingsDialog::deviceCategoryIsGatewayClicked);
    connect(m_deviceCategoriesIsNodeCheckBox, &QCheckBox::clicked, this, &SettingsDialog::deviceCategoryIsNodeClicked);
    connect(m_deviceCategoriesDescriptionTextEdit, &QTextEdit::textChanged, this,
            &SettingsDialog::deviceCategoryDescriptionTextChanged);
    connect(m_deviceCategoriesSearchLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::deviceCategoriesSearchTextEdited);

    QMenu *menu = &deviceCategoriesSortAndFilterMenu;
    deviceCategoriesSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    deviceCategoriesSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    deviceCategoriesSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    connect(deviceCategoriesSortOrderAscendingAction, &QAction::triggered, this,
            &SettingsDialog::deviceCategoriesSortOrderAscendingActivated);
    connect(deviceCategoriesSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::deviceCategoriesSortOrderDescendingActivated);
    SettingsPage::attach(m_deviceCategoriesSortAndFilterToolButton, menu);
}

void SettingsDialog::deviceCategoriesWidgetUpdate()
{
    deviceCategoriesWidgetClear();
    m_deviceCategoriesAddToolButton->setEnabled(permissions.hasAddAccessForAll(rightsType));
    m_deviceCategoriesRemoveToolButton->setEnabled(permissions.hasRemoveAccessForAll(rightsType));

    SettingsPage page(m_deviceCategoriesListWidget, m_deviceCategoriesSearchLineEdit);
    const QStringList words = page.words();
    // A category is listed when its name or description fits the search words. qAsConst keeps the
    // loop from detaching a shared container just to read it.
    for (DeviceCategory const &category : qAsConst(deviceCategories.items))
        if (SettingsPage::matches(words, {category.Name, category.Description}))
            page.add(category.Id, category.Name);
    // Ascending also holds while the sort action does not exist yet, so the list can be built
    // before deviceCategoriesWire has run.
    const bool ascending = !deviceCategoriesSortOrderAscendingAction
                           || deviceCategoriesSortOrderAscendingAction->isChecked();
    // Here the page does the sorting, after all rows are in. It also gets the Id to select again,
    // or -1 when there is no current category.
    if (QListWidgetItem *item = page.end(ascending, deviceCategoriesCurrent ? deviceCategoriesCurrent->Id : -1))
        deviceCategoriesItemClicked(item);
}

// Empties and disables the fields but keeps deviceCategoriesCurrent, whose Id the rebuild still
// needs to find the selection again.
void SettingsDialog::deviceCategoriesWidgetClear()
{
    m_deviceCategoriesNameLineEdit->clear();
    m_deviceCategoriesNameLineEdit->setEnabled(false);
    m_deviceCategoriesIdLabel->setText(QStringLiteral("Id:"));
    m_deviceCategoriesIdLabel->setEnabled(false);
    for (QCheckBox *box : {m_deviceCategoriesIsGatewayCheckBox, m_deviceCategoriesIsNodeCheckBox}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    SettingsPage::setPlainTextQuietly(m_deviceCategoriesDescriptionTextEdit, QString());
    m_deviceCategoriesDescriptionTextEdit->setEnabled(false);
}

void SettingsDialog::deviceCategoriesItemClicked(QListWidgetItem *item)
{
    // Without an item the fields are left as they are; the rebuild has cleared them itself
    // beforehand.
    if (!item)
        return;
    deviceCategoriesWidgetClear();
    DeviceCategory *category = deviceCategories.deviceCategoryWithId(SettingsPage::id(item));
    if (!category)
        return;
    // The read right fills the fields and the write right enables them. With the first alone, the
    // values can be seen but not changed.
    if (permissions.hasReadAccessForId(rightsType, category->Id)) {
        SettingsPage::showText(m_deviceCategoriesNameLineEdit, category->Name);
        m_deviceCategoriesIdLabel->setText(QStringLiteral("Id: ") + QString::number(category->Id));
        m_deviceCategoriesIsGatewayCheckBox->setChecked(category->IsGateway);
        m_deviceCategoriesIsNodeCheckBox->setChecked(category->IsNode);
        SettingsPage::setPlainTextQuietly(m_deviceCategoriesDescriptionTextEdit, category->Description);
    }
    if (permissions.hasWriteAccessForId(rightsType, category->Id)) {
        m_deviceCategoriesNameLineEdit->setEnabled(true);
        m_deviceCategoriesIdLabel->setEnabled(true);
        m_deviceCategoriesIsGatewayCheckBox->setEnabled(true);
        m_deviceCategoriesIsNodeCheckBox->setEnabled(true);
        m_deviceCategoriesDescriptionTextEdit->setEnabled(true);
    }
    // Set even when the rights allow neither reading nor writing, so that the selection survives
    // the next rebuild.
    deviceCategoriesCurrent = category;
}

void SettingsDialog::deviceCategoriesAddClicked()
{
    pageAdd(KindDeviceCategories, tr("a device category"),
            {serviceRequest.organisationUrl(QStringLiteral("/DeviceCategories"))}, SettingsPage::body());
}

void SettingsDialog::deviceCategoriesRemoveClicked()
{
    const int id = SettingsPage::id(m_deviceCategoriesListWidget->currentItem());
    if (!deviceCategories.deviceCategoryWithId(id))
        return;
    const auto answer = Prompt::question(this, QStringLiteral("Remove device category"),
                                         QStringLiteral("Are you sure you want to remove the selected device category?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Replies may have been applied while the box was open.
    DeviceCategory const *category = deviceCategories.deviceCategoryWithId(id);
    if (answer == QMessageBox::No || !category)
        return;
    pageRemove(KindDeviceCategories, id, tr("the device category \"%1\"").arg(category->Name),
               {serviceRequest.organisationUrl(QStringLiteral("/DeviceCategories/") + QString::number(id))});
}

// Gives the record to edit only if the list and deviceCategoriesCurrent agree. The two can differ,
// because a selection whose Id is not found leaves the old record in place: with item 12 selected
// and record 9 still current, the result is null and the edit is dropped instead of changing
// category 9.
DeviceCategory *SettingsDialog::deviceCategoryEdited()
{
    QListWidgetItem *item = m_deviceCategoriesListWidget->currentItem();
    if (!item || !deviceCategoriesCurrent || SettingsPage::id(item) != deviceCategoriesCurrent->Id)
        return nullptr;
    return deviceCategoriesCurrent;
}

void SettingsDialog::deviceCategoryNameTextEdited(QString const &text)
{
    DeviceCategory *category = deviceCategoryEdited();
    if (!category)
        return;
    // An emptied field falls back to this name, so a category always has one.
    const QString base = text.isEmpty() ? QStringLiteral("Device Category") : text;
    // The category's own present name may occur once without being taken, any other name not at
    // all. The new name is therefore stored only after this search.
    const QString name
        = SettingsPage::uniqueName(base, [&](QString const &n) { return deviceCategories.count(n) > (category->Name == n ? 1 : 0); });
    category->Name = name;
    // deviceCategoryEdited has already made sure that there is a current item.
    m_deviceCategoriesListWidget->currentItem()->setText(name);
    // Shows the name as stored, which can differ from the typed one, and leaves the cursor where
    // the user is typing.
    SettingsPage::showKeepingCursor(m_deviceCategoriesNameLineEdit, name);
    SettingsPage::pend(deviceCategoriesPendingUpdates, category->Id);
}

void SettingsDialog::deviceCategoryIsGatewayClicked(bool checked)
{
    // Gateway and node are independent flags: neither handler touches the other, so a category can
    // be both or neither.
    if (DeviceCategory *category = deviceCategoryEdited()) {
        category->IsGateway = checked;
        SettingsPage::pend(deviceCategoriesPendingUpdates, category->Id);
    }
}

void SettingsDialog::deviceCategoryIsNodeClicked(bool checked)
{
    if (DeviceCategory *category = deviceCategoryEdited()) {
        category->IsNode = checked;
        SettingsPage::pend(deviceCategoriesPendingUpdates, category->Id);
    }
}

// Also called when code changes the text, so the page clears and fills the field quietly.
// Otherwise clearing it would store an empty description in the selected category and mark it for
// an update.
void SettingsDialog::deviceCategoryDescriptionTextChanged()
{
    DeviceCategory *category
        = deviceCategories.deviceCategoryWithId(SettingsPage::id(m_deviceCategoriesListWidget->currentItem()));
    if (!category)
        return;
    category->Description = m_deviceCategoriesDescriptionTextEdit->toPlainText();
    SettingsPage::pend(deviceCategoriesPendingUpdates, category->Id);
}

void SettingsDialog::deviceCategoriesSortOrderAscendingActivated()
{
    SettingsPage::checkOnly(deviceCategoriesSortOrderAscendingAction, deviceCategoriesSortOrderDescendingAction);
    // Has to follow the new check marks, because the rebuild reads the order from the ascending
    // action.
    deviceCategoriesWidgetUpdate();
}

void SettingsDialog::deviceCategoriesSortOrderDescendingActivated()
{
    // Unchecking the ascending action is what turns the order round, as the rebuild does not look
    // at the descending one.
    SettingsPage::checkOnly(deviceCategoriesSortOrderDescendingAction, deviceCategoriesSortOrderAscendingAction);
    deviceCategoriesWidgetUpdate();
}

void SettingsDialog::deviceCategoriesSearchTextEdited(QString const &)
{
    // The rebuild reads the words from the search field itself, so the text passed in is not
    // needed.
    deviceCategoriesWidgetUpdate();
}
