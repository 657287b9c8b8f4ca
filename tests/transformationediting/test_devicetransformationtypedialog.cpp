/*
 * Opens the dialog for choosing a kind of transformation and checks its texts, list order,
 * descriptions, height and result codes. The tests with a dialog of that class build a catalogue
 * on the stack, hand its address to the dialog and declare it first, so that it outlives the
 * dialog. Widgets are then reached by object name and driven as a user would drive them. The first
 * description appears only after the window is shown, so tests wait for it, while later choices
 * are signalled by hand. Modal runs are ended by a timer started before exec().
 */
#include "devicetransformationtypedialog.h"
#include "devicetransformationtypes.h"
#include "markingtranslator.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// findChild() matches the object name as a string and returns null when nothing fits, so renaming
// the widget in the form breaks these tests at run time, not when they are compiled.
QComboBox *combo(QDialog &dialog) { return dialog.findChild<QComboBox *>("m_transformationComboBox"); }
QLabel *description(QDialog &dialog) { return dialog.findChild<QLabel *>("m_transformationDescription"); }

// Long enough to need several wrapped lines at the dialog's width, so that the height has to grow
// for it.
QString const longText = QStringLiteral(
    "Calculates the sap flow from the heat balance of a stem section, using the heater input, "
    "the temperature differences above, below and across the heater, the stem's thermal "
    "conductivity and diameter, the heater's resistance and the spacing of the thermocouples; "
    "the sheath conductance is found each day from a search interval or given as a fixed value, "
    "and low flows can be detected and held at a minimum.");

} // namespace

// Qt Test runs each private slot as a test, except that initTestCase() runs once before them and a
// slot ending in _data supplies the rows for the slot it is named after.
class TestDeviceTransformationTypeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C locale keeps the results independent of the settings of the machine that runs the
    // tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void form();
    void translationContext();
    void order_data();
    void order();
    void descriptionOfChosenKind();
    void chosenKindAfterAdd();
    void cancelRejects();
    void heightFitsDescription();
    void sameItemAgainRefits();
    void withoutCatalogue_data();
    void withoutCatalogue();
    void render();
};

// An empty catalogue leaves the form as designed: the size is compared before any show() or
// description can change it.
void TestDeviceTransformationTypeDialog::form()
{
    DeviceTransformationTypes types;
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add a device transformation"));
    QCOMPARE(dialog.objectName(), QStringLiteral("DeviceTransformationTypeDialog"));
    QCOMPARE(dialog.size(), QSize(547, 161));
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("Transformation:"));
    QCOMPARE(dialog.findChild<QLabel *>("label_2")->text(), QStringLiteral("Description:"));
    QCOMPARE(dialog.findChild<QPushButton *>("m_addPushButton")->text(), QStringLiteral("Add"));
    QCOMPARE(dialog.findChild<QPushButton *>("m_cancelPushButton")->text(), QStringLiteral("Cancel"));
    QVERIFY(description(dialog)->wordWrap());
    QVERIFY(description(dialog)->text().isEmpty());
}

// Puts the form on a plain QDialog, so that retranslateUi() alone sets the texts. The translator
// is built with a context name and the expected texts carry angle brackets, so a text looked up
// under another context would come back without them.
void TestDeviceTransformationTypeDialog::translationContext()
{
    QDialog dialog;
    Ui::DeviceTransformationTypeDialog ui;
    ui.setupUi(&dialog);
    MarkingTranslator translator("DeviceTransformationTypeDialog");
    QCoreApplication::installTranslator(&translator);
    ui.retranslateUi(&dialog);
    // Removed before the comparisons, because a failing QCOMPARE returns at once and would leave a
    // pointer to a destroyed local translator installed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("<Add a device transformation>"));
    QCOMPARE(ui.label->text(), QStringLiteral("<Transformation:>"));
    QCOMPARE(ui.m_addPushButton->text(), QStringLiteral("<Add>"));
}

