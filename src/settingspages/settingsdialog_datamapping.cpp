/*
 * Drives the settings page for data mappings: the searchable, sortable list, the fields of the
 * selected mapping, its element table and the poll for its last contact. dataMappingWire has to
 * run first, as it makes the sort actions that dataMappingWidgetUpdate reads. A selection leads to
 * dataMappingItemClicked, which sets dataMappingCurrent and fills the fields as the rights allow.
 * Edits change the record in memory at once and note its Id in dataMappingsPendingUpdates, while
 * adding, removing, loading tables and polling send requests. Filling the fields from code must
 * not set off the edit handlers, or showing a mapping would count as an edit.
 */
#include "settingsdialog.h"

#include "datamappingelementsdialog.h"
#include "prompt.h"
#include "settingspage.h"

#include <QCheckBox>
#include <QHash>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolButton>

#include <vector>

namespace {
const QString rightsType = QStringLiteral("DataMappings");
// The plus sign takes the place of the space between date and time in a query. Hours run to 23, so
// five past two in the afternoon ends in +14:05:00.
const QString queryStamp = QStringLiteral("yyyy-MM-dd+hh:mm:ss");
}

void SettingsDialog::dataMappingWire()
{
    // The poll timer is connected by the store.
    connect(m_dataMappingAddToolButton, &QToolButton::clicked, this, &SettingsDialog::dataMappingAddClicked);
    connect(m_dataMappingRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::dataMappingRemoveClicked);
    connect(m_dataMappingDuplicateToolButton, &QToolButton::clicked, this, &SettingsDialog::dataMappingDuplicateClicked);
    connect(m_dataMappingEditToolButton, &QToolButton::clicked, this, &SettingsDialog::dataMappingEditClicked);
    connect(m_dataMappingReloadToolButton, &QToolButton::clicked, this, &SettingsDialog::dataMappingReloadClicked);
    connect(m_dataMappingListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::dataMappingItemClicked);
    connect(m_dataMappingIdentifierLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::dataMappingIdentifierTextEdited);
    connect(m_dataMappingGoToParticleToolButton, &QToolButton::clicked, this,
            &SettingsDialog::dataMappingGoToParticleClicked);
    // QTextEdit has no signal for user edits alone: textChanged also fires when code sets the
    // text. The line edits use textEdited, which does not.
    connect(m_dataMappingDescriptionTextEdit, &QTextEdit::textChanged, this,
            &SettingsDialog::dataMappingDescriptionTextChanged);
    connect(m_dataMappingSecureCheckBox, &QCheckBox::clicked, this, &SettingsDialog::dataMappingSecureClicked);
    connect(m_dataMappingUserNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::dataMappingEmailTextEdited);
    connect(m_dataMappingPasswordLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::dataMappingPasswordTextEdited);
    connect(m_dataMappingSearchLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::dataMappingSearchTextEdited);

    QMenu *menu = &dataMappingSortAndFilterMenu;
    dataMappingSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    dataMappingSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    dataMappingSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    dataMappingSortOrderLastContactAction = SettingsPage::checkable(menu, this, "   Last Contact", false);
    SettingsPage::attach(m_dataMappingSortAndFilterToolButton, menu);
    connect(dataMappingSortOrderAscendingAction, &QAction::triggered, this,
            &SettingsDialog::dataMappingSortOrderAscendingActivated);
    connect(dataMappingSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::dataMappingSortOrderDescendingActivated);
    connect(dataMappingSortOrderLastContactAction, &QAction::triggered, this,
            &SettingsDialog::dataMappingSortOrderLastContactActivated);

    // The store runs the editor once the parse that brought the table is over.
    dataMappingElementsEditor = [this](DataMappingElements *table) {
        // The result is true only when the dialog was accepted. Otherwise the table may still hold
        // changes, so the caller has to drop it.
        DataMappingElementsDialog dialog(this, table, this);
        return Prompt::exec(&dialog) == QDialog::Accepted;
    };
}

