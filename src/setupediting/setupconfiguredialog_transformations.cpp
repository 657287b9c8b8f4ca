/*
 * Lists a device's transformations in sort order and lets the user add, edit, move and remove
 * them. The handlers share m_deviceTransformationsRow, the remembered top-level row; edit, move
 * and remove take the record's Id from that row's item and look the record up in the store. An
 * edit or move first registers a put-back through deviceTransformationEditing, then changes the
 * record, clears the values that follow it, sends the write and rebuilds the list. Answers from
 * the service come in through replyDeviceTransformation.
 */
#include "setupconfiguredialog.h"

#include "datetimerangewidget.h"
#include "devicetransformationdialog.h"
#include "devicetransformationtypedialog.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QBuffer>
#include <QComboBox>
#include <QTreeWidgetItem>

#include <memory>

// The derived channels of a device. Edits and moves change the store at
// once; additions and removals wait for the service's answer.

namespace {

// A read-only buffer over a record's XML text, for another record's parse.
struct TextBuffer
{
    QBuffer buffer;
    explicit TextBuffer(QString const &text)
    {
        // The data has to be set before opening, because QBuffer ignores setData while it is open.
        buffer.setData(text.toUtf8());
        buffer.open(QIODevice::ReadOnly);
    }
};

}

// Meant to run once, since a second run would connect the slots again and carry out each click
// twice.
void SetupConfigureDialog::deviceTransformationsInit()
{
    using Dialog = SetupConfigureDialog;
    connect(m_deviceTransformationsAddToolButton, &QToolButton::clicked, this, &Dialog::deviceTransformationsAddClicked);
    connect(m_deviceTransformationsRemoveToolButton, &QToolButton::clicked, this,
            &Dialog::deviceTransformationsRemoveClicked);
    connect(m_deviceTransformationsMoveUpToolButton, &QToolButton::clicked, this,
            &Dialog::deviceTransformationsMoveUpClicked);
    connect(m_deviceTransformationsMoveDownToolButton, &QToolButton::clicked, this,
            &Dialog::deviceTransformationsMoveDownClicked);
    connect(m_deviceTransformationsEditToolButton, &QToolButton::clicked, this,
            &Dialog::deviceTransformationsEditClicked);
    // Both signals lead to the same handler: clicking the row that is already current emits no
    // current-item change, and moving with the keyboard emits no click.
    connect(m_deviceTransformationsTreeWidget, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { deviceTransformationsItemClicked(item); });
    connect(m_deviceTransformationsTreeWidget, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { deviceTransformationsCurrentItemChanged(current); });
}

// One of four rights is enough: on all devices, on this device, on all setups or on the open
// setup.
bool SetupConfigureDialog::mayEditTransformations(int deviceId)
{
    return m_permissions->hasWriteAccessForAll(QStringLiteral("Devices"))
        || m_permissions->hasWriteAccessForId(QStringLiteral("Devices"), deviceId)
        || m_permissions->hasWriteAccessForAll(QStringLiteral("Setup"))
        || m_permissions->hasWriteAccessForId(QStringLiteral("Setup"), m_setup->Id);
}

