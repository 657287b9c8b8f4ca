/*
 * Keeps an ordered list of heap-allocated input selections that the record owns, and exchanges it
 * as XML along with the common attributes. Entries are addressed by position, and the editing
 * methods refuse a position outside the list without changing anything. Reading appends selections
 * in element order and writing emits them in list order, so the order survives a round trip.
 */
#include "devicetransformationcombine.h"

DeviceTransformationCombine::DeviceTransformationCombine()
    : DeviceTransformationCombine(0, 0, 0, 0)
{
}

DeviceTransformationCombine::DeviceTransformationCombine(int id, int deviceId,
                                                         int deviceTransformationTypeId,
                                                         int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::Combine, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    // The list is still empty here, so nothing is deleted.
    init();
}

DeviceTransformationCombine::~DeviceTransformationCombine()
{
    init();
}

void DeviceTransformationCombine::init()
{
    // qDeleteAll frees the entries but leaves their pointers in the list, so the list must be
    // cleared right after it or a later pass would delete them twice.
    qDeleteAll(combineChannels);
    combineChannels.clear();
}

void DeviceTransformationCombine::clear()
{
    DeviceTransformation::clear();
    init();
}

bool DeviceTransformationCombine::isPosition(int position) const
{
    return position >= 0 && position < combineChannels.size();
}

int DeviceTransformationCombine::addCombineChannel(DeviceTransformationChannelSelection selection)
{
    // The list takes a heap copy of the argument, so the caller's selection stays independent. The
    // returned position holds only until entries are removed or swapped.
    combineChannels.append(new DeviceTransformationChannelSelection(selection));
    return combineChannels.size() - 1;
}

bool DeviceTransformationCombine::removeCombineChannel(int position)
{
    if (!isPosition(position))
        return false;
    // Later entries move down by one: removing position 1 of three puts the former entry 2 at
    // position 1. Pointers to the removed entry become invalid.
    delete combineChannels.takeAt(position);
    return true;
}

DeviceTransformationChannelSelection *DeviceTransformationCombine::combineChannel(int position)
{
    return isPosition(position) ? combineChannels.at(position) : nullptr;
}

bool DeviceTransformationCombine::setCombineChannel(int position,
                                                    DeviceTransformationChannelSelection selection)
{
    // The assignment below overwrites the existing object instead of replacing it, so a pointer
    // from combineChannel() stays valid and sees the new contents.
    if (!isPosition(position))
        return false;
    *combineChannels.at(position) = selection;
    return true;
}

bool DeviceTransformationCombine::swapCombineChannels(int first, int second)
{
    if (!isPosition(first) || !isPosition(second))
        return false;
    combineChannels.swapItemsAt(first, second);
    return true;
}

QString DeviceTransformationCombine::stream()
{
    // The selections are passed as leading text, which places them before the output channels, so
    // each is indented here.
    QString selections;
    for (DeviceTransformationChannelSelection *selection : qAsConst(combineChannels))
        selections += QLatin1String("  ") + selection->stream();
    return streamElement(commonFields(), selections);
}

bool DeviceTransformationCombine::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // Selections are taken here because the list has no fixed roles; parseKind() called without
    // roles would pass them over. Entries are added to those already present, so reading into a
    // filled record extends its list.
    if (name == QLatin1String("DeviceTransformationChannelSelection")) {
        // Read in the steps of a stepped read, as the record is.
        parseOwnedChild(std::make_unique<DeviceTransformationChannelSelection>(), name,
                        [this](std::unique_ptr<DeviceTransformationChannelSelection> selection, bool) {
                            addCombineChannel(*selection);
                        });
    } else {
        parseKind(name, attributes, commonFields());
    }
    return true;
}

QString DeviceTransformationCombine::toolTip()
{
    QString text = toolTipFrame() + toolTipLine(QStringLiteral("Combined channels:"));
    for (DeviceTransformationChannelSelection const *selection : qAsConst(combineChannels)) {
        // A type other than 0 is described as a transformation output, not just type 1.
        if (selection->ChannelType == 0) {
            text += QStringLiteral("\n      Device %1, Channel %2")
                        .arg(selection->ChannelDeviceId)
                        .arg(selection->ChannelDeviceChannelId);
        } else {
            text += QStringLiteral("\n      Device %1, Transformation %2, Channel %3")
                        .arg(selection->ChannelDeviceId)
                        .arg(selection->ChannelDeviceTransformationId)
                        .arg(selection->ChannelDeviceTransformationChannelId);
        }
    }
    return text;
}