// Goes by the list's current item, not by dataMappingCurrent, and looks the record up by Id each
// time. Null means that nothing is selected or the Id is no longer known, and callers have to test
// for it.
DataMapping *SettingsDialog::dataMappingOfCurrentItem()
{
    const int id = SettingsPage::id(m_dataMappingListWidget->currentItem());
    return id == -1 ? nullptr : dataMappings.dataMappingWithId(id);
}

void SettingsDialog::dataMappingElementsInit()
{
    // An edit still waiting for its table opens when the table comes.
    if (!m_dataMappingEditReply && !m_dataMappingEditTaken)
        dataMappingEditId = -1;
    // A duplication still noted here is forgotten, so it cannot be applied to the lists that are
    // now in place.
    dataMappingDuplicateId = -1;
    m_dataMappingDuplicateSourceId = -1;
    // Only mappings without rows are asked for. One whose table really is empty is therefore asked
    // for again on each call.
    for (int position = 0; position < dataMappings.size(); ++position) {
        DataMapping *mapping = dataMappings.dataMapping(position);
        if (mapping && mapping->elements.count() == 0)
            send(QStringLiteral("GET"), serviceRequest.organisationUrl(QLatin1String("/DataMappingElements/")
                                                                       + QString::number(mapping->Id)));
    }
}

// Rebuilds the list from the records, the sort order and the search words, then shows the selected
// mapping again. The tool buttons are set from the rights for all mappings, which also brings back
// those that a click had switched off.
void SettingsDialog::dataMappingWidgetUpdate()
{
    dataMappingWidgetClear();
    m_dataMappingAddToolButton->setEnabled(permissions.hasAddAccessForAll(rightsType));
    m_dataMappingRemoveToolButton->setEnabled(permissions.hasRemoveAccessForAll(rightsType));
    m_dataMappingDuplicateToolButton->setEnabled(permissions.hasAddAccessForAll(rightsType));
    m_dataMappingEditToolButton->setEnabled(permissions.hasWriteAccessForAll(rightsType));
    m_dataMappingReloadToolButton->setEnabled(true);

    // Last contact is what remains when neither of the other two actions is checked.
    DataMappings::SortOrder order = DataMappings::LastContact;
    if (dataMappingSortOrderAscendingAction->isChecked())
        order = DataMappings::Ascending;
    else if (dataMappingSortOrderDescendingAction->isChecked())
        order = DataMappings::Descending;

    SettingsPage page(m_dataMappingListWidget, m_dataMappingSearchLineEdit);
    const QStringList words = page.words();
    const PageRights rights(permissions, {rightsType});
    // The names of the setups its rows deliver to count as well: each setup
    // by its Id (the first of an Id, as the list finds it), gathered once,
    // and each read once per mapping however many rows deliver to it.
    QHash<int, Setup const *> setupsById;
    // Runs from the back because insert replaces an earlier entry: with the same Id at positions 1
    // and 4, position 1 is stored last and stays. Without search words the table is not needed and
    // stays empty.
    if (!words.isEmpty())
        for (int i = setups.size() - 1; i >= 0; --i)
            if (Setup const *setup = setups.setup(i))
                setupsById.insert(setup->Id, setup);
    // Holds, for each setup Id, the number of the mapping that last listed its name. With rows for
    // setups 5, 5 and 8, mapping 1 lists 5 once and 8 once; mapping 2 finds 1 under Id 5, not its
    // own number, and lists it again. So nothing has to be cleared between mappings.
    QHash<int, int> listedFor;
    // Views into the strings of the mapping and the setups, without copies. They are matched
    // before the next mapping clears them, and those strings must not change in between.
    std::vector<QStringView> fields;
    int mappingNumber = 0;
    for (DataMapping *mapping : dataMappings.sorted(order)) {
        // Counting starts at 1, because value() gives 0 for a setup that was not listed yet.
        // Mappings skipped below are counted too, as the numbers only have to differ.
        ++mappingNumber;
        if (!rights.readable(mapping->Id))
            continue;
        if (!words.isEmpty()) {
            fields.clear();
            fields.push_back(mapping->Identifier);
            fields.push_back(mapping->Description);
            for (int row = 0; row < mapping->elements.count(); ++row) {
                const int setupId = mapping->elements.dataMappingElement(row)->SetupId;
                Setup const *setup = setupsById.value(setupId);
                // A row whose setup is unknown adds no name, but the mapping can still match by
                // its other fields.
                if (!setup || listedFor.value(setupId) == mappingNumber)
                    continue;
                listedFor.insert(setupId, mappingNumber);
                fields.push_back(setup->Name);
            }
            if (!SettingsPage::matches(words, fields))
                continue;
        }
        page.add(mapping->Id, mapping->Identifier);
    }
    // The rows went in already sorted, so their order is kept. The Id of the current mapping goes
    // along to have it selected again, with -1 for none.
    if (QListWidgetItem *item = page.endAsAdded(dataMappingCurrent ? dataMappingCurrent->Id : -1))
        dataMappingItemClicked(item);
    // Needed when no item came back: dataMappingItemClicked did not run then, and the clearing
    // above left the button hidden.
    dataMappingGoToParticleUpdate();
}

