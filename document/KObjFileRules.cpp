// Groups, rules and play status of the document: the structure tree's groups, the hidden rule
// elements and reserved groups, and switching elements under the rules.
#include "KObjFile.h"

#include <QSet>

#include <algorithm>
#include <vector>

#include "EngineText.h"
#include "KFile.h"
#include "KPlayer.h"
#include "KMixSolver.h"
#include "KSolver.h"

using EngineText::fromEngine;
using EngineText::key;

// The names of a solver list (which point into the model); the list itself is freed.
static QStringList takeSolverList(GSList* list)
{
    QStringList names;
    for (GSList* node = list; node; node = node->next)
        names.append(fromEngine(static_cast<const char*>(node->data)));
    // g_slist_free frees only the nodes; the strings they point to stay in the model.
    g_slist_free(list);
    return names;
}

// --- Queries ------------------------------------------------------------------------------------

int KObjFile::getGroupMinPlay(const QString& group) const
{
    // The engine's group data holds {min, max}; index 0 is the minimum. A missing document or
    // group gives -1.
    const int* bounds = m_file ? giveGrpDatas(m_file, key(group).constData()) : nullptr;
    return bounds ? bounds[0] : -1;
}

int KObjFile::getGroupMaxPlay(const QString& group) const
{
    const int* bounds = m_file ? giveGrpDatas(m_file, key(group).constData()) : nullptr;
    // Index 1 of the same block is the maximum; -1 when it is missing.
    return bounds ? bounds[1] : -1;
}

KObjFile::EConst KObjFile::getConstraintType(const QString& name) const
{
    const KElement* elt = element(name);
    // Only hidden group elements can be rules; a visible element or any other type is OtherConst.
    if (!elt || elt->visible || elt->type != KELT_GROUP)
        return OtherConst;
    const KGroupData* data = static_cast<const KGroupData*>(elt->data);
    if (data && data->kind == KCONST_IMPLY)
        return Implication;
    // An exclusion is recognised by its automatic name plus bounds {0, 1}, exactly what
    // createExclu builds. A hidden {0, 1} group under another name stays OtherConst.
    if (name.startsWith(DefaultCsttName) && getGroupMinPlay(name) == 0
        && getGroupMaxPlay(name) == 1)
        return Exclusion;
    return OtherConst;
}

bool KObjFile::isConstraint(const QString& name) const
{
    // Relies on the declaration order of EConst: every value before Equivalence counts as a
    // constraint.
    return getConstraintType(name) < Equivalence;
}

QStringList KObjFile::contraintNames() const
{
    if (!m_file)
        return {};
    int count = 0;
    // The engine's names of every hidden element, not only rules.
    const char** names = unVisibleEltsName(m_file, &count);
    return EngineText::takeNames(names, count);
}

QStringList KObjFile::rulesNames() const
{
    QStringList rules;
    for (const QString& name : contraintNames())
        if (name.left(16) == RuleGroupPrefix)
            rules.append(name);
    return rules;
}

QString KObjFile::getImplying(const QString& rule) const
{
    // The :: prefix calls the engine's function of the same name rather than this member.
    return m_file ? fromEngine(::getImplying(m_file, key(rule).constData())) : QString();
}

QStringList KObjFile::getAllImplies(const QString& name) const
{
    // The element's own list of the implications naming it, not a walk over every rule: a removal
    // asks this for each element it takes away.
    const KElement* elt = element(name);
    if (!elt)
        return {};
    std::vector<const KElement*> rules;
    // impliedBy may also hold elements that are not implication rules; only hidden groups of the
    // implication kind are kept.
    for (const GList* l = elt->impliedBy.head; l; l = l->next) {
        const KElement* rule = static_cast<const KElement*>(l->data);
        const KGroupData* data = rule->type == KELT_GROUP
                                     ? static_cast<const KGroupData*>(rule->data)
                                     : nullptr;
        if (!rule->visible && data && data->kind == KCONST_IMPLY)
            rules.push_back(rule);
    }
    // In creation order, as the project lists its rules.
    std::sort(rules.begin(), rules.end(),
              [](const KElement* a, const KElement* b) { return a->createdRank < b->createdRank; });
    QStringList implies;
    for (const KElement* rule : rules)
        implies.append(fromEngine(rule->name));
    return implies;
}

