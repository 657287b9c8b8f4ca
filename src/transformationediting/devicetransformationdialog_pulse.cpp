// The heat-ratio page and the two pulse pages.
#include "devicetransformationdialog.h"

#include "devicetransformationhrm.h"
#include "devicetransformationpulse.h"
#include "numberfield.h"

namespace {

// Binds the widgets of three dialog pages to the transformation record being edited, with edits
// written straight into that record. An init method fills a page from the record and connects its
// widgets, and the slots then store what the user changes. Init methods and slots alike fetch the
// record through a helper that yields null for a null pointer or another kind, so a slot fired
// while a different kind is current does nothing. Temperature boxes that list channels hold
// indexes into pulseInputLists, a filtered version of inputLists, which the page's init must set
// before their slots can resolve an index.
DeviceTransformationHrm *hrm(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::Hrm ? static_cast<DeviceTransformationHrm *>(t) : nullptr;
}

// The kind test comes before the cast because static_cast checks nothing at run time. Callers must
// handle the null result, which covers both a missing transformation and one of another kind.
DeviceTransformationPulseCompression *compression(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::PulseCompression
               ? static_cast<DeviceTransformationPulseCompression *>(t)
               : nullptr;
}

DeviceTransformationPulseDecompression *decompression(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::PulseDecompression
               ? static_cast<DeviceTransformationPulseDecompression *>(t)
               : nullptr;
}

// The letter pairs make the match ignore case, and the surrounding .* lets the word stand
// anywhere, so "Downstream_T" and "temp DOWN" both fit.
const QString downPattern = QStringLiteral(".*[Dd][Oo][Ww][Nn].*");
// Two letters match easily: "Upstream" fits, but so does any name that merely contains them, such
// as "Cup 1".
const QString upPattern = QStringLiteral(".*[Uu][Pp].*");

} // namespace

// Hrm page

