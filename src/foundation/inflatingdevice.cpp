#include "inflatingdevice.h"

#include <QVector>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {
char const sectionOpen[] = "<![CDATA[";
int const sectionOpenSize = 9;
char const sectionClose[] = "]]>";
int const sectionCloseSize = 3;
// Bytes pulled from a level's input at once.
int const chunkBytes = 64 * 1024;
// A valid deflate stream gives at most about this many bytes per byte.
quint64 const deflateMostRatio = 1032;

// Qt's Base64 reading: characters outside the alphabet are skipped.
struct Base64
{
    static int digit(uchar c)
    {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    }
    // One character; true with *out set when it completes a byte.
    bool push(uchar c, uchar *out)
    {
        int const d = digit(c);
        if (d < 0)
            return false;
        bits = (bits << 6) | uint(d);
        count += 6;
        if (count < 8)
            return false;
        count -= 8;
        *out = uchar(bits >> count);
        bits &= (1u << count) - 1;
        return true;
    }
    uint bits = 0;
    int count = 0;
};

// The head of a section in Qt's compression format: the declared length,
// and whether a zlib stream follows that can reach it (compressedSize, when
// known before the section is read, is -1 otherwise).
bool usableHead(uchar const head[6], qint64 compressedSize, quint64 *declared)
{
    *declared = (quint64(head[0]) << 24) | (quint64(head[1]) << 16) | (quint64(head[2]) << 8) | head[3];
    bool const stream = (head[4] & 0x0F) == 8 && ((head[4] << 8) | head[5]) % 31 == 0;
    return stream && (compressedSize < 0 || *declared <= quint64(compressedSize - 4) * deflateMostRatio);
}

// The bytes Base64 text decodes to, without decoding it.
qint64 decodedSize(char const *text, qint64 size)
{
    qint64 digits = 0;
    for (qint64 i = 0; i < size; ++i)
        digits += Base64::digit(uchar(text[i])) >= 0;
    return digits * 6 / 8;
}
}

struct InflatingDevice::State
{
    qint64 limit = 0;
    qint64 given = 0;  // of the text the reader sees
    bool overLimit = false;
    bool damaged = false;
    bool failed() const { return overLimit || damaged; }
    // Counts n bytes about to be given; false, once past the limit.
    bool give(qint64 n)
    {
        if (n > limit - given) {
            overLimit = true;
            return false;
        }
        given += n;
        return true;
    }
};

// One level of text. read() gives up to max bytes: 0 at its end, -1 once
// the read failed (the state says why).
class InflatingDevice::Text
{
public:
    virtual ~Text() = default;
    virtual qint64 read(char *out, qint64 max) = 0;
};

namespace {
using Text = InflatingDevice::Text;
using State = InflatingDevice::State;

// The compressed bytes of the section being read, decoded from its Base64
// text: 0 at the section's close, -1 once the read failed.
class SectionInput
{
public:
    virtual ~SectionInput() = default;
    virtual qint64 compressed(uchar *out, qint64 max) = 0;
    // Reads to the section's close; false when the read failed meanwhile.
    bool skipRest()
    {
        uchar scratch[4096];
        qint64 n = 0;
        while ((n = compressed(scratch, sizeof scratch)) > 0) {
        }
        return n == 0;
    }
};

// A section's stream inflated as it is read, to its declared length and no
// further.
class Inflater : public Text
{
public:
    // `given`: what it inflates is the text the reader sees, not the input
    // of another level.
    Inflater(SectionInput &input, State &state, quint64 declared, uchar const zlibHead[2], bool given)
        : m_input(input), m_state(state), m_declared(declared), m_givenText(given)
    {
        std::memset(&m_z, 0, sizeof m_z);
        m_ready = inflateInit(&m_z) == Z_OK;
        m_in[0] = zlibHead[0];
        m_in[1] = zlibHead[1];
        m_z.next_in = m_in;
        m_z.avail_in = 2;
    }
    ~Inflater() override { inflateEnd(&m_z); }

