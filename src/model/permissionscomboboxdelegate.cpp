/*
 * Edits a cell of the permissions table with a combo box: the box is created empty, filled with
 * the choices the source model offers for that cell, and its text is written back on commit. Only
 * text travels in both directions; PermissionsModel turns it into ids.
 */
#include "permissionscomboboxdelegate.h"

#include "permissionsmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>

PermissionsComboBoxDelegate::PermissionsComboBoxDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *PermissionsComboBoxDelegate::createEditor(QWidget *parent, QStyleOptionViewItem const &,
                                                   QModelIndex const &) const
{
    auto *comboBox = new QComboBox(parent);
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() - 2);
    comboBox->setFont(font);
    return comboBox;
}

void PermissionsComboBoxDelegate::setEditorData(QWidget *editor, QModelIndex const &index) const
{
    auto *comboBox = qobject_cast<QComboBox *>(editor);
    // The index belongs to the proxy, but comboBoxItems() expects a source index, hence the
    // mapping below. With another model behind the view the box stays empty.
    auto *proxy = qobject_cast<PermissionsModelSortFilterProxy const *>(index.model());
    auto *model = proxy ? qobject_cast<PermissionsModel *>(proxy->sourceModel()) : nullptr;
    if (!comboBox || !model)
        return;
    const QStringList choices = model->comboBoxItems(proxy->mapToSource(index));
    // An open editor can be filled more than once; without clearing, the choices would pile up.
    comboBox->clear();
    comboBox->addItems(choices);
    const int current = comboBox->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    comboBox->setCurrentIndex(current >= 0 ? current : 0);

    comboBox->setFont(QApplication::font());
    comboBox->view()->setTextElideMode(Qt::ElideNone);
    const QFontMetrics metrics(comboBox->font());
    int widest = 0;
    for (QString const &choice : choices)
        widest = qMax(widest, metrics.horizontalAdvance(choice));
    // The popup may be wider than the cell: a longest choice of 200 pixels gives at least 240.
    comboBox->view()->setMinimumWidth(widest + 40);
    // Scopes can also be typed. NoInsert keeps typed text out of the choices, and the model
    // resolves it on commit.
    if (index.column() == 1) {
        comboBox->setEditable(true);
        comboBox->setInsertPolicy(QComboBox::NoInsert);
    }
}

void PermissionsComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               QModelIndex const &index) const
{
    if (auto *comboBox = qobject_cast<QComboBox *>(editor))
        model->setData(index, comboBox->currentText(), Qt::EditRole);
}

void PermissionsComboBoxDelegate::updateEditorGeometry(QWidget *editor, QStyleOptionViewItem const &option,
                                                       QModelIndex const &) const
{
    editor->setGeometry(option.rect);
}
