/*
 * Qt styles that draw the console's sliders from cached pictures: faders, their volume variant,
 * minimum and maximum limit handles, a pan marker and level meters. KStyleSliderBase turns a
 * style's handleLength into the groove thickness, tick offset and handle rectangle, and answers
 * Qt's pixelMetric and subControlRect queries from them, so Qt's slider logic and the drawing
 * share one geometry. Each drawComplexControl asks for the groove and handle rectangles, then
 * blits pictures at or around them. The styles with a shared() accessor are built once and kept by
 * the application.
 */
#include "KSharedStyle.h"
#include "KSlider.h"
#include "KSliderVol.h"
#include "KStyleJauge.h"
#include "KStyleJaugeStereo.h"
#include "KStyleMax.h"
#include "KStyleMin.h"
#include "KStylePano.h"
#include "KStyleSlider.h"
#include "KStyleVol.h"

#include "KPictureCache.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace {
// Pictures are looked up under the Sliders/ folder of the picture cache.
QPixmap picture(const char* name)
{
    return KPictureCache::pixmap(QStringLiteral("Sliders/") + QLatin1String(name));
}

// Counts the sides carrying tick marks: 0, 1 or 2, since TicksBothSides sets both bits.
int tickSides(const QStyleOptionSlider& slider)
{
    return ((slider.tickPosition & QSlider::TicksAbove) ? 1 : 0)
           + ((slider.tickPosition & QSlider::TicksBelow) ? 1 : 0);
}

// The room across the slider: height when horizontal, width when vertical.
int crossSpace(const QStyleOptionSlider& slider)
{
    return slider.orientation == Qt::Horizontal ? slider.rect.height() : slider.rect.width();
}

// The rows from `fromRow` to the bottom of a picture, stretched to the picture's full size with
// their top-left at `to`: the lit part of a groove below a handle. Nothing when the row lies
// past the picture.
void drawLitFrom(QPainter* painter, const QPixmap& lit, int fromRow, QPoint to)
{
    if (lit.isNull() || fromRow >= lit.height())
        return;
    // A negative start row is read as the picture's top, so the whole picture is drawn.
    fromRow = std::max(fromRow, 0);
    // The source band is shorter than the target, so it is drawn stretched: with a 100-row picture
    // and fromRow 30, rows 30 to 99 fill 100 rows.
    painter->drawPixmap(QRect(to, lit.size()), lit,
                        QRect(0, fromRow, lit.width(), lit.height() - fromRow));
}
}

// ---- shared geometry

Qt::Orientation KStyleSliderBase::orientationOf(const QStyleOption* option, const QWidget* widget)
{
    // The option's orientation wins; a QAbstractSlider widget is the fallback, and anything else
    // counts as horizontal.
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option))
        return slider->orientation;
    if (const auto* sliderWidget = qobject_cast<const QAbstractSlider*>(widget))
        return sliderWidget->orientation();
    return Qt::Horizontal;
}

int KStyleSliderBase::controlThickness(const QStyleOptionSlider& slider) const
{
    const int space = crossSpace(slider);
    const int sides = tickSides(slider);
    // Without ticks the groove takes the whole cross space. With ticks a base of 6, plus a quarter
    // of the handle length for one side, grows by a share of what is left: a 30 px fader with a 14
    // px handle and ticks on one side gives 6 + 3 = 9, then 9 + 2*21/3 = 23; with both sides, 6 +
    // 2*24/4 = 18.
    if (sides == 0)
        return space;
    int thick = 6;
    if (sides == 1)
        thick += handleLength(slider.orientation) / 4;
    // When the space is no larger than the base, the base is returned even if it exceeds the
    // space.
    if (space - thick > 0)
        return thick + 2 * (space - thick) / (sides + 2);
    return thick;
}

int KStyleSliderBase::tickOffset(const QStyleOptionSlider& slider) const
{
    const int space = crossSpace(slider);
    const int thickness = controlThickness(slider);
    // Both sides centre the groove ((30 - 18) / 2 = 6), ticks above push it to the far edge (30 -
    // 23 = 7), and ticks below or none leave it at 0; equality tests are needed because
    // TicksBothSides also contains the TicksAbove bit.
    if (slider.tickPosition == QSlider::TicksBothSides)
        return (space - thickness) / 2;
    if (slider.tickPosition == QSlider::TicksAbove)
        return space - thickness;
    return 0;
}

