/*
 * Checks the XML that command records write and read, mostly through helpers that work on any
 * record: makeCommand builds one from an element name, while textField and statusField give access
 * to its fields. kinds takes one record per row through creation, writing, reading back,
 * comparison and cancelling, so its later steps depend on the state left by earlier ones.
 * serviceElements takes the other reading path, where the record's kind() judges the attributes
 * and then reads them. The remaining slots pin down single cases of parsing and cancelling.
 */
#include "commandfixtures.h"
#include "gatewaycommands.h"
#include "nodecommands.h"

#include <QtTest>

// Every gateway and node command kind: its element, its own XML, reading it
// back, equality, and the bodies that add and cancel it.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void debugModeDuration();
    void dateTimeWithMilliseconds();
    void cancelBodyWithStatusText();
    void serviceElements_data();
    void serviceElements();

private:
    // A fixed local time. It is written without a zone, as 2020-05-04 13:07:00, so the expected
    // texts do not depend on where the test runs.
    QDateTime when() const { return QDateTime(QDate(2020, 5, 4), QTime(13, 7), Qt::LocalTime); }
};

void TestCommands::kinds_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("extras"); // text extras
    QTest::addColumn<QString>("written");    // stream() with each text extra "x" + name
    QTest::addColumn<QString>("addBody");

    // Builds both expected texts from one attribute string. tail brings its own leading blank, so
    // a command without extras has none before the closing bracket. The two-argument arg() fills
    // all places in one pass and does not search the inserted text for further % places.
    auto row = [](const char *element, int code, QStringList extras, QString attributes) {
        QString const tail = attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes;
        QTest::newRow(element)
            << QString(element) << code << extras
            << QString("<%1 DateTime=\"2020-05-04 13:07:00\" DeviceId=\"42\" Status=\"1\"%2></%1>\n")
                   .arg(element, tail)
            << QString("<?xml version=\"1.0\" encoding=\"utf-8\"?><%1%2></%1>").arg(element, tail);
    };
    row("GatewayCommandPing", 0, {}, "");
    row("GatewayCommandSoftwareUpdate", 1, {"Url", "Md5Checksum"}, "Url=\"xUrl\" Md5Checksum=\"xMd5Checksum\"");
    row("GatewayCommandReboot", 2, {}, "");
    row("GatewayCommandSendString", 3, {"String"}, "String=\"xString\"");
    row("GatewayCommandReloadSensorNetworkConfiguration", 4, {}, "");
    // The duration is a number, not a text field, so it is left out of the extras and expected
    // with its default of 5.
    row("GatewayCommandEnableDebugMode", 5, {}, "DurationInMinutes=\"5\"");
    row("GatewayCommandShowStatus", 6, {}, "");
    // Node codes start again at 0, so a code identifies a command only together with its family: 0
    // is the ping of either one.
    row("NodeCommandPing", 0, {}, "");
    row("NodeCommandSyncTime", 1, {}, "");
    row("NodeCommandShowStatus", 2, {}, "");
    row("NodeCommandReboot", 3, {}, "");
    row("NodeCommandToggleDebugMode", 4, {}, "");
    row("NodeCommandListFiles", 5, {}, "");
    row("NodeCommandSendFileToNode", 6, {"Url", "Md5Checksum"}, "Url=\"xUrl\" Md5Checksum=\"xMd5Checksum\"");
    row("NodeCommandUpdateFirmware", 7, {"FileName"}, "FileName=\"xFileName\"");
    row("NodeCommandSendStringToNode", 8, {"String"}, "String=\"xString\"");
    row("NodeCommandDeleteFile", 9, {"FileName"}, "FileName=\"xFileName\"");
}

