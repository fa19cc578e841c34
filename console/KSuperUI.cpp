/*
 * A mixing console that pairs a master strip with a row of element strips and keeps both in step
 * with a KCtrlFile document. Strips report changes through the KVirtualUI methods, which write the
 * document; document signals, wired by activeExternConnections, refresh the row through
 * setChangedVolumes, elementsChanged and resetUI. In LiveMix the row is kept and refilled; in
 * RuleEdit each view change rebuilds it, Up and Down walk the element tree by depth, and drags add
 * or reorder elements in the current rule, with m_modified and a backup deciding whether leaving a
 * rule saves or restores. Rows are replaced through deleteRow and initVolUI.
 */
#include "KSuperUI.h"

#include "KMasterMix.h"
#include "KRubberBand.h"
#include "KSlider.h"
#include "KStripParts.h"
#include "KVolumeUI.h"

#include "KButton.h"
#include "KCtrlFile.h"
#include "KPrompt.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Drags with EltNamesFormat data bring element names and have no source column; the others read
// StripFormat and move a strip from the column where the drag entered.
const QString EltNamesFormat = QStringLiteral("Tovra/eltNames");
const QString StripFormat = QStringLiteral("VolumeWdg");
// Drag markers are measured in strip columns and rows.
constexpr int Column = KVolumeUI::ColumnWidth;
constexpr int MarkerHeight = KVolumeUI::RowHeight;
}

// ---- console

KSuperUI::KSuperUI(KCtrlFile* document, int verticalOrigin, KVirtualUI::VolUIMode mode,
                   QWidget* parent)
    : QWidget(parent), m_document(document), m_origin(verticalOrigin), m_mode(mode)
{
    // Drag events arrive only with drops accepted; dragEnterEvent still refuses them outside
    // RuleEdit.
    setAcceptDrops(true);
    // The first row shows the top-level elements, including ones not playing; without a document
    // it is empty.
    QMap<QString, KStructVol> topRecords;
    if (document)
        topRecords = records(document->getTopElement());

    m_master = new KMasterMix(document, this);
    auto* masterGrid = new QGridLayout;
    masterGrid->setContentsMargins(0, 0, 0, 0);
    masterGrid->setSpacing(0);
    masterGrid->addWidget(m_master, 0, 0, 1, 7);

    m_row = new KVolumeUI(topRecords, false, verticalOrigin, mode, this);
    // Stacked under the master; see updateSliders.
    m_row->stackUnder(m_master);
    m_row->setKCtrlFile(document);
    // Strips added to or removed from the row change the current rule's group.
    connect(m_row, &KVolumeUI::addedElementWidget, this, &KSuperUI::addedWidgetSlot);
    connect(m_row, &KVolumeUI::removedElementWidget, this, &KSuperUI::removedWidgetSlot);

    m_up = new QPushButton(tr("Up"), this);
    // Depth starts at 0, so Up starts disabled; both buttons are hidden in every mode and enter
    // the layout only in RuleEdit, which is why initVolUI inserts the row at index 1 there.
    m_up->setEnabled(false);
    m_up->hide();
    m_down = new QPushButton(tr("Down"), this);
    m_down->hide();
    m_rowBox = new QVBoxLayout;
    m_rowBox->setContentsMargins(0, 0, 0, 0);
    m_rowBox->setSpacing(0);
    if (mode == KVirtualUI::RuleEdit) {
        m_rowBox->addWidget(m_up, 0, Qt::AlignHCenter);
        m_rowBox->addWidget(m_row);
        m_rowBox->addWidget(m_down, 0, Qt::AlignHCenter);
    } else {
        m_rowBox->addWidget(m_row);
    }
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(masterGrid);
    // Extra width goes to the row.
    outer->addLayout(m_rowBox, 1);

    connect(m_up, &QPushButton::released, this, &KSuperUI::moveUp);
    connect(m_down, &QPushButton::released, this, &KSuperUI::moveDown);
    connect(m_master, &KMasterMix::panoValueChanged, this, &KSuperUI::masterPanChanged);
    connect(m_master, &KMasterMix::masterValueChanged, this, &KSuperUI::masterLvlChanged);
    // The master's mute and clear buttons act on every strip through allMute and allClear.
    connect(m_master->muteButton(), &QPushButton::clicked, this, &KSuperUI::allMute);
    connect(m_master->clearButton(), &KButton::isClicked, this, &KSuperUI::allClear);
}

