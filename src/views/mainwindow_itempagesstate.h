#pragma once

#include <QList>

class Channel;
class CombinedDeviceChannel;
class DeviceTransformationChannel;
class PlotCurve;
class PlotWidget;

// What the main window's item pages hold: the device and channel pages'
// graphs and the device page's plot channel chooser. Besides the pages' own
// files, the window's page set-up that builds the graphs and the lookup that
// reads the chooser see it.
struct ItemPagesState
{
    // Owned through the widget tree, the curves by their plots.
    PlotWidget *m_devicePlot = nullptr;
    PlotCurve *m_devicePlotCurve = nullptr;
    PlotWidget *m_deviceChannelPlot = nullptr;
    PlotCurve *m_deviceChannelPlotCurve = nullptr;

    // The plot channel chooser of the device page, filled by that page: the
    // channels and combined channels first, then the derived outputs (the
    // gateway and node page keeps its own three lists alike).
    QList<Channel *> m_devicePlotChannels;
    QList<CombinedDeviceChannel *> m_devicePlotCombinedDeviceChannels;
    QList<DeviceTransformationChannel *> m_devicePlotTransformationChannels;
};
