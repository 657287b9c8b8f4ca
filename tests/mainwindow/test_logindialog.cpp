/*
 * Checks the log-in dialog on its own, without any log-in taking place: its texts, tab order,
 * signals, keys and position over the parent window. The dialog reports clicks through
 * logInClicked and cancelClicked, which the tests count with signal spies. Some widgets are
 * reached through the dialog's members and others by object name, so both kinds of name must stay
 * as they are. Each test builds a new dialog.
 */
#include "logindialog.h"
#include "render.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestLogInDialog : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void defaults();
    void buttonsOnlySignal();
    void escapeHidesWithoutCancel();
    void returnPressesLogIn();
    void centredOverParentWindow();
    void render();
};

void TestLogInDialog::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("email label") << "m_emailLabel" << "Email:"
                                 << "The email address associated with your Quorvane username.";
    // Label and field carry the same tooltip, so the hint appears over either of them.
    QTest::newRow("email field") << "m_emailLineEdit" << ""
                                 << "The email address associated with your Quorvane username.";
    QTest::newRow("password label") << "m_passwordLabel" << "Password:" << "Your Quorvane password.";
    QTest::newRow("password field") << "m_passwordLineEdit" << "" << "Your Quorvane password.";
    QTest::newRow("remember me") << "m_rememberMeCheckBox" << "Remember me"
                                 << "Keep your credentials on this computer (the password is only obscured, not "
                                    "encrypted) and log in automatically the next time you start the application.";
    QTest::newRow("cancel") << "m_cancelPushButton" << "Cancel" << "";
    QTest::newRow("log in") << "m_logInPushButton" << "Log In" << "";
    // The logo label shows a picture, so its text is expected to be empty.
    QTest::newRow("logo") << "m_logoLabel" << "" << "";
}

void TestLogInDialog::form()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    LogInDialog dialog(nullptr);
    QWidget *widget = dialog.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Labels, fields and buttons share no base class with a text() method, but each has a property
    // of that name.
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->toolTip(), toolTip);
}

void TestLogInDialog::defaults()
{
    LogInDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("LogInDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Log In to Quorvane"));
    // centredOverParentWindow() calculates with this size, so a change here changes its expected
    // offsets.
    QCOMPARE(dialog.size(), QSize(428, 148));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.m_passwordLineEdit->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.m_rememberMeCheckBox->isChecked());

    auto *logo = dialog.findChild<QLabel *>(QStringLiteral("m_logoLabel"));
    QVERIFY(logo);
    QCOMPARE(logo->minimumSize(), QSize(64, 64));
    QCOMPARE(logo->maximumSize(), QSize(64, 64));
    // Scales the picture to the fixed 64 x 64 whatever its own size is.
    QVERIFY(logo->hasScaledContents());
    // The argument picks the overload that returns a pixmap and not a pointer. A picture that
    // failed to load would be null.
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());

    for (QString const &name : {QStringLiteral("m_emailLabel"), QStringLiteral("m_passwordLabel")})
        QCOMPARE(dialog.findChild<QLabel *>(name)->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // Tab order: e-mail, password, remember me, log in, cancel.
    QStringList const order{"m_emailLineEdit", "m_passwordLineEdit", "m_rememberMeCheckBox", "m_logInPushButton",
                            "m_cancelPushButton"};
    QWidget *w = dialog.m_emailLineEdit;
    for (int i = 1; i < order.size(); ++i) {
        // The focus chain is a ring that also contains widgets outside the list, such as labels,
        // and these are passed over. Arriving back at the e-mail field ends the search, so a
        // missing widget fails the comparison and does not loop forever.
        do
            w = w->nextInFocusChain();
        while (w != dialog.m_emailLineEdit && !order.contains(w->objectName()));
        QCOMPARE(w->objectName(), order.at(i));
    }
}

