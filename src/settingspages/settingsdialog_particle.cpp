/*
 * Runs the Particle device page of the settings dialog: a searchable, sortable device list, the
 * fields of the selected device, its log and a command line. Rebuilding the list ends in selecting
 * a row, and selecting a row clears the fields, refills them as the user's rights allow and asks
 * the service for new log lines. Edits go straight into the device object in memory, and its id is
 * put in particleDevicesPendingUpdates. Wiring has to come before the first list rebuild, because
 * it creates the sort actions the rebuild reads. Code that opens a dialog keeps the device's id
 * rather than its pointer, since replies handled meanwhile may change the collection.
 */
#include "settingsdialog.h"

#include "prompt.h"
#include "settingspage.h"

#include <QDateTimeEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>

namespace {
// The type name handed to each permission question on this page, for the type as a whole and for
// single ids.
const QString rightsType = QStringLiteral("ParticleDevices");
// Gives whole seconds on a 24-hour clock, such as 2024-03-05+14:07:09. The plus stands for the
// space between date and time in a query string. Milliseconds are dropped and no time zone is
// written.
const QString queryStamp = QStringLiteral("yyyy-MM-dd+hh:mm:ss");

// A QPointer turns null when its reply is deleted, so a deleted reply counts as not running, just
// like a finished one that still exists.
bool running(QPointer<QNetworkReply> const &reply)
{
    return reply && !reply->isFinished();
}
}

// Meant to run once: a second call would connect the slots again, so that one click acted twice,
// and would add the sort entries to the menu again.
void SettingsDialog::particleDevicesWire()
{
    // The timer's two polls are connected by the store, log first.
    connect(m_particleAddToolButton, &QToolButton::clicked, this, &SettingsDialog::particleDevicesAddClicked);
    connect(m_particleRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::particleDevicesRemoveClicked);
    connect(m_particleReloadToolButton, &QToolButton::clicked, this, &SettingsDialog::particleDevicesReloadClicked);
    connect(m_particleDevicesListWidget, &QListWidget::currentItemChanged, this,
            &SettingsDialog::particleDevicesItemClicked);
    // textEdited reports typing but not setText, so filling the field from code does not rename
    // the device.
    connect(m_particleIdentifierLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::particleDevicesIdentifierTextEdited);
    connect(m_particleGoToMappingToolButton, &QToolButton::clicked, this,
            &SettingsDialog::particleDevicesGoToMappingClicked);
    // QTextEdit has no signal for typing alone, and textChanged also follows changes made by code.
    // That is why the page fills this field through setPlainTextQuietly: otherwise merely
    // selecting a device would pend an update for it.
    connect(m_particleDescriptionTextEdit, &QTextEdit::textChanged, this,
            &SettingsDialog::particleDevicesDescriptionTextChanged);
    connect(m_particleConfigurationEditToolButton, &QToolButton::clicked, this,
            &SettingsDialog::particleDevicesConfigurationEditClicked);
    connect(m_particleLogInfoToolButton, &QToolButton::clicked, this, &SettingsDialog::particleDevicesLogInfoClicked);
    connect(m_particleLogWarningToolButton, &QToolButton::clicked, this,
            &SettingsDialog::particleDevicesLogWarningClicked);
    connect(m_particleLogErrorToolButton, &QToolButton::clicked, this, &SettingsDialog::particleDevicesLogErrorClicked);
    connect(m_particleLogDebugToolButton, &QToolButton::clicked, this, &SettingsDialog::particleDevicesLogDebugClicked);
    // returnPressed comes before editingFinished.
    connect(m_particleCommandLineEdit, &QLineEdit::returnPressed, this,
            &SettingsDialog::particleDevicesCommandReturnPressed);
    // Emitted for Return and also when the field loses focus, so the slot needs the mark left by
    // returnPressed to tell the two apart.
    connect(m_particleCommandLineEdit, &QLineEdit::editingFinished, this,
            &SettingsDialog::particleDevicesCommandSendClicked);
    connect(m_particleDevicesSearchLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::particleDevicesSearchTextEdited);

    QMenu *menu = &particleDevicesSortAndFilterMenu;
    particleDevicesSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    // Ascending starts checked, so the first list is built in that order.
    particleDevicesSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    particleDevicesSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    particleDevicesSortOrderLastContactAction = SettingsPage::checkable(menu, this, "   Last Contact", false);
    SettingsPage::attach(m_particleDevicesSortAndFilterToolButton, menu);
    // triggered follows a user's choice but not setChecked, so particleDevicesSortOrderCheck can
    // set the marks without starting these slots again.
    connect(particleDevicesSortOrderAscendingAction, &QAction::triggered, this,
            &SettingsDialog::particleDevicesSortOrderAscendingActivated);
    connect(particleDevicesSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::particleDevicesSortOrderDescendingActivated);
    connect(particleDevicesSortOrderLastContactAction, &QAction::triggered, this,
            &SettingsDialog::particleDevicesSortOrderLastContactActivated);
}

