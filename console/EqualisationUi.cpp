/*
 * Edits one equaliser band through a frequency dial, a gain dial and two text fields, keeping each
 * dial in step with its field and reporting every change through valuesButtonsChanged with the
 * band's id. The frequency dial has kDialMax positions shared evenly among the ranges, each mapped
 * linearly between two consecutive limits: setValueSpinBoxFrequency maps forward and dialOf maps
 * back. The gain dial holds whole decibels directly. KNumValid checks each field's "number unit"
 * text while it is typed and fixes it up to the nearest limit, and KDialStyle draws each dial as a
 * single knob picture on its arc over the background picture. The reported values are read back
 * from the fields' text, so a field must be written before valuesButtonsChanged is emitted.
 */
#include "EqualisationUi.h"

#include "KPictureCache.h"

#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDialMax = 1000;
constexpr double kPi = 3.14159265358979323846;

// The number in front of a field's last three characters (" Hz", " dB"); 0 when there is none.
int fieldNumber(const QLineEdit* field)
{
    const QString text = field->text();
    return text.left(std::max<int>(0, int(text.size()) - 3)).toInt();
}

// The field's number when its validator accepts the whole text.
bool acceptedNumber(const QLineEdit* field, int* number)
{
    QString text = field->text();
    int position = 0;
    // Only Acceptable counts: a number below the minimum, such as "10 Hz" for the frequency, is
    // Intermediate and leaves the band unchanged. Both fields get their validator in the
    // constructor, which this call needs.
    if (field->validator()->validate(text, position) != QValidator::Acceptable)
        return false;
    *number = fieldNumber(field);
    return true;
}
} // namespace

KNumValid::KNumValid(int min, int max, const QString& suffix, QObject* parent)
    : QValidator(parent), m_min(min), m_max(max), m_suffix(suffix)
{
}

// A number being typed without its unit: digits with an optional leading minus, or nothing.
static bool bareNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]*$"));
    return pattern.match(text).hasMatch();
}

QValidator::State KNumValid::validate(QString& text, int&) const
{
    // While typing: the number alone, or followed by a blank and the start of the unit.
    const int blank = int(text.indexOf(' '));
    const QString typed = blank < 0 ? text : text.left(blank);
    const QString unit = blank < 0 ? QString() : text.mid(blank + 1);
    // Text without a blank counts as still being typed: "440" gives an empty unit, which is a
    // prefix of any suffix, so it is Intermediate while 440 is at most the maximum. "440 H"
    // against "Hz" is Intermediate too, while "440 Hz" goes on to the full check below.
    if (bareNumber(typed) && unit.size() < m_suffix.size() && m_suffix.startsWith(unit)) {
        if (typed == "-")
            return m_min < 0 ? Intermediate : Invalid;
        return typed.isEmpty() || typed.toInt() <= m_max ? Intermediate : Invalid;
    }
    // Complete text must end with a blank and the whole suffix: for "Hz" the tail is 3 characters,
    // and "-5 dB" leaves the number "-5".
    const int tail = int(m_suffix.size()) + 1;
    if (text.size() < 3 || text.size() < tail || text.right(tail) != ' ' + m_suffix)
        return Invalid;
    const QString number = text.left(text.size() - tail);
    if (number.isEmpty() || (number == "-" && m_min < 0))
        return Intermediate;
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok || value > m_max)
        return Invalid;
    // A number under the minimum may still reach the range as more digits are typed, so it is
    // Intermediate rather than Invalid.
    return value < m_min ? Intermediate : Acceptable;
}

void KNumValid::fixup(QString& text) const
{
    const QString number = text.section(' ', 0, 0);
    const QString unit = text.section(' ', 1);
    // Text that is not a number followed by part of the unit is left as it is.
    if (!bareNumber(number) || number.isEmpty() || number == "-" || !m_suffix.startsWith(unit))
        return;
    // A number beyond the range becomes the nearest limit: the field shows what applies.
    bool ok = false;
    const int value = number.toInt(&ok);
    // For the frequency field, "30000 H" becomes "20000 Hz" and "5" becomes "20 Hz".
    text = QString::number(ok ? std::clamp(value, m_min, m_max) : m_min) + ' ' + m_suffix;
}

