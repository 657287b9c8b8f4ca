/*
 * Fits the columns, then measures row 0 alone and takes its height as the default section size of
 * the vertical header.
 */
#include "tablefit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

void fitTableToContents(QTableView *view)
{
    view->resizeColumnsToContents();
    QAbstractItemModel const *model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    view->resizeRowToContents(0);
    QHeaderView *rows = view->verticalHeader();
    rows->setDefaultSectionSize(rows->sectionSize(0));
}
