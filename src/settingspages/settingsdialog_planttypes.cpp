/*
 * Fills the plant types page, shows the chosen type in its editors and writes edits straight into
 * the type held in plantTypes. plantTypesWidgetUpdate rebuilds the list from the search text and
 * the sort choices, then passes the item it gets back to plantTypesItemClicked, which fills the
 * editors and sets plantTypesCurrent. Both name editors end in plantTypeRename, which makes the
 * pair of names unique and queues the type's id in plantTypesPendingUpdates. Additions and
 * removals go through pageAdd and pageRemove instead.
 */
#include "settingsdialog.h"
#include "settingspage.h"

#include "prompt.h"

namespace {
const QString rightsType = QStringLiteral("PlantTypes");
}

void SettingsDialog::plantTypesWire()
{
    connect(m_plantTypesAddToolButton, &QToolButton::clicked, this, &SettingsDialog::plantTypesAddClicked);
    connect(m_plantTypesRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::plantTypesRemoveClicked);
    connect(m_plantTypesListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::plantTypesItemClicked);
    connect(m_plantTypesSearchLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::plantTypesSearchTextEdited);
    // textEdited comes from typing and not from setText, so filling the name editors does not come
    // back as an edit.
    connect(m_plantTypesCommonNameLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::plantTypesCommonNameTextEdited);
    connect(m_plantTypesScientificNameLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::plantTypesScientificNameTextEdited);

    QMenu *menu = &plantTypesSortAndFilterMenu;
    plantTypesSortByAction = SettingsPage::caption(menu, this, "Sort by");
    plantTypesSortByCommonNameAction = SettingsPage::checkable(menu, this, "   Common name", true);
    plantTypesSortByScientificNameAction = SettingsPage::checkable(menu, this, "   Scientific name", false);
    menu->addSeparator();
    plantTypesSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    plantTypesSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    plantTypesSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    connect(plantTypesSortByCommonNameAction, &QAction::triggered, this,
            &SettingsDialog::plantTypesSortByCommonNameActivated);
    connect(plantTypesSortByScientificNameAction, &QAction::triggered, this,
            &SettingsDialog::plantTypesSortByScientificNameActivated);
    connect(plantTypesSortOrderAscendingAction, &QAction::triggered, this,
            &SettingsDialog::plantTypesSortOrderAscendingActivated);
    connect(plantTypesSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::plantTypesSortOrderDescendingActivated);
    SettingsPage::attach(m_plantTypesSortAndFilterToolButton, menu);
}

QString SettingsDialog::plantTypeLabel(QString const &commonName, QString const &scientificName) const
{
    // The name chosen for sorting leads the label, and the common name leads while there is no
    // action to ask. "Basil" and "Ocimum basilicum" give "Basil - Ocimum basilicum", or the
    // reverse when the scientific name is chosen.
    const bool commonFirst = !plantTypesSortByCommonNameAction || plantTypesSortByCommonNameAction->isChecked();
    return commonFirst ? commonName + QLatin1String(" - ") + scientificName
                       : scientificName + QLatin1String(" - ") + commonName;
}

void SettingsDialog::plantTypesWidgetUpdate()
{
    plantTypesWidgetClear();
    m_plantTypesAddToolButton->setEnabled(permissions.hasAddAccessForAll(rightsType));
    m_plantTypesRemoveToolButton->setEnabled(permissions.hasRemoveAccessForAll(rightsType));
    SettingsPage page(m_plantTypesListWidget, m_plantTypesSearchLineEdit);
    const QStringList words = page.words();
    // Both names are searched, whichever of them leads the label.
    for (PlantType const &type : qAsConst(plantTypes.items))
        if (SettingsPage::matches(words, {type.CommonName, type.ScientificName}))
            page.add(type.Id, plantTypeLabel(type.CommonName, type.ScientificName));
    const bool ascending = !plantTypesSortOrderAscendingAction || plantTypesSortOrderAscendingAction->isChecked();
    // plantTypesCurrent is dereferenced here, so it must be null or point to a live element of
    // plantTypes. The returned item is shown by a direct call, so the display does not depend on
    // currentItemChanged.
    if (QListWidgetItem *item = page.end(ascending, plantTypesCurrent ? plantTypesCurrent->Id : -1))
        plantTypesItemClicked(item);
}

void SettingsDialog::plantTypesWidgetClear()
{
    m_plantTypesIdLabel->clear();
    m_plantTypesIdLabel->setEnabled(false);
    for (QLineEdit *field : {m_plantTypesCommonNameLineEdit, m_plantTypesScientificNameLineEdit}) {
        field->clear();
        field->setEnabled(false);
    }
}

void SettingsDialog::plantTypesItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // Clearing first leaves the editors empty and disabled, which is the state that remains when
    // the type is gone or a right is missing.
    plantTypesWidgetClear();
    PlantType *type = plantTypes.plantTypeWithId(SettingsPage::id(item));
    if (!type)
        return;
    // Read access fills the editors and write access enables them; the two rights are asked for
    // separately.
    if (permissions.hasReadAccessForId(rightsType, type->Id)) {
        m_plantTypesIdLabel->setText(QString::number(type->Id));
        SettingsPage::showText(m_plantTypesCommonNameLineEdit, type->CommonName);
        SettingsPage::showText(m_plantTypesScientificNameLineEdit, type->ScientificName);
    }
    if (permissions.hasWriteAccessForId(rightsType, type->Id)) {
        m_plantTypesIdLabel->setEnabled(true);
        m_plantTypesCommonNameLineEdit->setEnabled(true);
        m_plantTypesScientificNameLineEdit->setEnabled(true);
    }
    plantTypesCurrent = type;
}

