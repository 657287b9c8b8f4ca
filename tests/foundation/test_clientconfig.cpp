/*
 * Checks how ClientConfig reads an INI-like text file and judges its values. Most tests write a
 * small file into a temporary folder, read it through readFile() and compare the public fields,
 * while a few set fields directly or call the static helpers. The judgement is tested at three
 * levels: problems() names the keys that are missing or unusable, problemLines() words them for a
 * reader together with lines that could not be parsed, and canLogIn() tells whether what remains
 * is enough to log in. A file that opens but holds bad content still counts as read, so readFile()
 * returns true and the faults show up only in those three.
 */
#include "clientconfig.h"

#include <QtTest>

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. The tests share no members; each builds its own
// ClientConfig, so a value read in one row cannot leak into the next.
class TestClientConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheSampleFile();
    void reportsMissingValues();
    void missingFileIsAnError();
    void passphraseForms_data();
    void passphraseForms();
    void scramblerKeyOfZeroIsSet_data();
    void scramblerKeyOfZeroIsSet();
    void valuesTrimmed();
    void missingOrMalformed_data();
    void missingOrMalformed();
    void readAsWritten_data();
    void readAsWritten();

private:
    // Writes the text byte for byte, without text mode, so that rows can fix their own line
    // endings and encodings. The file lives in the caller's folder, which must outlive every use
    // of the returned path. A second call with the same folder truncates and rewrites the same
    // file.
    static QString writeFile(QTemporaryDir const &dir, QByteArray const &text)
    {
        const QString path = dir.filePath(QStringLiteral("quorvane.conf"));
        QFile file(path);
        // An empty path tells the caller that nothing was written; callers hand the result
        // straight on to the reader.
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text);
        // The file object closes on return, which flushes its buffer, so the caller sees the whole
        // text.
        return path;
    }
};

void TestClientConfig::readsTheSampleFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvane.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; comment\n[Service]\nApplicationKey=key-1\nCentralUrl=https://c.test\n"
               "[Cipher]\nPassphrase=cGNne3Egp6TjSRXamKLsx6Veb3GsVBYtaKPrr8Ziv6U=\nSalt=0102030405060708\n[Scrambler]\nKey=0c2ad4a4acb9f023\n");
    // The object stays in scope during the read below, so without this close the text could still
    // sit in its write buffer and the reader would find an empty file.
    file.close();

    ClientConfig config;
    QVERIFY(config.readFile(path));
    QCOMPARE(config.applicationKey, QStringLiteral("key-1"));
    QCOMPARE(config.centralServiceUrl, QStringLiteral("https://c.test"));
    // The passphrase is kept in its base64 form; passphraseBytes() does the decoding. The salt and
    // the scrambler key, in contrast, are already converted from hex here.
    QCOMPARE(config.cipherPassphrase, QStringLiteral("cGNne3Egp6TjSRXamKLsx6Veb3GsVBYtaKPrr8Ziv6U="));
    QCOMPARE(config.cipherSalt, QByteArray::fromHex("0102030405060708"));
    QCOMPARE(config.scramblerKey, Q_UINT64_C(0x0c2ad4a4acb9f023));
    QVERIFY(config.isComplete());
}

void TestClientConfig::reportsMissingValues()
{
    ClientConfig config;
    // A fresh object reports all five required keys, in this fixed order. The download address and
    // the [Maker] values are optional and do not appear.
    QCOMPARE(config.problems(), (QStringList{"Service/ApplicationKey", "Service/CentralUrl", "Cipher/Passphrase",
                                             "Cipher/Salt", "Scrambler/Key"}));
    // Being set is not enough for the salt: seven bytes are still a problem, where the sample
    // file's 16 hex digits give the eight that pass.
    config.cipherSalt = QByteArray(7, 'x');
    QVERIFY(config.problems().contains(QStringLiteral("Cipher/Salt")));
}

void TestClientConfig::missingFileIsAnError()
{
    // Points the standard locations at Qt's test folders, so a real configuration of the user
    // running the test cannot make load() succeed. The switch holds for the rest of the process;
    // the other tests pass explicit paths and do not depend on it.
    QStandardPaths::setTestModeEnabled(true);
    ClientConfig config;
    QString error;
    // Neither beside the test program nor in the test-mode config folder.
    QVERIFY(!config.load(&error));
    QVERIFY(error.contains(ClientConfig::fileName()));
}

