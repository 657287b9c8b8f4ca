#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

// A reply body as its reader sees it: every compressed section (a CDATA
// section holding Qt's compression format in Base64) is replaced by its
// inflated text, and the sections inside inflated text in their turn, to a
// depth of MaximumNesting. Each section is decoded and inflated as the
// reader pulls bytes, so the whole inflated text is never held: the device
// costs the body and a few buffers per depth, whatever the sections hold.
//
// A section that is empty, or whose head shows it damaged (too short, not a
// zlib stream, a length deflate cannot reach), vanishes before a byte of it
// is given. A body whose text would pass `limit` bytes is not read: when the
// body's own sections' declared lengths show it, overLimit() holds before
// the first read; a section inside inflated text that shows it, or a text
// that grows past it, fails the read. A stream that breaks after its section
// began (cut, corrupt, more than it declares, a section inside inflated text
// left open) fails the read too: damaged(). A failed read gives no more
// bytes and ends like a cut document.
//
// Sequential and read-only; it opens itself.
class InflatingDevice : public QIODevice
{
public:
    static constexpr int MaximumNesting = 8;

    InflatingDevice(QByteArray body, qint64 limit);
    ~InflatingDevice() override;

    // The size of the body once its own sections are inflated, as their
    // heads declare it; sections inside inflated text are not counted.
    qint64 declaredSize() const { return m_declaredSize; }
    bool overLimit() const;
    bool damaged() const;
    bool failed() const { return overLimit() || damaged(); }
    // The bytes of text given so far.
    qint64 given() const;

    bool isSequential() const override { return true; }
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(char const *data, qint64 maxSize) override;

public:
    // One level of text; defined in the source.
    class Text;
    struct State;

private:
    std::unique_ptr<State> m_state;
    std::unique_ptr<Text> m_text;
    qint64 m_declaredSize = 0;
    bool m_ended = false;
};
