/*
 * Slider for a time position that follows the pointer while dragged and on release, reporting the
 * position as a fraction from 0 to 1. While it is pressed, setValue from outside is ignored, so
 * outside updates cannot move the handle under the pointer. Hiding the slider or losing the mouse
 * grab clears the pressed state. Its static helpers also serve KSliderVol.
 */
#include "KSliderTime.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

const double KSliderTime::Def_MoveMinValue = 0.01;

KSliderTime::KSliderTime(QWidget* parent) : QSlider(parent)
{
}

KSliderTime::KSliderTime(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void KSliderTime::setMinMove(double minMove)
{
    m_minMove = minMove;
}

double KSliderTime::fractionAt(const QAbstractSlider& slider, QPointF position)
{
    const bool horizontal = slider.orientation() == Qt::Horizontal;
    const int length = horizontal ? slider.width() : slider.height();
    if (length <= 0)
        return 0.0;
    // A vertical slider counts from its bottom edge. For example, a horizontal width of 200 with x
    // at 50 gives 0.25.
    const double fraction = horizontal ? position.x() / length : 1.0 - position.y() / length;
    return std::clamp(fraction, 0.0, 1.0);
}

// Continuing that example, with a range of 0 to 1000 the value becomes trunc(0 + 1000 × 0.25) =
// 250; the fraction is returned unrounded.
double KSliderTime::moveToPointer(QAbstractSlider& slider, QPointF position)
{
    const double fraction = fractionAt(slider, position);
    const double span = double(slider.maximum()) - double(slider.minimum());
    slider.QAbstractSlider::setValue(int(std::trunc(slider.minimum() + span * fraction)));
    return fraction;
}

void KSliderTime::setValue(int value)
{
    if (!m_pressed)
        QSlider::setValue(value);
}

void KSliderTime::mousePressEvent(QMouseEvent* event)
{
    // A press moves nothing by itself: only a drag or the release places the handle.
    m_pressed = true;
    event->accept();
}

void KSliderTime::mouseMoveEvent(QMouseEvent* event)
{
    // Only left-button drags that began with a press on this slider move it.
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed)
        return;
    emit pressed(true);
    const double fraction = moveToPointer(*this, event->position());
    emit sliderMoved(fraction);
    emit valueChangedOnPress(fraction);
}

void KSliderTime::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    emit pressed(false);
    m_pressed = false;
    const double fraction = moveToPointer(*this, event->position());
    emit sliderMoved(fraction);
    emit valueChangedOnRelease(fraction);
}

// A release that never arrives (hidden mid-drag, grab taken away) must not freeze the slider.
void KSliderTime::hideEvent(QHideEvent* event)
{
    QSlider::hideEvent(event);
    m_pressed = false;
}

bool KSliderTime::event(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse && m_pressed) {
        m_pressed = false;
        emit pressed(false);
    }
    return QSlider::event(event);
}
