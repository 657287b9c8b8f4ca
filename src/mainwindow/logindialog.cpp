/*
 * Passes the two buttons on as signals and centres the dialog over its parent's window at show().
 */
#include "logindialog.h"

#include <QPushButton>

LogInDialog::LogInDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(m_logInPushButton, &QPushButton::clicked, this, &LogInDialog::logInClicked);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &LogInDialog::cancelClicked);
}

void LogInDialog::show()
{
    if (QWidget *parent = parentWidget()) {
        QWidget const *window = parent->window();
        QPoint const corner = window->frameGeometry().topLeft();
        // For widths 1000 and 400 the offset is 499 - 199 = 300.
        int const x = corner.x() + (window->width() - 1) / 2 - (width() - 1) / 2;
        int const y = corner.y() + (window->height() - 1) / 2 - (height() - 1) / 2;
        move(x, y);
    }
    // Qualified, as plain show() would call itself.
    QDialog::show();
}
