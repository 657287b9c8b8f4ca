#include "navbarlabel.h"

#include <QMouseEvent>

NavBarLabel::NavBarLabel(QWidget *parent)
    : QLabel(parent)
{
}

NavBarLabel::~NavBarLabel() = default;

// The press stays here (accepted), so the row under the icon never sees it;
// the release that follows still reaches the parent.
void NavBarLabel::mousePressEvent(QMouseEvent *)
{
    emit mousePressEvent();
}

void NavBarLabel::enterEvent(QEvent *event)
{
    emit enterEvent();
    QLabel::enterEvent(event);
}

void NavBarLabel::leaveEvent(QEvent *event)
{
    emit leaveEvent();
    QLabel::leaveEvent(event);
}
