// The seven time-window pages: one implementation over a table.
#include "devicetransformationdialog.h"

#include "devicetransformationtimewindow.h"
#include "unit.h"

namespace {

// Drives all the time-window pages from a table whose rows name a kind, its widgets and its slots.
// The small per-kind slots generated at the end pass their kind to a shared method, which finds
// the row and works on the record through its base class. That lookup also checks that the current
// transformation is of the given kind, and the casts to record types depend on it. Unit boxes show
// translated names while the record keeps short codes, paired here. Integration adds a check box
// and an output unit worked out from its input channel.
struct UnitItem
{
    const char *text;
    const char *code;
};

// Order matters, because a page shows this list from its firstUnit to the end and box positions
// are offsets from there. Inserting an entry before "weeks" would shift the page that starts at 2.
// Codes are case-sensitive: "M" is months and "min" is minutes.
const UnitItem allUnits[] = {{"years", "y"}, {"months", "M"}, {"weeks", "w"},
                             {"days", "d"},  {"hours", "h"},  {"minutes", "min"}};

} // namespace

// Holds pointers to members instead of widget pointers, so one static table serves every dialog
// instance. A widget is reached by applying the member pointer to this.
struct DeviceTransformationDialog::TimeWindowPage
{
    DeviceTransformationKind kind;
    QComboBox *Ui::DeviceTransformationDialog::*channel;
    QSpinBox *Ui::DeviceTransformationDialog::*size;
    QComboBox *Ui::DeviceTransformationDialog::*unit;
    int firstUnit;  // position in allUnits of the page's first item
    void (DeviceTransformationDialog::*channelSlot)(int);
    void (DeviceTransformationDialog::*sizeSlot)(int);
    void (DeviceTransformationDialog::*unitSlot)(int);
};

// Returns null for a kind that has no row. The rows are static, so the returned pointer stays
// valid after the call.
DeviceTransformationDialog::TimeWindowPage const *DeviceTransformationDialog::timeWindowPage(int kindId)
{
    using D = DeviceTransformationDialog;
    using U = Ui::DeviceTransformationDialog;
    // The moving average starts at position 2 and so offers weeks, days, hours and minutes. The
    // other rows start at 0 and offer all six units.
    static const TimeWindowPage pages[] = {
        {DeviceTransformationKind::Average, &U::m_averageChannelComboBox, &U::m_averageTimeWindowSizeSpinBox,
         &U::m_averageTimeWindowUnitComboBox, 0, &D::averageChannelIndexChanged,
         &D::averageTimeWindowSizeValueChanged, &D::averageTimeWindowUnitIndexChanged},
        {DeviceTransformationKind::MovingAverage, &U::m_movingAverageChannelComboBox,
         &U::m_movingAverageTimeWindowSizeSpinBox, &U::m_movingAverageTimeWindowUnitComboBox, 2,
         &D::movingAverageChannelIndexChanged, &D::movingAverageTimeWindowSizeValueChanged,
         &D::movingAverageTimeWindowUnitIndexChanged},
        {DeviceTransformationKind::Sum, &U::m_sumChannelComboBox, &U::m_sumTimeWindowSizeSpinBox,
         &U::m_sumTimeWindowUnitComboBox, 0, &D::sumChannelIndexChanged, &D::sumTimeWindowSizeValueChanged,
         &D::sumTimeWindowUnitIndexChanged},
        {DeviceTransformationKind::Cumulate, &U::m_cumulateChannelComboBox, &U::m_cumulateTimeWindowSizeSpinBox,
         &U::m_cumulateTimeWindowUnitComboBox, 0, &D::cumulateChannelIndexChanged,
         &D::cumulateTimeWindowSizeValueChanged, &D::cumulateTimeWindowUnitIndexChanged},
        {DeviceTransformationKind::Minimum, &U::m_minimumChannelComboBox, &U::m_minimumTimeWindowSizeSpinBox,
         &U::m_minimumTimeWindowUnitComboBox, 0, &D::minimumChannelIndexChanged,
         &D::minimumTimeWindowSizeValueChanged, &D::minimumTimeWindowUnitIndexChanged},
        {DeviceTransformationKind::Maximum, &U::m_maximumChannelComboBox, &U::m_maximumTimeWindowSizeSpinBox,
         &U::m_maximumTimeWindowUnitComboBox, 0, &D::maximumChannelIndexChanged,
         &D::maximumTimeWindowSizeValueChanged, &D::maximumTimeWindowUnitIndexChanged},
        {DeviceTransformationKind::Integrate, &U::m_integrateChannelComboBox, &U::m_integrateTimeWindowSizeSpinBox,
         &U::m_integrateTimeWindowUnitComboBox, 0, &D::integrateChannelIndexChanged,
         &D::integrateTimeWindowSizeValueChanged, &D::integrateTimeWindowUnitIndexChanged},
    };
    for (TimeWindowPage const &page : pages)
        if (int(page.kind) == kindId)
            return &page;
    return nullptr;
}