void TestDeviceTransformationTypeDialog::order_data()
{
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("alphabetical") << QStringList{"Sum", "Average", "Hrm", "Combine"}
                                  << QStringList{"Average", "Combine", "Hrm", "Sum"};
    // Capitals have lower codes than small letters: F is 70, T is 84, a is 97 and e is 101, which
    // gives exactly this order.
    QTest::newRow("upper-case initials first")
        << QStringList{"equation", "Tendrix", "average", "Filter"}
        << QStringList{"Filter", "Tendrix", "average", "equation"};
    // Tendrix precedes TendrixDigital as its prefix, and TimeShift precedes Timeshift because S
    // (83) is lower than s (115). A comparison that ignores case would see the last two as equal.
    QTest::newRow("by character codes, not by letters")
        << QStringList{"TimeShift", "Tendrix", "TendrixDigital", "Timeshift"}
        << QStringList{"Tendrix", "TendrixDigital", "TimeShift", "Timeshift"};
    QTest::newRow("one kind") << QStringList{"Remove"} << QStringList{"Remove"};
}

void TestDeviceTransformationTypeDialog::order()
{
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, listed);
    DeviceTransformationTypes types;
    // The ids follow the catalogue's order, not the expected one. In the first row Sum gets 0 and
    // Average gets 1, yet Average must be listed first, so a list sorted by id fails.
    for (int i = 0; i < catalogue.size(); ++i)
        types.add(i, catalogue.at(i));
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    QStringList shown;
    for (int i = 0; i < combo(dialog)->count(); ++i)
        shown.append(combo(dialog)->itemText(i));
    QCOMPARE(shown, listed);
    QCOMPARE(combo(dialog)->currentIndex(), 0);
}

void TestDeviceTransformationTypeDialog::descriptionOfChosenKind()
{
    DeviceTransformationTypes types;
    // Added in the reverse of the listed order: Average ends up at index 0 and Equation at index
    // 1, so the description must follow the sorted position.
    types.add(3, "Equation")->Description = "Evaluates an equation over the input channel.";
    types.add(0, "Average")->Description = "Averages the input over a time window.";
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The first kind's description arrives shortly after the window is shown.
    QTRY_COMPARE(description(dialog)->text(), QStringLiteral("Averages the input over a time window."));

    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the test emits the signal itself.
    combo(dialog)->setCurrentIndex(1);
    emit combo(dialog)->activated(1);
    // Compared without waiting: the new description has to be in place when the signal returns.
    QCOMPARE(description(dialog)->text(), QStringLiteral("Evaluates an equation over the input channel."));
}

