#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QVector>

// The bodies of a load read as one document: the declaration and the root
// start tag, the part of each body inside its own root (whatever stands
// before it, a BOM, a declaration in any spelling or blanks, goes, and so
// does its root end tag), then the root end tag. The device reads the bodies
// where they are: a load of tens of megabytes is not copied into a second
// document first.
class JoinedReplies : public QIODevice
{
public:
    explicit JoinedReplies(QList<QByteArray> const &bodies, QObject *parent = nullptr);

    // The same bytes as one array.
    QByteArray joined() const;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    struct Piece
    {
        QByteArray bytes; // shared with the body, never copied
        int from = 0;
        int to = 0;
        qint64 start = 0; // offset of the piece in the document
    };

    void append(QByteArray const &bytes, int from, int to);

    QVector<Piece> m_pieces;
    qint64 m_size = 0;
    qint64 m_offset = 0;
    int m_piece = 0; // the piece holding m_offset
};
