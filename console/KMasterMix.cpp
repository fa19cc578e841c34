/*
 * The master strip. It holds a pan slider and its text field, a level fader and its dB field, two
 * meters, and mute, reset and equaliser buttons. It owns an audio player bound to the document. A
 * moved slider, or text confirmed in a field, rewrites the field and emits masterValueChanged or
 * panoValueChanged. applyMasterValues sets both controls from outside without any signal coming
 * back out.
 */
#include "KMasterMix.h"

#include "KLevelText.h"
#include "KSlider.h"
#include "KStripParts.h"
#include "KStyleJaugeStereo.h"
#include "KStylePano.h"
#include "KStyleSlider.h"
#include "KValidator.h"

#include "KAudioFilePlayer.h"
#include "KCtrlFile.h"
#include "KButton.h"
#include "KPictureCache.h"
#include "KTextBox.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

// The transport is parented to the strip, so Qt deletes it with the strip; the destructor only
// unbinds it.
KMasterMix::KMasterMix(KCtrlFile* document, QWidget* parent)
    : QWidget(parent), m_document(document), m_transport(new KAudioFilePlayer(document, this))
{
    using namespace KStripParts;
    setFixedSize(103, 347);
    picture(this, QStringLiteral("Img/MasterBG"), 0, 0, 94, 347);
    QLabel* edge = picture(this, QStringLiteral("Img/LabelBG"), 94, 0, 9, 347);
    edge->setStyleSheet(QStringLiteral("QLabel { background : #202020}"));

    auto* title = new KTextBox(86, QStringLiteral("MASTER"), this);
    title->setGeometry(5, 5, 86, 17);
    QFont titleFont(QStringLiteral("Tahoma"), 11);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(153, 153, 153));
    title->setPalette(titlePalette);

    picture(this, QStringLiteral("Img/PanoBG"), 6, 30, 84, 22);
    m_panEdit = valueField(this, QStringLiteral("#ffffff"), 7, 32, 30, 17);
    // The validator, parented to the field, limits typing to pan text such as "C", "L", "R35".
    m_panEdit->setValidator(new KValidator(m_panEdit));
    m_panEdit->setText(QStringLiteral("C"));
    m_panSlider = new KSlider(Qt::Horizontal, this);
    m_panSlider->setStyle(KStylePano::shared());
    // The range matches panText's L100..R100, and newUserPano divides by 100 to emit -1.0..1.0.
    m_panSlider->setRange(-100, 100);
    m_panSlider->setValue(0);
    m_panSlider->setGeometry(41, 32, 45, 17);

    picture(this, QStringLiteral("Img/ValueBG"), 6, 57, 32, 17);
    auto* unit = new QLabel(QStringLiteral("dB"), this);
    // Room for "dB" in the larger fonts a page may give; the meters start at 65.
    unit->setGeometry(42, 57, 22, 17);
    m_levelEdit = valueField(this, QStringLiteral("#ff9900"), 6, 57, 32, 17);
    auto* levelValidator = new QDoubleValidator(m_levelEdit);
    // The C locale matches KLevelText's parsing, so a typed decimal uses a period.
    levelValidator->setLocale(QLocale::c());
    m_levelEdit->setValidator(levelValidator);
    m_levelEdit->setText(KLevelText::levelText(0)); // as every strip reads its level

    m_fader = new KSlider(Qt::Vertical, this);
    m_fader->setStyle(KStyleSlider::shared());
    // In level units, at 0.2007 dB each: -240 is about -48.2 dB and 60 is about +12.0 dB.
    m_fader->setRange(-240, 60);
    m_fader->setValue(0);
    m_fader->setGeometry(39, 77, 20, 184);
    m_meterLeft = meter(this, 65, 57);
    m_meterRight = meter(this, 75, 57);
    // Beside the console's strips, whose meters repaint their whole height: see
    // KSuperUI::updateSliders.
    m_meterLeft->setRepaintsWhole(true);
    m_meterRight->setRepaintsWhole(true);

    m_mute = button(this, 5, 77, 33, 31, QStringLiteral("Img/MuteOn"),
                    QStringLiteral("Img/MuteOver"), QStringLiteral("Img/MuteOff"),
                    QStringLiteral("Mute"));
    m_mute->setCheckable(true);
    m_clear = button(this, 5, 110, 33, 31, QString(), QStringLiteral("Img/ClearOver"),
                     QStringLiteral("Img/ClearOff"), tr("Réinitialiser"));
    m_equaliser = button(this, 9, 145, 26, 22, QString(), QStringLiteral("Img/EQOver"),
                         QStringLiteral("Img/EQOff"), tr("Egalisation"));
    // The equaliser button exists but is hidden, so it cannot be clicked.
    m_equaliser->hide();

    // Slider moves go straight to the handlers; the text fields act only on editingFinished
    // (Return or focus loss).
    connect(m_fader, &QSlider::valueChanged, this, &KMasterMix::newUserVolume);
    connect(m_panSlider, &QSlider::valueChanged, this, &KMasterMix::newUserPano);
    connect(m_panEdit, &QLineEdit::editingFinished, this, &KMasterMix::setPano);
    connect(m_levelEdit, &QLineEdit::editingFinished, this, &KMasterMix::setLabel);
}

KMasterMix::~KMasterMix()
{
    // A field losing focus while the window closes must not reach this half-destroyed strip.
    m_levelEdit->disconnect(this);
    m_panEdit->disconnect(this);
    // This transport never plays: unbound, it leaves the engine's output open for the players
    // that do.
    m_transport->setKFile(nullptr);
}

void KMasterMix::setKCtrlFile(KCtrlFile* document)
{
    // The transport is rebound before the document pointer is stored, so both always refer to the
    // same document afterwards.
    m_transport->setKFile(document);
    m_document = document;
}

void KMasterMix::newUserVolume(int level)
{
    // Reached both from the fader's valueChanged and from setLabel, so either route shows the same
    // text and emits once.
    m_levelEdit->setText(KLevelText::levelText(level));
    emit masterValueChanged(level);
}

void KMasterMix::setLabel()
{
    // When the helper yields no level, the field's text and the emitted level stay as they were.
    if (const std::optional<int> level = KStripParts::takeTypedLevel(m_levelEdit, m_fader))
        newUserVolume(*level);
}

void KMasterMix::newUserPano(int value)
{
    m_panEdit->setText(KLevelText::panText(value));
    // For example, slider -35 shows "L35" and emits -0.35.
    emit panoValueChanged(value / 100.0);
}

void KMasterMix::setPano()
{
    // The helper's result is on the slider's -100..100 scale, the same scale the slider handler
    // receives.
    newUserPano(KStripParts::takeTypedPan(m_panEdit, m_panSlider));
}

void KMasterMix::applyMasterValues(double pan, int level)
{
    // Blocking the strip stops its own two signals. Blocking the sliders keeps their valueChanged
    // from reaching newUserVolume and newUserPano, so an outside value never echoes back.
    const QSignalBlocker blocker(this);
    const QSignalBlocker faderBlocker(m_fader);
    const QSignalBlocker panBlocker(m_panSlider);
    m_fader->setValue(level);
    // The text is read back from the fader after setValue, so a level outside -240..60 shows the
    // clamped value.
    m_levelEdit->setText(KLevelText::levelText(m_fader->value()));
    // A pan of 0.25 becomes slider 25 and text "R25"; a non-finite pan centres both.
    m_panSlider->setValue(KLevelText::panToSlider(pan));
    m_panEdit->setText(KLevelText::panText(m_panSlider->value()));
}
