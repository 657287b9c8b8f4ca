// The list pages: Remove and DiameterCorrection intervals, Combine inputs.
#include "devicetransformationdialog.h"

#include "datetimerangewidget.h"
#include "device.h"
#include "devicetransformationcombine.h"
#include "devicetransformationdiametercorrection.h"
#include "devicetransformationremove.h"
#include "devicetransformations.h"
#include "numberfield.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Returns null when the dialog has no record or one of another kind. The kind test has to come
// first, since static_cast checks nothing at run time; callers must test the result before using
// it.
DeviceTransformationRemove *removeRecord(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::Remove ? static_cast<DeviceTransformationRemove *>(t) : nullptr;
}

// Same contract as removeRecord: null unless the record really is of the Combine kind, so each
// combine slot can start with a null test and leave.
DeviceTransformationCombine *combineRecord(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::Combine ? static_cast<DeviceTransformationCombine *>(t)
                                                               : nullptr;
}

// Same contract again. Both the forced and the ignored list are built on the record returned here.
DeviceTransformationDiameterCorrection *correctionRecord(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::DiameterCorrection
               ? static_cast<DeviceTransformationDiameterCorrection *>(t)
               : nullptr;
}

// For display only. The system's short format is meant for reading, so a text made here must not
// be parsed back into an interval bound.
QString intervalText(QDateTime const &dateTime)
{
    const QLocale locale = QLocale::system();
    return locale.toString(dateTime, locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") +
                                         locale.timeFormat(QLocale::ShortFormat));
}

// Two-digit years typed into the add dialogs read as this century.
QDateTime yearRule(QDateTime dateTime)
{
    // A year read as 1924 becomes 2024, while 1950 and later stay as they are. The shift is
    // applied once, so 1820 would become 1920. An invalid value passes through unchanged.
    if (dateTime.isValid() && dateTime.date().year() < 1950)
        dateTime = dateTime.addYears(100);
    return dateTime;
}

// A small modal dialog: one labelled row per field, then Ok and Cancel.
struct AddDialog
{
    // Held by value, so it is destroyed together with the AddDialog and takes its child widgets
    // along. Field contents have to be read before the AddDialog goes out of scope.
    QDialog dialog;
    QVBoxLayout *layout;
    explicit AddDialog(QWidget *parent, QString const &title) : dialog(parent)
    {
        dialog.setWindowTitle(title);
        // Passing the dialog installs the layout on it and gives the dialog ownership, so there is
        // no delete for this pointer.
        layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(12, 12, 12, 12);
    }
    void addRow(QString const &label, QWidget *field)
    {
        // The row has no parent until addLayout below hands it to the main layout. The stretch of
        // 1 gives the field all the width that the label leaves.
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, &dialog));
        row->addWidget(field, 1);
        layout->addLayout(row);
    }
    // A number row: Ok waits until its text is a number.
    void addNumberRow(QString const &label, QLineEdit *field)
    {
        addRow(label, field);
        // One field is remembered, so only the last one passed here decides whether Ok is enabled.
        number = field;
    }
    // Call this once, after the last row was added: it appends the stretch and the buttons below
    // whatever is already in the layout. True means the user pressed Ok; any other way of closing
    // gives false.
    bool run()
    {
        layout->addStretch();
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->setCenterButtons(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // Dialogs without a number row skip this and keep Ok enabled from the start.
        if (number) {
            QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
            // The parsed value is thrown away; only whether the text could be read matters here.
            // The caller reads the number again after the dialog closes.
            auto check = [this, ok] {
                double value = 0.0;
                ok->setEnabled(NumberField::read(number, &value));
            };
            QObject::connect(number, &QLineEdit::textChanged, &dialog, check);
            // textChanged does not fire for the text already present, so the first check is made
            // by hand. Without it Ok would be enabled before anything was typed.
            check();
        }
        return Prompt::exec(&dialog) == QDialog::Accepted;
    }
    QLineEdit *number = nullptr;
};

// Gives -1 when nothing is current. The callers use the result as an index into the record, which
// works because the refills create one top-level row per entry, in record order.
int currentRow(QTreeWidget *tree)
{
    return tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
}

} // namespace

