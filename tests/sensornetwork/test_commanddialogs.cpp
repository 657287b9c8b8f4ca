/*
 * Drives both dialogs through their widgets and reads the outcome from those widgets, from the
 * dialog result and from command(). Widgets are reached by object name through findChild, which
 * makes the names part of what is tested, or directly through form(). Each test builds its own
 * dialogs, so the slots share no state but the default locale set at the start. The data-driven
 * slots run once for each row of their _data partner; addBodies follows an entry from the combo
 * box over the filled page and command() to the text of addBody().
 */
#include "gatewaycommanddialog.h"
#include "nodecommanddialog.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

// The two add-command dialogs: their entries and defaults, pages that keep
// what was typed, the node string limit, Cancel and closing, and the command
// each entry yields.
class TestCommandDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries();
    void defaults();
    void tabOrderAndLabels();
    void pagesKeepInput();
    void stringLimit();
    void closingIsCancel_data();
    void closingIsCancel();
    void addBodies_data();
    void addBodies();
    void renders();

private:
    // Selects an entry as a user would. setCurrentIndex() alone does not emit activated(), which
    // Qt keeps for user choices, so the signal is emitted by hand and a dialog listening to either
    // signal switches its page.
    template<class Dialog>
    static void choose(Dialog &dialog, QString const &text)
    {
        auto *combo = dialog.template findChild<QComboBox *>("m_commandComboBox");
        int const index = combo->findText(text);
        // QVERIFY2 returns from this helper only. The calling test runs on after the failure is
        // recorded, with the former page still shown.
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // findChild matches both the type and the object name and gives null when nothing fits, so the
    // names passed here must equal those set in the form.
    template<class T, class Dialog>
    static T *widget(Dialog &dialog, const char *name)
    {
        return dialog.template findChild<T *>(QLatin1String(name));
    }
};

void TestCommandDialogs::initTestCase()
{
    // Number text in spin boxes follows the default locale. QtTest calls this slot before the
    // tests, thus before a dialog exists that could pick up the machine's own locale.
    QLocale::setDefault(QLocale::c());
}

void TestCommandDialogs::entries()
{
    // Collects the texts in combo order, so the comparisons below check the order of the entries
    // as well as their wording.
    auto texts = [](QComboBox *combo) {
        QStringList all;
        for (int i = 0; i < combo->count(); ++i)
            all << combo->itemText(i);
        return all;
    };
    GatewayCommandDialog gateway;
    QCOMPARE(gateway.windowTitle(), QString("Add gateway command"));
    QCOMPARE(gateway.objectName(), QString("GatewayCommandDialog"));
    QCOMPARE(texts(widget<QComboBox>(gateway, "m_commandComboBox")),
             (QStringList{"Enable debug mode", "Ping", "Reboot", "Reload sensor network configuration",
                          "Send string", "Show status", "Software update"}));
    // Pages are listed in the order of the entries, because position is what links the two:
    // "Software update" at index 6 belongs to m_updateSoftwareWidget at index 6, although the
    // words are in another order.
    QStringList const gatewayPages{"m_enableDebugModeWidget", "m_pingWidget", "m_rebootWidget",
                                   "m_reloadSensorNetworkConfigurationWidget", "m_sendStringWidget",
                                   "m_showStatusWidget", "m_updateSoftwareWidget"};
    auto *stack = widget<QStackedWidget>(gateway, "stackedWidget");
    // A different count ends the test here, which keeps widget(i) and at(i) in range in the loop
    // below.
    QCOMPARE(stack->count(), gatewayPages.size());
    for (int i = 0; i < stack->count(); ++i)
        QCOMPARE(stack->widget(i)->objectName(), gatewayPages.at(i));

    NodeCommandDialog node;
    QCOMPARE(node.windowTitle(), QString("Add node command"));
    QCOMPARE(node.objectName(), QString("NodeCommandDialog"));
    QCOMPARE(texts(widget<QComboBox>(node, "m_commandComboBox")),
             (QStringList{"Delete file", "List files", "Ping", "Reboot", "Send file to node",
                          "Send string to node", "Show status", "Sync time", "Toggle debug mode",
                          "Update firmware"}));
    QStringList const nodePages{"m_deleteFileWidget", "m_listFilesWidget", "m_pingWidget", "m_rebootWidget",
                                "m_sendFileToNodeWidget", "m_sendStringToNodeWidget", "m_showStatusWidget",
                                "m_syncTimeWidget", "m_toggleDebugModeWidget", "m_updateFirmwareWidget"};
    stack = widget<QStackedWidget>(node, "stackedWidget");
    QCOMPARE(stack->count(), nodePages.size());
    for (int i = 0; i < stack->count(); ++i)
        QCOMPARE(stack->widget(i)->objectName(), nodePages.at(i));
    // Choosing an entry shows the page of the same position.
    choose(node, "Send string to node");
    // stack already points into the node dialog at this point. The entry has index 5, and so has
    // this page in nodePages.
    QCOMPARE(stack->currentWidget()->objectName(), QString("m_sendStringToNodeWidget"));
}

