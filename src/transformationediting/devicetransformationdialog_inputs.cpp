// Pages that set an input and a few parameters: diameter statistics, filter,
// time shift and the two clip sensors (one implementation for both).
#include "devicetransformationdialog.h"

#include "devicetransformationdiameterstatistics.h"
#include "devicetransformationequation.h"
#include "devicetransformationfilter.h"
#include "devicetransformationtendrix.h"
#include "unit.h"

namespace {

// Gives the record as its concrete type, or null when there is no record or its kind differs. The
// static_cast is unchecked, so it rests wholly on the kind test. The compiler does not check that
// the type and the enumerator passed belong together; the caller must pair them correctly.
template<class Kind>
Kind *kindOf(DeviceTransformation *t, DeviceTransformationKind kind)
{
    return t && t->kind() == kind ? static_cast<Kind *>(t) : nullptr;
}

} // namespace

// Diameter statistics

void DeviceTransformationDialog::diameterStatisticsGuiInit()
{
    auto *record = kindOf<DeviceTransformationDiameterStatistics>(deviceTransformation,
                                                                  DeviceTransformationKind::DiameterStatistics);
    if (!record)
        return;
    // The slot is connected only after the box has been opened, so an index change made while
    // opening does not reach it. The direct call at the end then runs the slot once with the
    // opened index, which gives the outputs their first unit.
    const int index = openSingleInput(record, m_diameterStatisticsChannelComboBox);
    connect(m_diameterStatisticsChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::diameterStatisticsChannelIndexChanged);
    diameterStatisticsChannelIndexChanged(index);
}

// Stores the chosen input in the record and passes its unit on to outputs 0 and 1. Runs both as a
// slot and directly from the page's init.
void DeviceTransformationDialog::diameterStatisticsChannelIndexChanged(int index)
{
    auto *record = kindOf<DeviceTransformationDiameterStatistics>(deviceTransformation,
                                                                  DeviceTransformationKind::DiameterStatistics);
    if (!record)
        return;
    setChannel(record, index);
    bool found = false;
    const QString unit = unitAt(index, &found);
    // The input has already been stored at this point. Without a unit for the index, the outputs
    // simply keep the units they had.
    if (!found)
        return;
    setOutputUnit(0, unit);
    setOutputUnit(1, unit);
}

void DeviceTransformationDialog::diameterStatisticsPlusGuiInit()
{
    auto *record = kindOf<DeviceTransformationDiameterStatisticsPlus>(
        deviceTransformation, DeviceTransformationKind::DiameterStatisticsPlus);
    if (!record)
        return;
    // Same order as on the plain statistics page: open, connect, then one direct call that fills
    // in the output units for the stored input.
    const int index = openSingleInput(record, m_diameterStatisticsPlusChannelComboBox);
    connect(m_diameterStatisticsPlusChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::diameterStatisticsPlusChannelIndexChanged);
    diameterStatisticsPlusChannelIndexChanged(index);
}

// Works like the plain statistics slot but serves seven outputs in two groups: 0 to 2 carry the
// input's own unit, 3 to 6 share one unit derived from it.
void DeviceTransformationDialog::diameterStatisticsPlusChannelIndexChanged(int index)
{
    auto *record = kindOf<DeviceTransformationDiameterStatisticsPlus>(
        deviceTransformation, DeviceTransformationKind::DiameterStatisticsPlus);
    if (!record)
        return;
    setChannel(record, index);
    bool found = false;
    const QString unit = unitAt(index, &found);
    if (!found)
        return;
    for (int channel : {0, 1, 2})
        setOutputUnit(channel, unit);
    // The derived unit is the same for four outputs, so it is built once before the loop.
    // simplify() changes the object in place and has to run before text() is read.
    Unit perSecond;
    perSecond.setText(unit + QStringLiteral(".s"));
    perSecond.simplify();
    for (int channel : {3, 4, 5, 6})
        setOutputUnit(channel, perSecond.text());
}

// Filter