// One of the three interval lists, with its widgets and record operations.
struct DeviceTransformationDialog::IntervalList
{
    // Stays false when the record is of another kind. Every shared interval function tests it
    // first, because the std::function members are then empty and calling one would throw.
    bool valid = false;
    // Adds a third text column to the rows and a number row to the add dialog. A list that sets it
    // must also supply the correction function.
    bool withCorrection = false;
    // Puts a range bar into column 2, the same column the correction text uses, so a list should
    // set one of the two flags at most. It also requires a record that can be cast to
    // DeviceTransformationSingleChannel.
    bool withRange = false;
    QString title;
    QTreeWidget *tree = nullptr;
    QToolButton *removeButton = nullptr;
    QDateTimeEdit *startEdit = nullptr;
    QDateTimeEdit *stopEdit = nullptr;
    // Null for lists without a correction; intervalShow tests the pointer, not withCorrection.
    QLineEdit *correctionEdit = nullptr;
    QList<QWidget *> editors;  // enabled while the list has rows
    // The functions hold a raw pointer to the record and so must not outlive it. The slots meet
    // this by building a new list for each call instead of storing one.
    std::function<int()> count;
    std::function<QDateTime(int)> start;
    std::function<QDateTime(int)> stop;
    // Filled by forcedList only, so guard any call with withCorrection or correctionEdit.
    std::function<double(int)> correction;
    std::function<void(int, QDateTime const &)> setStart;
    std::function<void(int, QDateTime const &)> setStop;
    // The third argument is the correction. Lists without one accept it and ignore it, which lets
    // intervalAdd use the same call for all three.
    std::function<void(QDateTime const &, QDateTime const &, double)> add;
    std::function<void(int)> remove;
};

// Describes the remove intervals for the shared functions. It looks at deviceTransformation on
// every call and returns an invalid list if that is not a Remove record.
DeviceTransformationDialog::IntervalList DeviceTransformationDialog::removeList()
{
    IntervalList list;
    DeviceTransformationRemove *r = removeRecord(deviceTransformation);
    if (!r)
        return list;
    list.valid = true;
    list.withRange = true;
    list.title = tr("Add remove interval");
    list.tree = m_removeTreeWidget;
    list.removeButton = m_removeRemoveToolButton;
    list.startEdit = m_removeStartDateTimeEdit;
    list.stopEdit = m_removeStopDateTimeEdit;
    // The add button is left out on purpose of use: it must stay enabled on an empty list, or no
    // first interval could be entered.
    list.editors = {m_removeRemoveToolButton, m_removeStartLabel, m_removeStartDateTimeEdit, m_removeStopLabel,
                    m_removeStopDateTimeEdit};
    list.count = [r] { return r->intervals.size(); };
    list.start = [r](int i) { return r->intervalStartDateTime(i); };
    list.stop = [r](int i) { return r->intervalStopDateTime(i); };
    list.setStart = [r](int i, QDateTime const &d) { r->setIntervalStartDateTime(i, d); };
    list.setStop = [r](int i, QDateTime const &d) { r->setIntervalStopDateTime(i, d); };
    list.add = [r](QDateTime const &a, QDateTime const &b, double) { r->addInterval(a, b); };
    list.remove = [r](int i) { r->removeInterval(i); };
    return list;
}

// Describes the forced intervals, the one list that carries a correction value and therefore has a
// third editor. No range bar is shown, as column 2 holds the correction.
DeviceTransformationDialog::IntervalList DeviceTransformationDialog::forcedList()
{
    IntervalList list;
    DeviceTransformationDiameterCorrection *r = correctionRecord(deviceTransformation);
    if (!r)
        return list;
    list.valid = true;
    list.withCorrection = true;
    list.title = tr("Add forced correction interval");
    list.tree = m_diameterCorrectionForceTreeWidget;
    list.removeButton = m_diameterCorrectionForceRemoveToolButton;
    list.startEdit = m_diameterCorrectionForceStartDateTimeEdit;
    list.stopEdit = m_diameterCorrectionForceStopDateTimeEdit;
    list.correctionEdit = m_diameterCorrectionForceCorrectionLineEdit;
    list.editors = {m_diameterCorrectionForceRemoveToolButton, m_diameterCorrectionForceStartLabel,
                    m_diameterCorrectionForceStartDateTimeEdit, m_diameterCorrectionForceStopLabel,
                    m_diameterCorrectionForceStopDateTimeEdit, m_diameterCorrectionForceCorrectionLabel,
                    m_diameterCorrectionForceCorrectionLineEdit};
    // The start times determine the number of rows; the same index then addresses the start, the
    // stop and the correction of one interval.
    list.count = [r] { return r->forcedCorrectionIntervalStartDateTimes.size(); };
    list.start = [r](int i) { return r->forcedCorrectionIntervalStartDateTime(i); };
    list.stop = [r](int i) { return r->forcedCorrectionIntervalStopDateTime(i); };
    list.correction = [r](int i) { return r->forcedCorrectionIntervalCorrection(i); };
    list.setStart = [r](int i, QDateTime const &d) { r->setForcedCorrectionIntervalStartDateTime(i, d); };
    list.setStop = [r](int i, QDateTime const &d) { r->setForcedCorrectionIntervalStopDateTime(i, d); };
    list.add = [r](QDateTime const &a, QDateTime const &b, double c) { r->addForcedCorrectionInterval(a, b, c); };
    list.remove = [r](int i) { r->removeForcedCorrectionInterval(i); };
    return list;
}

