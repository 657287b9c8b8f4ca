/*
 * Handles two single-input kinds, one with an equation text and one with a shift in seconds. In
 * both, a constructor runs init() for the defaults, and stream and parseElement share one static
 * field table, so a setting is written and read under the same name. The tool tips differ: the
 * equation describes its input channel, and the time shift builds its whole text itself.
 */
#include "devicetransformationequation.h"

DeviceTransformationEquation::DeviceTransformationEquation()
    : DeviceTransformationEquation(0, 0, 0, 0)
{
}

DeviceTransformationEquation::DeviceTransformationEquation(int id, int deviceId,
                                                           int deviceTransformationTypeId,
                                                           int sortOrder)
    : DeviceTransformationSingleChannel(DeviceTransformationKind::Equation, id, deviceId,
                                        deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationEquation::init()
{
    // The common part comes first; the equation is then left empty until parsing or the caller
    // fills it.
    DeviceTransformationSingleChannel::init();
    Equation.clear();
}

XmlFields<DeviceTransformationEquation> const &DeviceTransformationEquation::fields()
{
    using R = DeviceTransformationEquation;
    static const XmlFields<R> table = withInput<R>({{"Equation", &R::Equation}});
    return table;
}

QString DeviceTransformationEquation::stream()
{
    return streamElement(fields());
}

bool DeviceTransformationEquation::parseElement(QString name, QXmlStreamAttributes xml)
{
    // The result of parsing is not passed on: the method returns true for any element name.
    parseKind(name, xml, fields());
    return true;
}

QString DeviceTransformationEquation::toolTip()
{
    QString input;
    // The channel type decides which ids identify the input. Type 0 is a device channel, named by
    // two ids; type 1 is a channel of another transformation and needs three. Device 5,
    // transformation 7 and channel 2 give "DID 5 DTID 7 DTCID 2".
    switch (ChannelType) {
    case 0:
        input = QStringLiteral("DID %1 CID %2").arg(ChannelDeviceId).arg(ChannelDeviceChannelId);
        break;
    case 1:
        input = QStringLiteral("DID %1 DTID %2 DTCID %3")
                    .arg(ChannelDeviceId)
                    .arg(ChannelDeviceTransformationId)
                    .arg(ChannelDeviceTransformationChannelId);
        break;
    // Any other type still gives a readable line, and no ids are shown for it.
    default:
        input = QStringLiteral("Unknown channel type");
        break;
    }
    // The equation is joined with + and not through arg(), so a percent sign followed by a digit
    // in the user's text is not taken for a place marker here.
    return toolTipFrame() + toolTipLine(QLatin1String("Equation: ") + Equation)
        + toolTipLine(QLatin1String("Channel: ") + input);
}

DeviceTransformationTimeShift::DeviceTransformationTimeShift()
    : DeviceTransformationTimeShift(0, 0, 0, 0)
{
}

DeviceTransformationTimeShift::DeviceTransformationTimeShift(int id, int deviceId,
                                                             int deviceTransformationTypeId,
                                                             int sortOrder)
    : DeviceTransformationSingleChannel(DeviceTransformationKind::TimeShift, id, deviceId,
                                        deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationTimeShift::init()
{
    DeviceTransformationSingleChannel::init();
    // Zero means no shift, so a new object leaves the time line where it is.
    SecondsToShift = 0;
}

XmlFields<DeviceTransformationTimeShift> const &DeviceTransformationTimeShift::fields()
{
    using R = DeviceTransformationTimeShift;
    static const XmlFields<R> table = withInput<R>({{"SecondsToShift", &R::SecondsToShift}});
    return table;
}

QString DeviceTransformationTimeShift::stream()
{
    return streamElement(fields());
}

bool DeviceTransformationTimeShift::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, fields());
    return true;
}

// A shift of one hour towards the past shows as "Seconds to shift: -3600".
QString DeviceTransformationTimeShift::toolTip()
{
    // This kind's tool tip has no start and stop lines, and its setting line
    // starts at the margin.
    return QLatin1String(deviceTransformationKindInfo(kind()).title)
        + QStringLiteral("\nTransformation id: %1\nTransformation settings:\nSeconds to shift: %2")
              .arg(Id)
              .arg(SecondsToShift);
}