int KStyleSliderBase::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const
{
    // Answering these three metrics from the same functions keeps Qt's own slider geometry in step
    // with the pictures drawn; without a slider option the thickness and offset are 0.
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    switch (metric) {
    case PM_SliderLength:
        return handleLength(orientationOf(option, widget));
    case PM_SliderControlThickness:
        return slider ? controlThickness(*slider) : 0;
    case PM_SliderTickmarkOffset:
        return slider ? tickOffset(*slider) : 0;
    default:
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
}

QRect KStyleSliderBase::handleRect(const QStyleOptionSlider& slider) const
{
    const QRect& r = slider.rect;
    const int len = handleLength(slider.orientation);
    const int thickness = controlThickness(slider);
    const int offset = tickOffset(slider);
    if (slider.orientation == Qt::Horizontal) {
        // The handle travels over the length minus its own, so it never runs past the end: range 0
        // to 100 at value 50 on a 114 px track with a 14 px handle puts it 50 px in; upsideDown
        // reverses the direction.
        const int pos = sliderPositionFromValue(slider.minimum, slider.maximum,
                                                slider.sliderPosition, r.width() - len,
                                                slider.upsideDown);
        return QRect(r.left() + pos, r.top() + offset, len, thickness);
    }
    const int pos = sliderPositionFromValue(slider.minimum, slider.maximum, slider.sliderPosition,
                                            r.height() - len, slider.upsideDown);
    return QRect(r.left() + offset, r.top() + pos, thickness, len);
}

QRect KStyleSliderBase::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl subControl, const QWidget* widget) const
{
    Q_UNUSED(widget);
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    QRect result;
    // Only the groove and handle are defined; any other sub-control or control gives an empty
    // rectangle.
    if (control == CC_Slider && slider) {
        const QRect& r = slider->rect;
        if (subControl == SC_SliderGroove) {
            const int offset = tickOffset(*slider);
            const int thickness = controlThickness(*slider);
            result = slider->orientation == Qt::Horizontal
                         ? QRect(r.left(), r.top() + offset, r.width(), thickness)
                         : QRect(r.left() + offset, r.top(), thickness, r.height());
        } else if (subControl == SC_SliderHandle) {
            result = handleRect(*slider);
        }
    }
    // The result is mirrored for right-to-left layouts when an option is given.
    return option ? visualRect(option->direction, option->rect, result) : result;
}

// ---- faders

KStyleSlider::KStyleSlider()
    : m_handle(picture("Handle")), m_handleOver(picture("HandleOver")), m_groove(picture("Groove")),
      m_grooveOver(picture("GrooveOver")), m_grooveH(picture("GrooveH")),
      m_grooveOverH(picture("GrooveOverH"))
{
}

KStyleSlider* KStyleSlider::shared()
{
    return sharedStyle<KStyleSlider>();
}

int KStyleSlider::handleLength(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? 14 : 10;
}

bool KStyleSlider::isHovered(const QWidget* widget) const
{
    const auto* slider = qobject_cast<const KSlider*>(widget);
    // Hover comes only from a KSlider widget; any other widget is drawn with the normal handle.
    return slider && slider->isHovered();
}

void KStyleSlider::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The groove comes from QCommonStyle's rectangle, the handle from this style's override.
    const QRect g = QCommonStyle::subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect h = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const bool vertical = slider->orientation == Qt::Vertical;
    if (slider->subControls & SC_SliderGroove) {
        if (!vertical) {
            // Horizontal: the unlit groove first, then the lit picture over the columns left of
            // the handle, none when the handle is at the start; a handle at x 40 lights 40
            // columns.
            painter->drawPixmap(g.x(), g.y() + 2, m_grooveH);
            if (h.x() > 0)
                painter->drawPixmap(QPoint(g.x(), g.y() + 2), m_grooveOverH,
                                    QRect(g.x(), g.y(), h.x(), m_grooveOverH.height()));
        } else {
            painter->drawPixmap(g.x(), g.y(), m_groove);
            // Vertical: the groove is lit from the handle down.
            drawLitFrom(painter, m_grooveOver, h.y(), QPoint(g.x() + 7, h.y() + 3));
        }
    }
    if (slider->subControls & SC_SliderHandle) {
        const QPixmap& handle = isHovered(widget) ? m_handleOver : m_handle;
        // Vertical handles are drawn 4 px right of the handle rectangle.
        painter->drawPixmap(vertical ? h.x() + 4 : h.x(), h.y(), handle);
    }
}