// Describes the ignored intervals of the same record that forcedList uses. Neither flag is set, so
// its rows have just the start and stop texts.
DeviceTransformationDialog::IntervalList DeviceTransformationDialog::ignoredList()
{
    IntervalList list;
    DeviceTransformationDiameterCorrection *r = correctionRecord(deviceTransformation);
    if (!r)
        return list;
    list.valid = true;
    list.title = tr("Add ignore interval");
    list.tree = m_diameterCorrectionIgnoreTreeWidget;
    list.removeButton = m_diameterCorrectionIgnoreRemoveToolButton;
    list.startEdit = m_diameterCorrectionIgnoreStartDateTimeEdit;
    list.stopEdit = m_diameterCorrectionIgnoreStopDateTimeEdit;
    list.editors = {m_diameterCorrectionIgnoreRemoveToolButton, m_diameterCorrectionIgnoreStartLabel,
                    m_diameterCorrectionIgnoreStartDateTimeEdit, m_diameterCorrectionIgnoreStopLabel,
                    m_diameterCorrectionIgnoreStopDateTimeEdit};
    list.count = [r] { return r->ignoredIntervalStartDateTimes.size(); };
    list.start = [r](int i) { return r->ignoredIntervalStartDateTime(i); };
    list.stop = [r](int i) { return r->ignoredIntervalStopDateTime(i); };
    list.setStart = [r](int i, QDateTime const &d) { r->setIgnoredIntervalStartDateTime(i, d); };
    list.setStop = [r](int i, QDateTime const &d) { r->setIgnoredIntervalStopDateTime(i, d); };
    list.add = [r](QDateTime const &a, QDateTime const &b, double) { r->addIgnoredInterval(a, b); };
    list.remove = [r](int i) { r->removeIgnoredInterval(i); };
    return list;
}

void DeviceTransformationDialog::dataSpan(int channelType, int deviceId, int transformationId, QDateTime *from,
                                          QDateTime *till)
{
    // The settings lists are walked once and kept in the two maps. While settingsDialog is null
    // the flag stays unset, so a later call can still read them. Spans that are already in a map
    // are kept, not overwritten.
    if (!spansRead && settingsDialog) {
        spansRead = true;
        for (Device const &device : settingsDialog->devices.items)
            if (!deviceSpans.contains(device.Id))
                deviceSpans.insert(device.Id, qMakePair(device.FromDateTime, device.TillDateTime));
        // qAsConst keeps the loop from detaching the implicitly shared Qt list, which would copy
        // it.
        for (DeviceTransformation const *t : qAsConst(settingsDialog->deviceTransformations.deviceTransformations))
            if (t && !transformationSpans.contains(t->Id))
                transformationSpans.insert(t->Id, qMakePair(t->StartDateTime, t->StopDateTime));
    }
    // Channel type 0 selects a device, any other value a transformation. An unknown id yields a
    // pair of invalid times, so callers have to test isValid before using the span.
    const QPair<QDateTime, QDateTime> span =
        channelType == 0 ? deviceSpans.value(deviceId) : transformationSpans.value(transformationId);
    *from = span.first;
    *till = span.second;
}

// Rebuilds all rows from the record, then restores the selection, loads the editors and sets their
// enabled state. Every add, remove or change of a bound ends here, so the record is the one source
// of what is shown.
void DeviceTransformationDialog::intervalUpdateTreeWidget(IntervalList const &list)
{
    if (!list.valid)
        return;
    QDateTime spanFrom, spanTill;
    if (list.withRange) {
        // This cast relies on withRange being set only by removeList, whose record has a single
        // input channel. Setting the flag for another kind of record would make the cast invalid.
        auto *input = static_cast<DeviceTransformationSingleChannel *>(deviceTransformation);
        dataSpan(input->ChannelType, input->ChannelDeviceId, input->ChannelDeviceTransformationId, &spanFrom,
                 &spanTill);
    }
    // Must be read before clear(), which leaves the tree without a current item.
    const int remembered = currentRow(list.tree);
    // Holds until the function returns, so neither the clearing nor the setCurrentItem below sends
    // signals from the tree.
    QSignalBlocker blocker(list.tree);
    list.tree->clear();
    list.tree->setColumnWidth(0, 180);
    list.tree->setColumnWidth(1, 180);
    const int n = list.count();
    for (int i = 0; i < n; ++i) {
        QStringList texts = {intervalText(list.start(i)), intervalText(list.stop(i))};
        if (list.withCorrection)
            texts.append(NumberField::text(list.correction(i)));
        auto *item = new QTreeWidgetItem(list.tree, texts);
        // A bar needs both ends of the data span as its scale. If the input's span is unknown,
        // column 2 stays empty and the row is otherwise complete.
        if (list.withRange && spanFrom.isValid() && spanTill.isValid()) {
            auto *range = new DateTimeRangeWidget;
            range->extentMinimum = spanFrom;
            range->extentMaximum = spanTill;
            range->rangeFrom = list.start(i);
            range->rangeTill = list.stop(i);
            // The widget was created without a parent; the tree takes ownership of it here.
            list.tree->setItemWidget(item, 2, range);
            item->setToolTip(2, range->toolTip());
        }
    }
    if (n > 0) {
        // With row 3 of four removed, 3 is limited to the new last row 2. With nothing current
        // before, -1 becomes row 0.
        const int row = remembered < 0 ? 0 : qMin(remembered, n - 1);
        list.tree->setCurrentItem(list.tree->topLevelItem(row));
        // Called directly, because setting the current item does not emit itemClicked, the signal
        // that normally leads to intervalShow.
        intervalShow(list, list.tree->topLevelItem(row));
    }
    // Comes after intervalShow, which enables the remove button. On an empty list the editors keep
    // their last contents but are disabled.
    for (QWidget *w : list.editors)
        w->setEnabled(n > 0);
}