QPoint KDialStyle::knobPosition(int value, int minimum, int maximum, const QSize& dialSize,
                                const QSize& knobSize)
{
    // f runs from 0 at the minimum to 1 at the maximum; an empty range pins the knob at the start.
    const double f = maximum > minimum ? double(value - minimum) / (maximum - minimum) : 0.0;
    // The knob sweeps 315 degrees clockwise, from 11π/8 at the minimum to -3π/8 at the maximum, on
    // a 22-pixel circle around the dial's centre. y is subtracted because screen y grows downward,
    // so on a 76-pixel dial the middle value gives angle π/2 and the point (38, 16).
    const double angle = 11.0 * kPi / 8.0 - f * 14.0 * kPi / 8.0;
    const int x = int(dialSize.width() / 2 + 22.0 * std::cos(angle));
    const int y = int(dialSize.height() / 2 - 22.0 * std::sin(angle));
    // The point on the circle becomes the picture's top-left corner, nudged by one pixel right and
    // two down.
    return QPoint(x - knobSize.width() / 2 + 1, y - knobSize.height() / 2 + 2);
}

void KDialStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Only a dial with a handle is drawn here; every other control keeps the common style's
    // drawing.
    if (control != CC_Dial || !slider || !(slider->subControls & SC_DialHandle)) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The dial's body is not drawn: the band's background picture shows it, and only the knob goes
    // on top.
    const QPixmap knob = KPictureCache::pixmap(QStringLiteral("Equal/Button"));
    const QSize dialSize = widget ? widget->size() : slider->rect.size();
    painter->drawPixmap(
        knobPosition(slider->sliderValue, slider->minimum, slider->maximum, dialSize, knob.size()),
        knob);
}

// m_limits copies m_nbRanges + 1 values, so rangeLimitsHz needs at least the clamped number of
// ranges plus one entries, and gainRangeDb needs two; an upper gain limit given below the lower
// one is raised to it.
EqualisationUi::EqualisationUi(int nbRanges, const int* rangeLimitsHz, int gainStep,
                               const int* gainRangeDb, QWidget* parent)
    : QWidget(parent)
      // At least one range and one dial position per range, so that no step divides by zero.
      ,
      m_nbRanges(std::clamp(nbRanges, 1, kDialMax)), m_gainStep(std::max(1, gainStep)),
      m_limits(rangeLimitsHz, rangeLimitsHz + m_nbRanges + 1),
      m_gainRange{gainRangeDb[0], std::max(gainRangeDb[0], gainRangeDb[1])}, m_bg(new QLabel(this)),
      m_freqDial(new QDial(this)), m_gainDial(new QDial(this)), m_freqEdit(new QLineEdit(this)),
      m_gainEdit(new QLineEdit(this))
{
    // setStyle does not take ownership, so one static style serves every band and outlives them
    // all.
    static KDialStyle dialStyle;
    setStyle(&dialStyle);
    m_freqDial->setStyle(&dialStyle);
    m_gainDial->setStyle(&dialStyle);
    setBackground(KPictureCache::pixmap(QStringLiteral("Equal/BG_HzAmp")));

    m_freqDial->setGeometry(12, 5, 76, 76);
    m_gainDial->setGeometry(12, 131, 76, 76);
    m_freqEdit->setGeometry(20, 90, 58, 20);
    m_gainEdit->setGeometry(20, 214, 58, 20);
    // The frequency dial counts positions, not hertz; setValueSpinBoxFrequency turns a position
    // into hertz.
    m_freqDial->setRange(0, kDialMax);
    m_freqDial->setTracking(true);
    m_gainDial->setRange(m_gainRange[0], m_gainRange[1]);
    m_gainDial->setSingleStep(m_gainStep);
    // This value is set before the connections below, so it reports nothing.
    m_gainDial->setValue(0);
    m_freqDial->setAccessibleName(tr("Fréquence"));
    m_gainDial->setAccessibleName(tr("Gain"));

    // Tahoma (DejaVu Sans on Linux, see KTheme) at 11 pixels, whatever the screen's resolution,
    // so that "20000 Hz" fits the field.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    for (QLineEdit* field : {m_freqEdit, m_gainEdit}) {
        field->setFont(font);
        field->setAlignment(Qt::AlignCenter);
        field->setStyleSheet(
            QStringLiteral("QLineEdit {background-color : black; color : #ffffff; border : 0px}"));
    }
    m_freqEdit->setValidator(new KNumValid(20, 20000, QStringLiteral("Hz"), this));
    m_gainEdit->setValidator(new KNumValid(-12, 12, QStringLiteral("dB"), this));
    m_freqEdit->setText(QStringLiteral("0 Hz"));
    m_gainEdit->setText(QStringLiteral("0 dB"));

    // One wheel notch turns the gain by one step (Qt's default turns several).
    m_gainDial->installEventFilter(this);

    // Qt calls slots in the order they were connected, so each field is rewritten before
    // sendValuesChanged reads the values back from the fields.
    connect(m_freqDial, &QDial::valueChanged, this, &EqualisationUi::setValueSpinBoxFrequency);
    connect(m_gainDial, &QDial::valueChanged, this, &EqualisationUi::setValueSpinBoxAmplitude);
    connect(m_freqDial, &QDial::valueChanged, this, &EqualisationUi::sendValuesChanged);
    connect(m_gainDial, &QDial::valueChanged, this, &EqualisationUi::sendValuesChanged);
    connect(m_freqEdit, &QLineEdit::editingFinished, this, &EqualisationUi::editingFinished1_slot);
    connect(m_gainEdit, &QLineEdit::editingFinished, this, &EqualisationUi::editingFinished2_slot);
}