// Rebuilds the whole list from the store and selects the remembered row again. Item pointers from
// before the call are dead afterwards, so callers must fetch theirs anew.
void SetupConfigureDialog::deviceTransformationsUpdateGui(Device *device)
{
    if (!device)
        return;
    SetupDevice *shown = setupDeviceForCurrentTreeWidgetItem();
    if (shown && shown->DeviceId == device->Id)
        deviceUnsavedWatch(shown, device);
    if (mayEditTransformations(device->Id))
        m_deviceTransformationsAddToolButton->setEnabled(true);
    // A current-item change during the rebuild may overwrite m_deviceTransformationsRow through
    // the click handler, so the wanted row is kept in a local and written back after the clearing.
    int const row = m_deviceTransformationsRow;
    QTreeWidget *list = m_deviceTransformationsTreeWidget;
    list->setUpdatesEnabled(false);
    list->clear();
    m_deviceTransformationsRow = row;

    QList<DeviceTransformation *> const transformations =
        m_deviceTransformations->deviceTransformationsWithDeviceIdSorted(device->Id);
    // The bars share one extent so that their lengths can be compared between rows. It must be
    // known before the first bar is made, hence the separate pass. One record running from day 1
    // to day 5 and another from day 3 with no stop give day 1 to day 5; if no date is valid, both
    // ends stay invalid.
    QDateTime earliest;
    QDateTime latest;
    for (DeviceTransformation *transformation : transformations) {
        for (QDateTime const &dateTime : {transformation->StartDateTime, transformation->StopDateTime}) {
            if (!dateTime.isValid())
                continue;
            if (!earliest.isValid() || dateTime < earliest)
                earliest = dateTime;
            if (!latest.isValid() || dateTime > latest)
                latest = dateTime;
        }
    }

    for (DeviceTransformation *transformation : transformations) {
        DeviceTransformationType *kind =
            m_deviceTransformationTypes->deviceTransformationTypeWithId(transformation->DeviceTransformationTypeId);
        // A record of unknown type gets no row, so a row number is not an index into the sorted
        // records. Going from a row to its record has to pass through the item's type.
        if (!kind)
            continue;
        QStringList texts = {QString::number(transformation->Id), transformation->Name, QString(), kind->Name,
                             QString()};
        // The item's type is the transformation's Id, also on its children.
        auto *item = new QTreeWidgetItem(transformation->Id);
        // A single output gives the row its name and unit. With several, the row keeps the
        // transformation's own name and each existing channel becomes a child: three outputs make
        // one top row with three children.
        int const outputs = transformation->channelCount();
        if (outputs == 1) {
            if (DeviceTransformationChannel *output = transformation->channel(0)) {
                texts[1] = output->Name;
                texts[2] = output->Unit;
            }
        } else if (outputs > 1) {
            for (int position = 0; position < outputs; ++position)
                if (DeviceTransformationChannel *output = transformation->channel(position))
                    item->addChild(new QTreeWidgetItem({QString(), output->Name, output->Unit, QString()},
                                                       transformation->Id));
        }
        QString const toolTip = transformation->toolTip();
        for (int column = 0; column < texts.size(); ++column) {
            item->setText(column, texts.at(column));
            item->setToolTip(column, toolTip);
        }
        list->addTopLevelItem(item);
        // The item has to be in the list already, as setItemWidget needs an index in the tree. The
        // tree takes ownership of the bar, which is why it is created without a parent.
        auto *bar = new DateTimeRangeWidget(nullptr, Qt::WindowFlags());
        bar->extentMinimum = earliest;
        bar->extentMaximum = latest;
        bar->rangeFrom = transformation->StartDateTime;
        bar->rangeTill = transformation->StopDateTime;
        list->setItemWidget(item, 4, bar);
    }
    list->setUpdatesEnabled(true);

    if (transformations.isEmpty()) {
        m_deviceTransformationsRemoveToolButton->setEnabled(false);
        m_deviceTransformationsEditToolButton->setEnabled(false);
        return;
    }
    // topLevelItem gives null for a row out of range, and the last row is taken instead: after
    // removing row 4 of five, row 4 no longer exists and row 3 is selected. If no record got a
    // row, this second lookup is null too.
    QTreeWidgetItem *item = list->topLevelItem(row);
    if (!item)
        item = list->topLevelItem(list->topLevelItemCount() - 1);
    if (item) {
        list->setCurrentItem(item);
        // Called directly so that the row and the buttons are set even if selecting the item
        // emitted no change.
        deviceTransformationsItemClicked(item);
    }
}

// A null current item, as when the list is emptied, leaves the remembered row and the buttons as
// they are.
void SetupConfigureDialog::deviceTransformationsCurrentItemChanged(QTreeWidgetItem *current)
{
    if (current)
        deviceTransformationsItemClicked(current);
}

void SetupConfigureDialog::deviceTransformationsItemClicked(QTreeWidgetItem *item)
{
    SetupDevice *setupDevice = setupDeviceForCurrentTreeWidgetItem();
    if (!item || !setupDevice)
        return;
    // An output channel's row stands for its transformation.
    bool const topLevel = !item->parent();
    QTreeWidgetItem *topItem = topLevel ? item : item->parent();
    // Stored before the rights are checked, so a user who may not edit still keeps the selected
    // row over a rebuild.
    m_deviceTransformationsRow = m_deviceTransformationsTreeWidget->indexOfTopLevelItem(topItem);
    if (!mayEditTransformations(setupDevice->DeviceId))
        return;
    m_deviceTransformationsAddToolButton->setEnabled(true);
    m_deviceTransformationsRemoveToolButton->setEnabled(true);
    if (topLevel)
        m_deviceTransformationsEditToolButton->setEnabled(true);
    // Moving stops at both ends. With three rows, row 0 cannot go up, and row 2 cannot go down
    // because 3 equals 2 + 1.
    m_deviceTransformationsMoveUpToolButton->setEnabled(m_deviceTransformationsRow != 0);
    m_deviceTransformationsMoveDownToolButton->setEnabled(
        m_deviceTransformationsTreeWidget->topLevelItemCount() != m_deviceTransformationsRow + 1);
    // One being removed takes no edit, move or second removal.
    if (removalOut(QStringLiteral("DeviceTransformations"), topItem->type()))
        for (QToolButton *button : {m_deviceTransformationsRemoveToolButton, m_deviceTransformationsEditToolButton,
                                    m_deviceTransformationsMoveUpToolButton, m_deviceTransformationsMoveDownToolButton})
            button->setEnabled(false);
}

