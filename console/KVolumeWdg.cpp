#include "KVolumeWdg.h"

#include "KLevelText.h"
#include "KMeter.h"
#include "KSlider.h"
#include "KSliderMax.h"
#include "KSliderMin.h"
#include "KStripParts.h"
#include "KStyleMax.h"
#include "KStyleMin.h"
#include "KStylePano.h"
#include "KStyleVol.h"
#include "KValidator.h"
#include "KVolumeUI.h"

#include "KButton.h"
#include "KPictureCache.h"
#include "KSliderVol.h"
#include "KTextBox.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
// The name's font, or its condensed face for a name too wide for the box in the plain one:
// same family, size and height, narrower letters.
QFont nameFont(bool condensed)
{
    QFont font(QStringLiteral("Tahoma"), 11);
    if (condensed)
        font.setStretch(QFont::Condensed);
    return font;
}

// Room for "dB" up to the meters at 63, as on the master strip.
const QRect UnitArea(41, 57, 22, 17);
const QString MuteOn = QStringLiteral("Img/MuteOn");
const QString MuteOff = QStringLiteral("Img/MuteOff");
const QString SoloOn = QStringLiteral("Img/SoloOn");
const QString SoloOff = QStringLiteral("Img/SoloOff");

// A lock-mode radio's font and size: three rows above the remove button, each label whole
// within the strip, a longer label taking a smaller font rather than running past the edge.
// Every strip shows the same labels in the same font and style: they are measured once.
struct RadioFit {
    QFont font;
    QSize size;
};

const RadioFit& radioFit(QRadioButton* radio)
{
    static QHash<QString, RadioFit> fits;
    const QString key = radio->text() + QChar(0) + radio->font().key() + QChar(0)
                        + radio->style()->name();
    auto found = fits.constFind(key);
    if (found != fits.cend())
        return *found;
    // Measured on a radio of its own, so that the strip's radio keeps following its strip's font.
    QRadioButton probe(radio->text());
    probe.setStyle(radio->style());
    QFont font = radio->font();
    probe.setFont(font);
    while (probe.sizeHint().width() > KVolumeWdg::Width - 8 && font.pointSize() > 6) {
        font.setPointSize(font.pointSize() - 1);
        probe.setFont(font);
    }
    const QSize hint = probe.sizeHint();
    return *fits.insert(key, {font, QSize(hint.width(), std::min(hint.height(), 17))});
}

// A picture of the strip at the device pixel ratio it is painted at, opaque pictures without
// their alpha channel so that they are copied rather than blended.
QPixmap stripPicture(const QString& name, qreal ratio)
{
    static QHash<QString, QPixmap> pictures;
    const QString key = name + QChar(0) + QString::number(ratio);
    auto found = pictures.constFind(key);
    if (found == pictures.cend())
        found = pictures.insert(
            key, KPictureCache::withoutUnusedAlpha(KPictureCache::pixmap(name, QSize(), ratio)));
    return *found;
}

template <class Handle>
Handle* limitHandle(QWidget* parent, QStyle* style, int x, int y, int height)
{
    auto* handle = new Handle(parent);
    handle->setOrientation(Qt::Vertical);
    handle->setStyle(style);
    handle->setRange(-240, 60);
    handle->setPageStep(1);
    handle->setGeometry(x, y, 4, height);
    return handle;
}
}

