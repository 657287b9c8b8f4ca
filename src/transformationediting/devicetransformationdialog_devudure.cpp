// The sap-flow gauge page.
#include "devicetransformationdialog.h"

#include "devicetransformationdevudure.h"

namespace {

// Turns the dialog's generic record into this page's type, or null when there is no record or its
// kind is another one. The kind is compared before the static_cast, which checks nothing itself.
// The page's opening and its slots all fetch the record through here and leave everything
// untouched on null.
DeviceTransformationDevudure *devudure(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::Devudure ? static_cast<DeviceTransformationDevudure *>(t)
                                                                : nullptr;
}

} // namespace

// Opens the page from the record. The volt filter has to come first, because the combos are filled
// from the narrowed lists and the channel slots later look their index up in those same lists.
// Each control is then given its stored value and connected, in an order that depends on whether
// its signal also fires for values set by code.
void DeviceTransformationDialog::devudureGuiInit()
{
    DeviceTransformationDevudure *record = devudure(deviceTransformation);
    if (!record)
        return;
    // This page only offers volt inputs; no other page shares the lists.
    inputLists = inputLists.convertibleTo(QStringLiteral("V"));

    // One row per named input, so the four combos share one opening loop. The selection points
    // into the record itself, which lets openSelection work on the stored input directly.
    struct Role
    {
        DeviceTransformationChannelSelection *selection;
        QComboBox *comboBox;
        void (DeviceTransformationDialog::*slot)(int);
        // A regular expression that finds its letters anywhere in a label and in either case:
        // ".*[Aa][Hh].*" accepts "Gauge AH 2" as well as "ah". It matters only when the stored
        // input is not among the candidates.
        const char *pattern;
    };
    const Role roles[] = {
        {&record->ah, m_devudureAhChannelComboBox, &DeviceTransformationDialog::devudureAhChannelIndexChanged,
         ".*[Aa][Hh].*"},
        {&record->bh, m_devudureBhChannelComboBox, &DeviceTransformationDialog::devudureBhChannelIndexChanged,
         ".*[Bb][Hh].*"},
        {&record->ch, m_devudureChChannelComboBox, &DeviceTransformationDialog::devudureChChannelIndexChanged,
         ".*[Cc][Hh].*"},
        {&record->vin, m_devudureVinChannelComboBox, &DeviceTransformationDialog::devudureVinChannelIndexChanged,
         ".*[Vv][Ii][Nn].*"},
    };
    for (Role const &role : roles) {
        openSelection(role.selection, role.comboBox, inputLists, QLatin1String(role.pattern));
        // Connected after the opening pick, so from here on the slot answers later changes of the
        // selection. qOverload names the int version of the signal, which Qt 5 also declares with
        // a QString.
        connect(role.comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, role.slot);
    }

    struct Number
    {
        QLineEdit *lineEdit;
        // A copy used just to fill the field; edits reach the record through the slot.
        double value;
        void (DeviceTransformationDialog::*slot)(QString const &);
    };
    const Number numbers[] = {
        {m_devudureKstLineEdit, record->Kst, &DeviceTransformationDialog::devudureKstTextEdited},
        {m_devudureDstLineEdit, record->Dst, &DeviceTransformationDialog::devudureDstTextEdited},
        {m_devudureRLineEdit, record->R, &DeviceTransformationDialog::devudureRTextEdited},
        {m_devudureDxLineEdit, record->dX, &DeviceTransformationDialog::devudureDxTextEdited},
        {m_devudureKshInitialLineEdit, record->KshInitial, &DeviceTransformationDialog::devudureKshInitialTextEdited},
        {m_devudureMinimumFlowPercentageLineEdit, record->MinimumFlowPercentage,
         &DeviceTransformationDialog::devudureMinimumFlowPercentageTextEdited},
        {m_devudureLowFlowDtThresholdLineEdit, record->LowFlowDtThreshold,
         &DeviceTransformationDialog::devudureLowFlowDtThresholdTextEdited},
        {m_devudureLowFlowPinPercentageLineEdit, record->LowFlowPinPercentage,
         &DeviceTransformationDialog::devudureLowFlowPinPercentageTextEdited},
    };
    for (Number const &number : numbers) {
        // textEdited is emitted for the user's typing and not for setText(), so text put in by
        // code does not come back as an edit.
        connect(number.lineEdit, &QLineEdit::textEdited, this, number.slot);
        showDouble(number.lineEdit, number.value);
    }

    connect(m_devudureAutomaticKshCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::devudureAutomaticKshClicked);
    m_devudureAutomaticKshCheckBox->setChecked(record->KshAutomatic);
    // setChecked() does not emit clicked, so the slot is called by hand to bring the label and the
    // interval widgets in line with the stored flag. It writes back the same flag, which changes
    // nothing.
    devudureAutomaticKshClicked(record->KshAutomatic);

    // Both values are set before the connections because valueChanged also fires for setValue(). A
    // spin box clamps to its range and rounds to its decimals: with two decimals a stored 0.126
    // would become 0.13, and a slot connected earlier would write that into the record although
    // the user changed nothing.
    m_devudureKshIntervalStartDoubleSpinBox->setValue(record->KshIntervalStart);
    m_devudureKshIntervalStopDoubleSpinBox->setValue(record->KshIntervalStop);
    connect(m_devudureKshIntervalStartDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &DeviceTransformationDialog::devudureKshIntervalStartValueChanged);
    connect(m_devudureKshIntervalStopDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &DeviceTransformationDialog::devudureKshIntervalStopValueChanged);

    connect(m_devudureEnsureMinimumFlowCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::devudureEnsureMinimumFlowClicked);
    m_devudureEnsureMinimumFlowCheckBox->setChecked(record->EnsureMinimumFlow);
    // Called directly for the same reason as the automatic Ksh slot: without it the percentage
    // field could show while the box is unticked.
    devudureEnsureMinimumFlowClicked(record->EnsureMinimumFlow);

    connect(m_devudureLowFlowCheckCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::devudureLowFlowCheckClicked);
    m_devudureLowFlowCheckCheckBox->setChecked(record->LowFlowCheck);
    devudureLowFlowCheckClicked(record->LowFlowCheck);

    connect(m_devudureDelayCalculationsCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::devudureDelayCalculationsClicked);
    // No direct slot call is needed here, since this flag shows or hides nothing.
    m_devudureDelayCalculationsCheckBox->setChecked(record->DelayCalculations);
}