KStyleVol* KStyleVol::shared()
{
    return sharedStyle<KStyleVol>();
}

bool KStyleVol::isHovered(const QWidget* widget) const
{
    // The volume style hovers only for a KSliderVol.
    const auto* slider = qobject_cast<const KSliderVol*>(widget);
    return slider && slider->isHovered();
}

// ---- limit handles

KStyleHandle::KStyleHandle(const QString& picturePath)
    : m_handle(KPictureCache::pixmap(picturePath))
{
}

int KStyleHandle::handleLength(Qt::Orientation) const
{
    // Limit handles are 8 px long in either orientation.
    return 8;
}

void KStyleHandle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the handle is drawn; these styles never paint a groove.
    if (slider->subControls & SC_SliderHandle)
        painter->drawPixmap(subControlRect(CC_Slider, slider, SC_SliderHandle, widget).topLeft(),
                            m_handle);
}

KStyleMax::KStyleMax() : KStyleHandle(QStringLiteral("Sliders/HandleMax"))
{
}

KStyleMax* KStyleMax::shared()
{
    return sharedStyle<KStyleMax>();
}

KStyleMin::KStyleMin() : KStyleHandle(QStringLiteral("Sliders/HandleMin"))
{
}

KStyleMin* KStyleMin::shared()
{
    return sharedStyle<KStyleMin>();
}

// ---- pan

const QColor KStylePano::Def_HandleColor(0, 153, 204);

KStylePano* KStylePano::shared()
{
    return sharedStyle<KStylePano>();
}

int KStylePano::handleLength(Qt::Orientation) const
{
    // The 2 px length matches the width of the bar drawn below, so the bar sits where Qt places
    // the handle.
    return 2;
}

void KStylePano::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (slider->subControls & SC_SliderHandle) {
        const QRect h = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
        // A 15 px bar, 2 px below the handle's top, with no groove behind it.
        painter->fillRect(QRect(h.x(), h.y() + 2, 2, 15), Def_HandleColor);
    }
}

// ---- meters

KStyleJaugeStereo::KStyleJaugeStereo()
    : m_groove(picture("JaugeStereoGroove")), m_grooveOver(picture("JaugeStereoGrooveOver"))
{
}

KStyleJaugeStereo* KStyleJaugeStereo::shared()
{
    return sharedStyle<KStyleJaugeStereo>();
}

void KStyleJaugeStereo::drawComplexControl(ComplexControl control,
                                           const QStyleOptionComplex* option, QPainter* painter,
                                           const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Unlike the faders, controls that are not sliders draw nothing here, and only the groove and
    // its lit part are drawn, never a handle.
    if (control != CC_Slider || !slider)
        return;
    if (!(slider->subControls & SC_SliderGroove))
        return;
    const QRect g = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect h = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    painter->drawPixmap(g.x(), g.y(), m_groove);
    // The lowest level is silence: nothing lit. The lit picture is clipped at the level, not
    // stretched, so that each row keeps the colour of its level (and the blit stays unscaled).
    if (slider->sliderPosition > slider->minimum && h.y() < m_grooveOver.height())
        painter->drawPixmap(QPoint(g.x() + 2, h.y() + 2), m_grooveOver,
                            QRect(0, h.y(), m_grooveOver.width(), m_grooveOver.height() - h.y()));
}

KStyleJauge::KStyleJauge(const QPixmap& groove, const QPixmap& lit) : m_groove(groove), m_lit(lit)
{
}

void KStyleJauge::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider)
        return;
    if (!(slider->subControls & SC_SliderGroove))
        return;
    const QRect g = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect h = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    painter->drawPixmap(g.x(), g.y(), m_groove);
    painter->drawPixmap(g.x() + 2, g.y() + 2, m_lit);
    if (h.y() > 0)
        painter->drawPixmap(QRect(g.x(), g.y(), m_groove.width(), h.y()), m_groove);
}
