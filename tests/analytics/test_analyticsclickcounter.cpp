#include "analyticsclickcounter.h"
#include "authentication.h"
#include "clientconfig.h"
#include "clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest>

// Counting the user's presses with a set clock, and what each upload sends
// as acknowledgements, failures, account switches and log-outs come in.
class TestAnalyticsClickCounter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::setSource(nullptr); }
    void presses_data();
    void presses();
    void receivers();
    void uploads_data();
    void uploads();
    void body();
};

void TestAnalyticsClickCounter::presses_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("last");
    QTest::newRow("within 2 ms") << QList<qint64>{1000, 1002, 1003} << 2 << qint64(1003);
    QTest::newRow("a burst moves nothing") << QList<qint64>{1000, 1001, 1001, 1002} << 1 << qint64(1000);
    QTest::newRow("apart") << QList<qint64>{5000, 6000, 7000} << 3 << qint64(7000);
    QTest::newRow("at the start of time") << QList<qint64>{2, 3} << 1 << qint64(3);
}

void TestAnalyticsClickCounter::presses()
{
    QFETCH(QList<qint64>, times);
    QFETCH(int, count);
    QFETCH(qint64, last);
    AnalyticsClickCounter counter;
    qint64 now = 0;
    Clock::setSource([&now] { return now; });
    for (qint64 t : times) {
        now = t;
        counter.countPress();
    }
    QCOMPARE(counter.count(), count);
    QCOMPARE(counter.lastPress(), last);
}

void TestAnalyticsClickCounter::receivers()
{
    AnalyticsClickCounter counter;
    qint64 now = 1000;
    int reads = 0;
    Clock::setSource([&] { ++reads; return now; });
    QWidget parent;
    QWidget *child = new QWidget(&parent);
    QWindow window;
    QObject plain;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QEvent paint(QEvent::Paint);

    counter.countEvent(&window, &press); // the top-level window object is no widget
    counter.countEvent(&plain, &press);
    counter.countEvent(child, &release);
    counter.countEvent(child, &paint);
    QCOMPARE(counter.count(), 0);
    QCOMPARE(reads, 0); // the clock is read for presses to widgets only

    // One press reaching the widget and then its parent counts once.
    counter.countEvent(child, &press);
    now = 1001;
    counter.countEvent(&parent, &press);
    QCOMPARE(counter.count(), 1);
    now = 1500;
    counter.countEvent(&parent, &press);
    QCOMPARE(counter.count(), 2);
}

// A script of steps, one word each:
//   pN      presses N times, far apart
//   s       an upload tick; its share, or "-" when nothing is sent, is added to `sent`
//   aK=C    the reply of the K-th upload (1-based) acknowledges Count C
//   bK      the reply of the K-th upload has a "StatisticsClicksPut" without Count
//   xK      a stray acknowledgement of Count 2 for an id that is no upload
//   eK      the reply of the K-th upload ends
//   leave   account switch: upload, then the count restarts (the account stays chosen)
//   out     log-out: upload, the count restarts, no account after it
void TestAnalyticsClickCounter::uploads_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("inFlight");

    QTest::newRow("sent and acknowledged") << "p5 s a1=5 e1" << QStringList{"5"} << 0 << 0;
    QTest::newRow("presses during the upload") << "p5 s p3 a1=5 e1" << QStringList{"5"} << 3 << 0;
    QTest::newRow("tick during a slow upload sends only newer presses")
        << "p5 s p3 s a1=5 e1 a2=3 e2" << QStringList{"5", "3"} << 0 << 0;
    QTest::newRow("tick with everything on its way") << "p5 s s" << QStringList{"5", "-"} << 5 << 5;
    QTest::newRow("failed upload gives its share back") << "p5 s e1 p3 s" << QStringList{"5", "8"} << 8 << 8;
    QTest::newRow("part acknowledged, the rest sent again") << "p5 s a1=2 e1 s" << QStringList{"5", "3"} << 3 << 3;
    QTest::newRow("acknowledgement above the count leaves 0") << "p5 s a1=9 e1" << QStringList{"5"} << 0 << 0;
    QTest::newRow("non-numeric Count acknowledges nothing") << "p5 s a1=x e1 s" << QStringList{"5", "5"} << 5 << 5;
    QTest::newRow("Put without Count changes nothing") << "p5 s b1 e1 s" << QStringList{"5", "5"} << 5 << 5;
    QTest::newRow("stray acknowledgement") << "p5 s x1" << QStringList{"5"} << 5 << 5;
    QTest::newRow("second acknowledgement of one upload") << "p5 s a1=5 p4 a1=4" << QStringList{"5"} << 4 << 0;
    QTest::newRow("count 0 at a tick") << "s" << QStringList{"-"} << 0 << 0;
    QTest::newRow("switch sends, then restarts at 0") << "p4 leave" << QStringList{"4"} << 0 << 0;
    QTest::newRow("old account's answer after a switch") << "p4 leave p2 a1=4 e1" << QStringList{"4"} << 2 << 0;
    QTest::newRow("old account's failure after a switch") << "p4 leave p2 e1 s" << QStringList{"4", "2"} << 2 << 2;
    QTest::newRow("log-out sends, then ticks send nothing") << "p4 out p3 s s" << QStringList{"4", "-", "-"} << 3 << 0;
    QTest::newRow("switch during a slow upload") << "p5 s p2 leave a1=5 a2=2" << QStringList{"5", "2"} << 0 << 0;
}

