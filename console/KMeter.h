// A strip's level meter: a disabled vertical slider whose value is the level, drawn from two
// cached pictures of the whole meter (dark and fully lit) cut at the level, with a peak-hold line
// held about 1.5 s and then falling. A level change repaints only the rows that changed.
// A strip showing many meters can draw them itself (setDrawnByParent): the meter then keeps its
// level, peak and pictures but is never shown, and its changes repaint the parent's rows under it.
#ifndef KMETER_H
#define KMETER_H

#include <QPixmap>
#include <QSlider>

#include <functional>

class QPainter;
class QTimer;

class KMeter : public QSlider
{
    Q_OBJECT
public:
    // How long the peak line stays at a peak before it falls, and how fast it then falls.
    static constexpr int HoldMs = 1500;
    static constexpr int FallUnitsPerSecond = 150;

    explicit KMeter(QWidget* parent = nullptr);
    ~KMeter() override;

    // Shows a level and moves the peak line: up to a higher level at once, down only once the
    // peak has been held for HoldMs.
    void setLevel(int level);
    // The level the peak line shows; the minimum when there is none.
    int peak() const { return m_peak; }

    // Hides the meter and has its parent draw it, in the parent's paint event through
    // paintInParent: a level change asks `repaint` to repaint the changed rows of the parent
    // beneath the meter's geometry (the parent's update() of them when empty), so a strip takes
    // one paint event for all its meters instead of one each. Call once the meter has its
    // geometry.
    void setDrawnByParent(std::function<void(const QRect&)> repaint = {});
    // Draws the part of the meter within `area` (parent coordinates) as the meter itself would
    // show it, from pictures at the device pixel ratio `painter` paints at. A parent drawing
    // several meters gives that ratio as `ratio`, asked of the device once; 0 asks it here.
    void paintInParent(QPainter& painter, const QRect& area, qreal ratio = 0);
    // Has every change repaint the meter's whole height rather than the rows that changed: one
    // fixed rectangle, where changing rows would cut the window's repaint region into more
    // bands, which make every rectangle added after them a full region join.
    void setRepaintsWhole(bool whole) { m_repaintsWhole = whole; }
    // Whether paintInParent covers every pixel of the meter's geometry with opaque pixels, so
    // that nothing beneath needs painting first.
    bool paintsOpaque() const;

    // The millisecond clock the peak hold runs on; tests give their own. An empty function
    // restores the monotonic clock.
    static void setClock(std::function<qint64()> clock);
    // Moves every falling peak line to where the clock says it is now.
    static void advanceAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The first widget row showing the lit picture for a level (the height when nothing is lit).
    int litRow(int level) const;
    int styleLitRow(int level) const;
    // Takes the pictures and rows of this meter's size, style and state at the device pixel
    // ratio given (the meter's own when 0), drawing them once.
    void makePictures(qreal ratio = 0);
    void updatePeak(qint64 now);
    void repaintRows(int from, int to);
    // Pictures, level row and peak row again for the meter's present size, style and state.
    void refresh(qreal ratio = 0);
    // Whether the pictures are of the meter's size at `ratio`.
    bool picturesFit(qreal ratio) const;
    // Draws the meter's rows within `area` (meter coordinates), the meter's top-left at `at`.
    void drawArea(QPainter& painter, const QRect& area, QPoint at) const;
    // Draws the whole meter, the meter's top-left at `at`, in the device pixels the painter's
    // transform gives, within the painter's clip; false, drawing nothing, when the transform is
    // more than a scale and a move.
    bool drawInDevicePixels(QPainter& painter, QPoint at) const;
    static bool isWholeRatio(qreal ratio);

    QPixmap m_dark;
    QPixmap m_lit;
    QList<int> m_rows;
    int m_shownRow = 0;
    int m_peak = -240;
    int m_peakHeld = 0;
    int m_peakRow = -1;
    qint64 m_peakSince = 0;
    // Whether the meter is among the meters whose peak line falls (see updatePeak).
    bool m_falling = false;
    bool m_drawnByParent = false;
    bool m_repaintsWhole = false;
    std::function<void(const QRect&)> m_repaintParent;
};

#endif
