/*
 * Shows and edits the detached date-time of the sensor-network link selected in the tree.
 * currentLinkDates turns the current item into pointers to the stored record's two dates, plus a
 * way to send the record and one to put old dates back. The refresh fills the check box and date
 * editor from these with signals blocked, while both slots first register the old dates, then
 * change the record in place, then send it. An invalid date-time stands for a link that is not
 * detached.
 */
#include "setupconfiguredialog.h"

#include "settingsdialog.h"
#include "setuptreeindex.h"

#include <QTreeWidgetItem>

// A sensor-network link is detached by giving it a detached date-time, which
// keeps the reference to the device; Remove drops the link altogether.

void SetupConfigureDialog::deviceDetachedInit()
{
    m_deviceDetachedAtLabel->hide();
    m_deviceDetachedAtWidget->hide();
    connect(m_deviceDetachedAtCheckBox, &QCheckBox::clicked, this, &SetupConfigureDialog::deviceDetachedAtClicked);
    connect(m_deviceDetachedDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &SetupConfigureDialog::deviceDetachedDateTimeChanged);
}

// Returns false, leaving the link unfilled, when nothing is selected or the item is no gateway,
// gateway sensor, node or sensor link. On success the date pointers lead into the store's own
// record, so use them at once and don't keep them across anything that may change the lists.
bool SetupConfigureDialog::currentLinkDates(CurrentLinkDates *link)
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    SetupTreeEntry const *entry = current ? treeWidgetEntry(current) : nullptr;
    if (!entry)
        return false;
    // Sensor-network links only: their records carry the dates.
    auto take = [&](auto const &lists, auto write, char const *resource, auto *store) {
        auto *record = lists.recordOf(current, *entry);
        if (!record)
            return false;
        link->attached = &record->AttachedDateTime;
        link->detached = &record->DetachedDateTime;
        // Holds the record itself, unlike restore below, so it must run while that record still
        // exists.
        link->write = [this, record, write] { (this->*write)(record); };
        link->key = recordKey(resource, record->Id);
        // Looked up again when it runs: the list may have changed since.
        link->restore = [this, store, id = record->Id](QDateTime const &attached, QDateTime const &detached) {
            auto *stored = store->withId(id);
            if (!stored)
                return;
            stored->AttachedDateTime = attached;
            stored->DetachedDateTime = detached;
            // One record can be shown by several tree items, and each gets the restored range.
            for (QTreeWidgetItem *item : treeWidgetItemsOf(stored))
                treeWidgetItemUpdateDateTimeRange(item, attached, detached);
        };
        return true;
    };
    SetupConfigureTreeIndex &index = *m_treeIndex;
    switch (entry->kind) {
    case SetupTreeKind::Gateway:
        return take(index.gatewayLists, &SetupConfigureDialog::setupGatewayUpdate, "SetupGateways", m_setupGateways);
    case SetupTreeKind::GatewaySensor:
        return take(index.gatewaySensorLists, &SetupConfigureDialog::setupGatewaySensorUpdate, "SetupGatewaySensors",
                    m_setupGatewaySensors);
    case SetupTreeKind::Node:
        return take(index.nodeLists, &SetupConfigureDialog::setupNodeUpdate, "SetupNodes", m_setupNodes);
    case SetupTreeKind::Sensor:
        return take(index.sensorLists, &SetupConfigureDialog::setupSensorUpdate, "SetupSensors", m_setupSensors);
    default:
        return false;
    }
}

void SetupConfigureDialog::deviceDetachedUpdateGui()
{
    CurrentLinkDates link;
    bool const shown = currentLinkDates(&link);
    m_deviceDetachedAtLabel->setVisible(shown);
    m_deviceDetachedAtWidget->setVisible(shown);
    if (!shown)
        return;
    showUnsaved(m_deviceDetachedAtLabel, {link.key});
    bool const detached = link.detached->isValid();
    bool const checkBoxBlocked = m_deviceDetachedAtCheckBox->blockSignals(true);
    m_deviceDetachedAtCheckBox->setChecked(detached);
    m_deviceDetachedAtCheckBox->blockSignals(checkBoxBlocked);

    // Setting the range can move the editor's value too, so signals stay blocked until the end;
    // otherwise merely selecting a link would write a date.
    bool const editBlocked = m_deviceDetachedDateTimeEdit->blockSignals(true);
    // A detachment falls inside the setup's span, after the attachment.
    QDateTime minimum = m_setup->StartDateTime;
    // The later of the two valid dates wins: a setup starting 1 May with a link attached 3 May
    // gives 3 May, attached 28 April gives 1 May.
    if (link.attached->isValid() && (!minimum.isValid() || minimum < *link.attached))
        minimum = *link.attached;
    if (minimum.isValid())
        m_deviceDetachedDateTimeEdit->setMinimumDateTime(minimum);
    else
        m_deviceDetachedDateTimeEdit->clearMinimumDateTime();
    if (m_setup->StopDateTime.isValid())
        m_deviceDetachedDateTimeEdit->setMaximumDateTime(m_setup->StopDateTime);
    else
        m_deviceDetachedDateTimeEdit->clearMaximumDateTime();
    m_deviceDetachedDateTimeEdit->setDateTime(detached ? *link.detached : QDateTime::currentDateTime());
    m_deviceDetachedDateTimeEdit->setEnabled(detached);
    m_deviceDetachedDateTimeEdit->blockSignals(editBlocked);
}

void SetupConfigureDialog::deviceDetachedAtClicked(bool checked)
{
    CurrentLinkDates link;
    if (!currentLinkDates(&link))
        return;
    m_deviceDetachedDateTimeEdit->setEnabled(checked);
    // Must precede the assignment, as it copies the dates the record holds now.
    linkDatesEditing(link);
    *link.detached = checked ? m_deviceDetachedDateTimeEdit->dateTime() : QDateTime();
    link.write();
}

void SetupConfigureDialog::linkDatesEditing(CurrentLinkDates const &link)
{
    recordEditing(link.key, [restore = link.restore, saved = qMakePair(*link.attached, *link.detached)] {
        restore(saved.first, saved.second);
    });
}

void SetupConfigureDialog::deviceDetachedDateTimeChanged(QDateTime const &value)
{
    CurrentLinkDates link;
    // With the box cleared the link has no detached date, so a change in the editor must not give
    // it one.
    if (!m_deviceDetachedAtCheckBox->isChecked() || !currentLinkDates(&link))
        return;
    linkDatesEditing(link);
    *link.detached = value;
    link.write();
}