// A non-null result guarantees that a transformation is set and has exactly this kind, which is
// what lets callers cast it without a further check. A kind that has a row but is not the current
// one gives null.
DeviceTransformationDialog::TimeWindowPage const *DeviceTransformationDialog::currentTimeWindowPage(int kindId)
{
    if (!deviceTransformation || int(deviceTransformation->kind()) != kindId)
        return nullptr;
    return timeWindowPage(kindId);
}

void DeviceTransformationDialog::timeWindowGuiInit(int kindId)
{
    TimeWindowPage const *page = currentTimeWindowPage(kindId);
    if (!page)
        return;
    // Valid only while every kind in the table derives from DeviceTransformationTimeWindow, so a
    // new row must keep to that.
    auto *record = static_cast<DeviceTransformationTimeWindow *>(deviceTransformation);
    QComboBox *channelCombo = this->*(page->channel);
    QSpinBox *sizeBox = this->*(page->size);
    QComboBox *unitCombo = this->*(page->unit);

    openSingleInput(record, channelCombo);
    connect(channelCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, page->channelSlot);
    // The channel box was filled before its slot was connected, so the output unit has to be
    // worked out here once for the initial channel.
    if (page->kind == DeviceTransformationKind::Integrate)
        integrateUpdateTransformationChannelUnit();

    // A stored size outside the box's range stays stored until it is edited.
    {
        // QSpinBox clamps setValue to its range and reports the result through valueChanged.
        // Blocking the signal keeps a clamped number from reaching a size slot that is already
        // connected.
        QSignalBlocker blocker(sizeBox);
        sizeBox->setValue(record->TimeWindowSize);
    }
    connect(sizeBox, qOverload<int>(&QSpinBox::valueChanged), this, page->sizeSlot);

    {
        // Refilling moves the current index, first to -1 and then to 0 with the first item.
        // Unblocked, those steps could reach a connected unit slot and replace the stored code.
        QSignalBlocker blocker(unitCombo);
        unitCombo->clear();
        for (int i = page->firstUnit; i < int(sizeof(allUnits) / sizeof(allUnits[0])); ++i)
            unitCombo->addItem(tr(allUnits[i].text));
        // Subtracting firstUnit turns a table position into a box position: on the moving average
        // page "d" is entry 3 and becomes item 1. A code that matches no entry leaves the first
        // item showing and the record unchanged.
        for (int i = page->firstUnit; i < int(sizeof(allUnits) / sizeof(allUnits[0])); ++i)
            if (record->TimeWindowUnit == QLatin1String(allUnits[i].code))
                unitCombo->setCurrentIndex(i - page->firstUnit);
    }
    connect(unitCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, page->unitSlot);

    if (page->kind == DeviceTransformationKind::Integrate) {
        auto *integrate = static_cast<DeviceTransformationIntegrate *>(record);
        connect(m_integrateAllowNegativeContributionsCheckBox, &QCheckBox::clicked, this,
                &DeviceTransformationDialog::integrateAllowNegativeContributionsCheckBoxClicked);
        m_integrateAllowNegativeContributionsCheckBox->setChecked(integrate->AllowNegativeContributions);
    }
}

void DeviceTransformationDialog::timeWindowChannelIndexChanged(int kindId, int index)
{
    TimeWindowPage const *page = currentTimeWindowPage(kindId);
    if (!page)
        return;
    // The channel is stored before the unit is recomputed, because the recomputation returns early
    // when the transformation has no channel 0.
    setChannel(static_cast<DeviceTransformationSingleChannel *>(deviceTransformation), index);
    if (page->kind == DeviceTransformationKind::Integrate)
        integrateUpdateTransformationChannelUnit();
}

void DeviceTransformationDialog::timeWindowSizeValueChanged(int kindId, int value)
{
    if (currentTimeWindowPage(kindId))
        static_cast<DeviceTransformationTimeWindow *>(deviceTransformation)->TimeWindowSize = value;
}

