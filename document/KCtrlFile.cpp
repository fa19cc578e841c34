/*
 * Wraps the project object with checked edits, undo points, a player and change signals for the
 * views. Each edit that can break the play rules records the project first (an edit record, or
 * else a full clone), applies the base-class edit, then asks the solver. On a refusal it shows a
 * box and restores the recording. Accepted edits are announced through announceEdit, so nested
 * announcements end in a single editAnnounced. Project reads and writes that playback threads
 * share are taken under KProjectLock, and edits that free elements stop playback first.
 */
#include "KCtrlFile.h"

#include <system_error>
#include <utility>

#include <QSet>

#include "EngineText.h"
#include "KEditRecord.h"
#include "KFile.h"
#include "KFilePlayer.h"
#include "KMix.h"
#include "KMixFile.h"
#include "KPlayer.h"
#include "KPrompt.h"
#include "KSolver.h"

using EngineText::key;

KCtrlFile::KCtrlFile(QWidget* parent) : m_parent(parent)
{
}

// Listeners are told before anything is freed; the pending asynchronous checkpoint release is
// waited for so its thread ends before the object does.
KCtrlFile::~KCtrlFile()
{
    emit destroyKFile();
    dropRecord();
    releaseCheckpoint();
    if (m_releasing.valid())
        m_releasing.wait();
    if (m_backup)
        _freeZark(m_backup);
    delete m_player;
}

void KCtrlFile::aboutToReplaceProject()
{
    // A record names elements of the project that goes.
    dropRecord();
    emit destroyKFile();
}

void KCtrlFile::projectLoaded()
{
    setPlayerFunctions();
    emit reloaded();
}

KPlayerFunctions* KCtrlFile::getPlayerFunctions()
{
    // The player is made on first request when no project load has made one yet.
    if (!m_player)
        setPlayerFunctions();
    return m_player;
}

void KCtrlFile::setPlayerFunctions()
{
    // The old player is deleted before playerFuncChanged carries the new pointer, so receivers
    // must take the new one from the signal.
    delete m_player;
    m_player = new KFilePlayer;
    emit playerFuncChanged(m_player);
}

// --- Checkpoint and backup ----------------------------------------------------------------------

void KCtrlFile::releaseCheckpoint()
{
    if (!m_checkpoint)
        return;
    // At most one release runs at a time: the previous future is waited for before a new one
    // replaces it.
    if (m_releasing.valid())
        m_releasing.wait();
    // The checkpoint is this document's alone: no other thread holds a pointer into it.
    _KFile* released = std::exchange(m_checkpoint, nullptr);
    try {
        // Freeing a large clone is moved off the GUI thread; if no thread can be started, the
        // clone is freed here instead.
        m_releasing = std::async(std::launch::async, [released] { _freeZark(released); });
    } catch (const std::system_error&) {
        _freeZark(released);
    }
}

bool KCtrlFile::copyElts()
{
    dropRecord();
    releaseCheckpoint();
    // The playback threads may write statuses meanwhile: the copy is taken under the project lock.
    const KProjectLock lock;
    // A null result, from no project or a failed clone, leaves no checkpoint and makes the call
    // return false.
    m_checkpoint = getKFile() ? KFile_clone(getKFile()) : nullptr;
    return m_checkpoint != nullptr;
}

bool KCtrlFile::recordElts()
{
    dropRecord();
    releaseCheckpoint();
    {
        // The statuses kept are those the playback threads leave under the lock.
        const KProjectLock lock;
        m_record = KEditRecord_begin(getKFile());
    }
    // An edit record is preferred; only when the engine cannot begin one does a full clone of the
    // project serve as the undo point.
    return m_record || copyElts();
}

void KCtrlFile::dropRecord()
{
    if (!m_record)
        return;
    const KProjectLock lock;
    KEditRecord_free(std::exchange(m_record, nullptr));
}