void DeviceTransformationDialog::hrmGuiInit()
{
    // With no heat-ratio record the method returns before it touches a widget or makes a
    // connection.
    DeviceTransformationHrm *record = hrm(deviceTransformation);
    if (!record)
        return;
    // Without the device or its type the page stays as the form left it.
    if (!deviceTypeKnown())
        return;
    QStringList temperatures;
    // The answer decides what the two temperature boxes mean for the rest of the page: with a
    // pulse model they list the names received here and store a temperature number, otherwise they
    // list input channels and store a channel selection.
    const bool model = pulseModel(&temperatures);

    if (model) {
        // The trigger box is neither filled nor connected in this branch, so the stored
        // pulse_trigger stays as it is.
        m_hrmPulseTriggerChannelLabel->hide();
        m_hrmPulseTriggerChannelComboBox->hide();
        struct Temperature
        {
            QComboBox *comboBox;
            int stored;
            void (DeviceTransformationDialog::*slot)(int);
        };
        // The stored numbers are copied into the table before either slot runs, so the writes made
        // by the slot calls in the loop cannot alter what is looked up.
        const Temperature combos[] = {
            {m_hrmDownstreamChannelComboBox, record->DecompressionDownstreamTemperature,
             &DeviceTransformationDialog::hrmDownstreamChannelIndexChanged},
            {m_hrmUpstreamChannelComboBox, record->DecompressionUpstreamTemperature,
             &DeviceTransformationDialog::hrmUpstreamChannelIndexChanged},
        };
        for (Temperature const &t : combos) {
            {
                // Clearing and refilling a combo box emits currentIndexChanged, with -1 on
                // clearing. A slot already connected would store that as temperature 0, so signals
                // stay blocked until the list is complete.
                QSignalBlocker blocker(t.comboBox);
                t.comboBox->clear();
                t.comboBox->addItems(temperatures);
            }
            // A stored 2 looks for "T2", which is at index 1 in a list T1, T2, T3. A number
            // without an entry makes indexOf return -1, which qMax raises to the first item.
            const int index = qMax(0, temperatures.indexOf(QStringLiteral("T%1").arg(t.stored)));
            setComboIndex(t.comboBox, index);
            // The slot is connected after the index is set and is then called by hand, so the
            // record takes the shown choice even if no signal is emitted. When the stored number
            // had no entry, this replaces it with 1.
            connect(t.comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, t.slot);
            (this->*t.slot)(index);
        }
    } else {
        m_hrmPulseTriggerChannelLabel->show();
        m_hrmPulseTriggerChannelComboBox->show();
        // The temperature boxes offer the channels convertible to °C, while the trigger box uses
        // the full inputLists. The same position can therefore mean different channels in the two
        // lists, and each slot must pass setChannel the list its box was filled from.
        pulseInputLists = inputLists.convertibleTo(QStringLiteral("°C"));
        openSelection(&record->pulse_trigger, m_hrmPulseTriggerChannelComboBox, inputLists);
        connect(m_hrmPulseTriggerChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &DeviceTransformationDialog::hrmPulseTriggerChannelIndexChanged);
        // The downstream and upstream boxes share one list and differ in the name pattern handed
        // to openSelection.
        openSelection(&record->downstream, m_hrmDownstreamChannelComboBox, pulseInputLists, downPattern);
        connect(m_hrmDownstreamChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &DeviceTransformationDialog::hrmDownstreamChannelIndexChanged);
        openSelection(&record->upstream, m_hrmUpstreamChannelComboBox, pulseInputLists, upPattern);
        connect(m_hrmUpstreamChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &DeviceTransformationDialog::hrmUpstreamChannelIndexChanged);
    }

    struct Field
    {
        QLineEdit *lineEdit;
        QString text;
        void (DeviceTransformationDialog::*slot)(QString const &);
    };
    auto number = [](double v) { return NumberField::text(v); };
    // These fields are doubles and go through NumberField::text, whereas the two ratio periods
    // further down are integers and use QString::number.
    const Field before[] = {
        {m_hrmProbeSpacingLineEdit, number(record->ProbeSpacing), &DeviceTransformationDialog::hrmProbeSpacingTextEdited},
        {m_hrmWoundDiameterLineEdit, number(record->WoundDiameter),
         &DeviceTransformationDialog::hrmWoundDiameterTextEdited},
        {m_hrmSapwoodFreshWeightLineEdit, number(record->SapwoodFreshWeight),
         &DeviceTransformationDialog::hrmSapwoodFreshWeightTextEdited},
        {m_hrmSapwoodDryWeightLineEdit, number(record->SapwoodDryWeight),
         &DeviceTransformationDialog::hrmSapwoodDryWeightTextEdited},
        {m_hrmSapwoodFreshVolumeLineEdit, number(record->SapwoodFreshVolume),
         &DeviceTransformationDialog::hrmSapwoodFreshVolumeTextEdited},
    };
    // QLineEdit emits textEdited for typing but not for setText, so filling a field after
    // connecting it does not send the formatted text back into the record.
    for (Field const &f : before) {
        connect(f.lineEdit, &QLineEdit::textEdited, this, f.slot);
        f.lineEdit->setText(f.text);
    }
    connect(m_hrmUserDefinedThermalDiffusivityCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::hrmThermalDiffusivityUserDefinedCheckBoxClicked);
    m_hrmUserDefinedThermalDiffusivityCheckBox->setChecked(record->ThermalDiffusivityUserDefined);
    // setChecked does not emit clicked, so the slot is called directly to bring the visibility of
    // the diffusivity row in line with the stored flag.
    hrmThermalDiffusivityUserDefinedCheckBoxClicked(record->ThermalDiffusivityUserDefined);
    const Field after[] = {
        {m_hrmThermalDiffusivityLineEdit, number(record->ThermalDiffusivity),
         &DeviceTransformationDialog::hrmThermalDiffusivityTextEdited},
        {m_hrmRatioPeriodStartLineEdit, QString::number(record->RatioPeriodStart),
         &DeviceTransformationDialog::hrmRatioPeriodStartTextEdited},
        {m_hrmRatioPeriodDurationLineEdit, QString::number(record->RatioPeriodDuration),
         &DeviceTransformationDialog::hrmRatioPeriodDurationTextEdited},
    };
    for (Field const &f : after) {
        connect(f.lineEdit, &QLineEdit::textEdited, this, f.slot);
        f.lineEdit->setText(f.text);
    }
}