// Acceptance and decoded size are separate columns because they can differ: a passphrase may
// decode to 32 bytes and still be refused.
void TestClientConfig::passphraseForms_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("bytes");
    QTest::newRow("32 bytes") << QString::fromLatin1(QByteArray(32, 'q').toBase64()) << true << 32;
    QByteArray cut("ab");
    // Two letters and 30 zero bytes make 32, so zeros later in the passphrase do no harm.
    cut.append(QByteArray(30, '\0'));
    QTest::newRow("32 bytes, zero after the first") << QString::fromLatin1(cut.toBase64()) << true << 32;
    // Decodes to the full 32 bytes, yet is refused because the first byte is zero.
    QTest::newRow("32 bytes, zero first") << QString::fromLatin1(QByteArray(32, '\0').toBase64()) << false << 32;
    QTest::newRow("plain text") << "replace-with-passphrase" << false << 0;
    // Has the same length as valid base64 of 32 bytes (44 characters), so a check of the length
    // alone would let it through.
    QTest::newRow("44 characters, not base64") << QString(43, 'a') + '!' << false << 0;
    QTest::newRow("base64 of 30 bytes") << QString::fromLatin1(QByteArray(30, 'q').toBase64()) << false << 0;
    // 33 bytes also encode to 44 characters, only without padding, so the decoded size has to be
    // checked as well. Any wrong size yields an empty array, hence 0 bytes rather than 33.
    QTest::newRow("base64 of 33 bytes") << QString::fromLatin1(QByteArray(33, 'q').toBase64()) << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestClientConfig::passphraseForms()
{
    QFETCH(QString, passphrase);
    QFETCH(bool, accepted);
    ClientConfig config;
    config.cipherPassphrase = passphrase;
    QCOMPARE(!config.problems().contains(QStringLiteral("Cipher/Passphrase")), accepted);
    QTEST(ClientConfig::passphraseBytes(passphrase).size(), "bytes");
}

// Zero is a legal key, so the value alone cannot tell "set to zero" from "not set". The flag
// scramblerKeySet carries that difference: "Key=0" gives true and 0, while a missing, empty or
// non-hex key gives false and 0.
void TestClientConfig::scramblerKeyOfZeroIsSet_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("set");
    QTest::addColumn<quint64>("key");
    QTest::newRow("zero") << QByteArray("Key=0000000000000000") << true << quint64(0);
    QTest::newRow("short zero") << QByteArray("Key=0") << true << quint64(0);
    QTest::newRow("a key") << QByteArray("Key=0c2ad4a4acb9f023") << true << quint64(0x0c2ad4a4acb9f023);
    QTest::newRow("missing") << QByteArray() << false << quint64(0);
    QTest::newRow("empty") << QByteArray("Key=") << false << quint64(0);
    QTest::newRow("not hex") << QByteArray("Key=zz") << false << quint64(0);
}

void TestClientConfig::scramblerKeyOfZeroIsSet()
{
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvane.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Scrambler]\n" + line + "\n");
    file.close();
    ClientConfig config;
    QVERIFY(config.readFile(path));
    QTEST(config.scramblerKeySet, "set");
    QTEST(config.scramblerKey, "key");
    // The problem list must follow the flag and not the value; a test for a nonzero key would
    // report the two zero rows as missing.
    QTEST(!config.problems().contains(QStringLiteral("Scrambler/Key")), "set");
}