bool KObjFile::isNotMute(const QString& name) const
{
    // An element's always-on rule is the element named NotMutePrefix followed by the element's
    // name.
    return contains(NotMutePrefix + name);
}

bool KObjFile::elementPlays(const QString& name) const
{
    // The mixer's fades write statuses while the project plays.
    const KProjectLock lock;
    return m_file && isPlaying(m_file, key(name).constData()) == 1;
}

QString KObjFile::nextConstraintName() const
{
    // The next free name derived from DefaultCsttName, the same base that getConstraintType checks
    // for exclusions.
    return getNewEltName(DefaultCsttName);
}

// --- Structure ----------------------------------------------------------------------------------

// A hidden kind-10 group {0, 1} of that name, unless one exists.
static void createHiddenGroup(KObjFile& document, const QString& name)
{
    const KProjectLock lock;
    // An existing element of that name is kept as it is, whatever it is.
    if (document.contains(name) || !document.getKFile())
        return;
    // The group is hidden only when the engine created it; on failure nothing is hidden.
    if (createElt(document.getKFile(), KCONST_GROUP, EngineText::key(name).constData(),
                  createDataGrp(0, 1))
        > 0)
        document.hide(name);
}

void KObjFile::createImportGroup()
{
    createHiddenGroup(*this, ImportAudioGrpName);
}

void KObjFile::createUnvisibleGroup()
{
    createHiddenGroup(*this, UnvisibleGrpName);
}

bool KObjFile::createGroup(const QString& name, const QStringList& members, int min, int max)
{
    const KProjectLock lock;
    // An existing name would give two elements one table key.
    if (!m_file || name.isEmpty() || contains(name))
        return false;
    const int n = members.size();
    // Bounds are clamped to the member count. With 3 members, min 1 and max 2 give {1, 2}. Max -1
    // or max 5 gives a maximum of 3. Min -1 gives 0, and min 5 gives 3.
    const int maximum = (max >= 0 && n >= max) ? qMax(min, max) : n;
    const int minimum = min < 0 ? 0 : qMin(min, n);
    if (createElt(m_file, KCONST_GROUP, key(name).constData(), createDataGrp(minimum, maximum))
        <= 0)
        return false;
    // Every member is tried; a member that could not be attached makes the result false.
    bool all = true;
    for (const QString& member : members)
        all = addEltInGroup(name, member) && all;
    return all;
}

bool KObjFile::createGroupWithRemovingElements(const QString& name, const QStringList& members,
                                               int min, int max)
{
    // Each member first leaves its current parent; failures there are ignored, and createGroup
    // decides the result.
    for (const QString& member : members) {
        const QString parent = getParent(member);
        if (!parent.isEmpty())
            removeEltFromGroup(parent, member);
    }
    return createGroup(name, members, min, max);
}

bool KObjFile::addEltInGroup(const QString& group, const QString& element)
{
    const KProjectLock lock;
    // Refused when the element is already a parent of the group, which would make the group
    // contain its own parent.
    if (!contains(group) || !contains(element) || isParent(element, group))
        return false;
    if (addSubElt(m_file, key(group).constData(), key(element).constData()) <= 0)
        return false;
    // Joining any other group takes an imported element out of the hidden import group and makes
    // it visible again.
    if (group != ImportAudioGrpName && isParent(ImportAudioGrpName, element)) {
        removeEltFromGroup(ImportAudioGrpName, element);
        show(element);
    }
    const QByteArray groupKey = key(group);
    // A track, or an element still white, takes the colour of a visible group it joins; hidden
    // rule groups leave colours alone.
    if ((isTrack(element) || getEltColor(element) == QColor(Qt::white))
        && isVisible(m_file, groupKey.constData()))
        setEltColor(element, getEltColor(group), true);
    return true;
}