KSuperUI::~KSuperUI()
{
    // Document signals are cut first, so none reaches the console while it comes apart.
    activeExternConnections(false);
    // The strips and the master report to this console while they go (a field losing focus):
    // they go first, while the console is whole.
    delete m_row;
    // Nulled so the slots that check m_row skip the deleted row if reached during the master's
    // deletion.
    m_row = nullptr;
    m_master->disconnect(this);
    delete m_master;
}

// ---- strip records

KVirtualUI::KStructVol KSuperUI::record(const QString& name) const
{
    // Without a document the record keeps its defaults.
    KStructVol r;
    if (!m_document)
        return r;
    // RuleEdit shows the stored default level, LiveMix the current one.
    r.level = m_mode == KVirtualUI::RuleEdit ? m_document->getDefEltLevel(name)
                                             : m_document->getElementLevel(name);
    r.min = m_document->getMinEltLevel(name);
    r.max = m_document->getMaxEltLevel(name);
    // Mode 2 when minimum equals maximum, 1 when the element is under the current rule's
    // equivalence constraint, otherwise left at the record's default.
    if (r.min == r.max)
        r.mode = 2;
    else if (m_document->isUnderEquivConst(name, m_currentRule))
        r.mode = 1;
    r.mute = m_document->getEltMute(name);
    r.solo = m_document->getEltSolo(name);
    r.pan = m_document->getPan(name);
    return r;
}

QMap<QString, KVirtualUI::KStructVol> KSuperUI::records(const QStringList& names) const
{
    // Keyed by name, so the map is ordered by name and a repeated name keeps one record.
    QMap<QString, KStructVol> result;
    for (const QString& name : names)
        result.insert(name, record(name));
    return result;
}

QStringList KSuperUI::playing(const QStringList& names) const
{
    QStringList result;
    if (!m_document)
        return result;
    // Keeps only names the document reports as playing, in the given order.
    for (const QString& name : names)
        if (m_document->isPlay(name))
            result << name;
    return result;
}

// ---- KVirtualUI

void KSuperUI::changeVolume(const QString& name, int level)
{
    if (!m_document)
        return;
    // setEltLevel reports nothing, so that path counts as accepted.
    bool accepted = true;
    if (m_mode == KVirtualUI::RuleEdit) {
        // RuleEdit moves through the document's level rules and marks the rule modified when they
        // accept.
        accepted = m_document->setElementLevel(name, level, TMS_ALL_BUT_MOVED, true);
        if (accepted)
            markModified();
    } else {
        // LiveMix goes through the rules only when m_rulesMix is set, and tells listeners of any
        // accepted change.
        if (m_rulesMix)
            accepted = m_document->setElementLevel(name, level, TMS_PLAYING_BUT_MOVED, false);
        else
            m_document->setEltLevel(name, level);
        if (accepted)
            emit changedMix();
    }
    // A refused move springs back to the level the document kept.
    if (!accepted)
        setVolume(name, m_document->getElementLevel(name));
}

void KSuperUI::setVolume(const QString& name, int level)
{
    if (m_row)
        m_row->setVolume(name, level);
}

QMap<QString, KVirtualUI::KStructVol> KSuperUI::getGroupInfos(const QString& group)
{
    return m_document ? records(m_document->getSubElt(group)) : QMap<QString, KStructVol>();
}

