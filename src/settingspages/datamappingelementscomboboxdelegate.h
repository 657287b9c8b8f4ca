#pragma once

#include <QItemDelegate>

// The drop-down editor of an element table's Setup, Device and Channel
// cells: its choices are the table's own, and the table decides what a
// chosen text stores.
class DataMappingElementsComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit DataMappingElementsComboBoxDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, QStyleOptionViewItem const &option,
                          QModelIndex const &index) const override;
    void setEditorData(QWidget *editor, QModelIndex const &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, QModelIndex const &index) const override;
    void updateEditorGeometry(QWidget *editor, QStyleOptionViewItem const &option,
                              QModelIndex const &index) const override;
};
