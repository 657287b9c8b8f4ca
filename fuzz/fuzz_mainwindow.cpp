// The main window's reply reader: value, command, log and dashboard replies,
// compressed sections and all, fed to a window logged in to one account whose
// store holds two devices and a derived channel. Fed whole, then cut in two
// replies. Every cache must keep one value per stamp and channel, and a cut
// reply must never commit a chunk that its first half opened.

#include "fuzzsupport.h"

#include "device.h"
#include "devicetransformation.h"
#include "mainwindow.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QApplication>

namespace {
QApplication *application = nullptr;
MainWindow *window = nullptr;
SettingsDialog *store = nullptr;

QByteArray const logIn =
    "<LogInGet><Authentication><AuthenticationAccount OrganisationFullName=\"F\" OrganisationShortName=\"f\""
    " OrganisationBaseUrl=\"http://127.0.0.1:1\" Username=\"u\" SupportEmail=\"\"></AuthenticationAccount>"
    "</Authentication></LogInGet>";

QByteArray const collections =
    "<DevicesGet><Devices><Device Id=\"61\" DeviceTypeId=\"21\"></Device><Device Id=\"62\" DeviceTypeId=\"22\">"
    "</Device></Devices></DevicesGet>";

void checkCaches()
{
    for (Device const &device : store->devices.items) {
        FUZZ_CHECK(device.values.size() == device.channelIds.size());
        for (QVector<double> const &channel : device.values)
            FUZZ_CHECK(channel.size() == device.dateTimes.size());
    }
}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzQuietMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    Prompt::setAnswerer([](Prompt::Shown const &) { return int(QMessageBox::Ok); });
    ClientConfig config;
    config.applicationKey = QStringLiteral("fuzz");
    config.centralServiceUrl = QStringLiteral("http://127.0.0.1:1");
    // The log-in is taken only with key material that keeps its password.
    config.cipherPassphrase = QString::fromLatin1(QByteArray(32, 'f').toBase64());
    config.cipherSalt = QByteArray(8, 's');
    window = new MainWindow(config);
    window->readReplyBody(logIn, true);
    store = window->findChild<SettingsDialog *>();
    if (!store)
        std::abort();
    store->parseCombinedReplies({collections});
    for (Device &device : store->devices.items)
        for (int channel : {1, 2, 3})
            device.addChannel(channel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray const bytes = fuzzBytes(data, size);
    window->readReplyBody(bytes);
    checkCaches();
    int const half = bytes.size() / 2;
    window->readReplyBody(bytes.left(half));
    window->readReplyBody(bytes.mid(half));
    checkCaches();
    // The version message is queued: deliver it (the answerer closes it).
    QCoreApplication::sendPostedEvents();
    return 0;
}