    qint64 read(char *out, qint64 max) override
    {
        if (m_state.failed() || !m_ready)
            return damaged();
        if (m_done)
            return 0;
        qint64 const room = qint64(std::min<quint64>(quint64(std::min<qint64>(max, 1 << 30)), m_declared - m_given));
        if (room == 0) {
            // All it declares is given: the stream must end here.
            uchar extra = 0;
            qint64 got = 0;
            if (!inflateInto(&extra, 1, &got) || got > 0 || !m_ended)
                return damaged();
            return finish();
        }
        qint64 got = 0;
        if (!inflateInto(reinterpret_cast<uchar *>(out), room, &got))
            return damaged();
        if (m_givenText && !m_state.give(got))
            return -1;
        m_given += quint64(got);
        if (m_ended && finish() < 0)
            return -1;
        return got;
    }

private:
    qint64 damaged()
    {
        if (!m_state.overLimit)
            m_state.damaged = true;
        return -1;
    }
    // Bytes after the stream's end are not read, as by zlib's uncompress().
    qint64 finish()
    {
        m_done = true;
        if (!m_input.skipRest())
            return damaged();
        return 0;
    }
    bool inflateInto(uchar *out, qint64 room, qint64 *got)
    {
        m_z.next_out = out;
        m_z.avail_out = uInt(room);
        while (m_z.avail_out > 0 && !m_ended) {
            if (m_z.avail_in == 0 && !m_inputEnded) {
                qint64 const n = m_input.compressed(m_in, sizeof m_in);
                if (n < 0)
                    return false;
                m_inputEnded = n == 0;
                m_z.next_in = m_in;
                m_z.avail_in = uInt(n);
            }
            int const result = ::inflate(&m_z, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                m_ended = true;
            else if (result == Z_BUF_ERROR && m_inputEnded)
                return false;  // cut
            else if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
        }
        *got = room - qint64(m_z.avail_out);
        return true;
    }

    SectionInput &m_input;
    State &m_state;
    quint64 const m_declared;
    quint64 m_given = 0;
    bool const m_givenText;
    z_stream m_z;
    uchar m_in[16 * 1024];
    bool m_ready = false;
    bool m_inputEnded = false;
    bool m_ended = false;
    bool m_done = false;
};

std::unique_ptr<Text> sectionText(SectionInput &input, State &state, int depth, qint64 compressedSize);

// Text read from a level below (a section's inflated text), its sections
// inflated as they come.
class Spliced : public Text, private SectionInput
{
public:
    Spliced(std::unique_ptr<Text> input, State &state, int depth)
        : m_input(std::move(input)), m_state(state), m_depth(depth)
    {
    }

    qint64 read(char *out, qint64 max) override
    {
        qint64 done = 0;
        while (done < max) {
            if (m_state.failed())
                return -1;
            if (m_section) {
                qint64 const n = m_section->read(out + done, max - done);
                if (n < 0)
                    return -1;
                if (n == 0)
                    m_section.reset();
                done += n;
                continue;
            }
            if (!available(1)) {
                if (m_state.failed())
                    return -1;
                break;
            }
            char const *from = m_buffer.constData() + m_position;
            qint64 const plain = plainLength(from, m_buffer.size() - m_position);
            if (plain > 0) {
                qint64 const n = std::min(plain, max - done);
                if (!m_state.give(n))
                    return -1;
                std::memcpy(out + done, from, size_t(n));
                m_position += int(n);
                done += n;
                continue;
            }
            bool const whole = available(sectionOpenSize);
            if (m_state.failed())
                return -1;
            if (!whole || std::memcmp(m_buffer.constData() + m_position, sectionOpen, sectionOpenSize) != 0) {
                if (!m_state.give(1))
                    return -1;
                out[done++] = '<';
                ++m_position;
                continue;
            }
            m_position += sectionOpenSize;
            m_brackets = 0;
            m_closed = false;
            m_base64 = Base64();
            m_section = sectionText(*this, m_state, m_depth, -1);
            if (m_state.failed())
                return -1;
        }
        return done;
    }

private:
    // The bytes up to a "<" that may open a section: one that does, or one
    // too near the end of what is held to tell. Tags go by in one run.
    static qint64 plainLength(char const *from, qint64 held)
    {
        qint64 at = 0;
        while (true) {
            auto const *lt = static_cast<char const *>(std::memchr(from + at, '<', size_t(held - at)));
            if (!lt)
                return held;
            qint64 const i = lt - from;
            if (held - i < sectionOpenSize || std::memcmp(lt, sectionOpen, sectionOpenSize) == 0)
                return i;
            at = i + 1;
        }
    }

