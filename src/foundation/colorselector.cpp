/*
 * A frame that shows a colour as its background and lets a left click pick another through
 * chooseColor, by default a modal dialog. Only a click that changes the colour emits
 * colorSelected; setColor() alone sends no signal.
 */
#include "colorselector.h"

#include <QColorDialog>
#include <QMouseEvent>

namespace {
QColor runColorDialog(const QColor &initial)
{
    QColorDialog dialog(initial, nullptr);
    dialog.setOption(QColorDialog::ShowAlphaChannel, true);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Cancelling gives an invalid colour, which mousePressEvent() takes as no choice.
    if (dialog.exec() != QDialog::Accepted)
        return QColor();
    return dialog.selectedColor();
}
} // namespace

ColorSelector::ColorSelector(QWidget *parent)
    : QFrame(parent)
    , color(Qt::white)
    , chooseColor(runColorDialog)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without this a child widget does not paint its Window brush, and the colour would not show.
    setAutoFillBackground(true);
    setMinimumSize(32, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setColor(color);
}

ColorSelector::~ColorSelector() = default;

void ColorSelector::setColor(QColor newColor)
{
    color = newColor;
    // Every colour group, not only the active one: the swatch must keep its
    // colour while its window is in the background or disabled.
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(newColor, Qt::SolidPattern));
    setPalette(pal);
}

void ColorSelector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QColor chosen = chooseColor(color);
    if (!chosen.isValid() || chosen == color)
        return;
    setColor(chosen);
    emit colorSelected(chosen);
}