// The index is a combo position, valid only against the lists the combo was filled from, hence the
// narrowed inputLists. The other three channel slots follow the same rule.
void DeviceTransformationDialog::devudureAhChannelIndexChanged(int index)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        setChannel(&record->ah, index, inputLists);
}

void DeviceTransformationDialog::devudureBhChannelIndexChanged(int index)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        setChannel(&record->bh, index, inputLists);
}

void DeviceTransformationDialog::devudureChChannelIndexChanged(int index)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        setChannel(&record->ch, index, inputLists);
}

void DeviceTransformationDialog::devudureVinChannelIndexChanged(int index)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        setChannel(&record->vin, index, inputLists);
}

// Defines one number slot. The field's address goes to readDouble as a double pointer, so the
// field must be a double, and a text that is no number leaves the last one in place. readDouble
// marks the sender, so these slots are meant to run from a line edit's signal, not from a plain
// call.
#define QUORVANE_DEVUDURE_NUMBER(slot, field)                                     \
    void DeviceTransformationDialog::slot(QString const &text)                    \
    {                                                                             \
        if (DeviceTransformationDevudure *record = devudure(deviceTransformation)) \
            readDouble(text, &record->field);                                     \
    }

QUORVANE_DEVUDURE_NUMBER(devudureKstTextEdited, Kst)
QUORVANE_DEVUDURE_NUMBER(devudureDstTextEdited, Dst)
QUORVANE_DEVUDURE_NUMBER(devudureRTextEdited, R)
QUORVANE_DEVUDURE_NUMBER(devudureDxTextEdited, dX)
QUORVANE_DEVUDURE_NUMBER(devudureKshInitialTextEdited, KshInitial)
QUORVANE_DEVUDURE_NUMBER(devudureMinimumFlowPercentageTextEdited, MinimumFlowPercentage)
QUORVANE_DEVUDURE_NUMBER(devudureLowFlowDtThresholdTextEdited, LowFlowDtThreshold)
QUORVANE_DEVUDURE_NUMBER(devudureLowFlowPinPercentageTextEdited, LowFlowPinPercentage)

