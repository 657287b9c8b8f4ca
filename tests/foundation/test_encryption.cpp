#include "encryption.h"

#include <QtTest>

namespace {

QByteArray const salt = QByteArray::fromHex("0102030405060708");
QString const passphrase = QStringLiteral("correct horse");

} // namespace

class TestEncryption : public QObject
{
    Q_OBJECT

private slots:
    void knownBytes();
    void lengths_data();
    void lengths();
    void roundTrip_data();
    void roundTrip();
    void outsideLatin1_data();
    void outsideLatin1();
    void latin1KeepsItsBytes();
    void passphraseEndsAtZero();
    void sameInputSameBytes();
    void failuresGiveEmptyText_data();
    void failuresGiveEmptyText();
    void badSalt();
};

void TestEncryption::knownBytes()
{
    // Made outside the program: key and IV by a short python3 EVP_BytesToKey
    // (SHA-1, 5 rounds: D1 = sha1^5(pass + salt), D2 = sha1^5(D1 + pass + salt),
    // key = first 32 bytes of D1 D2 D3, IV = the next 16) for the passphrase
    // "correct horse" and salt 0102030405060708, giving
    //   K  eea2b1a80b772f550b3afa4d7cbc085c497ab4770f791c3a6515e78f4d56c7a4
    //   IV 92928f2157cd69e7863caf13f4177676
    // then printf 'S3cret p\xe4ssword!' | openssl enc -aes-256-cbc -K K -iv IV
    // and, for the empty text, openssl enc over /dev/null.
    QString const text = QStringLiteral("S3cret p") + QChar(0xe4) + QStringLiteral("ssword!");
    QByteArray const expected = QByteArray::fromHex(
        "87005bb414251970abf376dd4d01718039940f7e00f42266c97f8d438c83124d");
    QCOMPARE(Encryption::encryptString(text, passphrase, salt), expected);
    QCOMPARE(Encryption::decryptString(expected, passphrase, salt), text);
    QCOMPARE(Encryption::encryptString(QString(), passphrase, salt),
             QByteArray::fromHex("37b639e7e8d06bce0e78ce39203d7be0"));
}

void TestEncryption::lengths_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << 0 << 16;
    QTest::newRow("15") << 15 << 16;
    QTest::newRow("16") << 16 << 32;
    QTest::newRow("17") << 17 << 32;
    QTest::newRow("40") << 40 << 48;
}

void TestEncryption::lengths()
{
    QFETCH(int, characters);
    QFETCH(int, bytes);
    QString const text(characters, QLatin1Char('x'));
    QByteArray const cipher = Encryption::encryptString(text, passphrase, salt);
    QCOMPARE(cipher.size(), bytes);
    QCOMPARE(Encryption::decryptString(cipher, passphrase, salt), text);
}

void TestEncryption::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << QStringLiteral("hunter2") << QStringLiteral("hunter2");
    QTest::newRow("latin-1 accent") << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9");
    QTest::newRow("zero cuts") << (QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))
                               << QStringLiteral("ab");
}

void TestEncryption::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QByteArray const cipher = Encryption::encryptString(text, passphrase, salt);
    // The cipher covers the whole text, zero and all.
    QCOMPARE(cipher.size(), 16 * (text.size() / 16 + 1));
    QCOMPARE(Encryption::decryptString(cipher, passphrase, salt), expected);
}

void TestEncryption::outsideLatin1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("bytes");
    // Four bytes of marker before the UTF-8 bytes.
    QTest::newRow("euro") << QString::fromUtf8("gr\u00fcn\u20ac42") << QString::fromUtf8("gr\u00fcn\u20ac42") << 16;
    QTest::newRow("cjk, two blocks") << QString::fromUtf8("\u5bc6\u7801\u5bc6\u7801") << QString::fromUtf8("\u5bc6\u7801\u5bc6\u7801")
                                     << 32;
    QTest::newRow("outside the basic plane") << QString::fromUtf8("p\U0001F511w") << QString::fromUtf8("p\U0001F511w") << 16;
    QTest::newRow("zero cuts") << (QString::fromUtf8("\u20ac1") + QChar(0) + QStringLiteral("rest"))
                               << QString::fromUtf8("\u20ac1") << 16;
}