void TestClientConfig::valuesTrimmed()
{
    QTemporaryDir dir;
    // Covers blanks inside quotes, a tab before a closing quote, and blanks around an unquoted
    // value and its equals sign. Only the ends are trimmed: the blank after the comma in Notice
    // stays.
    const QString path = writeFile(dir, "[Service]\nApplicationKey=\"  key-1 \"\nCentralUrl=\"  https://c.test\t\"\n"
                                        "DownloadUrl = https://d.test  \n[Maker]\nNotice=\" Made here, with care. \"\n"
                                        "[Cipher]\nPassphrase=\" cGNne3Egp6TjSRXamKLsx6Veb3GsVBYtaKPrr8Ziv6U= \"\n"
                                        "Salt=\" 0102030405060708 \"\n[Scrambler]\nKey=\" 0c2ad4a4acb9f023 \"\n");
    ClientConfig config;
    QVERIFY(config.readFile(path));
    QCOMPARE(config.applicationKey, QStringLiteral("key-1"));
    QCOMPARE(config.centralServiceUrl, QStringLiteral("https://c.test"));
    QCOMPARE(config.downloadPageUrl, QStringLiteral("https://d.test"));
    QCOMPARE(config.makerNotice, QStringLiteral("Made here, with care."));
    QCOMPARE(config.cipherSalt, QByteArray::fromHex("0102030405060708"));
    QCOMPARE(config.scramblerKey, Q_UINT64_C(0x0c2ad4a4acb9f023));
    QCOMPARE(config.problems(), QStringList());
    QVERIFY(config.canLogIn());
}

// Missing and malformed are told apart, and a reported problem does not always prevent logging in:
// a bad scrambler key or a stray line is listed while canLogIn stays true, whereas a bad cipher
// value or central address makes it false.
void TestClientConfig::missingOrMalformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("canLogIn");
    const QByteArray service = "[Service]\nApplicationKey=k\nCentralUrl=https://c.test\n";
    const QByteArray cipher = "[Cipher]\nPassphrase=cGNne3Egp6TjSRXamKLsx6Veb3GsVBYtaKPrr8Ziv6U=\nSalt=0102030405060708\n";
    const QByteArray scrambler = "[Scrambler]\nKey=0c2ad4a4acb9f023\n";
    QTest::newRow("complete") << service + cipher + scrambler << QStringList() << true;
    QTest::newRow("no [Cipher] group") << service + scrambler
                                       << QStringList{"Cipher/Passphrase is missing.", "Cipher/Salt is missing."}
                                       << false;
    QTest::newRow("short salt") << service + "[Cipher]\nPassphrase=cGNne3Egp6TjSRXamKLsx6Veb3GsVBYtaKPrr8Ziv6U=\n"
                                             "Salt=01020304\n" + scrambler
                                << QStringList{"Cipher/Salt is malformed."} << false;
    // Sixteen characters, as many as a good salt has, but not hex digits.
    QTest::newRow("salt of letters") << service + "[Cipher]\nPassphrase=cGNne3Egp6TjSRXamKLsx6Veb3GsVBYtaKPrr8Ziv6U=\n"
                                                  "Salt=saltsaltsaltsalt\n" + scrambler
                                     << QStringList{"Cipher/Salt is malformed."} << false;
    QTest::newRow("passphrase not base64") << service + "[Cipher]\nPassphrase=replace-with-passphrase\n"
                                                        "Salt=0102030405060708\n" + scrambler
                                           << QStringList{"Cipher/Passphrase is malformed."} << false;
    QTest::newRow("no central address") << "[Service]\nApplicationKey=k\n" + cipher + scrambler
                                        << QStringList{"Service/CentralUrl is missing."} << false;
    // Quoted blanks trim to nothing, so the address counts as missing, not as malformed.
    QTest::newRow("central address of blanks") << "[Service]\nApplicationKey=k\nCentralUrl=\"   \"\n" + cipher + scrambler
                                               << QStringList{"Service/CentralUrl is missing."} << false;
    QTest::newRow("central address without host") << "[Service]\nApplicationKey=k\nCentralUrl=central\n" + cipher + scrambler
                                                  << QStringList{"Service/CentralUrl is malformed."} << false;
    QTest::newRow("scrambler key not hex") << service + cipher + "[Scrambler]\nKey=zz\n"
                                           << QStringList{"Scrambler/Key is malformed."} << true;
    // The unread header opens no group, so the two keys below it are lost and reported missing as
    // well. Reading recovers at the next good header: nothing from [Cipher] or [Scrambler] is
    // listed.
    QTest::newRow("header without its bracket")
        << "[Service\nApplicationKey=k\nCentralUrl=https://c.test\n" + cipher + scrambler
        << QStringList{"Line 1 (\"[Service\") is not read: a group header \"[Group]\", a comment after it at most was "
                       "expected.",
                       "Service/ApplicationKey is missing.", "Service/CentralUrl is missing."}
        << false;
    QTest::newRow("header followed by text") << "[Service] keys\nApplicationKey=k\nCentralUrl=https://c.test\n" + cipher + scrambler
                                             << QStringList{"Line 1 (\"[Service] keys\") is not read: a group header "
                                                            "\"[Group]\", a comment after it at most was expected.",
                                                            "Service/ApplicationKey is missing.",
                                                            "Service/CentralUrl is missing."}
                                             << false;
    QTest::newRow("line without a key") << service + cipher + scrambler + "\n  central  \n=value\n"
                                        << QStringList{"Line 10 (\"central\") is not read: \"Key=Value\", a group header "
                                                       "\"[Group]\" or a comment was expected.",
                                                       "Line 11 (\"=value\") is not read: \"Key=Value\", a group header "
                                                       "\"[Group]\" or a comment was expected."}
                                        << true;
    QTest::newRow("line numbers over CR LF") << "[Service]\r\nApplicationKey=k\r\nCentralUrl=https://c.test\r\ncontinued\r\n" + cipher + scrambler
                                             << QStringList{"Line 4 (\"continued\") is not read: \"Key=Value\", a group "
                                                            "header \"[Group]\" or a comment was expected."}
                                             << true;
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{"Service/ApplicationKey is missing.", "Service/CentralUrl is missing.",
                                               "Cipher/Passphrase is missing.", "Cipher/Salt is missing.",
                                               "Scrambler/Key is missing."}
                                << false;
}