void DeviceTransformationDialog::filterGuiInit()
{
    auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter);
    if (!record)
        return;
    // Source and target are chosen from the same lists. The returned index is dropped for the
    // source because only the target decides the output unit; the target's index is kept for the
    // direct call below.
    openSelection(&record->source, m_filterSourceChannelComboBox, inputLists);
    connect(m_filterSourceChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::filterSourceChannelIndexChanged);
    const int target = openSelection(&record->target, m_filterTargetChannelComboBox, inputLists);
    connect(m_filterTargetChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::filterTargetChannelIndexChanged);
    filterTargetChannelIndexChanged(target);

    // Connecting before setChecked() is harmless here: clicked is emitted for a user's click, not
    // for setChecked(), so loading the stored flag does not run the slot. The same holds for
    // textEdited, which reports typing and not a text set by the program.
    connect(m_filterRemoveAboveCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::filterRemoveAboveCheckBoxClicked);
    m_filterRemoveAboveCheckBox->setChecked(record->RemoveAbove);
    connect(m_filterRemoveAboveLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::filterRemoveAboveValueTextEdited);
    showDouble(m_filterRemoveAboveLineEdit, record->RemoveAboveValue);

    connect(m_filterRemoveBelowCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::filterRemoveBelowCheckBoxClicked);
    m_filterRemoveBelowCheckBox->setChecked(record->RemoveBelow);
    connect(m_filterRemoveBelowLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::filterRemoveBelowValueTextEdited);
    showDouble(m_filterRemoveBelowLineEdit, record->RemoveBelowValue);

    // Entry 0 stands for And being true, entry 1 for false; filterAndIndexChanged reads it back
    // the same way. The index is set before the connect because currentIndexChanged, unlike
    // clicked, is also emitted for changes made by the program.
    setComboIndex(m_filterAndComboBox, record->And ? 0 : 1);
    connect(m_filterAndComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::filterAndIndexChanged);
    // Has to come after both setChecked() calls, since it reads the state of the check boxes and
    // not the record.
    filterUpdateGuiVisibility();
}

// Stores the source only. The output unit follows the target, so nothing else has to be updated
// here.
void DeviceTransformationDialog::filterSourceChannelIndexChanged(int index)
{
    if (auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter))
        setChannel(&record->source, index, inputLists);
}

// Stores the target and gives its unit to output 0. If no unit is found for the index, the output
// keeps its previous unit.
void DeviceTransformationDialog::filterTargetChannelIndexChanged(int index)
{
    auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter);
    if (!record)
        return;
    setChannel(&record->target, index, inputLists);
    bool found = false;
    const QString unit = unitAt(index, &found);
    if (found)
        setOutputUnit(0, unit);
}

// Only the flag changes: the limit itself stays in the record when the box is unticked, so ticking
// it again brings back the same value. The check box already has its new state when clicked
// arrives, so the update below sees it.
void DeviceTransformationDialog::filterRemoveAboveCheckBoxClicked(bool flag)
{
    if (auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter)) {
        record->RemoveAbove = flag;
        filterUpdateGuiVisibility();
    }
}

// Counterpart for the lower limit; RemoveBelowValue likewise survives unticking.
void DeviceTransformationDialog::filterRemoveBelowCheckBoxClicked(bool flag)
{
    if (auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter)) {
        record->RemoveBelow = flag;
        filterUpdateGuiVisibility();
    }
}

void DeviceTransformationDialog::filterAndIndexChanged(int index)
{
    if (auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter)) {
        // Only entry 0 gives true. Entry 1 gives false, and so does -1, which Qt reports when a
        // combo box has no selection.
        record->And = index == 0;
        filterUpdateGuiVisibility();
    }
}

// Hands readDouble the address of the record's field, so an edit goes straight into the record
// without a separate step to apply it.
void DeviceTransformationDialog::filterRemoveAboveValueTextEdited(QString const &text)
{
    if (auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter))
        readDouble(text, &record->RemoveAboveValue);
}

void DeviceTransformationDialog::filterRemoveBelowValueTextEdited(QString const &text)
{
    if (auto *record = kindOf<DeviceTransformationFilter>(deviceTransformation, DeviceTransformationKind::Filter))
        readDouble(text, &record->RemoveBelowValue);
}