bool KObjFile::removeEltFromGroup(const QString& group, const QString& element)
{
    const KProjectLock lock;
    if (!m_file)
        return false;
    // An empty group name stands for the import group.
    const QString from = group.isEmpty() ? ImportAudioGrpName : group;
    if (delSubElt(m_file, key(from).constData(), key(element).constData()) < 1)
        return false;
    const QByteArray elementKey = key(element);
    // The engine has already detached the element here, so hasVisibleParent counts only the groups
    // left.
    if (from != ImportAudioGrpName && isTrack(element) && isVisible(m_file, key(from).constData())
        && hasVisibleParent(m_file, elementKey.constData()) == 0) {
        // A track that leaves its last visible group goes back to the hidden import group.
        createImportGroup();
        addEltInGroup(ImportAudioGrpName, element);
        hide(element);
        setEltColor(element, QColor(Qt::white), false);
    }
    return true;
}

bool KObjFile::setElementOnTop(const QString& name)
{
    const KProjectLock lock;
    if (!m_file)
        return false;
    const QString parent = getParent(name);
    // The import group itself is never treated as imported, even if it appears as its own parent.
    const bool imported = isParent(ImportAudioGrpName, name) && name != ImportAudioGrpName;
    // An element with no parent and outside the import group is already on top; true without
    // changes.
    if (!imported && parent.isEmpty())
        return true;
    if (!parent.isEmpty() && !removeEltFromGroup(parent, name))
        return false;
    // Leaving the import group only succeeds for elements that were in it; those are made visible.
    if (delSubElt(m_file, key(ImportAudioGrpName).constData(), key(name).constData()) > 0)
        show(name);
    return true;
}

bool KObjFile::setGroupMinMaxPlay(const QString& group, int min, int max)
{
    const KProjectLock lock;
    KElement* elt = element(group);
    if (!elt || elt->type != KELT_GROUP)
        return false;
    KGroupData* data = static_cast<KGroupData*>(elt->data);
    // Only kinds with a {min, max} block: an implication's data is another element's name.
    if (!data || !data->kindData
        || (data->kind != KCONST_GROUP && data->kind != KCONST_ALL && data->kind != KCONST_ONE))
        return false;
    int* bounds = static_cast<int*>(data->kindData);
    // The block is written in place, so the engine sees the new bounds on its next use of the
    // group.
    bounds[0] = min;
    bounds[1] = max;
    return true;
}

bool KObjFile::removeConstraint(const QString& rule)
{
    const KProjectLock lock;
    if (!contains(rule))
        return false;
    // The implying element is kept out of the loop, since the engine links it to the rule itself,
    // unless it is also a direct member.
    const QString implying = getImplying(rule);
    for (const QString& member : getSubElt(rule)) {
        if (member == implying && !isFather(rule, member))
            continue;
        // The first failed removal stops the loop and returns false; members removed before it
        // stay removed.
        if (!removeEltFromGroup(rule, member))
            return false;
    }
    // The rule element itself is deleted only after all its members are detached.
    return deleteElt(m_file, key(rule).constData()) > 0;
}

bool KObjFile::removeFromAllParents(const QString& name)
{
    const KProjectLock lock;
    if (name.isEmpty())
        return false;
    // The parent list is built once before the loop, so removing parents does not disturb the
    // iteration.
    for (const QString& parent : getAllParents(name)) {
        // Automatic rules and the element's always-on rule mean nothing without it: deleted whole.
        const bool whole = parent.startsWith(DefaultCsttName) || parent == NotMutePrefix + name;
        if (!(whole ? removeConstraint(parent) : removeEltFromGroup(parent, name)))
            return true;
    }
    // An implication whose implying element leaves would point at nothing: deleted whole.
    for (const QString& rule : getAllImplies(name))
        if (!removeConstraint(rule))
            return true;
    return true;
}