bool KCtrlFile::resetElts()
{
    // The record is taken out first, so a later dropRecord finds nothing and the undo cannot run
    // twice.
    if (m_record) {
        KEditRecord* record = std::exchange(m_record, nullptr);
        // Only an edit beyond what a record takes back (a track added) leaves it uncovering: the
        // edit then stays, and the caller's refusal is told on the error output.
        if (!undoRecordedEdit(record))
            qWarning("KCtrlFile: the refused edit could not be taken back");
        emit reloaded();
        return true;
    }
    if (!m_checkpoint)
        return false;
    // Ownership of the clone passes to replaceProject, so the member is cleared before the call
    // and never freed here.
    _KFile* restored = m_checkpoint;
    m_checkpoint = nullptr;
    replaceProject(restored);
    emit reloaded();
    return true;
}

void KCtrlFile::ActiveBackup()
{
    // One backup at a time: an older one is freed before the new clone is taken.
    ClearBackup();
    const KProjectLock lock;
    m_backup = getKFile() ? KFile_clone(getKFile()) : nullptr;
}

bool KCtrlFile::RestoreBackup()
{
    if (!m_backup)
        return false;
    // As with the checkpoint, the clone is handed to replaceProject and the backup slot is
    // emptied.
    _KFile* restored = m_backup;
    m_backup = nullptr;
    replaceProject(restored);
    emit reloaded();
    return true;
}

void KCtrlFile::ClearBackup()
{
    if (m_backup)
        _freeZark(m_backup);
    m_backup = nullptr;
}

// --- Checked edits ------------------------------------------------------------------------------

QString KCtrlFile::getMsgTitle(EActCnst act)
{
    switch (act) {
    case ActCreateGroup:
        return tr("Création d'un groupe");
    case ActCreateExclu:
        return tr("Création d'une exclusion");
    case ActCreateImply:
        return tr("Création d'une implication");
    case ActModifyGroup:
        return tr("Modification d'un groupe");
    case ActRemoveGroup:
        return tr("Suppression d'un groupe");
    case ActRemoveConstraint:
        return tr("Suppression d'une contrainte");
    case ActRemoveElement:
    case ActRemoveEltFromGroup:
        return tr("Suppresion d'un élément");
    case ActLoadProject:
        return tr("Chargement d'un fichier Projet Tovra");
    case ActCreateNotMute:
        return tr("Création d'un élément toujours allumé");
    default:
        return QString();
    }
}

QString KCtrlFile::getWarningMsg(EActCnst act)
{
    switch (act) {
    case ActCreateGroup:
        return tr(
            "La création de ce groupe implique que certaines pistes ne pourront être écoutées "
            "à la lecture du fichier Tovra.");
    case ActCreateExclu:
    case ActCreateImply:
        return tr("La création de cette contrainte implique que certaines pistes ne pourront être "
                  "écoutées à la lecture du fichier Tovra.");
    case ActModifyGroup:
        return tr("La modification de ce groupe implique que certaines pistes ne pourront être "
                  "écoutées à la lecture du fichier Tovra.");
    case ActRemoveGroup:
        return tr(
            "Malgré la suppression de ce groupe, certaines pistes ne pourront être écoutées à "
            "la lecture du fichier Tovra.");
    case ActRemoveConstraint:
        return tr("Malgré la suppression de cette contrainte, certaines pistes ne pourront être "
                  "écoutées à la lecture du fichier Tovra.");
    case ActRemoveElement:
    case ActRemoveEltFromGroup:
        return tr(
            "Malgré la suppression de cet element, certaines pistes ne pourront être écoutées "
            "à la lecture du fichier Tovra.");
    case ActLoadProject:
        return tr(
            "L'organisation des contraintes du fichier projet implique que certaines pistes ne "
            "pourront être écoutées à la lecture du fichier Tovra.");
    case ActCreateNotMute:
        return tr("La création de cette contrainte imlique que\n")
               + tr("certaines pistes ne pourront jamais être écoutées");
    default:
        return QString();
    }
}

