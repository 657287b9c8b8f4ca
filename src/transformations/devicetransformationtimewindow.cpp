/*
 * Holds the settings of transformations that work over a time window, and builds the integrating
 * kind on them. Each level adds to the one below: init() calls the base version first, the field
 * table extends the base table, and the tool tip appends to the window text. A further kind with
 * settings of its own has to override stream() and parseElement() to pass its longer table.
 */
#include "devicetransformationtimewindow.h"

DeviceTransformationTimeWindow::DeviceTransformationTimeWindow(DeviceTransformationKind kind,
                                                               int id, int deviceId,
                                                               int deviceTransformationTypeId,
                                                               int sortOrder)
    : DeviceTransformationSingleChannel(kind, id, deviceId, deviceTransformationTypeId, sortOrder)
{
    // Runs this class's init() even when a derived record is being built, so a derived class has
    // to call its own from its own constructor.
    init();
}

DeviceTransformationTimeWindow::~DeviceTransformationTimeWindow() = default;

void DeviceTransformationTimeWindow::init()
{
    DeviceTransformationSingleChannel::init();
    TimeWindowSize = 1;
    // Together with the size this makes a new record show "Time window: 1 d".
    TimeWindowUnit = QStringLiteral("d");
}

XmlFields<DeviceTransformationTimeWindow> const &DeviceTransformationTimeWindow::timeWindowFields()
{
    using R = DeviceTransformationTimeWindow;
    static const XmlFields<R> table = withInput<R>(
        {{"TimeWindowSize", &R::TimeWindowSize}, {"TimeWindowUnit", &R::TimeWindowUnit}});
    return table;
}

QString DeviceTransformationTimeWindow::timeWindowToolTip()
{
    // The unit code as held: a quarter of an hour shows as "15 min".
    return toolTipFrame()
        + toolTipLine(QLatin1String("Time window: ") + QString::number(TimeWindowSize)
                      + QLatin1Char(' ') + TimeWindowUnit);
}

QString DeviceTransformationTimeWindow::stream()
{
    return streamElement(timeWindowFields());
}

bool DeviceTransformationTimeWindow::parseElement(QString name, QXmlStreamAttributes attributes)
{
    parseKind(name, attributes, timeWindowFields());
    return true;
}

QString DeviceTransformationTimeWindow::toolTip()
{
    // The text comes from a separate method so that a derived tool tip can start from it and add
    // lines.
    return timeWindowToolTip();
}

DeviceTransformationIntegrate::DeviceTransformationIntegrate()
    : DeviceTransformationIntegrate(0, 0, 0, 0)
{
}

DeviceTransformationIntegrate::DeviceTransformationIntegrate(int id, int deviceId,
                                                             int deviceTransformationTypeId,
                                                             int sortOrder)
    : DeviceTransformationTimeWindow(DeviceTransformationKind::Integrate, id, deviceId,
                                     deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationIntegrate::init()
{
    // The base call resets the input and the window; without it a reused record would keep its old
    // ones.
    DeviceTransformationTimeWindow::init();
    AllowNegativeContributions = false;
}

XmlFields<DeviceTransformationIntegrate> const &DeviceTransformationIntegrate::integrateFields()
{
    using R = DeviceTransformationIntegrate;
    // Starts from the window table and adds one entry, so a field added to the window settings
    // reaches this kind as well.
    static const XmlFields<R> table(
        timeWindowFields(), {{"AllowNegativeContributions", &R::AllowNegativeContributions}});
    return table;
}

QString DeviceTransformationIntegrate::stream()
{
    return streamElement(integrateFields());
}

bool DeviceTransformationIntegrate::parseElement(QString name, QXmlStreamAttributes attributes)
{
    parseKind(name, attributes, integrateFields());
    return true;
}

QString DeviceTransformationIntegrate::toolTip()
{
    // A new record shows the window line followed by "Allow negative contributions: No".
    return timeWindowToolTip()
        + toolTipLine(QLatin1String("Allow negative contributions: ")
                      + (AllowNegativeContributions ? QLatin1String("Yes") : QLatin1String("No")));
}
