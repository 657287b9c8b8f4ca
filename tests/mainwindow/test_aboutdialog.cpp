/*
 * Builds the about dialog from made-up maker values and checks its texts, fonts, colours, sizes
 * and closing, as well as the version text it shows. The tests find the dialog's widgets by object
 * name, so renaming one there breaks the lookups here. Each test creates its own dialog, which
 * keeps the tests independent of order. Two tests also save a picture through renderToFile() for a
 * person to look at.
 */
#include "aboutdialog.h"
#include "clientconfig.h"
#include "render.h"
#include "version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void versionText_data();
    void versionText();
    void form();
    void labelLook_data();
    void labelLook();
    void makerValues();
    void closeEnds();
    void longNoticeWhole();
    void render();

private:
    // Returned by value, so a test can change its copy, as makerValues() and longNoticeWhole() do,
    // without affecting the others.
    static ClientConfig config()
    {
        ClientConfig c;
        c.makerSiteUrl = QStringLiteral("https://www.brellmont.example");
        c.makerNotice = QStringLiteral("\u00a9 Brellmont Instruments");
        return c;
    }
};

void TestAboutDialog::versionText_data()
{
    // Column names and types must match the QFETCH lines of versionText(), because a mismatch
    // stops the test at run time.
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<int>("beta");
    QTest::addColumn<QString>("text");
    // A patch number of 0 is dropped only when there is no beta: 1, 6, 0, 0 gives "Version 1.6",
    // while beta 2 of the same release keeps the zero as 1.6.0.beta2.
    QTest::newRow("release") << 1 << 6 << 0 << 0 << "Version 1.6";
    QTest::newRow("beta of a release") << 1 << 6 << 0 << 2 << "Version 1.6.0.beta2";
    QTest::newRow("patch") << 1 << 6 << 3 << 0 << "Version 1.6.3";
    // Two-digit parts show that numbers are written in full and not as single digits.
    QTest::newRow("patch and beta") << 2 << 10 << 1 << 12 << "Version 2.10.1.beta12";
}

void TestAboutDialog::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(int, beta);
    QFETCH(QString, text);
    QCOMPARE(ProgramVersion::text(major, minor, patch, beta), text);
}

void TestAboutDialog::form()
{
    AboutDialog dialog(nullptr, config());
    QCOMPARE(dialog.objectName(), QStringLiteral("AboutDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Quorvane"));
    // Compared as a whole string, so even the leading line break counts.
    QCOMPARE(dialog.styleSheet(), QStringLiteral("\nbackground-color: rgb(122, 235, 21);"));
    QVERIFY(!dialog.isSizeGripEnabled());
    // Fixed size: it keeps 468 x 346.
    QCOMPARE(dialog.size(), QSize(468, 346));
    QCOMPARE(dialog.minimumSize(), QSize(468, 346));
    QCOMPARE(dialog.maximumSize(), QSize(468, 346));
    // A size beyond the maximum is clamped by Qt, so the request for 600 x 500 has no effect.
    dialog.resize(600, 500);
    QCOMPARE(dialog.size(), QSize(468, 346));

    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_nameLabel"))->text(), QStringLiteral("Quorvane"));
    // The program is 1.6.0 without beta.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_versionLabel"))->text(), QStringLiteral("Version 1.6"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_commentLabel"))->text(), QString());

    auto *logo = dialog.findChild<QLabel *>(QStringLiteral("label"));
    // findChild() gives null for an unknown name; QVERIFY then leaves the test before the pointer
    // is used.
    QVERIFY(logo);
    QCOMPARE(logo->minimumSize(), QSize(84, 76));
    QCOMPARE(logo->maximumSize(), QSize(84, 76));

    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox_2"));
    QVERIFY(box);
    // The whole set of flags is compared, so an additional standard button fails as well as a
    // missing one.
    QCOMPARE(box->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Close));
    QVERIFY(box->centerButtons());
}

void TestAboutDialog::labelLook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pointSize");  // -1: the default size
    QTest::newRow("name") << "m_nameLabel" << 25;
    QTest::newRow("version") << "m_versionLabel" << 16;
    QTest::newRow("comment") << "m_commentLabel" << -1;
    QTest::newRow("notice") << "m_copyrightLabel" << -1;
}