KVolumeWdg::KVolumeWdg(QString name, KVirtualUI::KStructVol record, int verticalOrigin,
                       KVirtualUI::VolUIMode mode, KVolumeUI* row, QWidget* parent)
    // Built in the strip container and never moved: each child joins the palette, font and focus
    // chain of the container's window once, at the end. (A strip moved into the container after
    // it was built would take them all again, and one moved out of the window would walk the
    // window's whole focus chain, which makes a large console quadratic to build.)
    : QWidget(parent), m_row(row), m_name(std::move(name)), m_mode(mode), m_origin(verticalOrigin),
      m_held(record)
{
    setFixedSize(Width, Height);
    setAcceptDrops(true);
    // Until it is built, the strip itself takes Tab's focus and hands it to its first control.
    setFocusPolicy(Qt::TabFocus);
    // The strip's background pictures are painted by the strip itself (see paintEvent): the
    // background covers it whole, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void KVolumeWdg::makeMeters()
{
    if (m_meterLeft)
        return;
    // The strip draws its two meters itself (see paintEvent): a level change takes one paint
    // event for the strip rather than one per meter, which counts with a hundred strips playing.
    m_meterLeft = KStripParts::meter(this, 63, 57);
    m_meterRight = KStripParts::meter(this, 74, 57);
    const auto repaint = [this](const QRect&) { repaintMeters(); };
    m_meterLeft->setDrawnByParent(repaint);
    m_meterRight->setDrawnByParent(repaint);
}

KVolumeWdg::~KVolumeWdg()
{
    // A field losing focus while the strip goes must not reach it half-destroyed.
    if (m_parts) {
        m_parts->levelEdit->disconnect(this);
        m_parts->panEdit->disconnect(this);
    }
}

void KVolumeWdg::build()
{
    if (m_parts)
        return;
    m_parts = std::make_unique<Parts>();
    makeParts(*m_parts);
    showName();
    showHeld();
    // The controls take the strip's place in the focus chain, in the order Tab walks them.
    QWidget* previous = this;
    for (QWidget* control : std::as_const(m_parts->focusOrder)) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    setFocusPolicy(Qt::NoFocus);
    // Parts made after the strip was shown show with it now.
    if (isVisible())
        for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!part->testAttribute(Qt::WA_WState_ExplicitShowHide))
                part->show();
}

QWidget* KVolumeWdg::chainFocusAfter(QWidget* previous)
{
    const QList<QWidget*> reached = m_parts ? m_parts->focusOrder : QList<QWidget*>{this};
    for (QWidget* widget : reached) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    return previous;
}