// Enables and disables the fields; nothing is hidden. The choice of how to combine the limits
// matters only when there are two, so its box needs both ticks. With only the upper limit ticked,
// the upper field is enabled while the lower field and the combo box are disabled, and And keeps
// its stored value.
void DeviceTransformationDialog::filterUpdateGuiVisibility()
{
    m_filterRemoveAboveLineEdit->setEnabled(m_filterRemoveAboveCheckBox->isChecked());
    m_filterRemoveBelowLineEdit->setEnabled(m_filterRemoveBelowCheckBox->isChecked());
    m_filterAndComboBox->setEnabled(m_filterRemoveAboveCheckBox->isChecked() && m_filterRemoveBelowCheckBox->isChecked());
}

// Time shift

void DeviceTransformationDialog::timeShiftGuiInit()
{
    auto *record = kindOf<DeviceTransformationTimeShift>(deviceTransformation, DeviceTransformationKind::TimeShift);
    if (!record)
        return;
    // The returned index is not needed: the channel slot of this page only stores the input and
    // sets no output unit itself, so there is no first call to make.
    openSingleInput(record, m_timeShiftChannelComboBox);
    connect(m_timeShiftChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::timeShiftChannelIndexChanged);
    // Connected before the value is set, the reverse of the combo boxes, because the valueChanged
    // signal from setValue() is what writes the sentence. The signal comes only when the value
    // really changes, hence the two branches below.
    connect(m_timeShiftSecondsToShiftSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DeviceTransformationDialog::timeShiftSecondsToShiftValueChanged);
    // A stored 0 leaves the box as it was: the sentence is written here,
    // as the same change would write it.
    if (m_timeShiftSecondsToShiftSpinBox->value() == record->SecondsToShift)
        timeShiftSecondsToShiftValueChanged(record->SecondsToShift);
    else
        m_timeShiftSecondsToShiftSpinBox->setValue(record->SecondsToShift);
}

void DeviceTransformationDialog::timeShiftChannelIndexChanged(int index)
{
    if (auto *record = kindOf<DeviceTransformationTimeShift>(deviceTransformation, DeviceTransformationKind::TimeShift))
        setChannel(record, index);
}

// Stores the shift and describes it in words, split into days, hours, minutes and seconds. The
// sign picks the direction and the size supplies the parts: -93784 reads "Data will be shifted
// backwards by 1 day 2 hours 3 minutes 4 seconds."
void DeviceTransformationDialog::timeShiftSecondsToShiftValueChanged(int value)
{
    auto *record = kindOf<DeviceTransformationTimeShift>(deviceTransformation, DeviceTransformationKind::TimeShift);
    if (!record)
        return;
    record->SecondsToShift = value;
    // Zero needs its own sentence: the loop below skips empty parts and would leave the text
    // ending after "by".
    if (value == 0) {
        m_timeShiftInfoLabel->setText(tr("Data will not be shifted."));
        return;
    }
    QString text = tr("Data will be shifted ") + (value > 0 ? tr("forwards by") : tr("backwards by"));
    // Widened to 64 bits before taking the absolute value, because the smallest int has no
    // positive counterpart in int.
    qint64 rest = qAbs(qint64(value));
    // One unit of time with its singular and plural endings. The endings start with a space
    // because the number is put directly in front of them.
    struct Part
    {
        qint64 seconds;
        const char *one;
        const char *many;
    };
    // Must run from the largest unit to the smallest, as each step works on what the previous one
    // left over. Days have no larger unit above them, so their count can grow freely.
    const Part parts[] = {{86400, " day", " days"}, {3600, " hour", " hours"}, {60, " minute", " minutes"},
                          {1, " second", " seconds"}};
    // For 93784 the steps are 1 day, leaving 7384; 2 hours, leaving 184; 3 minutes, leaving 4;
    // then 4 seconds, leaving 0.
    for (Part const &part : parts) {
        const qint64 count = rest / part.seconds;
        rest %= part.seconds;
        // Empty parts are left out, so 3605 gives "1 hour 5 seconds" with no mention of minutes.
        if (count != 0)
            text += QStringLiteral(" ") + QString::number(count) + tr(count == 1 ? part.one : part.many);
    }
    m_timeShiftInfoLabel->setText(text + QStringLiteral("."));
}

