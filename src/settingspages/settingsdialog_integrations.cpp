/*
 * Runs the settings page that lists integrations and lets the user edit, add and remove them. The
 * list is rebuilt from the integrations collection with search, sort order and read rights
 * applied, and choosing a row clears the editors and refills them from the record. Edit slots
 * write straight into the record and queue its id in integrationsPendingUpdates, while adding,
 * removing, polling and element edits go out as requests. integrationsCurrent and the list's
 * current item together tell which record is being edited. integrationsPageWire() has to come
 * before integrationsWidgetUpdate(), which reads the sort actions it creates.
 */
#include "settingsdialog.h"

#include "prompt.h"
#include "settingspage.h"

#include <QDateTimeEdit>
#include <QDebug>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {
const QString rightsType = QStringLiteral("Integrations");
// A POST or PUT body without elements: the declaration and one blank.
const QByteArray declarationBody = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?> ");

// Text colours of the list rows. A rebuild of the list and a click on the enabled box both use
// this pair, so a row looks the same whichever of them coloured it last.
const QColor enabledColour(0, 170, 0);
const QColor disabledColour(128, 0, 0);
}

// Connects the editors to their slots and builds the sort menu. Signals such as clicked and
// textEdited come from the user only, but valueChanged and textChanged also fire when code fills
// the field, so code that fills the interval or the description has to silence them.
void SettingsDialog::integrationsPageWire()
{
    connect(m_integrationsAddToolButton, &QToolButton::clicked, this, &SettingsDialog::integrationsAddClicked);
    connect(m_integrationsRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::integrationsRemoveClicked);
    connect(m_integrationsEditToolButton, &QToolButton::clicked, this, &SettingsDialog::integrationsEditClicked);
    connect(m_integrationsReloadToolButton, &QToolButton::clicked, this, &SettingsDialog::integrationsReloadClicked);
    // The current item is followed rather than the mouse, so the keyboard fills the editors too.
    // The item is null when the list loses its current row.
    connect(m_integrationsListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::integrationsItemClicked);
    connect(m_integrationsNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::integrationsNameTextEdited);
    connect(m_integrationsEnabledCheckBox, &QCheckBox::clicked, this, &SettingsDialog::integrationsEnabledClicked);
    connect(m_integrationsTriggerIntervalSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SettingsDialog::integrationsTriggerIntervalValueChanged);
    connect(m_integrationsDescriptionTextEdit, &QTextEdit::textChanged, this,
            &SettingsDialog::integrationsDescriptionTextChanged);
    connect(m_integrationsSearchLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::integrationsSearchTextEdited);
    integrationsAccountFieldsWire();

    QMenu *menu = &integrationsSortAndFilterMenu;
    integrationsSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    // Ascending starts checked, and integrationsSortOrderCheck() moves the mark when another order
    // is chosen.
    integrationsSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    integrationsSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    integrationsSortOrderLastTriggeredAction = SettingsPage::checkable(menu, this, "   Last Triggered", false);
    SettingsPage::attach(m_integrationsSortAndFilterToolButton, menu);
    connect(integrationsSortOrderAscendingAction, &QAction::triggered, this,
            &SettingsDialog::integrationsSortOrderAscendingActivated);
    connect(integrationsSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::integrationsSortOrderDescendingActivated);
    connect(integrationsSortOrderLastTriggeredAction, &QAction::triggered, this,
            &SettingsDialog::integrationsSortOrderLastTriggeredActivated);
}

// Looks the record up by the id of the current row, so no pointer is kept from an earlier load.
// With no current row the id is -1 and the result is null, which the edit slots take as nothing to
// do.
Integration *SettingsDialog::integrationsOfCurrentItem()
{
    const int id = SettingsPage::id(m_integrationsListWidget->currentItem());
    return id == -1 ? nullptr : integrations.integrationWithId(id);
}

