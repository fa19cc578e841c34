/*
 * Turns a label into something the keyboard can activate. Every constructor gives it strong focus.
 * A mouse press or an activating key runs press, which emits the plain signal and then the one
 * carrying the stored send text. paintEvent adds the style's focus frame while the label has
 * focus.
 */
#include "KUrlLabel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

KUrlLabel::KUrlLabel(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

KUrlLabel::KUrlLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

KUrlLabel::KUrlLabel(const QString& text, const QString& sendText, QWidget* parent)
    : QLabel(text, parent), m_sendText(sendText)
{
    setFocusPolicy(Qt::StrongFocus);
}

void KUrlLabel::setSendText(const QString& sendText)
{
    m_sendText = sendText;
}

void KUrlLabel::press()
{
    emit labelClicked();
    emit labelClicked(m_sendText);
}

void KUrlLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    press();
}

void KUrlLabel::keyPressEvent(QKeyEvent* event)
{
    // Any modifier other than the keypad one passes the key on unchanged, so Shift+Space does
    // nothing here while keypad Enter still presses.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        focusNextChild();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        focusPreviousChild();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void KUrlLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}