void KVolumeWdg::makeParts(Parts& parts)
{
    using namespace KStripParts;
    const int o = m_origin;
    // The font before the name: the name is measured once, in the font it is shown in.
    parts.nameBox = new KTextBox(86, QString(), this);
    parts.nameBox->setGeometry(2, 2, 86, 17);
    parts.nameBox->setFont(nameFont(false));

    parts.panEdit = valueField(this, QStringLiteral("#ffffff"), 4, 32, 30, 17);
    parts.panEdit->setValidator(new KValidator(parts.panEdit));
    parts.panSlider = new KSlider(Qt::Horizontal, this);
    parts.panSlider->setStyle(KStylePano::shared());
    parts.panSlider->setRange(-100, 100);
    parts.panSlider->setPageStep(1);
    parts.panSlider->setGeometry(38, 32, 45, 17);

    parts.levelEdit = valueField(this, QStringLiteral("#ff9900"), 3, 57, 32, 17);
    auto* levelValidator = new QDoubleValidator(parts.levelEdit);
    levelValidator->setLocale(QLocale::c());
    parts.levelEdit->setValidator(levelValidator);

    parts.fader = new KSliderVol(Qt::Vertical, this);
    parts.fader->setStyle(KStyleVol::shared());
    parts.fader->setRange(-240, 60);
    parts.fader->setPageStep(1);
    parts.fader->setGeometry(38, 77, 20, o);
    parts.focusOrder = {parts.panEdit, parts.panSlider, parts.levelEdit, parts.fader};
    if (m_mode == KVirtualUI::RuleEdit) {
        parts.maxHandle = limitHandle<KSliderMax>(this, KStyleMax::shared(), 55, 77, o);
        parts.minHandle = limitHandle<KSliderMin>(this, KStyleMin::shared(), 37, 77, o);
        parts.focusOrder << parts.maxHandle << parts.minHandle;
    }
    parts.mute = button(this, 2, 77, 33, 31, MuteOn, QStringLiteral("Img/MuteOver"), MuteOff,
                        QStringLiteral("Mute"));
    parts.mute->setCheckable(true);
    parts.solo = button(this, 2, 110, 33, 31, SoloOn, QStringLiteral("Img/SoloOver"), SoloOff,
                        QStringLiteral("Solo"));
    parts.solo->setCheckable(true);
    parts.focusOrder << parts.mute << parts.solo;

    connect(parts.fader, &QSlider::valueChanged, this, &KVolumeWdg::changeVolume,
            Qt::DirectConnection);
    connect(parts.panSlider, &QSlider::valueChanged, this, &KVolumeWdg::newUserPano,
            Qt::DirectConnection);
    connect(parts.panEdit, &QLineEdit::editingFinished, this, &KVolumeWdg::setPano);
    connect(parts.levelEdit, &QLineEdit::editingFinished, this, &KVolumeWdg::setLabel);
    connect(parts.mute, &QPushButton::clicked, this, &KVolumeWdg::changeMute);
    connect(parts.solo, &QPushButton::clicked, this, &KVolumeWdg::changeSolo);
    if (m_mode != KVirtualUI::RuleEdit)
        return;

    const auto hiddenButton = [this](const QString& text, const QString& tip, QRect geometry) {
        auto* fix = new QPushButton(text, this);
        fix->setToolTip(tip);
        fix->setGeometry(geometry);
        fix->hide();
    };
    hiddenButton(QStringLiteral("Max>"), tr("Fixer max"), QRect(20, 40, 35, 20));
    hiddenButton(QStringLiteral("Min>"), tr("Fixer min"), QRect(20, o + 20, 35, 20));
    auto* maxLabel = new QLabel(KLevelText::levelText(m_held.max), this);
    maxLabel->setGeometry(55, 45, 25, 10);
    maxLabel->hide();
    auto* minLabel = new QLabel(KLevelText::levelText(m_held.min), this);
    minLabel->setGeometry(55, o + 25, 25, 10);
    minLabel->hide();

    parts.lockModes = new QButtonGroup(this);
    const QString labels[] = {tr("Libre"), tr("Liée"), tr("Verrouillée")};
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(labels[id], this);
        const RadioFit& fit = radioFit(radio);
        if (fit.font != radio->font())
            radio->setFont(fit.font);
        radio->setGeometry(5, 262 + 15 * id, fit.size.width(), fit.size.height());
        parts.lockModes->addButton(radio, id);
        parts.focusOrder << radio;
        connect(radio, &QRadioButton::clicked, this, &KVolumeWdg::radioButtCheck);
    }

    parts.remove = button(this, 78, 314, 10, 9, QString(), QStringLiteral("Img/CloseOver"),
                          QStringLiteral("Img/CloseOff"), tr("Supprimer l'élément"));
    parts.focusOrder << parts.remove;
    connect(parts.remove, &KButton::isClicked, this, &KVolumeWdg::closeWdg);
    connect(parts.maxHandle, &QSlider::sliderReleased, this, &KVolumeWdg::setMax);
    connect(parts.minHandle, &QSlider::sliderReleased, this, &KVolumeWdg::setMin);
}

void KVolumeWdg::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    build();
    // Tab goes on to the first control, Backtab back to the last one that takes focus.
    QList<QWidget*> controls = m_parts->focusOrder;
    if (event->reason() == Qt::BacktabFocusReason)
        std::reverse(controls.begin(), controls.end());
    for (QWidget* control : std::as_const(controls)) {
        if (control->isVisibleTo(this) && control->isEnabled()
            && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(event->reason());
            return;
        }
    }
}

void KVolumeWdg::changeName(const QString& name)
{
    m_name = name;
    if (m_parts)
        showName();
}