void DeviceTransformationDialog::intervalShow(IntervalList const &list, QTreeWidgetItem *item)
{
    if (!list.valid || !item)
        return;
    // The record's own values, not the row's texts: those lose the seconds.
    const int row = list.tree->indexOfTopLevelItem(item);
    {
        // Without the blockers, loading the editors would emit dateTimeChanged and run
        // intervalSetBound, which writes to the record and refills the tree, which in turn calls
        // this method again.
        QSignalBlocker startBlocker(list.startEdit);
        QSignalBlocker stopBlocker(list.stopEdit);
        list.startEdit->setDateTime(list.start(row));
        list.stopEdit->setDateTime(list.stop(row));
    }
    // No blocker is needed here: the line edit is connected through textEdited, which Qt emits for
    // typing but not for text set by the program.
    if (list.correctionEdit)
        showDouble(list.correctionEdit, list.correction(row));
    list.removeButton->setEnabled(true);
}

void DeviceTransformationDialog::intervalAdd(IntervalList const &list)
{
    if (!list.valid)
        return;
    // Lives on the stack, so the fields created below as its children are gone when this method
    // returns.
    AddDialog add(this, list.title);
    auto *start = new QDateTimeEdit(&add.dialog);
    auto *stop = new QDateTimeEdit(&add.dialog);
    QLineEdit *correction = nullptr;
    add.addRow(tr("Start:"), start);
    add.addRow(tr("Stop:"), stop);
    if (list.withCorrection) {
        correction = new QLineEdit(&add.dialog);
        add.addNumberRow(tr("Correction:"), correction);
    }
    if (!add.run())
        return;
    // No correction that is not a number, an empty one included, becomes 0.
    double value = 0.0;
    // Ok was already held back until the text was a number; this second read fetches the value.
    // Lists without a correction pass on 0.0, which their add function ignores.
    if (correction && !NumberField::read(correction, &value))
        return;
    list.add(yearRule(start->dateTime()), yearRule(stop->dateTime()), value);
    intervalUpdateTreeWidget(list);
    // The refill kept the previously current row, so the last row is selected explicitly. This
    // depends on the record appending new intervals at the end.
    const int n = list.tree->topLevelItemCount();
    if (n > 0) {
        list.tree->setCurrentItem(list.tree->topLevelItem(n - 1));
        intervalShow(list, list.tree->topLevelItem(n - 1));
    }
}

void DeviceTransformationDialog::intervalRemove(IntervalList const &list)
{
    if (!list.valid)
        return;
    // The row number doubles as the interval's index in the record. After the removal the refill
    // selects the row that moved up into this place, or the new last one.
    const int row = currentRow(list.tree);
    if (row < 0)
        return;
    list.remove(row);
    intervalUpdateTreeWidget(list);
}

// Writes one bound of the current row; start chooses which. Without a current row there is no
// interval to change and the call does nothing.
void DeviceTransformationDialog::intervalSetBound(IntervalList const &list, bool start, QDateTime const &dateTime)
{
    if (!list.valid)
        return;
    const int row = currentRow(list.tree);
    if (row < 0)
        return;
    if (start)
        list.setStart(row, dateTime);
    else
        list.setStop(row, dateTime);
    // Reads the bounds back from the record, so the editors and the row show what the setter
    // stored, not merely what was typed.
    intervalUpdateTreeWidget(list);
}

// Remove page