void TestLogInDialog::buttonsOnlySignal()
{
    QMainWindow window;
    LogInDialog dialog(&window);
    QSignalSpy logIn(&dialog, &LogInDialog::logInClicked);
    QSignalSpy cancel(&dialog, &LogInDialog::cancelClicked);
    dialog.show();

    // Empty fields are not checked: every click is forwarded.
    auto *logInButton = dialog.findChild<QPushButton *>(QStringLiteral("m_logInPushButton"));
    auto *cancelButton = dialog.findChild<QPushButton *>(QStringLiteral("m_cancelPushButton"));
    QTest::mouseClick(logInButton, Qt::LeftButton);
    // The second click shows that the button stays usable after the first.
    QTest::mouseClick(logInButton, Qt::LeftButton);
    QCOMPARE(logIn.count(), 2);
    QCOMPARE(cancel.count(), 0);
    // Neither button closes the dialog; that is left to whoever receives the signals.
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(cancelButton, Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    QVERIFY(dialog.isVisible());
}

void TestLogInDialog::escapeHidesWithoutCancel()
{
    QMainWindow window;
    LogInDialog dialog(&window);
    QSignalSpy cancel(&dialog, &LogInDialog::cancelClicked);
    dialog.show();
    dialog.m_emailLineEdit->setText(QStringLiteral("grower@example.org"));
    // Includes a letter outside ASCII to show that such text is kept as well.
    dialog.m_passwordLineEdit->setText(QStringLiteral("p\u00e4ss"));
    dialog.m_rememberMeCheckBox->setChecked(true);

    // Escape takes the ordinary way out of a QDialog, past the cancel button. Code that listens to
    // cancelClicked alone does not learn of it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(cancel.count(), 0);

    // Shown again, it holds what it held.
    dialog.show();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.m_emailLineEdit->text(), QStringLiteral("grower@example.org"));
    QCOMPARE(dialog.m_passwordLineEdit->text(), QStringLiteral("p\u00e4ss"));
    QVERIFY(dialog.m_rememberMeCheckBox->isChecked());
}

void TestLogInDialog::returnPressesLogIn()
{
    QMainWindow window;
    LogInDialog dialog(&window);
    QSignalSpy logIn(&dialog, &LogInDialog::logInClicked);
    dialog.show();
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_logInPushButton"))->isDefault());
    // The key goes to the password field and not to the button. The dialog passes it on as a click
    // because the button is the default one.
    QTest::keyClick(dialog.m_passwordLineEdit, Qt::Key_Return);
    QCOMPARE(logIn.count(), 1);
}

void TestLogInDialog::centredOverParentWindow()
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    // With odd sizes the window has an exact middle pixel, at 500 and 300, so the halves of the
    // window need no rounding.
    window.setGeometry(100, 50, 1001, 601);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // pos() of a window includes its frame, so the offsets are counted from the frame's corner and
    // not from the content area.
    QPoint const frame = window.frameGeometry().topLeft();
    // A child widget as parent: its top-level window counts.
    LogInDialog dialog(window.centralWidget());
    dialog.show();
    // (1001 - 1) / 2 - (428 - 1) / 2 = 287, (601 - 1) / 2 - (148 - 1) / 2 = 227
    QCOMPARE(dialog.pos(), frame + QPoint(287, 227));

    // Every show centres anew, also after the window moved.
    dialog.hide();
    window.move(300, 200);
    // The window system may carry out the move later, so the position is polled until it matches.
    // Showing the dialog earlier could centre it over the old place.
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(300, 200));
    dialog.show();
    QCOMPARE(dialog.pos(), window.frameGeometry().topLeft() + QPoint(287, 227));
}

void TestLogInDialog::render()
{
    LogInDialog dialog(nullptr);
    dialog.m_emailLineEdit->setText(QStringLiteral("grower@example.org"));
    // Filled in so that the picture shows how a typed password is masked.
    dialog.m_passwordLineEdit->setText(QStringLiteral("secret"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    renderToFile(&dialog, QStringLiteral("logindialog.png"));
}

QTEST_MAIN(TestLogInDialog)
#include "test_logindialog.moc"