#undef QUORVANE_DEVUDURE_NUMBER

void DeviceTransformationDialog::devudureAutomaticKshClicked(bool flag)
{
    DeviceTransformationDevudure *record = devudure(deviceTransformation);
    if (!record)
        return;
    record->KshAutomatic = flag;
    // The same number serves both modes, as the starting value or as the constant, so its field
    // stays visible and just the label changes.
    m_devudureKshInitialLabel->setText(flag ? tr("Initial Ksh:") : tr("Fixed Ksh:"));
    // The casts give the braced list a single element type; with mixed label and spin box pointers
    // the loop's list could not be deduced.
    for (QWidget *w : {static_cast<QWidget *>(m_devudureKshIntervalLabel),
                       static_cast<QWidget *>(m_devudureKshIntervalStartDoubleSpinBox),
                       static_cast<QWidget *>(m_devudureKshIntervalTillLabel),
                       static_cast<QWidget *>(m_devudureKshIntervalStopDoubleSpinBox),
                       static_cast<QWidget *>(m_devudureKshIntervalUnitLabel)})
        w->setVisible(flag);
}

void DeviceTransformationDialog::devudureKshIntervalStartValueChanged(double value)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        record->KshIntervalStart = value;
}

void DeviceTransformationDialog::devudureKshIntervalStopValueChanged(double value)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        record->KshIntervalStop = value;
}

// Unticking hides the percentage but keeps its number in the record, so ticking again brings back
// the same value.
void DeviceTransformationDialog::devudureEnsureMinimumFlowClicked(bool flag)
{
    DeviceTransformationDevudure *record = devudure(deviceTransformation);
    if (!record)
        return;
    record->EnsureMinimumFlow = flag;
    m_devudureMinimumFlowPercentageLineEdit->setVisible(flag);
    m_devudureMinimumFlowPercentageUnitLabel->setVisible(flag);
}

// Like the minimum flow box, this switches visibility and the flag; both limits keep their numbers
// while hidden.
void DeviceTransformationDialog::devudureLowFlowCheckClicked(bool flag)
{
    DeviceTransformationDevudure *record = devudure(deviceTransformation);
    if (!record)
        return;
    record->LowFlowCheck = flag;
    for (QWidget *w : {static_cast<QWidget *>(m_devudureLowFlowDtThresholdLabel),
                       static_cast<QWidget *>(m_devudureLowFlowDtThresholdLineEdit),
                       static_cast<QWidget *>(m_devudureLowFlowDtThresholdUnitLabel),
                       static_cast<QWidget *>(m_devudureLowFlowPinPercentageLabel),
                       static_cast<QWidget *>(m_devudureLowFlowPinPercentageLineEdit),
                       static_cast<QWidget *>(m_devudureLowFlowPinPercentageUnitLabel)})
        w->setVisible(flag);
}

void DeviceTransformationDialog::devudureDelayCalculationsClicked(bool flag)
{
    if (DeviceTransformationDevudure *record = devudure(deviceTransformation))
        record->DelayCalculations = flag;
}