void DeviceTransformationDialog::timeWindowUnitIndexChanged(int kindId)
{
    TimeWindowPage const *page = currentTimeWindowPage(kindId);
    if (!page)
        return;
    // Matches on the shown text, not the index, so firstUnit needs no adding back. It works
    // because the box was filled through the same tr() calls; text that matches no entry leaves
    // the stored code alone.
    const QString text = (this->*(page->unit))->currentText();
    for (int i = page->firstUnit; i < int(sizeof(allUnits) / sizeof(allUnits[0])); ++i)
        if (text == tr(allUnits[i].text))
            static_cast<DeviceTransformationTimeWindow *>(deviceTransformation)->TimeWindowUnit =
                QLatin1String(allUnits[i].code);
    if (page->kind == DeviceTransformationKind::Integrate)
        integrateUpdateTransformationChannelUnit();
}

void DeviceTransformationDialog::integrateAllowNegativeContributionsCheckBoxClicked(bool flag)
{
    if (currentTimeWindowPage(int(DeviceTransformationKind::Integrate)))
        static_cast<DeviceTransformationIntegrate *>(deviceTransformation)->AllowNegativeContributions = flag;
}

// Sets the output unit to the input unit multiplied by a time unit, as integrating over time
// requires. If there is no output to set or the selected channel's unit is not found, the present
// output unit stays.
void DeviceTransformationDialog::integrateUpdateTransformationChannelUnit()
{
    if (!currentTimeWindowPage(int(DeviceTransformationKind::Integrate)) || !deviceTransformation->channel(0))
        return;
    bool found = false;
    const QString input = unitAt(m_integrateChannelComboBox->currentIndex(), &found);
    if (!found)
        return;
    // An input without a unit integrates to plain seconds.
    QString composed = QStringLiteral("s");
    if (!input.isEmpty()) {
        Unit unit;
        unit.setText(input);
        QString time;
        // The first time symbol found in the input unit is reused as the multiplier, so that time
        // parts can cancel. With an "h" component, "mm.h-1" is composed as "mm.h-1.h", while
        // "W.m-2" has no time part and becomes "W.m-2.s".
        for (UnitComponent const &component : qAsConst(unit.m_components)) {
            QString const &symbol = component.m_symbol;
            if (symbol == QLatin1String("s") || symbol == QLatin1String("min") || symbol == QLatin1String("h") ||
                symbol == QLatin1String("d")) {
                time = symbol;
                break;
            }
        }
        composed = input + QStringLiteral(".") + (time.isEmpty() ? QStringLiteral("s") : time);
    }
    Unit output;
    output.setText(composed);
    // The composed text may name the same time unit twice, so it is simplified before being stored
    // as the output unit.
    output.simplify();
    setOutputUnit(0, output.text());
}

// The kinds' own slots.
#define QUORVANE_TIME_WINDOW_SLOTS(prefix, kind)                                                                \
    void DeviceTransformationDialog::prefix##GuiInit() { timeWindowGuiInit(int(DeviceTransformationKind::kind)); } \
    void DeviceTransformationDialog::prefix##ChannelIndexChanged(int index)                                    \
    {                                                                                                           \
        timeWindowChannelIndexChanged(int(DeviceTransformationKind::kind), index);                              \
    }                                                                                                           \
    void DeviceTransformationDialog::prefix##TimeWindowSizeValueChanged(int value)                             \
    {                                                                                                           \
        timeWindowSizeValueChanged(int(DeviceTransformationKind::kind), value);                                 \
    }                                                                                                           \
    void DeviceTransformationDialog::prefix##TimeWindowUnitIndexChanged(int)                                   \
    {                                                                                                           \
        timeWindowUnitIndexChanged(int(DeviceTransformationKind::kind));                                        \
    }

// Each line defines four members: the page's GuiInit and its channel, size and unit slots. The
// prefix must produce the names used in the pages table, and the second argument must be the kind
// of that same row, or the slots would find no current page and do nothing.
QUORVANE_TIME_WINDOW_SLOTS(average, Average)
QUORVANE_TIME_WINDOW_SLOTS(movingAverage, MovingAverage)
QUORVANE_TIME_WINDOW_SLOTS(sum, Sum)
QUORVANE_TIME_WINDOW_SLOTS(cumulate, Cumulate)
QUORVANE_TIME_WINDOW_SLOTS(minimum, Minimum)
QUORVANE_TIME_WINDOW_SLOTS(maximum, Maximum)
QUORVANE_TIME_WINDOW_SLOTS(integrate, Integrate)

#undef QUORVANE_TIME_WINDOW_SLOTS