void TestCommandDialogs::defaults()
{
    GatewayCommandDialog gateway;
    // Read before any show(), so this is the size the dialog gives itself, not one altered by a
    // window manager.
    QCOMPARE(gateway.size(), QSize(446, 188));
    QCOMPARE(gateway.form().m_commandComboBox->currentText(), QString("Enable debug mode"));
    QCOMPARE(gateway.form().stackedWidget->currentIndex(), 0);
    QSpinBox *spin = gateway.form().m_enableDebugModeSpinBox;
    QCOMPARE(spin->value(), 5);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 9999);
    QCOMPARE(spin->suffix(), QString(" minute(s)"));
    // The spin box clamps values set from code too: 12000 becomes 9999. The value then goes back
    // to 5, since the command checked further down must carry the default.
    spin->setValue(12000);
    QCOMPARE(spin->value(), 9999);
    spin->setValue(5);
    // The pattern leaves out the line edit that a QSpinBox holds internally. Its name does not
    // start with "m_", and its text, the number with its suffix, is not empty.
    for (QLineEdit *edit : gateway.findChildren<QLineEdit *>(QRegularExpression("^m_")))
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    // Add at once: the first entry with five minutes.
    QSignalSpy accepted(&gateway, &QDialog::accepted);
    // The spy has to exist before the click, because it records only signals emitted after its
    // construction. An empty page or an untouched value must not keep Add from accepting.
    QTest::mouseClick(gateway.form().m_addPushButton, Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(gateway.result(), int(QDialog::Accepted));
    auto command = gateway.command();
    // QVERIFY leaves the test when the cast gives null, so the static_cast after it is reached
    // only with an object of that class.
    QVERIFY(dynamic_cast<GatewayCommandEnableDebugMode *>(command.get()));
    QCOMPARE(static_cast<GatewayCommandEnableDebugMode *>(command.get())->DurationInMinutes, 5);

    NodeCommandDialog node;
    QCOMPARE(node.size(), QSize(446, 188));
    QCOMPARE(node.form().m_commandComboBox->currentText(), QString("Delete file"));
    QCOMPARE(node.form().stackedWidget->currentIndex(), 0);
    // Nothing was typed, yet Add accepts: an empty file name is passed on as an empty FileName
    // instead of being refused by the dialog.
    QTest::mouseClick(node.form().m_addPushButton, Qt::LeftButton);
    QCOMPARE(node.result(), int(QDialog::Accepted));
    auto nodeCommand = node.command();
    QVERIFY(dynamic_cast<NodeCommandDeleteFile *>(nodeCommand.get()));
    QCOMPARE(static_cast<NodeCommandDeleteFile *>(nodeCommand.get())->FileName, QString(""));
    QCOMPARE(node.form().m_sendStringToNodeStringLineEdit->toolTip(),
             QString("String to send to the node. 80 character limit."));
}

