/*
 * Frameless, always-on-top start-up window. It can take its background and outline from a picture,
 * lists progress lines in a read-only text box and shows an optional bar. With the bar active,
 * start runs a timer that steps the bar as a busy indicator, and setPrgText may also set its
 * value. finish stops the timer and closes the window. activePrg must come before start, since
 * start reads m_barActive. shapeOf turns the picture's alpha into a mask built from horizontal
 * runs merged into bands.
 */
#include "KSplashScreen.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int BusyTickMs = 100;
}

KSplashScreen::KSplashScreen(const QString& pixmapPath, const QString& labelText, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint), m_layout(new QVBoxLayout(this)),
      m_label(new QLabel(this)), m_list(new QTextEdit(this)), m_bar(new QProgressBar(this)),
      m_timer(new QTimer(this))
{
    setObjectName("KSplashScreen");
    m_label->setObjectName("label");
    m_list->setObjectName("prgList");
    m_bar->setObjectName("progressBar");
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_list);
    m_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_layout->addWidget(m_bar);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    resize(343, 180);
    setModal(false);

    if (!pixmapPath.isEmpty()) {
        // The shape is read from the decoded picture before it becomes the pixmap, which takes
        // the picture's pixels over: QPixmap::mask() would first copy them all back.
        QImage decoded(pixmapPath);
        const QRegion shape = shapeOf(decoded);
        const QPixmap picture = QPixmap::fromImage(std::move(decoded));
        QPalette pal = palette();
        // All three palette groups get the picture, so it stays when the window is inactive or
        // disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setBrush(group, backgroundRole(), QBrush(picture));
        setPalette(pal);
        setAutoFillBackground(true);
        // A picture window takes the picture's exact size, overriding the earlier resize.
        setFixedSize(picture.size());
        // A picture without alpha gives an empty region, which leaves the window unmasked.
        setMask(shape);
    }
    if (labelText.isEmpty())
        m_label->hide();
    else
        m_label->setText(labelText);
    m_list->setReadOnly(true);
    m_list->setAlignment(Qt::AlignCenter);
    m_bar->hide();
    m_timer->setInterval(BusyTickMs);
    connect(m_timer, &QTimer::timeout, this, &KSplashScreen::timeout_slot);
}

QRegion KSplashScreen::shapeOf(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return QRegion();
    // Both 32-bit alpha formats keep alpha in the top byte that qAlpha reads; any other format is
    // converted first.
    const QImage argb = picture.format() == QImage::Format_ARGB32
                                || picture.format() == QImage::Format_ARGB32_Premultiplied
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
    // Each row's runs of pixels at least half opaque; rows with the same runs make one band.
    QList<QRect> rects;
    QList<QRect> band;
    QList<QPair<int, int>> runs;
    QList<QPair<int, int>> bandRuns;
    const auto closeBand = [&] {
        rects += band;
        band.clear();
    };
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        runs.clear();
        // Most rows are wholly opaque or wholly clear: one pass over the row, which the
        // compiler vectorises, tells them apart before any pixel-by-pixel walk.
        QRgb all = ~QRgb(0);
        QRgb any = 0;
        for (int x = 0; x < width; ++x) {
            all &= row[x];
            any |= row[x];
        }
        if (qAlpha(all) >= 128) {
            runs.append({0, width});
        } else if (qAlpha(any) >= 128) {
            for (int x = 0; x < width;) {
                while (x < width && qAlpha(row[x]) < 128)
                    ++x;
                const int start = x;
                while (x < width && qAlpha(row[x]) >= 128)
                    ++x;
                if (x > start)
                    runs.append({start, x - start});
            }
        }
        // A row whose runs match the open band's only stretches every rectangle in the band down
        // one row. Rows with no runs leave the band empty and add nothing.
        if (runs == bandRuns && !band.isEmpty()) {
            for (QRect& rect : band)
                rect.setBottom(y);
            continue;
        }
        closeBand();
        bandRuns = runs;
        for (const auto& [start, length] : runs)
            band.append(QRect(start, y, length, 1));
    }
    closeBand();
    QRegion shape;
    // Bands are added top to bottom and each band's rectangles left to right, with none
    // overlapping.
    shape.setRects(rects.constData(), int(rects.size()));
    return shape;
}

void KSplashScreen::activePrg(bool active)
{
    m_barActive = active;
    // Activating also shows the bar, and deactivating hides it.
    m_bar->setVisible(active);
}

void KSplashScreen::start()
{
    if (m_barActive)
        m_timer->start();
    show();
    activateWindow();
    repaint();
}

void KSplashScreen::finish()
{
    if (m_barActive)
        m_timer->stop();
    close();
}

void KSplashScreen::setPrgText(const QString& text, int value)
{
    // A negative value leaves the bar where it is; without an active bar only the line is added.
    if (m_barActive && value >= 0)
        m_bar->setValue(value);
    QTextCursor cursor(m_list->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat centred = cursor.blockFormat();
    centred.setAlignment(Qt::AlignCenter);
    cursor.setBlockFormat(centred);
    // Each line goes at the end in a centred block with the format from setListFont; before that
    // call, it uses a default format.
    cursor.insertText(text + "\n", m_lineFormat);
    m_list->setTextCursor(cursor);
    // Only the list and the bar change: drawn at once, over the picture beneath them, while
    // the start-up keeps the event loop busy.
    m_list->repaint();
    if (m_barActive)
        m_bar->repaint();
}

void KSplashScreen::setListGeometry(const QRect& rect)
{
    // The list leaves the layout and sits at a fixed rectangle over the picture, borderless and
    // transparent.
    m_layout->removeWidget(m_list);
    m_list->setParent(this);
    m_list->setStyleSheet("QTextEdit {border:0px; background-color: transparent;}");
    m_list->setGeometry(rect);
    m_list->show();
}

void KSplashScreen::setListFont(const QFont& font, const QColor& colour)
{
    m_lineFormat.setFont(font);
    m_lineFormat.setForeground(colour);
}

// The two pauses are only stored here.
void KSplashScreen::setPause(int first, int second)
{
    m_pause1 = first;
    m_pause2 = second;
}

bool KSplashScreen::isBusyTimerRunning() const
{
    return m_timer->isActive();
}

void KSplashScreen::timeout_slot()
{
    const int next = m_bar->value() + 1;
    // The bar wraps before its maximum. With range 0 to 100 it cycles 0 to 99, one round every 10
    // seconds at 100 ms per tick.
    m_bar->setValue(next >= m_bar->maximum() ? m_bar->minimum() : next);
    m_bar->repaint();
}
