/*
 * Fills the setups page, shows the chosen setup and writes edits straight into the Setup held in
 * setups, queueing its id in setupsPendingUpdates. setupsWidgetUpdate rebuilds the list from the
 * search text, the two state filters, the read rights and the sort order, and hands the resulting
 * item to setupsItemClicked, which fills the editors and sets setupsCurrent. The edit handlers
 * find their target through setupEdited, which needs the list and setupsCurrent to agree, or
 * through setupShown, which follows the list alone. Adding, duplicating and removing go through
 * pageAdd and pageRemove.
 */
#include "settingsdialog.h"
#include "settingspage.h"
#include "numberfield.h"

#include "inputdatetimedialog.h"
#include "prompt.h"

#include <QSignalBlocker>
#include <QTimeZone>

namespace {
const QString setupsType = QStringLiteral("Setups");
// Read and write rights are asked for with both names, while the add and remove rights use
// setupsType alone.
const QStringList rightsTypes = {QStringLiteral("Setups"), QStringLiteral("Setup")};
}

void SettingsDialog::setupsWire()
{
    connect(m_setupsAddToolButton, &QToolButton::clicked, this, &SettingsDialog::setupsAddClicked);
    connect(m_setupsRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::setupsRemoveClicked);
    connect(m_setupsDuplicateToolButton, &QToolButton::clicked, this, &SettingsDialog::setupsDuplicateClicked);
    connect(m_setupsListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::setupsItemClicked);
    connect(m_setupNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::setupNameTextEdited);
    // dateTimeChanged, toggled, valueChanged and textChanged also fire when code changes the
    // widget, unlike textEdited and activated. Code that fills these widgets therefore has to
    // block their signals, or showing a setup would queue it as edited.
    connect(m_setupStartDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &SettingsDialog::setupStartDateTimeChanged);
    connect(m_setupStopCheckBox, &QCheckBox::toggled, this, &SettingsDialog::setupStopDateTimeToggled);
    connect(m_setupStopDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &SettingsDialog::setupStopDateTimeChanged);
    connect(m_setupLocationLatitudeSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SettingsDialog::setupLocationLatitudeValueChanged);
    connect(m_setupLocationLongitudeSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SettingsDialog::setupLocationLongitudeValueChanged);
    connect(m_setupLocationAltitudeLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::setupLocationAltitudeTextEdited);
    connect(m_setupLocationTimeZoneComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &SettingsDialog::setupLocationTimeZoneActivated);
    connect(m_setupDescriptionTextEdit, &QTextEdit::textChanged, this, &SettingsDialog::setupDescriptionTextChanged);
    connect(m_setupsSearchLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::setupsSearchTextEdited);

    QMenu *menu = &setupsSortAndFilterMenu;
    setupsShowAction = SettingsPage::caption(menu, this, "Show");
    setupsShowActiveSetupsAction = SettingsPage::checkable(menu, this, "   Active setups", true);
    setupsShowInactiveSetupsAction = SettingsPage::checkable(menu, this, "   Inactive setups", true);
    menu->addSeparator();
    setupsSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    setupsSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    setupsSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    connect(setupsShowActiveSetupsAction, &QAction::triggered, this, &SettingsDialog::setupsShowActiveSetupsActivated);
    connect(setupsShowInactiveSetupsAction, &QAction::triggered, this,
            &SettingsDialog::setupsShowInactiveSetupsActivated);
    connect(setupsSortOrderAscendingAction, &QAction::triggered, this, &SettingsDialog::setupsSortOrderAscendingActivated);
    connect(setupsSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::setupsSortOrderDescendingActivated);
    SettingsPage::attach(m_setupsSortAndFilterToolButton, menu);
}

void SettingsDialog::setupsWidgetUpdate()
{
    setupsWidgetClear();
    const bool mayAdd = permissions.hasAddAccessForAll(setupsType);
    m_setupsAddToolButton->setEnabled(mayAdd);
    m_setupsRemoveToolButton->setEnabled(permissions.hasRemoveAccessForAll(setupsType));
    m_setupsDuplicateToolButton->setEnabled(mayAdd);

    // A missing action counts as checked, so neither state is filtered out before the menu exists.
    const bool showActive = !setupsShowActiveSetupsAction || setupsShowActiveSetupsAction->isChecked();
    const bool showInactive = !setupsShowInactiveSetupsAction || setupsShowInactiveSetupsAction->isChecked();
    const PageRights rights(permissions, rightsTypes);
    SettingsPage page(m_setupsListWidget, m_setupsSearchLineEdit);
    const QStringList words = page.words();
    for (Setup const &setup : qAsConst(setups.items)) {
        if (!SettingsPage::matches(words, {setup.Name, setup.Description}))
            continue;
        // A valid stop time makes a setup inactive, even if that time is still to come. With only
        // the active setups shown, one that stops tomorrow is already hidden.
        if (!(setup.StopDateTime.isValid() ? showInactive : showActive))
            continue;
        if (!rights.readable(setup.Id))
            continue;
        page.add(setup.Id, setup.Name);
    }
    const bool ascending = !setupsSortOrderAscendingAction || setupsSortOrderAscendingAction->isChecked();
    // setupsCurrent is dereferenced here, so it must be null or point to a live element of setups.
    if (QListWidgetItem *item = page.end(ascending, setupsCurrent ? setupsCurrent->Id : -1))
        setupsItemClicked(item);
}

