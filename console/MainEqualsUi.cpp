/*
 * Builds an equaliser panel: a row of EqualisationUi bands beside a picture of the response curve,
 * drawn over a cached background. openEqualisationButtons loads a frequency-to-gain map into at
 * most MaxBands bands and keeps the other entries in m_hiddenValues. addEqualisationButtons and
 * removeEqualisationButtons change how many bands there are. Each user change goes through
 * userAction to sendEqualValues, which rebuilds m_values from the hidden values and the bands and
 * emits equalValuesChanged; redrawCurve then paints m_values.
 */
#include "MainEqualsUi.h"

#include "EqualisationUi.h"
#include "KEqView.h"
#include "KPictureCache.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {
// The frequency a band starts at when it is the count-th band made beyond the defaults.
int extraBandFrequency(int count)
{
    // Worked example: count 4 gives 14000 Hz and count 5 gives 16000 Hz, so each extra band starts
    // 2 kHz above the one before.
    return 2000 * count + 6000;
}
} // namespace

// nbRanges is raised to at least 1, so at least two limits are copied from rangeLimitsHz, and two
// gains are read from gainRangeDb.
MainEqualsUi::MainEqualsUi(int nbRanges, int* rangeLimitsHz, int gainStep, int* gainRangeDb,
                           int /*nbBands*/, QWidget* parent)
    : QWidget(parent), m_buttonsLayout(new QHBoxLayout),
      m_limits(rangeLimitsHz, rangeLimitsHz + std::max(1, nbRanges) + 1),
      m_gainRange{gainRangeDb[0], gainRangeDb[1]}, m_nbRanges(std::max(1, nbRanges)),
      m_gainStep(gainStep), m_eqView(new QLabel(this)), m_eqViewOver(new QLabel(this))
{
    m_buttonsLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonsLayout->setSpacing(0);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addLayout(m_buttonsLayout, 0, 0);
    // The curve and its overlay share cell (0, 1), and the overlay is added second so it lies on
    // top.
    grid->addWidget(m_eqView, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_eqViewOver, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setRowStretch(0, 10);
    grid->setRowStretch(1, 10);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 0);
    // Only the empty third column stretches, so the buttons and the curve keep their natural
    // widths at the left.
    grid->setColumnStretch(2, 10);
    m_eqView->setPixmap(KPictureCache::pixmap(QStringLiteral("Equal/EqualBG")));
    m_eqViewOver->setPixmap(KPictureCache::pixmap(QStringLiteral("Equal/EqualBGOver")));
    // Mouse events pass through the overlay to whatever lies beneath it.
    m_eqViewOver->setAttribute(Qt::WA_TransparentForMouseEvents);
}

EqualisationUi* MainEqualsUi::newBand(int frequencyHz, int id)
{
    auto* band = new EqualisationUi(m_nbRanges, m_limits.constData(), m_gainStep, m_gainRange,
                                    this);
    band->setInitialisation(frequencyHz, 0.0);
    band->setIdButtons(id);
    connect(band, &EqualisationUi::valuesButtonsChanged, this, &MainEqualsUi::userAction);
    return band;
}

void MainEqualsUi::openEqualisationButtons(QMap<int, double> values)
{
    // The bands are rebuilt only when the number to show changes; otherwise the existing bands are
    // reloaded in place.
    const int shown = std::min<int>(int(values.size()), MaxBands);
    if (m_buttons.size() != shown) {
        while (!m_buttons.isEmpty())
            delete m_buttons.takeLast();
        for (int i = 0; i < shown; ++i) {
            // Default frequencies serve the first four bands; band 4 and later start at
            // extraBandFrequency(i), so band 4 starts at 14000 Hz.
            EqualisationUi* band = newBand(i < 4 ? m_defaultFreqs[i] : extraBandFrequency(i),
                                           i + 1);
            m_buttons.append(band);
            m_buttonsLayout->addWidget(band);
        }
    }
    m_nbButtons = int(m_buttons.size());
    // An empty map leaves no bands, clears both value maps and does not redraw the curve.
    if (values.isEmpty()) {
        m_values.clear();
        m_hiddenValues.clear();
        return;
    }
    m_hiddenValues.clear();
    int i = 0;
    // A QMap iterates in ascending key order, so band i takes the i-th lowest frequency, and the
    // entries above the shown count go to m_hiddenValues.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
        if (i >= shown) {
            m_hiddenValues.insert(it.key(), it.value());
            continue;
        }
        EqualisationUi* band = m_buttons[i];
        // The band's signals are blocked while it loads, so userAction cannot rewrite m_values
        // before the whole map is in place.
        const QSignalBlocker blocker(band);
        band->setInitialisation(it.key(), it.value());
    }
    m_values = values;
    redrawCurve();
}

void MainEqualsUi::addEqualisationButtons()
{
    if (m_nbButtons < MaxBands) {
        EqualisationUi* band = newBand(extraBandFrequency(m_nbButtons), m_nbButtons);
        int at = int(m_buttons.size());
        m_buttons.append(band);
        // Insertion step that keeps m_buttons in ascending frequency order: the new band moves
        // left past each band with a higher frequency, and the layout gets it at the same index.
        while (at > 0 && band->getFrequency() < m_buttons[at - 1]->getFrequency()) {
            m_buttons.swapItemsAt(at, at - 1);
            --at;
        }
        m_buttonsLayout->insertWidget(at, band);
        ++m_nbButtons;
    }
    sendEqualValues();
}

void MainEqualsUi::removeEqualisationButtons()
{
    if (!m_buttons.isEmpty()) {
        // The last band in m_buttons is the highest-frequency band, because addEqualisationButtons
        // keeps the list sorted.
        delete m_buttons.takeLast();
        --m_nbButtons;
    }
    sendEqualValues();
}

void MainEqualsUi::sendEqualValues()
{
    // Hidden entries are kept, but a band at the same hertz overwrites one, because taken records
    // only the bands' frequencies.
    QMap<int, double> values = m_hiddenValues;
    QMap<int, double> taken;
    for (EqualisationUi* band : std::as_const(m_buttons)) {
        int hz = band->getFrequency();
        // Two bands never share a frequency: the later one moves up to the next free hertz, so
        // that no band is lost from the curve.
        if (taken.contains(hz)) {
            // Example: three bands at 1000 Hz end up at 1000, 1001 and 1002 Hz.
            while (taken.contains(hz))
                ++hz;
            band->setFrequencyQuietly(hz);
        }
        taken.insert(hz, 0.0);
        values.insert(hz, band->getGain());
    }
    m_values = values;
    emit equalValuesChanged();
}

void MainEqualsUi::userAction()
{
    sendEqualValues();
    redrawCurve();
}

void MainEqualsUi::redrawCurve()
{
    updateEqView(KEqView::getPixmapView(m_values, curveSize(), 20.0, 20000.0));
}

void MainEqualsUi::updateEqView(QPixmap picture)
{
    // A copy is painted on, so the cached background stays free of earlier curves; if either
    // picture is null, the bare background is shown.
    QPixmap background = KPictureCache::pixmap(QStringLiteral("Equal/EqualBG")).copy();
    if (!background.isNull() && !picture.isNull()) {
        QPainter painter(&background);
        painter.drawPixmap(curveOrigin(), picture);
    }
    m_eqView->setPixmap(background);
    m_eqView->repaint();
    m_eqViewOver->repaint();
}

void MainEqualsUi::closeEqualisationButtons()
{
    close();
}