void TestCommands::kinds()
{
    QFETCH(QString, element);
    QFETCH(int, code);
    QFETCH(QStringList, extras);
    QFETCH(QString, written);
    QFETCH(QString, addBody);
    bool const gateway = element.startsWith("Gateway");

    auto record = makeCommand(element, when(), 42);
    QVERIFY(record);
    // The class carries its code; the collection creates the same class for it.
    if (gateway) {
        QCOMPARE(int(dynamic_cast<GatewayCommand *>(record.get())->Type), code);
        GatewayCommands commands;
        // typeid on a dereferenced pointer to a polymorphic class gives the class of the actual
        // object, so this compares the concrete classes and not the common base.
        QCOMPARE(typeid(*commands.add(when(), 1, GatewayCommand::Kind(code))), typeid(*record));
    } else {
        QCOMPARE(int(dynamic_cast<NodeCommand *>(record.get())->Type), code);
        NodeCommands commands;
        QCOMPARE(typeid(*commands.add(when(), 1, NodeCommand::Kind(code))), typeid(*record));
    }
    for (QString const &name : extras) {
        QCOMPARE(*textField(record.get(), name), QString(""));
        // Null and empty strings compare equal in Qt, so the check above cannot tell them apart.
        // The field must start out empty but not null.
        QVERIFY(!textField(record.get(), name)->isNull());
        *textField(record.get(), name) = "x" + name;
    }
    *statusField(record.get()) = 1;
    // Status was set to 1 just before, to match the expected text. The add body leaves Status out
    // and so is unaffected by it.
    QCOMPARE(record->stream(), written);
    QCOMPARE(gateway ? dynamic_cast<GatewayCommand *>(record.get())->addBody()
                     : dynamic_cast<NodeCommand *>(record.get())->addBody(),
             addBody);

    // Awkward text comes back unchanged through the record's own XML.
    QString const awkward = QString("a<b&\"c' d\ne\tf 50%;") + QChar(0x2028) + "g";
    // Appending the field's name gives Url and Md5Checksum different values, so swapped attributes
    // would be noticed. In the text, "%;" puts a plain semicolon right behind a character whose
    // own mark ends in one.
    for (QString const &name : extras)
        *textField(record.get(), name) = awkward + name;
    auto copy = makeCommand(element, QDateTime(), 0);
    // The copy starts with an invalid time and device 0. Being unequal now shows that the equality
    // after parsing comes from what was read.
    QVERIFY(!sameCommand(copy.get(), record.get()));
    QVERIFY(parseText(copy.get(), record->stream()));
    QVERIFY(sameCommand(copy.get(), record.get()));
    for (QString const &name : extras)
        QCOMPARE(*textField(copy.get(), name), awkward + name);

    // One field differing makes them unequal.
    *statusField(copy.get()) = 2;
    QVERIFY(!sameCommand(copy.get(), record.get()));
    *statusField(copy.get()) = 1;
    // Each field is changed alone and then restored, so every inequality has a single cause. The
    // final comparison confirms that nothing stayed altered.
    for (QString const &name : extras) {
        *textField(copy.get(), name) += "!";
        QVERIFY(!sameCommand(copy.get(), record.get()));
        QVERIFY(gateway ? *dynamic_cast<GatewayCommand *>(copy.get()) != *dynamic_cast<GatewayCommand *>(record.get())
                        : *dynamic_cast<NodeCommand *>(copy.get()) != *dynamic_cast<NodeCommand *>(record.get()));
        *textField(copy.get(), name) = awkward + name;
    }
    QVERIFY(sameCommand(copy.get(), record.get()));

    // A foreign element, with the same attributes, changes nothing.
    QString foreign = written;
    // The replacement comes from the other family, so it can never be the record's own element.
    // Both the opening and the closing tag are replaced.
    foreign.replace(element, gateway ? "NodeCommandDeleteFile" : "GatewayCommandSendString");
    foreign.replace("DeviceId=\"42\"", "DeviceId=\"7\"");
    auto untouched = makeCommand(element, when(), 42);
    QXmlStreamReader reader(foreign);
    reader.readNextStartElement();
    // parseElement returns true for a foreign element as well, so the result does not tell whether
    // anything was taken. The text holds Status="1", and the 0 found below shows that it was
    // ignored.
    QVERIFY(untouched->parseElement(reader.name().toString(), reader.attributes()));
    QCOMPARE(*statusField(untouched.get()), 0);
    for (QString const &name : extras)
        QCOMPARE(*textField(untouched.get(), name), QString(""));

    // The cancel body sends the waiting command back as cancelled.
    *statusField(record.get()) = 0;
    QString element0 = record->stream();
    // A cancelled command has status 2 in the gateway family and 3 in the node family. The
    // replacement cannot hit the text fields, since quotes inside them are written as entities.
    QString const cancelled = element0.replace("Status=\"0\"", gateway ? "Status=\"2\"" : "Status=\"3\"");
    QString const wrapper = gateway ? "GatewayCommands" : "NodeCommands";
    // The line break that stream() puts after the element stays inside the wrapper, just before
    // its closing tag.
    QCOMPARE(gateway ? dynamic_cast<GatewayCommand *>(record.get())->cancelBody()
                     : dynamic_cast<NodeCommand *>(record.get())->cancelBody(),
             QString("<?xml version=\"1.0\" encoding=\"utf-8\"?><%1>%2</%1>").arg(wrapper, cancelled));
}

