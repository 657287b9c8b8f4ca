// An integration's element table read from its reply (Arg: rows), against
// the same rows added without parsing (memory) and a bare reader's scan of
// the same bytes reading every attribute (time), in one run. Counters:
// mem_per_added (heap taken by the parsed table over the added one) and
// parse_per_floor (parse time over the scan's).
#include "benchxmlfloor.h"
#include "benchzones.h"
#include "integration30mhzpull.h"
#include "integrationquorvanepush.h"

#include <QCoreApplication>

namespace {

IntegrationQuorvanePushElement pushRow(int i)
{
    IntegrationQuorvanePushElement row;
    row.Id = i;
    row.IntegrationId = 7;
    row.SourceSetupId = i % 10 + 1;
    row.SourceDeviceId = 100 + i;
    row.SourceChannelType = i % 2 + 1;
    row.SourceDeviceChannelId = 1000 + i;
    row.SourceDeviceTransformationId = i % 2 ? 500 + i : -1;
    row.SourceDeviceTransformationChannelId = i % 2 ? 0 : -1;
    row.TargetSetupId = 3;
    row.TargetDeviceId = 200 + i;
    row.TargetDeviceChannelId = 2000 + i;
    return row;
}

Integration30MHzPullElement pullRow(int i)
{
    Integration30MHzPullElement row;
    row.Id = i;
    row.IntegrationId = 9;
    row.SourceCheckId = QStringLiteral("check-%1").arg(i);
    row.SourceCheckChannelId = i % 8;
    row.TargetSetupId = 3;
    row.TargetDeviceId = 200 + i;
    row.TargetDeviceChannelId = 2000 + i;
    return row;
}

void BM_QuorvanePushElements(benchmark::State &state)
{
    readTable<IntegrationQuorvanePushElements>(state, pushRow);
}

void BM_30MHzPullElements(benchmark::State &state)
{
    readTable<Integration30MHzPullElements>(state, pullRow);
}

} // namespace

BENCHMARK(BM_QuorvanePushElements)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_30MHzPullElements)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
