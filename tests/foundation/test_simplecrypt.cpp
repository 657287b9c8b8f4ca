/*
 * Checks the frames SimpleCrypt writes and reads against a second, independent version of its
 * chained XOR. Frames from encryptToByteArray are opened with unchain and examined byte by byte,
 * and frames built with chain go to decryptToByteArray, so a mistake made equally in both
 * directions of the class would still show. A frame is a version byte, a flags byte and a
 * scrambled body of one random byte, optional integrity bytes and the payload. Failures appear as
 * an empty result plus errorCode, and warnings gather in g_warnings.
 */
#include "simplecrypt.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {

quint64 const testKey = Q_UINT64_C(0x0c2ad4a4acb9f023);

QStringList g_warnings;

// Takes the place of Qt's own output while installed: warnings are kept in order, messages of
// other types are dropped.
void captureMessages(QtMsgType type, QMessageLogContext const &, QString const &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

// Unscrambles a frame's body by the chain rule, written out independently.
QByteArray unchain(QByteArray const &frame, quint64 key)
{
    QByteArray body = frame.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Kept before the write below, because the next byte is chained to the scrambled value,
        // not the clear one.
        char const scrambled = body.at(i);
        // Key bytes are taken from the lowest up and repeat after eight: with 0x0807060504030201,
        // index 0 uses 1, index 7 uses 8 and index 8 uses 1 again.
        body[i] = char(scrambled ^ previous ^ char((key >> (8 * (i % 8))) & 0xff));
        previous = scrambled;
    }
    return body;
}

// The chain rule forwards: a frame built by hand.
QByteArray chain(char flags, QByteArray body, quint64 key)
{
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        body[i] = char(body.at(i) ^ char((key >> (8 * (i % 8))) & 0xff) ^ previous);
        previous = body.at(i);
    }
    return QByteArray(1, 0x03) + QByteArray(1, flags) + body;
}

} // namespace

class TestSimpleCrypt : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_warnings.clear();
        qInstallMessageHandler(captureMessages);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void keyBytes();
    void emptyFrame();
    void frameLayout_data();
    void frameLayout();
    void framesDifferAndRoundTrip();
    void textForms();
    void errors_data();
    void errors();
    void shortFrameKeepsErrorCode();
    void noKey();
    void otherKeyFailsChecksum();
    void handMadeFrames();
};

void TestSimpleCrypt::keyBytes()
{
    SimpleCrypt crypt(Q_UINT64_C(0x0807060504030201));
    QCOMPARE(crypt.keyBytes, (QVector<char>{1, 2, 3, 4, 5, 6, 7, 8}));
    crypt.setKey(0);
    QCOMPARE(crypt.keyBytes, QVector<char>(8, 0));
    QVERIFY(SimpleCrypt().keyBytes.isEmpty());
}

void TestSimpleCrypt::emptyFrame()
{
    SimpleCrypt crypt(testKey);
    QByteArray const frame = crypt.encryptToByteArray(QByteArray());
    // Two header bytes, one random byte and two CRC bytes; the text itself adds nothing.
    QCOMPARE(frame.size(), 5);
    QCOMPARE(frame.at(0), char(0x03));
    QCOMPARE(frame.at(1), char(0x02));
    QCOMPARE(crypt.errorCode, 0);
    // Random byte, then CRC-16 of nothing, most significant byte first.
    QByteArray const body = unchain(frame, testKey);
    quint16 const crc = qChecksum("", 0);
    QCOMPARE(body.mid(1), QByteArray().append(char(crc >> 8)).append(char(crc & 0xff)));
    // An empty result is also what a failure returns, so a stale error is planted first to prove
    // that success resets errorCode to 0.
    crypt.errorCode = 3;
    QCOMPARE(crypt.decryptToByteArray(frame), QByteArray());
    QCOMPARE(crypt.errorCode, 0);
}

void TestSimpleCrypt::frameLayout_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("flags");

    QByteArray const shortText("pw1234");
    QByteArray const longText = QByteArray("abcdefgh").repeated(40);
    // Compression 0 leaves the choice to the class, 1 forces it and 2 forbids it; integrity 1 is
    // CRC-16 and 2 is SHA-1. In the flags 0x01 means compressed, 0x02 CRC and 0x04 hash, so a
    // compressed frame with a CRC carries 0x03.
    QTest::newRow("auto, short") << 0 << 1 << shortText << 0x02;
    QTest::newRow("auto, long") << 0 << 1 << longText << 0x03;
    QTest::newRow("always, short") << 1 << 1 << shortText << 0x03;
    QTest::newRow("never, long") << 2 << 1 << longText << 0x02;
    QTest::newRow("sha-1") << 2 << 2 << shortText << 0x04;
    QTest::newRow("none") << 2 << 0 << shortText << 0x00;
    QTest::newRow("odd integrity means none") << 2 << 7 << shortText << 0x00;
}

