/*
 * Push button drawn from up to three pictures. A hover picture fades in over the base one on a
 * time line, and it pulses on a timer while the button is checked. Each click first passes a gate,
 * which is a function pointer, an object's isActive, or both. Only then is it re-emitted as
 * isClicked, which setAction wires to QAction::trigger. Buttons whose object name is in a fixed
 * list are one-shot: a click unchecks them and fades them out. The pulse runs only while the
 * button is animated, checked and visible, so every check change and every show or hide calls
 * updateBlinkTimer.
 */
#include "KButton.h"

#include "KIsActiveFuncClass.h"
#include "KTheme.h"

#include <QAction>
#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimeLine>
#include <QTimer>

namespace {
constexpr int BlinkIntervalMs = 100;
constexpr int FadeMs = 500;
}

KButton::KButton(QWidget* parent, bool animated) : QPushButton(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // clicked, not released, drives released_slot, so the gate, the icon and isClicked follow each
    // completed click, keyboard activations included.
    connect(this, &QPushButton::clicked, this, &KButton::released_slot);
    // A user click toggles the check inside QAbstractButton without passing through this class's
    // setChecked, so toggled is what keeps the pulse in step.
    connect(this, &QAbstractButton::toggled, this, &KButton::updateBlinkTimer);
    if (animated)
        setActiveAnim();
}

QTimeLine* KButton::timeLine()
{
    // Made when the pointer first comes or a click first fades: most buttons of a console never
    // see either.
    if (!m_timeLine) {
        // valueChanged runs from 0 to 1 over the half-second fade; anim stores it as the hover
        // picture's opacity.
        m_timeLine = new QTimeLine(FadeMs, this);
        m_timeLine->setDirection(QTimeLine::Forward);
        connect(m_timeLine, &QTimeLine::valueChanged, this, &KButton::anim, Qt::DirectConnection);
    }
    return m_timeLine;
}

void KButton::setIcons(const QIcon& normal, const QIcon& hover, const QIcon& checked)
{
    m_normalIcon = normal;
    m_hoverIcon = hover;
    m_checkedIcon = checked;
    // Only the normal picture becomes the button's icon here; the hover picture is never set as
    // the icon, it is only painted over it.
    setIcon(normal);
}

void KButton::setActiveFunc(bool (*func)())
{
    m_activeFunc = func;
}

void KButton::setActiveObject(KIsActiveFuncClass* object)
{
    m_activeObject = object;
}

void KButton::setActiveAnim()
{
    m_animated = true;
    updateBlinkTimer();
}

void KButton::setAction(QAction* action)
{
    if (action)
        connect(this, &KButton::isClicked, action, &QAction::trigger, Qt::UniqueConnection);
}

void KButton::removeAction(QAction* action)
{
    if (action)
        disconnect(this, &KButton::isClicked, action, &QAction::trigger);
}

bool KButton::isBlinking() const
{
    return m_blinkTimer && m_blinkTimer->isActive();
}

void KButton::setChecked(bool checked)
{
    // Unlike setState, this emits stateChanged and leaves the icon as it is.
    QPushButton::setChecked(checked);
    updateBlinkTimer();
    emit stateChanged(checked);
}

void KButton::setState(bool checked)
{
    // Switches the icon to the checked or normal picture without emitting stateChanged.
    QPushButton::setChecked(checked);
    showIconFor(checked);
    updateBlinkTimer();
}

void KButton::setText(const QString& text)
{
    // The caption is kept apart from QPushButton's text and painted by paintEvent, while the
    // accessible name carries it for assistive tools.
    m_caption = text;
    setAccessibleName(text);
    update();
}

bool KButton::gateRefuses()
{
    // With neither a function nor an object set, clicks are never refused; with both set, either
    // one saying inactive refuses.
    return (m_activeFunc && !m_activeFunc()) || (m_activeObject && !m_activeObject->isActive());
}

bool KButton::isOneShot() const
{
    static const QStringList names = {"helpButton", "optionButton", "mixButton", "plusButton",
                                      "manageButton"};
    return names.contains(objectName());
}

void KButton::showIconFor(bool checked)
{
    // An empty checked picture falls back to the normal one; with both empty, the current icon
    // stays.
    if (checked && !m_checkedIcon.isNull())
        setIcon(m_checkedIcon);
    else if (!m_normalIcon.isNull())
        setIcon(m_normalIcon);
}