// Rebuilds the list from the records already held, without a request. The editors are emptied
// first and filled again only if the current integration is still among the rows shown.
void SettingsDialog::integrationsWidgetUpdate()
{
    integrationsWidgetClear();
    m_integrationsAddToolButton->setEnabled(permissions.hasAddAccessForAll(rightsType));
    m_integrationsRemoveToolButton->setEnabled(permissions.hasRemoveAccessForAll(rightsType));
    m_integrationsEditToolButton->setEnabled(permissions.hasWriteAccessForAll(rightsType));
    m_integrationsReloadToolButton->setEnabled(true);

    // Last Triggered is the fallback: it applies when neither of the other two actions is checked.
    Integrations::SortOrder order = Integrations::LastTriggered;
    if (integrationsSortOrderAscendingAction->isChecked())
        order = Integrations::Ascending;
    else if (integrationsSortOrderDescendingAction->isChecked())
        order = Integrations::Descending;

    SettingsPage page(m_integrationsListWidget, m_integrationsSearchLineEdit);
    page.begin();
    const QStringList words = page.words();
    const PageRights rights(permissions, {rightsType});
    QListWidgetItem *current = nullptr;
    for (Integration *integration : integrations.sorted(order)) {
        // A row needs both a match with the search words, in name or description, and read access
        // to that one id.
        if (!SettingsPage::matches(words, {integration->Name, integration->Description})
            || !rights.readable(integration->Id))
            continue;
        QListWidgetItem *item = page.append(integration->Id, integration->Name);
        item->setForeground(integration->Enabled ? enabledColour : disabledColour);
        if (integration == integrationsCurrent)
            current = item;
    }
    // The list keeps the collection's order; it never sorts itself.
    if (current) {
        // The editors were emptied at the top, so restoring the row is not enough: the direct call
        // below fills them again.
        page.setCurrentQuietly(current);
        integrationsItemClicked(current);
    }
}

// Puts the editors into their state for no integration: emptied, disabled or hidden. Disabling
// them here lets integrationsItemClicked() enable just what the rights allow.
void SettingsDialog::integrationsWidgetClear()
{
    {
        const QSignalBlocker blocker(m_integrationsNameLineEdit);
        m_integrationsNameLineEdit->clear();
    }
    m_integrationsNameLineEdit->setEnabled(false);
    m_integrationsIdLabel->setText(tr("Id:"));
    m_integrationsIdLabel->setEnabled(false);
    m_integrationsTypeLabel->clear();
    m_integrationsTypeLabel->setEnabled(false);
    m_integrationsLastTriggeredDateTimeEdit->setEnabled(false);
    m_integrationsLastTriggeredDateTimeEdit->hide();
    m_integrationsEnabledCheckBox->setChecked(false);
    m_integrationsEnabledCheckBox->setEnabled(false);
    {
        // Without the blocker the 60 would reach integrationsTriggerIntervalValueChanged() and be
        // stored in the integration whose row is current, which would then be queued as edited.
        const QSignalBlocker blocker(m_integrationsTriggerIntervalSpinBox);
        m_integrationsTriggerIntervalSpinBox->setValue(60);
    }
    m_integrationsTriggerIntervalSpinBox->setEnabled(false);
    SettingsPage::setPlainTextQuietly(m_integrationsDescriptionTextEdit, QString());
    m_integrationsDescriptionTextEdit->setEnabled(false);
    m_integrationsSpecificSettingsStackedWidget->hide();
    integrationsAccountFieldsClear();
}

// Shows the integration of the given row, or leaves the page empty for a null item or an unknown
// id. Read access decides what is filled in and write access what can be changed, so a user with
// read access alone sees the values in disabled editors.
void SettingsDialog::integrationsItemClicked(QListWidgetItem *item)
{
    integrationsWidgetClear();
    Integration *integration = item ? integrations.integrationWithId(SettingsPage::id(item)) : nullptr;
    // A poll still running for a different integration is given up; -1 stands for no integration
    // chosen.
    SettingsPage::abandonPollOfOther(m_integrationsPollReply, integration ? integration->Id : -1);
    if (!integration)
        return;
    // This has to be set before integrationsLastTriggeredUpdate() runs below, as that method takes
    // the stamp from integrationsCurrent.
    integrationsCurrent = integration;
    const int id = integration->Id;
    if (permissions.hasReadAccessForId(rightsType, id)) {
        SettingsPage::showText(m_integrationsNameLineEdit, integration->Name);
        m_integrationsIdLabel->setText(tr("Id: ") + QString::number(id));
        m_integrationsTypeLabel->setText(integration->typeName());
        m_integrationsEnabledCheckBox->setChecked(integration->Enabled);
        {
            const QSignalBlocker blocker(m_integrationsTriggerIntervalSpinBox);
            m_integrationsTriggerIntervalSpinBox->setValue(integration->TriggerInterval);
        }
        integrationsLastTriggeredUpdate();
        SettingsPage::setPlainTextQuietly(m_integrationsDescriptionTextEdit, integration->Description);
        // The type doubles as the page number of the stack. With five pages, types 0 to 4 have a
        // page; for another value the stack stays hidden, as the clear left it.
        if (integration->Type >= 0 && integration->Type < m_integrationsSpecificSettingsStackedWidget->count()) {
            m_integrationsSpecificSettingsStackedWidget->setCurrentIndex(integration->Type);
            m_integrationsSpecificSettingsStackedWidget->show();
            integrationsAccountFieldsFill(integration);
        }
    }
    if (permissions.hasWriteAccessForId(rightsType, id)) {
        m_integrationsNameLineEdit->setEnabled(true);
        m_integrationsIdLabel->setEnabled(true);
        m_integrationsEnabledCheckBox->setEnabled(true);
        m_integrationsTriggerIntervalSpinBox->setEnabled(true);
        m_integrationsLastTriggeredDateTimeEdit->setEnabled(true);
        m_integrationsDescriptionTextEdit->setEnabled(true);
        integrationsAccountFieldsEnable(true);
    }
}

