/*
 * Shows a plant of the setup on its page and writes its edits back. Two records lie behind the
 * page: the SetupPlant holds the name, and the Plant, which other setups may share, holds type,
 * location, height and length. The name has its own handler, while the other fields go through
 * plantFieldEdited, which has the old values kept, changes the Plant and then sends it. The type
 * box is rebuilt on each fill and each change of sort order, and its entries are matched by type
 * Id and not by label.
 */
#include "setupconfiguredialog.h"

#include "numberfield.h"

#include "settingsdialog.h"
#include "setupformfill.h"
#include "setupreplyframe.h"

#include <QAction>
#include <QTreeWidgetItem>

#include <algorithm>

// The checked state of the common name action is the one place the sort order is kept. It decides
// which name leads the label, and thereby how plantTypesFill sorts.
QString SetupConfigureDialog::plantTypeLabel(PlantType *type) const
{
    return m_plantTypeSortByCommonNameAction->isChecked() ? type->commonAndScientificName()
                                                          : type->scientificAndCommonName();
}

void SetupConfigureDialog::plantTypesFill(PlantType *current)
{
    // Each entry holds its type's Id: two types may share a label.
    QList<QPair<QString, int>> labels;
    for (int i = 0; i < m_plantTypes->size(); ++i)
        if (PlantType *type = m_plantTypes->plantType(i))
            labels.append({plantTypeLabel(type), type->Id});
    // The plain string comparison goes by character code, so "Zea" comes before "apple". A stable
    // sort leaves types with equal labels in the order of m_plantTypes.
    std::stable_sort(labels.begin(), labels.end(), [](auto const &a, auto const &b) { return a.first < b.first; });
    m_plantTypeComboBox->clear();
    for (auto const &label : qAsConst(labels))
        m_plantTypeComboBox->addItem(label.first, label.second);
    // findData gives -1 if the type is not among the entries, and the box then shows no selection.
    if (current)
        m_plantTypeComboBox->setCurrentIndex(m_plantTypeComboBox->findData(current->Id));
}

// The setup plant, its plant and the plant's type all have to be found; if one is missing the page
// keeps its previous content.
void SetupConfigureDialog::setupPlantUpdateGui(SetupPlant *setupPlant)
{
    if (!setupPlant)
        return;
    Plant *plant = m_plants->plantWithId(setupPlant->PlantId);
    PlantType *type = plant ? m_plantTypes->plantTypeWithId(plant->PlantTypeId) : nullptr;
    if (!type)
        return;
    setKeepingCursor(m_plantNameLineEdit, setupPlant->Name);
    m_plantIdLabel->setText(QStringLiteral("Id: ") + QString::number(plant->Id));
    // Edits on this page may wait in either record, so the label watches both keys.
    showUnsaved(m_plantIdLabel, {recordKey("Plants", plant->Id), recordKey("SetupPlants", setupPlant->Id)});
    QList<QLabel *> const markers = {m_plantTypeAlsoInLabel, m_plantLocationAlsoInLabel, m_plantHeightAlsoInLabel,
                                     m_plantLengthAlsoInLabel};
    if (setupPlant->alsoInSetupIds.isEmpty()) {
        for (QLabel *marker : markers)
            marker->hide();
    } else {
        // Each of these markers stands beside a field of the shared Plant, so all are shown
        // together. The name has none, since it belongs to this setup alone.
        showAlsoIn(markers, markers,
                   alsoInToolTip(QStringLiteral("This plant is also used in other setups:\n"), setupPlant->alsoInSetupNames,
                                 setupPlant->alsoInSetupPlantNames));
    }
    plantTypesFill(type);
    quietly(m_plantLocationLatitudeSpinBox, [&](QDoubleSpinBox *box) { box->setValue(plant->LocationLatitude); });
    quietly(m_plantLocationLongitudeSpinBox, [&](QDoubleSpinBox *box) { box->setValue(plant->LocationLongitude); });
    // Shown anew: a mark left by another plant's text goes.
    quietly(m_plantLocationAltitudeLineEdit, [&](QLineEdit *edit) { NumberField::show(edit, plant->LocationAltitude); });
    quietly(m_plantHeightLineEdit, [&](QLineEdit *edit) { NumberField::show(edit, plant->Height); });
    quietly(m_plantLengthLineEdit, [&](QLineEdit *edit) { NumberField::show(edit, plant->Length); });
}

// Works like currentSetupModel: two parallel lists, and null when the current item is not a plant
// item.
SetupPlant *SetupConfigureDialog::currentSetupPlant()
{
    int const position = m_setupPlantItems.indexOf(m_treeWidget->currentItem());
    return position >= 0 ? m_itemSetupPlants.at(position) : nullptr;
}

// Writes the SetupPlant only. An empty text is stored and sent as it is; no default name is put in
// its place.
void SetupConfigureDialog::setupPlantNameTextChanged(QString text)
{
    SetupPlant *setupPlant = currentSetupPlant();
    if (!setupPlant)
        return;
    recordEditing(recordKey("SetupPlants", setupPlant->Id), [this, id = setupPlant->Id, saved = setupPlant->Name] {
        if (SetupPlant *stored = m_setupPlants->setupPlantWithId(id)) {
            stored->Name = saved;
            for (QTreeWidgetItem *item : treeWidgetItemsOf(stored))
                item->setText(0, saved);
        }
    });
    m_treeWidget->currentItem()->setText(0, text);
    setupPlant->Name = text;
    setupPlantUpdate(setupPlant);
}