// Drops the values of the records sorted after a position, leaving the records themselves in the
// store. The comparison is strict, so a record's own SortOrder spares that record and one less
// includes it: with orders 1, 2 and 3, passing 2 clears the third, while passing 1 clears the
// second and third.
void SetupConfigureDialog::deviceTransformationsClearDataAfter(int deviceId, int sortOrder)
{
    for (DeviceTransformation *transformation : m_deviceTransformations->deviceTransformationsWithDeviceIdSorted(deviceId))
        if (transformation->SortOrder > sortOrder)
            transformation->clearData();
}

// Rebuilds the list for the device that is current now, which may differ from the one shown when a
// request was sent; without a current device nothing happens. With selectLast the end of the list
// is selected instead of the remembered row, as is done after an addition.
void SetupConfigureDialog::deviceTransformationsRefresh(bool selectLast)
{
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    if (!currentDevice(&setupDevice, &device))
        return;
    deviceTransformationsUpdateGui(device);
    if (!selectLast)
        return;
    QTreeWidget *list = m_deviceTransformationsTreeWidget;
    if (QTreeWidgetItem *last = list->topLevelItem(list->topLevelItemCount() - 1)) {
        list->setCurrentItem(last);
        deviceTransformationsItemClicked(last);
    }
}

// Must be called before the record is changed, because the text to go back to is taken at the
// moment of the call. The closure holds the Id rather than the pointer, since the record may have
// left the store by the time it runs.
void SetupConfigureDialog::deviceTransformationEditing(DeviceTransformation *deviceTransformation)
{
    // Its own text gives it back; its values are fetched anew, as after an
    // edit.
    recordEditing(recordKey("DeviceTransformations", deviceTransformation->Id),
                  [this, id = deviceTransformation->Id, saved = deviceTransformation->stream()] {
                      DeviceTransformation *stored = m_deviceTransformations->deviceTransformationWithId(id);
                      if (!stored)
                          return;
                      TextBuffer text(saved);
                      stored->clear();
                      stored->parse(&text.buffer);
                      // One less than the restored SortOrder, so that the record's own values are
                      // cleared along with those after it.
                      deviceTransformationsClearDataAfter(stored->DeviceId, stored->SortOrder - 1);
                  });
}

// Sends the complete record, not just the changed fields. The key is built as in
// deviceTransformationEditing, so the write and its put-back belong to the same record.
void SetupConfigureDialog::deviceTransformationUpdate(DeviceTransformation *deviceTransformation)
{
    if (!deviceTransformation)
        return;
    sendRecordPut(recordKey("DeviceTransformations", deviceTransformation->Id), QStringLiteral("/DeviceTransformations"),
                  setupParameter(), SetupReplyFrame::listBody("DeviceTransformations", *deviceTransformation, true));
}

// Asks for a type and requests a new record of it. Nothing is added to the store here; the record
// arrives in the answer, and replyDeviceTransformation adds and selects it.
void SetupConfigureDialog::deviceTransformationsAddClicked()
{
    SetupDevice *setupDevice = setupDeviceForCurrentTreeWidgetItem();
    if (!setupDevice)
        return;
    // Copied before the picker opens, so that setupDevice is not used after replies may have been
    // handled.
    int const deviceId = setupDevice->DeviceId;
    DeviceTransformationTypeDialog picker(this, m_deviceTransformationTypes);
    if (Prompt::exec(&picker) != QDialog::Accepted)
        return;
    // The choice is read from the picker's combo box, found by object name while the picker still
    // exists. The shown text must equal a type's name; if the box or the type is not found,
    // nothing is sent.
    auto *combo = picker.findChild<QComboBox *>(QStringLiteral("m_transformationComboBox"));
    DeviceTransformationType *kind =
        combo ? m_deviceTransformationTypes->deviceTransformationTypeWithName(combo->currentText()) : nullptr;
    if (!kind)
        return;
    QString const parameters = QStringLiteral("?device_id=%1&setup_id=%2&deviceTransformationTypeId=%3")
                                   .arg(deviceId)
                                   .arg(m_setup->Id)
                                   .arg(kind->Id);
    // Keyed so that a lost answer is told.
    m_sender->sendKeyLast("POST", QStringLiteral("/DeviceTransformations"), parameters, SetupReplyFrame::declaration(),
                          QStringLiteral("POST DeviceTransformations"));
}