void SettingsDialog::dataMappingUserFieldsShow(bool show)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{m_dataMappingEmailLabel, m_dataMappingUserNameLineEdit,
                                                            m_dataMappingPasswordLabel, m_dataMappingPasswordLineEdit})
        widget->setVisible(show);
}

// Empties and disables all fields of a mapping but leaves dataMappingCurrent alone, so
// dataMappingWidgetUpdate can still select the same mapping after the rebuild.
void SettingsDialog::dataMappingWidgetClear()
{
    {
        const QSignalBlocker blocker(m_dataMappingIdentifierLineEdit);
        m_dataMappingIdentifierLineEdit->clear();
    }
    m_dataMappingIdentifierLineEdit->setEnabled(false);
    m_dataMappingGoToParticleToolButton->hide();
    m_dataMappingIdLabel->setText(tr("Id:"));
    m_dataMappingIdLabel->setEnabled(false);
    {
        const QSignalBlocker blocker(m_dataMappingSecureCheckBox);
        // Checked is the neutral state: it agrees with the account fields being hidden below, as
        // they show only for a mapping that is not Secure.
        m_dataMappingSecureCheckBox->setChecked(true);
    }
    m_dataMappingSecureCheckBox->setEnabled(false);
    m_dataMappingUserNameLineEdit->clear();
    m_dataMappingUserNameLineEdit->setEnabled(false);
    m_dataMappingPasswordLineEdit->clear();
    m_dataMappingPasswordLineEdit->setEnabled(false);
    dataMappingUserFieldsShow(false);
    SettingsPage::setPlainTextQuietly(m_dataMappingDescriptionTextEdit, QString());
    m_dataMappingDescriptionTextEdit->setEnabled(false);
    m_dataMappingLastContactDateTimeEdit->hide();
    m_dataMappingLastContactDateTimeEdit->setEnabled(false);
    m_dataMappingLastDataTextEdit->clear();
    m_dataMappingLastDataTextEdit->setEnabled(false);
}