EqualisationUi::~EqualisationUi()
{
    // A field losing the focus while the children are deleted ends its editing: its signal must
    // not reach this band, which is then no longer whole.
    for (QObject* child : {static_cast<QObject*>(m_freqEdit), static_cast<QObject*>(m_gainEdit),
                           static_cast<QObject*>(m_freqDial), static_cast<QObject*>(m_gainDial)})
        child->disconnect(this);
}

void EqualisationUi::setBackground(const QPixmap& picture)
{
    m_bg->setPixmap(picture);
    m_bg->setGeometry(0, 0, picture.width(), picture.height());
    // lower keeps the picture behind the dials and fields, and the band takes the picture's exact
    // size.
    m_bg->lower();
    setFixedSize(picture.size());
}

bool EqualisationUi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_gainDial || event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint angle = wheel->angleDelta();
    // The dominant axis counts, so a sideways scroll also turns the dial; inverted flips natural
    // scrolling back.
    const int delta = std::abs(angle.y()) >= std::abs(angle.x()) ? angle.y() : angle.x();
    m_wheelDelta += wheel->inverted() ? -delta : delta;
    // Deltas accumulate until they make whole notches of 120 units. Three touchpad events of 40
    // give one notch, and -130 gives -1 with -10 kept for the next event.
    const int notches = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        m_gainDial->setValue(m_gainDial->value() + notches * m_gainDial->singleStep());
    // Accepting the event and returning true keeps QDial from also turning by its own amount.
    event->accept();
    return true;
}

void EqualisationUi::writeFrequency(int hz)
{
    m_freq = hz;
    // Sets the field without emitting editingFinished and without moving the dial.
    m_freqEdit->setText(QString::number(hz) + QStringLiteral(" Hz"));
}

void EqualisationUi::setFrequencyQuietly(int frequencyHz)
{
    writeFrequency(frequencyHz);
}

void EqualisationUi::setValueSpinBoxFrequency(int dial)
{
    m_dialPos = dial;
    // With 4 ranges and limits 20, 100, 1000, 5000 and 20000, the step is 250 positions. Position
    // 375 falls in range 1, since (375 - 1) / 250 is 1, and gives 100 + 3.6 × 125 = 550 Hz.
    const int step = kDialMax / m_nbRanges;
    // Subtracting one puts a boundary position such as 250 at the top of the lower range instead
    // of the start of the next; the minimum keeps positions past the last whole step in the last
    // range.
    const int i = std::min(m_nbRanges - 1, dial > 0 ? (dial - 1) / step : 0);
    const double perUnit = double(m_limits[i + 1] - m_limits[i]) / step;
    writeFrequency(int(std::lround(m_limits[i] + perUnit * (dial - i * step))));
}