void TestCommandDialogs::tabOrderAndLabels()
{
    // The focus chain from the combo passes the named widgets in this order.
    auto chainOrder = [](QWidget *start, QStringList const &names) {
        // Walks the ring of nextInFocusChain() once and notes each wanted name when it is first
        // met. Widgets that are not in the list, such as internal children, are passed over, so
        // they may stand between the named ones.
        QStringList seen;
        QWidget *w = start;
        // The test comes after the body because w equals start on the first pass; a plain while
        // loop would end before noting anything.
        do {
            if (names.contains(w->objectName()) && !seen.contains(w->objectName()))
                seen << w->objectName();
            w = w->nextInFocusChain();
        } while (w && w != start);
        return seen;
    };
    GatewayCommandDialog gateway;
    QStringList const gatewayTabs{"m_commandComboBox", "m_softwareUpdateUrlLineEdit",
                                  "m_softwareUpdateMd5ChecksumLineEdit", "m_addPushButton", "m_cancelPushButton"};
    // Comparing the result with the list that was searched for checks presence and order together:
    // a missing widget makes the result shorter, a misplaced one changes the sequence.
    QCOMPARE(chainOrder(gateway.form().m_commandComboBox, gatewayTabs), gatewayTabs);
    NodeCommandDialog node;
    QStringList const nodeTabs{"m_commandComboBox", "m_sendFileToNodeUrlLineEdit",
                               "m_sendFileToNodeMd5ChecksumLineEdit", "m_addPushButton", "m_cancelPushButton"};
    QCOMPARE(chainOrder(node.form().m_commandComboBox, nodeTabs), nodeTabs);

    // Labels stand right-aligned and at least 130 px wide, but "Url:".
    for (QDialog *dialog : {static_cast<QDialog *>(&gateway), static_cast<QDialog *>(&node)}) {
        // The texts are gathered afresh for each dialog, so a label found in the gateway dialog
        // cannot satisfy the checks for the node dialog.
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            texts << label->text();
            // alignment() combines a horizontal and a vertical flag, so each is tested as a bit of
            // its own rather than by comparing the whole value.
            QVERIFY2(label->alignment() & Qt::AlignRight, qPrintable(label->text()));
            QVERIFY2(label->alignment() & Qt::AlignVCenter, qPrintable(label->text()));
            if (label->text() == "Url:")
                QCOMPARE(label->minimumWidth(), 0);
            else
                QVERIFY2(label->minimumWidth() >= 130, qPrintable(label->text()));
        }
        QVERIFY(texts.contains("Command:"));
        QVERIFY(texts.contains("Url:"));
        QVERIFY(texts.contains("MD5 checksum:"));
    }
    // findChildren searches recursively, so labels on pages that are not showing are counted too.
    // Adding a label to any page changes these totals.
    QVERIFY(gateway.findChildren<QLabel *>().size() == 5); // Command, Duration, String, Url, MD5 checksum
    QCOMPARE(node.findChildren<QLabel *>().size(), 6);     // Command, two File name, Url, MD5 checksum, String
    QCOMPARE(gateway.form().m_commandComboBox->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(gateway.form().m_commandComboBox->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestCommandDialogs::pagesKeepInput()
{
    GatewayCommandDialog gateway;
    gateway.show();
    choose(gateway, "Software update");
    QCOMPARE(gateway.form().stackedWidget->currentWidget()->objectName(), QString("m_updateSoftwareWidget"));
    // keyClicks sends one key event per character, so the text passes through the line edit's own
    // input handling as real typing does.
    QTest::keyClicks(gateway.form().m_softwareUpdateUrlLineEdit, "https://example.org/fw.bin");
    QTest::keyClicks(gateway.form().m_softwareUpdateMd5ChecksumLineEdit, "0123abcd");
    // Ping has no fields of its own here. Going there and back shows that choosing an entry
    // neither clears nor rebuilds the page that was left.
    choose(gateway, "Ping");
    QCOMPARE(gateway.form().stackedWidget->currentWidget()->objectName(), QString("m_pingWidget"));
    choose(gateway, "Software update");
    QCOMPARE(gateway.form().stackedWidget->currentWidget()->objectName(), QString("m_updateSoftwareWidget"));
    QCOMPARE(gateway.form().m_softwareUpdateUrlLineEdit->text(), QString("https://example.org/fw.bin"));
    QCOMPARE(gateway.form().m_softwareUpdateMd5ChecksumLineEdit->text(), QString("0123abcd"));

    NodeCommandDialog node;
    node.show();
    // No entry is chosen first, because "Delete file" is the entry shown at the start. It and
    // "Update firmware" each have a file name field, and the two values must not mix.
    QTest::keyClicks(node.form().m_deleteFileFileNameLineEdit, "old.log");
    choose(node, "Update firmware");
    QTest::keyClicks(node.form().m_updateFirmwareFileNameLineEdit, "fw2.bin");
    choose(node, "Delete file");
    QCOMPARE(node.form().m_deleteFileFileNameLineEdit->text(), QString("old.log"));
    QCOMPARE(node.form().m_updateFirmwareFileNameLineEdit->text(), QString("fw2.bin"));
}

void TestCommandDialogs::stringLimit()
{
    // 81 characters, one more than the limit. The distinct blocks show which part is kept: the
    // first 80 must be the 40 a's and 40 b's, and only the final c is lost.
    QString const typed = QString(40, 'a') + QString(40, 'b') + "c";
    NodeCommandDialog node;
    node.show();
    choose(node, "Send string to node");
    QTest::keyClicks(node.form().m_sendStringToNodeStringLineEdit, typed);
    QCOMPARE(node.form().m_sendStringToNodeStringLineEdit->text(), typed.left(80));

    // The gateway's string has no such limit.
    QString const longer = QString(300, 'x');
    // 300 characters lie well above the node's 80 and far below the default maximum length of a
    // QLineEdit, 32767.
    GatewayCommandDialog gateway;
    gateway.show();
    choose(gateway, "Send string");
    QTest::keyClicks(gateway.form().m_sendStringStringLineEdit, longer);
    QCOMPARE(gateway.form().m_sendStringStringLineEdit->text(), longer);
}

void TestCommandDialogs::closingIsCancel_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("how"); // 0 Cancel button, 1 window closed, 2 Escape
    // Three ways of closing for two dialogs give six rows, from "gateway 0" to "node 2".
    for (int how = 0; how < 3; ++how) {
        QTest::newRow(qPrintable(QString("gateway %1").arg(how))) << true << how;
        QTest::newRow(qPrintable(QString("node %1").arg(how))) << false << how;
    }
}

void TestCommandDialogs::closingIsCancel()
{
    QFETCH(bool, gateway);
    QFETCH(int, how);
    // Owns the dialog through its base class. The typed pointer d is needed only to reach form(),
    // which QDialog does not have, before ownership moves here.
    std::unique_ptr<QDialog> dialog;
    QPushButton *cancel = nullptr;
    if (gateway) {
        auto *d = new GatewayCommandDialog;
        cancel = d->form().m_cancelPushButton;
        dialog.reset(d);
    } else {
        auto *d = new NodeCommandDialog;
        cancel = d->form().m_cancelPushButton;
        dialog.reset(d);
    }
    QDialog *shown = dialog.get();
    // exec() blocks until the dialog closes, so the closing action must be queued beforehand; it
    // runs once the dialog's event loop starts. With shown as context object, the call is dropped
    // if the dialog is gone. The lambda copies the pointers and how.
    QTimer::singleShot(0, shown, [=] {
        if (how == 0)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == 1)
            shown->close();
        else
            QTest::keyClick(shown, Qt::Key_Escape);
    });
    // A modal run, as the add flow runs it.
    QCOMPARE(shown->exec(), int(QDialog::Rejected));
}