void SettingsDialog::dataMappingItemClicked(QListWidgetItem *item)
{
    dataMappingWidgetClear();
    DataMapping *mapping = item ? dataMappings.dataMappingWithId(SettingsPage::id(item)) : nullptr;
    // Done before the return, so that a poll for the mapping shown before is dealt with even when
    // nothing is selected now.
    SettingsPage::abandonPollOfOther(m_dataMappingPollReply, mapping ? mapping->Id : -1);
    if (!mapping)
        return;
    // Has to be set before the updates below, which read the mapping from here and not from the
    // list.
    dataMappingCurrent = mapping;
    const int id = mapping->Id;
    // Reading and writing are separate rights: this one decides what is shown, the next what can
    // be changed. Without the write right the fields stay disabled, as the clearing left them.
    if (permissions.hasReadAccessForId(rightsType, id)) {
        SettingsPage::showText(m_dataMappingIdentifierLineEdit, mapping->Identifier);
        m_dataMappingIdLabel->setText(tr("Id: ") + QString::number(id));
        {
            const QSignalBlocker blocker(m_dataMappingSecureCheckBox);
            m_dataMappingSecureCheckBox->setChecked(mapping->Secure);
        }
        SettingsPage::showText(m_dataMappingUserNameLineEdit, mapping->UserName);
        SettingsPage::showText(m_dataMappingPasswordLineEdit, mapping->Password);
        dataMappingUserFieldsShow(!mapping->Secure);
        SettingsPage::setPlainTextQuietly(m_dataMappingDescriptionTextEdit, mapping->Description);
        dataMappingLastContactAndDataUpdate();
    }
    if (permissions.hasWriteAccessForId(rightsType, id)) {
        m_dataMappingEditToolButton->setEnabled(true);
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 m_dataMappingIdentifierLineEdit, m_dataMappingIdLabel, m_dataMappingSecureCheckBox,
                 m_dataMappingUserNameLineEdit, m_dataMappingPasswordLineEdit, m_dataMappingDescriptionTextEdit,
                 m_dataMappingLastContactDateTimeEdit, m_dataMappingLastDataTextEdit})
            widget->setEnabled(true);
    }
    dataMappingGoToParticleUpdate();
}

void SettingsDialog::dataMappingAddClicked()
{
    pageAdd(KindDataMappings, tr("a data mapping"), {serviceRequest.organisationUrl(QStringLiteral("/DataMappings"))},
            SettingsPage::body());
}

