/*
 * Lets the user add, copy, remove, reorder and edit the rows of an element table. A button slot
 * reads the current cell, changes the model, moves the current cell to the affected row and then
 * refreshes the buttons. That order matters because the button states depend on the new position
 * and the new row count. Changes go straight into the model, so reject() undoes nothing in it.
 */
#include "integrationelementsdialog.h"

#include "integrationelements.h"
#include "prompt.h"
#include "tablefit.h"

IntegrationElementsDialog::IntegrationElementsDialog(QWidget *parent, IntegrationElements *elementsModel,
                                                     SettingsDialog *settingsDialog)
    : QDialog(parent), elementsModel(elementsModel)
{
    setupUi(this);
    elementsModel->settingsDialog = settingsDialog;
    // Must come before updateButtons() and the fit below, which work on the view's current cell
    // and contents. The view does not take ownership of the model.
    m_elementsTableView->setModel(elementsModel);

    connect(m_elementsTableView, &QTableView::clicked, this, &IntegrationElementsDialog::updateButtons);
    // The model emits dataChanged for edits and for swap(), so both refit the columns; adding or
    // removing a row does not.
    connect(elementsModel, &QAbstractItemModel::dataChanged, this, &IntegrationElementsDialog::updateColumns);
    connect(m_addToolButton, &QToolButton::clicked, this, &IntegrationElementsDialog::addClicked);
    connect(m_removeToolButton, &QToolButton::clicked, this, &IntegrationElementsDialog::removeClicked);
    connect(m_moveUpToolButton, &QToolButton::clicked, this, &IntegrationElementsDialog::moveUpClicked);
    connect(m_moveDownToolButton, &QToolButton::clicked, this, &IntegrationElementsDialog::moveDownClicked);
    connect(m_okPushButton, &QPushButton::clicked, this, &IntegrationElementsDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &IntegrationElementsDialog::reject);

    updateButtons();
    fitTableToContents(m_elementsTableView);
}

QModelIndex IntegrationElementsDialog::currentIndex() const
{
    const QModelIndex index = m_elementsTableView->currentIndex();
    return index.isValid() && index.row() >= 0 && index.column() >= 0 ? index : QModelIndex();
}

void IntegrationElementsDialog::setCurrent(int row, int column)
{
    m_elementsTableView->setCurrentIndex(elementsModel->index(row, column));
}

void IntegrationElementsDialog::updateButtons()
{
    const QModelIndex index = currentIndex();
    const bool valid = index.isValid();
    m_removeToolButton->setEnabled(valid);
    m_moveUpToolButton->setEnabled(valid && index.row() != 0);
    m_moveDownToolButton->setEnabled(valid && index.row() != elementsModel->rowCount() - 1);
}

void IntegrationElementsDialog::updateColumns()
{
    fitTableToContents(m_elementsTableView);
}

void IntegrationElementsDialog::addClicked()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        elementsModel->add();
        setCurrent(0, 0);
    } else if (m_elementsTableView->selectionModel()->isSelected(index)) {
        // insert() puts a copy below the given row: with row 2 selected, the copy is row 3 and
        // becomes current in the same column.
        elementsModel->insert(index.row());
        setCurrent(index.row() + 1, index.column());
    } else {
        // A cell can stay current after its selection is gone. The last row is then copied
        // instead: with 4 rows, the copy of row 3 becomes row 4.
        const int last = elementsModel->rowCount() - 1;
        elementsModel->insert(last);
        setCurrent(last + 1, index.column());
    }
    updateButtons();
}

void IntegrationElementsDialog::removeClicked()
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        const int row = index.row();
        const int column = index.column();
        elementsModel->remove(row);
        // The row that moved up, or the one above when the last one went.
        const int rows = elementsModel->rowCount();
        // Removing row 4 of 5 leaves 4 rows, so row 3 becomes current; removing row 1 keeps
        // position 1. An emptied table has no row to select.
        if (rows > 0)
            setCurrent(row < rows ? row : rows - 1, column);
    }
    updateButtons();
}

void IntegrationElementsDialog::moveUpClicked()
{
    const QModelIndex index = currentIndex();
    // swap() would ignore row -1, but setCurrent() would then leave the view without a current
    // cell.
    if (!index.isValid() || index.row() == 0)
        return;
    elementsModel->swap(index.row(), index.row() - 1);
    setCurrent(index.row() - 1, index.column());
    updateButtons();
}

void IntegrationElementsDialog::moveDownClicked()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || index.row() + 1 >= elementsModel->rowCount())
        return;
    elementsModel->swap(index.row(), index.row() + 1);
    setCurrent(index.row() + 1, index.column());
    updateButtons();
}

void IntegrationElementsDialog::reject()
{
    // sender() is the button only when its clicked signal made this call. Escape and the window's
    // close button reach reject() without it and go on to the question.
    if (sender() == m_cancelPushButton) {
        QDialog::reject();
        return;
    }
    const auto answer = Prompt::question(
        this, tr("Cancel editing"),
        tr("Cancel editing?\n\nThis will discart any changes made to the integration elements."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        QDialog::reject();
}