void TestDeviceTransformationTypeDialog::chosenKindAfterAdd()
{
    DeviceTransformationTypes types;
    types.add(0, "Average");
    types.add(10, "Combine");
    types.add(11, "Hrm");
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    // exec() blocks, so the choice is scheduled beforehand and runs inside its event loop. With
    // the dialog as context the call is dropped if the dialog is gone by then.
    QTimer::singleShot(50, &dialog, [&dialog] {
        combo(dialog)->setCurrentIndex(2);
        QTest::mouseClick(dialog.findChild<QPushButton *>("m_addPushButton"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // The caller reads the choice from the combo box after exec() has returned; closing the dialog
    // must not reset it.
    QCOMPARE(combo(dialog)->currentText(), QStringLiteral("Hrm"));
}

void TestDeviceTransformationTypeDialog::cancelRejects()
{
    DeviceTransformationTypes types;
    types.add(0, "Average");
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    QTimer::singleShot(50, &dialog, [&dialog] {
        QTest::mouseClick(dialog.findChild<QPushButton *>("m_cancelPushButton"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestDeviceTransformationTypeDialog::heightFitsDescription()
{
    DeviceTransformationTypes types;
    types.add(0, "Average")->Description = "Short.";
    types.add(2, "Devudure")->Description = longText;
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(description(dialog)->text(), QStringLiteral("Short."));
    // Lets pending layout and resize events finish, so that the height noted below is the settled
    // one.
    QCoreApplication::processEvents();
    int const width = dialog.width();
    int const shortHeight = dialog.height();

    combo(dialog)->setCurrentIndex(1);
    emit combo(dialog)->activated(1);
    QCoreApplication::processEvents();
    // Only the height may follow the text; the width stays what it was.
    QCOMPARE(dialog.width(), width);
    QVERIFY2(dialog.height() > shortHeight, qPrintable(QString::number(dialog.height())));
    // The wrapped text fits: the label is as tall as the text needs.
    QTRY_VERIFY(description(dialog)->height()
                >= description(dialog)->heightForWidth(description(dialog)->width()));

    // Going back to the short text must shrink the dialog to exactly its former height, not just
    // stop it growing.
    combo(dialog)->setCurrentIndex(0);
    emit combo(dialog)->activated(0);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.width(), width);
    QCOMPARE(dialog.height(), shortHeight);
}

// Choosing the current item again emits activated() without a change of index. The label is
// emptied and the window stretched to 400 by hand, so both must be restored by that signal alone.
void TestDeviceTransformationTypeDialog::sameItemAgainRefits()
{
    DeviceTransformationTypes types;
    types.add(2, "Devudure")->Description = longText;
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(description(dialog)->text(), longText);
    QCoreApplication::processEvents();
    int const fitted = dialog.height();

    description(dialog)->setText(QString());
    dialog.resize(dialog.width(), 400);
    QCoreApplication::processEvents();
    emit combo(dialog)->activated(0);
    QCoreApplication::processEvents();
    QCOMPARE(description(dialog)->text(), longText);
    QCOMPARE(dialog.height(), fitted);
}

void TestDeviceTransformationTypeDialog::withoutCatalogue_data()
{
    QTest::addColumn<bool>("absent");
    QTest::newRow("no catalogue") << true;
    QTest::newRow("empty catalogue") << false;
}

// A null catalogue and an empty one must behave alike: nothing is listed, nothing is described,
// and Add still accepts.
void TestDeviceTransformationTypeDialog::withoutCatalogue()
{
    QFETCH(bool, absent);
    DeviceTransformationTypes types;
    DeviceTransformationTypeDialog dialog(nullptr, absent ? nullptr : &types);
    QCOMPARE(combo(dialog)->count(), 0);
    // Called directly while the combo box has no current item, which must leave the description
    // empty.
    dialog.typeActivated();
    QVERIFY(description(dialog)->text().isEmpty());
    // Looked at again with the window open, since the first description is filled in only after
    // showing.
    QTimer::singleShot(50, &dialog, [&dialog] {
        QVERIFY(description(dialog)->text().isEmpty());
        QTest::mouseClick(dialog.findChild<QPushButton *>("m_addPushButton"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // After accepting, a caller can tell that no kind was chosen only by the empty text.
    QVERIFY(combo(dialog)->currentText().isEmpty());
}

// Saves a picture for viewing by eye. The test fails if the file cannot be written; the look
// itself is not compared.
void TestDeviceTransformationTypeDialog::render()
{
    DeviceTransformationTypes types;
    types.add(0, "Average")->Description = "Averages the input over a time window.";
    types.add(2, "Devudure")->Description = longText;
    DeviceTransformationTypeDialog dialog(nullptr, &types);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!description(dialog)->text().isEmpty());
    combo(dialog)->setCurrentIndex(1);
    emit combo(dialog)->activated(1);
    QCoreApplication::processEvents();
    QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    // Used when the variable is unset or empty. The directory is deleted together with this
    // object, so the picture is kept only if a folder was given.
    QTemporaryDir fallback;
    if (folder.isEmpty())
        folder = fallback.path();
    // save() does not create folders, so the whole path is made first; mkpath() also succeeds if
    // it exists already.
    QDir().mkpath(folder);
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/devicetransformationtypedialog.png")));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDeviceTransformationTypeDialog)
#include "test_devicetransformationtypedialog.moc"