void KVolumeWdg::showName()
{
    // The name stands still on one line: whole in the strip's font when it fits, else whole in
    // the same font's condensed face, else its start and an ellipsis in the strip's font. The
    // tooltip holds it whole.
    KTextBox* box = m_parts->nameBox;
    const int room = box->width() - KTextBox::StillMargin;
    QFont font = nameFont(false);
    QString shown = m_name;
    if (QFontMetrics(font).horizontalAdvance(m_name) > room) {
        if (QFontMetrics(nameFont(true)).horizontalAdvance(m_name) <= room)
            font = nameFont(true);
        else
            shown = QFontMetrics(font).elidedText(m_name, Qt::ElideRight, room);
    }
    if (box->font() != font)
        box->setFont(font);
    box->setText(shown);
    box->setToolTip(m_name);
}

void KVolumeWdg::showHeld()
{
    if (!m_parts)
        return;
    {
        const QSignalBlocker faderBlocker(m_parts->fader);
        const QSignalBlocker panBlocker(m_parts->panSlider);
        m_parts->fader->setValue(m_held.level);
        m_parts->panSlider->setValue(KLevelText::panToSlider(m_held.pan));
    }
    moveHandles();
    m_parts->levelEdit->setText(KLevelText::levelText(m_parts->fader->value()));
    m_parts->panEdit->setText(KLevelText::panText(m_parts->panSlider->value()));
    KStripParts::showChecked(m_parts->mute, m_held.mute, MuteOn, MuteOff);
    KStripParts::showChecked(m_parts->solo, m_held.solo, SoloOn, SoloOff);
    if (m_parts->lockModes)
        m_parts->lockModes->button(m_held.mode)->setChecked(true);
}

void KVolumeWdg::moveHandles()
{
    if (!m_parts)
        return;
    if (m_parts->minHandle)
        m_parts->minHandle->setValue(m_held.min);
    if (m_parts->maxHandle)
        m_parts->maxHandle->setValue(m_held.max);
}

void KVolumeWdg::setJaugeLeft(double value)
{
    makeMeters();
    m_meterLeft->setLevel(int(value));
}

void KVolumeWdg::setJaugeRight(double value)
{
    makeMeters();
    m_meterRight->setLevel(int(value));
}

void KVolumeWdg::setMuteUI(bool on)
{
    m_held.mute = on;
    if (m_parts)
        KStripParts::showChecked(m_parts->mute, on, MuteOn, MuteOff);
}

void KVolumeWdg::setSoloUI(bool on)
{
    m_held.solo = on;
    if (m_parts)
        KStripParts::showChecked(m_parts->solo, on, SoloOn, SoloOff);
}

void KVolumeWdg::showRecord(const KVirtualUI::KStructVol& record)
{
    m_held = record;
    // A lock mode the strip does not offer shows as free; levels and limits within the range.
    if (m_held.mode != 1 && m_held.mode != 2)
        m_held.mode = 0;
    if (m_mode != KVirtualUI::RuleEdit)
        m_held.mode = 0;
    m_held.level = std::clamp(m_held.level, -240, 60);
    m_held.min = std::clamp(m_held.min, -240, 60);
    m_held.max = std::clamp(m_held.max, -240, 60);
    showHeld();
}

void KVolumeWdg::setMute(bool on)
{
    m_row->changeMute(m_name, on);
    setMuteUI(on);
}

void KVolumeWdg::setSolo(bool on)
{
    m_row->changeSolo(m_name, on);
    setSoloUI(on);
}

void KVolumeWdg::zoom()
{
    m_row->zoom(m_name);
}

void KVolumeWdg::fixVisible(bool pinned)
{
    m_row->changeVisible(m_name, pinned);
}

void KVolumeWdg::closeWdg()
{
    m_row->resetWidgets(m_name);
}

void KVolumeWdg::changeVolume(int level)
{
    // The limit handles hold the level the strip sends.
    level = std::max(std::min(level, m_held.max), m_held.min);
    m_held.level = level;
    m_row->changeVolume(m_name, level);
}