int EqualisationUi::dialOf(int hz) const
{
    const int step = kDialMax / m_nbRanges;
    for (int i = 0; i < m_nbRanges; ++i) {
        // The first range whose upper limit reaches hz is taken, and range 0 also catches anything
        // below its lower limit. With the ranges above, 550 Hz gives (550 - 100) / 3.6 + 250 =
        // 375, the inverse of setValueSpinBoxFrequency.
        if (m_limits[i + 1] >= hz && (i == 0 || m_limits[i] < hz)) {
            const double perUnit = double(m_limits[i + 1] - m_limits[i]) / step;
            if (perUnit <= 0.0)
                return i * step; // a range of no width: its first position
            return int(std::lround((hz - m_limits[i]) / perUnit + i * step));
        }
    }
    // No position fits a frequency above the last limit.
    return -1;
}

void EqualisationUi::setValueDialFrequency(int hz)
{
    // Nothing moves when the frequency is already shown. Otherwise the dial's valueChanged
    // rewrites the field with its position's rounded frequency and reports the values, unless the
    // caller blocks the dial's signals.
    if (hz == m_freq)
        return;
    const int dial = dialOf(hz);
    // A negative position, from a frequency below the first limit or from no range found, leaves
    // the dial where it is.
    if (dial >= 0)
        m_freqDial->setValue(dial);
}

void EqualisationUi::setValueSpinBoxAmplitude(int db)
{
    // Any gain set through the dial or the field replaces the fractional gain kept by
    // setInitialisation.
    m_gainExact = false;
    m_gainEdit->setText(QString::number(db) + QStringLiteral(" dB"));
}

void EqualisationUi::setValueDialAmplitude(int db)
{
    m_gainDial->setValue(db);
}

void EqualisationUi::sendValuesChanged()
{
    emit valuesButtonsChanged(m_id, getFrequency(), getGain());
}

void EqualisationUi::editingFinished1_slot()
{
    int hz = 0;
    if (!acceptedNumber(m_freqEdit, &hz))
        return;
    {
        // The dial's positions are coarser than whole hertz: move it silently and keep the
        // typed frequency rather than the one of the nearest position.
        const QSignalBlocker blocker(m_freqDial);
        setValueDialFrequency(hz);
    }
    // The blocked dial did not run setValueSpinBoxFrequency, so its position is recorded here. The
    // frequency is written afterwards because setValueDialFrequency skips a frequency equal to the
    // one shown.
    m_dialPos = m_freqDial->value();
    writeFrequency(hz);
    sendValuesChanged();
}

void EqualisationUi::editingFinished2_slot()
{
    int db = 0;
    if (!acceptedNumber(m_gainEdit, &db))
        return;
    {
        // Blocked so that the report below is the only one for this edit.
        const QSignalBlocker blocker(m_gainDial);
        m_gainDial->setValue(db);
    }
    // Rewriting the field also normalises its text and drops any exact gain.
    setValueSpinBoxAmplitude(db);
    sendValuesChanged();
}

void EqualisationUi::setInitialisation(int frequencyHz, double gainDb)
{
    // The dial moves while m_freq still holds the old frequency, because setValueDialFrequency
    // skips a frequency equal to it. writeFrequency then replaces the position's rounded frequency
    // with the exact one.
    setValueDialFrequency(frequencyHz);
    writeFrequency(frequencyHz);
    // The dial holds whole decibels within its range; NaN counts as no gain.
    const double shown = std::isnan(gainDb) ? 0.0 : std::clamp(gainDb, -1e6, 1e6);
    const int rounded = int(std::lround(shown));
    setValueDialAmplitude(rounded);
    setValueSpinBoxAmplitude(rounded);
    m_exactGain = std::isnan(gainDb) ? 0.0 : gainDb;
    // Set last, because moving the gain dial above clears it through setValueSpinBoxAmplitude.
    m_gainExact = true;
}

int EqualisationUi::getFrequency() const
{
    // The values are read from the fields' text, not from the dials.
    return fieldNumber(m_freqEdit);
}

int EqualisationUi::getAmplitude() const
{
    return fieldNumber(m_gainEdit);
}

double EqualisationUi::getGain() const
{
    return m_gainExact ? m_exactGain : double(getAmplitude());
}