void KSuperUI::changeStatus(const QString& name, int lockMode, double)
{
    if (!m_document)
        return;
    // Current levels are stored as defaults before the constraint membership changes.
    saveDefaultLevels();
    // Lock mode 1 joins the current rule's equivalence constraint, 0 and 2 leave it; other values
    // only save and mark modified, and the third argument is ignored.
    if (lockMode == 1)
        m_document->addToEquivConst(name, m_currentRule);
    else if (lockMode == 0 || lockMode == 2)
        m_document->removeFromEquivConst(name, m_currentRule);
    markModified();
}

void KSuperUI::changeMin(const QString& name, int level)
{
    if (!m_document)
        return;
    m_document->setEltMinLevel(name, level);
    markModified();
}

void KSuperUI::changeMax(const QString& name, int level)
{
    if (!m_document)
        return;
    m_document->setEltMaxLevel(name, level);
    markModified();
}

void KSuperUI::changeMute(const QString& name, bool on)
{
    if (!m_document)
        return;
    m_document->setEltMute(name, on);
    // While m_bulkMute is set, the row refresh and master state are left to allMute.
    if (m_bulkMute)
        return;
    if (m_row)
        m_row->updateMuteSolo();
    // Unmuting any strip while all are muted clears the master mute and reports -1; a mute that
    // leaves every strip muted shows the master muted and reports the master fader value.
    if (!on && m_allMuted) {
        showMasterMute(false);
        emit mutedState(-1.0);
    } else if (on && !m_allMuted && m_row && m_row->isAllMute()) {
        showMasterMute(true);
        emit mutedState(m_master->fader()->value());
    }
}

void KSuperUI::changeSolo(const QString& name, bool on)
{
    if (!m_document)
        return;
    m_document->setEltSolo(name, on);
    if (m_row)
        m_row->updateMuteSolo();
}

void KSuperUI::changeVisible(const QString& name, bool pinned)
{
    // Pinned names stay shown when Up or Down change depth; pinning a name twice adds it twice,
    // and unpinning removes one copy.
    if (pinned)
        m_pinned << name;
    else
        m_pinned.removeOne(name);
}

void KSuperUI::changeName(const QString& oldName, const QString& newName)
{
    if (m_row)
        m_row->changeName(oldName, newName);
    markModified();
}

void KSuperUI::setPano(const QString& name, double pan)
{
    if (!m_document)
        return;
    m_document->setPan(name, pan);
    // Only LiveMix announces pan changes as a mix change.
    if (m_mode == KVirtualUI::LiveMix)
        emit changedMix();
}

void KSuperUI::endDrop()
{
    m_dragging = false;
    // Markers are hidden, not deleted, and reused by the next drag; clearing m_dragging lets the
    // next drag record a new entry column.
    if (m_sourceMarker)
        m_sourceMarker->hide();
    if (m_dropMarker)
        m_dropMarker->hide();
}

// ---- public operations

void KSuperUI::setKCtrlFile(KCtrlFile* document)
{
    // Leaves the console without a row until initVolUI or resetUI runs; the master is rebound only
    // to a different, non-null document, and the connections are not rewired.
    deleteRow();
    if (document && document != m_document)
        m_master->setKCtrlFile(document);
    m_document = document;
    m_depthList = document ? document->getTopElement() : QStringList();
}