// removeGroup's walk: `seen` holds the groups already on the way down, so a cycle from a damaged
// file ends, and a member group that another visible group also holds is only unlinked.
static bool removeGroupRec(KObjFile& document, const QString& group, QSet<QString>& seen)
{
    if (seen.contains(group))
        return false;
    seen.insert(group);
    for (const QString& member : document.getSubElt(group)) {
        bool ok;
        if (document.isGroup(member)) {
            // The count includes the group being removed when it is visible. More than one means
            // another visible group still holds the member.
            int visibleParents = 0;
            for (const QString& parent : document.getAllParents(member))
                if (isVisible(document.getKFile(), EngineText::key(parent).constData()))
                    ++visibleParents;
            ok = visibleParents > 1 ? document.removeEltFromGroup(group, member)
                                    : removeGroupRec(document, member, seen);
        } else {
            ok = document.removeFromAllParents(member);
        }
        if (!ok)
            return false;
    }
    // The group leaves its own parents before the mixes and the element table lose it.
    document.removeFromAllParents(group);
    // A result of 0 from the mix cleanup stops before the element is deleted.
    if (removeEltFromAllMix(document.getKFile(), EngineText::key(group).constData()) == 0)
        return false;
    return deleteElt(document.getKFile(), EngineText::key(group).constData()) > 0;
}

bool KObjFile::removeGroup(const QString& group)
{
    const KProjectLock lock;
    if (!isGroup(group))
        return false;
    // A fresh set for each call, so an earlier removal does not mark groups as seen.
    QSet<QString> seen;
    return removeGroupRec(*this, group, seen);
}

bool KObjFile::removeElement(const QString& name)
{
    const KProjectLock lock;
    if (!contains(name))
        return false;
    // In EConst order, implications and exclusions are rules and are removed with their member
    // links.
    if (getConstraintType(name) <= Exclusion)
        return removeConstraint(name);
    if (isGroup(name))
        return removeGroup(name);
    // The track is detached from groups and rules first; only the removal of the track decides the
    // result.
    removeFromAllParents(name);
    return removeTrack(m_file, key(name).constData()) > 0;
}

// --- Rules --------------------------------------------------------------------------------------

// Names the rule, hides it, stores the comment and attaches every member; the name when all
// members were attached.
static QString finishRule(KObjFile& document, const QString& name, const QStringList& members,
                          const QString& comment)
{
    // Hidden before the members are attached, so the rule is never visible with members.
    document.hide(name);
    if (!comment.isEmpty())
        setEltComment(document.getKFile(), EngineText::key(name).constData(),
                      EngineText::key(comment).constData());
    int attached = 0;
    for (const QString& member : members)
        if (addSubElt(document.getKFile(), EngineText::key(name).constData(),
                      EngineText::key(member).constData())
            > 0)
            ++attached;
    // The rule is kept even when some members failed; only the returned name reports the failure.
    return attached == members.size() ? name : QString();
}

QString KObjFile::createExclu(const QStringList& members, const QString& comment)
{
    const KProjectLock lock;
    if (!m_file)
        return QString();
    // The automatic name and bounds {0, 1} are what getConstraintType later reads as an exclusion.
    const QString name = nextConstraintName();
    if (createElt(m_file, KCONST_GROUP, key(name).constData(), createDataGrp(0, 1)) <= 0)
        return QString();
    return finishRule(*this, name, members, comment);
}

QString KObjFile::createImply(const QString& implying, const QStringList& implied,
                              const QString& comment)
{
    const KProjectLock lock;
    // The engine links the rule to the implying element itself, which must exist.
    if (!m_file || !contains(implying))
        return QString();
    const QString name = nextConstraintName();
    QByteArray implyingKey = key(implying);
    // The implication's data is the implying element's key instead of a {min, max} block.
    if (createElt(m_file, KCONST_IMPLY, key(name).constData(), implyingKey.data()) <= 0)
        return QString();
    return finishRule(*this, name, implied, comment);
}