void KButton::updateBlinkTimer()
{
    // All three conditions must hold, so hiding a checked button stops the pulse and showing it
    // again restarts it.
    const bool run = m_animated && isChecked() && isVisible();
    // The pulse timer is made the first time the pulse runs.
    if (run && !m_blinkTimer) {
        m_blinkTimer = new QTimer(this);
        m_blinkTimer->setInterval(BlinkIntervalMs);
        connect(m_blinkTimer, &QTimer::timeout, this, &KButton::loop);
    }
    if (run && !m_blinkTimer->isActive())
        m_blinkTimer->start();
    else if (!run && m_blinkTimer)
        m_blinkTimer->stop();
}

void KButton::released_slot()
{
    // A refused click undoes the check the click made, emits stateChanged(false) and never emits
    // isClicked.
    if (gateRefuses()) {
        setChecked(false);
        return;
    }
    showIconFor(isChecked());
    updateBlinkTimer();
    emit isClicked();
    // One-shot buttons uncheck at once and fade the hover picture out. If the pointer re-enters
    // before the fade reaches 0, the flag makes enterEvent skip the fade-in.
    if (!m_hoverSuppressed && isOneShot()) {
        setChecked(false);
        m_hoverSuppressed = true;
        if (!m_normalIcon.isNull())
            setIcon(m_normalIcon);
        // Calls timeLine() first because it may create the time line; the next lines use
        // m_timeLine directly.
        timeLine()->setDirection(QTimeLine::Backward);
        if (m_timeLine->state() != QTimeLine::Running)
            m_timeLine->start();
        m_notHovered = true;
    }
}

void KButton::anim(qreal value)
{
    m_fade = value;
    update();
    const bool forward = m_timeLine->direction() == QTimeLine::Forward;
    // Reaching either end of the fade clears the suppression, so the next entry fades in normally.
    if ((forward && value >= 1.0) || (!forward && value <= 0.0))
        m_hoverSuppressed = false;
}

void KButton::loop()
{
    // The value is taken before the step, so the counter runs 0,1,…,10,9,…,0. That gives opacities
    // 0 to 1.0 and back, a full cycle of 20 ticks, or 2 seconds at 100 ms.
    m_blinkValue = m_blinkCounter * 0.1;
    if (m_blinkCounter == 0)
        m_blinkRising = true;
    else if (m_blinkCounter == 10)
        m_blinkRising = false;
    m_blinkCounter += m_blinkRising ? 1 : -1;
    update();
}

void KButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // A re-entry during a one-shot's fade-out only clears the flags; the hover fade is not
    // restarted.
    if (m_hoverSuppressed && isOneShot()) {
        m_hoverSuppressed = false;
        m_notHovered = false;
        return;
    }
    timeLine()->setDirection(QTimeLine::Forward);
    if (m_timeLine->state() != QTimeLine::Running)
        m_timeLine->start();
    // While the gate refuses, the picture still fades in, but the caption keeps its resting colour
    // and the panel gets no hover state.
    if (gateRefuses())
        return;
    m_notHovered = false;
    update();
}

void KButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    timeLine()->setDirection(QTimeLine::Backward);
    if (m_timeLine->state() != QTimeLine::Running)
        m_timeLine->start();
    // Restores the icon that matches the check state after any hover change.
    showIconFor(isChecked());
    m_notHovered = true;
    update();
}

void KButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (icon().isNull()) {
        // Without pictures the button is the theme's flat panel.
        QStyleOptionButton option;
        initStyleOption(&option);
        if (!m_notHovered)
            option.state |= QStyle::State_MouseOver;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    } else {
        painter.drawPixmap(area, icon().pixmap(area.size(), devicePixelRatio()));
    }
    if (!m_hoverIcon.isNull()) {
        // A checked button shows the pulse value, an unchecked one the fade value; the opacity is
        // reset so the caption and focus ring are drawn solid.
        painter.setOpacity(isChecked() ? m_blinkValue : m_fade);
        painter.drawPixmap(area, m_hoverIcon.pixmap(area.size(), devicePixelRatio()));
        painter.setOpacity(1.0);
    }
    if (!m_caption.isEmpty()) {
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        painter.setFont(bold);
        // Light at rest; the accent under the pointer (dark text would vanish on dark pictures).
        painter.setPen(m_notHovered ? KTheme::color(KTheme::Text) : KTheme::accent());
        painter.drawText(area, Qt::AlignCenter, m_caption);
    }
    // A picture button shows the keyboard's focus with the theme's ring around it.
    if (hasFocus() && !icon().isNull()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void KButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // The pulse stops when the button is hidden and restarts when it is shown, through the
    // visibility test in updateBlinkTimer.
    updateBlinkTimer();
}

void KButton::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
    updateBlinkTimer();
}