// Asks for a type and requests a new integration of it. Nothing is added to the list here.
void SettingsDialog::integrationsAddClicked()
{
    qDebug().noquote() << "SettingsDialog::integrationsAddClicked";
    const QStringList names = Integration::typeNames();
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Select integration type"));
    dialog.setLabelText(tr("Integration type:"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    // value(0) gives an empty string if there are no type names, and the check after the dialog
    // then ends the method.
    dialog.setTextValue(names.value(0));
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;
    // The position in the list of names is the type number sent, so choosing the third name sends
    // &type=2.
    const int type = names.indexOf(dialog.textValue());
    if (dialog.textValue().isEmpty() || type < 0)
        return;
    pageAdd(KindIntegrations, tr("an integration"),
            {serviceRequest.organisationUrl(QStringLiteral("/Integrations"), QLatin1String("&type=") + QString::number(type))},
            declarationBody);
}

void SettingsDialog::integrationsRemoveClicked()
{
    QListWidgetItem *item = m_integrationsListWidget->currentItem();
    if (!item)
        return;
    // The id is copied before the question because the item and its record may be gone by the time
    // the box closes.
    const int id = SettingsPage::id(item);
    if (Prompt::question(this, tr("Remove integration"), tr("Are you sure you want to remove the selected integration?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    // Looked up after the box: a reply handled meanwhile may have removed it.
    Integration *integration = integrations.integrationWithId(id);
    if (!integration)
        return;
    // The integration stays current: a refused removal leaves it as it was.
    pageRemove(KindIntegrations, id, tr("the integration \"%1\"").arg(integration->Name),
               {serviceRequest.organisationUrl(QLatin1String("/Integrations/") + QString::number(id))});
}

void SettingsDialog::integrationsReloadClicked()
{
    // Disabled against repeated clicks; integrationsWidgetUpdate() enables the button again.
    m_integrationsReloadToolButton->setEnabled(false);
    integrationsInit();
}

// Runs on each keystroke and keeps names unique while the user types. The adjusted name goes to
// the record, the row and the field alike.
void SettingsDialog::integrationsNameTextEdited(QString const &text)
{
    if (!m_integrationsListWidget->currentItem() || !integrationsCurrent)
        return;
    // An emptied field falls back to a default name, so the record is not left without one.
    const QString base = text.isEmpty() ? QStringLiteral("Integration") : text;
    const QString name = SettingsPage::uniqueName(base, [this](QString const &n) {
        // True if another integration has the name. The record's own current name may occur once:
        // with this one called "Valve" and another "Pump", "Valve" counts 1 against 1 and is free,
        // while "Pump" counts 1 against 0 and is taken.
        return integrations.count(n) > (integrationsCurrent->Name == n ? 1 : 0);
    });
    integrationsCurrent->Name = name;
    m_integrationsListWidget->currentItem()->setText(name);
    SettingsPage::showKeepingCursor(m_integrationsNameLineEdit, name);
    SettingsPage::pend(integrationsPendingUpdates, integrationsCurrent->Id);
}

void SettingsDialog::integrationsEnabledClicked(bool checked)
{
    Integration *integration = integrationsOfCurrentItem();
    if (!integration)
        return;
    integration->Enabled = checked;
    // The row is recoloured in place, so the list need not be rebuilt.
    m_integrationsListWidget->currentItem()->setForeground(checked ? enabledColour : disabledColour);
    SettingsPage::pend(integrationsPendingUpdates, integration->Id);
}

// Also called when code changes the spin box, which is why the methods that fill it block its
// signals.
void SettingsDialog::integrationsTriggerIntervalValueChanged(int value)
{
    Integration *integration = integrationsOfCurrentItem();
    if (!integration)
        return;
    integration->TriggerInterval = value;
    SettingsPage::pend(integrationsPendingUpdates, integration->Id);
}

// textChanged does not tell typing from filling, so the page sets this text through
// setPlainTextQuietly(); otherwise showing a record would queue it as edited.
void SettingsDialog::integrationsDescriptionTextChanged()
{
    Integration *integration = integrationsOfCurrentItem();
    if (!integration)
        return;
    integration->Description = m_integrationsDescriptionTextEdit->toPlainText();
    SettingsPage::pend(integrationsPendingUpdates, integration->Id);
}

// Makes the three orders exclusive. setChecked() does not emit triggered, so the slots are not
// entered again from here.
void SettingsDialog::integrationsSortOrderCheck(QAction *checked)
{
    for (QAction *action : {integrationsSortOrderAscendingAction, integrationsSortOrderDescendingAction,
                            integrationsSortOrderLastTriggeredAction})
        action->setChecked(action == checked);
}

void SettingsDialog::integrationsSortOrderAscendingActivated()
{
    integrationsSortOrderCheck(integrationsSortOrderAscendingAction);
    integrationsWidgetUpdate();
}

void SettingsDialog::integrationsSortOrderDescendingActivated()
{
    integrationsSortOrderCheck(integrationsSortOrderDescendingAction);
    integrationsWidgetUpdate();
}

// Unlike the other two orders, this one goes through integrationsInit() instead of just sorting
// the records at hand.
void SettingsDialog::integrationsSortOrderLastTriggeredActivated()
{
    integrationsSortOrderCheck(integrationsSortOrderLastTriggeredAction);
    integrationsInit();
}

void SettingsDialog::integrationsSearchTextEdited(QString const &text)
{
    // The text is not needed, since the rebuild reads the search field itself.
    Q_UNUSED(text)
    integrationsWidgetUpdate();
}

// Polls the current integration for a newer trigger time. Nothing is sent while the list is hidden
// or no row is current.
void SettingsDialog::integrationsLastTriggeredRequest()
{
    Integration *integration = integrationsOfCurrentItem();
    // A record being removed is not polled: the service may have let it go.
    if (!integration || !m_integrationsListWidget->isVisible() || removalOut(KindIntegrations, integration->Id))
        return;
    // One poll at a time: a slow service does not pile them up.
    if (m_integrationsPollReply && !m_integrationsPollReply->isFinished())
        return;
    // Stays empty while the integration has no valid stamp, and the request then carries no lower
    // limit.
    QString parameters;
    if (integration->LastTriggered.isValid())
        parameters = QLatin1String("&since=") + integration->LastTriggered.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
    m_integrationsPollReply = SettingsPage::polled(
        send(QStringLiteral("GET"),
             serviceRequest.organisationUrl(QLatin1String("/Integrations/") + QString::number(integration->Id), parameters)),
        integration->Id);
}

// Shows the stamp of integrationsCurrent. An invalid stamp hides the field, which would otherwise
// go on showing the date of an earlier integration.
void SettingsDialog::integrationsLastTriggeredUpdate()
{
    if (!integrationsCurrent)
        return;
    const QDateTime stamp = integrationsCurrent->LastTriggered;
    if (stamp.isValid())
        m_integrationsLastTriggeredDateTimeEdit->setDateTime(stamp);
    m_integrationsLastTriggeredDateTimeEdit->setVisible(stamp.isValid());
}

void SettingsDialog::integrationsCreated(int id)
{
    // The integration the reply names, or nothing; a search that hides it
    // goes.
    SettingsPage page(m_integrationsListWidget, m_integrationsSearchLineEdit);
    if (QListWidgetItem *item = page.reveal(id, [this] { integrationsWidgetUpdate(); })) {
        // If the item is already current, this emits no signal, so the editors are filled by the
        // direct call below.
        m_integrationsListWidget->setCurrentItem(item);
        integrationsItemClicked(item);
    }
}

// Starts editing the elements of the current integration by requesting them; the editing itself
// waits for the reply.
void SettingsDialog::integrationsEditClicked()
{
    Integration *integration = integrationsOfCurrentItem();
    if (!integration)
        return;
    // Kept apart from the selection, because the user can move to another row before the reply is
    // in.
    integrationsEditId = integration->Id;
    m_integrationsEditToolButton->setEnabled(false);
    integrationsTimer.stop();
    m_integrationsEditTaken = false;
    m_integrationsEditReply = send(
        QStringLiteral("GET"),
        serviceRequest.organisationUrl(QLatin1String("/IntegrationElements/") + QString::number(integration->Id)));
    // With no reply object there is no answer to wait for, so the edit is given up at once.
    if (!m_integrationsEditReply)
        tableEditAbandoned(IntegrationTableEdit);
}