void KSuperUI::activeExternConnections(bool on)
{
    if (!m_document)
        return;
    KCtrlFile* doc = m_document;
    if (!on) {
        // Turning off cuts every document-to-console connection and the console's own drop link.
        disconnect(doc, nullptr, this, nullptr);
        disconnect(this, &KSuperUI::needsSelectItem, this, &KSuperUI::selectItem);
        return;
    }
    // UniqueConnection lets this run again without doubling any connection.
    const auto unique = Qt::UniqueConnection;
    if (m_mode == KVirtualUI::LiveMix) {
        connect(doc, &KCtrlFile::eltStatusChanged, this, &KSuperUI::selectItem,
                Qt::ConnectionType(Qt::DirectConnection | unique));
    } else {
        // In RuleEdit a drop reaches selectItem queued, from the event loop once dropEvent has
        // returned; LiveMix instead follows the document's status changes directly.
        connect(this, &KSuperUI::needsSelectItem, this, &KSuperUI::selectItem,
                Qt::ConnectionType(Qt::QueuedConnection | unique));
    }
    // Level changes are handled directly, while the document emits them.
    connect(doc, &KCtrlFile::levelChanged, this, &KSuperUI::setChangedVolumes,
            Qt::ConnectionType(Qt::DirectConnection | unique));
    connect(doc, &KCtrlFile::renamedElement, this, &KSuperUI::changeName, unique);
    connect(doc, &KCtrlFile::removedElement, this, &KSuperUI::elementsChanged, unique);
    connect(doc, &KCtrlFile::modifiedElement, this, &KSuperUI::elementsChanged, unique);
    connect(doc, &KCtrlFile::removedEltFromGroup, this, &KSuperUI::elementsChanged, unique);
    connect(doc, &KCtrlFile::addedGroup, this, &KSuperUI::resetUI, unique);
    connect(doc, &KCtrlFile::addedTrack, this, &KSuperUI::resetUI, unique);
    connect(doc, &KCtrlFile::reloaded, this, &KSuperUI::resetUI, unique);
    connect(doc, &KCtrlFile::editAnnounced, this, &KSuperUI::editAnnounced, unique);
    if (m_mode == KVirtualUI::RuleEdit)
        emit needsSwitchToLAstRule();
}

int KSuperUI::getActiveElementsNb() const
{
    return m_document ? m_document->getGroupEltCount(m_currentRule) : 0;
}

bool KSuperUI::isFix(const QString& name) const
{
    return m_pinned.contains(name);
}

void KSuperUI::updateMasterInfo(double pan, int level)
{
    m_master->applyMasterValues(pan, level);
}

// ---- what is shown

void KSuperUI::setLevel(int depth)
{
    // Shows only playing elements at that depth; an empty depth falls back to every track at
    // shallower depths, so depth 3 empty gives the tracks of depths 0, 1 and 2. m_depth and the Up
    // and Down buttons are not changed.
    if (!m_document)
        return;
    m_depthList = m_document->getEltsInNthDepth(depth);
    if (m_depthList.isEmpty()) {
        for (int d = 0; d < depth; ++d)
            for (const QString& name : m_document->getEltsInNthDepth(d))
                if (m_document->isTrack(name))
                    m_depthList << name;
    }
    initVolUI(playing(m_depthList));
}

void KSuperUI::moveUp()
{
    // At the top nothing changes: the depth never goes below 0.
    if (m_depth <= 0)
        return;
    // Going up leaves a depth below, so Down is enabled.
    m_down->setEnabled(true);
    --m_depth;
    m_up->setEnabled(m_depth > 0);
    if (!m_document)
        return;
    m_depthList = m_document->getEltsInNthDepth(m_depth);
    // Pinned names are appended after that depth's elements, once each.
    for (const QString& name : std::as_const(m_pinned))
        if (!m_depthList.contains(name))
            m_depthList << name;
    initVolUI(playing(m_depthList));
}

void KSuperUI::moveDown()
{
    const int treeDepth = m_document ? m_document->getTreeDepth() : 0;
    // Depths run from 0 to treeDepth - 1: with treeDepth 3, depth 1 moves to 2 and disables Down.
    // Without a document treeDepth is 0 and this returns, so the document is used below only when
    // present.
    if (m_depth + 1 >= treeDepth)
        return;
    m_up->setEnabled(true);
    ++m_depth;
    m_down->setEnabled(m_depth + 1 < treeDepth);
    m_depthList = m_document->getEltsInNthDepth(m_depth);
    for (const QString& name : std::as_const(m_pinned))
        if (!m_depthList.contains(name))
            m_depthList << name;
    initVolUI(playing(m_depthList));
}