void TestCommands::debugModeDuration()
{
    GatewayCommandEnableDebugMode record(QDateTime(), 0);
    QCOMPARE(record.DurationInMinutes, 5);
    // An attribute that is absent leaves the duration at 5, whereas one that is present but empty
    // sets it to 0, as the next parse shows.
    QVERIFY(parseText(&record, "<GatewayCommandEnableDebugMode Status=\"1\"/>"));
    QCOMPARE(record.DurationInMinutes, 5);
    QCOMPARE(record.Status, 1);
    QVERIFY(parseText(&record, "<GatewayCommandEnableDebugMode DurationInMinutes=\"\"/>"));
    QCOMPARE(record.DurationInMinutes, 0);
    // The record writes a negative number as it is; it does not enforce a range of its own.
    record.DurationInMinutes = -12;
    QVERIFY(record.stream().contains("DurationInMinutes=\"-12\""));
    // Text that is not a number gives status 0, and parsing still reports success.
    QVERIFY(parseText(&record, "<GatewayCommandEnableDebugMode Status=\"x\"/>"));
    QCOMPARE(record.Status, 0);
}

void TestCommands::dateTimeWithMilliseconds()
{
    NodeCommandReboot record(when(), 3);
    // The fraction of a second does not fit the expected format. Parsing succeeds all the same,
    // but the valid time held before is replaced by an invalid one.
    QVERIFY(parseText(&record, "<NodeCommandReboot DateTime=\"2020-05-04 13:07:00.120\"/>"));
    QVERIFY(!record.DateTime.isValid());
    QVERIFY(parseText(&record, "<NodeCommandReboot DateTime=\"2021-03-01 09:30:00\"/>"));
    QCOMPARE(record.DateTime, QDateTime(QDate(2021, 3, 1), QTime(9, 30), Qt::LocalTime));
}

void TestCommands::cancelBodyWithStatusText()
{
    GatewayCommandSendString record(when(), 42);
    // The text imitates the status attribute. Its quotes are written as &quot;, so only the real
    // attribute may change: Status="2" occurs once, and the imitation stays as typed.
    record.String = "Status=\"0\"";
    QString const body = record.cancelBody();
    QCOMPARE(body.count("Status=\"2\""), 1);
    QCOMPARE(body.count("Status=\"0\""), 0);
    QVERIFY(body.contains("String=\"Status=&quot;0&quot;\""));

    NodeCommandDeleteFile file(QDateTime(QDate(2021, 3, 1), QTime(9, 30), Qt::LocalTime), 7);
    file.Status = 2;
    file.FileName = "ab%c";
    QCOMPARE(file.stream(), QString("<NodeCommandDeleteFile DateTime=\"2021-03-01 09:30:00\" DeviceId=\"7\" "
                                    "Status=\"2\" FileName=\"ab;perc;c\"></NodeCommandDeleteFile>\n"));
}

