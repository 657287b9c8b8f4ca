/*
 * Ties the wait cursor and the progress dialog to one begin() and end() pair, with the destructor
 * ending whatever is still open.
 */
#include "exportprogressdialog.h"

#include <QApplication>

ExportProgressDialog::ExportProgressDialog(QWidget *parent, QString const &label)
    : m_parent(parent), m_label(label.isEmpty() ? QObject::tr("Exporting...") : label)
{
}

ExportProgressDialog::~ExportProgressDialog()
{
    end();
}

void ExportProgressDialog::begin(int rows)
{
    // Override cursors stack, so a second begin() must not push another one that end() would leave
    // behind.
    if (!m_cursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    delete m_dialog;
    m_dialog = new QProgressDialog(m_label, QObject::tr("Abort"), 0, rows, m_parent);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(200);
}

void ExportProgressDialog::setValue(int row)
{
    if (m_dialog)
        m_dialog->setValue(row);
}

bool ExportProgressDialog::aborted()
{
    return m_dialog && m_dialog->wasCanceled();
}

void ExportProgressDialog::end()
{
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    // The QPointer turns null here, so a repeated end() deletes nothing.
    delete m_dialog;
}
