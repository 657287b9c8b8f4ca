/*
 * Loads the date and time form and ties its two buttons to the dialog's accepted and rejected
 * results.
 */
#include "inputdatetimedialog.h"

InputDateTimeDialog::InputDateTimeDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    connect(m_okPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
}

InputDateTimeDialog::~InputDateTimeDialog() = default;
