/*
 * Checks what the item models over a log or a command collection return for each cell, and which
 * rows their sort and filter proxies let through and in what order. A test fills a collection,
 * hands it to its model with setLog, setGatewayCommands or setNodeCommands, and reads the outcome
 * from the model or from the proxy on top of it. A model does not notice later additions or
 * removals by itself, so the set call after a change is part of the scenario. Most stamps lie on
 * one constant day, so expected texts and orders can be written out as literals. main() settles
 * locale and time zone before the application object exists, and orderByInstant is the one test
 * that needs another zone.
 */
#include "gatewaycommandsmodel.h"
#include "localzone.h"
#include "logmodel.h"
#include "nodecommandsmodel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QGuiApplication>
#include <QPixmap>
#include <QStringListModel>
#include <QtTest>

// The log list and the command tables, through their filters as the pages
// use them: sorted on column 0, newest first.
class TestSensorNetworkModels : public QObject
{
    Q_OBJECT

private slots:
    void logCells();
    void logFilter();
    void logRefresh();
    void clearedAndReset();
    // QtTest pairs this slot with gatewayCells by name and runs that test once for each row added
    // here.
    void gatewayCells_data();
    void gatewayCells();
    void commandTexts();
    void commandFilter();
    void orderFollowsChanges();
    void orderByInstant();
    void appendedLines();
    void keysFollowChanges();
};

// A stamp on one constant day in local time, which main() makes UTC. Seconds and milliseconds
// default to zero, so at(12, 0, 1) is one second past at(12, 0), enough to fall outside a bound
// set there.
static QDateTime at(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms), Qt::LocalTime);
}

// The font the models are expected to give: the application's own, two points smaller.
// pointSizeF() is -1 for a font sized in pixels, so this relies on an application font with a
// point size.
static QFont smaller()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(font.pointSizeF() - 2);
    return font;
}

// Texts of column `column` of a model's rows, top to bottom.
static QStringList column(QAbstractItemModel const &model, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// No proxy stands in between here, so rows come in the order of the add calls. Rows 0 to 3 are
// then the four levels in the order of their type values, which lets the loop below use the row as
// index into the expected colours and icons.
void TestSensorNetworkModels::logCells()
{
    Log log;
    LogModel model(&log);
    // The tester listens to the model's signals and checks indexes, parents and row counts after
    // each change. A breach fails the running test, even where no line here asks about it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.shortDateFormat, QLocale::system().dateFormat(QLocale::ShortFormat));
    QCOMPARE(model.shortTimeFormat, QLocale::system().timeFormat(QLocale::ShortFormat));
    QCOMPARE(model.rowCount(), 0);

    log.add(7, at(14, 7, 9, 45), LogItem::Info, "Rebooting");
    log.add(7, at(14, 8), LogItem::Warning, "w");
    log.add(7, at(14, 9), LogItem::Error, "e");
    log.add(7, at(14, 10), LogItem::Debug, "d");
    // One past the four named levels. Such a line is still listed with its text and font, but gets
    // neither icon nor colour.
    log.add(7, at(14, 11), LogItem::LogItemType(4), "other");
    // The lines added above become rows with this call.
    model.setLog(&log);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 1);
    // With five rows and one column, row 5 and column 1 are the first positions outside.
    QVERIFY(!model.index(5, 0).isValid());
    QVERIFY(!model.index(0, 1).isValid());
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    model.shortDateFormat = "dd-MM-yyyy";
    model.shortTimeFormat = "HH:mm";
    // The milliseconds follow a dot as a plain number without padding: 45 gives ".45" and not
    // ".045". The 9 seconds of the stamp do not show, since the time format leaves them out.
    QCOMPARE(model.index(0, 0).data().toString(), QString("05-03-2024 14:07.45 Rebooting"));
    // A stamp the reply did not give readably formats to nothing, its
    // milliseconds included.
    Log unreadable;
    unreadable.add(7, QDateTime(), LogItem::Info, "no stamp");
    LogModel unreadableModel(&unreadable);
    unreadableModel.setLog(&unreadable);
    // The space between stamp and message stays even without a stamp, hence the leading space.
    QCOMPARE(unreadableModel.index(0, 0).data().toString(), QString(" no stamp"));

    QColor const colours[4] = {QColor(0, 0, 255), QColor(255, 102, 0), QColor(255, 0, 0), QColor(160, 82, 45)};
    const char *const icons[4] = {"Info", "Warning", "Error", "Debug"};
    for (int row = 0; row < 4; ++row) {
        QModelIndex const index = model.index(row, 0);
        QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), colours[row]);
        QPixmap const icon = index.data(Qt::DecorationRole).value<QPixmap>();
        // Also catches an icon that could not be loaded: it would be null on both sides and so
        // compare equal below, but it has no size of 16 by 16.
        QCOMPARE(icon.size(), QSize(16, 16));
        // Scaled here with the same aspect and transformation modes as expected of the model,
        // because the pixels of a smoothly scaled image depend on both.
        QImage const expected = QPixmap(QString(":/Quorvane/icons/48x48/%1.png").arg(icons[row]))
                                    .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .toImage();
        // Compared as images, since QImage's equality looks at the pixels.
        QCOMPARE(icon.toImage(), expected);
        QCOMPARE(index.data(Qt::FontRole).value<QFont>(), smaller());
    }
    QModelIndex const other = model.index(4, 0);
    // An invalid value leaves the choice to the view, which then draws the row without an icon and
    // in its default colour.
    QVERIFY(!other.data(Qt::DecorationRole).isValid());
    QVERIFY(!other.data(Qt::ForegroundRole).isValid());
    QCOMPARE(other.data(Qt::FontRole).value<QFont>(), smaller());
    QVERIFY(!other.data(Qt::ToolTipRole).isValid());
}