void DeviceTransformationDialog::hrmPulseTriggerChannelIndexChanged(int index)
{
    if (DeviceTransformationHrm *record = hrm(deviceTransformation))
        setChannel(&record->pulse_trigger, index, inputLists);
}

// Serves both temperature boxes. It asks for the pulse model again on each change, because the
// same index means a temperature number with a model and a position in pulseInputLists without
// one.
void DeviceTransformationDialog::hrmTemperatureIndexChanged(bool downstream, int index)
{
    DeviceTransformationHrm *record = hrm(deviceTransformation);
    if (!record || !deviceTypeKnown())
        return;
    // Temperature numbers start at 1 and box positions at 0, so index 0 is stored as 1. This
    // reverses the lookup made in hrmGuiInit and relies on the names being listed in order from
    // T1.
    if (pulseModel(nullptr)) {
        (downstream ? record->DecompressionDownstreamTemperature : record->DecompressionUpstreamTemperature) =
            index + 1;
    } else {
        setChannel(downstream ? &record->downstream : &record->upstream, index, pulseInputLists);
    }
}

void DeviceTransformationDialog::hrmDownstreamChannelIndexChanged(int index) { hrmTemperatureIndexChanged(true, index); }
void DeviceTransformationDialog::hrmUpstreamChannelIndexChanged(int index) { hrmTemperatureIndexChanged(false, index); }

// Runs on a click and also once from hrmGuiInit. Hiding the row leaves ThermalDiffusivity in the
// record, so a value typed earlier is still there when the box is ticked again.
void DeviceTransformationDialog::hrmThermalDiffusivityUserDefinedCheckBoxClicked(bool flag)
{
    DeviceTransformationHrm *record = hrm(deviceTransformation);
    if (!record)
        return;
    record->ThermalDiffusivityUserDefined = flag;
    m_hrmThermalDiffusivityLabel->setVisible(flag);
    m_hrmThermalDiffusivityLineEdit->setVisible(flag);
    m_hrmThermalDiffusivityUnitLabel->setVisible(flag);
}

// Generates a textEdited slot that parses the text into one record field. The reader is given the
// field's address, so it has to suit the field's type: readDouble for the measurements, readInt
// for the two periods.
#define QUORVANE_HRM_FIELD(slot, field, read)                               \
    void DeviceTransformationDialog::slot(QString const &text)              \
    {                                                                       \
        if (DeviceTransformationHrm *record = hrm(deviceTransformation))    \
            read(text, &record->field);                                     \
    }

QUORVANE_HRM_FIELD(hrmProbeSpacingTextEdited, ProbeSpacing, readDouble)
QUORVANE_HRM_FIELD(hrmWoundDiameterTextEdited, WoundDiameter, readDouble)
QUORVANE_HRM_FIELD(hrmSapwoodFreshWeightTextEdited, SapwoodFreshWeight, readDouble)
QUORVANE_HRM_FIELD(hrmSapwoodDryWeightTextEdited, SapwoodDryWeight, readDouble)
QUORVANE_HRM_FIELD(hrmSapwoodFreshVolumeTextEdited, SapwoodFreshVolume, readDouble)
QUORVANE_HRM_FIELD(hrmThermalDiffusivityTextEdited, ThermalDiffusivity, readDouble)
QUORVANE_HRM_FIELD(hrmRatioPeriodStartTextEdited, RatioPeriodStart, readInt)
QUORVANE_HRM_FIELD(hrmRatioPeriodDurationTextEdited, RatioPeriodDuration, readInt)

#undef QUORVANE_HRM_FIELD

// Pulse compression page