// Clip sensors

struct DeviceTransformationDialog::ClipSensorPage
{
    // Null means that the page does not belong to the current record. Callers test this before
    // they touch the other pointers, which are then null too.
    ClipSensorSettings *record = nullptr;
    // Points at a list kept by the dialog, not at a copy, so what the init stores through it is
    // still there when a later slot builds a new page.
    InputCandidates *temperatureLists = nullptr;
    // Only inputs convertible to this unit are offered as the reading.
    QString readingUnit;
    QComboBox *reading = nullptr;
    QComboBox *temperature = nullptr;
    QCheckBox *autodetect = nullptr;
    QGroupBox *temperatureGroup = nullptr;
    QGroupBox *calibrationGroup = nullptr;
    // Ordered temperature A, B, C, then calibration A, B, C. The same index 0 to 5 is used for
    // coefficientSlots, for coefficient() and for the numbers in the slot macro, so a change of
    // order has to be made in all of them.
    QLineEdit *coefficients[6] = {};
    // Pointers to member functions let the shared init connect each kind's own slots without
    // knowing their names.
    void (DeviceTransformationDialog::*readingSlot)(int) = nullptr;
    void (DeviceTransformationDialog::*temperatureSlot)(int) = nullptr;
    void (DeviceTransformationDialog::*autodetectSlot)(bool) = nullptr;
    void (DeviceTransformationDialog::*coefficientSlots[6])(QString const &) = {};
};

// Collects the widgets, slots and lists of one clip sensor kind so that the functions below can
// serve both. It is built anew on each call and holds only pointers into the dialog and the
// record, apart from the unit text.
DeviceTransformationDialog::ClipSensorPage DeviceTransformationDialog::clipSensorPage(int kindId)
{
    using D = DeviceTransformationDialog;
    ClipSensorPage page;
    // kindId must match the record being edited, not merely be a known kind. That guards the casts
    // below and makes a slot of the other kind do nothing.
    if (!deviceTransformation || int(deviceTransformation->kind()) != kindId)
        return page;
    if (kindId == int(DeviceTransformationKind::Tendrix)) {
        // The cast goes to the concrete type first; the assignment then converts it to the
        // settings shared by both kinds. Casting straight from one base to the other would not be
        // the same conversion.
        page.record = static_cast<DeviceTransformationTendrix *>(deviceTransformation);
        page.temperatureLists = &tendrixInputLists;
        page.readingUnit = QStringLiteral("V");
        page.reading = m_tendrixReadingChannelComboBox;
        page.temperature = m_tendrixTemperatureChannelComboBox;
        page.autodetect = m_tendrixAutodetectCheckBox;
        page.temperatureGroup = m_tendrixTemperatureGroupBox;
        page.calibrationGroup = m_tendrixCalibrationGroupBox;
        // The order of the edits and of the handlers must agree entry by entry, or typing in one
        // field would change another coefficient.
        QLineEdit *edits[6] = {m_tendrixTemperatureALineEdit, m_tendrixTemperatureBLineEdit,
                               m_tendrixTemperatureCLineEdit, m_tendrixCalibrationALineEdit,
                               m_tendrixCalibrationBLineEdit, m_tendrixCalibrationCLineEdit};
        void (D::*handlers[6])(QString const &) = {&D::tendrixTemperatureATextEdited, &D::tendrixTemperatureBTextEdited,
                                                &D::tendrixTemperatureCTextEdited, &D::tendrixCalibrationATextEdited,
                                                &D::tendrixCalibrationBTextEdited, &D::tendrixCalibrationCTextEdited};
        std::copy(edits, edits + 6, page.coefficients);
        std::copy(handlers, handlers + 6, page.coefficientSlots);
        page.readingSlot = &D::tendrixReadingChannelIndexChanged;
        page.temperatureSlot = &D::tendrixTemperatureChannelIndexChanged;
        page.autodetectSlot = &D::tendrixAutodetectCheckBoxClicked;
    } else if (kindId == int(DeviceTransformationKind::TendrixDigital)) {
        // Same layout as the branch above, with this kind's own widgets, slots, temperature lists
        // and reading unit.
        page.record = static_cast<DeviceTransformationTendrixDigital *>(deviceTransformation);
        page.temperatureLists = &tendrixDigitalInputLists;
        page.readingUnit = QStringLiteral("Gs");
        page.reading = m_tendrixDigitalReadingChannelComboBox;
        page.temperature = m_tendrixDigitalTemperatureChannelComboBox;
        page.autodetect = m_tendrixDigitalAutodetectCheckBox;
        page.temperatureGroup = m_tendrixDigitalTemperatureGroupBox;
        page.calibrationGroup = m_tendrixDigitalCalibrationGroupBox;
        QLineEdit *edits[6] = {m_tendrixDigitalTemperatureALineEdit, m_tendrixDigitalTemperatureBLineEdit,
                               m_tendrixDigitalTemperatureCLineEdit, m_tendrixDigitalCalibrationALineEdit,
                               m_tendrixDigitalCalibrationBLineEdit, m_tendrixDigitalCalibrationCLineEdit};
        void (D::*handlers[6])(QString const &) = {
            &D::tendrixDigitalTemperatureATextEdited, &D::tendrixDigitalTemperatureBTextEdited,
            &D::tendrixDigitalTemperatureCTextEdited, &D::tendrixDigitalCalibrationATextEdited,
            &D::tendrixDigitalCalibrationBTextEdited, &D::tendrixDigitalCalibrationCTextEdited};
        std::copy(edits, edits + 6, page.coefficients);
        std::copy(handlers, handlers + 6, page.coefficientSlots);
        page.readingSlot = &D::tendrixDigitalReadingChannelIndexChanged;
        page.temperatureSlot = &D::tendrixDigitalTemperatureChannelIndexChanged;
        page.autodetectSlot = &D::tendrixDigitalAutodetectCheckBoxClicked;
    }
    return page;
}