// A line must match the device, have its level switched on and lie within the time bounds. Info,
// Warning and Error start switched on and Debug off. A line of an unnamed level has no toggle, so
// only device and time decide about it.
void TestSensorNetworkModels::logFilter()
{
    Log log;
    LogModel model(&log);
    LogModelSortFilterProxy proxy(&log);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    log.add(7, at(10, 0), LogItem::Info, "i10");
    // Same stamp as the line before but another device: both are held, because a line is told
    // apart by device and stamp together.
    log.add(8, at(10, 0), LogItem::Info, "other device");
    log.add(7, at(12, 0), LogItem::Debug, "d12");
    log.add(7, at(9, 0), LogItem::Warning, "w9");
    log.add(7, at(11, 0), LogItem::Error, "e11");
    log.add(7, at(13, 0), LogItem::LogItemType(4), "x13");
    model.setLog(&log);
    QCOMPARE(proxy.rowCount(), 0); // no device yet

    model.shortDateFormat = "";
    model.shortTimeFormat = "";
    // The last word of each text is enough to know the line by. "other device" therefore shows up
    // as "device" at the end of this test.
    auto messages = [&] {
        QStringList texts;
        for (QString const &t : column(proxy))
            texts << t.section(' ', -1);
        return texts;
    };
    proxy.setDeviceId(7);
    // d12 is absent because the debug level starts switched off.
    QCOMPARE(messages(), (QStringList{"x13", "e11", "i10", "w9"}));
    proxy.setShowDebug(true);
    QCOMPARE(messages(), (QStringList{"x13", "d12", "e11", "i10", "w9"}));
    proxy.setShowInfo(false);
    proxy.setShowWarning(false);
    proxy.setShowError(false);
    proxy.setShowDebug(false);
    // All four toggles are off, and the line of type 4 is the one left.
    QCOMPARE(messages(), QStringList{"x13"});
    proxy.setShowInfo(true);
    proxy.setShowWarning(true);
    proxy.setShowError(true);
    proxy.setFrom(at(10, 0));
    proxy.setTill(at(11, 0));
    // Both bounds are inclusive: the lines at exactly 10:00 and 11:00 stay, while w9 and x13 fall
    // outside.
    QCOMPARE(messages(), (QStringList{"e11", "i10"}));
    // An invalid date and time lifts the bound, so x13 is back.
    proxy.setTill(QDateTime());
    QCOMPARE(messages(), (QStringList{"x13", "e11", "i10"}));
    proxy.setDeviceId(8);
    QCOMPARE(messages(), (QStringList{"device"}));
}

// sort() is called once, before there are rows. The proxy must keep that order for lines that come
// in later, here one that belongs between two others although it was added last.
void TestSensorNetworkModels::logRefresh()
{
    Log log;
    LogModel model(&log);
    LogModelSortFilterProxy proxy(&log);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setDeviceId(7);
    model.shortDateFormat = "";
    model.shortTimeFormat = "hh:mm";
    log.add(7, at(10, 0), LogItem::Info, "a");
    model.setLog(&log);
    QCOMPARE(proxy.rowCount(), 1);
    log.add(7, at(12, 0), LogItem::Info, "c");
    log.add(7, at(11, 0), LogItem::Info, "b");
    model.setLog(&log);
    QCOMPARE(column(proxy), (QStringList{" 12:00.0 c", " 11:00.0 b", " 10:00.0 a"}));
}

