/*
 * A QSpinBox whose integer value is a level unit, read and written as decibel text through
 * KLevelText. The " dB" suffix is stripped before parsing. Partly typed numbers or partly typed
 * silence text are Intermediate. Any finite number is Acceptable, and the level it gives is then
 * clamped into range.
 */
#include "KLevelSpinBox.h"
#include "KLevelText.h"

#include <QLocale>

#include <cmath>

KLevelSpinBox::KLevelSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(KLevelText::LevelMin, KLevelText::LevelMax);
    setSuffix(QStringLiteral(" dB"));
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QString KLevelSpinBox::textFromValue(int level) const
{
    return KLevelText::levelText(level);
}

int KLevelSpinBox::valueFromText(const QString& text) const
{
    QString number = text;
    if (number.endsWith(suffix()))
        number.chop(suffix().size());
    // Text that does not parse leaves the spin box at its current value instead of jumping.
    return KLevelText::levelFromText(number).value_or(value());
}

QValidator::State KLevelSpinBox::validate(QString& text, int&) const
{
    QString number = text;
    if (number.endsWith(suffix()))
        number.chop(suffix().size());
    number = number.trimmed();
    // These prefixes cannot be parsed yet, but typing can continue from them into a number.
    if (number.isEmpty() || number == u"-" || number == u"+" || number == u"." || number == u"-.")
        return QValidator::Intermediate;
    // The silence readout, whole or being typed.
    const QString silence = KLevelText::silenceText();
    if (number.compare(silence, Qt::CaseInsensitive) == 0)
        return QValidator::Acceptable;
    // A prefix of the silence text, such as "-i" of "-inf", is still being typed.
    if (silence.startsWith(number, Qt::CaseInsensitive))
        return QValidator::Intermediate;
    bool ok = false;
    const double decibels = QLocale::c().toDouble(number, &ok);
    // Out-of-range numbers pass here; valueFromText then clamps them, so "99" becomes LevelMax.
    return ok && std::isfinite(decibels) ? QValidator::Acceptable : QValidator::Invalid;
}

void KLevelSpinBox::fixup(QString& text) const
{
    text = prefix() + textFromValue(value()) + suffix();
}
