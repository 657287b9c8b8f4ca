#include "clientconfig.h"

#include <QtTest>

class TestClientConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheSampleFile();
    void reportsMissingValues();
    void missingFileIsAnError();
};

void TestClientConfig::readsTheSampleFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvane.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; comment\n[Service]\nApplicationKey=key-1\nCentralUrl=https://c.test\n"
               "[Cipher]\nPassphrase=pass\nSalt=0102030405060708\n[Scrambler]\nKey=0c2ad4a4acb9f023\n");
    file.close();

    ClientConfig config;
    QVERIFY(config.readFile(path));
    QCOMPARE(config.applicationKey, QStringLiteral("key-1"));
    QCOMPARE(config.centralServiceUrl, QStringLiteral("https://c.test"));
    QCOMPARE(config.cipherPassphrase, QStringLiteral("pass"));
    QCOMPARE(config.cipherSalt, QByteArray::fromHex("0102030405060708"));
    QCOMPARE(config.scramblerKey, Q_UINT64_C(0x0c2ad4a4acb9f023));
    QVERIFY(config.isComplete());
}

void TestClientConfig::reportsMissingValues()
{
    ClientConfig config;
    QCOMPARE(config.problems(), (QStringList{"Service/ApplicationKey", "Service/CentralUrl", "Cipher/Passphrase",
                                             "Cipher/Salt", "Scrambler/Key"}));
    config.cipherSalt = QByteArray(7, 'x');
    QVERIFY(config.problems().contains(QStringLiteral("Cipher/Salt")));
}

void TestClientConfig::missingFileIsAnError()
{
    QStandardPaths::setTestModeEnabled(true);
    ClientConfig config;
    QString error;
    // Neither beside the test program nor in the test-mode config folder.
    QVERIFY(!config.load(&error));
    QVERIFY(error.contains(ClientConfig::fileName()));
}

QTEST_GUILESS_MAIN(TestClientConfig)
#include "test_clientconfig.moc"
