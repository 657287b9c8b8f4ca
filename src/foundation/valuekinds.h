#pragma once

// The five kinds of cached time series that pages, dashboard curves, live
// updates and exports read. The numbers are those stored as a curve's
// CurveType, so a kind reads the same wherever it is kept.
struct ValueKinds
{
    enum Type {
        DeviceChannel = 0,
        DeviceTransformationChannel = 1,
        ModelSimulation = 2,
        ModelCalibrationOptimizerVariable = 3,
        ModelCalibrationObjectiveValue = 4
    };
    static constexpr int kindCount = 5;
};