QString KCtrlFile::getErrorMsg(EActCnst act)
{
    switch (act) {
    case ActCreateGroup:
        return tr("Impossible de créer le groupe : des contraintes déjà existantes sont "
                  "contradictoires avec ce nouveau groupe !");
    case ActCreateExclu:
    case ActCreateImply:
        return tr("Impossible de créer la contrainte : des contraintes déjà existantes sont "
                  "contradictoires avec cette nouvelle contrainte !");
    case ActModifyGroup:
        return tr("Impossible de modifier le groupe : des contraintes déjà existantes sont "
                  "contradictoires avec les modifications sur ce groupe !");
    case ActRemoveGroup:
        return tr("Impossible de supprimer le groupe : des contraintes sont contradictoires");
    case ActRemoveConstraint:
        return tr(
            "Impossible de supprimer cette contrainte : des contraintes sont contradictoires");
    case ActRemoveElement:
    case ActRemoveEltFromGroup:
        return tr("Impossible de supprimer cette élément : des contraintes sont contradictoires");
    case ActLoadProject:
        return tr("Impossible de charger ce fichier projet : des contraintes sont contradictoires");
    case ActCreateNotMute:
        return tr("Impossible de créer cette contrainte :\n")
               + tr("Aucune piste ne peut être allumée en respectant les contraintes.");
    default:
        return QString();
    }
}

bool KCtrlFile::checkConstt(EActCnst act)
{
    m_refusalExplained = false;
    // A result of 2 means a contradiction; it is also the result when there is no project or the
    // solver throws, so those cases are refused.
    int result = 2;
    try {
        if (getKFile())
            result = checkConstraintsWF(getKFile(), notOrphanCanPlay,
                                        notOrphanTracksNbr(getKFile()));
    } catch (...) {
        // A solver that throws has not shown the project sound: refused like a contradiction.
        result = 2;
    }
    if (result == 0)
        return true;
    if (result == 1) {
        // For result 1, the user may keep the edit with Ignore; Abort is the default button and
        // any answer but Ignore falls through to the refusal.
        if (KPrompt::warning(m_parent, getMsgTitle(act), getWarningMsg(act),
                             QMessageBox::Ignore | QMessageBox::Abort, QMessageBox::Abort)
            == QMessageBox::Ignore)
            return true;
    } else {
        KPrompt::critical(m_parent, getMsgTitle(act), getErrorMsg(act), QMessageBox::Ok);
    }
    // The flag lets callers see that a box already explained this refusal; the project is then
    // restored from the record or checkpoint.
    m_refusalExplained = true;
    resetElts();
    return false;
}

// The playback threads read elements without holding anything of the document's: an edit that
// frees elements ends playback first.
static void stopPlaybackBeforeFreeing()
{
    if (so_isPlay())
        so_stop();
}

template <typename Edit> bool KCtrlFile::checkedEdit(EActCnst act, Edit edit)
{
    // Both flags start cleared on each edit, so they describe only this one.
    m_reloadAnnounced = false;
    m_refusalExplained = false;
    recordElts();
    // An edit the base class rejects is undone without any message box.
    if (!edit()) {
        resetElts();
        return false;
    }
    const bool kept = checkConstt(act);
    // After acceptance this drops the undo point so the edit stays; after a refusal resetElts has
    // already taken it, and this does nothing.
    dropRecord();
    return kept;
}

template <typename Edit> QString KCtrlFile::checkedRule(EActCnst act, Edit edit)
{
    QString name;
    // An empty name from the edit counts as failure; the name is written through the reference, so
    // the created name comes back only when the rules accept it.
    return checkedEdit(act, [&] { return !(name = edit()).isEmpty(); }) ? name : QString();
}

template <typename Emits> void KCtrlFile::announceEdit(Emits emits)
{
    // A slot may make another edit meanwhile: the views learn of both after the outer one.
    ++m_announcing;
    emits();
    if (--m_announcing == 0)
        emit editAnnounced();
}