// Looks the device up by the row's id at each call instead of keeping a pointer. An id of -1 means
// that there is no device, and callers have to expect null.
ParticleDevice *SettingsDialog::particleDevicesOfCurrentItem()
{
    const int id = SettingsPage::id(m_particleDevicesListWidget->currentItem());
    return id == -1 ? nullptr : particleDevices.particleDeviceWithId(id);
}

// Clears the fields, refills the list in the chosen order with the devices that pass search and
// read rights, and passes the row to select to particleDevicesItemClicked. If there is no such
// row, the fields stay empty and disabled.
void SettingsDialog::particleDevicesWidgetUpdate()
{
    particleDevicesWidgetClear();
    // Adding and removing depend on rights for the type as a whole, not on the selected device.
    m_particleAddToolButton->setEnabled(permissions.hasAddAccessForAll(rightsType));
    m_particleRemoveToolButton->setEnabled(permissions.hasRemoveAccessForAll(rightsType));
    m_particleReloadToolButton->setEnabled(true);

    // Last contact is what remains when neither of the other two actions is checked.
    ParticleDevices::SortOrder order = ParticleDevices::LastContact;
    if (particleDevicesSortOrderAscendingAction->isChecked())
        order = ParticleDevices::Ascending;
    else if (particleDevicesSortOrderDescendingAction->isChecked())
        order = ParticleDevices::Descending;

    SettingsPage page(m_particleDevicesListWidget, m_particleDevicesSearchLineEdit);
    const QStringList words = page.words();
    const PageRights rights(permissions, {rightsType});
    for (ParticleDevice *device : particleDevices.sorted(order)) {
        // The search words are tried on identifier and description, so a row can be listed for a
        // description that the list itself does not show.
        if (!SettingsPage::matches(words, {device->Identifier, device->Description}) || !rights.readable(device->Id))
            continue;
        page.add(device->Id, device->Identifier);
    }
    // The list keeps the collection's order; it never sorts itself.
    if (QListWidgetItem *item = page.endAsAdded(particleDevicesCurrent ? particleDevicesCurrent->Id : -1))
        particleDevicesItemClicked(item);
}

// Leaves particleDevicesCurrent as it is, so that particleDevicesWidgetUpdate can still ask for
// the same device to be selected after clearing.
void SettingsDialog::particleDevicesWidgetClear()
{
    {
        const QSignalBlocker blocker(m_particleIdentifierLineEdit);
        m_particleIdentifierLineEdit->clear();
    }
    m_particleIdentifierLineEdit->setEnabled(false);
    m_particleIdLabel->setText(tr("Id:"));
    m_particleIdLabel->setEnabled(false);
    m_particleGoToMappingToolButton->hide();
    SettingsPage::setPlainTextQuietly(m_particleDescriptionTextEdit, QString());
    m_particleDescriptionTextEdit->setEnabled(false);
    m_particleConfigurationEditToolButton->setEnabled(false);
    m_particleLastContactDateTimeEdit->setEnabled(false);
    // Hidden as well as disabled; particleDevicesLastContactUpdate shows it again for a device
    // with a valid contact time.
    m_particleLastContactDateTimeEdit->hide();
    for (QToolButton *button : {m_particleLogInfoToolButton, m_particleLogWarningToolButton,
                                m_particleLogErrorToolButton, m_particleLogDebugToolButton})
        button->setEnabled(false);
    // The view keeps showing, greyed, the lines of the device shown last.
    m_particleLogListView->setEnabled(false);
    {
        const QSignalBlocker blocker(m_particleCommandLineEdit);
        m_particleCommandLineEdit->clear();
    }
    m_particleCommandLineEdit->setEnabled(false);
}

