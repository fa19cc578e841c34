/*
 * A rubber band that takes its parent's size when built and fills only the painted() rectangle
 * with its colour.
 */
#include "KRubberBand.h"

#include <QPainter>

KRubberBand::KRubberBand(QRubberBand::Shape shape, QColor color, QWidget* parent)
    : QRubberBand(shape, parent), m_color(color)
{
    if (parent)
        resize(parent->size());
}

void KRubberBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(painted(), QBrush(m_color, Qt::SolidPattern));
}