// Announces a group just made: the group, then its members (their place and colour follow it)
// and the groups they left, as one edit.
void KCtrlFile::announceNewGroup(const QString& name, const QStringList& members,
                                 const QStringList& formerParents)
{
    announceEdit([&] {
        emit addedGroup(name);
        // A member that no longer exists after the edit is skipped rather than announced.
        for (const QString& member : members)
            if (contains(member))
                emit modifiedElement(member);
        for (const QString& parent : formerParents)
            if (!parent.isEmpty() && contains(parent))
                emit modifiedElement(parent);
    });
}

bool KCtrlFile::createGroup(const QString& name, const QStringList& members, int min, int max)
{
    if (!checkedEdit(ActCreateGroup,
                     [&] { return KObjFile::createGroup(name, members, min, max); }))
        return false;
    announceNewGroup(name, members, {});
    return true;
}

bool KCtrlFile::createGroupWithRemovingElements(const QString& name, const QStringList& members,
                                                int min, int max)
{
    // The former parents must be read before the edit, because afterwards each member's parent is
    // the new group.
    QStringList formerParents;
    for (const QString& member : members)
        formerParents << getParent(member);
    if (!checkedEdit(ActCreateGroup, [&] {
            return KObjFile::createGroupWithRemovingElements(name, members, min, max);
        }))
        return false;
    announceNewGroup(name, members, formerParents);
    return true;
}

QString KCtrlFile::createExclu(const QStringList& members, const QString& comment)
{
    const QString name = checkedRule(ActCreateExclu,
                                     [&] { return KObjFile::createExclu(members, comment); });
    if (!name.isEmpty())
        emit addedConstraint(name, Exclusion);
    return name;
}

QString KCtrlFile::createImply(const QString& implying, const QStringList& implied,
                               const QString& comment)
{
    const QString name = checkedRule(
        ActCreateImply, [&] { return KObjFile::createImply(implying, implied, comment); });
    if (!name.isEmpty())
        emit addedConstraint(name, Implication);
    return name;
}

QString KCtrlFile::createEquiv(const QString& name, const QStringList& members,
                               const QString& comment)
{
    // An older equivalence of that name is deleted first.
    if (contains(name))
        stopPlaybackBeforeFreeing();
    const QString created = checkedRule(
        ActCreateEquiv, [&] { return KObjFile::createEquiv(name, members, comment); });
    if (!created.isEmpty())
        emit addedConstraint(created, Equivalence);
    return created;
}

bool KCtrlFile::setGroupMinMaxPlay(const QString& group, int min, int max)
{
    if (!checkedEdit(ActModifyGroup, [&] { return KObjFile::setGroupMinMaxPlay(group, min, max); }))
        return false;
    emit modifiedElement(group);
    return true;
}

bool KCtrlFile::addEltInGroup(const QString& group, const QString& element)
{
    // One checkpoint for the whole edit: a refusal at either step restores the project as the
    // user left it.
    m_reloadAnnounced = false;
    m_refusalExplained = false;
    recordElts();
    bool opened = false;
    // A group whose maximum is 0 would refuse any playing member, so its maximum is first raised
    // to 1 with its minimum kept.
    if (isGroup(group) && getGroupMaxPlay(group) == 0) {
        if (!KObjFile::setGroupMinMaxPlay(group, getGroupMinPlay(group), 1)) {
            resetElts();
            return false;
        }
        // A refusal here has already restored the project and shown its box, so the function only
        // returns.
        if (!checkConstt(ActModifyGroup))
            return false;
        opened = true;
    }
    if (!KObjFile::addEltInGroup(group, element)) {
        resetElts();
        return false;
    }
    // Refusing this second step restores the single record, which takes back the group opening as
    // well.
    if (!checkConstt(ActModifyGroup))
        return false;
    dropRecord();
    // Told once the whole edit stays: a refusal of the second step reloads the project instead.
    announceEdit([&] {
        if (opened)
            emit modifiedElement(group);
        emit modifiedElement(element);
    });
    return true;
}

