/*
 * Checks two replaceable parts of the program, the clock and the maker of network managers, along
 * with the log line for TLS errors. Each replacement is a function set for the whole process: a
 * test installs one, calls through Clock or NetworkAccess, then sets an empty function and sees
 * the default behaviour return. Since that state is shared between tests, cleanup() resets it
 * after each of them.
 */
#include "clock.h"
#include "networkaccess.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslError>
#include <QTest>

class TestSeams : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after a failed test as well. The functions set by the tests capture local variables
        // by reference, so none may stay behind.
        Clock::setSource({});
        NetworkAccess::setFactory({});
        NetworkAccess::setExtraCaCertificates({});
    }

    void clockFollowsTheSystemWithoutASource()
    {
        // The reading is taken between two readings of the system clock, which bound it without
        // any tolerance.
        qint64 const before = QDateTime::currentMSecsSinceEpoch();
        qint64 const now = Clock::currentMSecsSinceEpoch();
        qint64 const after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(now >= before && now <= after);
    }

    void clockTakesTheSource()
    {
        qint64 fake = 1700000000000;
        // Captured by reference, so the later change of `fake` shows without setting the source
        // again.
        Clock::setSource([&fake] { return fake; });
        QCOMPARE(Clock::currentMSecsSinceEpoch(), qint64(1700000000000));
        fake += 90 * 1000;
        QCOMPARE(Clock::currentMSecsSinceEpoch(), qint64(1700000090000));
        // 1700000000000 ms is 22:13:20 UTC on that day; the 90 seconds added give 22:14:50.
        QCOMPARE(Clock::currentDateTime().toUTC(),
                 QDateTime(QDate(2023, 11, 14), QTime(22, 14, 50), Qt::UTC));

        Clock::setSource({});
        QVERIFY(qAbs(Clock::currentMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 5000);
    }

    void factoryMakesTheManagers()
    {
        QObject owner;
        QList<QObject *> parents;
        NetworkAccess::setFactory([&parents](QObject *parent) {
            parents << parent;
            auto *m = new QNetworkAccessManager(parent);
            m->setObjectName(QStringLiteral("from test"));
            return m;
        });
        QNetworkAccessManager *m = NetworkAccess::create(&owner);
        QCOMPARE(m->objectName(), QStringLiteral("from test"));
        QCOMPARE(m->parent(), &owner);
        QCOMPARE(parents, QList<QObject *>{&owner});

        NetworkAccess::setFactory({});
        QNetworkAccessManager *d = NetworkAccess::create(&owner);
        QVERIFY(d->objectName().isEmpty());
        QCOMPARE(d->parent(), &owner);
        // Still one entry: the second manager was made without the factory.
        QCOMPARE(parents.size(), 1);
    }

    void tlsErrorLine_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("store, one error") << QByteArray("SettingsDialog") << 1
                                          << QStringList{"SettingsDialog::sslErrors - SSL errors encountered."};
        QTest::newRow("store, no error") << QByteArray("SettingsDialog") << 0 << QStringList{};
        QTest::newRow("main window, two errors") << QByteArray("MainWindow") << 2
                                                 << QStringList{"MainWindow::sslErrors - SSL errors encountered."};
        QTest::newRow("main window, no error") << QByteArray("MainWindow") << 0 << QStringList{};
        QTest::newRow("support dialog, one error")
            << QByteArray("SupportDialog") << 1 << QStringList{"SupportDialog::sslErrors - SSL errors encountered."};
    }

    // One line per report whatever the number of errors, none for an empty list.
    void tlsErrorLine()
    {
        QFETCH(QByteArray, className);
        QFETCH(int, errors);
        QFETCH(QStringList, lines);
        QList<QSslError> list;
        // Kinds alternate: two errors give a self-signed certificate, then an expired one.
        for (int k = 0; k < errors; ++k)
            list << QSslError(k % 2 ? QSslError::CertificateExpired : QSslError::SelfSignedCertificate);
        // Static because a message handler is a plain function pointer, so the lambda cannot
        // capture. It therefore survives from row to row and must be cleared.
        static QStringList written;
        written.clear();
        QtMessageHandler const previous = qInstallMessageHandler(
            [](QtMsgType, QMessageLogContext const &, QString const &message) { written << message; });
        NetworkAccess::logSslErrors(className.constData(), list);
        // Restored before the comparison, so that a failure report is not taken for a logged line.
        qInstallMessageHandler(previous);
        QCOMPARE(written, lines);
    }

    // Without a listener the request fails; what matters is that the
    // default manager still makes a working reply with extra authorities set.
    void defaultManagerWithExtraAuthoritiesStillRequests()
    {
        QList<QSslCertificate> const none = QSslCertificate::fromData("not a certificate");
        QVERIFY(none.isEmpty());
        NetworkAccess::setExtraCaCertificates(none);
        QObject owner;
        QNetworkAccessManager *m = NetworkAccess::create(&owner);
        QNetworkReply *reply = m->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/"))));
        // Attached after get(), but in time: the failure is reported from the event loop, which
        // first runs in wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }
};

// No widgets are used, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestSeams)
#include "test_seams.moc"
