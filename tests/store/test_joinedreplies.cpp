// The bodies of a load read as one document straight from where they are.
#include "joinedreplies.h"

#include <QtTest>
#include <QXmlStreamReader>

namespace {
// The declaration the device puts in front, whatever the bodies brought along: 38 bytes, which the
// positions in seeksAcrossBodies() build on.
const QByteArray declaration("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
}

// The device holds no joined copy that these tests depend on; they compare what read(), seek() and
// joined() deliver with a document put together by hand.
class TestJoinedReplies : public QObject
{
    Q_OBJECT

private slots:
    void readsTheJoinedDocument_data();
    void readsTheJoinedDocument();
    void seeksAcrossBodies();
    void readerSeesEveryBodyInOrder();
};

// Each of the 8 bodies is read in steps of 1, 5 and 8192 bytes, which makes 24 rows. One byte at a
// time crosses each seam, 5 bytes stop in the middle of tags, and 8192 asks for more than there
// is.
void TestJoinedReplies::readsTheJoinedDocument_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("inside");
    QTest::addColumn<int>("chunk");
    struct Case
    {
        const char *name;
        QByteArray body;
        QByteArray inside;
    };
    const QList<Case> cases = {
        {"declaration and root", "<?xml version=\"1.0\"?><QuorvaneReply><A/></QuorvaneReply>", "<A/>"},
        {"root only", "<QuorvaneReply><A/></QuorvaneReply>\n", "<A/>"},
        {"BOM and capitals, no root", "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><A/>", "<A/>"},
        {"blanks before the declaration", "\n  <?xml version=\"1.0\"?>\n<A/>", "\n<A/>"},
        {"blank between declaration and root",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QuorvaneReply><A Id=\"1\"/></QuorvaneReply>", "<A Id=\"1\"/>"},
        {"bare element", "<A/>", "<A/>"},
        {"unclosed declaration", "<?xml <A/>", "<?xml <A/>"},
        {"empty", QByteArray(), QByteArray()},
    };
    for (Case const &c : cases)
        for (int chunk : {1, 5, 8192})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 bytes a read").arg(QLatin1String(c.name)).arg(chunk)))
                << c.body << c.inside << chunk;
}

// The body under test stands between a first and a last one, so a byte too many or too few at
// either of its ends shows up in the joined text.
void TestJoinedReplies::readsTheJoinedDocument()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, inside);
    QFETCH(int, chunk);
    const QByteArray expected = declaration + "<QuorvaneReply><First/>" + inside + "<Last/></QuorvaneReply>";
    JoinedReplies device({QByteArray("<QuorvaneReply><First/></QuorvaneReply>"), body, QByteArray("<Last/>")});
    QVERIFY(device.isOpen());
    QCOMPARE(device.size(), qint64(expected.size()));
    QByteArray read;
    while (!device.atEnd()) {
        const QByteArray part = device.read(chunk);
        // An empty part before atEnd() would make this loop run for ever, so it counts as a
        // failure.
        QVERIFY(!part.isEmpty());
        QVERIFY(part.size() <= chunk);
        read += part;
    }
    QCOMPARE(read, expected);
    QCOMPARE(device.read(chunk), QByteArray());
    QCOMPARE(device.joined(), expected);
}

void TestJoinedReplies::seeksAcrossBodies()
{
    JoinedReplies device({QByteArray("<QuorvaneReply><A/></QuorvaneReply>"), QByteArray("<B/>"), QByteArray("<C/>")});
    const QByteArray expected = declaration + "<QuorvaneReply><A/><B/><C/></QuorvaneReply>";
    QCOMPARE(device.readAll(), expected);
    // The root's start tag has 15 bytes, so declaration + 15 is the first byte of <A/> and
    // declaration + 19, four bytes on, the first of <B/>. The end itself is a valid position where
    // nothing is left to read; one byte further is refused.
    for (int position : {0, 1, int(declaration.size()) + 15, int(declaration.size()) + 19, int(expected.size()) - 1,
                         int(expected.size())}) {
        QVERIFY(device.seek(position));
        QCOMPARE(device.pos(), qint64(position));
        QCOMPARE(device.readAll(), expected.mid(position));
    }
    QVERIFY(!device.seek(expected.size() + 1));
    QVERIFY(!device.seek(-1));
}

void TestJoinedReplies::readerSeesEveryBodyInOrder()
{
    QList<QByteArray> bodies;
    QStringList expected{QStringLiteral("QuorvaneReply")};
    // The records of one body come to 13,890 bytes. The wrappers W0 to W15 tell the bodies apart,
    // so the list of names seen proves that each body came once and in order.
    for (int i = 0; i < 16; ++i) {
        // Bodies larger than a reader's buffer, so reads cross them.
        QByteArray records;
        for (int k = 0; k < 400; ++k)
            records += "<R Id=\"" + QByteArray::number(k) + "\" Name=\"record name\"></R>";
        const QByteArray wrapper = "W" + QByteArray::number(i);
        bodies.append("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + records + "</"
                      + wrapper + "></QuorvaneReply>");
        expected.append(QString::fromLatin1(wrapper));
    }
    JoinedReplies device(bodies);
    QXmlStreamReader reader(&device);
    QStringList seen;
    int records = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Records are merely counted; the other start tags, the root and the wrappers, are kept in
        // the order they arrive.
        if (reader.name() == QLatin1String("R"))
            ++records;
        else
            seen.append(reader.name().toString());
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(seen, expected);
    QCOMPARE(records, 16 * 400);
}

QTEST_GUILESS_MAIN(TestJoinedReplies)
#include "test_joinedreplies.moc"