bool KCtrlFile::moveEltToGroup(const QString& element, const QString& group)
{
    // The parent is read before the edit, so the announcement can name the group the element left.
    const QString parent = getParent(element);
    // Moving an element into the group that already holds it is a success with no edit and no
    // signals.
    if (parent == group)
        return true;
    bool opened = false;
    if (!checkedEdit(ActModifyGroup, [&] {
            // An element without a parent skips the removal and is only added to the group.
            if (!parent.isEmpty() && !KObjFile::removeEltFromGroup(parent, element))
                return false;
            // A group that lets no member play is opened to one playing member.
            if (isGroup(group) && getGroupMaxPlay(group) == 0) {
                if (!KObjFile::setGroupMinMaxPlay(group, getGroupMinPlay(group), 1))
                    return false;
                opened = true;
            }
            return KObjFile::addEltInGroup(group, element);
        }))
        return false;
    announceEdit([&] {
        if (!parent.isEmpty()) {
            emit modifiedElement(parent);
            emit removedEltFromGroup(element);
        }
        if (opened)
            emit modifiedElement(group);
        emit modifiedElement(element);
    });
    return true;
}

bool KCtrlFile::removeGroup(const QString& group)
{
    // Removing a group may free its elements, so playback is stopped even if the solver later
    // refuses the edit.
    stopPlaybackBeforeFreeing();
    return checkedEdit(ActRemoveGroup, [&] { return KObjFile::removeGroup(group); });
}

bool KCtrlFile::removeConstraint(const QString& rule)
{
    stopPlaybackBeforeFreeing();
    return checkedEdit(ActRemoveConstraint, [&] { return KObjFile::removeConstraint(rule); });
}

// What removing `name` may delete or change: the element and what goes with it (a group's
// members and member groups, a rule's members), and the rules and groups that hold any of them.
static QStringList removalReach(const KObjFile& document, const QString& name)
{
    // Breadth-first over the names: going grows as member groups are found, and seen keeps each
    // name once in the result.
    QStringList going{name};
    QStringList holders;
    QSet<QString> seen{name};
    auto add = [&seen](QStringList& to, const QStringList& names) {
        for (const QString& n : names)
            if (!seen.contains(n)) {
                seen.insert(n);
                to.append(n);
            }
    };
    // A name whose constraint type is Exclusion or below reaches only its members, with no walk
    // down parents or implications.
    if (document.getConstraintType(name) <= KObjFile::Exclusion) {
        add(holders, document.getSubElt(name));
        return going + holders;
    }
    // The list of what goes grows as the member groups are walked down.
    for (qsizetype i = 0; i < going.size(); ++i) {
        const QString n = going[i];
        add(holders, document.getAllParents(n));
        add(holders, document.getAllImplies(n));
        if (document.isGroup(n))
            add(going, document.getSubElt(n));
    }
    return going + holders;
}

bool KCtrlFile::removeElement(const QString& name)
{
    stopPlaybackBeforeFreeing();
    // The reach must be taken before the removal, while the names and their relations still exist.
    const QStringList reach = removalReach(*this, name);
    if (!checkedEdit(ActRemoveElement, [&] { return KObjFile::removeElement(name); }))
        return false;
    announceEdit([&] {
        // A reached name that is gone is announced as removed; one that is still there, such as a
        // holder rule, as modified.
        for (const QString& n : reach)
            if (!contains(n))
                emit removedElement(n);
        for (const QString& n : reach)
            if (contains(n))
                emit modifiedElement(n);
    });
    // The views that reread the whole project on a reload still do; the element models already
    // followed the signals above.
    m_reloadAnnounced = true;
    emit reloaded();
    m_reloadAnnounced = false;
    return true;
}

bool KCtrlFile::removeEltFromGroup(const QString& group, const QString& element)
{
    if (!checkedEdit(ActRemoveEltFromGroup,
                     [&] { return KObjFile::removeEltFromGroup(group, element); }))
        return false;
    announceEdit([&] {
        emit modifiedElement(group);
        emit removedEltFromGroup(element);
    });
    return true;
}