void TestAboutDialog::labelLook()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    AboutDialog dialog(nullptr, config());
    auto *label = dialog.findChild<QLabel *>(name);
    QVERIFY(label);
    // family() returns the family that was asked for, not the font found on the machine, so this
    // holds without Verdana installed.
    QCOMPARE(label->font().family(), QStringLiteral("Verdana"));
    QVERIFY(label->font().bold());
    // Rows with -1 skip only the size; their family, weight and colours are still checked.
    if (pointSize > 0)
        QCOMPARE(label->font().pointSize(), pointSize);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QPalette const palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        QCOMPARE(palette.color(group, QPalette::WindowText), QColor(105, 105, 105));
    // Disabled text is a lighter grey than the 105 of the other two groups.
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));
    // Three groups times three roles make nine comparisons with the green that form() expects in
    // the style sheet.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            QCOMPARE(palette.color(group, role), QColor(122, 235, 21));
}

void TestAboutDialog::makerValues()
{
    AboutDialog dialog(nullptr, config());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_copyrightLabel"))->text(),
             QStringLiteral("\u00a9 Brellmont Instruments"));
    auto *link = dialog.findChild<QLabel *>(QStringLiteral("label_7"));
    QVERIFY(link);
    // The link needs rich text, unlike the labels in labelLook(), which must be plain. The address
    // has to appear twice in it, as the target and as the visible text.
    QCOMPARE(link->textFormat(), Qt::RichText);
    QVERIFY(link->openExternalLinks());
    QVERIFY(!link->font().bold());
    QVERIFY(link->text().contains(QStringLiteral("href=\"https://www.brellmont.example\"")));
    QVERIFY(link->text().contains(QStringLiteral(">https://www.brellmont.example</span>")));

    // An address that would break out of the link is not written as markup.
    ClientConfig hostile = config();
    // Inserted unchanged, the quote and the bracket would end the href attribute and its tag, and
    // the bold element would become part of the label.
    hostile.makerSiteUrl = QStringLiteral("javascript:alert(1)\"><b>x</b>");
    AboutDialog other(nullptr, hostile);
    QVERIFY(!other.findChild<QLabel *>(QStringLiteral("label_7"))->text().contains(QStringLiteral("<b>x")));
}

void TestAboutDialog::closeEnds()
{
    AboutDialog dialog(nullptr, config());
    // Shown first, as otherwise the final visibility check would pass without the click having
    // done anything.
    dialog.show();
    // A spy counts only signals sent after its creation, so it has to exist before the click.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox_2"));
    QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestAboutDialog::longNoticeWhole()
{
    ClientConfig values = config();
    values.makerNotice = QStringLiteral("Demonstration organisation, served on this machine by quorvane-demo-service "
                                        "for trying the client out without an account.");
    AboutDialog dialog(nullptr, values);
    dialog.show();
    // The layout gives the labels their final geometry when the window is shown, so the
    // measurements below must come after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *notice = dialog.findChild<QLabel *>(QStringLiteral("m_copyrightLabel"));
    auto *logo = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(notice && logo);
    QVERIFY(notice->wordWrap());
    // The notice is laid out whole, beside the logo, not under it.
    QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(notice->height()).arg(notice->heightForWidth(notice->width()))));
    // right() is the last column inside the notice, so being strictly less than left() means that
    // the two share no column.
    QVERIFY(notice->geometry().right() < logo->geometry().left());
    QVERIFY(notice->geometry().bottom() <= dialog.rect().bottom());
    // A QVERIFY that fails inside the helper returns from the helper only, which is enough here
    // because nothing follows.
    renderToFile(&dialog, QStringLiteral("aboutdialog-longnotice.png"));
}

void TestAboutDialog::render()
{
    AboutDialog dialog(nullptr, config());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    renderToFile(&dialog, QStringLiteral("aboutdialog.png"));
}

// The moc output is included below because a class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_MAIN(TestAboutDialog)
#include "test_aboutdialog.moc"
