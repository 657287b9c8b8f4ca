// Logs and gateway and node command collections, fed the same bytes: their
// own XML, and the service's reply elements merged as the main window merges
// them. The spans must stay consistent and the own XML must read back.

#include "fuzzsupport.h"

#include "gatewaycommands.h"
#include "log.h"
#include "nodecommands.h"

namespace {

// Every start element offered to the reply merges of all four collections.
class ReplyMerge : public Xml
{
public:
    QString stream() override { return QString(); }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String("LogItem"))
            log.addReply(attributes);
        gateway.mergeReplyElement(name, attributes);
        node.mergeReplyElement(name, attributes);
        if (name == QLatin1String("GatewayCommand"))
            gateway.mergeCancelAcknowledgement(attributes);
        if (name == QLatin1String("NodeCommand"))
            node.mergeCancelAcknowledgement(attributes);
        return true;
    }

    Log log;
    GatewayCommands gateway;
    NodeCommands node;
};

// Per device: both ends valid or both invalid, the earliest not later.
void checkSpans(QMap<int, QDateTime> const &earliest, QMap<int, QDateTime> const &latest)
{
    FUZZ_CHECK(earliest.keys() == latest.keys());
    for (auto it = earliest.begin(); it != earliest.end(); ++it) {
        QDateTime const last = latest.value(it.key());
        FUZZ_CHECK(it.value().isValid() == last.isValid());
        FUZZ_CHECK(!it.value().isValid() || !(last < it.value()));
    }
}

template<class Commands>
void checkCommands(Commands &commands)
{
    checkSpans(commands.earliestDateTimes, commands.latestDateTimes);
    for (int i = 0; i < commands.count(); ++i) {
        auto *command = commands.command(i);
        FUZZ_CHECK(command && command->kind());
        FUZZ_CHECK(commands.command(command->DeviceId, command->DateTime) == command);
    }
    // The own XML reads back as many commands (texts may change: the own
    // escapes are not a strict inverse).
    Commands copy;
    fuzzParse(copy, commands.stream().toUtf8());
    FUZZ_CHECK(copy.count() <= commands.count());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    {
        Log log;
        fuzzParse(log, bytes);
        checkSpans(log.earliestDateTimes, log.latestDateTimes);
        for (int i = 0; i < log.count(); ++i)
            FUZZ_CHECK(log.logItem(log.logItem(i)->DeviceId, log.logItem(i)->DateTime) == log.logItem(i));
        Log copy;
        fuzzParse(copy, log.stream().toUtf8());
        FUZZ_CHECK(copy.count() <= log.count());
    }
    {
        GatewayCommands commands;
        fuzzParse(commands, bytes);
        checkCommands(commands);
    }
    {
        NodeCommands commands;
        fuzzParse(commands, bytes);
        checkCommands(commands);
    }
    {
        ReplyMerge merge;
        fuzzParse(merge, bytes);
        checkSpans(merge.log.earliestDateTimes, merge.log.latestDateTimes);
        checkCommands(merge.gateway);
        checkCommands(merge.node);
    }
    return 0;
}
