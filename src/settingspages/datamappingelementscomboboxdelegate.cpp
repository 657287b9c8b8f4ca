/*
 * Puts a combo box into a table cell for editing: createEditor makes it empty, setEditorData fills
 * it with the choices the table names for that cell, and setModelData hands the chosen text back
 * to the model. The choices are not kept here, so each filling asks the table anew.
 */
#include "datamappingelementscomboboxdelegate.h"

#include "datamappingelements.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>

DataMappingElementsComboBoxDelegate::DataMappingElementsComboBoxDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *DataMappingElementsComboBoxDelegate::createEditor(QWidget *parent, QStyleOptionViewItem const &,
                                                           QModelIndex const &) const
{
    return new QComboBox(parent);
}

void DataMappingElementsComboBoxDelegate::setEditorData(QWidget *editor, QModelIndex const &index) const
{
    auto *comboBox = qobject_cast<QComboBox *>(editor);
    // Needs the table itself as the view's model: behind a proxy model the cast gives null and the
    // box stays empty.
    auto const *table = dynamic_cast<DataMappingElements const *>(index.model());
    if (!comboBox || !table)
        return;
    const QStringList choices = table->comboBoxItems(index);
    // A view can fill an open editor again, so the old choices go first or they would be listed
    // twice.
    comboBox->clear();
    comboBox->addItems(choices);
    // A value that is no choice shows the first one.
    const int current =
        comboBox->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    comboBox->setCurrentIndex(current >= 0 ? current : 0);

    comboBox->setFont(QApplication::font());
    comboBox->view()->setTextElideMode(Qt::ElideNone);
    const QFontMetrics metrics(comboBox->font());
    int widest = 0;
    for (QString const &choice : choices)
        widest = qMax(widest, metrics.horizontalAdvance(choice));
    // The popup may be wider than its cell: a widest choice of 150 pixels gives it at least 190.
    comboBox->view()->setMinimumWidth(widest + 40);
}

void DataMappingElementsComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                       QModelIndex const &index) const
{
    if (auto *comboBox = qobject_cast<QComboBox *>(editor))
        model->setData(index, comboBox->currentText(), Qt::EditRole);
}

void DataMappingElementsComboBoxDelegate::updateEditorGeometry(QWidget *editor, QStyleOptionViewItem const &option,
                                                               QModelIndex const &) const
{
    editor->setGeometry(option.rect);
}
