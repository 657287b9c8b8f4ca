#pragma once

#include "datamappingelementscomboboxdelegate.h"

#include "ui_datamappingelementsdialog.h"

#include <QDialog>

class DataMappingElements;
class SettingsDialog;

// Edits one data mapping's element table in place. The caller runs it on a
// fresh copy of the table and keeps the copy only when it is accepted.
class DataMappingElementsDialog : public QDialog, private Ui::DataMappingElementsDialog
{
    Q_OBJECT

public:
    DataMappingElementsDialog(QWidget *parent, DataMappingElements *elements, SettingsDialog *settingsDialog);
    ~DataMappingElementsDialog() override;

public Q_SLOTS:
    // Cancel closes at once; Escape and the close button ask first.
    void reject() override;

private Q_SLOTS:
    void updateButtons();
    void updateColumns();
    void addClicked();
    void removeClicked();
    void moveUpClicked();
    void moveDownClicked();

private:
    QModelIndex currentIndex() const;
    void setCurrent(int row, int column);
    void move(int by);

    DataMappingElements *m_elements;
    DataMappingElementsComboBoxDelegate m_comboBoxDelegate;
};
