/*
 * Turns the stored curve descriptions of a graph tile into XML elements and back. The base class
 * holds the look of a curve and its common attributes, while the derived classes add the ids that
 * name the data source. To load, create() picks the class from the element name and that object's
 * parseElement() then fills in the fields; to save, stream() writes the common attributes first
 * and the kind's own after them. The table of element names ties both directions together and is
 * indexed by the curve's Type.
 */
#include "dashboarditemgraphcurve.h"

#include "xmlvalue.h"

namespace {

// The kinds in the order of their Type values.
const char *const kElementNames[] = {
    "DashboardItemGraphCurveDeviceChannel",
    "DashboardItemGraphCurveDeviceTransformationChannel",
    "DashboardItemGraphCurveModelSimulation",
    "DashboardItemGraphCurveModelCalibrationOptimizerVariable",
    "DashboardItemGraphCurveModelCalibrationObjectiveValue",
};
constexpr int kKindCount = int(sizeof(kElementNames) / sizeof(kElementNames[0]));
// The table is indexed by Type, so a kind added without a name stops the build here instead of
// reading past the array. Only the count is checked: the order of the names has to be kept by
// hand.
static_assert(kKindCount == ValueKinds::kindCount, "one element name per value kind");

// Indexes the table without a range check, so it is meant for the enum constants; elementName() is
// the way in for an arbitrary int.
bool isElement(QString const &name, DashboardItemGraphCurve::Type type)
{
    return name == QLatin1String(kElementNames[type]);
}

// QColor::name() gives only "#rrggbb", so the alpha needs an attribute of its own. The initial
// fill colour, for example, is written as "#000000" with an alpha of 128.
void addColor(XmlLine &line, const char *name, const char *alphaName, QColor const &color)
{
    line.add(name, color.name()).add(alphaName, color.alpha());
}

// A colour name replaces the whole colour, alpha included; the alpha
// attribute read after it then sets the alpha alone.
void readColor(QXmlStreamAttributes const &attributes, const char *name, const char *alphaName,
               QColor &color)
{
    QString text;
    if (XmlValue::read(attributes, name, text))
        color = QColor(text);
    // Clamped because QColor takes alphas from 0 to 255 only: a stored 300 becomes 255 and -5
    // becomes 0.
    int alpha = 0;
    if (XmlValue::read(attributes, alphaName, alpha))
        color.setAlpha(qBound(0, alpha, 255));
}

} // namespace

DashboardItemGraphCurve::DashboardItemGraphCurve(int graphId, int id)
    : GraphId(graphId)
    , Id(id)
{
    // Inside this constructor the base init() runs, whatever class is being built. The derived
    // constructor calls its own init() afterwards, which puts the right CurveType in place.
    init();
}

DashboardItemGraphCurve::~DashboardItemGraphCurve() = default;

// Resets everything but GraphId and Id. The method is not virtual, and the derived init() methods
// hide it without calling it, so calling init() on a derived type resets the kind and the source
// ids but leaves title, colours and line settings alone.
void DashboardItemGraphCurve::init()
{
    CurveType = DeviceChannel;
    Title.clear();
    Unit.clear();
    DisplayUnit.clear();
    Visible = true;
    YAxisIndex = 0;
    LineWidth = 1;
    // The two Restore values are neither written by streamBase() nor read by parseBase(), so a
    // freshly loaded description has 1 in both, whatever its stored width and symbol.
    LineWidthRestore = 1;
    LineColor = QColor(0, 0, 255, 255);
    SymbolType = 0;
    SymbolTypeRestore = 1;
    SymbolSize = 5;
    SymbolColor = QColor(255, 0, 0, 255);
    Fill = false;
    FillBaseline = 0.0;
    FillColor = QColor(0, 0, 0, 128);
    AntiAlias = true;
}

// Takes a plain int and checks it before indexing: with five names, 0 to 4 give a name, while -1
// and 5 give an empty string.
QString DashboardItemGraphCurve::elementName(int curveType)
{
    if (curveType < 0 || curveType >= kKindCount)
        return QString();
    return QLatin1String(kElementNames[curveType]);
}

// Only the class is chosen here; the attributes are not read, so the fields hold their initial
// values until parseElement() is called with the same element name. A new kind needs its own
// branch here, which the check on the name table cannot enforce.
DashboardItemGraphCurve *DashboardItemGraphCurve::create(QString const &elementName, int graphId,
                                                         int id)
{
    if (isElement(elementName, DeviceChannel))
        return new DashboardItemGraphCurveDeviceChannel(graphId, id);
    if (isElement(elementName, DeviceTransformationChannel))
        return new DashboardItemGraphCurveDeviceTransformationChannel(graphId, id);
    if (isElement(elementName, ModelSimulation))
        return new DashboardItemGraphCurveModelSimulation(graphId, id);
    if (isElement(elementName, ModelCalibrationOptimizerVariable))
        return new DashboardItemGraphCurveModelCalibrationOptimizerVariable(graphId, id);
    if (isElement(elementName, ModelCalibrationObjectiveValue))
        return new DashboardItemGraphCurveModelCalibrationObjectiveValue(graphId, id);
    return nullptr;
}

