/*
 * Shows a popup strip of colour cells with a preview of the selected colour beside it. The cells
 * come from an explicit list or, when none is set, from a start colour stepped toward an end
 * colour over m_nbColors cells, either in all channels at once or one channel per third of the
 * strip. Moving over the strip previews a colour and emits colorChanged; a press, release or
 * double-click on a cell also marks the choice. A release, a double-click, leaving the box or
 * losing focus hides the box and emits hided. KColorBoxDlg wraps the box in a frameless dialog
 * that closes on hided or deactivation, and its open functions return the selected colour only
 * when a cell was chosen, otherwise an invalid QColor.
 */
#include "KColorBox.h"

#include "KPrompt.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

const double KColorBox::KColorBoxDefaultSizeProp = 0.2;
const QColor KColorBox::KColorBoxDefaultMin = QColor(255, 255, 255);
const QColor KColorBox::KColorBoxDefaultMax = QColor(0, 0, 0);

KColorBox::KColorBox(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    updateSteps();
    updateGeometryRects();
}

void KColorBox::setColors(const QList<QColor>& colors)
{
    // An empty list keeps the previous cells.
    if (colors.isEmpty())
        return;
    m_colors = colors;
    // The cell count follows the list; the gradient steps are not recomputed because cells from a
    // list do not use them.
    m_nbColors = int(colors.size());
    updateGeometryRects();
    update();
}

void KColorBox::setRangeColors(const QColor& start, const QColor& end)
{
    m_rangeStart = start;
    m_rangeEnd = end;
    m_selected = start;
    // Clearing the list switches cellColor to the gradient. The steps use the current count, so a
    // later setColorNb recomputes them.
    m_colors.clear();
    updateSteps();
    update();
}

void KColorBox::setColorNb(int n)
{
    if (n < 1)
        return;
    // With a list, the count cannot exceed its length: asking for 8 cells from 5 colours gives 5.
    m_nbColors = m_colors.isEmpty() ? n : std::min(n, int(m_colors.size()));
    updateSteps();
    updateGeometryRects();
    update();
}

void KColorBox::setMode(CBMode mode)
{
    m_mode = mode;
    update();
}

void KColorBox::setSizeProportion(double proportion)
{
    // The proportion is the share of the width left to the preview.
    m_sizeProp = std::clamp(proportion, 0.0, 1.0);
    updateGeometryRects();
    update();
}

void KColorBox::fixColor(const QColor& color)
{
    m_selected = color;
    update();
}

void KColorBox::updateSteps()
{
    // From white to black over 10 cells each step is -255 / 10 = -25, so cell 9 is 30, 30, 30
    // rather than black.
    const int start[3] = {m_rangeStart.red(), m_rangeStart.green(), m_rangeStart.blue()};
    const int end[3] = {m_rangeEnd.red(), m_rangeEnd.green(), m_rangeEnd.blue()};
    for (int c = 0; c < 3; ++c)
        m_step[c] = (end[c] - start[c]) / m_nbColors; // C++ division truncates toward zero
}

void KColorBox::updateGeometryRects()
{
    const int w = width();
    const int h = height();
    // A cell is never narrower than one pixel, so that picking never divides by zero.
    m_cellWidth = std::max(1, int(w * (1.0 - m_sizeProp) / m_nbColors));
    // With a width of 200, a proportion of 0.2 and 10 colours, cells are 16 pixels wide, the strip
    // ends at x 160 and the preview spans x 163 to 198, with both corners inclusive.
    const int stripEnd = m_cellWidth * m_nbColors;
    m_stripRect = QRect(QPoint(1, 1), QPoint(stripEnd, h - 2));
    m_previewRect = QRect(QPoint(stripEnd + 3, 1), QPoint(w - 2, h - 2));
}

