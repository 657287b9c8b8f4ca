#pragma once

#include "ui_inputdatetimedialog.h"

#include <QDialog>

// Asks one date and time. The caller sets the title, the label text and the
// start value, runs it and reads label and edit through label() and
// dateTimeEdit().
class InputDateTimeDialog : public QDialog, private Ui::InputDateTimeDialog
{
    Q_OBJECT

public:
    explicit InputDateTimeDialog(QWidget *parent);
    ~InputDateTimeDialog() override;

    QLabel *label() const { return m_label; }
    QDateTimeEdit *dateTimeEdit() const { return m_dateTimeEdit; }
};