void TestEncryption::outsideLatin1()
{
    QFETCH(QString, text);
    QByteArray const cipher = Encryption::encryptString(text, passphrase, salt);
    QTEST(int(cipher.size()), "bytes");
    bool ok = false;
    QTEST(Encryption::decryptString(cipher, passphrase, salt, &ok), "expected");
    QVERIFY(ok);
    // Not the text with question marks in place of what Latin-1 lacks.
    QVERIFY(cipher != Encryption::encryptString(QString::fromLatin1(text.toLatin1()), passphrase, salt));
}

void TestEncryption::latin1KeepsItsBytes()
{
    // The bytes of a Latin-1 text are those of the plain cipher over its
    // Latin-1 bytes: the known vector above, and a text of every byte but zero.
    QString every;
    for (int c = 1; c < 256; ++c)
        every += QChar(c);
    QByteArray const cipher = Encryption::encryptString(every, passphrase, salt);
    QCOMPARE(cipher.size(), 256);
    QCOMPARE(Encryption::decryptString(cipher, passphrase, salt), every);
}

void TestEncryption::passphraseEndsAtZero()
{
    QString const cut = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    QCOMPARE(Encryption::encryptString(QStringLiteral("x"), cut, salt),
             Encryption::encryptString(QStringLiteral("x"), QStringLiteral("abc"), salt));
}

void TestEncryption::sameInputSameBytes()
{
    QByteArray const a = Encryption::encryptString(QStringLiteral("pw"), passphrase, salt);
    QCOMPARE(Encryption::encryptString(QStringLiteral("pw"), passphrase, salt), a);
    QVERIFY(Encryption::encryptString(QStringLiteral("pw"), passphrase, QByteArray(8, 'z')) != a);
}

void TestEncryption::failuresGiveEmptyText_data()
{
    QByteArray const good = Encryption::encryptString(
        QStringLiteral("a password of more than one block"), passphrase, salt);
    // In CBC a flipped byte of the second last block flips the same byte of
    // the last plain block: here the padding byte 0x0f becomes 0x55.
    QByteArray damaged = good;
    damaged[damaged.size() - 17] = char(damaged.at(damaged.size() - 17) ^ 0x5a);

    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QByteArray>("salt");
    QTest::newRow("empty bytes") << QByteArray() << passphrase << salt;
    QTest::newRow("other passphrase") << good << QStringLiteral("wrong") << salt;
    QTest::newRow("other salt") << good << passphrase << QByteArray(8, 'z');
    QTest::newRow("damaged padding") << damaged << passphrase << salt;
    QTest::newRow("not whole blocks") << good.left(good.size() - 3) << passphrase << salt;
}

void TestEncryption::failuresGiveEmptyText()
{
    QFETCH(QByteArray, cipher);
    QFETCH(QString, passphrase);
    QFETCH(QByteArray, salt);
    // A wrong key gives valid padding about once in 256; these fixed inputs
    // are not such a case.
    bool ok = true;
    QCOMPARE(Encryption::decryptString(cipher, passphrase, salt, &ok), QString());
    QVERIFY(!ok);
}

void TestEncryption::badSalt()
{
    QVERIFY(Encryption::encryptString(QStringLiteral("x"), passphrase, QByteArray("short")).isEmpty());
    QByteArray const cipher = Encryption::encryptString(QStringLiteral("x"), passphrase, salt);
    QCOMPARE(Encryption::decryptString(cipher, passphrase, QByteArray()), QString());
}

QTEST_GUILESS_MAIN(TestEncryption)
#include "test_encryption.moc"