QColor KColorBox::cellColor(int index) const
{
    if (!m_colors.isEmpty())
        return m_colors.value(std::clamp(index, 0, int(m_colors.size()) - 1));
    int r = m_rangeStart.red();
    int g = m_rangeStart.green();
    int b = m_rangeStart.blue();
    if (m_mode == ChannelByChannel) {
        // Red moves over the first third, green over the second and blue over the rest, three
        // steps per cell, so each channel covers its whole span in a third. With 9 cells, cell 4
        // has red moved 9 steps and green 3.
        const int a = m_nbColors / 3;
        const int bEnd = 2 * m_nbColors / 3;
        r += 3 * m_step[0] * std::min(index, a);
        g += 3 * m_step[1] * std::max(0, std::min(index, bEnd) - a);
        b += 3 * m_step[2] * std::max(0, index - bEnd);
    } else {
        r += index * m_step[0];
        g += index * m_step[1];
        b += index * m_step[2];
    }
    // Clamping keeps stepped channels within 0 to 255.
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

bool KColorBox::pickAt(const QPoint& point)
{
    if (!m_stripRect.contains(point))
        return false;
    // The minimum keeps the right edge of the strip on the last cell.
    const int index = std::min((point.x() - m_stripRect.left()) / m_cellWidth, m_nbColors - 1);
    m_selected = cellColor(index);
    // Every pick emits, moves included; only the click handlers set m_chosen.
    emit colorChanged(m_selected);
    update();
    return true;
}

void KColorBox::hideBox()
{
    // Leaving and losing focus can both arrive, so hided goes out only once.
    if (isHidden())
        return;
    hide();
    emit hided();
}

void KColorBox::mousePressEvent(QMouseEvent* event)
{
    if (pickAt(event->position().toPoint()))
        m_chosen = true;
}

void KColorBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (pickAt(event->position().toPoint()))
        m_chosen = true;
    hideBox();
}

void KColorBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (pickAt(event->position().toPoint()))
        m_chosen = true;
    hideBox();
}

void KColorBox::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering previews a colour but does not count as a choice.
    pickAt(event->position().toPoint());
}

void KColorBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hideBox();
}

void KColorBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hideBox();
}

void KColorBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each opening starts with no choice made.
    m_chosen = false;
}

void KColorBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateGeometryRects();
}

void KColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Unpainted mode leaves the strip empty and draws only the preview and the frames.
    if (m_mode != Unpainted)
        for (int i = 0; i < m_nbColors; ++i)
            painter.fillRect(QRect(m_stripRect.left() + i * m_cellWidth, m_stripRect.top(),
                                   m_cellWidth, m_stripRect.height()),
                             cellColor(i));
    painter.fillRect(m_previewRect, m_selected);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // The frames sit one pixel above and left of their filled areas, which start at 1 to leave
    // that room.
    painter.drawRect(m_stripRect.adjusted(-1, -1, 0, 0));
    painter.drawRect(m_previewRect.adjusted(-1, -1, 0, 0));
}

KColorBoxDlg::KColorBoxDlg(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_box(new KColorBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    // Hiding the box accepts and so closes the dialog.
    connect(m_box, &KColorBox::hided, this, &QDialog::accept);
}

bool KColorBoxDlg::event(QEvent* event)
{
    // Activating another window dismisses the popup.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        accept();
    return QDialog::event(event);
}

QColor KColorBoxDlg::run(KColorBoxDlg& dialog, const QSize& size, const QPoint& point,
                         const QColor& current)
{
    if (current.isValid())
        dialog.m_box->fixColor(current);
    // The dialog is resized first so that height() gives the new size: a popup 40 pixels high puts
    // its corner 20 pixels above and left of point.
    dialog.resize(size);
    const int half = dialog.height() / 2;
    dialog.move(point - QPoint(half, half));
    KPrompt::exec(&dialog);
    // Leaving or losing the focus dismisses the popup: only a cell pressed or released on counts.
    return dialog.m_box->hasChosen() ? dialog.m_box->getSelectedColor() : QColor();
}

QColor KColorBoxDlg::open(const QList<QColor>& colors, const QSize& size, const QPoint& point,
                          double proportion, QWidget* parent, const QColor& current)
{
    KColorBoxDlg dialog(parent, Qt::FramelessWindowHint);
    dialog.m_box->setSizeProportion(proportion);
    dialog.m_box->setColors(colors);
    return run(dialog, size, point, current);
}

QColor KColorBoxDlg::open(const QColor& start, const QColor& end, int nbColors, const QSize& size,
                          const QPoint& point, double proportion, QWidget* parent,
                          const QColor& current)
{
    KColorBoxDlg dialog(parent, Qt::FramelessWindowHint);
    dialog.m_box->setRangeColors(start, end);
    // Called after setRangeColors so that the steps are recomputed with the new count.
    dialog.m_box->setColorNb(nbColors);
    dialog.m_box->setSizeProportion(proportion);
    return run(dialog, size, point, current);
}