namespace {

// Maps an index to the field inside the record, so writing through the result changes the record
// itself. The index is not checked: it must be 0 to 5, in the order of
// ClipSensorPage::coefficients. Index 4, for example, is CalibrationB.
double *coefficient(ClipSensorSettings *record, int i)
{
    double *fields[6] = {&record->TemperatureA, &record->TemperatureB, &record->TemperatureC,
                         &record->CalibrationA, &record->CalibrationB, &record->CalibrationC};
    return fields[i];
}

} // namespace

// Shared init for both kinds. The temperature lists have to be taken before inputLists is narrowed
// to the reading unit; the other way round, they would be picked from the readings alone.
void DeviceTransformationDialog::clipSensorGuiInit(int kindId)
{
    ClipSensorPage page = clipSensorPage(kindId);
    if (!page.record)
        return;
    *page.temperatureLists = inputLists.convertibleTo(QStringLiteral("°C"));
    // The reading lists replace the editor's own: no other page uses them.
    inputLists = inputLists.convertibleTo(page.readingUnit);
    // Each box is opened with the same lists that its slot later uses to look up an index. Mixing
    // the two would store a different input from the one shown.
    openSelection(&page.record->reading, page.reading, inputLists);
    connect(page.reading, qOverload<int>(&QComboBox::currentIndexChanged), this, page.readingSlot);
    openSelection(&page.record->temperature, page.temperature, *page.temperatureLists);
    connect(page.temperature, qOverload<int>(&QComboBox::currentIndexChanged), this, page.temperatureSlot);
    connect(page.autodetect, &QCheckBox::clicked, this, page.autodetectSlot);
    page.autodetect->setChecked(page.record->Autodetect);
    // setChecked() does not emit clicked, so the slot's work is done by hand here to show or hide
    // the groups for the stored flag.
    clipSensorAutodetectClicked(kindId, page.record->Autodetect);
    for (int i = 0; i < 6; ++i) {
        connect(page.coefficients[i], &QLineEdit::textEdited, this, page.coefficientSlots[i]);
        showDouble(page.coefficients[i], *coefficient(page.record, i));
    }
}

