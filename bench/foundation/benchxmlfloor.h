#pragma once

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <malloc.h>

#include <cstddef>
#include <memory>

// What a parse costs at the least: a bare reader's scan of the same bytes
// that looks at every attribute's name and value, in seconds.
inline double bareScanSeconds(QByteArray const &bytes, qint64 *characters = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(bytes);
    qint64 seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (QXmlStreamAttribute const &attribute : reader.attributes())
            seen += attribute.name().size() + attribute.value().size();
    }
    double const seconds = timer.nsecsElapsed() * 1e-9;
    benchmark::DoNotOptimize(seen);
    if (characters)
        *characters = seen;
    return seconds;
}

// Bytes the heap hands out now, mapped blocks included.
inline std::size_t heapInUse()
{
    struct mallinfo2 const info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A table of `state.range(0)` rows read from its own stream() text, against
// the same rows added without parsing (memory) and bareScanSeconds() of the
// same bytes (time), in one run. Counters: mem_per_added (heap the parsed
// table took over what the added one took) and parse_per_floor.
template<class Table, class MakeRow>
void readTable(benchmark::State &state, MakeRow makeRow)
{
    int const rows = int(state.range(0));
    std::size_t const before = heapInUse();
    auto added = std::make_unique<Table>();
    for (int i = 0; i < rows; ++i)
        added->add(makeRow(i));
    double const addedBytes = double(heapInUse() - before);
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?> " + added->stream().toUtf8();

    double parse = 0, floor = 0, parsedBytes = 0;
    for (auto _ : state) {
        std::size_t const start = heapInUse();
        auto parsed = std::make_unique<Table>();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QElapsedTimer timer;
        timer.start();
        bool const ok = parsed->parse(&buffer);
        parse = timer.nsecsElapsed() * 1e-9;
        buffer.close();
        parsedBytes = double(heapInUse() - start);
        if (!ok || *parsed != *added) {
            state.SkipWithError("the table did not read back");
            break;
        }
        floor = bareScanSeconds(bytes);
        state.SetIterationTime(parse);
    }
    state.counters["added_MB"] = addedBytes / 1e6;
    state.counters["parsed_MB"] = parsedBytes / 1e6;
    state.counters["mem_per_added"] = addedBytes > 0 ? parsedBytes / addedBytes : 0;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["parse_per_floor"] = floor > 0 ? parse / floor : 0;
}
