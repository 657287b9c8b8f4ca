#include "channel.h"
#include "demowindow.h"
#include "logindialog.h"

#include <QPushButton>

// What the form of a catalogue reply at log-in may hold, over real sockets.
// A character that cannot exist (a lone surrogate, a value past U+10FFFF) is
// told as a reply in an encoding the client cannot read, never taken with
// "?" in its place; a character outside the first plane reads as sent.
class TestMainWindowReplyForms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void channelsReplyAtLogIn_data();
    void channelsReplyAtLogIn();

private:
    QStringList boxTexts() const;
    void logIn();

    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
// Code units or code points, each written in `bytes` bytes in that order.
QByteArray encoded(QVector<uint> const &values, int bytes, bool big)
{
    QByteArray out;
    for (uint value : values)
        for (int k = 0; k < bytes; ++k) {
            int const shift = 8 * (big ? bytes - 1 - k : k);
            out.append(char((value >> shift) & 0xFF));
        }
    return out;
}

// The text as UTF-16 code units or UTF-32 code points, `marker` replaced by
// the given values as they are (so that they may be ones no encoder writes).
QVector<uint> units(QString const &text, bool wide32, QString const &marker, QVector<uint> const &in)
{
    QVector<uint> result;
    int const at = text.indexOf(marker);
    auto add = [&](QString const &part) {
        if (wide32) {
            for (uint code : part.toUcs4())
                result.append(code);
        } else {
            for (QChar c : part)
                result.append(c.unicode());
        }
    };
    add(text.left(at));
    result += in;
    add(text.mid(at + marker.size()));
    return result;
}
} // namespace

void TestMainWindowReplyForms::init()
{
    m_demo = std::make_unique<DemoWindow>();
}

void TestMainWindowReplyForms::cleanup()
{
    m_demo.reset();
}

QStringList TestMainWindowReplyForms::boxTexts() const
{
    QStringList texts;
    for (Prompt::Shown const &shown : m_demo->script.shown())
        if (!shown.text.isEmpty())
            texts << shown.text;
    return texts;
}

void TestMainWindowReplyForms::logIn()
{
    m_demo->script.answer(QDialog::Accepted); // the first of the accounts
    LogInDialog *dialog = m_demo->access->logInDialog();
    dialog->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
    dialog->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    m_demo->script.answer(QMessageBox::Cancel); // a failed load is not asked again
    dialog->findChild<QPushButton *>(QStringLiteral("m_logInPushButton"))->click();
}

void TestMainWindowReplyForms::channelsReplyAtLogIn_data()
{
    QTest::addColumn<int>("unitBytes");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QVector<uint>>("between"); // what stands between "Caf" and "x"
    QTest::addColumn<QString>("encoding"); // empty: the reply loads
    QTest::addColumn<QString>("description");
    QTest::newRow("UTF-16LE with mark, a lone high surrogate")
        << 2 << false << true << QVector<uint>{0xD800} << "UTF-16LE" << QString();
    QTest::newRow("UTF-16BE without mark, a lone low surrogate")
        << 2 << true << false << QVector<uint>{0xDC00} << "UTF-16BE" << QString();
    QTest::newRow("UTF-16LE with mark, two high surrogates")
        << 2 << false << true << QVector<uint>{0xD83D, 0xD83D} << "UTF-16LE" << QString();
    QTest::newRow("UTF-16BE with mark, a low surrogate before its high one")
        << 2 << true << true << QVector<uint>{0xDE00, 0xD83D} << "UTF-16BE" << QString();
    QTest::newRow("UTF-32LE with mark, past U+10FFFF")
        << 4 << false << true << QVector<uint>{0x110000} << "UTF-32LE" << QString();
    QTest::newRow("UTF-32BE without mark, far past U+10FFFF")
        << 4 << true << false << QVector<uint>{0x4010000} << "UTF-32BE" << QString();
    QTest::newRow("UTF-32LE with mark, a surrogate value")
        << 4 << false << true << QVector<uint>{0xDFFF} << "UTF-32LE" << QString();
    // Characters that exist load as sent.
    QTest::newRow("UTF-16LE with mark, a pair")
        << 2 << false << true << QVector<uint>{0xD83D, 0xDE00} << QString() << QString::fromUtf8("Caf\xF0\x9F\x98\x80x");
    QTest::newRow("UTF-32BE with mark, U+10FFFD and U+00E9")
        << 4 << true << true << QVector<uint>{0x10FFFD, 0xE9} << QString()
        << QString::fromUtf8("Caf\xF4\x8F\xBF\xBD\xC3\xA9x");
}

void TestMainWindowReplyForms::channelsReplyAtLogIn()
{
    QFETCH(int, unitBytes);
    QFETCH(bool, bigEndian);
    QFETCH(bool, mark);
    QFETCH(QVector<uint>, between);
    QFETCH(QString, encoding);
    QFETCH(QString, description);
    FakeService &service = m_demo->service;
    service.on("GET", QStringLiteral("Channels"), [&service, unitBytes, bigEndian, mark, between](
                                                      FakeRequest const &, QRegularExpressionMatch const &) {
        QByteArray content = "<Channels>";
        for (FakeOrganisation::Record const &record : service.organisation.records(QStringLiteral("Channels")))
            content += record.xml.toUtf8();
        content += "</Channels>";
        content.replace("Description=\"\"", "Description=\"Caf@@x\"");
        QString const text = QString::fromUtf8(FakeService::reply(QStringLiteral("ChannelsGet"), content))
                                 .remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QVector<uint> values = units(text, unitBytes == 4, QStringLiteral("@@"), between);
        if (mark)
            values.prepend(0xFEFF);
        return FakeService::ok(encoded(values, unitBytes, bigEndian));
    });
    QVERIFY(m_demo->start(false));
    logIn();

    if (encoding.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(m_demo->access->store() && m_demo->access->currentSetupId() != -1, 20000);
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
        Channel const *first = m_demo->access->store()->channels.channelWithId(1);
        QVERIFY(first);
        QCOMPARE(first->Description, description);
        return;
    }
    QString const told = QStringLiteral("The service sent a reply in an encoding the client cannot read (") + encoding
        + QStringLiteral(").");
    QTRY_VERIFY2_WITH_TIMEOUT(!boxTexts().isEmpty(), "no box", 20000);
    QVERIFY2(boxTexts().join('\n').contains(told), qPrintable(boxTexts().join('\n')));
    // Nothing was read with "?" in the place of the character.
    if (SettingsDialog *store = m_demo->access->store())
        for (int i = 0; i < store->channels.items.size(); ++i)
            QVERIFY(!store->channels.channel(i)->Description.contains(QLatin1Char('?')));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowReplyForms)
#include "test_mainwindow_replyforms.moc"