// The index counts within inputLists as narrowed by the init, not within the full set of inputs
// the editor started with.
void DeviceTransformationDialog::clipSensorReadingChannelIndexChanged(int kindId, int index)
{
    ClipSensorPage page = clipSensorPage(kindId);
    if (page.record)
        setChannel(&page.record->reading, index, inputLists);
}

// Looks the index up in the kind's own temperature lists, because inputLists holds only the
// readings by now.
void DeviceTransformationDialog::clipSensorTemperatureChannelIndexChanged(int kindId, int index)
{
    ClipSensorPage page = clipSensorPage(kindId);
    if (page.record)
        setChannel(&page.record->temperature, index, *page.temperatureLists);
}

// Hides the temperature and calibration groups while autodetection is on. The coefficients in the
// record are not touched, so they reappear unchanged when it is switched off.
void DeviceTransformationDialog::clipSensorAutodetectClicked(int kindId, bool flag)
{
    ClipSensorPage page = clipSensorPage(kindId);
    if (!page.record)
        return;
    page.record->Autodetect = flag;
    page.temperatureGroup->setVisible(!flag);
    page.calibrationGroup->setVisible(!flag);
}

// The index comes from the slot macro and selects the field; the text is then read directly into
// the record.
void DeviceTransformationDialog::clipSensorCoefficientEdited(int kindId, int i, QString const &text)
{
    ClipSensorPage page = clipSensorPage(kindId);
    if (page.record)
        readDouble(text, &*coefficient(page.record, i));
}

// Defines the ten members of one kind, each passing its kind to the shared function. The numbers 0
// to 5 must follow the order in coefficient(): prefix##CalibrationATextEdited passes 3, which is
// CalibrationA. Every line but the last ends in a backslash, so a line comment inside the macro
// would swallow the lines after it.
#define QUORVANE_CLIP_SENSOR_SLOTS(prefix, kind)                                                                  \
    void DeviceTransformationDialog::prefix##GuiInit() { clipSensorGuiInit(int(DeviceTransformationKind::kind)); } \
    void DeviceTransformationDialog::prefix##ReadingChannelIndexChanged(int index)                               \
    {                                                                                                             \
        clipSensorReadingChannelIndexChanged(int(DeviceTransformationKind::kind), index);                         \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##TemperatureChannelIndexChanged(int index)                           \
    {                                                                                                             \
        clipSensorTemperatureChannelIndexChanged(int(DeviceTransformationKind::kind), index);                     \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##AutodetectCheckBoxClicked(bool flag)                                \
    {                                                                                                             \
        clipSensorAutodetectClicked(int(DeviceTransformationKind::kind), flag);                                   \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##TemperatureATextEdited(QString const &text)                         \
    {                                                                                                             \
        clipSensorCoefficientEdited(int(DeviceTransformationKind::kind), 0, text);                                \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##TemperatureBTextEdited(QString const &text)                         \
    {                                                                                                             \
        clipSensorCoefficientEdited(int(DeviceTransformationKind::kind), 1, text);                                \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##TemperatureCTextEdited(QString const &text)                         \
    {                                                                                                             \
        clipSensorCoefficientEdited(int(DeviceTransformationKind::kind), 2, text);                                \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##CalibrationATextEdited(QString const &text)                         \
    {                                                                                                             \
        clipSensorCoefficientEdited(int(DeviceTransformationKind::kind), 3, text);                                \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##CalibrationBTextEdited(QString const &text)                         \
    {                                                                                                             \
        clipSensorCoefficientEdited(int(DeviceTransformationKind::kind), 4, text);                                \
    }                                                                                                             \
    void DeviceTransformationDialog::prefix##CalibrationCTextEdited(QString const &text)                         \
    {                                                                                                             \
        clipSensorCoefficientEdited(int(DeviceTransformationKind::kind), 5, text);                                \
    }

// The first argument becomes the start of the member names, the second is the enumerator. They
// must name the same kind that clipSensorPage pairs with those slots; otherwise its kind test
// fails and the slots do nothing.
QUORVANE_CLIP_SENSOR_SLOTS(tendrix, Tendrix)
QUORVANE_CLIP_SENSOR_SLOTS(tendrixDigital, TendrixDigital)

#undef QUORVANE_CLIP_SENSOR_SLOTS