void TestSensorNetworkModels::clearedAndReset()
{
    // An account switch empties the collections and resets their models at
    // once: no view keeps a row whose line or command is gone.
    Log log;
    LogModel model(&log);
    LogModelSortFilterProxy proxy(&log);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setDeviceId(7);
    for (int i = 0; i < 5; ++i)
        log.add(7, at(10, i), LogItem::Warning, "line");
    model.setLog(&log);
    QCOMPARE(proxy.rowCount(), 5);
    // The spy sits on the proxy, since that is what the views listen to. One reset of the source
    // must arrive there as one reset and not as a series of removals.
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    log.clear();
    model.setLog(&log);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(proxy.rowCount(), 0);
    // The span of held stamps goes with the lines. Left behind, it would say that the device's
    // lines are already loaded.
    QVERIFY(log.earliestDateTimes.isEmpty());
    // New lines after the switch show again.
    log.add(7, at(9, 0), LogItem::Error, "after");
    model.setLog(&log);
    QCOMPARE(proxy.rowCount(), 1);
    QCOMPARE(proxy.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    NodeCommands commands;
    NodeCommandsModel commandsModel(&commands);
    NodeCommandsModelSortFilterProxy commandsProxy(&commands);
    QAbstractItemModelTester commandsTester(&commandsProxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    commandsProxy.setSourceModel(&commandsModel);
    commandsProxy.sort(0, Qt::DescendingOrder);
    commandsProxy.setDeviceId(3);
    // Commands take the stamp first and the device second, the other way round from Log::add.
    commands.add(at(10, 0), 3, NodeCommand::Reboot);
    commands.add(at(11, 0), 3, NodeCommand::Ping);
    commandsModel.setNodeCommands(&commands);
    // In the command models column 0 is the time, column 1 the name and column 2 the status.
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Ping", "Reboot"}));
    commands.clear();
    commandsModel.setNodeCommands(&commands);
    QCOMPARE(commandsProxy.rowCount(), 0);
    // A row past the end gives null, so a caller holding an old row number gets no command instead
    // of one that is gone.
    QCOMPARE(commandsProxy.command(0), nullptr);
}

void TestSensorNetworkModels::gatewayCells_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip"); // null: none
    QTest::newRow("ping") << 0 << "Ping" << QString();
    // The url is stored as "u;perc;" and the tip shows it decoded, with the percent sign back.
    QTest::newRow("update") << 1 << "Software update" << "Url: u%\nMd5Checksum: m";
    QTest::newRow("reboot") << 2 << "Reboot" << QString();
    // A kind that has a parameter keeps its tip while that parameter is still empty.
    QTest::newRow("string") << 3 << "Send string" << "String: ";
    QTest::newRow("reload") << 4 << "Reload sensor network configuration" << QString();
    // The three debug rows carry their duration in the tag: gatewayCells takes the word after the
    // space, so "debug 2" gives 2 minutes. Renaming a row changes its data. Only a duration of 1
    // is written in the singular.
    QTest::newRow("debug 1") << 5 << "Enable debug mode" << "Duration: 1 minute";
    QTest::newRow("debug 0") << 5 << "Enable debug mode" << "Duration: 0 minutes";
    QTest::newRow("debug 2") << 5 << "Enable debug mode" << "Duration: 2 minutes";
    QTest::newRow("status") << 6 << "Show status" << QString();
}

// Runs one command of each kind through the model. The two kinds that need values get them before
// the model is set, and the tool tip must sit in the name column alone.
void TestSensorNetworkModels::gatewayCells()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    GatewayCommands commands;
    GatewayCommandsModel model(&commands);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // add() returns the record the collection holds, already of the class that belongs to the
    // kind. The casts below therefore succeed just for the kind they name and leave the others
    // untouched.
    GatewayCommand *command = commands.add(at(9, 30), 3, GatewayCommand::Kind(kind));
    if (auto *update = dynamic_cast<GatewayCommandSoftwareUpdate *>(command)) {
        update->Url = "u;perc;"; // as the service sent it
        update->Md5Checksum = "m";
    }
    if (auto *debug = dynamic_cast<GatewayCommandEnableDebugMode *>(command))
        debug->DurationInMinutes = QString(QTest::currentDataTag()).section(' ', 1).toInt();
    model.setGatewayCommands(&commands);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.index(0, 1).data().toString(), name);
    QVariant const tip = model.index(0, 1).data(Qt::ToolTipRole);
    // A null expected text means no tip at all, which differs from an empty tip: the view must get
    // an invalid value.
    QCOMPARE(tip.isValid(), !toolTip.isNull());
    if (!toolTip.isNull())
        QCOMPARE(tip.toString(), toolTip);
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.index(0, 2).data(Qt::ToolTipRole).isValid());
    for (int c = 0; c < 3; ++c)
        QCOMPARE(model.index(0, c).data(Qt::FontRole).value<QFont>(), smaller());
}