void TestSimpleCrypt::frameLayout()
{
    QFETCH(int, compression);
    QFETCH(int, integrity);
    QFETCH(QByteArray, plain);
    QFETCH(int, flags);

    SimpleCrypt crypt(testKey);
    crypt.compression = compression;
    crypt.integrity = integrity;
    QByteArray const frame = crypt.encryptToByteArray(plain);
    QCOMPARE(frame.at(0), char(0x03));
    QCOMPARE(int(frame.at(1)), flags);

    QByteArray body = unchain(frame, testKey).mid(1);
    QByteArray payload = body;
    if (flags & 0x02) {
        payload = body.mid(2);
        // The CRC covers the payload as stored, after compression, and leaves out the random byte.
        // The quint8 casts below keep both sides of the comparison unsigned.
        quint16 const crc = qChecksum(payload.constData(), uint(payload.size()));
        QCOMPARE(quint8(body.at(0)), quint8(crc >> 8));
        QCOMPARE(quint8(body.at(1)), quint8(crc & 0xff));
    } else if (flags & 0x04) {
        payload = body.mid(20);
        QCOMPARE(body.left(20), QCryptographicHash::hash(payload, QCryptographicHash::Sha1));
    }
    QCOMPARE((flags & 0x01) ? qUncompress(payload) : payload, plain);
    if (flags & 0x01)
        QCOMPARE(payload, qCompress(plain, 9));

    // Unscrambling accepts every combination, whatever this scrambler's settings.
    SimpleCrypt reader(testKey);
    QCOMPARE(reader.decryptToByteArray(frame), plain);
    QCOMPARE(reader.errorCode, 0);
}

void TestSimpleCrypt::framesDifferAndRoundTrip()
{
    SimpleCrypt crypt(testKey);
    QSet<QByteArray> frames;
    for (int i = 0; i < 20; ++i) {
        QByteArray const frame = crypt.encryptToByteArray(QByteArray("same text"));
        frames.insert(frame);
        QCOMPARE(crypt.decryptToByteArray(frame), QByteArray("same text"));
    }
    // Twenty random bytes all equal would be one case in 256^19.
    QVERIFY(frames.size() > 1);
}

void TestSimpleCrypt::textForms()
{
    SimpleCrypt crypt(testKey);
    QString const text = QString::fromUtf8("p\u00e4ss \u20ac \u65e5\u672c");
    QString const scrambled = crypt.encryptToString(text);
    QVERIFY(!scrambled.isEmpty());
    QCOMPARE(QByteArray::fromBase64(scrambled.toLatin1()).toBase64(), scrambled.toLatin1());
    QCOMPARE(crypt.decryptToString(scrambled), text);
    QCOMPARE(crypt.decryptToByteArray(scrambled), text.toUtf8());
    QCOMPARE(crypt.decryptToString(QByteArray::fromBase64(scrambled.toLatin1())), text);
    // Base64 decoding passes over characters outside its alphabet.
    QString spaced = scrambled;
    spaced.insert(4, QLatin1String(" \n"));
    QCOMPARE(crypt.decryptToString(spaced), text);
}

void TestSimpleCrypt::errors_data()
{
    SimpleCrypt crypt(testKey);
    QByteArray const good = crypt.encryptToByteArray(QByteArray("integration password"));
    QByteArray const hashed = [&] {
        SimpleCrypt c(testKey);
        c.integrity = 2;
        return c.encryptToByteArray(QByteArray("integration password"));
    }();

    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QStringList>("warnings");

    QStringList const versionWarning{
        QStringLiteral("SimpleCrypt::decryptToByteArray - Invalid version or not a cyphertext.")};
    // Starts at 2, leaving version and flags alone. Through the chain a flipped bit changes the
    // clear byte at the same place and the next one: flipping the random byte at 2 also alters the
    // first CRC byte at 3, so even that is caught.
    for (int i = 2; i < good.size(); ++i) {
        QByteArray changed = good;
        changed[i] = char(changed.at(i) ^ 0x01);
        QTest::addRow("body byte %d changed", i) << changed << 3 << QStringList();
    }
    QByteArray badVersion = good;
    badVersion[0] = 0x02;
    QTest::newRow("version") << badVersion << 2 << versionWarning;
    QTest::newRow("not a frame") << QByteArray("hello world") << 2 << versionWarning;
    // After the header only the random byte is left, with no room for a CRC. The next row keeps 15
    // bytes, of which 12 belong to the 20-byte hash.
    QTest::newRow("crc missing") << QByteArray::fromHex("0302ff") << 3 << QStringList();
    QTest::newRow("hash missing") << hashed.left(15) << 3 << QStringList();
    QByteArray badHash = hashed;
    // Frame byte 10 is body byte 8 and, past the random byte, hash byte 7; by the chain, hash byte
    // 8 changes with it.
    badHash[10] = char(badHash.at(10) ^ 0x40);
    QTest::newRow("hash changed") << badHash << 3 << QStringList();
}

void TestSimpleCrypt::errors()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, errorCode);
    QFETCH(QStringList, warnings);
    SimpleCrypt crypt(testKey);
    g_warnings.clear();
    QCOMPARE(crypt.decryptToByteArray(frame), QByteArray());
    QCOMPARE(crypt.errorCode, errorCode);
    QCOMPARE(g_warnings, warnings);
}

