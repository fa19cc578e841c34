/*
 * Volume slider that takes its value from the pointer on each left-button move and on release,
 * using KSliderTime's mapping. It records hover and whether the current press became a drag, for
 * its style to read.
 */
#include "KSliderVol.h"

#include "KSliderTime.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

KSliderVol::KSliderVol(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
}

void KSliderVol::mousePressEvent(QMouseEvent* event)
{
    // Each press starts as a plain click until a move turns it into a drag.
    m_moved = false;
    event->accept();
}

void KSliderVol::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_moved = true;
    KSliderTime::moveToPointer(*this, event->position());
}

void KSliderVol::mouseReleaseEvent(QMouseEvent* event)
{
    // The release always places the handle, so a click without dragging jumps to the pointer.
    KSliderTime::moveToPointer(*this, event->position());
}

void KSliderVol::enterEvent(QEnterEvent* event)
{
    QSlider::enterEvent(event);
    m_hovered = true;
    update();
}

void KSliderVol::leaveEvent(QEvent* event)
{
    QSlider::leaveEvent(event);
    m_hovered = false;
    update();
}

void KSliderVol::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // The ring is drawn after the slider itself, so it sits on top of it.
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}