void DeviceTransformationDialog::pulseCompressionGuiInit()
{
    DeviceTransformationPulseCompression *record = compression(deviceTransformation);
    if (!record)
        return;
    // The heat-ratio page assigns this same member, so it belongs to whichever page was
    // initialised last. The T1, T2 and T3 slots look their indexes up in it and depend on this
    // assignment.
    pulseInputLists = inputLists.convertibleTo(QStringLiteral("°C"));
    openSelection(&record->pulse_trigger, m_pulseCompressionPulseTriggerChannelComboBox, inputLists);
    connect(m_pulseCompressionPulseTriggerChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::pulseCompressionPulseTriggerChannelIndexChanged);
    struct Temperature
    {
        DeviceTransformationChannelSelection *selection;
        QComboBox *comboBox;
        void (DeviceTransformationDialog::*slot)(int);
    };
    const Temperature temperatures[] = {
        {&record->T1, m_pulseCompressionT1ChannelComboBox, &DeviceTransformationDialog::pulseCompressionT1ChannelIndexChanged},
        {&record->T2, m_pulseCompressionT2ChannelComboBox, &DeviceTransformationDialog::pulseCompressionT2ChannelIndexChanged},
        {&record->T3, m_pulseCompressionT3ChannelComboBox, &DeviceTransformationDialog::pulseCompressionT3ChannelIndexChanged},
    };
    for (Temperature const &t : temperatures) {
        // Each box is filled before its slot is connected, so index changes made while filling do
        // not reach the slots connected here.
        openSelection(t.selection, t.comboBox, pulseInputLists, downPattern);
        connect(t.comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, t.slot);
    }
    // Any count other than 2 is shown as three temperatures. The record's own count is not
    // rewritten until the check box is clicked.
    const bool three = record->NumTemperatures != 2;
    m_pulseCompressionT3ChannelCheckBox->setChecked(three);
    // Set explicitly because setChecked does not emit clicked and so would not run the slot that
    // enables the T3 box.
    m_pulseCompressionT3ChannelComboBox->setEnabled(three);
    connect(m_pulseCompressionT3ChannelCheckBox, &QCheckBox::clicked, this,
            &DeviceTransformationDialog::pulseCompressionT3ChannelCheckBoxClicked);
    m_pulseCompressionPulseModelIDLineEdit->setText(QString::number(record->PulseModelID));
    connect(m_pulseCompressionPulseModelIDLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseCompressionPulseModelIDTextEdited);
    m_pulseCompressionTargetDeviceID->setText(QString::number(record->TargetDeviceID));
    connect(m_pulseCompressionTargetDeviceID, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseCompressionTargetDeviceIDTextEdited);
}

void DeviceTransformationDialog::pulseCompressionPulseTriggerChannelIndexChanged(int index)
{
    if (DeviceTransformationPulseCompression *record = compression(deviceTransformation))
        setChannel(&record->pulse_trigger, index, inputLists);
}

void DeviceTransformationDialog::pulseCompressionT1ChannelIndexChanged(int index)
{
    if (DeviceTransformationPulseCompression *record = compression(deviceTransformation))
        setChannel(&record->T1, index, pulseInputLists);
}

void DeviceTransformationDialog::pulseCompressionT2ChannelIndexChanged(int index)
{
    if (DeviceTransformationPulseCompression *record = compression(deviceTransformation))
        setChannel(&record->T2, index, pulseInputLists);
}

void DeviceTransformationDialog::pulseCompressionT3ChannelIndexChanged(int index)
{
    if (DeviceTransformationPulseCompression *record = compression(deviceTransformation))
        setChannel(&record->T3, index, pulseInputLists);
}

void DeviceTransformationDialog::pulseCompressionT3ChannelCheckBoxClicked(bool flag)
{
    DeviceTransformationPulseCompression *record = compression(deviceTransformation);
    if (!record)
        return;
    // Only the count changes. The T3 selection stays in the record and in the disabled box, so
    // ticking the box again brings the earlier channel back into use.
    record->NumTemperatures = flag ? 3 : 2;
    m_pulseCompressionT3ChannelComboBox->setEnabled(flag);
}