bool KCtrlFile::setEltNotMute(const QString& element, bool on)
{
    // Clearing deletes the rule.
    if (!on)
        stopPlaybackBeforeFreeing();
    // The rule is a hidden element named with the prefix and the element, and whether it existed
    // is read before the switch.
    const QString rule = NotMutePrefix + element;
    const bool had = contains(rule);
    if (!checkedEdit(ActCreateNotMute, [&] { return KObjFile::setEltNotMute(element, on); }))
        return false;
    // The switch made or deleted a hidden rule: the lists gain or lose its row.
    if (on && !had)
        emit addedConstraint(rule, OtherConst);
    else if (!on && had)
        announceEdit([&] { emit removedElement(rule); });
    return true;
}

bool KCtrlFile::checkedEdits(EActCnst act, const std::function<bool()>& edits,
                             const QStringList& reach)
{
    // The steps may free elements (an always-on rule cleared, members moved): playback ends first.
    stopPlaybackBeforeFreeing();
    // Each name once, in the order given: a group's members all name the same former parent.
    QStringList named;
    // Each name is kept once, in first-seen order; existed records which names were present before
    // the edit, to tell removal from change.
    QSet<QString> seen;
    QSet<QString> existed;
    for (const QString& name : reach)
        if (!seen.contains(name)) {
            seen.insert(name);
            named.append(name);
            if (contains(name))
                existed.insert(name);
        }
    if (!checkedEdit(act, edits))
        return false;
    // With no names to announce, the views learn of the edit only through a plain reload, without
    // the announced flag.
    if (named.isEmpty()) {
        emit reloaded();
        return true;
    }
    announceEdit([&] {
        for (const QString& name : named)
            if (existed.contains(name) && !contains(name))
                emit removedElement(name);
        for (const QString& name : named)
            if (contains(name))
                emit modifiedElement(name);
    });
    // The views that reread the whole project on a reload still do; the element models already
    // followed the signals above.
    m_reloadAnnounced = true;
    emit reloaded();
    m_reloadAnnounced = false;
    return true;
}

// --- Loading ------------------------------------------------------------------------------------

bool KCtrlFile::loadFromXmlObj(KXml* description)
{
    if (!KObjFile::loadFromXmlObj(description))
        return false;
    // Every successful load replaces the player and then tells the views to reread.
    projectLoaded();
    return true;
}

bool KCtrlFile::loadTovraFile(const QString& path)
{
    if (!KObjFile::loadTovraFile(path))
        return false;
    projectLoaded();
    return true;
}

// --- Operations announced by a signal -----------------------------------------------------------

bool KCtrlFile::renameElt(const QString& oldName, const QString& newName)
{
    if (!KObjFile::renameElt(oldName, newName))
        return false;
    emit renamedElement(oldName, newName);
    return true;
}

bool KCtrlFile::setElementOnTop(const QString& name)
{
    if (!KObjFile::setElementOnTop(name))
        return false;
    emit modifiedElement(name);
    return true;
}

bool KCtrlFile::improvize()
{
    if (!KObjFile::improvize())
        return false;
    emit reloaded();
    return true;
}

bool KCtrlFile::setCurrentMix(const QString& name)
{
    if (!KObjFile::setCurrentMix(name))
        return false;
    emit mixChanged();
    return true;
}

bool KCtrlFile::setKmixAsCurrent(KMix* mix)
{
    if (!KObjFile::setKmixAsCurrent(mix))
        return false;
    emit reloaded();
    return true;
}

bool KCtrlFile::removeMix(const QString& name)
{
    if (!KObjFile::removeMix(name))
        return false;
    emit mixRemoved(name);
    return true;
}

bool KCtrlFile::renameMix(const QString& oldName, const QString& newName)
{
    if (!KObjFile::renameMix(oldName, newName))
        return false;
    emit renamedMix(oldName, newName);
    return true;
}

bool KCtrlFile::setMixAsDefault(const QString& name)
{
    const KProjectLock lock;
    // The engine's result must be positive; zero or below, like no project, means the mix did not
    // become default.
    if (!getKFile() || setSlctAsDef(getKFile(), key(name).constData()) <= 0)
        return false;
    emit newDefaultMix(name);
    return true;
}