void SettingsDialog::plantTypesAddClicked()
{
    pageAdd(KindPlantTypes, tr("a plant type"), {serviceRequest.organisationUrl(QStringLiteral("/PlantTypes"))},
            SettingsPage::body());
}

void SettingsDialog::plantTypesRemoveClicked()
{
    const int id = SettingsPage::id(m_plantTypesListWidget->currentItem());
    // The id is checked before the question, so nothing is asked without a type to remove, and
    // once more after it, as the type may have gone while the prompt was open.
    if (!plantTypes.plantTypeWithId(id))
        return;
    const auto answer = Prompt::question(this, QStringLiteral("Remove plant type"),
                                         QStringLiteral("Are you sure you want to remove the selected plant type?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    PlantType const *type = plantTypes.plantTypeWithId(id);
    if (answer == QMessageBox::No || !type)
        return;
    pageRemove(KindPlantTypes, id,
               tr("the plant type \"%1\"").arg(plantTypeLabel(type->CommonName, type->ScientificName)),
               {serviceRequest.organisationUrl(QStringLiteral("/PlantTypes/") + QString::number(id))});
}

void SettingsDialog::plantTypeRename(QString const &text, bool common)
{
    QListWidgetItem *item = m_plantTypesListWidget->currentItem();
    // The typed text belongs to plantTypesCurrent only while the list's current item has the same
    // id. Otherwise the edit is dropped and not written into the wrong type.
    if (!item || !plantTypesCurrent || SettingsPage::id(item) != plantTypesCurrent->Id)
        return;
    PlantType *type = plantTypesCurrent;
    QLineEdit *field = common ? m_plantTypesCommonNameLineEdit : m_plantTypesScientificNameLineEdit;
    const QString other = (common ? m_plantTypesScientificNameLineEdit : m_plantTypesCommonNameLineEdit)->text();
    // An emptied field falls back to a fixed name, so the type is not left with an empty one.
    const QString base = !text.isEmpty() ? text
                         : common        ? QStringLiteral("Common name")
                                         : QStringLiteral("Scientific name");
    // Both names together must be unique.
    const QString name = SettingsPage::uniqueName(base, [&](QString const &n) {
        // The edited type itself does not count.
        const bool self = common ? type->CommonName == n && type->ScientificName == other
                                 : type->CommonName == other && type->ScientificName == n;
        // A pair of names is taken if a type other than the edited one has it. If only the edited
        // type has it, the count is 1 and 1 > 1 is false, so the name is free; with a second such
        // type, 2 > 1 refuses it.
        return (common ? plantTypes.count(n, other) : plantTypes.count(other, n)) > (self ? 1 : 0);
    });
    if (common)
        type->CommonName = name;
    else
        type->ScientificName = name;
    item->setText(common ? plantTypeLabel(name, other) : plantTypeLabel(other, name));
    // The stored name may differ from the typed text, through the fallback or the search for a
    // unique one, so the field is written again.
    SettingsPage::showKeepingCursor(field, name);
    SettingsPage::pend(plantTypesPendingUpdates, type->Id);
}

void SettingsDialog::plantTypesCommonNameTextEdited(QString const &text)
{
    plantTypeRename(text, true);
}

void SettingsDialog::plantTypesScientificNameTextEdited(QString const &text)
{
    plantTypeRename(text, false);
}

void SettingsDialog::plantTypesSortByCommonNameActivated()
{
    // plantTypeLabel reads only the common name action, so the two actions must stay opposite to
    // each other.
    SettingsPage::checkOnly(plantTypesSortByCommonNameAction, plantTypesSortByScientificNameAction);
    plantTypesWidgetUpdate();
}

void SettingsDialog::plantTypesSortByScientificNameActivated()
{
    SettingsPage::checkOnly(plantTypesSortByScientificNameAction, plantTypesSortByCommonNameAction);
    plantTypesWidgetUpdate();
}

void SettingsDialog::plantTypesSortOrderAscendingActivated()
{
    // The rebuild reads only the ascending action; the descending one merely has to show the
    // opposite.
    SettingsPage::checkOnly(plantTypesSortOrderAscendingAction, plantTypesSortOrderDescendingAction);
    plantTypesWidgetUpdate();
}

void SettingsDialog::plantTypesSortOrderDescendingActivated()
{
    SettingsPage::checkOnly(plantTypesSortOrderDescendingAction, plantTypesSortOrderAscendingAction);
    plantTypesWidgetUpdate();
}

void SettingsDialog::plantTypesSearchTextEdited(QString const &)
{
    plantTypesWidgetUpdate();
}

void SettingsDialog::plantsScheduleUpdate(int id)
{
    // Plants have a queue of their own, apart from the one for plant types used above.
    SettingsPage::pend(plantsPendingUpdates, id);
}