void KSuperUI::elementsChanged()
{
    // While the document is announcing an edit, the reset waits for editAnnounced, which runs it
    // once and clears the flag.
    if (m_document && m_document->announcing())
        m_resetAfterEdit = true;
    else
        resetUI();
}

void KSuperUI::editAnnounced()
{
    if (std::exchange(m_resetAfterEdit, false))
        resetUI();
}

void KSuperUI::resetUI()
{
    deleteRow();
    // Any open rule is dropped; rule slots set m_currentRule again after this call.
    m_currentRule.clear();
    delete m_sourceMarker;
    m_sourceMarker = nullptr;
    delete m_dropMarker;
    m_dropMarker = nullptr;
    m_dragging = false;
    if (m_document) {
        // The depth is clamped into the tree and then climbs to the nearest non-empty level: depth
        // 4 in a 3-level tree becomes 2, and 1 if depth 2 is empty.
        m_depth = std::clamp(m_depth, 0, std::max(m_document->getTreeDepth() - 1, 0));
        m_depthList = m_document->getEltsInNthDepth(m_depth);
        while (m_depthList.isEmpty() && m_depth > 0) {
            --m_depth;
            m_depthList = m_document->getEltsInNthDepth(m_depth);
        }
        m_up->setEnabled(m_depth > 0);
        // The playing set is taken before solo and mute are reset.
        const QStringList shown = playing(m_depthList);
        m_document->resetSoloMute();
        // The row was deleted above, so even LiveMix rebuilds it here.
        initVolUI(shown);
    } else {
        m_depthList.clear();
        initVolUI({});
    }
    // A reset leaves nothing to save.
    m_modified = false;
}

void KSuperUI::deleteRow()
{
    if (!m_row)
        return;
    // Hidden and out of the layout at once, so the new row takes its place before the old one is
    // gone.
    m_row->hide();
    m_rowBox->removeWidget(m_row);
    // The row may be the sender of the signal being handled: delete it once that returns.
    m_row->deleteLater();
    m_row = nullptr;
}

void KSuperUI::initVolUI(const QStringList& names)
{
    // The live console keeps its row: another level or mix mostly shows the same elements, and
    // rebuilding hundreds of strips would hold the window for a long moment.
    if (m_mode == KVirtualUI::LiveMix && m_row) {
        m_row->showRecords(records(names));
        return;
    }
    // RuleEdit, or LiveMix with no row: rebuild from scratch.
    deleteRow();
    QMap<QString, KStructVol> shown;
    if (m_document) {
        shown = records(names);
        // One run of the engine for the whole rule: a switch per member would copy the project
        // and walk the mix once per member.
        if (m_mode == KVirtualUI::RuleEdit)
            m_document->playForRuleEditing(names);
    }
    m_row = new KVolumeUI(shown, false, m_origin, m_mode, this);
    // Painted before the master: see updateSliders.
    m_row->stackUnder(m_master);
    m_row->setKCtrlFile(m_document);
    m_row->setPixmapPath(m_pixmapSuffix);
    // Index 1 in RuleEdit puts the row between Up and Down.
    m_rowBox->insertWidget(m_mode == KVirtualUI::RuleEdit ? 1 : 0, m_row);
    m_row->show();
    // Direct connections run the rule-group slots while the row is still emitting.
    connect(m_row, &KVolumeUI::addedElementWidget, this, &KSuperUI::addedWidgetSlot,
            Qt::DirectConnection);
    connect(m_row, &KVolumeUI::removedElementWidget, this, &KSuperUI::removedWidgetSlot,
            Qt::DirectConnection);
}