void SettingsDialog::setupsWidgetClear()
{
    m_setupNameLineEdit->clear();
    m_setupNameLineEdit->setEnabled(false);
    m_setupIdLabel->setText(QStringLiteral("Id:"));
    m_setupIdLabel->setEnabled(false);
    m_setupStartDateTimeEdit->setEnabled(false);
    {
        // Unblocked, this reset could reach setupStopDateTimeToggled when the current setup is
        // shown again, and would erase its stop time.
        const QSignalBlocker blocker(m_setupStopCheckBox);
        m_setupStopCheckBox->setChecked(false);
    }
    m_setupStopCheckBox->setEnabled(false);
    m_setupStopDateTimeEdit->setEnabled(false);
    m_setupStopDateTimeEdit->hide();
    for (QDoubleSpinBox *box : {m_setupLocationLatitudeSpinBox, m_setupLocationLongitudeSpinBox}) {
        // The handlers of these boxes write to the list's current setup. When currentItemChanged
        // arrives, that is already the new one, so an unblocked reset would write 0 into the setup
        // just chosen.
        const QSignalBlocker blocker(box);
        box->setValue(0);
        box->setEnabled(false);
    }
    m_setupLocationAltitudeLineEdit->clear();
    m_setupLocationAltitudeLineEdit->setEnabled(false);
    // A mark left by an unreadable altitude would otherwise stay on the field for the next setup.
    setupAltitudeShowValid(true);
    {
        const QSignalBlocker blocker(m_setupLocationTimeZoneComboBox);
        m_setupLocationTimeZoneComboBox->clear();
        // The empty first entry serves a setup whose zone is empty or not known to this system;
        // setupsItemClicked falls back to it as index 0.
        QStringList zones{QString()};
        for (QByteArray const &id : QTimeZone::availableTimeZoneIds())
            zones.append(QString::fromUtf8(id));
        m_setupLocationTimeZoneComboBox->addItems(zones);
    }
    m_setupLocationTimeZoneComboBox->setEnabled(false);
    SettingsPage::setPlainTextQuietly(m_setupDescriptionTextEdit, QString());
    m_setupDescriptionTextEdit->setEnabled(false);
}

void SettingsDialog::setupsItemClicked(QListWidgetItem *item)
{
    // Clearing comes before the null check, so a list without a current item leaves empty,
    // disabled editors and not the values of the last setup.
    setupsWidgetClear();
    if (!item)
        return;
    Setup *setup = setups.setupWithId(SettingsPage::id(item));
    if (!setup)
        return;
    // From here on the list and setupsCurrent agree, so setupEdited lets changes through and the
    // filling below has to stay silent.
    setupsCurrent = setup;
    const PageRights rights(permissions, rightsTypes);
    if (rights.readable(setup->Id)) {
        SettingsPage::showText(m_setupNameLineEdit, setup->Name);
        m_setupIdLabel->setText(QStringLiteral("Id: ") + QString::number(setup->Id));
        {
            const QSignalBlocker blocker(m_setupStartDateTimeEdit);
            m_setupStartDateTimeEdit->setDateTime(setup->StartDateTime);
        }
        const bool stops = setup->StopDateTime.isValid();
        {
            const QSignalBlocker blocker(m_setupStopCheckBox);
            m_setupStopCheckBox->setChecked(stops);
        }
        // Without a stop time the edit is hidden and keeps its former value, which does no harm
        // because setupStopDateTimeToggled sets it anew when the box is checked.
        m_setupStopDateTimeEdit->setVisible(stops);
        if (stops) {
            const QSignalBlocker blocker(m_setupStopDateTimeEdit);
            m_setupStopDateTimeEdit->setDateTime(setup->StopDateTime);
        }
        {
            const QSignalBlocker latitude(m_setupLocationLatitudeSpinBox);
            const QSignalBlocker longitude(m_setupLocationLongitudeSpinBox);
            m_setupLocationLatitudeSpinBox->setValue(setup->LocationLatitude);
            m_setupLocationLongitudeSpinBox->setValue(setup->LocationLongitude);
        }
        SettingsPage::showText(m_setupLocationAltitudeLineEdit, NumberField::text(setup->LocationAltitude));
        {
            const QSignalBlocker blocker(m_setupLocationTimeZoneComboBox);
            // An unknown zone gives -1 and shows the empty entry. The zone stored in the setup
            // stays as it is until the user picks another.
            const int index = m_setupLocationTimeZoneComboBox->findText(setup->LocationTimeZone, Qt::MatchExactly
                                                                        | Qt::MatchCaseSensitive);
            m_setupLocationTimeZoneComboBox->setCurrentIndex(index >= 0 ? index : 0);
        }
        SettingsPage::setPlainTextQuietly(m_setupDescriptionTextEdit, setup->Description);
    }
    if (rights.writable(setup->Id)) {
        for (QWidget *editor : std::initializer_list<QWidget *>{
                 m_setupNameLineEdit, m_setupIdLabel, m_setupStartDateTimeEdit, m_setupStopCheckBox,
                 m_setupLocationLatitudeSpinBox, m_setupLocationLongitudeSpinBox, m_setupLocationAltitudeLineEdit,
                 m_setupLocationTimeZoneComboBox, m_setupDescriptionTextEdit})
            editor->setEnabled(true);
        // The stop time is left out of the list above because it may be edited only while its box
        // is checked.
        m_setupStopDateTimeEdit->setEnabled(m_setupStopCheckBox->isChecked());
    }
}