void DeviceTransformationDialog::removeGuiInit()
{
    DeviceTransformationRemove *record = removeRecord(deviceTransformation);
    if (!record)
        return;
    // Runs before the connect below, so an index set while opening does not reach
    // removeChannelIndexChanged as if the user had chosen it.
    openSingleInput(record, m_removeChannelComboBox);
    connect(m_removeChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::removeChannelIndexChanged);
    connect(m_removeTreeWidget, &QTreeWidget::itemClicked, this, &DeviceTransformationDialog::removeIntervalClicked);
    connect(m_removeAddToolButton, &QToolButton::clicked, this, &DeviceTransformationDialog::removeAddClicked);
    connect(m_removeRemoveToolButton, &QToolButton::clicked, this, &DeviceTransformationDialog::removeRemoveClicked);
    connect(m_removeStartDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &DeviceTransformationDialog::removeStartDateTimeChanged);
    connect(m_removeStopDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &DeviceTransformationDialog::removeStopDateTimeChanged);
    // The first fill can follow the connects because intervalShow blocks the two date editors
    // while loading them.
    removeUpdateTreeWidget();
}

void DeviceTransformationDialog::removeChannelIndexChanged(int index)
{
    if (DeviceTransformationRemove *record = removeRecord(deviceTransformation))
        setChannel(record, index);
}

// This slot and those after it only tie the remove list to the shared interval functions. For
// another kind of record removeList is invalid and they do nothing.
void DeviceTransformationDialog::removeUpdateTreeWidget() { intervalUpdateTreeWidget(removeList()); }
void DeviceTransformationDialog::removeIntervalClicked(QTreeWidgetItem *item, int) { intervalShow(removeList(), item); }
void DeviceTransformationDialog::removeAddClicked() { intervalAdd(removeList()); }
void DeviceTransformationDialog::removeRemoveClicked() { intervalRemove(removeList()); }
void DeviceTransformationDialog::removeStartDateTimeChanged(QDateTime const &dateTime)
{
    intervalSetBound(removeList(), true, dateTime);
}
void DeviceTransformationDialog::removeStopDateTimeChanged(QDateTime const &dateTime)
{
    intervalSetBound(removeList(), false, dateTime);
}

// Diameter correction page

void DeviceTransformationDialog::diameterCorrectionGuiInit()
{
    DeviceTransformationDiameterCorrection *record = correctionRecord(deviceTransformation);
    if (!record)
        return;
    const int index = openSingleInput(record, m_diameterCorrectionChannelComboBox);
    connect(m_diameterCorrectionChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::diameterCorrectionChannelIndexChanged);
    // The connect came after the combo got its index, so the slot is called once by hand;
    // otherwise the unit labels would not be set until the user changed the channel.
    diameterCorrectionChannelIndexChanged(index);

    showDouble(m_diameterCorrectionThresholdLineEdit, record->Threshold);
    connect(m_diameterCorrectionThresholdLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::diameterCorrectionThresholdTextEdited);

    connect(m_diameterCorrectionForceTreeWidget, &QTreeWidget::itemClicked, this,
            &DeviceTransformationDialog::diameterCorrectionForceIntervalClicked);
    connect(m_diameterCorrectionForceAddToolButton, &QToolButton::clicked, this,
            &DeviceTransformationDialog::diameterCorrectionForceAddClicked);
    connect(m_diameterCorrectionForceRemoveToolButton, &QToolButton::clicked, this,
            &DeviceTransformationDialog::diameterCorrectionForceRemoveClicked);
    connect(m_diameterCorrectionForceStartDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &DeviceTransformationDialog::diameterCorrectionForceStartDateTimeChanged);
    connect(m_diameterCorrectionForceStopDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &DeviceTransformationDialog::diameterCorrectionForceStopDateTimeChanged);
    connect(m_diameterCorrectionForceCorrectionLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::diameterCorrectionForceCorrectionTextEdited);
    // Fills the forced list and sets its editors' enabled state. The ignored list is wired below
    // in the same pattern and filled separately, as each has its own selection.
    diameterCorrectionForceUpdateTreeWidget();

    connect(m_diameterCorrectionIgnoreTreeWidget, &QTreeWidget::itemClicked, this,
            &DeviceTransformationDialog::diameterCorrectionIgnoreIntervalClicked);
    connect(m_diameterCorrectionIgnoreAddToolButton, &QToolButton::clicked, this,
            &DeviceTransformationDialog::diameterCorrectionIgnoreAddClicked);
    connect(m_diameterCorrectionIgnoreRemoveToolButton, &QToolButton::clicked, this,
            &DeviceTransformationDialog::diameterCorrectionIgnoreRemoveClicked);
    connect(m_diameterCorrectionIgnoreStartDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &DeviceTransformationDialog::diameterCorrectionIgnoreStartDateTimeChanged);
    connect(m_diameterCorrectionIgnoreStopDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &DeviceTransformationDialog::diameterCorrectionIgnoreStopDateTimeChanged);
    diameterCorrectionIgnoreUpdateTreeWidget();
}