void KSuperUI::selectItem(QStringList names)
{
    if (!m_document || !m_row)
        return;
    if (m_mode == KVirtualUI::LiveMix) {
        // LiveMix switches only names at the shown depth; an empty result does nothing.
        QStringList kept;
        for (const QString& name : std::as_const(names))
            if (m_depthList.contains(name))
                kept << name;
        if (!kept.isEmpty())
            m_row->switchWidgets(records(kept), false, 0, -1);
        return;
    }
    // Drops are checked again here: the signal may come from elsewhere than this console's drop.
    const QStringList dropped = droppedNames(names.join(u'|'));
    if (dropped.isEmpty())
        return;
    markModified();
    // The strips are placed from the last drop's entry and drop positions, with m_entryX -1 for
    // names.
    m_row->switchWidgets(records(dropped), true, m_entryX, m_dropX);
}

void KSuperUI::setChangedVolumes(QStringList names)
{
    if (!m_document)
        return;
    for (const QString& name : std::as_const(names)) {
        // Each named strip is set to the document's level; in RuleEdit that level also becomes the
        // default, unless isUnderEquivConst reports the element for an empty rule name.
        setVolume(name, m_document->getElementLevel(name));
        if (m_mode == KVirtualUI::RuleEdit && !m_document->isUnderEquivConst(name, QString()))
            m_document->setDefEltLevel(name, m_document->getElementLevel(name));
    }
}

void KSuperUI::updateSliders(QMap<QString, QList<double>> meters, double left, double right)
{
    // The strips first, from left to right, the master's meters last: the window's repaint
    // region then grows by rectangles added to the right of its last one, which Qt appends
    // cheaply; the master's rows of other heights first would split that region into bands
    // and make every strip's rectangle a full region join. The window paints, and adds what it
    // painted to the region it shows, in the order its children stack: the row stacks under
    // the master, and the master's meters repaint their whole height, one fixed rectangle each
    // rather than rows that change at every tick.
    if (m_row)
        m_row->setJauge(meters);
    // Meter values are truncated to int.
    m_master->meterLeft()->setLevel(int(left));
    m_master->meterRight()->setLevel(int(right));
}

void KSuperUI::showMasterMute(bool on)
{
    // Changes only the flag and the button picture; no signal is sent.
    m_allMuted = on;
    KStripParts::showChecked(m_master->muteButton(), on, QStringLiteral("Img/MuteOn"),
                             QStringLiteral("Img/MuteOff"));
}

void KSuperUI::allMute(bool on)
{
    showMasterMute(on);
    // mutedState carries the master fader value when muting and -1 when not.
    emit mutedState(on ? double(m_master->fader()->value()) : -1.0);
    if (!m_row)
        return;
    // The strips' reports only set the document; the row is refreshed once afterwards.
    m_bulkMute = true;
    m_row->setAllMute(on);
    m_bulkMute = false;
    m_row->updateMuteSolo();
}

void KSuperUI::allClear()
{
    // Clearing the strips also shows the master unmuted and reports -1.
    if (m_row)
        m_row->clearAll();
    showMasterMute(false);
    emit mutedState(-1.0);
}

void KSuperUI::addedWidgetSlot(const QString& name)
{
    if (!m_document)
        return;
    // Each strip added to the row joins the current rule's group.
    m_document->addToRuleGroup(name, m_currentRule);
    markModified();
}

void KSuperUI::removedWidgetSlot(const QString& name, int count)
{
    if (m_document)
        m_document->removeFromRuleGroup(name, m_currentRule);
    // A count of 0 from the row stops the player.
    markModified();
    if (count == 0)
        emit mustStopPlayer();
}

// ---- rules

void KSuperUI::markModified()
{
    // Outside RuleEdit there is nothing to save, so the flag stays as it is.
    if (m_mode == KVirtualUI::RuleEdit)
        m_modified = true;
}

void KSuperUI::saveDefaultLevels()
{
    if (!m_document)
        return;
    QStringList collected;
    // Collects the members of every constraint named with the equivalence prefix and of the
    // current rule, each once, and stores their current levels as defaults.
    for (const QString& name : m_document->getConstNames())
        if (name.startsWith(KObjFile::EquivConstPrefix))
            collected << m_document->getSubElt(name);
    if (!m_currentRule.isEmpty())
        collected << m_document->getSubElt(m_currentRule);
    collected.removeDuplicates();
    for (const QString& name : std::as_const(collected))
        m_document->setDefEltLevel(name, m_document->getElementLevel(name));
}