void TestCommandDialogs::addBodies_data()
{
    // The entry chosen, what is typed into its page (by line edit name; the
    // spin box by its name too), and the request body it yields.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("inputs"); // name, value, name, value...
    QTest::addColumn<QString>("body");
    QString const d = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // An add body holds only the attributes of the entry itself. DateTime, DeviceId and Status,
    // which a stored command also writes, do not appear in these rows.
    QTest::newRow("gateway debug") << "Enable debug mode" << QStringList{"m_enableDebugModeSpinBox", "15"}
                                   << d + "<GatewayCommandEnableDebugMode DurationInMinutes=\"15\"></GatewayCommandEnableDebugMode>";
    QTest::newRow("gateway ping") << "Ping" << QStringList{} << d + "<GatewayCommandPing></GatewayCommandPing>";
    QTest::newRow("gateway reboot") << "Reboot" << QStringList{} << d + "<GatewayCommandReboot></GatewayCommandReboot>";
    QTest::newRow("gateway reload") << "Reload sensor network configuration" << QStringList{}
                                    << d + "<GatewayCommandReloadSensorNetworkConfiguration></GatewayCommandReloadSensorNetworkConfiguration>";
    // Two kinds of escape meet in one value: &, < and the quote become XML entities, while %
    // becomes the mark ;perc;, so "5%" is sent as "5;perc;".
    QTest::newRow("gateway string") << "Send string" << QStringList{"m_sendStringStringLineEdit", "a&b<c\"d 5%"}
                                    << d + "<GatewayCommandSendString String=\"a&amp;b&lt;c&quot;d 5;perc;\"></GatewayCommandSendString>";
    // The attribute is written even when it has no text, so an empty field is still sent as
    // String="".
    QTest::newRow("gateway empty string") << "Send string" << QStringList{}
                                          << d + "<GatewayCommandSendString String=\"\"></GatewayCommandSendString>";
    QTest::newRow("gateway status") << "Show status" << QStringList{} << d + "<GatewayCommandShowStatus></GatewayCommandShowStatus>";
    QTest::newRow("gateway update") << "Software update"
                                    << QStringList{"m_softwareUpdateUrlLineEdit", "http://h/f?a=1&b=2", "m_softwareUpdateMd5ChecksumLineEdit", "ab'c"}
                                    << d + "<GatewayCommandSoftwareUpdate Url=\"http://h/f?a=1&amp;b=2\" Md5Checksum=\"ab&apos;c\"></GatewayCommandSoftwareUpdate>";
    // The blanks around the name are kept, which shows that the typed text is not trimmed on its
    // way to the body.
    QTest::newRow("node delete") << "Delete file" << QStringList{"m_deleteFileFileNameLineEdit", " a b "}
                                 << d + "<NodeCommandDeleteFile FileName=\" a b \"></NodeCommandDeleteFile>";
    QTest::newRow("node list") << "List files" << QStringList{} << d + "<NodeCommandListFiles></NodeCommandListFiles>";
    QTest::newRow("node ping") << "Ping" << QStringList{} << d + "<NodeCommandPing></NodeCommandPing>";
    QTest::newRow("node reboot") << "Reboot" << QStringList{} << d + "<NodeCommandReboot></NodeCommandReboot>";
    QTest::newRow("node file") << "Send file to node"
                               << QStringList{"m_sendFileToNodeUrlLineEdit", "u>v", "m_sendFileToNodeMd5ChecksumLineEdit", "m"}
                               << d + "<NodeCommandSendFileToNode Url=\"u&gt;v\" Md5Checksum=\"m\"></NodeCommandSendFileToNode>";
    // A tab is sent as ;tab; because an XML parser turns a raw tab inside an attribute value into
    // a space.
    QTest::newRow("node string") << "Send string to node" << QStringList{"m_sendStringToNodeStringLineEdit", "x\ty"}
                                 << d + "<NodeCommandSendStringToNode String=\"x;tab;y\"></NodeCommandSendStringToNode>";
    QTest::newRow("node status") << "Show status" << QStringList{} << d + "<NodeCommandShowStatus></NodeCommandShowStatus>";
    QTest::newRow("node sync") << "Sync time" << QStringList{} << d + "<NodeCommandSyncTime></NodeCommandSyncTime>";
    QTest::newRow("node debug") << "Toggle debug mode" << QStringList{} << d + "<NodeCommandToggleDebugMode></NodeCommandToggleDebugMode>";
    QTest::newRow("node firmware") << "Update firmware" << QStringList{"m_updateFirmwareFileNameLineEdit", "fw.bin"}
                                   << d + "<NodeCommandUpdateFirmware FileName=\"fw.bin\"></NodeCommandUpdateFirmware>";
}

