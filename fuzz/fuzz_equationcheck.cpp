// The derived-channel editor's reader of an equation check's reply. The bytes
// are read on an equation page first as the answer to an older check (which
// must change nothing but may raise boxes), then as the answer to the last
// check, then once more (the same verdict and the same boxes: nothing is left
// over from the first read). The editor is a window, so the program runs a
// QApplication on the offscreen platform; every box is answered at once.

#include "fuzzsupport.h"

#include "authentication.h"
#include "channel.h"
#include "clientconfig.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationdialog.h"
#include "devicetransformationequation.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {
QApplication *application = nullptr;
Authentication *authentication = nullptr;
SettingsDialog *store = nullptr;
QList<Prompt::Shown> shown;

const int equationKind = 3;

ClientConfig config()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("fuzz-application-key");
    QByteArray pass("fuzz-equation-pass");
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}

// One device with one raw channel, and the equation kind in the catalogue.
void fillStore()
{
    DeviceTransformationType *type = store->deviceTransformationTypes.add(equationKind, QStringLiteral("Equation"));
    type->NumChannels = 1;
    DeviceType deviceType;
    deviceType.Id = 10;
    deviceType.Name = QStringLiteral("Logger");
    store->deviceTypes.add(deviceType);
    store->devices.add(Device(7, 10));
    Channel *channel = store->channels.add(101, QStringLiteral("Diameter"), 0, 10);
    channel->Unit = QStringLiteral("mm");
}

// What the page shows, compared between reads.
struct State
{
    bool ok;
    QString status;
    QString unitField;
    QString outputUnit;
    bool operator==(State const &o) const
    {
        return ok == o.ok && status == o.status && unitField == o.unitField && outputUnit == o.outputUnit;
    }
};

State state(DeviceTransformationDialog &dialog, DeviceTransformation *record)
{
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_okPushButton"));
    auto *status = dialog.findChild<QLabel *>(QStringLiteral("m_equationErrorMessageLabel"));
    auto *unit = dialog.findChild<QLineEdit *>(QStringLiteral("m_unitLineEdit"));
    FUZZ_CHECK(ok && status && unit && record->channel(0));
    return {ok->isEnabled(), status->text(), unit->text(), record->channel(0)->Unit};
}

// The boxes raised by one read: all service errors, each with its path.
QList<Prompt::Shown> read(DeviceTransformationDialog &dialog, QByteArray const &bytes, quint64 checkNumber)
{
    shown.clear();
    dialog.readReply(bytes, checkNumber);
    for (Prompt::Shown const &box : qAsConst(shown)) {
        FUZZ_CHECK(box.kind == Prompt::Kind::Critical);
        FUZZ_CHECK(box.title == QLatin1String("Quorvane Webservice Error"));
        FUZZ_CHECK(box.text.contains(QLatin1String("\n(@ ")) && box.text.endsWith(QLatin1Char(')')));
    }
    return shown;
}

bool sameBoxes(QList<Prompt::Shown> const &a, QList<Prompt::Shown> const &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).text != b.at(i).text)
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own argument parsing must not see libFuzzer's flags.
    static int argc = 1;
    static char name[] = "fuzz_equationcheck";
    static char *argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    Prompt::setAnswerer([](Prompt::Shown const &box) {
        shown.append(box);
        return int(QMessageBox::Ok);
    });
    // No service address: the editor's own check is refused before it
    // reaches the network, so only the bytes given here are read.
    authentication = new Authentication(config());
    authentication->organisationShortName = QStringLiteral("demo");
    authentication->username = QStringLiteral("tester");
    authentication->setPassword(QStringLiteral("secret"));
    store = new SettingsDialog(nullptr, authentication, QString(), false);
    fillStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    {
        auto *record = new DeviceTransformationEquation();
        std::unique_ptr<DeviceTransformation> copy(record);
        record->Id = 1000;
        record->DeviceId = 7;
        record->DeviceTransformationTypeId = equationKind;
        record->Equation = QStringLiteral("x*2");
        DeviceTransformationChannel output(record->Id, 0);
        output.Name = QStringLiteral("Out");
        record->channels.append(output);
        record->channelIds.append(0);

        DeviceTransformationDialog dialog(nullptr, store, record);
        const quint64 last = dialog.lastCheckNumber();
        FUZZ_CHECK(last > 0);
        const State waiting = state(dialog, record);
        FUZZ_CHECK(!waiting.ok && waiting.unitField == QLatin1String("mm"));

        // An older check's verdict is ignored; its errors are still shown.
        const QList<Prompt::Shown> stale = read(dialog, bytes, last - 1);
        FUZZ_CHECK(state(dialog, record) == waiting);

        const QList<Prompt::Shown> first = read(dialog, bytes, last);
        const State after = state(dialog, record);
        FUZZ_CHECK(sameBoxes(stale, first));
        FUZZ_CHECK(after.unitField == after.outputUnit || after == waiting);
        // Accepted: no message; refused: a message and no unit.
        if (after.ok)
            FUZZ_CHECK(after.status.isEmpty());
        else if (!(after == waiting))
            FUZZ_CHECK(!after.status.isEmpty() && after.outputUnit.isEmpty());

        const QList<Prompt::Shown> second = read(dialog, bytes, last);
        FUZZ_CHECK(sameBoxes(first, second));
        FUZZ_CHECK(state(dialog, record) == after);
    }
    QCoreApplication::processEvents();
    return 0;
}