void TestSimpleCrypt::shortFrameKeepsErrorCode()
{
    SimpleCrypt crypt(testKey);
    // Frames of two bytes and of none give an empty result and leave the old errorCode, unlike the
    // five-byte frame of an empty text, which sets it to 0.
    crypt.errorCode = 2;
    QCOMPARE(crypt.decryptToByteArray(QByteArray("\x03\x02", 2)), QByteArray());
    QCOMPARE(crypt.errorCode, 2);
    QCOMPARE(crypt.decryptToString(QString()), QString());
    QCOMPARE(crypt.errorCode, 2);
    QVERIFY(g_warnings.isEmpty());
}

void TestSimpleCrypt::noKey()
{
    SimpleCrypt crypt;
    // With a key an empty string leaves errorCode alone, as the test above shows; 1 here means
    // that the missing key is noticed before the length.
    QCOMPARE(crypt.decryptToString(QString()), QString());
    QCOMPARE(crypt.errorCode, 1);
    crypt.errorCode = 0;
    QCOMPARE(crypt.encryptToString(QStringLiteral("pw")), QString());
    QCOMPARE(crypt.errorCode, 1);
    QCOMPARE(g_warnings, (QStringList{"SimpleCrypt::decryptToByteArray - No key set.",
                                      "SimpleCrypt::encryptToByteArray - No key set."}));
}

void TestSimpleCrypt::otherKeyFailsChecksum()
{
    SimpleCrypt crypt(testKey);
    QString const scrambled = crypt.encryptToString(QStringLiteral("password"));
    // Flips the lowest bit of key byte 1, which spoils body byte 1, the high CRC byte, and each
    // eighth byte after it; the others unscramble correctly.
    SimpleCrypt other(testKey ^ Q_UINT64_C(0x100));
    QCOMPARE(other.decryptToString(scrambled), QString());
    QCOMPARE(other.errorCode, 3);
}

void TestSimpleCrypt::handMadeFrames()
{
    SimpleCrypt crypt(testKey);
    // The r in the frames below stands where the random byte goes and is dropped on reading.
    QByteArray const payload("not zlib");
    quint16 const crc = qChecksum(payload.constData(), uint(payload.size()));
    QByteArray const crcBytes = QByteArray().append(char(crc >> 8)).append(char(crc & 0xff));

    // Flags 0xf2: the CRC bit and high bits, which are ignored.
    QCOMPARE(crypt.decryptToByteArray(chain(char(0xf2), "r" + crcBytes + payload, testKey)),
             payload);
    QCOMPARE(crypt.errorCode, 0);

    // Both integrity flags: only the CRC is examined, over the hash bytes too.
    QByteArray const hash = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    quint16 const both = qChecksum((hash + payload).constData(), uint(hash.size() + payload.size()));
    QByteArray const bothBytes = QByteArray().append(char(both >> 8)).append(char(both & 0xff));
    QCOMPARE(crypt.decryptToByteArray(chain(0x06, "r" + bothBytes + hash + payload, testKey)),
             hash + payload);

    // Flagged as compressed but not: empty, and reported as a failed read
    // rather than as success. A size claim beyond what deflate can reach is
    // refused before anything is allocated.
    crypt.errorCode = 0;
    g_warnings.clear();
    // The CRC is valid, so the failure comes from unpacking. qUncompress takes the first four
    // bytes as a big-endian size, and the letters n, o, t and the space would claim 1852797984
    // bytes from the four that follow.
    QCOMPARE(crypt.decryptToByteArray(chain(0x03, "r" + crcBytes + payload, testKey)), QByteArray());
    QCOMPARE(crypt.errorCode, 3);
    QVERIFY(g_warnings.isEmpty());

    // A plausible size claim over a stream that is not zlib: still a failure.
    QByteArray const small = QByteArray("\x00\x00\x00\x10", 4) + payload;
    quint16 const smallCrc = qChecksum(small.constData(), uint(small.size()));
    QByteArray const smallCrcBytes = QByteArray().append(char(smallCrc >> 8)).append(char(smallCrc & 0xff));
    crypt.errorCode = 0;
    QCOMPARE(crypt.decryptToByteArray(chain(0x03, "r" + smallCrcBytes + small, testKey)), QByteArray());
    QCOMPARE(crypt.errorCode, 3);

    // A real compressed frame still reads back.
    QByteArray const packed = qCompress(QByteArray(500, 'a'));
    quint16 const packedCrc = qChecksum(packed.constData(), uint(packed.size()));
    QByteArray const packedCrcBytes = QByteArray().append(char(packedCrc >> 8)).append(char(packedCrc & 0xff));
    QCOMPARE(crypt.decryptToByteArray(chain(0x03, "r" + packedCrcBytes + packed, testKey)), QByteArray(500, 'a'));
    QCOMPARE(crypt.errorCode, 0);
}

QTEST_GUILESS_MAIN(TestSimpleCrypt)
#include "test_simplecrypt.moc"
