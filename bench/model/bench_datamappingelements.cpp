// A data mapping's element table read from its reply (Arg: rows), against
// the same rows added without parsing and a bare reader's scan of the same
// bytes, in one run (see benchxmlfloor.h for the counters).
#include "benchxmlfloor.h"
#include "benchzones.h"
#include "datamappingelements.h"

#include <QCoreApplication>

namespace {

DataMappingElement mappingRow(int i)
{
    DataMappingElement row;
    row.Part = i / 64 + 1;
    row.Element = i % 64 + 1;
    row.SetupId = i % 10 + 1;
    row.DeviceId = 100 + i;
    row.ChannelId = 1000 + i;
    return row;
}

void BM_DataMappingElements(benchmark::State &state)
{
    readTable<DataMappingElements>(state, mappingRow);
}

} // namespace

BENCHMARK(BM_DataMappingElements)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