void KSuperUI::newRule_slot(const QString& rule, const QString& comment)
{
    if (!m_document || rule.isEmpty())
        return;
    // Only a new name or an existing rule group may be edited as a rule: never a track or an
    // ordinary group.
    if (m_document->contains(rule)
        && !(rule.startsWith(KObjFile::RuleGroupPrefix) && m_document->isGroup(rule)))
        return;
    // Order matters: stop the player, settle the old rule, reset statuses and take the backup that
    // a later No restores, then create the group and its constraint; resetUI clears m_currentRule,
    // so the rule is set after it and the row rebuilt from the rule's members.
    emit mustStopPlayer();
    checkSaveForModidf();
    m_document->resetEltsStatus();
    m_document->ActiveBackup();
    m_document->createRuleGroup(rule, QStringList(), comment);
    m_document->createEquivConst(rule);
    resetUI();
    m_currentRule = rule;
    initVolUI(m_document->getSubElt(rule));
}

void KSuperUI::switchRule_slot(QString rule)
{
    // Asking for the rule already open does nothing, keeping its unsaved changes.
    if (rule == m_currentRule)
        return;
    emit mustStopPlayer();
    checkSaveForModidf();
    if (m_document) {
        m_document->resetEltsStatus();
        m_document->ActiveBackup();
    }
    resetUI();
    // Set after resetUI, which clears it.
    m_currentRule = rule;
    if (m_document)
        initVolUI(m_document->getSubElt(rule));
}

void KSuperUI::removeRule_slot(const QString& rule)
{
    emit mustStopPlayer();
    if (m_document) {
        // Statuses are reset only when the removed rule is the open one; the rule closes either
        // way.
        if (rule == m_currentRule)
            m_document->resetEltsStatus();
        m_document->removeConstraint(rule);
        m_document->removeEquivConst(rule);
        m_document->ActiveBackup();
    }
    m_modified = false;
    m_currentRule.clear();
    resetUI();
}

void KSuperUI::renameRule_slot(const QString&, const QString&)
{
}

void KSuperUI::saveRule_slot()
{
    saveDefaultLevels();
    // The backup now holds the saved state, so a later No restores to it.
    if (m_document)
        m_document->ActiveBackup();
    m_modified = false;
}

