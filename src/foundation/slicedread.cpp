/*
 * Feeds a reply body to an Xml parser, in one go when it is small, otherwise in short slices run
 * from a timer so that the event loop turns in between. For a large body a BodyRead holds the
 * data, the parse state and the disabled window, while a SlicedRun calls its slice() until the
 * parse ends. Cancelling rests on ownership: the window owns the read and the read owns the run,
 * so deleting either owner stops the timer and drops the callback.
 */
#include "slicedread.h"

#include "xml.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace SlicedRead {

namespace {

void tellUnparsed(QByteArray const &body, char const *className)
{
    qDebug().noquote() << QString::fromLatin1(className) + QStringLiteral("::networkReply - problem parsing the reply");
    qDebug().noquote() << QString::fromLatin1(className) + QStringLiteral("::networkReply - reply data:")
                       << QString::fromUtf8(body);
}

// A slice returns to the event loop after this.
constexpr qint64 sliceMs = 20;

class SlicedRun : public QObject
{
public:
    SlicedRun(QObject *context, Slice slice, std::function<void()> done)
        : QObject(context), m_slice(std::move(slice)), m_done(std::move(done))
    {
        m_timer.setSingleShot(true);
        // The first slice also comes from the timer, so the caller holds the returned pointer
        // before any slice runs.
        connect(&m_timer, &QTimer::timeout, this, &SlicedRun::step);
        m_timer.start(0);
    }

private:
    void step()
    {
        if (m_inSlice)
            return;  // a box of the slice runs its own loop; the slice goes on after it
        // The slice may delete the context and this run with it; after that no member may be
        // touched, not even m_inSlice.
        QPointer<SlicedRun> const alive(this);
        QElapsedTimer clock;
        clock.start();
        m_inSlice = true;
        bool const finished = m_slice(clock, sliceMs);
        if (!alive)
            return;
        m_inSlice = false;
        if (!finished) {
            m_timer.start(0);
            return;
        }
        // Nothing of this is touched once `done` runs: it may delete the
        // context, or open a box whose event loop runs on.
        deleteLater();
        // Moved to a local because `done` may delete this run, which would otherwise destroy the
        // function while it executes. Clearing m_slice releases what it captured before `done`
        // starts.
        std::function<void()> const done = std::move(m_done);
        m_slice = Slice();
        done();
    }

    Slice m_slice;
    std::function<void()> m_done;
    QTimer m_timer;
    bool m_inSlice = false;
};

// Keeps the window still for its user while a reply is read into it; the
// field typed in gets the focus back.
class BodyRead : public QObject
{
public:
    BodyRead(Xml *parser, QByteArray const &body, char const *className, QWidget *window)
        : QObject(window), m_parser(parser), m_className(className), m_window(window)
    {
        m_body.setData(body);
        m_body.open(QIODevice::ReadOnly);
        // Looked up before the window is disabled, since disabling it takes the focus away from
        // the field.
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == window || window->isAncestorOf(focus)))
            m_focus = focus;
        window->setEnabled(false);
        parser->reader->clear();
        parser->parseStart(&m_body);
        m_parsing = true;
    }
    ~BodyRead() override
    {
        // Deleted in mid-parse: the parse ends here, while the buffer it reads from still exists.
        if (m_parsing)
            m_parser->parseStop(false);
        windowBack();
    }
    bool slice(QElapsedTimer const &clock, qint64 ms)
    {
        Xml::Step step = Xml::Step::Running;
        // The clock is read once per 256 steps, so a slice can overrun its time by one such batch.
        while (step == Xml::Step::Running && clock.elapsed() < ms)
            step = m_parser->parseSteps(256);
        if (step == Xml::Step::Running)
            return false;
        // From here on the destructor must not stop the parse, which has ended by itself.
        m_parsing = false;
        m_parsed = step == Xml::Step::Done;
        if (!m_parsed)
            tellUnparsed(m_body.data(), m_className);
        windowBack();
        return true;
    }
    bool parsed() const { return m_parsed; }

private:
    void windowBack()
    {
        if (!m_window)
            return;
        m_window->setEnabled(true);
        // The focus is set only in an active window; a user who has moved on to another one is
        // left alone.
        if (m_focus && m_focus->isActiveWindow())
            m_focus->setFocus();
        // Makes the later call from the destructor do nothing; it could otherwise enable a window
        // that was disabled again for another reason.
        m_window = nullptr;
    }

    Xml *const m_parser;
    char const *const m_className;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    QBuffer m_body;
    bool m_parsing = false;
    bool m_parsed = false;
};

}

bool parseBody(Xml *parser, QByteArray const &body, char const *className)
{
    parser->reader->clear();
    QBuffer data;
    data.setData(body);
    data.open(QIODevice::ReadOnly);
    if (parser->parse(&data))
        return true;
    tellUnparsed(body, className);
    return false;
}

QObject *runInSlices(QObject *context, Slice slice, std::function<void()> done)
{
    return new SlicedRun(context, std::move(slice), std::move(done));
}

QObject *readBody(Xml *parser, QByteArray const &body, char const *className, QWidget *window,
                  std::function<void(bool parsed)> done)
{
    if (body.size() < sliceBytes) {
        done(parseBody(parser, body, className));
        return nullptr;
    }
    auto *read = new BodyRead(parser, body, className, window);
    runInSlices(
        read, [read](QElapsedTimer const &clock, qint64 ms) { return read->slice(clock, ms); },
        [read, done = std::move(done)] {
            // Read before the delete, which also takes the run, a child of `read`. The captured
            // `done` survives because step() holds this function in a local.
            bool const parsed = read->parsed();
            delete read;
            done(parsed);
        });
    return read;
}

} // namespace SlicedRead