void SettingsDialog::dataMappingRemoveClicked()
{
    QListWidgetItem *item = m_dataMappingListWidget->currentItem();
    if (!item)
        return;
    const int id = SettingsPage::id(item);
    if (!dataMappings.dataMappingWithId(id))
        return;
    if (Prompt::question(this, tr("Remove data mapping"), tr("Are you sure you want to remove the selected data mapping?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    // Looked up again by Id, because the question runs an event loop in which replies can change
    // the list. A pointer from before it might no longer be valid.
    DataMapping const *mapping = dataMappings.dataMappingWithId(id);
    if (!mapping)
        return;
    pageRemove(KindDataMappings, id, tr("the data mapping \"%1\"").arg(mapping->Identifier),
               {serviceRequest.organisationUrl(QLatin1String("/DataMappings/") + QString::number(id))});
}

// A duplicate starts as an ordinary add. The source's Id is noted before the request goes out, so
// it is in place when the answer arrives.
void SettingsDialog::dataMappingDuplicateClicked()
{
    DataMapping *source = dataMappingOfCurrentItem();
    if (!source)
        return;
    dataMappingDuplicateId = source->Id;
    m_dataMappingDuplicateToolButton->setEnabled(false);
    dataMappingAddClicked();
}

// Does not open the editor itself: it asks for the mapping's table first, so the dialog works on
// what the service holds now. Until then dataMappingEditId names the mapping and the poll timer
// rests.
void SettingsDialog::dataMappingEditClicked()
{
    DataMapping *mapping = dataMappingOfCurrentItem();
    if (!mapping)
        return;
    dataMappingEditId = mapping->Id;
    m_dataMappingEditToolButton->setEnabled(false);
    dataMappingTimer.stop();
    m_dataMappingEditTaken = false;
    m_dataMappingEditReply = send(
        QStringLiteral("GET"),
        serviceRequest.organisationUrl(QLatin1String("/DataMappingElements/") + QString::number(mapping->Id)));
    // Without a reply object no answer will come to carry the edit on, so it is given up here.
    if (!m_dataMappingEditReply)
        tableEditAbandoned(DataMappingTableEdit);
}

void SettingsDialog::dataMappingReloadClicked()
{
    // Prevents a second reload by impatient clicking; dataMappingWidgetUpdate switches the button
    // on again whatever the rights are.
    m_dataMappingReloadToolButton->setEnabled(false);
    dataMappingInit();
}

void SettingsDialog::dataMappingIdentifierTextEdited(QString const &text)
{
    QListWidgetItem *item = m_dataMappingListWidget->currentItem();
    if (!item || !dataMappingCurrent)
        return;
    // An identifier is never left empty: clearing the field puts this name in, made unique like a
    // typed one.
    const QString base = text.isEmpty() ? QStringLiteral("DataMapping") : text;
    const QString identifier =
        SettingsPage::uniqueName(base, [this](QString const &candidate) {
            // Tells whether a candidate is taken. The mapping still has its old identifier here,
            // so that one may occur once: if it is A, one A counts as free, while a single B
            // belongs to another mapping and is taken.
            return dataMappings.count(candidate) > (dataMappingCurrent->Identifier == candidate ? 1 : 0);
        });
    dataMappingCurrent->Identifier = identifier;
    item->setText(identifier);
    // The unique name can differ from what was typed, so the field is written again, without
    // moving the cursor away from the typing.
    SettingsPage::showKeepingCursor(m_dataMappingIdentifierLineEdit, identifier);
    SettingsPage::pend(dataMappingsPendingUpdates, dataMappingCurrent->Id);
    // The Particle device is found by the identifier, so each edit can make the button appear or
    // vanish.
    dataMappingGoToParticleUpdate();
}

// Runs on any change of the text, also one made by code. That is why the page fills this field
// with setPlainTextQuietly: otherwise selecting a mapping would mark it as changed.
void SettingsDialog::dataMappingDescriptionTextChanged()
{
    DataMapping *mapping = dataMappingOfCurrentItem();
    if (!mapping)
        return;
    mapping->Description = m_dataMappingDescriptionTextEdit->toPlainText();
    SettingsPage::pend(dataMappingsPendingUpdates, mapping->Id);
}

void SettingsDialog::dataMappingSecureClicked(bool checked)
{
    DataMapping *mapping = dataMappingOfCurrentItem();
    if (!mapping)
        return;
    mapping->Secure = checked;
    // Hidden, the account fields keep their contents and are still sent.
    dataMappingUserFieldsShow(!checked);
    SettingsPage::pend(dataMappingsPendingUpdates, mapping->Id);
}

// The text is stored as the mapping's UserName, although the slot and the label speak of an email.
void SettingsDialog::dataMappingEmailTextEdited(QString const &text)
{
    DataMapping *mapping = dataMappingOfCurrentItem();
    if (!mapping)
        return;
    mapping->UserName = text;
    SettingsPage::pend(dataMappingsPendingUpdates, mapping->Id);
}

void SettingsDialog::dataMappingPasswordTextEdited(QString const &text)
{
    DataMapping *mapping = dataMappingOfCurrentItem();
    if (!mapping)
        return;
    mapping->Password = text;
    SettingsPage::pend(dataMappingsPendingUpdates, mapping->Id);
}

// Asks the service for the last contact and data of the selected mapping alone, and only while the
// list can be seen.
void SettingsDialog::dataMappingLastContactAndDataRequest()
{
    DataMapping *mapping = dataMappingOfCurrentItem();
    // A record being removed is not polled: the service may have let it go.
    if (!mapping || !m_dataMappingListWidget->isVisible() || removalOut(KindDataMappings, mapping->Id))
        return;
    // One poll at a time: a slow service does not pile them up.
    if (m_dataMappingPollReply && !m_dataMappingPollReply->isFinished())
        return;
    QString parameters;
    // Asks only for news since the known contact. If the stamp or the data is missing, the request
    // goes without a limit, so that both can be filled.
    if (mapping->LastContact.isValid() && !mapping->LastData.isEmpty())
        parameters = QLatin1String("&since=") + mapping->LastContact.toString(queryStamp);
    // The reply is tied to the mapping's Id, so that a later selection can tell a poll of its own
    // mapping from one of another.
    m_dataMappingPollReply = SettingsPage::polled(
        send(QStringLiteral("GET"),
             serviceRequest.organisationUrl(QLatin1String("/DataMappings/") + QString::number(mapping->Id), parameters)),
        mapping->Id);
}

void SettingsDialog::dataMappingLastContactAndDataUpdate()
{
    if (!dataMappingCurrent)
        return;
    const QDateTime stamp = dataMappingCurrent->LastContact;
    if (stamp.isValid())
        m_dataMappingLastContactDateTimeEdit->setDateTime(stamp);
    // A mapping without a contact hides the field, because a date edit cannot be blank and would
    // show a time that means nothing.
    m_dataMappingLastContactDateTimeEdit->setVisible(stamp.isValid());
    m_dataMappingLastDataTextEdit->setPlainText(dataMappingCurrent->LastData);
}

void SettingsDialog::dataMappingGoToParticleUpdate()
{
    m_dataMappingGoToParticleToolButton->hide();
    // isHidden looks at the button itself. isVisible would also be false while a window or page
    // around it is not shown.
    if (m_particleToolButton->isHidden() || !dataMappingCurrent)
        return;
    if (particleDevices.particleDeviceWithIdentifier(dataMappingCurrent->Identifier))
        m_dataMappingGoToParticleToolButton->show();
}

void SettingsDialog::dataMappingGoToParticleClicked()
{
    if (!dataMappingCurrent)
        return;
    ParticleDevice *device = particleDevices.particleDeviceWithIdentifier(dataMappingCurrent->Identifier);
    if (!device)
        return;
    // Only the Id is carried on, since the callback below can rebuild the Particle page while the
    // item is being looked for.
    const int id = device->Id;
    SettingsPage page(m_particleDevicesListWidget, m_particleDevicesSearchLineEdit);
    QListWidgetItem *item = page.reveal(id, [this] { particleDevicesWidgetUpdate(); });
    if (!item)
        return;
    // Selected quietly and then shown by a direct call, so the fields are filled exactly once. The
    // page button is clicked last, when the device is already in place.
    page.setCurrentQuietly(item);
    particleDevicesItemClicked(item);
    m_particleToolButton->click();
}

// Makes the three actions exclusive. Triggering a checked action unchecks it first, so the chosen
// one is set again here too. setChecked does not emit triggered, so the slots are not called in a
// circle.
void SettingsDialog::dataMappingSortOrderCheck(QAction *checked)
{
    for (QAction *action : {dataMappingSortOrderAscendingAction, dataMappingSortOrderDescendingAction,
                            dataMappingSortOrderLastContactAction})
        action->setChecked(action == checked);
}

void SettingsDialog::dataMappingSortOrderAscendingActivated()
{
    dataMappingSortOrderCheck(dataMappingSortOrderAscendingAction);
    dataMappingWidgetUpdate();
}

void SettingsDialog::dataMappingSortOrderDescendingActivated()
{
    dataMappingSortOrderCheck(dataMappingSortOrderDescendingAction);
    dataMappingWidgetUpdate();
}

void SettingsDialog::dataMappingSortOrderLastContactActivated()
{
    dataMappingSortOrderCheck(dataMappingSortOrderLastContactAction);
    // Runs the same step as the Reload button instead of only rebuilding the list: this order
    // depends on contact times, and the poll refreshes just the selected mapping.
    dataMappingInit();
}

void SettingsDialog::dataMappingSearchTextEdited(QString const &text)
{
    Q_UNUSED(text)
    dataMappingWidgetUpdate();
}