void KVolumeWdg::setVolume(int level)
{
    if (level < -240 || level > 60)
        return;
    m_held.level = level;
    if (m_held.mode == 2) {
        m_held.min = m_held.max = level;
        m_row->changeMin(m_name, level);
        m_row->changeMax(m_name, level);
    }
    if (!m_parts)
        return;
    {
        const QSignalBlocker blocker(m_parts->fader);
        m_parts->fader->setValue(level);
    }
    m_parts->levelEdit->setText(KLevelText::levelText(level));
    moveHandles();
}

void KVolumeWdg::setLabel()
{
    if (!m_parts)
        return;
    if (const std::optional<int> level = KStripParts::takeTypedLevel(m_parts->levelEdit,
                                                                     m_parts->fader))
        changeVolume(*level);
}

void KVolumeWdg::setMin()
{
    if (!m_parts || !m_parts->minHandle)
        return;
    m_held.min = m_parts->minHandle->value();
    if (m_held.min > m_held.max) {
        m_parts->maxHandle->setValue(m_held.min);
        setMax();
    }
    if (m_held.min > m_parts->fader->value()) {
        m_parts->fader->setValue(m_held.min);
        m_parts->levelEdit->setText(KLevelText::levelText(m_parts->fader->value()));
    }
    m_row->changeMin(m_name, m_held.min);
}

void KVolumeWdg::setMax()
{
    if (!m_parts || !m_parts->maxHandle)
        return;
    m_held.max = m_parts->maxHandle->value();
    if (m_held.min > m_held.max) {
        m_parts->minHandle->setValue(m_held.max);
        setMin();
    }
    if (m_held.max < m_parts->fader->value()) {
        m_parts->fader->setValue(m_held.max);
        m_parts->levelEdit->setText(KLevelText::levelText(m_parts->fader->value()));
    }
    m_row->changeMax(m_name, m_held.max);
}

void KVolumeWdg::radioButtCheck()
{
    if (!m_parts || !m_parts->lockModes)
        return;
    const int mode = std::max(m_parts->lockModes->checkedId(), 0);
    const int level = m_parts->fader->value();
    m_held.mode = mode;
    m_row->changeStatus(m_name, mode, level);
    if (mode == 2) {
        m_held.min = m_held.max = level;
    } else if (m_held.min == m_held.max) {
        m_held.min = -240;
        m_held.max = 60;
    } else {
        return;
    }
    m_row->changeMin(m_name, m_held.min);
    m_row->changeMax(m_name, m_held.max);
    moveHandles();
}

void KVolumeWdg::resetWdg()
{
    // Free, the whole range, neither muted nor soloed, at 0 dB: reported to the row and shown
    // once the strip is built, without building it.
    if (m_mode == KVirtualUI::RuleEdit) {
        m_held.mode = 0;
        m_row->changeStatus(m_name, 0, m_held.level);
    }
    m_held.min = -240;
    m_held.max = 60;
    m_row->changeMin(m_name, m_held.min);
    m_row->changeMax(m_name, m_held.max);
    changeMute(false);
    changeSolo(false);
    m_held.mute = m_held.solo = false;
    m_held.level = 0;
    m_row->changeVolume(m_name, 0);
    showHeld();
}

void KVolumeWdg::newUserPano(int value)
{
    m_held.pan = value / 100.0;
    if (m_parts)
        m_parts->panEdit->setText(KLevelText::panText(value));
    m_row->setPano(m_name, m_held.pan);
}

void KVolumeWdg::setPano()
{
    if (m_parts)
        newUserPano(KStripParts::takeTypedPan(m_parts->panEdit, m_parts->panSlider));
}

void KVolumeWdg::changeMute(bool on)
{
    m_held.mute = on;
    m_row->changeMute(m_name, on);
    if (on) {
        m_row->changeSolo(m_name, false);
        setSoloUI(false);
    }
}

void KVolumeWdg::changeSolo(bool on)
{
    m_held.solo = on;
    m_row->changeSolo(m_name, on);
    if (on) {
        m_row->changeMute(m_name, false);
        setMuteUI(false);
    }
}

