#pragma once

#include "ui_logindialog.h"

#include <QDialog>

// E-mail, password and remember-me of the central service's log-in. It
// checks nothing and closes on nothing of its own: its owner reads the fields
// when logInClicked() arrives and hides it when the log-in is done.
class LogInDialog : public QDialog, private Ui::LogInDialog
{
    Q_OBJECT

public:
    explicit LogInDialog(QWidget *parent);
    ~LogInDialog() override = default;

    // The owner reads and sets these directly.
    using Ui::LogInDialog::m_emailLineEdit;
    using Ui::LogInDialog::m_passwordLineEdit;
    using Ui::LogInDialog::m_rememberMeCheckBox;

signals:
    void logInClicked();
    void cancelClicked();

public slots:
    // Centred over the parent's window every time, also after it moved.
    void show();
};