QString KObjFile::createEquiv(const QString& name, const QStringList& members,
                              const QString& comment)
{
    const KProjectLock lock;
    if (!m_file || name.isEmpty())
        return QString();
    if (const KElement* existing = element(name)) {
        // Only an older equivalence of that name gives way; any other element is kept.
        const KGroupData* data = existing->type == KELT_GROUP
                                     ? static_cast<const KGroupData*>(existing->data)
                                     : nullptr;
        if (existing->visible || !data || data->kind != KCONST_EQUIV || !removeConstraint(name))
            return QString();
    }
    if (createElt(m_file, KCONST_EQUIV, key(name).constData(), nullptr) <= 0)
        return QString();
    return finishRule(*this, name, members, comment);
}

QString KObjFile::createNotMute(const QString& rule, const QString& element, const QString& comment)
{
    const KProjectLock lock;
    // An existing rule of that name is returned as it is, without checking what it holds.
    if (contains(rule))
        return rule;
    // With no members, createGroup clamps {1, 1} to {0, 0} (maximum = member count 0, minimum =
    // min(1, 0) = 0). That is why the bounds are set again after the element is attached.
    if (!contains(element) || !createGroup(rule, {}, 1, 1))
        return QString();
    hide(rule);
    if (!addEltInGroup(rule, element) || !setGroupMinMaxPlay(rule, 1, 1))
        return QString();
    if (!comment.isEmpty()
        && setEltComment(m_file, key(rule).constData(), key(comment).constData()) <= 0)
        return QString();
    return rule;
}

bool KObjFile::setEltNotMute(const QString& element, bool on)
{
    const KProjectLock lock;
    const QString rule = NotMutePrefix + element;
    if (on)
        return !createNotMute(rule, element, QString()).isEmpty();
    // Turning off deletes the rule; false when the element had none.
    return m_file && deleteElt(m_file, key(rule).constData()) > 0;
}

static QString equivConstName(const QString& parent)
{
    // An empty parent stands for the top level, named with the ROOT suffix.
    return KObjFile::EquivConstPrefix + (parent.isEmpty() ? QStringLiteral("ROOT") : parent);
}

bool KObjFile::createEquivConst(const QString& parent)
{
    const QString rule = equivConstName(parent);
    // True only when the rule was newly created; an existing rule gives false.
    return !contains(rule) && !createEquiv(rule, {}, QString()).isEmpty();
}

bool KObjFile::addToEquivConst(const QString& element, const QString& parent)
{
    const QString rule = equivConstName(parent);
    if (contains(rule))
        return addEltInGroup(rule, element);
    // A missing rule is created with the element as its first member.
    return !createEquiv(rule, {element}, QString()).isEmpty();
}

bool KObjFile::removeFromEquivConst(const QString& element, const QString& parent)
{
    return removeEltFromGroup(equivConstName(parent), element);
}

bool KObjFile::removeEquivConst(const QString& parent)
{
    return removeConstraint(equivConstName(parent));
}

bool KObjFile::isUnderEquivConst(const QString& element, const QString& parent) const
{
    // With a parent, only a direct member of that parent's rule counts. Without one, membership in
    // any equivalence rule counts.
    if (!parent.isEmpty())
        return isFather(equivConstName(parent), element);
    for (const QString& holder : getAllParents(element))
        if (holder.startsWith(EquivConstPrefix))
            return true;
    return false;
}

QString KObjFile::createRuleGroup(const QString& name, const QStringList& members,
                                  const QString& comment)
{
    if (contains(name))
        return name;
    // createGroup also returns false when only some members failed, so a group that exists is
    // still used.
    if (!createGroup(name, members, 0, 1) && !contains(name))
        return QString();
    // The comment is stored only when the engine hid the group.
    if (hideElt(m_file, key(name).constData()) > 0 && !comment.isEmpty())
        setEltComment(m_file, key(name).constData(), key(comment).constData());
    return name;
}