void TestClientConfig::missingOrMalformed()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    ClientConfig config;
    QVERIFY(config.readFile(writeFile(dir, text)));
    QTEST(config.problemLines(), "lines");
    QTEST(config.canLogIn(), "canLogIn");
}

// Every key takes its text as the file holds it: no list at a comma, no
// escapes, no value forms of the settings store, UTF-8 as written.
void TestClientConfig::readAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The # belongs to the value here; it starts a comment only in places such as after a group
    // header.
    QTest::newRow("download address with a comma")
        << QByteArray("[Service]\nDownloadUrl=https://quorvane.example/get?os=mac,win#download\n") << "Service/DownloadUrl"
        << "https://quorvane.example/get?os=mac,win#download";
    QTest::newRow("comma and blank") << QByteArray("[Maker]\nNotice=Made here,  with care\n") << "Maker/Notice"
                                     << "Made here,  with care";
    QTest::newRow("quoted with a comma") << QByteArray("[Maker]\nNotice=\"Made here, with care\"\n") << "Maker/Notice"
                                         << "Made here, with care";
    QTest::newRow("backslashes") << QByteArray("[Maker]\nNotice=C:\\new\\tools\\x41\n") << "Maker/Notice"
                                 << "C:\\new\\tools\\x41";
    QTest::newRow("semicolon in the value") << QByteArray("[Maker]\nNotice=Open; closed on Sundays\n") << "Maker/Notice"
                                            << "Open; closed on Sundays";
    QTest::newRow("at sign first") << QByteArray("[Maker]\nNotice=@Variant(x)\n") << "Maker/Notice" << "@Variant(x)";
    QTest::newRow("UTF-8") << QByteArray("[Maker]\nNotice=Gemaakt in Z\xc3\xbcrich\n") << "Maker/Notice"
                           << QString::fromUtf8("Gemaakt in Z\xc3\xbcrich");
    QTest::newRow("site address with a comma") << QByteArray("[Maker]\r\nSiteUrl=https://m.example/a,b\r\n") << "Maker/SiteUrl"
                                               << "https://m.example/a,b";
    QTest::newRow("application key with a comma") << QByteArray("[Service]\nApplicationKey=k,1\n")
                                                   << "Service/ApplicationKey" << "k,1";
    QTest::newRow("central address with a comma") << QByteArray("[Service]\nCentralUrl=https://c.test/a,b\n")
                                                  << "Service/CentralUrl" << "https://c.test/a,b";
    QTest::newRow("comment line") << QByteArray("[Maker]\n; Notice=not this\nNotice=this\n") << "Maker/Notice" << "this";
    QTest::newRow("group header with a comment")
        << QByteArray("[Maker]\nSiteUrl=https://m.example\n[Service] ; where the client logs in\nApplicationKey=k-1\n")
        << "Service/ApplicationKey" << "k-1";
    QTest::newRow("group header with a # comment") << QByteArray("[Service]# central\nCentralUrl=https://c.test\n")
                                                   << "Service/CentralUrl" << "https://c.test";
    QTest::newRow("group header with blanks inside") << QByteArray("  [ Maker ]  \nNotice=n\n") << "Maker/Notice" << "n";
    // The byte FC followed by "r" is not valid UTF-8, so the line is taken as Latin-1 and gives
    // the same text as the UTF-8 row.
    QTest::newRow("Latin-1 letter") << QByteArray("[Maker]\nNotice=Gemaakt in Z\xfcrich\n") << "Maker/Notice"
                                    << QString::fromUtf8("Gemaakt in Z\xc3\xbcrich");
    // The encoding is chosen line by line. C3 A9 is valid UTF-8 and stays so, while the next line,
    // starting its value with a lone A9, falls back to Latin-1. This row checks the second line
    // and the following row the first, from the same file.
    QTest::newRow("Latin-1 line among UTF-8 lines")
        << QByteArray("[Maker]\nSiteUrl=https://m.example/\xc3\xa9\nNotice=\xa9 Z\xfcrich\n") << "Maker/Notice"
        << QString::fromUtf8("\xc2\xa9 Z\xc3\xbcrich");
    QTest::newRow("UTF-8 beside a Latin-1 line")
        << QByteArray("[Maker]\nSiteUrl=https://m.example/\xc3\xa9\nNotice=\xa9 Z\xfcrich\n") << "Maker/SiteUrl"
        << QString::fromUtf8("https://m.example/\xc3\xa9");
    // The mark has to be dropped before parsing, or the first line would not begin with its
    // bracket and the group would be lost.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[Maker]\r\nNotice=n\r\n") << "Maker/Notice" << "n";
    QTest::newRow("lines ended by CR alone") << QByteArray("[Maker]\rNotice=n\r[Service]\rApplicationKey=k\r")
                                             << "Maker/Notice" << "n";
    // The closing quote ends the value, so the semicolon inside is kept and the one after it
    // starts a comment. In an unquoted value, as in the row "semicolon in the value", it is plain
    // text.
    QTest::newRow("quoted, a comment after") << QByteArray("[Maker]\nNotice=\"Open; all day\" ; the shop\n")
                                             << "Maker/Notice" << "Open; all day";
    QTest::newRow("empty lines and blanks") << QByteArray("\n  \n[Maker]\n\n\t\nNotice =  n  \n\n") << "Maker/Notice"
                                            << "n";
    // Keys under an unreadable header belong to no group. If they fell to the group before,
    // "second" would replace "first".
    QTest::newRow("keys below a header that does not read")
        << QByteArray("[Maker]\nNotice=first\n[Service\nNotice=second\n") << "Maker/Notice" << "first";
}

void TestClientConfig::readAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QTemporaryDir dir;
    ClientConfig config;
    QVERIFY(config.readFile(writeFile(dir, text)));
    // Maps the key names used in the rows to the fields they fill. A row with a key not listed
    // here would compare against an empty string, so a new key needs an entry.
    QMap<QString, QString> const fields = {{"Service/ApplicationKey", config.applicationKey},
                                           {"Service/CentralUrl", config.centralServiceUrl},
                                           {"Service/DownloadUrl", config.downloadPageUrl},
                                           {"Maker/SiteUrl", config.makerSiteUrl},
                                           {"Maker/Notice", config.makerNotice}};
    QTEST(fields.value(key), "value");
    // The same expectation is put to the static fileValues(), which returns the values by
    // "Group/Key", so the raw reading and the filled fields cannot drift apart.
    QTEST(ClientConfig::fileValues(writeFile(dir, text)).value(key), "value");
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestClientConfig)
#include "test_clientconfig.moc"