    // At least n bytes held unread; false at the input's end (or failure).
    bool available(int n)
    {
        while (m_buffer.size() - m_position < n) {
            if (m_inputEnded)
                return false;
            if (m_position > 0) {
                m_buffer.remove(0, m_position);
                m_position = 0;
            }
            int const at = m_buffer.size();
            m_buffer.resize(at + chunkBytes);
            qint64 const got = m_input->read(m_buffer.data() + at, chunkBytes);
            m_buffer.resize(at + int(std::max<qint64>(got, 0)));
            if (got <= 0) {
                m_inputEnded = true;
                return false;
            }
        }
        return true;
    }

    qint64 compressed(uchar *out, qint64 max) override
    {
        qint64 n = 0;
        while (n < max && !m_closed) {
            if (!available(1)) {
                // Inflated text that ends inside a section.
                if (!m_state.overLimit)
                    m_state.damaged = true;
                return -1;
            }
            uchar const c = uchar(m_buffer.at(m_position++));
            if (c == ']') {
                ++m_brackets;
                continue;
            }
            if (c == '>' && m_brackets >= 2) {
                m_closed = true;
                break;
            }
            m_brackets = 0;
            if (m_base64.push(c, out + n))
                ++n;
        }
        return n;
    }

    std::unique_ptr<Text> m_input;
    State &m_state;
    int const m_depth;
    QByteArray m_buffer;
    int m_position = 0;
    bool m_inputEnded = false;
    std::unique_ptr<Text> m_section;
    // The section being read: its Base64 state and the "]" just before.
    Base64 m_base64;
    int m_brackets = 0;
    bool m_closed = false;
};

// Opens the section whose text `input` gives, found in text of `depth`: the
// text that takes its place, or null when it vanishes (read to its close)
// or the read failed. compressedSize is -1 when unknown before it is read.
std::unique_ptr<Text> sectionText(SectionInput &input, State &state, int depth, qint64 compressedSize)
{
    uchar head[6];
    qint64 got = 0;
    while (got < qint64(sizeof head)) {
        qint64 const n = input.compressed(head + got, qint64(sizeof head) - got);
        if (n < 0)
            return nullptr;
        if (n == 0)
            return nullptr;  // empty or too short: at its close already
        got += n;
    }
    quint64 declared = 0;
    if (!usableHead(head, compressedSize, &declared) || declared == 0) {
        input.skipRest();
        return nullptr;
    }
    if (qint64(declared) > state.limit - state.given) {
        state.overLimit = true;
        return nullptr;
    }
    bool const raw = depth >= InflatingDevice::MaximumNesting;
    auto inflater = std::make_unique<Inflater>(input, state, declared, head + 4, raw);
    if (raw)
        return inflater;
    return std::make_unique<Spliced>(std::move(inflater), state, depth + 1);
}

// The body as read: held whole, its own sections found before the first
// read.
class Body : public Text, private SectionInput
{
public:
    struct Section
    {
        int open = 0;   // of its "<![CDATA["
        int close = 0;  // of its "]]>"
        qint64 compressedSize = 0;
    };

    Body(QByteArray body, State &state) : m_body(std::move(body)), m_state(state)
    {
        int start = m_body.indexOf(sectionOpen);
        while (start >= 0) {
            int const close = m_body.indexOf(sectionClose, start + sectionOpenSize);
            // A section left open stops the inflation: it and the rest
            // stay as they are.
            if (close < 0)
                break;
            int const text = start + sectionOpenSize;
            m_sections.append(Section{start, close, decodedSize(m_body.constData() + text, close - text)});
            start = m_body.indexOf(sectionOpen, close + sectionCloseSize);
        }
    }