bool KObjFile::addToRuleGroup(const QString& element, const QString& group)
{
    if (group.isEmpty())
        return false;
    if (!contains(group))
        return !createRuleGroup(group, {element}, QString()).isEmpty();
    if (!addEltInGroup(group, element))
        return false;
    // After each addition the bounds become {0, member count}, so 3 members give {0, 3}.
    return setGroupMinMaxPlay(group, 0, getSubEltNbr(group));
}

bool KObjFile::removeFromRuleGroup(const QString& element, const QString& group)
{
    const bool removed = removeEltFromGroup(group, element);
    if (removed)
        setGroupMinMaxPlay(group, 0, getSubEltNbr(group));
    // The element also leaves the parent's equivalence rule, even when it was not in the group.
    removeFromEquivConst(element, group);
    return removed;
}

// --- Play status --------------------------------------------------------------------------------

QStringList KObjFile::setEltStatus(const QString& name, const bool& play, const bool& rules)
{
    // An unknown element is never handed to the engine's switch.
    if (!contains(name) || elementPlays(name) == play)
        return {};
    // The engine switches the element's status, so play only decides whether a switch is needed.
    // An element already in that state returns an empty list without an engine call.
    return takeSolverList(
        changeEltStatusWithCnsttControl(m_file, key(name).constData(), rules ? 1 : 0));
}

QStringList KObjFile::setTracksStatus(bool play, bool rules)
{
    if (!m_file)
        return {};
    int count = 0;
    const char** names = tracksName(m_file, &count);
    if (!names)
        return {};
    // play and rules become the 1 or 0 flags the engine takes; the returned list names the
    // elements whose status changed.
    GSList* changed = changeEltsStatusWithCnsttControl(m_file, names, count, play ? 1 : 0,
                                                       rules ? 1 : 0);
    // The name array is released only after the engine has finished with it.
    EngineText::release(static_cast<void*>(names));
    return takeSolverList(changed);
}

// Hands `run` the engine's keys of the known names, in order; empty when none is known.
template <typename Run>
static QStringList withKnownKeys(const KObjFile& file, const QStringList& names, Run run)
{
    // keys owns the bytes that pointers refers to, and both live until run returns. reserve avoids
    // regrowing the lists inside the loop.
    QList<QByteArray> keys;
    QList<const char*> pointers;
    keys.reserve(names.size());
    pointers.reserve(names.size());
    for (const QString& name : names)
        if (file.contains(name))
            pointers << keys.emplace_back(key(name)).constData();
    // Unknown names are dropped, so count may be smaller than names.size(). When none is known,
    // run is never called.
    if (pointers.isEmpty())
        return {};
    return run(pointers.constData(), int(pointers.size()));
}

QStringList KObjFile::setElementsStatus(const QStringList& names, bool play, bool rules)
{
    if (!m_file || names.isEmpty())
        return {};
    return withKnownKeys(*this, names, [&](const char* const* keys, int count) {
        return takeSolverList(
            changeEltsStatusWithCnsttControl(m_file, keys, count, play ? 1 : 0, rules ? 1 : 0));
    });
}

QStringList KObjFile::playElementsAndFirstMembers(const QStringList& names)
{
    if (!m_file || names.isEmpty())
        return {};
    return withKnownKeys(*this, names, [&](const char* const* keys, int count) {
        return takeSolverList(playEltsAndFirstMembers(m_file, keys, count));
    });
}

void KObjFile::resetElementsStatus()
{
    const KProjectLock lock;
    if (!m_file)
        return;
    // All statuses are stopped before the current mix is cleared.
    setAllStatusStop(m_file);
    clearCurrentMix(m_file);
}

QStringList KObjFile::checkVolConst()
{
    if (!m_file)
        return {};
    // No element list and a count of 0, with TMS_ALL_PLAYING, has the level check cover the
    // playing elements.
    return takeSolverList(checkLevel(m_file, nullptr, 0, TMS_ALL_PLAYING));
}
