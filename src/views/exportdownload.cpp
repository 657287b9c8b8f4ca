/*
 * Keeps the queue of chunks: advancing drops the first and zeroes the ticket, so the dropped
 * chunk's ticket is no longer current.
 */
#include "exportdownload.h"

void ExportDownload::begin(QList<ExportChunk> chunks, ExportTarget const &t)
{
    m_chunks = std::move(chunks);
    m_total = m_chunks.size();
    m_ticket = 0;
    target = t;
}

void ExportDownload::clear()
{
    m_chunks.clear();
    m_total = 0;
    m_ticket = 0;
}

bool ExportDownload::advance()
{
    m_ticket = 0;
    if (!m_chunks.isEmpty())
        m_chunks.removeFirst();
    return !m_chunks.isEmpty();
}