// Stores the chosen input in the record and carries its unit to the threshold label and the
// outputs. Also called directly by diameterCorrectionGuiInit.
void DeviceTransformationDialog::diameterCorrectionChannelIndexChanged(int index)
{
    DeviceTransformationDiameterCorrection *record = correctionRecord(deviceTransformation);
    if (!record)
        return;
    setChannel(record, index);
    bool found = false;
    const QString unit = unitAt(index, &found);
    // An empty unit is a valid answer, so found is what tells a missing input apart from one
    // without a unit. If there is none, the labels keep their previous texts.
    if (!found)
        return;
    // The threshold is a rate: an input in mm shows mm.s^-1, one without a unit just s^-1.
    m_diameterCorrectionThresholdUnitLabel->setText(unit.isEmpty() ? QStringLiteral("s^-1")
                                                                    : unit + QStringLiteral(".s^-1"));
    // Outputs 0 and 2 are given the unit of the input; output 1 is left alone here.
    setOutputUnit(0, unit);
    setOutputUnit(2, unit);
}

void DeviceTransformationDialog::diameterCorrectionThresholdTextEdited(QString const &text)
{
    // readDouble gets the address of the record's own field, so an edit goes straight to the
    // record with no separate apply step in this slot.
    if (DeviceTransformationDiameterCorrection *record = correctionRecord(deviceTransformation))
        readDouble(text, &record->Threshold);
}

// As on the remove page, these slots only choose the list, forced or ignored, and leave the work
// to the shared interval functions.
void DeviceTransformationDialog::diameterCorrectionForceUpdateTreeWidget() { intervalUpdateTreeWidget(forcedList()); }
void DeviceTransformationDialog::diameterCorrectionIgnoreUpdateTreeWidget() { intervalUpdateTreeWidget(ignoredList()); }
void DeviceTransformationDialog::diameterCorrectionForceIntervalClicked(QTreeWidgetItem *item, int)
{
    intervalShow(forcedList(), item);
}
void DeviceTransformationDialog::diameterCorrectionIgnoreIntervalClicked(QTreeWidgetItem *item, int)
{
    intervalShow(ignoredList(), item);
}
void DeviceTransformationDialog::diameterCorrectionForceAddClicked() { intervalAdd(forcedList()); }
void DeviceTransformationDialog::diameterCorrectionIgnoreAddClicked() { intervalAdd(ignoredList()); }
void DeviceTransformationDialog::diameterCorrectionForceRemoveClicked() { intervalRemove(forcedList()); }
void DeviceTransformationDialog::diameterCorrectionIgnoreRemoveClicked() { intervalRemove(ignoredList()); }
void DeviceTransformationDialog::diameterCorrectionForceStartDateTimeChanged(QDateTime const &dateTime)
{
    intervalSetBound(forcedList(), true, dateTime);
}
void DeviceTransformationDialog::diameterCorrectionForceStopDateTimeChanged(QDateTime const &dateTime)
{
    intervalSetBound(forcedList(), false, dateTime);
}
void DeviceTransformationDialog::diameterCorrectionIgnoreStartDateTimeChanged(QDateTime const &dateTime)
{
    intervalSetBound(ignoredList(), true, dateTime);
}
void DeviceTransformationDialog::diameterCorrectionIgnoreStopDateTimeChanged(QDateTime const &dateTime)
{
    intervalSetBound(ignoredList(), false, dateTime);
}

void DeviceTransformationDialog::diameterCorrectionForceCorrectionTextEdited(QString const &text)
{
    DeviceTransformationDiameterCorrection *record = correctionRecord(deviceTransformation);
    // This bypasses intervalSetBound and its refill: the refill would call intervalShow, which
    // rewrites this very line edit while the user is typing in it.
    const int row = currentRow(m_diameterCorrectionForceTreeWidget);
    if (!record || row < 0)
        return;
    // The row shows the new value at the next refill.
    double value = 0.0;
    // Text that cannot be read, such as a half-typed number, leaves the stored correction as it
    // was.
    if (readDouble(text, &value))
        record->setForcedCorrectionIntervalCorrection(row, value);
}

// Combine page

namespace {
// Item data under this role holds the row's index in inputLists, or a negative number if its input
// is not offered. It is written at each refill and matches inputLists as it was then.
const int candidateRole = Qt::UserRole;
}

void DeviceTransformationDialog::combineGuiInit()
{
    if (!combineRecord(deviceTransformation))
        return;
    m_combineChannelTreeWidget->setColumnWidth(0, 250);
    connect(m_combineChannelTreeWidget, &QTreeWidget::itemClicked, this,
            &DeviceTransformationDialog::combineChannelItemClicked);
    connect(m_combineAddToolButton, &QToolButton::clicked, this, &DeviceTransformationDialog::combineAddClicked);
    connect(m_combineRemoveToolButton, &QToolButton::clicked, this, &DeviceTransformationDialog::combineRemoveClicked);
    connect(m_combineMoveUpToolButton, &QToolButton::clicked, this, &DeviceTransformationDialog::combineMoveUpClicked);
    connect(m_combineMoveDownToolButton, &QToolButton::clicked, this,
            &DeviceTransformationDialog::combineMoveDownClicked);
    // Filled before the connect, so the index change caused by adding entries does not run
    // combineChannelIndexChanged.
    fillCombo(m_combineChannelComboBox, inputLists);
    connect(m_combineChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::combineChannelIndexChanged);
    combineUpdateTreeWidget();
}