void KVolumeWdg::repaintMeters()
{
    // Any change repaints both meters whole, one rectangle the same on every strip: a tick
    // changes the meters of a hundred strips at once, and rectangles sharing their top and
    // bottom join into one band of the window's repaint region, cheaply, where rectangles of
    // different heights make a region of many bands whose joins cost more than the painting.
    // Once until the strip paints: both meters and their peak lines ask at every tick.
    if (m_metersAsked)
        return;
    m_metersAsked = true;
    // At a fractional display scale the meters' pictures end inside the device pixels at their
    // edges: a pixel more around them, with the background beneath, covers every device pixel
    // they draw.
    const QRect meters = m_meterLeft->geometry() | m_meterRight->geometry();
    const qreal ratio = devicePixelRatioF();
    update(qFuzzyCompare(ratio, std::round(ratio)) ? meters : meters.adjusted(-1, -1, 1, 1));
}

void KVolumeWdg::paintEvent(QPaintEvent* event)
{
    // The strip's background, the pan box, the level box, the level's unit and the meters,
    // beneath every child. The unit is drawn as a label in the strip's font and palette would
    // draw it, without a label widget of its own.
    // Each rectangle on its own: a rectangle clip keeps the pictures' blits plain copies.
    static const QString backgroundName = QStringLiteral("Img/VolumeBG");
    static const QString panBoxName = QStringLiteral("Img/PanoBG");
    static const QString levelBoxName = QStringLiteral("Img/ValueBG");
    static const QString unit = QStringLiteral("dB");
    // A meter tick repaints the meters alone: where both meters cover an area with opaque
    // pictures, the background, boxes and unit beneath are neither looked up nor painted.
    makeMeters();
    m_metersAsked = false;
    const QRect meters = m_meterLeft->geometry() | m_meterRight->geometry();
    const bool metersOpaque = m_meterLeft->paintsOpaque() && m_meterRight->paintsOpaque()
                              && m_meterLeft->geometry().right() + 1 >= m_meterRight->x()
                              && m_meterLeft->y() == m_meterRight->y()
                              && m_meterLeft->height() == m_meterRight->height();
    QPixmap background;
    QPixmap panBox;
    QPixmap levelBox;
    QPainter painter(this);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // A region of one rectangle, as a meter tick's, is the painter's clip already.
    const bool oneArea = event->region().rectCount() == 1;
    for (const QRect& area : event->region()) {
        if (!oneArea)
            painter.setClipRect(area);
        if (!metersOpaque || !meters.contains(area)) {
            if (background.isNull()) {
                background = stripPicture(backgroundName, ratio);
                panBox = stripPicture(panBoxName, ratio);
                levelBox = stripPicture(levelBoxName, ratio);
            }
            const QRect panArea(QPoint(3, 30), panBox.deviceIndependentSize().toSize());
            const QRect levelArea(QPoint(3, 57), levelBox.deviceIndependentSize().toSize());
            painter.drawPixmap(0, 0, background);
            if (area.intersects(panArea))
                painter.drawPixmap(panArea.topLeft(), panBox);
            if (area.intersects(levelArea))
                painter.drawPixmap(levelArea.topLeft(), levelBox);
            if (area.intersects(UnitArea))
                style()->drawItemText(&painter, UnitArea,
                                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                                      palette(), isEnabled(), unit, QPalette::WindowText);
        }
        m_meterLeft->paintInParent(painter, area, ratio);
        m_meterRight->paintInParent(painter, area, ratio);
    }
}

void KVolumeWdg::mousePressEvent(QMouseEvent* event)
{
    if (m_mode != KVirtualUI::RuleEdit || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    build();
    auto* data = new QMimeData;
    data->setData(QStringLiteral("VolumeWdg"), m_name.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(event->position().toPoint());
    if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) == Qt::MoveAction) {
        // A moved strip leaves its column to the next.
        QSizePolicy policy = sizePolicy();
        policy.setRetainSizeWhenHidden(false);
        setSizePolicy(policy);
        hide();
        m_row->layOutStrips();
    } else
        show();
    m_row->endDrop();
}