// CurveType is not among the attributes because the element name already carries it.
void DashboardItemGraphCurve::streamBase(XmlLine &line) const
{
    line.add("GraphId", GraphId)
        .add("Id", Id)
        .add("Title", Title)
        .add("Unit", Unit)
        .add("DisplayUnit", DisplayUnit)
        .add("Visible", Visible)
        .add("YAxisIndex", YAxisIndex)
        .add("LineWidth", LineWidth);
    addColor(line, "LineColor", "LineColorAlpha", LineColor);
    line.add("SymbolType", SymbolType).add("SymbolSize", SymbolSize);
    addColor(line, "SymbolColor", "SymbolColorAlpha", SymbolColor);
    line.add("Fill", Fill).add("FillBaseline", FillBaseline);
    addColor(line, "FillColor", "FillColorAlpha", FillColor);
    line.add("AntiAlias", AntiAlias);
}

// Attributes are asked for by name and the results of the reads are ignored, so a missing one does
// not make parsing fail.
void DashboardItemGraphCurve::parseBase(QXmlStreamAttributes const &attributes)
{
    // Stored ids take the place of those given to the constructor, so a caller that wants other
    // ids has to set them after parsing.
    XmlValue::read(attributes, "GraphId", GraphId);
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Title", Title);
    XmlValue::read(attributes, "Unit", Unit);
    XmlValue::read(attributes, "DisplayUnit", DisplayUnit);
    XmlValue::read(attributes, "Visible", Visible);
    XmlValue::read(attributes, "YAxisIndex", YAxisIndex);
    XmlValue::read(attributes, "LineWidth", LineWidth);
    readColor(attributes, "LineColor", "LineColorAlpha", LineColor);
    XmlValue::read(attributes, "SymbolType", SymbolType);
    XmlValue::read(attributes, "SymbolSize", SymbolSize);
    readColor(attributes, "SymbolColor", "SymbolColorAlpha", SymbolColor);
    XmlValue::read(attributes, "Fill", Fill);
    XmlValue::read(attributes, "FillBaseline", FillBaseline);
    readColor(attributes, "FillColor", "FillColorAlpha", FillColor);
    XmlValue::read(attributes, "AntiAlias", AntiAlias);
}

// All data sit in the attributes, so the closing tag follows on the next line with no children
// between. The line must be complete before it is passed in.
QString DashboardItemGraphCurve::element(XmlLine const &line)
{
    return line.open() + QLatin1Char('\n') + line.end() + QLatin1Char('\n');
}

// Device channel

DashboardItemGraphCurveDeviceChannel::DashboardItemGraphCurveDeviceChannel(int graphId, int id)
    : DashboardItemGraphCurve(graphId, id)
{
    init();
}

DashboardItemGraphCurveDeviceChannel::~DashboardItemGraphCurveDeviceChannel() = default;

// Both ids stay at -1 until parseElement() or a caller assigns them.
void DashboardItemGraphCurveDeviceChannel::init()
{
    CurveType = DeviceChannel;
    DeviceId = -1;
    DeviceChannelId = -1;
}

// The element name comes from the class's own constant and not from CurveType, so changing that
// public field does not alter what is written.
QString DashboardItemGraphCurveDeviceChannel::stream()
{
    XmlLine line(kElementNames[DeviceChannel]);
    streamBase(line);
    line.add("DeviceId", DeviceId).add("DeviceChannelId", DeviceChannelId);
    return element(line);
}

// An element of another name is skipped with true and leaves the fields untouched. The result
// therefore does not tell whether the element was this curve's.
bool DashboardItemGraphCurveDeviceChannel::parseElement(QString name,
                                                        QXmlStreamAttributes attributes)
{
    if (!isElement(name, DeviceChannel))
        return true;
    parseBase(attributes);
    XmlValue::read(attributes, "DeviceId", DeviceId);
    XmlValue::read(attributes, "DeviceChannelId", DeviceChannelId);
    return true;
}

// Derived channel

DashboardItemGraphCurveDeviceTransformationChannel::DashboardItemGraphCurveDeviceTransformationChannel(
    int graphId, int id)
    : DashboardItemGraphCurve(graphId, id)
{
    init();
}

DashboardItemGraphCurveDeviceTransformationChannel::~DashboardItemGraphCurveDeviceTransformationChannel() =
    default;

// A derived channel needs three ids, since the transformation stands between the device and the
// channel.
void DashboardItemGraphCurveDeviceTransformationChannel::init()
{
    CurveType = DeviceTransformationChannel;
    DeviceId = -1;
    DeviceTransformationId = -1;
    DeviceTransformationChannelId = -1;
}

QString DashboardItemGraphCurveDeviceTransformationChannel::stream()
{
    XmlLine line(kElementNames[DeviceTransformationChannel]);
    streamBase(line);
    line.add("DeviceId", DeviceId)
        .add("DeviceTransformationId", DeviceTransformationId)
        .add("DeviceTransformationChannelId", DeviceTransformationChannelId);
    return element(line);
}