void TestSensorNetworkModels::commandTexts()
{
    GatewayCommands gateway;
    GatewayCommandsModel gatewayModel(&gateway);
    NodeCommands node;
    NodeCommandsModel nodeModel(&node);
    QAbstractItemModelTester tester(&nodeModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(nodeModel.dateFormat, QLocale::system().dateFormat(QLocale::ShortFormat));
    QCOMPARE(nodeModel.timeFormat, QLocale::system().timeFormat(QLocale::ShortFormat));

    // The index is the status code. The last entry is a code without a name, which shows as empty
    // text.
    const char *const gatewayStatus[] = {"Added", "Retrieved", "Cancelled", ""};
    // Each command gets its own minute, so that the four have distinct stamps under one device.
    for (int s = 0; s < 4; ++s)
        gateway.add(at(9, s), 1, GatewayCommand::Ping)->Status = s;
    gatewayModel.setGatewayCommands(&gateway);
    for (int s = 0; s < 4; ++s)
        QCOMPARE(gatewayModel.index(s, 2).data().toString(), QString(gatewayStatus[s]));

    const char *const nodeNames[] = {"Ping", "Sync time", "Show status", "Reboot", "Toggle debug mode",
                                     "List files", "Send file to node", "Update firmware",
                                     "Send string to node", "Delete file"};
    // The codes differ from those of a gateway: 2 is "Sent to node" here but "Cancelled" there,
    // where 3 has no name.
    const char *const nodeStatus[] = {"Added", "Retrieved by gateway", "Sent to node", "Cancelled", ""};
    // Kind k is added at position k, so below k is at once the row, the kind and, taken modulo 5,
    // the status code. Ten kinds run through the five codes twice.
    for (int k = 0; k < 10; ++k)
        node.add(at(10, k), 2, NodeCommand::Kind(k))->Status = k % 5;
    // command(int) counts by position. These casts hold only because the loop above added kind k
    // at position k.
    static_cast<NodeCommandSendFileToNode *>(node.command(6))->Url = "a&b";
    static_cast<NodeCommandUpdateFirmware *>(node.command(7))->FileName = "fw;nl;1";
    static_cast<NodeCommandSendStringToNode *>(node.command(8))->String = "s";
    static_cast<NodeCommandDeleteFile *>(node.command(9))->FileName = "f";
    nodeModel.dateFormat = "yyyy-MM-dd";
    nodeModel.timeFormat = "HH:mm";
    nodeModel.setNodeCommands(&node);
    QStringList tips;
    for (int k = 0; k < 10; ++k) {
        QCOMPARE(nodeModel.index(k, 1).data().toString(), QString(nodeNames[k]));
        QCOMPARE(nodeModel.index(k, 2).data().toString(), QString(nodeStatus[k % 5]));
        tips << nodeModel.index(k, 1).data(Qt::ToolTipRole).toString();
    }
    // Kinds without parameters have no tip, which toString() turns into empty text. The stored
    // ";nl;" comes out as a line break, and "&" is shown as it is.
    QCOMPARE(tips, (QStringList{"", "", "", "", "", "", "Url: a&b\nMd5Checksum: ", "File name: fw\n1",
                                "String: s", "File name: f"}));
    QCOMPARE(nodeModel.index(3, 0).data().toString(), QString("2024-03-05 10:03"));
    // Without seconds, two commands of one minute read alike.
    node.add(at(10, 3, 40), 2, NodeCommand::Ping);
    nodeModel.setNodeCommands(&node);
    QCOMPARE(nodeModel.index(10, 0).data().toString(), nodeModel.index(3, 0).data().toString());
    QVERIFY(!nodeModel.index(11, 0).isValid());
    QVERIFY(!nodeModel.index(0, 3).isValid());
}

// Device 7 has four commands, added out of order with one of device 8 among them. The filter
// follows the same device and time rules as the log's, without levels.
void TestSensorNetworkModels::commandFilter()
{
    GatewayCommands commands;
    GatewayCommandsModel model(&commands);
    GatewayCommandsModelSortFilterProxy proxy(&commands);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    model.dateFormat = "";
    model.timeFormat = "HH:mm";
    commands.add(at(10, 0), 7, GatewayCommand::Reboot);
    commands.add(at(12, 0), 7, GatewayCommand::Ping);
    commands.add(at(11, 0), 8, GatewayCommand::Reboot);
    commands.add(at(9, 0), 7, GatewayCommand::ShowStatus);
    commands.add(at(11, 0), 7, GatewayCommand::SendString);
    model.setGatewayCommands(&commands);
    QCOMPARE(proxy.rowCount(), 0);
    proxy.setDeviceId(7);
    QCOMPARE(column(proxy), (QStringList{" 12:00", " 11:00", " 10:00", " 09:00"}));
    // Proxy row 1 is model row 4 here. The proxy must translate its row before it looks the
    // command up, and it hands out the record of the collection itself.
    QCOMPARE(proxy.command(1), commands.command(7, at(11, 0)));
    proxy.setFrom(at(10, 0));
    QCOMPARE(column(proxy), (QStringList{" 12:00", " 11:00", " 10:00"}));
    proxy.setTill(at(11, 0));
    QCOMPARE(column(proxy), (QStringList{" 11:00", " 10:00"}));
    proxy.setFrom(QDateTime());
    // Sorting the name column still orders by time.
    proxy.sort(1, Qt::AscendingOrder);
    // With the lower bound lifted and the upper one still at 11:00, the order is 09:00, 10:00,
    // 11:00. By name it would have been Reboot, Send string, Show status.
    QCOMPARE(column(proxy, 1), (QStringList{"Show status", "Reboot", "Send string"}));
    QVERIFY(!proxy.command(3));

    NodeCommands node;
    NodeCommandsModelSortFilterProxy nodeProxy(&node);
    nodeProxy.setSourceModel(&model); // not a node model: nothing passes
    // This command gives the node collection a row 0 of device 7, just like the gateway model's
    // row 0. A filter that read its keys by row number without checking the kind of model would
    // let that row through.
    node.add(at(10, 0), 7, NodeCommand::Ping);
    nodeProxy.setDeviceId(7);
    QCOMPARE(nodeProxy.rowCount(), 0);
}

// Messages (log) or the name column (commands) of a proxy, top to bottom.
static QStringList messages(QAbstractItemModel const &proxy)
{
    QStringList texts;
    for (QString const &t : column(proxy))
        texts << t.section(' ', -1);
    return texts;
}

void TestSensorNetworkModels::orderFollowsChanges()
{
    // Sorting and the time bounds must see the lines held now, after
    // removals, a clear and refills at other times, and in a copied log.
    Log log;
    LogModel model(&log);
    model.shortDateFormat = "";
    model.shortTimeFormat = "";
    LogModelSortFilterProxy proxy(&log);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setDeviceId(7);
    proxy.setFrom(at(9, 0));
    proxy.setTill(at(12, 0));
    log.add(7, at(10, 0), LogItem::Info, "a10");
    log.add(7, at(8, 0), LogItem::Info, "a8");
    log.add(7, at(12, 0), LogItem::Info, "a12");
    log.add(7, at(11, 0), LogItem::Info, "a11");
    model.setLog(&log);
    QCOMPARE(messages(proxy), (QStringList{"a12", "a11", "a10"}));

    log.remove(7, at(8, 0)); // every later line moves up a row
    model.setLog(&log);
    // Removing a8 from row 1 moves a12 and a11 to rows 1 and 2. Times remembered by the old row
    // numbers would now belong to the wrong lines.
    QCOMPARE(messages(proxy), (QStringList{"a12", "a11", "a10"}));
    log.remove(7, at(12, 0));
    log.add(7, at(9, 0), LogItem::Info, "a9");
    log.add(7, at(12, 0, 1), LogItem::Info, "late");
    model.setLog(&log);
    // a9 lies exactly on the lower bound and stays. "late" is one second past the upper bound and
    // is left out.
    QCOMPARE(messages(proxy), (QStringList{"a11", "a10", "a9"}));

    log.clear();
    log.add(7, at(9, 30), LogItem::Info, "b930");
    log.add(7, at(13, 0), LogItem::Info, "b13");
    log.add(7, at(11, 30), LogItem::Info, "b1130");
    log.add(7, at(8, 30), LogItem::Info, "b830");
    model.setLog(&log);
    QCOMPARE(messages(proxy), (QStringList{"b1130", "b930"}));
    proxy.setTill(QDateTime());
    proxy.sort(0, Qt::AscendingOrder);
    // b13 appears now that the upper bound is gone, and b830 stays hidden by the lower bound of
    // 09:00.
    QCOMPARE(messages(proxy), (QStringList{"b930", "b1130", "b13"}));

    Log copy;
    // Assignment replaces what the target held, so this line must not turn up in the copy.
    copy.add(7, at(23, 0), LogItem::Info, "gone");
    copy = log;
    // Taken out of the copy only. The list built from "constructed" below still has b930, which
    // shows that the two logs do not share their lines.
    copy.remove(7, at(9, 30));
    // A model built over a log that already has lines shows them without a setLog call.
    LogModel copyModel(&copy);
    copyModel.shortDateFormat = "";
    copyModel.shortTimeFormat = "";
    LogModelSortFilterProxy copyProxy(&copy);
    copyProxy.setSourceModel(&copyModel);
    copyProxy.sort(0, Qt::DescendingOrder);
    copyProxy.setDeviceId(7);
    copyProxy.setFrom(at(9, 0));
    QCOMPARE(messages(copyProxy), (QStringList{"b13", "b1130"}));
    Log constructed(log);
    constructed.add(7, at(10, 0), LogItem::Info, "b10");
    copyModel.setLog(&constructed);
    LogModelSortFilterProxy constructedProxy(&constructed);
    constructedProxy.setSourceModel(&copyModel);
    constructedProxy.sort(0, Qt::DescendingOrder);
    constructedProxy.setDeviceId(7);
    // This proxy has no time bounds, so b830 is listed as well.
    QCOMPARE(messages(constructedProxy), (QStringList{"b13", "b1130", "b10", "b930", "b830"}));

    GatewayCommands commands;
    GatewayCommandsModel commandsModel(&commands);
    GatewayCommandsModelSortFilterProxy commandsProxy(&commands);
    QAbstractItemModelTester commandsTester(&commandsProxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    commandsProxy.setSourceModel(&commandsModel);
    commandsProxy.sort(0, Qt::DescendingOrder);
    commandsProxy.setDeviceId(7);
    commandsProxy.setFrom(at(9, 0));
    commandsProxy.setTill(at(12, 0));
    commands.add(at(8, 0), 7, GatewayCommand::Ping);
    commands.add(at(11, 0), 7, GatewayCommand::Reboot);
    commands.add(at(10, 0), 7, GatewayCommand::ShowStatus);
    commandsModel.setGatewayCommands(&commands);
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Reboot", "Show status"}));
    commands.remove(7, at(8, 0));
    commands.add(at(12, 0), 7, GatewayCommand::SendString);
    commands.add(at(12, 0, 1), 7, GatewayCommand::Ping);
    commandsModel.setGatewayCommands(&commands);
    // "Send string" lies exactly on the upper bound and stays, while the Ping one second later
    // does not.
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Send string", "Reboot", "Show status"}));
    // rowOf() gives the row in the proxy's own order, not the position in the collection. The page
    // can find a command again this way after the rows have moved.
    QCOMPARE(commandsProxy.rowOf(7, at(10, 0)), 2);
    commands.clear();
    commands.add(at(9, 0), 7, GatewayCommand::Reboot);
    commands.add(at(13, 0), 7, GatewayCommand::Ping);
    commands.add(at(11, 30), 7, GatewayCommand::ShowStatus);
    commandsModel.setGatewayCommands(&commands);
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Show status", "Reboot"}));
    QCOMPARE(commandsProxy.rowOf(7, at(9, 0)), 1);
}

void TestSensorNetworkModels::orderByInstant()
{
    // Around the end of summer time the hour 02:00-03:00 comes twice: lines
    // sort and pass the bounds by the instant, whatever the wall clock or
    // the time spec of their stamps says.
    LocalZone zone("Europe/Amsterdam");
    // At 01:00 UTC on this day the clocks there go from 03:00 back to 02:00. local(m) is the
    // instant m minutes after the change.
    qint64 const change = QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    auto local = [&](int minutes) {
        // Built from the instant and not from a date and a time, because a wall clock of 02:30
        // would name two instants on this day.
        return QDateTime::fromMSecsSinceEpoch(change + minutes * 60000, Qt::LocalTime);
    };
    // 30 minutes before the change is 00:30 UTC plus two hours, so 02:30. Ten minutes after it is
    // 01:10 UTC plus one hour, so 02:10. Sorting by wall clock would swap the two.
    QCOMPARE(local(-30).time(), QTime(2, 30)); // summer time
    QCOMPARE(local(10).time(), QTime(2, 10));  // winter time, half an hour later

    Log log;
    LogModel model(&log);
    model.shortDateFormat = "";
    model.shortTimeFormat = "";
    LogModelSortFilterProxy proxy(&log);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setDeviceId(7);
    log.add(7, local(10), LogItem::Info, "third");
    log.add(7, local(-30), LogItem::Info, "second");
    // Stored in UTC, where its clock reads 01:40, earlier than the wall clock of the other four.
    log.add(7, local(40).toUTC(), LogItem::Info, "fourth");
    // Reads 02:10 on the wall clock, just like "third" an hour later. The two must stay separate
    // lines and sort apart.
    log.add(7, local(-50), LogItem::Info, "first");
    log.add(7, local(70), LogItem::Info, "fifth");
    model.setLog(&log);
    QCOMPARE(messages(proxy), (QStringList{"fifth", "fourth", "third", "second", "first"}));
    proxy.setFrom(local(-30).toUTC());
    proxy.setTill(local(40));
    // The lower bound is in UTC and its line in local time, the upper one the other way round.
    // Both lines lie exactly on their bound and must count as inside.
    QCOMPARE(messages(proxy), (QStringList{"fourth", "third", "second"}));

    NodeCommands commands;
    NodeCommandsModel commandsModel(&commands);
    NodeCommandsModelSortFilterProxy commandsProxy(&commands);
    commandsProxy.setSourceModel(&commandsModel);
    commandsProxy.sort(0, Qt::DescendingOrder);
    commandsProxy.setDeviceId(7);
    commands.add(local(10), 7, NodeCommand::Reboot);
    commands.add(local(-30), 7, NodeCommand::Ping);
    commands.add(local(40).toUTC(), 7, NodeCommand::ListFiles);
    commandsModel.setNodeCommands(&commands);
    QCOMPARE(column(commandsProxy, 1), (QStringList{"List files", "Reboot", "Ping"}));
    commandsProxy.setTill(local(10));
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Reboot", "Ping"}));
}

void TestSensorNetworkModels::appendedLines()
{
    // A reply that only adds lines inserts them: the proxy places them among
    // the shown ones and a row held by the view keeps its line. Anything
    // that takes or changes held lines resets.
    Log log;
    LogModel model(&log);
    model.shortDateFormat = "";
    model.shortTimeFormat = "";
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    LogModelSortFilterProxy proxy(&log);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setDeviceId(7);
    log.add(7, at(10, 0), LogItem::Info, "a10");
    log.add(7, at(12, 0), LogItem::Info, "a12");
    model.setLog(&log);
    QCOMPARE(messages(proxy), (QStringList{"a12", "a10"}));
    // Row 1 is a10. Inserted rows move a persistent index along with its line, whereas a reset
    // would make it invalid, so this index shows which of the two took place.
    QPersistentModelIndex const held = proxy.index(1, 0);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    log.add(7, at(11, 0), LogItem::Info, "a11");
    log.add(8, at(11, 0), LogItem::Info, "other");
    log.add(7, at(13, 0), LogItem::Info, "a13");
    QCOMPARE(model.rowCount(), 2); // until the owner says so
    model.setLog(&log);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    // The arguments of rowsInserted are parent, first and last: the three new lines come as one
    // block at source rows 2 to 4, whatever places the proxy gives them.
    QCOMPARE(inserts.at(0).at(1).toInt(), 2);
    QCOMPARE(inserts.at(0).at(2).toInt(), 4);
    QCOMPARE(messages(proxy), (QStringList{"a13", "a12", "a11", "a10"}));
    QVERIFY(held.isValid());
    QCOMPARE(held.data().toString(), QString(" .0 a10"));
    model.setLog(&log); // nothing new: no signal
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(resets.count(), 0);

    // One line goes and one comes, so the count is 5 as before. Comparing counts alone would miss
    // that a held line is gone.
    log.remove(7, at(12, 0));
    log.add(7, at(14, 0), LogItem::Info, "a14");
    model.setLog(&log);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(messages(proxy), (QStringList{"a14", "a13", "a11", "a10"}));

    // A repeated pair read from a stream changes a held line.
    QByteArray stream = "<Log><LogItem DeviceId=\"7\" DateTime=\"2024-03-05 11:00:00.000\" Type=\"2\" "
                        "Message=\"changed\"></LogItem></Log>";
    QBuffer buffer(&stream);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Parsing into a log overwrites the held line of the same device and stamp. The count stays at
    // 5 and no row is added, yet the text of a row has changed, so the model must reset.
    QVERIFY(log.parse(&buffer));
    QCOMPARE(log.count(), 5);
    model.setLog(&log);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(messages(proxy), (QStringList{"a14", "a13", "changed", "a10"}));

    Log other;
    other.add(7, at(9, 0), LogItem::Info, "b9");
    model.setLog(&other);
    QCOMPARE(resets.count(), 3);
    QCOMPARE(model.rowCount(), 1);
    // The log now starts with the very line the model shows, but the model was showing "other".
    // The lines count as a new set and not as an addition to it.
    log = other; // same lines, taken afresh
    log.add(7, at(9, 30), LogItem::Info, "b930");
    model.setLog(&log);
    QCOMPARE(resets.count(), 4);
    QCOMPARE(messages(proxy), (QStringList{"b930", "b9"}));
}

void TestSensorNetworkModels::keysFollowChanges()
{
    // The filters read the device, level and time of each row from what the
    // collections keep beside their records: a removal in the middle, a
    // level changed by a repeated element, a copy and a new source model
    // must all show in the rows.
    Log log;
    LogModel model(&log);
    model.shortDateFormat = "";
    model.shortTimeFormat = "";
    LogModelSortFilterProxy proxy(&log);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    log.add(7, at(10, 0), LogItem::Info, "a");
    log.add(8, at(10, 30), LogItem::Info, "b8");
    log.add(7, at(11, 0), LogItem::Warning, "c");
    log.add(8, at(11, 30), LogItem::Error, "d8");
    log.add(7, at(12, 0), LogItem::Info, "e");
    model.setLog(&log);
    proxy.setDeviceId(7);
    QCOMPARE(messages(proxy), (QStringList{"e", "c", "a"}));

    // Takes out row 1 of five. If the remembered devices did not move up with the lines, "c" would
    // now be taken for a line of device 8 and "d8" for one of device 7.
    log.remove(8, at(10, 30));
    model.setLog(&log);
    QCOMPARE(messages(proxy), (QStringList{"e", "c", "a"}));
    proxy.setDeviceId(8);
    QCOMPARE(messages(proxy), QStringList{"d8"});

    QByteArray stream = "<Log><LogItem DeviceId=\"7\" DateTime=\"2024-03-05 11:00:00.000\" Type=\"3\" "
                        "Message=\"changed\"></LogItem></Log>";
    QBuffer buffer(&stream);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Changes the held 11:00 line from a warning to type 3, the debug level, which the filter
    // still has switched off.
    QVERIFY(log.parse(&buffer));
    model.setLog(&log);
    proxy.setDeviceId(7);
    QCOMPARE(messages(proxy), (QStringList{"e", "a"})); // now a debug line
    proxy.setShowDebug(true);
    QCOMPARE(messages(proxy), (QStringList{"e", "changed", "a"}));

    Log copy(log);
    copy.add(8, at(9, 0), LogItem::Warning, "f8");
    LogModel copyModel(&copy);
    copyModel.shortDateFormat = "";
    copyModel.shortTimeFormat = "";
    LogModelSortFilterProxy copyProxy(&copy);
    copyProxy.setSourceModel(&copyModel);
    copyProxy.sort(0, Qt::DescendingOrder);
    copyProxy.setDeviceId(8);
    QCOMPARE(messages(copyProxy), (QStringList{"d8", "f8"}));

    QStringListModel strings(QStringList{"x", "y"});
    proxy.setSourceModel(&strings); // not a log model: nothing passes
    QCOMPARE(proxy.rowCount(), 0);
    proxy.setSourceModel(&model);
    // Device, levels and order belong to the proxy and outlast a change of source model.
    QCOMPARE(messages(proxy), (QStringList{"e", "changed", "a"}));
    {
        // The model dies at the end of this block while the proxy is still attached to it. The
        // proxy must drop its rows then and not read from a model that is gone.
        LogModel gone(&log);
        proxy.setSourceModel(&gone);
        QCOMPARE(proxy.rowCount(), 3);
    }
    QCOMPARE(proxy.rowCount(), 0);

    GatewayCommands commands;
    GatewayCommandsModel commandsModel(&commands);
    GatewayCommandsModelSortFilterProxy commandsProxy(&commands);
    QAbstractItemModelTester commandsTester(&commandsProxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    commandsProxy.setSourceModel(&commandsModel);
    commandsProxy.sort(0, Qt::DescendingOrder);
    commands.add(at(10, 0), 7, GatewayCommand::Ping);
    commands.add(at(10, 30), 8, GatewayCommand::Reboot);
    commands.add(at(11, 0), 7, GatewayCommand::ShowStatus);
    commands.add(at(11, 30), 8, GatewayCommand::SendString);
    commands.add(at(12, 0), 7, GatewayCommand::SoftwareUpdate);
    commandsModel.setGatewayCommands(&commands);
    commandsProxy.setDeviceId(7);
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Software update", "Show status", "Ping"}));
    commands.remove(8, at(10, 30));
    commandsModel.setGatewayCommands(&commands);
    // As with the log, the removal shifts the rows behind it, and their devices must shift with
    // them.
    QCOMPARE(column(commandsProxy, 1), (QStringList{"Software update", "Show status", "Ping"}));
    QCOMPARE(commandsProxy.rowOf(7, at(11, 0)), 1);
    commandsProxy.setDeviceId(8);
    QCOMPARE(column(commandsProxy, 1), QStringList{"Send string"});

    NodeCommands node;
    NodeCommandsModel nodeModel(&node);
    commandsProxy.setSourceModel(&nodeModel); // not a gateway model
    QCOMPARE(commandsProxy.rowCount(), 0);
    commandsProxy.setSourceModel(&commandsModel);
    QCOMPARE(column(commandsProxy, 1), QStringList{"Send string"});
    {
        GatewayCommandsModel gone(&commands);
        commandsProxy.setSourceModel(&gone);
        QCOMPARE(commandsProxy.rowCount(), 1);
    }
    QCOMPARE(commandsProxy.rowCount(), 0);
}

// Locale and zone are set ahead of the application object because Qt takes them from the
// environment. LC_ALL settles the system's date and time formats, and UTC keeps local stamps free
// of clock changes.
int main(int argc, char **argv)
{
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    // The application font and QPixmap need a QGuiApplication, so it is created before a test
    // runs. The return value of qExec, zero when all tests pass, becomes the exit code.
    QGuiApplication app(argc, argv);
    TestSensorNetworkModels test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_sensornetworkmodels.moc"