void KSuperUI::checkSaveForModidf()
{
    if (m_modified && m_mode == KVirtualUI::RuleEdit && m_document) {
        // No is the default; Yes saves, No restores the last backup, the rule list is asked to
        // update either way, and the flag is cleared even when nothing was asked.
        const auto answer = KPrompt::warning(this, tr("Enregistrement des modifications"),
                                             tr("Voulez-vous enregistrer les modifications ?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            saveRule_slot();
        else
            m_document->RestoreBackup();
        emit needsRuleListUpdate();
    }
    m_modified = false;
}

// ---- drag and drop

QStringList KSuperUI::droppedNames(const QString& text) const
{
    QStringList names;
    if (!m_document)
        return names;
    // These are prefixes: any name starting with one is dropped, as are unknown names, repeats and
    // empty parts, so A|A||B gives A and B when both exist.
    const QString reserved[] = {KObjFile::UnvisibleGrpName, KObjFile::ImportAudioGrpName,
                                KObjFile::DefaultCsttName,  KObjFile::NotMutePrefix,
                                KObjFile::EquivConstPrefix, KObjFile::RuleGroupPrefix};
    QSet<QString> seen;
    for (const QString& name : text.split(u'|', Qt::SkipEmptyParts)) {
        if (seen.contains(name) || !m_document->contains(name))
            continue;
        if (std::any_of(std::begin(reserved), std::end(reserved),
                        [&](const QString& prefix) { return name.startsWith(prefix); }))
            continue;
        seen.insert(name);
        names << name;
    }
    return names;
}

void KSuperUI::dragEnterEvent(QDragEnterEvent* event)
{
    const int scroll = m_row ? m_row->horizontalScroll() : 0;
    const int x = event->position().toPoint().x();
    const int count = m_row ? m_row->getNbElt() : 0;
    const bool names = !event->mimeData()->data(EltNamesFormat).isEmpty();
    // The entry column is taken on the first enter of a drag and kept until endDrop.
    if (!m_dragging) {
        m_dragging = true;
        m_entryX = x;
    }
    // Columns count from the row's scrolled start: x + scroll of 2.5 columns is column 2.
    const int entryColumn = (m_entryX + scroll) / Column;
    // Markers span every strip plus one free column; their x, y, w and h pick the part painted.
    const QSize markerSize((count + 1) * Column, MarkerHeight);
    if (!names) {
        if (!m_sourceMarker)
            m_sourceMarker = new KRubberBand(QRubberBand::Line, QColor(100, 100, 100, 100), this);
        m_sourceMarker->resize(markerSize);
        m_sourceMarker->x = entryColumn * Column - scroll;
        m_sourceMarker->y = 0;
        m_sourceMarker->w = Column;
        m_sourceMarker->h = MarkerHeight;
        m_sourceMarker->show();
        m_sourceMarker->update();
    }
    if (!m_dropMarker)
        m_dropMarker = new KRubberBand(QRubberBand::Line, QColor(204, 0, 0, 128), this);
    m_dropMarker->resize(markerSize);
    // A drop past the last strip lands just after it.
    const int target = std::min((x + scroll) / Column, count);
    m_dropMarker->y = 0;
    m_dropMarker->h = MarkerHeight;
    // A strip dropped on its own column or the next would not move, so the marker covers the
    // source column; otherwise a 3 px line marks the target's left edge.
    if (!names && (target == entryColumn || target == entryColumn + 1)) {
        m_dropMarker->x = entryColumn * Column - scroll;
        m_dropMarker->w = Column;
    } else {
        m_dropMarker->x = target * Column - scroll;
        m_dropMarker->w = 3;
    }
    m_dropMarker->show();
    m_dropMarker->update();
    // Only RuleEdit takes drops.
    if (m_mode == KVirtualUI::RuleEdit)
        event->acceptProposedAction();
    else
        event->ignore();
}

void KSuperUI::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    if (m_mode == KVirtualUI::RuleEdit)
        event->acceptProposedAction();
}

void KSuperUI::dragLeaveEvent(QDragLeaveEvent*)
{
    // A drag that leaves without dropping must not leave its entry column for the next one.
    endDrop();
}

void KSuperUI::dropEvent(QDropEvent* event)
{
    const int scroll = m_row ? m_row->horizontalScroll() : 0;
    const int x = event->position().toPoint().x();
    // The position is kept before endDrop; selectItem reads it later.
    m_dropX = x;
    endDrop();
    QString text = QString::fromUtf8(event->mimeData()->data(EltNamesFormat));
    if (!text.isEmpty()) {
        // Named elements have no source column.
        m_entryX = -1;
    } else {
        text = QString::fromUtf8(event->mimeData()->data(StripFormat));
        // A strip moved right is placed one column earlier: from column 1 to column 4 gives a drop
        // x in column 3.
        if ((x + scroll) / Column > (m_entryX + scroll) / Column)
            m_dropX = x - Column;
    }
    if (text.isEmpty())
        return;
    const QStringList names = droppedNames(text);
    if (names.isEmpty())
        return;
    // Without an open rule the names are handed on through dropWithoutRule; otherwise they reach
    // selectItem.
    if (m_currentRule.isEmpty())
        emit dropWithoutRule(names);
    else
        emit needsSelectItem(names);
    event->acceptProposedAction();
}
