#pragma once

#include <QItemDelegate>

// The combo-box editor of the permissions table's Type and Scope columns,
// filled from the permissions model behind the view's proxy.
class PermissionsComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit PermissionsComboBoxDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, QStyleOptionViewItem const &option,
                          QModelIndex const &index) const override;
    void setEditorData(QWidget *editor, QModelIndex const &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, QModelIndex const &index) const override;
    void updateEditorGeometry(QWidget *editor, QStyleOptionViewItem const &option,
                              QModelIndex const &index) const override;
};