bool KCtrlFile::saveCurrentMix(const QString& name)
{
    // Both are read before saving, so the signals fire only for a mix that is new or newly made
    // default.
    const bool wasDefault = getDefaultMixName() == name;
    const bool existed = getMixNames().contains(name);
    if (!KObjFile::saveCurrentMix(name))
        return false;
    if (!existed)
        emit mixAdded(name);
    if (!wasDefault && getDefaultMixName() == name)
        emit newDefaultMix(name);
    return true;
}

bool KCtrlFile::saveCurrentSlctToMix(const QString& name)
{
    const KProjectLock lock;
    // An existing mix gets the current selection written into it; any other name is saved as a new
    // mix.
    if (isMix(name))
        return k_saveCurrentSlctToMix(getKFile(), key(name).constData()) == 1;
    return saveCurrentMix(name);
}

bool KCtrlFile::saveCurrentLevelsToMix(const QString& name)
{
    const KProjectLock lock;
    // A name the engine does not find as a mix fails without any write.
    KMix* mix = getKFile() ? findASlct(getKFile(), key(name).constData()) : nullptr;
    return mix && k_setCurrentLevelsInMix(getKFile(), mix) == 1;
}

QString KCtrlFile::addTrack(const QString& name, const QString& path, const KStreamFormat* format)
{
    const QString added = KObjFile::addTrack(name, path, format);
    if (!added.isEmpty())
        emit addedTrack(added);
    return added;
}

void KCtrlFile::setEltSolo(const QString& name, bool solo)
{
    const KProjectLock lock;
    if (getKFile())
        k_setSolo(getKFile(), key(name).constData(), solo ? 1 : 0);
}

void KCtrlFile::setEltMute(const QString& name, bool mute)
{
    const KProjectLock lock;
    if (getKFile())
        k_setMute(getKFile(), key(name).constData(), mute ? 1 : 0);
}

bool KCtrlFile::getEltSolo(const QString& name) const
{
    return getKFile() && k_isSolo(getKFile(), key(name).constData()) != 0;
}

bool KCtrlFile::getEltMute(const QString& name) const
{
    return getKFile() && k_isMute(getKFile(), key(name).constData()) != 0;
}

void KCtrlFile::resetSoloMute()
{
    const KProjectLock lock;
    if (getKFile())
        k_resetSoloMute(getKFile());
}

bool KCtrlFile::isAProject() const
{
    return getKFile() && k_isAProject(getKFile()) != 0;
}

void KCtrlFile::setMixPan(const QString& mix, double pan)
{
    KObjFile::setMixPan(mix, pan);
}

void KCtrlFile::setMixLevel(const QString& mix, int level)
{
    KObjFile::setMixLevel(mix, level);
}

void KCtrlFile::setMasterLvl(int level)
{
    KObjFile::setMasterLvl(level);
}

void KCtrlFile::setMasterPan(double pan)
{
    KObjFile::setMasterPan(pan);
}

bool KCtrlFile::setVisibleToExport(const QString& name, bool visible)
{
    return KObjFile::setVisibleToExport(name, visible);
}

bool KCtrlFile::initPlaying(const QString& mix)
{
    // An empty name keeps the current mix; a name that cannot be made current stops before the
    // statuses are set.
    if (!mix.isEmpty() && !setCurrentMix(mix))
        return false;
    // Both the statuses and the levels must initialise with a result of at least 1.
    return getKFile() && initializeStatus(getKFile()) >= 1 && initializeLevel(getKFile()) >= 1;
}

bool KCtrlFile::setElementLevel(const QString& name, int level, TypeMixSolver type, bool outOfMix)
{
    if (!getKFile())
        return false;
    // The engine returns the names whose levels moved, as a list this function frees after copying
    // the names.
    GSList* moved = moveLevelParams(getKFile(), key(name).constData(), level, type,
                                    outOfMix ? 1 : 0);
    if (!moved)
        return false;
    QStringList names;
    for (GSList* node = moved; node; node = node->next)
        names.append(EngineText::fromEngine(static_cast<const char*>(node->data)));
    g_slist_free(moved);
    // A list holding only the name while the level stayed elsewhere is a refusal, not a move.
    if (names.size() == 1 && getElementLevel(name) != qMin(level, 60))
        return false;
    emit levelChanged(names);
    return true;
}

