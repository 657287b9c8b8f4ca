#pragma once

#include "ui_integrationelementsdialog.h"

#include <QDialog>

class IntegrationElements;
class SettingsDialog;

// Edits one integration's element table in place, whatever its kind. The
// caller runs it on a copy of the table and keeps the copy on Ok.
class IntegrationElementsDialog : public QDialog, private Ui::IntegrationElementsDialog
{
    Q_OBJECT

public:
    IntegrationElementsDialog(QWidget *parent, IntegrationElements *elementsModel, SettingsDialog *settingsDialog);
    ~IntegrationElementsDialog() override = default;

    IntegrationElements *elementsModel;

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
};