// Asks for confirmation and sends the removal; the row stays in the list, and the item click
// handler keeps its buttons disabled while the removal is out.
void SetupConfigureDialog::deviceTransformationsRemoveClicked()
{
    QTreeWidgetItem *item = m_deviceTransformationsTreeWidget->topLevelItem(m_deviceTransformationsRow);
    if (!item)
        return;
    // Only the Id is carried across the question, as both the item and the record may be deleted
    // while it is open.
    int const id = item->type();
    if (removalOut(QStringLiteral("DeviceTransformations"), id))
        return;
    if (Prompt::question(this, QStringLiteral("Remove device transformation"),
                         QStringLiteral("Are you sure you want to remove this device transformation?\n\n"
                                        "All calculated data for this transformation will be removed."),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Found again after the question.
    DeviceTransformation *transformation = m_deviceTransformations->deviceTransformationWithId(id);
    if (!transformation)
        return;
    // The record's own SortOrder is passed, so it keeps its values while the removal is out and
    // the ones after it lose theirs.
    deviceTransformationsClearDataAfter(transformation->DeviceId, transformation->SortOrder);
    sendRemove("DeviceTransformations", id, false);
}

void SetupConfigureDialog::deviceTransformationsMoveUpClicked()
{
    deviceTransformationsMove(-1);
}

void SetupConfigureDialog::deviceTransformationsMoveDownClicked()
{
    deviceTransformationsMove(1);
}

// Swaps the SortOrder of the selected record with that of the row above (-1) or below (1), and
// writes both. Records without a row are passed over: with orders 10, 20 and 30 and no row for 20,
// moving the last one up gives it 10 and the first one 30.
void SetupConfigureDialog::deviceTransformationsMove(int step)
{
    QTreeWidget *list = m_deviceTransformationsTreeWidget;
    int const row = m_deviceTransformationsRow;
    int const neighbourRow = row + step;
    if (neighbourRow < 0 || neighbourRow >= list->topLevelItemCount())
        return;
    QTreeWidgetItem *item = list->topLevelItem(row);
    QTreeWidgetItem *neighbourItem = list->topLevelItem(neighbourRow);
    DeviceTransformation *moved = item ? m_deviceTransformations->deviceTransformationWithId(item->type()) : nullptr;
    DeviceTransformation *neighbour =
        neighbourItem ? m_deviceTransformations->deviceTransformationWithId(neighbourItem->type()) : nullptr;
    // Both records get written, so neither may have a removal under way.
    if (!moved || !neighbour || removalOut(QStringLiteral("DeviceTransformations"), moved->Id)
        || removalOut(QStringLiteral("DeviceTransformations"), neighbour->Id))
        return;
    // Both put-backs are registered before the swap; afterwards the saved texts would already hold
    // the new order.
    deviceTransformationEditing(moved);
    deviceTransformationEditing(neighbour);
    std::swap(moved->SortOrder, neighbour->SortOrder);
    // The one now in the upper row keeps its values; everything below it is fetched anew.
    DeviceTransformation const *upper = step < 0 ? moved : neighbour;
    // For orders 3 and 4 with the lower row moved up, the moved record now has 3 and is the upper
    // one, so values are cleared from order 4 on. Moving the upper row down ends the same way,
    // with the neighbour as the upper one.
    deviceTransformationsClearDataAfter(moved->DeviceId, upper->SortOrder);
    deviceTransformationUpdate(moved);
    deviceTransformationUpdate(neighbour);
    // Set before the refresh, which selects the remembered row, so that the selection follows the
    // moved record.
    m_deviceTransformationsRow = neighbourRow;
    deviceTransformationsRefresh(false);
}

// Lets the user edit a detached copy, so cancelling leaves the store untouched. After OK, three
// texts are brought together: the record as the editor got it, as the user left it, and as it is
// in the store by then.
void SetupConfigureDialog::deviceTransformationsEditClicked()
{
    QTreeWidgetItem *item = m_deviceTransformationsTreeWidget->topLevelItem(m_deviceTransformationsRow);
    if (!item)
        return;
    int const id = item->type();
    DeviceTransformation *stored = m_deviceTransformations->deviceTransformationWithId(id);
    if (!stored || removalOut(QStringLiteral("DeviceTransformations"), id))
        return;
    std::unique_ptr<DeviceTransformation> copy(createDeviceTransformation(stored->DeviceTransformationTypeId));
    if (!copy)
        return;
    copy->clear();
    {
        TextBuffer text(stored->stream());
        copy->parse(&text.buffer);
    }
    // Taken from the copy, not from the stored record, so that both sides of the later comparison
    // have been through the same parse and a difference from that alone does not count as an edit.
    QString const before = copy->stream();
    int accepted = QDialog::Rejected;
    {
        DeviceTransformationDialog editor(this, m_settingsDialog, copy.get());
        accepted = Prompt::exec(&editor);
    }
    // OK without a change writes nothing, unless the last write of it was
    // not saved: then it is sent again.
    if (accepted != QDialog::Accepted
        || (copy->stream() == before && !m_unsavedKeys.contains(recordKey("DeviceTransformations", id))))
        return;

    // Replies handled while the editor was open may have removed it.
    stored = m_deviceTransformations->deviceTransformationWithId(id);
    if (!stored || removalOut(QStringLiteral("DeviceTransformations"), id))
        return;
    // Registered from the record as it stands now, before the merged text replaces it, so a
    // put-back does not undo what happened while the editor was open.
    deviceTransformationEditing(stored);
    // What the user changed goes over the record as it is now: a move or
    // a refusal's put-back meanwhile stays.
    QString const merged = DeviceTransformationDialog::editedOver(before, copy->stream(), stored->stream());
    {
        // If the user changed the name while a move took SortOrder from 2 to 3, the merged text
        // has the new name and 3. The copy takes it over because the copy is what gets sent.
        TextBuffer mergedText(merged);
        copy->clear();
        copy->parse(&mergedText.buffer);
    }
    // The stored record is refilled from the copy's text, so the store and the write hold the same
    // content. The object itself stays in place, and pointers to it remain valid.
    TextBuffer text(copy->stream());
    stored->clear();
    stored->parse(&text.buffer);
    deviceTransformationsClearDataAfter(stored->DeviceId, stored->SortOrder);
    deviceTransformationUpdate(copy.get());
    deviceTransformationsRefresh(false);
}

// Returns true when the element was one of this list's answers, and false to leave it to others.
// The element name alone does not decide: the open wrapper tells whether it answers an addition, a
// removal or a write.
bool SetupConfigureDialog::replyDeviceTransformation(QString const &name, QXmlStreamAttributes const &attributes)
{
    DeviceTransformationKindInfo const *kind = deviceTransformationKindWithElementName(name);
    if (kind && wrapperOpen(QStringLiteral("DeviceTransformationsPost"))) {
        if (postRefused(name, attributes))
            return true;
        // Read in the steps of a large answer's read: one record may be as
        // large as a list.
        parseOwnedChild(std::unique_ptr<DeviceTransformation>(kind->create()), name,
                        [this](std::unique_ptr<DeviceTransformation> transformation, bool whole) {
                            if (!whole)
                                return;  // cut off inside the record
                            // Ownership passes to the store here, ahead of the refresh that reads
                            // from it. A record cut off midway never gets this far and is deleted
                            // with its unique_ptr.
                            m_deviceTransformations->add(transformation.release());
                            // Set only once a whole record is in, so a truncated one does not mark
                            // the reply as answered here.
                            m_replyAnswered = true;
                            deviceTransformationsRefresh(true);
                        });
        return true;
    }
    if (name == QLatin1String("DeviceTransformation") && wrapperOpen(QStringLiteral("DeviceTransformationsDelete"))) {
        removalAcknowledged(QStringLiteral("DeviceTransformations"), attributes);
        return true;
    }
    // A refusal puts back what was last saved, and is reported.
    if ((kind || name == QLatin1String("DeviceTransformation")) && wrapperOpen(QStringLiteral("DeviceTransformationsPut"))) {
        replyPut("DeviceTransformations", attributes);
        return true;
    }
    return false;
}