// The shared path of the handlers that change the Plant. write runs before this returns, so a
// lambda may refer to its caller's locals.
void SetupConfigureDialog::plantFieldEdited(std::function<void(Plant *)> const &write)
{
    SetupPlant *setupPlant = currentSetupPlant();
    Plant *plant = setupPlant ? m_plants->plantWithId(setupPlant->PlantId) : nullptr;
    if (!plant)
        return;
    // The whole plant is copied, but only the fields this page writes are put back, so a restore
    // leaves its other members as they are at that time.
    recordEditing(recordKey("Plants", plant->Id), [this, id = plant->Id, saved = *plant] {
        if (Plant *stored = m_plants->plantWithId(id)) {
            stored->PlantTypeId = saved.PlantTypeId;
            stored->LocationLatitude = saved.LocationLatitude;
            stored->LocationLongitude = saved.LocationLongitude;
            stored->LocationAltitude = saved.LocationAltitude;
            stored->Height = saved.Height;
            stored->Length = saved.Length;
        }
    });
    write(plant);
    plantUpdate(plant);
}

void SetupConfigureDialog::setupPlantTypeActivated()
{
    // With nothing selected currentData() is an invalid QVariant and toInt() would turn it into 0,
    // which could be taken for a real Id; -1 is looked up instead.
    PlantType *type = m_plantTypes->plantTypeWithId(
        m_plantTypeComboBox->currentIndex() < 0 ? -1 : m_plantTypeComboBox->currentData().toInt());
    if (!type)
        return;
    plantFieldEdited([&](Plant *plant) { plant->PlantTypeId = type->Id; });
}

// The actions are set before the refill because plantTypeLabel reads them. When no plant is
// current the choice is still kept, and the next fill uses it.
void SetupConfigureDialog::plantTypeSortBy(bool commonFirst)
{
    m_plantTypeSortByCommonNameAction->setChecked(commonFirst);
    m_plantTypeSortByScientificNameAction->setChecked(!commonFirst);
    SetupPlant *setupPlant = currentSetupPlant();
    Plant *plant = setupPlant ? m_plants->plantWithId(setupPlant->PlantId) : nullptr;
    PlantType *type = plant ? m_plantTypes->plantTypeWithId(plant->PlantTypeId) : nullptr;
    if (type)
        plantTypesFill(type);
}

void SetupConfigureDialog::plantTypeSortByCommonNameActivated()
{
    plantTypeSortBy(true);
}

void SetupConfigureDialog::plantTypeSortByScientificNameActivated()
{
    plantTypeSortBy(false);
}

void SetupConfigureDialog::setupPlantLocationLatitudeValueChanged(double value)
{
    plantFieldEdited([&](Plant *plant) { plant->LocationLatitude = value; });
}

void SetupConfigureDialog::setupPlantLocationLongitudeValueChanged(double value)
{
    plantFieldEdited([&](Plant *plant) { plant->LocationLongitude = value; });
}

void SetupConfigureDialog::setupPlantLocationAltitudeTextChanged(QString text)
{
    double value = 0.0;
    // A text that NumberField::read turns down changes nothing and sends nothing, so the plant
    // keeps its last accepted value. Height and length work the same way.
    if (NumberField::read(m_plantLocationAltitudeLineEdit, text, &value))
        plantFieldEdited([&](Plant *plant) { plant->LocationAltitude = value; });
}

void SetupConfigureDialog::setupPlantHeightTextChanged(QString text)
{
    double value = 0.0;
    if (NumberField::read(m_plantHeightLineEdit, text, &value))
        plantFieldEdited([&](Plant *plant) { plant->Height = value; });
}

void SetupConfigureDialog::setupPlantLengthTextChanged(QString text)
{
    double value = 0.0;
    if (NumberField::read(m_plantLengthLineEdit, text, &value))
        plantFieldEdited([&](Plant *plant) { plant->Length = value; });
}

void SetupConfigureDialog::setupPlantUpdate(SetupPlant *setupPlant)
{
    if (!setupPlant)
        return;
    // Sent with an empty parameter string, whereas plantUpdate passes the setup parameter.
    sendRecordPut(recordKey("SetupPlants", setupPlant->Id), QStringLiteral("/SetupPlants"), QString(),
                  SetupReplyFrame::listBody("SetupPlants", *setupPlant, true));
}

// Uses the key under which plantFieldEdited had the old values kept, so the PUT and a restore
// concern the same record.
void SetupConfigureDialog::plantUpdate(Plant *plant)
{
    if (!plant)
        return;
    sendRecordPut(recordKey("Plants", plant->Id), QStringLiteral("/Plants"), setupParameter(),
                  SetupReplyFrame::listBody("Plants", *plant, true));
}
