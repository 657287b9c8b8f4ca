#pragma once

#include "valuekinds.h"

#include <QList>
#include <QString>

// One chunk of an export download: one request for one day (or the whole
// period) of one value cache. Targets are held by id and looked up in the
// configuration store when the chunk goes out, so a reloaded store never
// leaves a chunk pointing at a freed record.
struct ExportChunk : ValueKinds
{
    using Kind = Type;

    Kind kind = DeviceChannel;
    int deviceId = -1;
    int deviceTransformationId = -1;
    int channelId = -1; // output channel position
    int setupModelId = -1;
    QString quantityType;
    int quantityId = -1;
    int optimizerVariableId = -1;
    QString rangeString;
    // What the progress dialog names while this chunk is fetched; empty for
    // the exports whose dialog keeps its plain label.
    QString title;
};

// What an export writes once its download is done. The writer reads it, not
// the navigation selection, so the file is of what was downloaded.
struct ExportTarget
{
    enum Kind {
        None,
        Device,
        Channel,
        Simulation,
        OptimizerVariable,
        AllOptimizerVariables,
        ObjectiveValues,
        DashboardGraph
    };
    Kind kind = None;
    int deviceId = -1;
    QString name; // setup device name, or the label of the channel's device item
    // A channel export: a raw channel of deviceId (channelId, a Channel Id)
    // or a transformation output (deviceTransformationId, position).
    int channelId = -1;
    int deviceTransformationId = -1;
    int transformationChannelId = -1;
    QString columnName;
    QString unit;
    // Model results.
    int setupModelId = -1;
    QString quantityType;
    int quantityId = -1;
    int optimizerVariableId = -1;
    // The dashboard graph: the tile and the file chosen before the download.
    int dashboardItemId = -1;
    QString fileName;
};

// The chunks of one export still to fetch; the first is the one whose
// request is out. Every send gets a ticket, and only the answer that carries
// the ticket of the chunk out moves the download on. A chunk has no time
// limit of its own: the request's idle timeout ends one that stops moving,
// however long a moving one takes.
class ExportDownload
{
public:
    void begin(QList<ExportChunk> chunks, ExportTarget const &target);
    void clear();

    bool isActive() const { return !m_chunks.isEmpty(); }
    ExportChunk const &current() const { return m_chunks.first(); }
    int total() const { return m_total; }
    int done() const { return m_total - m_chunks.size(); }
    QList<ExportChunk> const &pending() const { return m_chunks; }

    quint64 ticket() const { return m_ticket; }
    void sent(quint64 ticket) { m_ticket = ticket; }
    // Drops the chunk out; true when more remain.
    bool advance();

    ExportTarget target;

private:
    QList<ExportChunk> m_chunks;
    int m_total = 0;
    quint64 m_ticket = 0;
};