void TestCommandDialogs::addBodies()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, inputs);
    QFETCH(QString, body);
    // The row name decides which dialog is built, as entries like "Ping" and "Reboot" exist in
    // both. A new gateway row must therefore have a name starting with "gateway".
    bool const gateway = QString(QTest::currentDataTag()).startsWith("gateway");
    std::unique_ptr<QDialog> dialog(gateway ? static_cast<QDialog *>(new GatewayCommandDialog)
                                            : static_cast<QDialog *>(new NodeCommandDialog));
    auto *combo = dialog->findChild<QComboBox *>("m_commandComboBox");
    int const index = combo->findText(entry);
    // Standing in the test itself, this check ends the row when the entry is missing, before an
    // index of -1 could be set.
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    // Inputs of other pages are typed too: only the chosen page's count.
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>(QRegularExpression("^m_")))
        edit->setText("other");
    // Inputs are read in pairs, so four items give passes at i = 0 and i = 2. The typed search
    // finds nothing for a line edit's name, which sends the value to the else branch. This must
    // follow the filling with "other", or the row's own values would be overwritten.
    for (int i = 0; i + 1 < inputs.size(); i += 2) {
        if (auto *spin = dialog->findChild<QSpinBox *>(inputs.at(i)))
            spin->setValue(inputs.at(i + 1).toInt());
        else
            dialog->findChild<QLineEdit *>(inputs.at(i))->setText(inputs.at(i + 1));
    }
    // Without this the empty row would yield String="other" from the filling above. "Send string
    // to node" has the same prefix, so the dialog kind picks the field.
    if (inputs.isEmpty() && entry.startsWith("Send string"))
        dialog->findChild<QLineEdit *>(gateway ? "m_sendStringStringLineEdit" : "m_sendStringToNodeStringLineEdit")->clear();
    QString made;
    // command() is declared by each dialog class with its own result type, not by QDialog, so the
    // cast follows the flag that chose the class at construction.
    if (gateway) {
        auto command = static_cast<GatewayCommandDialog *>(dialog.get())->command();
        QVERIFY(command);
        made = command->addBody();
    } else {
        auto command = static_cast<NodeCommandDialog *>(dialog.get())->command();
        QVERIFY(command);
        made = command->addBody();
    }
    QCOMPARE(made, body);
}