// The name is checked before parseBase(), so a foreign element cannot overwrite even the common
// fields.
bool DashboardItemGraphCurveDeviceTransformationChannel::parseElement(QString name,
                                                                      QXmlStreamAttributes attributes)
{
    if (!isElement(name, DeviceTransformationChannel))
        return true;
    parseBase(attributes);
    XmlValue::read(attributes, "DeviceId", DeviceId);
    XmlValue::read(attributes, "DeviceTransformationId", DeviceTransformationId);
    XmlValue::read(attributes, "DeviceTransformationChannelId", DeviceTransformationChannelId);
    return true;
}

// Model simulation quantity

DashboardItemGraphCurveModelSimulation::DashboardItemGraphCurveModelSimulation(int graphId, int id)
    : DashboardItemGraphCurve(graphId, id)
{
    init();
}

DashboardItemGraphCurveModelSimulation::~DashboardItemGraphCurveModelSimulation() = default;

// Besides the ids, the text naming the kind of quantity is emptied, so no earlier source remains
// after a reset.
void DashboardItemGraphCurveModelSimulation::init()
{
    CurveType = ModelSimulation;
    SetupModelId = -1;
    QuantityType.clear();
    QuantityId = -1;
}

QString DashboardItemGraphCurveModelSimulation::stream()
{
    XmlLine line(kElementNames[ModelSimulation]);
    streamBase(line);
    // Escaped like every other text: a quote in it would end the attribute.
    line.add("SetupModelId", SetupModelId)
        .add("QuantityType", QuantityType)
        .add("QuantityId", QuantityId);
    return element(line);
}

// QuantityType is taken as it stands, without comparing it with the known quantity names.
bool DashboardItemGraphCurveModelSimulation::parseElement(QString name,
                                                          QXmlStreamAttributes attributes)
{
    if (!isElement(name, ModelSimulation))
        return true;
    parseBase(attributes);
    XmlValue::read(attributes, "SetupModelId", SetupModelId);
    XmlValue::read(attributes, "QuantityType", QuantityType);
    XmlValue::read(attributes, "QuantityId", QuantityId);
    return true;
}

// Calibration optimizer variable

DashboardItemGraphCurveModelCalibrationOptimizerVariable::
    DashboardItemGraphCurveModelCalibrationOptimizerVariable(int graphId, int id)
    : DashboardItemGraphCurve(graphId, id)
{
    init();
}

DashboardItemGraphCurveModelCalibrationOptimizerVariable::
    ~DashboardItemGraphCurveModelCalibrationOptimizerVariable() = default;

// Replaces the kind set by the base constructor; dataSourceText() in the settings dialog casts by
// CurveType, so it has to match the class.
void DashboardItemGraphCurveModelCalibrationOptimizerVariable::init()
{
    CurveType = ModelCalibrationOptimizerVariable;
    SetupModelId = -1;
    OptimizerVariableId = -1;
}

QString DashboardItemGraphCurveModelCalibrationOptimizerVariable::stream()
{
    XmlLine line(kElementNames[ModelCalibrationOptimizerVariable]);
    streamBase(line);
    line.add("SetupModelId", SetupModelId).add("OptimizerVariableId", OptimizerVariableId);
    return element(line);
}

// Follows the same rule as the other kinds: true for a foreign element, with nothing changed.
bool DashboardItemGraphCurveModelCalibrationOptimizerVariable::parseElement(
    QString name, QXmlStreamAttributes attributes)
{
    if (!isElement(name, ModelCalibrationOptimizerVariable))
        return true;
    parseBase(attributes);
    XmlValue::read(attributes, "SetupModelId", SetupModelId);
    XmlValue::read(attributes, "OptimizerVariableId", OptimizerVariableId);
    return true;
}

// Calibration objective values

DashboardItemGraphCurveModelCalibrationObjectiveValue::
    DashboardItemGraphCurveModelCalibrationObjectiveValue(int graphId, int id)
    : DashboardItemGraphCurve(graphId, id)
{
    init();
}

DashboardItemGraphCurveModelCalibrationObjectiveValue::
    ~DashboardItemGraphCurveModelCalibrationObjectiveValue() = default;

// The model id is the whole source here, as this kind stores no id for a single quantity.
void DashboardItemGraphCurveModelCalibrationObjectiveValue::init()
{
    CurveType = ModelCalibrationObjectiveValue;
    SetupModelId = -1;
}

QString DashboardItemGraphCurveModelCalibrationObjectiveValue::stream()
{
    XmlLine line(kElementNames[ModelCalibrationObjectiveValue]);
    streamBase(line);
    line.add("SetupModelId", SetupModelId);
    return element(line);
}

// After the common attributes only SetupModelId remains to be read.
bool DashboardItemGraphCurveModelCalibrationObjectiveValue::parseElement(
    QString name, QXmlStreamAttributes attributes)
{
    if (!isElement(name, ModelCalibrationObjectiveValue))
        return true;
    parseBase(attributes);
    XmlValue::read(attributes, "SetupModelId", SetupModelId);
    return true;
}
