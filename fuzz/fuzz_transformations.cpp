// The transformations of an account (each record built by the factory from
// its element name), every kind read on its own from the same bytes, and the
// kind catalogue.

#include "listexercise.h"

#include "devicetransformation.h"
#include "devicetransformationkind.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"

#include <QLocale>

#include <memory>

namespace {

// Calls the readers for their side effects alone; the results are dropped.
void describe(DeviceTransformation &t)
{
    (void)t.stream();
    (void)t.toolTip();
    (void)t.elementName();
    // Goes one step beyond both ends on purpose: with two channels the indexes are -1, 0, 1 and 2.
    // channel() may return null, so the result is tested before use.
    for (int i = -1; i <= t.channelCount(); ++i) {
        DeviceTransformationChannel *c = t.channel(i);
        if (c)
            (void)t.channelId(c);
    }
    for (int id : qAsConst(t.channelIds))
        (void)t.channelWithId(id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    // A fixed locale keeps tooltip formatting the same on every machine.
    DeviceTransformation::setToolTipLocale(QLocale::c());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);

    DeviceTransformations list;
    fuzzParse(list, bytes);
    // The second pass meets the records that the first one left in the list.
    fuzzParse(list, bytes);
    const QString text = list.stream();
    for (int i = 0; i < list.size(); ++i) {
        DeviceTransformation *t = list.deviceTransformation(i);
        FUZZ_CHECK(t != nullptr);
        describe(*t);
        (void)list.deviceTransformationsWithDeviceIdSorted(t->DeviceId);
        // Asks only that some record is found, not this very one, so records sharing an Id pass.
        FUZZ_CHECK(list.deviceTransformationWithId(t->Id) != nullptr);
    }
    {
        DeviceTransformations again;
        fuzzParse(again, text.toUtf8());
        (void)again.stream();
    }
    list.clearData();
    // The size is asked again because item 0 exists only if clearData() left records behind.
    if (list.size() > 0)
        list.remove(list.deviceTransformation(0)->Id);

    for (int kind = 0; kind < deviceTransformationKindCount(); ++kind) {
        // The factory must return an object for each kind below the count; the unique_ptr owns it.
        std::unique_ptr<DeviceTransformation> t(createDeviceTransformation(kind));
        FUZZ_CHECK(t != nullptr);
        fuzzParse(*t, bytes);
        describe(*t);
        t->clear();
    }

    DeviceTransformationTypes types;
    fuzzList(types, bytes);
    return 0;
}