void TestCommands::serviceElements_data()
{
    // A command element as the service lists it: complete or not, and the
    // extra read as the XML reader delivers it (entities resolved, the
    // client's own escapes kept).
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("value");
    QTest::newRow("string") << "<GatewayCommandSendString DateTime=\"2020-05-04 13:07:00\" DeviceId=\"4\" Status=\"1\" String=\"a&amp;b;perc;\"/>"
                            << true << "String" << "a&b;perc;";
    QTest::newRow("string missing") << "<GatewayCommandSendString DateTime=\"2020-05-04 13:07:00\" DeviceId=\"4\" Status=\"1\"/>"
                                    << false << "" << "";
    QTest::newRow("status missing") << "<GatewayCommandReboot DateTime=\"2020-05-04 13:07:00\" DeviceId=\"4\"/>"
                                    << false << "" << "";
    // Completeness asks whether an attribute is present, not whether it has a value: an empty
    // Status passes, while the row before, without one, does not.
    QTest::newRow("empty status") << "<GatewayCommandReboot DateTime=\"2020-05-04 13:07:00\" DeviceId=\"4\" Status=\"\"/>"
                                  << true << "" << "";
    QTest::newRow("update") << "<GatewayCommandSoftwareUpdate DateTime=\"\" DeviceId=\"\" Status=\"2\" Url=\"u\" Md5Checksum=\"m;nl;\"/>"
                            << true << "Md5Checksum" << "m;nl;";
    // Every extra of the kind is required. Url alone does not make a software update complete.
    QTest::newRow("update without checksum") << "<GatewayCommandSoftwareUpdate DateTime=\"\" DeviceId=\"\" Status=\"2\" Url=\"u\"/>"
                                             << false << "" << "";
    QTest::newRow("duration") << "<GatewayCommandEnableDebugMode DateTime=\"\" DeviceId=\"\" Status=\"0\" DurationInMinutes=\"15\"/>"
                              << true << "" << "";
    QTest::newRow("firmware") << "<NodeCommandUpdateFirmware DateTime=\"\" DeviceId=\"\" Status=\"2\" FileName=\"fw &lt;1&gt;\"/>"
                              << true << "FileName" << "fw <1>";
    QTest::newRow("delete without name") << "<NodeCommandDeleteFile DateTime=\"\" DeviceId=\"\" Status=\"2\"/>"
                                         << false << "" << "";
    QTest::newRow("send file") << "<NodeCommandSendFileToNode DateTime=\"\" DeviceId=\"\" Status=\"3\" Url=\"x;tab;\" Md5Checksum=\"\"/>"
                               << true << "Url" << "x;tab;";
}

void TestCommands::serviceElements()
{
    QFETCH(QString, element);
    QFETCH(bool, complete);
    QFETCH(QString, extra);
    QFETCH(QString, value);
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    QString const name = reader.name().toString();
    QXmlStreamAttributes const attributes = reader.attributes();
    auto record = makeCommand(name, QDateTime(), 0);
    QVERIFY(record);
    // The two families have kind descriptions of different types, so each branch repeats the same
    // steps with its own base class.
    if (auto *g = dynamic_cast<GatewayCommand *>(record.get())) {
        auto const *kind = g->kind();
        QCOMPARE(QString(kind->element), name);
        QCOMPARE(kind->replyComplete(attributes), complete);
        // readReply runs only after replyComplete has accepted the attributes, so an incomplete
        // element never reaches the record.
        if (complete)
            kind->readReply(*g, attributes);
    } else {
        auto *n = dynamic_cast<NodeCommand *>(record.get());
        auto const *kind = n->kind();
        QCOMPARE(QString(kind->element), name);
        QCOMPARE(kind->replyComplete(attributes), complete);
        if (complete)
            kind->readReply(*n, attributes);
    }
    // For an incomplete element the refusal is the whole result; nothing was read that could be
    // compared.
    if (!complete)
        return;
    // toInt() gives 0 for an empty text, so the row with the empty status expects 0.
    QCOMPARE(*statusField(record.get()), attributes.value("Status").toInt());
    if (!extra.isEmpty())
        QCOMPARE(*textField(record.get(), extra), value);
    // Only the duration row creates this class, which allows the fixed 15. It differs from the
    // default of 5, so it must have come from the attribute.
    if (auto *debug = dynamic_cast<GatewayCommandEnableDebugMode *>(record.get()))
        QCOMPARE(debug->DurationInMinutes, 15);
}

// No widgets are used, so a main without a GUI application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
