#pragma once

#include "ui_devicetransformationtypedialog.h"

#include <QDialog>

class DeviceTransformationTypes;

// Picks the kind of a new derived channel. The caller reads the chosen
// kind's name from m_transformationComboBox after an accepted exec().
class DeviceTransformationTypeDialog : public QDialog, private Ui::DeviceTransformationTypeDialog
{
    Q_OBJECT

public:
    // The catalogue is read, never changed, and may be null.
    DeviceTransformationTypeDialog(QWidget *parent, DeviceTransformationTypes *deviceTransformationTypes);
    ~DeviceTransformationTypeDialog() override;

public Q_SLOTS:
    // Shows the description of the kind the combo names and refits the
    // window's height to it. The index is not used.
    void typeActivated(int index = 0);

private:
    DeviceTransformationTypes *m_deviceTransformationTypes = nullptr;
};