    // The body's size with each section at the length its head declares.
    qint64 declaredSize()
    {
        qint64 size = m_body.size();
        for (Section const &section : qAsConst(m_sections)) {
            size -= section.close + sectionCloseSize - section.open;
            startSection(section);
            uchar head[6];
            qint64 got = 0;
            qint64 n = 0;
            while (got < 6 && (n = compressed(head + got, 6 - got)) > 0)
                got += n;
            quint64 declared = 0;
            if (got == 6 && usableHead(head, section.compressedSize, &declared))
                size += qint64(declared);
        }
        return size;
    }

    qint64 read(char *out, qint64 max) override
    {
        qint64 done = 0;
        while (done < max) {
            if (m_state.failed())
                return -1;
            if (m_section) {
                qint64 const n = m_section->read(out + done, max - done);
                if (n < 0)
                    return -1;
                if (n == 0) {
                    m_section.reset();
                    m_position = m_sections.at(m_next - 1).close + sectionCloseSize;
                }
                done += n;
                continue;
            }
            qint64 const plainEnd = m_next < m_sections.size() ? m_sections.at(m_next).open : m_body.size();
            if (m_position < plainEnd) {
                qint64 const n = std::min(plainEnd - m_position, max - done);
                if (!m_state.give(n))
                    return -1;
                std::memcpy(out + done, m_body.constData() + m_position, size_t(n));
                m_position += n;
                done += n;
                continue;
            }
            if (m_next >= m_sections.size())
                break;
            Section const &section = m_sections.at(m_next++);
            startSection(section);
            m_section = sectionText(*this, m_state, 0, section.compressedSize);
            if (m_state.failed())
                return -1;
            if (!m_section)
                m_position = section.close + sectionCloseSize;
        }
        return done;
    }

private:
    void startSection(Section const &section)
    {
        m_text = m_body.constData() + section.open + sectionOpenSize;
        m_textEnd = m_body.constData() + section.close;
        m_base64 = Base64();
    }

    qint64 compressed(uchar *out, qint64 max) override
    {
        qint64 n = 0;
        while (n < max && m_text < m_textEnd) {
            if (m_base64.push(uchar(*m_text++), out + n))
                ++n;
        }
        return n;
    }

    QByteArray const m_body;
    State &m_state;
    QVector<Section> m_sections;
    int m_next = 0;
    qint64 m_position = 0;
    std::unique_ptr<Text> m_section;
    char const *m_text = nullptr;
    char const *m_textEnd = nullptr;
    Base64 m_base64;
};
}

InflatingDevice::InflatingDevice(QByteArray body, qint64 limit) : m_state(std::make_unique<State>())
{
    m_state->limit = limit;
    auto text = std::make_unique<Body>(std::move(body), *m_state);
    m_declaredSize = text->declaredSize();
    m_state->overLimit = m_declaredSize > limit;
    m_text = std::move(text);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

InflatingDevice::~InflatingDevice() = default;

bool InflatingDevice::overLimit() const
{
    return m_state->overLimit;
}

bool InflatingDevice::damaged() const
{
    return m_state->damaged;
}

qint64 InflatingDevice::given() const
{
    return m_state->given;
}

bool InflatingDevice::atEnd() const
{
    return m_ended || failed();
}

qint64 InflatingDevice::readData(char *data, qint64 maxSize)
{
    if (failed())
        return -1;
    if (m_ended || maxSize <= 0)
        return 0;
    qint64 const n = m_text->read(data, maxSize);
    if (n < 0) {
        if (!failed())
            m_state->damaged = true;
        return -1;
    }
    m_ended = n == 0;
    return n;
}

qint64 InflatingDevice::writeData(char const *, qint64)
{
    return -1;
}