// Clearing comes first, so nothing of the previous device remains in the fields when the new one
// may not be read. Read rights fill the fields and write rights enable them: with read rights
// alone, the texts are visible but greyed. A null item just leaves the page cleared.
void SettingsDialog::particleDevicesItemClicked(QListWidgetItem *item)
{
    particleDevicesWidgetClear();
    ParticleDevice *device = item ? particleDevices.particleDeviceWithId(SettingsPage::id(item)) : nullptr;
    // Has to happen before the log request below, which sends nothing while a log poll is running:
    // a poll for the previous device would hold back the first log of this one. Without a device
    // the id is -1, which matches no device's poll.
    SettingsPage::abandonPollOfOther(m_particleLogPollReply, device ? device->Id : -1);
    SettingsPage::abandonPollOfOther(m_particleLastContactPollReply, device ? device->Id : -1);
    if (!device)
        return;
    particleDevicesCurrent = device;
    const int id = device->Id;
    if (permissions.hasReadAccessForId(rightsType, id)) {
        SettingsPage::showText(m_particleIdentifierLineEdit, device->Identifier);
        m_particleIdLabel->setText(tr("Id: ") + QString::number(id));
        SettingsPage::setPlainTextQuietly(m_particleDescriptionTextEdit, device->Description);
        particleDevicesLastContactUpdate();
        for (QToolButton *button : {m_particleLogInfoToolButton, m_particleLogWarningToolButton,
                                    m_particleLogErrorToolButton, m_particleLogDebugToolButton})
            button->setEnabled(true);
        m_particleLogListView->setEnabled(true);
        // Skipped when the proxy already shows this device, for example when a search keystroke
        // rebuilds the list around the same selection.
        if (particleDeviceLogSortFilterProxy.deviceId() != id)
            particleDeviceLogSortFilterProxy.setDeviceId(id);
        // Asks at once, so the log does not have to wait for the next tick of the timer.
        particleDevicesLogRequest();
    }
    if (permissions.hasWriteAccessForId(rightsType, id)) {
        m_particleIdentifierLineEdit->setEnabled(true);
        m_particleIdLabel->setEnabled(true);
        m_particleDescriptionTextEdit->setEnabled(true);
        m_particleLastContactDateTimeEdit->setEnabled(true);
        m_particleCommandLineEdit->setEnabled(true);
    }
    particleDevicesConfigurationUpdate();
    particleDevicesGoToMappingUpdate();
}

// The tooltip needs read rights; the edit button needs write rights and a loaded configuration.
// Before it is loaded, the dialog would open on a text that is not the device's own, and accepting
// it would pend that text as an update.
void SettingsDialog::particleDevicesConfigurationUpdate()
{
    ParticleDevice *device = particleDevicesCurrent;
    if (!device)
        return;
    if (permissions.hasReadAccessForId(rightsType, device->Id))
        m_particleConfigurationEditToolButton->setToolTip(device->Configuration);
    if (permissions.hasWriteAccessForId(rightsType, device->Id))
        m_particleConfigurationEditToolButton->setEnabled(device->configurationLoaded);
}

void SettingsDialog::particleDevicesAddClicked()
{
    pageAdd(KindParticleDevices, tr("a Particle device"),
            {serviceRequest.organisationUrl(QStringLiteral("/ParticleDevices"))}, SettingsPage::body());
}