void TestCommandDialogs::renders()
{
    // The temporary folder is used only when the variable is not set. mkpath comes first because
    // saving a picture does not create missing folders.
    QString const folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(folder);
    GatewayCommandDialog gateway;
    gateway.show();
    // Waits until the window is on screen, so that showing and layout have been handled before the
    // picture is taken.
    QVERIFY(QTest::qWaitForWindowExposed(&gateway));
    // Only the saving is checked. The pictures are for looking at and are not compared with a
    // reference.
    QVERIFY(gateway.grab().save(folder + "/gatewaycommanddialog.png"));
    choose(gateway, "Software update");
    gateway.form().m_softwareUpdateUrlLineEdit->setText("https://updates.example.org/gateway-2.4.bin");
    gateway.form().m_softwareUpdateMd5ChecksumLineEdit->setText("9e107d9d372bb6826bd81d3542a419d6");
    QVERIFY(gateway.grab().save(folder + "/gatewaycommanddialog_update.png"));

    NodeCommandDialog node;
    node.show();
    QVERIFY(QTest::qWaitForWindowExposed(&node));
    QVERIFY(node.grab().save(folder + "/nodecommanddialog.png"));
    choose(node, "Send file to node");
    QVERIFY(node.grab().save(folder + "/nodecommanddialog_file.png"));
}

// Widgets need the QApplication that QTEST_MAIN creates. The .moc include supplies the meta-object
// code, which a Q_OBJECT class declared in a .cpp file needs there.
QTEST_MAIN(TestCommandDialogs)
#include "test_commanddialogs.moc"