void TestAnalyticsClickCounter::uploads()
{
    QFETCH(QString, script);
    QFETCH(QStringList, sent);
    QFETCH(int, count);
    QFETCH(int, inFlight);

    Authentication account{ClientConfig()};
    account.organisationBaseUrl = "https://plants.example";
    account.organisationShortName = "brellmont";
    account.username = "ann";
    AnalyticsClickCounter counter;
    qint64 now = 1000;
    Clock::setSource([&now] { return now; });
    QList<quint64> ids;
    QStringList shares;
    auto upload = [&] {
        AnalyticsClickCounter::Upload const u = counter.startUpload(account);
        shares << (u ? QString::number(u.count) : QString("-"));
        if (u)
            ids << u.id;
    };
    for (QString const &step : script.split(' ')) {
        QChar const kind = step.at(0);
        if (step == "leave" || step == "out") {
            upload();
            counter.accountLeft();
            if (step == "out")
                account.reset();
        } else if (kind == 'p') {
            for (int i = step.mid(1).toInt(); i > 0; --i) {
                now += 1000;
                counter.countPress();
            }
        } else if (kind == 's') {
            upload();
        } else if (kind == 'a') {
            QStringList const p = step.mid(1).split('=');
            QXmlStreamAttributes attributes;
            attributes.append("Count", p.at(1));
            counter.acknowledge(ids.at(p.at(0).toInt() - 1), attributes);
        } else if (kind == 'b') {
            counter.acknowledge(ids.at(step.mid(1).toInt() - 1), QXmlStreamAttributes());
        } else if (kind == 'x') {
            QXmlStreamAttributes attributes;
            attributes.append("Count", "2");
            QVERIFY(!counter.acknowledge(ids.at(step.mid(1).toInt() - 1) + 1000, attributes));
        } else if (kind == 'e') {
            counter.uploadEnded(ids.at(step.mid(1).toInt() - 1));
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    QCOMPARE(shares, sent);
    QCOMPARE(counter.count(), count);
    QCOMPARE(counter.inFlight(), inFlight);
}

void TestAnalyticsClickCounter::body()
{
    QCOMPARE(AnalyticsClickCounter::uploadBody(5),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><StatisticsClicks Count=\"5\"/>"));
    QCOMPARE(AnalyticsClickCounter::uploadBody(1234567),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><StatisticsClicks Count=\"1234567\"/>"));

    // Without an account nothing goes out and the count stays.
    AnalyticsClickCounter counter;
    qint64 now = 1000;
    Clock::setSource([&now] { return now; });
    counter.countPress();
    Authentication account{ClientConfig()};
    account.organisationBaseUrl = "https://plants.example";
    account.organisationShortName = "brellmont";
    QVERIFY(!counter.startUpload(account));
    account.username = "ann";
    account.organisationBaseUrl.clear();
    QVERIFY(!counter.startUpload(account));
    QCOMPARE(counter.count(), 1);
    QCOMPARE(counter.inFlight(), 0);
}

int main(int argc, char **argv)
{
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    TestAnalyticsClickCounter test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_analyticsclickcounter.moc"
