#pragma once

#include "exporttext.h"

#include <QPointer>
#include <QProgressDialog>

// The progress of an export file: a window-modal "Exporting..." dialog with
// an "Abort" button that shows only for writes longer than 200 ms, and the
// wait cursor while rows are written.
class ExportProgressDialog : public ExportProgress
{
public:
    explicit ExportProgressDialog(QWidget *parent);
    ~ExportProgressDialog() override;

    void begin(int rows) override;
    void setValue(int row) override;
    bool aborted() override;
    void end() override;

    QProgressDialog *dialog() const { return m_dialog; }

private:
    QWidget *m_parent;
    QPointer<QProgressDialog> m_dialog;
    bool m_cursor = false;
};