// --- Play status --------------------------------------------------------------------------------

void KCtrlFile::announceLevelRules()
{
    // Only a non-empty list of names whose levels the volume rules moved is announced.
    const QStringList moved = checkVolConst();
    if (!moved.isEmpty())
        emit levelChanged(moved);
}

QStringList KCtrlFile::setEltStatus(const QString& name, bool play, bool rules)
{
    return announceStatusChanges(KObjFile::setEltStatus(name, play, rules), rules);
}

QStringList KCtrlFile::setEltsStatus(const QStringList& names, bool play, bool rules)
{
    return announceStatusChanges(KObjFile::setElementsStatus(names, play, rules), rules);
}

QStringList KCtrlFile::playForRuleEditing(const QStringList& names)
{
    return announceStatusChanges(KObjFile::playElementsAndFirstMembers(names), false);
}

QStringList KCtrlFile::announceStatusChanges(const QStringList& changed, bool rules)
{
    for (const QString& element : changed) {
        // An element left silent loses solo and mute, so a later start does not bring back a stale
        // solo.
        if (!isPlay(element)) {
            setEltSolo(element, false);
            setEltMute(element, false);
        }
    }
    // No change means no status signal and no level pass.
    if (changed.isEmpty())
        return changed;
    emit eltStatusChanged(changed);
    if (rules)
        announceLevelRules();
    return changed;
}

QStringList KCtrlFile::setEltStatus(const QString& name)
{
    // Uses the status elementPlays gives for the name, with the rules applied.
    return setEltStatus(name, elementPlays(name), true);
}

QStringList KCtrlFile::setEltStatus(const QString& name, bool play)
{
    return setEltStatus(name, play, true);
}

QStringList KCtrlFile::setEltsStatus(bool play, bool rules)
{
    // All solos and mutes are cleared before every track's status is set; the gathered list is
    // emitted even when empty.
    resetSoloMute();
    const QStringList gathered = setTracksStatus(play, rules);
    emit eltStatusChanged(gathered);
    announceLevelRules();
    return gathered;
}

QStringList KCtrlFile::setEltsStatus(bool play)
{
    return setEltsStatus(play, true);
}

void KCtrlFile::resetEltsStatus()
{
    // Every element is announced, because the reset may touch any of them.
    resetElementsStatus();
    emit eltStatusChanged(getAllElements());
}

// --- Distributable export -----------------------------------------------------------------------

bool KCtrlFile::getExportToStereo(const QString& track) const
{
    const auto choice = m_exportToStereo.constFind(track);
    if (choice != m_exportToStereo.constEnd())
        return choice.value();
    // Without a stored choice, a two-channel track exports as stereo, and a mono track, like any
    // other count, does not.
    return getTrackChannels(track) == 2;
}

void KCtrlFile::setExportToStereo(const QString& track, bool stereo)
{
    m_exportToStereo.insert(track, stereo);
}

bool KCtrlFile::exportToTovraFile(const QString& path, KStreamFormat* format,
                                  KObjProgress* progress, KObjFile::EDefMix policy)
{
    QHash<QString, int> channels;
    // Per-track channel counts are passed only when the format leaves channels at 0; choices
    // stored for names that are no longer tracks are left out.
    if (format && format->channels == 0)
        for (auto it = m_exportToStereo.constBegin(); it != m_exportToStereo.constEnd(); ++it)
            if (isTrack(it.key()))
                channels.insert(it.key(), it.value() ? 2 : 1);
    const bool written = KObjFile::exportToTovraFile(path, format, progress, policy, channels);
    // The views reread the project after an export, whether or not the file was written.
    emit reloaded();
    return written;
}