void DeviceTransformationDialog::combineUpdateTreeWidget()
{
    // Works in two passes: the first collects the data span of every input and their union, the
    // second builds the rows. The union has to be complete before the first bar is made, as all
    // bars share it as their scale.
    DeviceTransformationCombine *record = combineRecord(deviceTransformation);
    if (!record)
        return;
    const int n = record->combineChannels.size();
    QVector<QPair<QDateTime, QDateTime>> spans(n);
    // Earliest start and latest stop, both invalid until one is found. Inputs covering 1 to 10
    // March and 5 to 20 March give 1 to 20 March; invalid ends are skipped.
    QDateTime whole[2];
    for (int i = 0; i < n; ++i) {
        DeviceTransformationChannelSelection const *s = record->combineChannel(i);
        dataSpan(s->ChannelType, s->ChannelDeviceId, s->ChannelDeviceTransformationId, &spans[i].first,
                 &spans[i].second);
        if (spans[i].first.isValid() && (!whole[0].isValid() || spans[i].first < whole[0]))
            whole[0] = spans[i].first;
        if (spans[i].second.isValid() && (!whole[1].isValid() || spans[i].second > whole[1]))
            whole[1] = spans[i].second;
    }

    QTreeWidget *tree = m_combineChannelTreeWidget;
    // Taken before clear() drops the current item. The move slots set the current row beforehand
    // so that this picks up the moved entry.
    const int remembered = currentRow(tree);
    QSignalBlocker blocker(tree);
    tree->clear();
    // Every selection has a row, at its own list position; one whose input
    // is no longer offered keeps its name, greyed, until it is re-pointed.
    for (int i = 0; i < n; ++i) {
        DeviceTransformationChannelSelection *s = record->combineChannel(i);
        const int candidate = channelIndex(s, inputLists);
        // A refill also writes to the record here: the stored name is brought in line with the
        // label now offered. An input that is gone keeps the stored one.
        if (candidate >= 0)
            s->Name = inputLists.at(candidate)->label;
        // The list position travels as the item's type, and the remove, move and channel slots
        // read it back with type(). It is right only until the list changes, so each change must
        // be followed by a refill.
        auto *item = new QTreeWidgetItem(tree, QStringList(s->Name), i);
        item->setData(0, candidateRole, candidate);
        if (candidate < 0) {
            item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            item->setToolTip(0, tr("This input is no longer offered: choose another one or remove it."));
        }
        auto *range = new DateTimeRangeWidget;
        range->extentMinimum = whole[0];
        range->extentMaximum = whole[1];
        range->rangeFrom = spans[i].first;
        range->rangeTill = spans[i].second;
        tree->setItemWidget(item, 1, range);
        item->setToolTip(1, range->toolTip());
    }
    if (n > 0) {
        const int row = remembered < 0 ? 0 : qMin(remembered, n - 1);
        tree->setCurrentItem(tree->topLevelItem(row));
        // Called directly to load the combo box and the move buttons, since no itemClicked arrives
        // from setCurrentItem.
        combineChannelItemClicked(tree->topLevelItem(row), 0);
    }
    m_combineRemoveToolButton->setEnabled(n > 0);
    m_combineChannelLabel->setEnabled(n > 0);
    m_combineChannelComboBox->setEnabled(n > 0);
    // With no rows combineChannelItemClicked was not run, so the move buttons would keep their old
    // state without this.
    if (n < 2) {
        m_combineMoveUpToolButton->setEnabled(false);
        m_combineMoveDownToolButton->setEnabled(false);
    }
    // The output takes the unit of the first row, so moving, removing or re-pointing that row can
    // change it. An empty list or a null candidate gives an empty unit.
    if (deviceTransformation->channel(0)) {
        InputCandidate const *first =
            n > 0 ? inputLists.at(tree->topLevelItem(0)->data(0, candidateRole).toInt()) : nullptr;
        setOutputUnit(0, first ? first->unit : QString());
    }
}