void SettingsDialog::setupsAddClicked()
{
    InputDateTimeDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Setup start date/time"));
    dialog.label()->setText(QStringLiteral("Start date/time:"));
    dialog.dateTimeEdit()->setDateTime(QDateTime::currentDateTime());
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;
    const QDateTime start = dialog.dateTimeEdit()->dateTime();
    // The start goes out as two parameters without a time zone. As hh without an AM/PM mark counts
    // from 00 to 23, a quarter past two in the afternoon is sent as 14:15:00. The leading & needs
    // a query before it in the URL.
    pageAdd(KindSetups, tr("a setup"),
            {serviceRequest.organisationUrl(QStringLiteral("/Setups"),
                                            QLatin1String("&date=") + start.toString(QStringLiteral("yyyy-MM-dd"))
                                                + QLatin1String("&time=") + start.toString(QStringLiteral("hh:mm:ss")))},
            SettingsPage::body());
}

void SettingsDialog::setupsRemoveClicked()
{
    QListWidgetItem *item = m_setupsListWidget->currentItem();
    if (!item)
        return;
    const int id = SettingsPage::id(item);
    const auto answer = Prompt::question(this, QStringLiteral("Remove setup"),
                                         QStringLiteral("Are you sure you want to remove the selected setup?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Looked up after the question, since the setup may be gone by the time it is answered; its
    // name is needed for the text below.
    Setup const *setup = setups.setupWithId(id);
    if (answer == QMessageBox::No || !setup)
        return;
    pageRemove(KindSetups, id, tr("the setup \"%1\"").arg(setup->Name),
               {serviceRequest.organisationUrl(QStringLiteral("/Setups/") + QString::number(id))});
}

void SettingsDialog::setupsDuplicateClicked()
{
    Setup *setup = setups.setupWithId(SettingsPage::id(m_setupsListWidget->currentItem()));
    if (!setup)
        return;
    // The setup to copy is named by its id alone, so for id 7 the URL gets &source=7.
    pageAdd(KindSetups, tr("a copy of the setup \"%1\"").arg(setup->Name),
            {serviceRequest.organisationUrl(QStringLiteral("/Setups"), QLatin1String("&source=") + QString::number(setup->Id))},
            SettingsPage::body());
}

// Returns the setup being edited, or null unless the list's current item carries the id of
// setupsCurrent. While the selection moves, the list is already on the new item and setupsCurrent
// still on the old one, and a signal arriving then must not change either.
Setup *SettingsDialog::setupEdited()
{
    QListWidgetItem *item = m_setupsListWidget->currentItem();
    if (!item || !setupsCurrent || SettingsPage::id(item) != setupsCurrent->Id)
        return nullptr;
    return setupsCurrent;
}

void SettingsDialog::setupNameTextEdited(QString const &text)
{
    Setup *setup = setupEdited();
    if (!setup)
        return;
    const QString base = text.isEmpty() ? QStringLiteral("Setup") : text;
    // The setup's own name does not count against it. If it alone is called "Setup", the count is
    // 1 and 1 > 1 is false, so the name stays; with a second one, 2 > 1 makes uniqueName look
    // further.
    const QString name = SettingsPage::uniqueName(base, [&](QString const &n) { return setups.count(n) > (setup->Name == n ? 1 : 0); });
    // Stored only after the search, because the lambda compares each candidate with the name held
    // so far.
    setup->Name = name;
    m_setupsListWidget->currentItem()->setText(name);
    SettingsPage::showKeepingCursor(m_setupNameLineEdit, name);
    SettingsPage::pend(setupsPendingUpdates, setup->Id);
}

void SettingsDialog::setupStartDateTimeChanged(QDateTime const &dateTime)
{
    if (Setup *setup = setupEdited()) {
        setup->StartDateTime = dateTime;
        SettingsPage::pend(setupsPendingUpdates, setup->Id);
    }
}

void SettingsDialog::setupStopDateTimeChanged(QDateTime const &dateTime)
{
    if (Setup *setup = setupEdited()) {
        setup->StopDateTime = dateTime;
        SettingsPage::pend(setupsPendingUpdates, setup->Id);
    }
}

void SettingsDialog::setupStopDateTimeToggled(bool on)
{
    Setup *setup = setupEdited();
    if (!setup)
        return;
    m_setupStopDateTimeEdit->setEnabled(on);
    m_setupStopDateTimeEdit->setVisible(on);
    if (on) {
        const QDateTime now = QDateTime::currentDateTime();
        m_setupStopDateTimeEdit->setDateTime(now);
        // The edit may have held that very time already and stayed silent.
        setup->StopDateTime = m_setupStopDateTimeEdit->dateTime();
    } else {
        // An invalid date stands for "no stop"; the list filter and setupsItemClicked test for it
        // with isValid.
        setup->StopDateTime = QDateTime();
    }
    SettingsPage::pend(setupsPendingUpdates, setup->Id);
}

// Follows the list's current item without looking at setupsCurrent, so during a change of
// selection it already returns the new setup. Handlers that use it rely on blocked signals while
// the editors are being filled.
Setup *SettingsDialog::setupShown()
{
    return setups.setupWithId(SettingsPage::id(m_setupsListWidget->currentItem()));
}

void SettingsDialog::setupLocationLatitudeValueChanged(double value)
{
    if (Setup *setup = setupShown()) {
        setup->LocationLatitude = value;
        SettingsPage::pend(setupsPendingUpdates, setup->Id);
    }
}

void SettingsDialog::setupLocationLongitudeValueChanged(double value)
{
    if (Setup *setup = setupShown()) {
        setup->LocationLongitude = value;
        SettingsPage::pend(setupsPendingUpdates, setup->Id);
    }
}

void SettingsDialog::setupAltitudeShowValid(bool valid)
{
    NumberField::mark(m_setupLocationAltitudeLineEdit, valid);
}

void SettingsDialog::setupLocationAltitudeTextEdited(QString const &text)
{
    Setup *setup = setupShown();
    if (!setup)
        return;
    // Nothing is written while the text is not a number.
    if (!NumberField::read(m_setupLocationAltitudeLineEdit, text, &setup->LocationAltitude))
        return;
    // The altitude has already been stored through the pointer given to NumberField::read, so only
    // the queueing is left.
    SettingsPage::pend(setupsPendingUpdates, setup->Id);
}

void SettingsDialog::setupLocationTimeZoneActivated()
{
    if (Setup *setup = setupShown()) {
        // Picking the empty first entry stores an empty zone.
        setup->LocationTimeZone = m_setupLocationTimeZoneComboBox->currentText();
        SettingsPage::pend(setupsPendingUpdates, setup->Id);
    }
}

void SettingsDialog::setupDescriptionTextChanged()
{
    if (Setup *setup = setupShown()) {
        // textChanged carries no text, so the description is read from the editor, as plain text
        // without formatting.
        setup->Description = m_setupDescriptionTextEdit->toPlainText();
        SettingsPage::pend(setupsPendingUpdates, setup->Id);
    }
}

// The two filters are independent of each other, so neither unchecks the other, and with both off
// the list stays empty. An action has already toggled when triggered arrives, so the rebuild sees
// its new state.
void SettingsDialog::setupsShowActiveSetupsActivated() { setupsWidgetUpdate(); }
void SettingsDialog::setupsShowInactiveSetupsActivated() { setupsWidgetUpdate(); }

void SettingsDialog::setupsSortOrderAscendingActivated()
{
    // A click on the action that is already checked unchecks it before triggered arrives, so the
    // pair is set again to keep one of them checked.
    SettingsPage::checkOnly(setupsSortOrderAscendingAction, setupsSortOrderDescendingAction);
    setupsWidgetUpdate();
}

void SettingsDialog::setupsSortOrderDescendingActivated()
{
    SettingsPage::checkOnly(setupsSortOrderDescendingAction, setupsSortOrderAscendingAction);
    setupsWidgetUpdate();
}

void SettingsDialog::setupsSearchTextEdited(QString const &)
{
    setupsWidgetUpdate();
}
