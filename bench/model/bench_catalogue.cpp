// A catalogue reply (devices, channels, users, permissions) parsed into its
// lists, fresh and again over the filled lists, at two sizes.
#include "authentication.h"
#include "channel.h"
#include "clientconfig.h"
#include "device.h"
#include "permission.h"
#include "user.h"

#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QXmlStreamReader>

namespace {

// Builds the reply from the records' own streamIndented() output, so the text follows whatever
// format the classes write. Scale 1 gives 100,000 records, scale 10 a million.
QByteArray catalogue(int scale)
{
    const int devices = 10000 * scale;
    const int channels = 50000 * scale;
    const int users = 20000 * scale;
    const int permissions = 20000 * scale;
    QString text;
    // Room for 200 characters a record, to avoid regrowing the string. The product is an int:
    // scale 10 needs 200,000,000, and a scale above 107 would overflow it.
    text.reserve(200 * (devices + channels + users + permissions));
    text += QStringLiteral("<Catalogue>\n<Devices>\n");
    for (int i = 0; i < devices; ++i) {
        Device d(i + 1, i % 500);
        d.SerialNumber = QStringLiteral("SN-%1").arg(i);
        d.LocationLatitude = 51.0 + i * 1e-5;
        d.LocationLongitude = 4.25;
        text += d.streamIndented(QStringLiteral("  "));
    }
    text += QStringLiteral("</Devices>\n<Channels>\n");
    for (int i = 0; i < channels; ++i) {
        // Names repeat across device types, as they do in real catalogues.
        Channel c(i + 1, QStringLiteral("Channel %1").arg(i % 40), 1, i % 500);
        c.Unit = QStringLiteral("mm");
        text += c.streamIndented(QStringLiteral("  "));
    }
    text += QStringLiteral("</Channels>\n<Users>\n");
    for (int i = 0; i < users; ++i) {
        User u(i + 1, QStringLiteral("user%1").arg(i));
        u.Email = QStringLiteral("user%1@example.org").arg(i);
        text += u.streamIndented(QStringLiteral("  "));
    }
    text += QStringLiteral("</Users>\n<Permissions>\n");
    for (int i = 0; i < permissions; ++i) {
        Permission p(i + 1);
        // Ids run from 1 to users, matching the users written above; with as many permissions as
        // users, each user gets exactly one.
        p.UserId = i % users + 1;
        p.PermissionTypeId = i % 11;
        p.ReadAccess = true;
        text += p.streamIndented(QStringLiteral("  "));
    }
    text += QStringLiteral("</Permissions>\n</Catalogue>\n");
    return text.toUtf8();
}

// Hands each list element to its list, as the configuration store does:
// straight from its own reader, or through an extracted copy.
class CatalogueReader : public Xml
{
public:
    Authentication authentication{ClientConfig()};
    PermissionTypes permissionTypes;
    Devices devices;
    Channels channels;
    Users users;
    // Takes the addresses of members declared above it. Members are built in declaration order and
    // destroyed in reverse, so keep this one last of the four.
    Permissions permissions{&authentication, &users, &permissionTypes};
    // Chooses the path in parseElement(), so it has to be set before read().
    bool copies = false;

    QString stream() override { return QString(); }
    bool parseElement(QString name, QXmlStreamAttributes) override
    {
        // Stays null for an element that is none of the four lists; such an element is passed over
        // and still counts as success.
        Xml *list = nullptr;
        if (name == QLatin1String("Devices"))
            list = &devices;
        else if (name == QLatin1String("Channels"))
            list = &channels;
        else if (name == QLatin1String("Users"))
            list = &users;
        else if (name == QLatin1String("Permissions"))
            list = &permissions;
        if (list) {
            if (copies)
                list->parse(extract(name));
            else
                list->parseFrom(*this, name);
        }
        return true;
    }
    int records() const
    {
        return devices.items.size() + channels.items.size() + users.items.size() + permissions.items.size();
    }
};

// Each call opens a new buffer, so reading starts at the first byte again and the same bytes can
// be parsed repeatedly.
bool read(CatalogueReader &reader, QByteArray &bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return reader.parse(&buffer);
}

void BM_CatalogueFresh(benchmark::State &state)
{
    QByteArray bytes = catalogue(int(state.range(0)));
    int records = 0;
    for (auto _ : state) {
        // Built inside the loop, so the lists start empty and the time includes creating and
        // destroying them.
        CatalogueReader reader;
        reader.copies = state.range(1) != 0;
        if (!read(reader, bytes))
            state.SkipWithError("parse failed");
        records = reader.records();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = records;
    state.counters["bytes"] = bytes.size();
}

void BM_CatalogueReload(benchmark::State &state)
{
    QByteArray bytes = catalogue(int(state.range(0)));
    CatalogueReader reader;
    reader.copies = state.range(1) != 0;
    // This first read fills the lists outside the timed loop; what is timed is parsing the same
    // bytes over records already there.
    read(reader, bytes);
    const int records = reader.records();
    for (auto _ : state) {
        // The count has to stay the same: a reload that appended instead of replacing would turn
        // 100,000 records into 200,000 at scale 1.
        if (!read(reader, bytes) || reader.records() != records)
            state.SkipWithError("reload changed the lists");
    }
    state.counters["records"] = records;
}

// The floor under any parse of the same bytes: a bare reader that reads every
// attribute of every element.
void BM_CatalogueScan(benchmark::State &state)
{
    QByteArray bytes = catalogue(int(state.range(0)));
    qint64 attributes = 0;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&buffer);
        // Reset for each pass, so the counter shows the attributes of one scan and not a total
        // over the iterations.
        attributes = 0;
        qint64 characters = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            for (QXmlStreamAttribute const &attribute : reader.attributes()) {
                characters += attribute.name().size() + attribute.value().size();
                ++attributes;
            }
        }
        // atEnd() is also true after an error, so without this check a scan that broke off early
        // would pass for a fast one.
        if (reader.hasError())
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(characters);
    }
    state.counters["attributes"] = double(attributes);
    state.counters["bytes"] = bytes.size();
    // The bytes of all iterations together, which kIsRate divides by the elapsed time; kIs1000
    // makes a mega 10^6.
    state.counters["MB/s"] = benchmark::Counter(double(bytes.size()) * state.iterations(),
                                                benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}

// The floor under any list: records held by value, each one an Xml object.
void BM_RecordsOnly(benchmark::State &state)
{
    // Arguments 1 and 10 give 100,000 and 1,000,000 records, the same totals as the catalogue at
    // those scales.
    const int count = int(state.range(0)) * 100000;
    for (auto _ : state) {
        Devices devices;
        for (int i = 0; i < count; ++i)
            devices.items.append(Device(i, 1));
        benchmark::DoNotOptimize(devices.items.size());
    }
}

} // namespace

BENCHMARK(BM_RecordsOnly)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CatalogueScan)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// Second argument: 0 reads each list from the catalogue's reader, 1 from an
// extracted copy.
BENCHMARK(BM_CatalogueFresh)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// The product gives four runs: scales 1 and 10, each with both ways of reading. Each repetition
// calls the function anew, so the lists are filled again before its single timed reload.
BENCHMARK(BM_CatalogueReload)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Defines main(), so it has to stand outside the unnamed namespace.
QUORVANE_BENCHMARK_MAIN_BOTH_ZONES()
