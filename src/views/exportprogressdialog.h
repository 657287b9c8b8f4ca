#pragma once

#include "exporttext.h"

#include <QPointer>
#include <QProgressDialog>

// The progress of an export file: a window-modal dialog ("Exporting..." or
// the label given) with an "Abort" button that shows only for writes longer
// than 200 ms, and the wait cursor while rows are written.
class ExportProgressDialog : public ExportProgress
{
public:
    explicit ExportProgressDialog(QWidget *parent, QString const &label = QString());
    ~ExportProgressDialog() override;

    void begin(int rows) override;
    void setValue(int row) override;
    bool aborted() override;
    void end() override;

    QProgressDialog *dialog() const { return m_dialog; }

private:
    QWidget *m_parent;
    QString m_label;
    QPointer<QProgressDialog> m_dialog;
    bool m_cursor = false;
};