void SettingsDialog::particleDevicesRemoveClicked()
{
    QListWidgetItem *item = m_particleDevicesListWidget->currentItem();
    if (!item)
        return;
    // The id is taken before the question, because the row may be gone by the time the box closes.
    const int id = SettingsPage::id(item);
    // No is the default button, so pressing Return by habit keeps the device.
    if (Prompt::question(this, tr("Remove Particle device"),
                         tr("Are you sure you want to remove the selected Particle device?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    // Looked up after the box: a reply handled meanwhile may have removed it.
    ParticleDevice const *device = particleDevices.particleDeviceWithId(id);
    if (!device)
        return;
    // The device stays current: a refused removal leaves it as it was.
    pageRemove(KindParticleDevices, id, tr("the Particle device \"%1\"").arg(device->Identifier),
               {serviceRequest.organisationUrl(QLatin1String("/ParticleDevices/") + QString::number(id))});
}

// The button stays disabled until particleDevicesWidgetUpdate enables it, so repeated clicks do
// not start further loads.
void SettingsDialog::particleDevicesReloadClicked()
{
    m_particleReloadToolButton->setEnabled(false);
    particleDevicesInit();
}

// Renames the device while the user types and keeps identifiers unique. An emptied field falls
// back to "ParticleDevice" as the base, so the device is never left without a name.
void SettingsDialog::particleDevicesIdentifierTextEdited(QString const &text)
{
    QListWidgetItem *item = m_particleDevicesListWidget->currentItem();
    if (!item || !particleDevicesCurrent)
        return;
    const QString base = text.isEmpty() ? QStringLiteral("ParticleDevice") : text;
    const QString identifier =
        SettingsPage::uniqueName(base, [this](QString const &candidate) {
            // The device itself is part of the count, so one match is allowed when the candidate
            // is its present name. With devices A and B, typing A for B finds 1 > 0, which is
            // taken; typing B again finds 1 > 1, which is free.
            return particleDevices.count(candidate) > (particleDevicesCurrent->Identifier == candidate ? 1 : 0);
        });
    particleDevicesCurrent->Identifier = identifier;
    item->setText(identifier);
    // The unique name can differ from what was typed, so it is written back. A plain setText would
    // move the cursor to the end and disturb typing in the middle of the name.
    SettingsPage::showKeepingCursor(m_particleIdentifierLineEdit, identifier);
    SettingsPage::pend(particleDevicesPendingUpdates, particleDevicesCurrent->Id);
    // The mapping button depends on the identifier, so each rename may make it appear or vanish.
    particleDevicesGoToMappingUpdate();
}

// The list shows no description, so the row needs no change. The text is pended here rather than
// sent.
void SettingsDialog::particleDevicesDescriptionTextChanged()
{
    ParticleDevice *device = particleDevicesOfCurrentItem();
    if (!device)
        return;
    device->Description = m_particleDescriptionTextEdit->toPlainText();
    SettingsPage::pend(particleDevicesPendingUpdates, device->Id);
}

void SettingsDialog::particleDevicesConfigurationEditClicked()
{
    ParticleDevice *device = particleDevicesOfCurrentItem();
    if (!device)
        return;
    const int id = device->Id;
    QInputDialog dialog(this);
    // Without this option the dialog offers a single-line field, which does not suit a
    // configuration of several lines.
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setWindowTitle(tr("Particle device configuration"));
    dialog.setLabelText(tr("Configuration:"));
    dialog.setTextValue(device->Configuration);
    dialog.resize(500, 300);
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;
    // The dialog's event loop may have reloaded or removed the device.
    device = particleDevices.particleDeviceWithId(id);
    if (!device)
        return;
    device->Configuration = dialog.textValue();
    m_particleConfigurationEditToolButton->setToolTip(device->Configuration);
    SettingsPage::pend(particleDevicesPendingUpdates, id);
}

// Marks that the next editingFinished comes from Return; particleDevicesCommandSendClicked uses up
// the mark.
void SettingsDialog::particleDevicesCommandReturnPressed()
{
    m_particleCommandReturned = true;
}

void SettingsDialog::particleDevicesCommandSendClicked()
{
    // Read and reset before any early return, so a mark left by an empty command cannot make a
    // later loss of focus send something.
    const bool returned = m_particleCommandReturned;
    m_particleCommandReturned = false;
    // Leaving the field only ends the edit; the typed text stays.
    if (!returned)
        return;
    const QString typed = m_particleCommandLineEdit->text();
    if (typed.isEmpty())
        return;
    QString command = typed;
    // Removes spaces inside the command as well as around it: "led, on" becomes "led,on".
    command.remove(QLatin1Char(' '));
    ParticleDevice *device = particleDevicesOfCurrentItem();
    if (!device)
        return;
    // The command travels in the query, so it is encoded; a bare & in it would otherwise begin a
    // new parameter.
    QNetworkReply *reply =
        send(QStringLiteral("POST"),
             serviceRequest.organisationUrl(QLatin1String("/ParticleDeviceCommand/") + QString::number(device->Id),
                                            QLatin1String("&command=") + ServiceRequest::encoded(command)),
             SettingsPage::body(QString(), false));
    // A reply is remembered so that its answer can be told from those of other requests. A null
    // reply will never finish, so its end is reported right here.
    if (reply)
        m_particleCommandReplies.insert(reply);
    else
        // Nothing went out: it was not sent, for sure.
        particleDevicesCommandEnded(ServiceOutcome::Refused, tr("The request could not be sent."));
    {
        // Emptied whether or not the request went out. A second Return then finds no text and does
        // not repeat the command.
        const QSignalBlocker blocker(m_particleCommandLineEdit);
        m_particleCommandLineEdit->clear();
    }
}

// The answer to a command has been read, or the command ended without one
// with problem; told after the reply handling. A refused command was not
// sent. One whose answer was lost, cut or a bare server error may have
// gone out: it is told as unconfirmed, and the log is read again.
void SettingsDialog::particleDevicesCommandEnded(ServiceOutcome outcome, QString const &problem)
{
    if (outcome == ServiceOutcome::Answered)
        return;
    const QString reason = problem.isEmpty() ? tr("The service sent a reply that could not be read.") : problem;
    // Only Failed leaves open whether the command ran; an outcome other than Answered or Failed is
    // reported as not sent.
    const bool unknown = outcome == ServiceOutcome::Failed;
    // A zero timer runs once control is back in the event loop, so no message box opens inside the
    // reply handling. The reason is captured by value because the problem reference may be gone by
    // then, and with this as context the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this, reason, unknown] {
        if (unknown) {
            // Asked for before the message opens, so new log lines can already be on their way
            // while the user reads it.
            particleDevicesLogRequest();
            Prompt::warning(this, ServiceCall::unconfirmedTitle(ServiceCall::Write::Add),
                            ServiceCall::unconfirmedText(ServiceCall::Write::Add, tr("the command"), reason));
            return;
        }
        Prompt::critical(this, tr("Command not sent"), tr("The command was not sent.") + QLatin1String("\n\n") + reason);
    });
}

// The four level buttons work alike and independently: each passes its checked state to the proxy,
// and none of them sends a request.
void SettingsDialog::particleDevicesLogInfoClicked(bool checked)
{
    particleDeviceLogSortFilterProxy.setShowInfo(checked);
}

void SettingsDialog::particleDevicesLogWarningClicked(bool checked)
{
    particleDeviceLogSortFilterProxy.setShowWarning(checked);
}

void SettingsDialog::particleDevicesLogErrorClicked(bool checked)
{
    particleDeviceLogSortFilterProxy.setShowError(checked);
}

void SettingsDialog::particleDevicesLogDebugClicked(bool checked)
{
    particleDeviceLogSortFilterProxy.setShowDebug(checked);
}

// Fetches log lines for the selected device while the list is visible. After the first load it
// asks only for what follows the newest known time.
void SettingsDialog::particleDevicesLogRequest()
{
    ParticleDevice *device = particleDevicesOfCurrentItem();
    // A record being removed is not polled: the service may have let it go.
    if (!device || !m_particleDevicesListWidget->isVisible() || removalOut(KindParticleDevices, device->Id))
        return;
    // One poll at a time: a slow service does not pile them up.
    if (running(m_particleLogPollReply))
        return;
    QString parameters;
    // An id without an entry gives an invalid time, and the request then goes out without a limit.
    // With a newest line at 14:07:09 on 5 March 2024 it carries &after=2024-03-05+14:07:09.
    const QDateTime latest = particleDeviceLog.latestDateTimes.value(device->Id);
    if (latest.isValid())
        parameters = QLatin1String("&after=") + latest.toString(queryStamp);
    // The device id goes along with the reply, so that selecting another device can tell whose
    // poll it is.
    m_particleLogPollReply = SettingsPage::polled(
        send(QStringLiteral("GET"),
             serviceRequest.organisationUrl(QLatin1String("/ParticleDeviceLog/") + QString::number(device->Id), parameters)),
        device->Id);
}

// Asks for the selected device's record. It has its own reply pointer, so a slow log poll does not
// hold it back, nor the other way round.
void SettingsDialog::particleDevicesLastContactRequest()
{
    ParticleDevice *device = particleDevicesOfCurrentItem();
    // A record being removed is not polled: the service may have let it go.
    if (!device || !m_particleDevicesListWidget->isVisible() || removalOut(KindParticleDevices, device->Id))
        return;
    if (running(m_particleLastContactPollReply))
        return;
    QString parameters;
    // The time limit is sent only once the configuration is loaded. Until then the record is
    // requested without it, so that an unchanged contact time does not keep the configuration from
    // arriving.
    if (device->LastContact.isValid() && device->configurationLoaded)
        parameters = QLatin1String("&since=") + device->LastContact.toString(queryStamp);
    m_particleLastContactPollReply = SettingsPage::polled(
        send(QStringLiteral("GET"),
             serviceRequest.organisationUrl(QLatin1String("/ParticleDevices/") + QString::number(device->Id), parameters)),
        device->Id);
}

// setDateTime ignores an invalid time and would leave the time of a device shown earlier, so the
// field is hidden for a device with no contact yet.
void SettingsDialog::particleDevicesLastContactUpdate()
{
    if (!particleDevicesCurrent)
        return;
    const QDateTime stamp = particleDevicesCurrent->LastContact;
    if (stamp.isValid())
        m_particleLastContactDateTimeEdit->setDateTime(stamp);
    m_particleLastContactDateTimeEdit->setVisible(stamp.isValid());
}

void SettingsDialog::particleDevicesGoToMappingUpdate()
{
    // Hidden first, so each early return leaves it hidden. It comes back only when a data mapping
    // has the same identifier as the device.
    m_particleGoToMappingToolButton->hide();
    if (m_dataMappingToolButton->isHidden() || !particleDevicesCurrent)
        return;
    if (dataMappings.dataMappingWithIdentifier(particleDevicesCurrent->Identifier))
        m_particleGoToMappingToolButton->show();
}

void SettingsDialog::particleDevicesGoToMappingClicked()
{
    if (!particleDevicesCurrent)
        return;
    // Looked up again at the click, since the mapping may have been renamed or removed after the
    // button was shown.
    DataMapping *mapping = dataMappings.dataMappingWithIdentifier(particleDevicesCurrent->Identifier);
    if (!mapping)
        return;
    const int id = mapping->Id;
    SettingsPage page(m_dataMappingListWidget, m_dataMappingSearchLineEdit);
    // The mapping list may not contain the row at the moment, so reveal is given the means to
    // rebuild it. It can still come back with nothing, and then the page does not change.
    QListWidgetItem *item = page.reveal(id, [this] { dataMappingWidgetUpdate(); });
    if (!item)
        return;
    // The row is made current quietly and its slot called directly, so the mapping's fields are
    // filled before the click below switches pages.
    page.setCurrentQuietly(item);
    dataMappingItemClicked(item);
    m_dataMappingToolButton->click();
}

// Makes the three actions exclusive by hand. Choosing the one already checked would have toggled
// it off, so it is set again here too.
void SettingsDialog::particleDevicesSortOrderCheck(QAction *checked)
{
    for (QAction *action : {particleDevicesSortOrderAscendingAction, particleDevicesSortOrderDescendingAction,
                            particleDevicesSortOrderLastContactAction})
        action->setChecked(action == checked);
}

// The devices on hand are enough for this order, so the list is rebuilt without asking the
// service.
void SettingsDialog::particleDevicesSortOrderAscendingActivated()
{
    particleDevicesSortOrderCheck(particleDevicesSortOrderAscendingAction);
    particleDevicesWidgetUpdate();
}

void SettingsDialog::particleDevicesSortOrderDescendingActivated()
{
    particleDevicesSortOrderCheck(particleDevicesSortOrderDescendingAction);
    particleDevicesWidgetUpdate();
}

void SettingsDialog::particleDevicesSortOrderLastContactActivated()
{
    // Fresh contact times first; the reply rebuilds the list in that order.
    particleDevicesSortOrderCheck(particleDevicesSortOrderLastContactAction);
    particleDevicesInit();
}

void SettingsDialog::particleDevicesSearchTextEdited(QString const &text)
{
    // The text is not needed here: the rebuild reads the search words from the field itself.
    Q_UNUSED(text)
    particleDevicesWidgetUpdate();
}