void DeviceTransformationDialog::pulseCompressionPulseModelIDTextEdited(QString const &text)
{
    if (DeviceTransformationPulseCompression *record = compression(deviceTransformation))
        readInt(text, &record->PulseModelID);
}

void DeviceTransformationDialog::pulseCompressionTargetDeviceIDTextEdited(QString const &text)
{
    if (DeviceTransformationPulseCompression *record = compression(deviceTransformation))
        readInt(text, &record->TargetDeviceID);
}

// Pulse decompression page

void DeviceTransformationDialog::pulseDecompressionGuiInit()
{
    DeviceTransformationPulseDecompression *record = decompression(deviceTransformation);
    // With an unknown device type the method returns before connecting anything, so the page's
    // fields are neither filled nor tied to the record by this call.
    if (!record || !deviceTypeKnown())
        return;
    int model = 0;
    int temperatures = 0;
    // A detected model overwrites the stored model ID and temperature count as soon as the page
    // opens, without any user edit. If detection fails, the record keeps its earlier values while
    // both fields show the message instead of them.
    if (pulseModel(nullptr, &model, &temperatures)) {
        record->PulseModelID = model;
        record->NumTemperatures = temperatures;
        m_pulseDecompressionPulseModelIDLineEdit->setText(QString::number(model));
        m_pulseDecompressionNumTemperaturesLineEdit->setText(QString::number(temperatures));
    } else {
        m_pulseDecompressionPulseModelIDLineEdit->setText(tr("Failed to autodetect"));
        m_pulseDecompressionNumTemperaturesLineEdit->setText(tr("Failed to autodetect"));
    }
    m_pulseDecompressionTargetDeviceID->setText(QString::number(record->TargetDeviceID));
    connect(m_pulseDecompressionTargetDeviceID, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseDecompressionTargetDeviceIDTextEdited);
    m_pulseDecompressionHeaterTimingLineEdit->setText(record->HeaterTiming);
    connect(m_pulseDecompressionHeaterTimingLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseDecompressionHeaterTimingTextEdited);
    showDouble(m_pulseDecompressionHeaterCurrentLineEdit, record->HeaterCurrent);
    connect(m_pulseDecompressionHeaterCurrentLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseDecompressionHeaterCurrentTextEdited);
    showDouble(m_pulseDecompressionHeaterVoltageLineEdit, record->HeaterVoltage);
    connect(m_pulseDecompressionHeaterVoltageLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseDecompressionHeaterVoltageTextEdited);
    m_pulseDecompressionMeasurementTimingLineEdit->setText(record->MeasurementTiming);
    connect(m_pulseDecompressionMeasurementTimingLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::pulseDecompressionMeasurementTimingTextEdited);
}

void DeviceTransformationDialog::pulseDecompressionTargetDeviceIDTextEdited(QString const &text)
{
    if (DeviceTransformationPulseDecompression *record = decompression(deviceTransformation))
        readInt(text, &record->TargetDeviceID);
}

// The timing text is stored exactly as typed on every keystroke, with no parsing here, so the
// record can hold a half-finished entry. The measurement timing is handled the same way.
void DeviceTransformationDialog::pulseDecompressionHeaterTimingTextEdited(QString const &text)
{
    if (DeviceTransformationPulseDecompression *record = decompression(deviceTransformation))
        record->HeaterTiming = text;
}

void DeviceTransformationDialog::pulseDecompressionHeaterCurrentTextEdited(QString const &text)
{
    if (DeviceTransformationPulseDecompression *record = decompression(deviceTransformation))
        readDouble(text, &record->HeaterCurrent);
}

void DeviceTransformationDialog::pulseDecompressionHeaterVoltageTextEdited(QString const &text)
{
    if (DeviceTransformationPulseDecompression *record = decompression(deviceTransformation))
        readDouble(text, &record->HeaterVoltage);
}

void DeviceTransformationDialog::pulseDecompressionMeasurementTimingTextEdited(QString const &text)
{
    if (DeviceTransformationPulseDecompression *record = decompression(deviceTransformation))
        record->MeasurementTiming = text;
}
