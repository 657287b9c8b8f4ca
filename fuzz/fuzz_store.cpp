// The configuration store's reply parser: the bytes go in once as one reply,
// then again cut into a few replies (a load joins them, so a cut may fall
// inside an element or a name) into the same store, the second load of held
// records. Then every page is opened once on what was read. The store is a
// window, so the program runs a QApplication on the offscreen platform; every
// box the parser raises is answered at once.

#include "fuzzsupport.h"

#include "authentication.h"
#include "clientconfig.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QToolButton>

#include <algorithm>

namespace {
QApplication *application = nullptr;
Authentication *authentication = nullptr;

ClientConfig config()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("fuzz-application-key");
    QByteArray pass("fuzz-store-pass");
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}

// A box gets its default button (its first one when it names none), a dialog
// is turned down: what a user who only clicks through would do.
int answer(Prompt::Shown const &shown)
{
    if (shown.kind == Prompt::Kind::Dialog)
        return QDialog::Rejected;
    if (shown.defaultButton != QMessageBox::NoButton)
        return shown.defaultButton;
    for (int bit = 0; bit < 32; ++bit)
        if (shown.buttons & QMessageBox::StandardButton(1u << bit))
            return int(1u << bit);
    return QMessageBox::Ok;
}

// A record the store points at must be one it holds.
template<class List, class Record>
bool held(List &list, Record *record)
{
    if (!record)
        return true;
    for (int i = 0; i < list.items.size(); ++i)
        if (list.item(i) == record)
            return true;
    return false;
}

// Up to three cuts, at fractions of the length given by the last bytes.
QList<QByteArray> cut(QByteArray const &bytes)
{
    QList<int> at;
    const int n = bytes.size();
    for (int i = 1; i <= 3 && i <= n; ++i)
        at.append(int(qint64(quint8(bytes.at(n - i))) * n / 256));
    std::sort(at.begin(), at.end());
    QList<QByteArray> pieces;
    int from = 0;
    for (int position : qAsConst(at)) {
        pieces.append(bytes.mid(from, position - from));
        from = position;
    }
    pieces.append(bytes.mid(from));
    return pieces;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own argument parsing must not see libFuzzer's flags.
    static int argc = 1;
    static char name[] = "fuzz_store";
    static char *argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    Prompt::setAnswerer(answer);
    // No service address: whatever the store tries to send is refused
    // before it reaches the network.
    authentication = new Authentication(config());
    authentication->organisationShortName = QStringLiteral("demo");
    authentication->username = QStringLiteral("tester");
    authentication->setPassword(QStringLiteral("secret"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    {
        SettingsDialog store(nullptr, authentication, QString(), false);
        store.parseCombinedReplies({bytes});
        const QList<QByteArray> pieces = cut(bytes);
        const QByteArray joined = SettingsDialog::joinReplies(pieces);
        FUZZ_CHECK(joined.startsWith("<?xml") && joined.endsWith("</QuorvaneReply>"));
        // A refused load's box reads the reply's first Error element.
        const QString refusal = SettingsDialog::serviceErrorText(bytes);
        FUZZ_CHECK(refusal.isEmpty() || !refusal.trimmed().isEmpty());
        store.parseCombinedReplies(pieces);

        FUZZ_CHECK(held(store.users, store.usersCurrent));
        FUZZ_CHECK(held(store.deviceCategories, store.deviceCategoriesCurrent));
        FUZZ_CHECK(held(store.deviceTypes, store.deviceTypesCurrent));
        FUZZ_CHECK(held(store.channels, store.channelsCurrent));
        FUZZ_CHECK(held(store.plantTypes, store.plantTypesCurrent));
        FUZZ_CHECK(held(store.setups, store.setupsCurrent));
        FUZZ_CHECK(held(store.particleDevices, store.particleDevicesCurrent));

        // The page buttons only: the others open menus and editors.
        for (const char *page : {"m_usersToolButton", "m_notificationsToolButton", "m_deviceCategoriesToolButton",
                                 "m_deviceTypesToolButton", "m_plantTypesToolButton", "m_setupsToolButton",
                                 "m_particleToolButton", "m_dataMappingToolButton", "m_integrationsToolButton"}) {
            QToolButton *button = store.findChild<QToolButton *>(QLatin1String(page));
            FUZZ_CHECK(button != nullptr);
            button->click();
        }
        (void)store.users.stream();
        (void)store.setups.stream();
        (void)store.devices.stream();
        (void)store.setupDevices.stream();
    }
    QCoreApplication::processEvents();
    return 0;
}