void DeviceTransformationDialog::combineChannelItemClicked(QTreeWidgetItem *item, int)
{
    // Besides real clicks, the refill and combineAddClicked call this, and the latter can follow a
    // change of the current row.
    if (!item)
        return;
    // The row's own candidate; none for an input that is no longer offered.
    setComboIndex(m_combineChannelComboBox, item->data(0, candidateRole).toInt());
    // The move buttons follow the row shown, also after an addition made
    // the last row current.
    const int row = m_combineChannelTreeWidget->indexOfTopLevelItem(item);
    const int n = m_combineChannelTreeWidget->topLevelItemCount();
    // With three rows, row 0 can only go down, row 1 both ways and row 2 only up. A single row can
    // do neither.
    m_combineMoveUpToolButton->setEnabled(n > 1 && row > 0);
    m_combineMoveDownToolButton->setEnabled(n > 1 && row < n - 1);
}

void DeviceTransformationDialog::combineAddClicked()
{
    DeviceTransformationCombine *record = combineRecord(deviceTransformation);
    if (!record)
        return;
    AddDialog add(this, tr("Add transformation channel"));
    auto *combo = new QComboBox(&add.dialog);
    // The labels go in with the order of inputLists, so the combo index can be used as a candidate
    // index below.
    combo->addItems(inputLists.labels());
    add.addRow(tr("Channel:"), combo);
    // Also covers a combo box without entries, whose current index is -1: nothing is added unless
    // a candidate is found.
    if (!add.run() || !inputLists.at(combo->currentIndex()))
        return;
    DeviceTransformationChannelSelection selection;
    setChannel(&selection, combo->currentIndex(), inputLists);
    selection.Name = inputLists.at(combo->currentIndex())->label;
    record->addCombineChannel(selection);
    combineUpdateTreeWidget();
    QTreeWidget *tree = m_combineChannelTreeWidget;
    // The refill left the earlier row current, so the last row is selected for the new channel.
    // topLevelItem returns null for an index out of range, which covers an empty tree.
    if (QTreeWidgetItem *last = tree->topLevelItem(tree->topLevelItemCount() - 1)) {
        tree->setCurrentItem(last);
        combineChannelItemClicked(last, 0);
    }
}

void DeviceTransformationDialog::combineRemoveClicked()
{
    DeviceTransformationCombine *record = combineRecord(deviceTransformation);
    QTreeWidgetItem *item = m_combineChannelTreeWidget->currentItem();
    if (!record || !item)
        return;
    // The type is the entry's position in the record. The item must not be used after the refill
    // below, which deletes it.
    record->removeCombineChannel(item->type());
    combineUpdateTreeWidget();
}

void DeviceTransformationDialog::combineMoveUpClicked()
{
    DeviceTransformationCombine *record = combineRecord(deviceTransformation);
    QTreeWidgetItem *item = m_combineChannelTreeWidget->currentItem();
    if (!record || !item)
        return;
    const int p = item->type();
    // The first row has nothing above it. If the swap is refused, the selection stays where it is
    // and the refill just redraws the same order.
    if (p > 0 && record->swapCombineChannels(p, p - 1)) {
        QSignalBlocker blocker(m_combineChannelTreeWidget);
        // Selects the target row while the tree still shows the old order, because the refill
        // restores the selection by row number. Moving row 2 up makes row 1 current, and after the
        // refill row 1 is the moved entry.
        m_combineChannelTreeWidget->setCurrentItem(m_combineChannelTreeWidget->topLevelItem(p - 1));
    }
    combineUpdateTreeWidget();
}

void DeviceTransformationDialog::combineMoveDownClicked()
{
    DeviceTransformationCombine *record = combineRecord(deviceTransformation);
    QTreeWidgetItem *item = m_combineChannelTreeWidget->currentItem();
    if (!record || !item)
        return;
    const int p = item->type();
    // Mirrors the move up: of three entries, position 2 fails the test 2 < 2 and stays. Otherwise
    // the selection goes to p + 1 before the refill, so that it follows the entry.
    if (p < record->combineChannels.size() - 1 && record->swapCombineChannels(p, p + 1)) {
        QSignalBlocker blocker(m_combineChannelTreeWidget);
        m_combineChannelTreeWidget->setCurrentItem(m_combineChannelTreeWidget->topLevelItem(p + 1));
    }
    combineUpdateTreeWidget();
}

void DeviceTransformationDialog::combineChannelIndexChanged(int index)
{
    DeviceTransformationCombine *record = combineRecord(deviceTransformation);
    QTreeWidgetItem *item = m_combineChannelTreeWidget->currentItem();
    // An index without a candidate, such as -1 when the combo shows no selection, must not
    // overwrite the entry.
    if (!record || !item || !inputLists.at(index))
        return;
    DeviceTransformationChannelSelection selection;
    setChannel(&selection, index, inputLists);
    selection.Name = m_combineChannelComboBox->currentText();
    // Replaces the entry at the row's own position, so the order is kept. The refill that follows
    // updates the name, the grey marking, the shared time scale and the output unit.
    record->setCombineChannel(item->type(), selection);
    combineUpdateTreeWidget();
}
