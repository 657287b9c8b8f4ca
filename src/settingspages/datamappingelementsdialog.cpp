/*
 * Lets the user add, remove, reorder and edit the rows of one element table through a table view.
 * The view works directly on the table it is given, so each change is in the table at once and
 * rejecting the dialog does not undo it. The button handlers change the table first, then set the
 * current cell and bring the buttons up to date, while a change of data refits the columns.
 */
#include "datamappingelementsdialog.h"

#include "datamappingelements.h"
#include "prompt.h"
#include "tablefit.h"
#include "settingsdialog.h"

DataMappingElementsDialog::DataMappingElementsDialog(QWidget *parent, DataMappingElements *elements,
                                                     SettingsDialog *settingsDialog)
    : QDialog(parent), m_elements(elements)
{
    setupUi(this);
    m_elements->settingsDialog = settingsDialog;
    m_elementsTableView->setModel(m_elements);
    // The three columns share one delegate. The view does not take ownership of it, so the member
    // has to live as long as the view uses it.
    for (int column : {2, 3, 4})
        m_elementsTableView->setItemDelegateForColumn(column, &m_comboBoxDelegate);

    connect(m_elementsTableView, &QTableView::clicked, this, &DataMappingElementsDialog::updateButtons);
    connect(m_elements, &QAbstractItemModel::dataChanged, this, &DataMappingElementsDialog::updateColumns);
    connect(m_addToolButton, &QToolButton::clicked, this, &DataMappingElementsDialog::addClicked);
    connect(m_removeToolButton, &QToolButton::clicked, this, &DataMappingElementsDialog::removeClicked);
    connect(m_moveUpToolButton, &QToolButton::clicked, this, &DataMappingElementsDialog::moveUpClicked);
    connect(m_moveDownToolButton, &QToolButton::clicked, this, &DataMappingElementsDialog::moveDownClicked);
    connect(m_okPushButton, &QPushButton::clicked, this, &DataMappingElementsDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &DataMappingElementsDialog::reject);

    updateButtons();
    fitTableToContents(m_elementsTableView);
}

DataMappingElementsDialog::~DataMappingElementsDialog()
{
    // The table outlives the dialog; the view must not reach the delegate
    // while both go.
    m_elementsTableView->setModel(nullptr);
}

QModelIndex DataMappingElementsDialog::currentIndex() const
{
    const QModelIndex index = m_elementsTableView->currentIndex();
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model() ? index : QModelIndex();
}

// Setting the current cell from code emits no clicked signal, so the handlers call updateButtons
// themselves afterwards.
void DataMappingElementsDialog::setCurrent(int row, int column)
{
    m_elementsTableView->setCurrentIndex(m_elements->index(row, column));
}

void DataMappingElementsDialog::updateButtons()
{
    const QModelIndex index = currentIndex();
    const bool valid = index.isValid();
    m_addToolButton->setEnabled(true);
    m_removeToolButton->setEnabled(valid);
    m_moveUpToolButton->setEnabled(valid && index.row() != 0);
    // In a table of one row, row 0 is both first and last, so both move buttons are off.
    m_moveDownToolButton->setEnabled(valid && index.row() != m_elements->rowCount() - 1);
}

void DataMappingElementsDialog::updateColumns()
{
    fitTableToContents(m_elementsTableView);
}

void DataMappingElementsDialog::addClicked()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        m_elements->add();
        // The new row is the last one; in an empty table that is row 0.
        setCurrent(m_elements->rowCount() - 1, 0);
    } else if (m_elementsTableView->selectionModel()->isSelected(index)) {
        m_elements->insert(index.row());
        // The index still holds its numbers from before the insertion: with row 2 current, row 3
        // becomes current.
        setCurrent(index.row() + 1, index.column());
    } else {
        // A current cell that is not selected does not count as a chosen place, so the last row is
        // used instead.
        const int last = m_elements->rowCount() - 1;
        m_elements->insert(last);
        setCurrent(last + 1, index.column());
    }
    updateButtons();
}

void DataMappingElementsDialog::removeClicked()
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        // Copied first, because the index must not be relied on once its row is gone.
        const int row = index.row();
        const int column = index.column();
        m_elements->remove(row);
        const int rows = m_elements->rowCount();
        // The same row number stays current if it still exists. Removing row 3 of four leaves
        // three rows, so row 2 is taken.
        if (rows > 0)
            setCurrent(row < rows ? row : rows - 1, column);
        else
            m_elementsTableView->setCurrentIndex(QModelIndex());
    }
    updateButtons();
}

void DataMappingElementsDialog::move(int by)
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    // Moving row 0 by -1 gives -1 and ends here, whatever state the buttons are in.
    const int other = index.row() + by;
    if (other < 0 || other >= m_elements->rowCount())
        return;
    m_elements->swap(index.row(), other);
    setCurrent(other, index.column());
    updateButtons();
}

void DataMappingElementsDialog::moveUpClicked()
{
    move(-1);
}

void DataMappingElementsDialog::moveDownClicked()
{
    move(1);
}

void DataMappingElementsDialog::reject()
{
    // The sender is the Cancel button only when its clicked signal made this call; Escape and
    // closing the window come here by another way. After No the dialog stays open with its edits.
    if (sender() == m_cancelPushButton) {
        QDialog::reject();
        return;
    }
    const auto answer =
        Prompt::question(this, tr("Cancel editing"),
                         tr("Cancel editing?\n\nThis will discart any changes made to the data mapping."),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        QDialog::reject();
}
