/*
 * Presents several reply bodies as one XML document with a single declaration and root. The
 * constructor works out which stretch of each body counts and append() records it as a piece with
 * its offset in the whole; nothing is stitched together until joined() is called. Reading walks
 * the pieces in order from m_offset and m_piece, which seek() sets together.
 */
#include "joinedreplies.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
const QByteArray &declarationAndRoot()
{
    static const QByteArray text = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>");
    return text;
}
const QByteArray &rootEnd()
{
    static const QByteArray text = QByteArrayLiteral("</QuorvaneReply>");
    return text;
}
} // namespace

JoinedReplies::JoinedReplies(QList<QByteArray> const &bodies, QObject *parent) : QIODevice(parent)
{
    static const QByteArray root = QByteArrayLiteral("<QuorvaneReply>");
    static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

    m_pieces.reserve(bodies.size() + 2);
    append(declarationAndRoot(), 0, declarationAndRoot().size());
    for (QByteArray const &body : bodies) {
        int from = 0;
        // A body holding the root start tag is cut right behind it. For a body of that tag, <A/>
        // and the end tag, from is 15 and to becomes 19, so four bytes remain.
        const int start = body.indexOf(root);
        if (start >= 0)
            from = start + root.size();
        else if (body.startsWith(bom))
            from = bom.size();
        // Without a root tag the declaration has to be cut by itself, since XML allows one only at
        // the very start of a document. Blanks before it are skipped for the test and go with it;
        // without a declaration they stay.
        if (start < 0) {
            int first = from;
            while (first < body.size() && std::isspace(static_cast<unsigned char>(body.at(first))))
                ++first;
            if (body.mid(first, 5) == "<?xml") {
                const int end = body.indexOf("?>", from);
                if (end >= 0)
                    from = end + 2;
            }
        }
        int to = body.size();
        const int end = body.lastIndexOf(rootEnd());
        // lastIndexOf() gives -1 when there is no end tag, which is below from, so the body then
        // counts to its end.
        if (end >= from)
            to = end;
        append(body, from, to);
    }
    append(rootEnd(), 0, rootEnd().size());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void JoinedReplies::append(QByteArray const &bytes, int from, int to)
{
    // Empty stretches get no piece, so the start offsets strictly rise, as the binary search in
    // seek() needs.
    if (to <= from)
        return;
    m_pieces.append(Piece{bytes, from, to, m_size});
    m_size += to - from;
}

QByteArray JoinedReplies::joined() const
{
    QByteArray document;
    document.reserve(int(m_size));
    for (Piece const &piece : m_pieces)
        document.append(piece.bytes.constData() + piece.from, piece.to - piece.from);
    return document;
}

bool JoinedReplies::seek(qint64 position)
{
    // The position just behind the last byte is allowed; a read from there returns 0.
    if (position < 0 || position > m_size || !QIODevice::seek(position))
        return false;
    m_offset = position;
    // The last piece that starts at or before the position.
    const auto after = std::upper_bound(m_pieces.cbegin(), m_pieces.cend(), position,
                                        [](qint64 p, Piece const &piece) { return p < piece.start; });
    // With pieces starting at 0, 53 and 57, position 55 finds the third as the first one beyond it
    // and steps back to the second.
    m_piece = after == m_pieces.cbegin() ? 0 : int(after - m_pieces.cbegin()) - 1;
    return true;
}

qint64 JoinedReplies::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_piece < m_pieces.size()) {
        Piece const &piece = m_pieces.at(m_piece);
        const qint64 inPiece = m_offset - piece.start;
        const qint64 left = (piece.to - piece.from) - inPiece;
        // A used-up piece is left here, on the next round or the next call, not right after its
        // last byte was copied.
        if (left <= 0) {
            ++m_piece;
            continue;
        }
        const qint64 count = std::min(left, maxSize - done);
        std::memcpy(data + done, piece.bytes.constData() + piece.from + inPiece, std::size_t(count));
        done += count;
        m_offset += count;
    }
    return done;
}

qint64 JoinedReplies::writeData(const char *, qint64)
{
    return -1;
}
