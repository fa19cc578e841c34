// Read-only questions asked of the project graph: lookups, ancestry and tree positions for the
// element views, counts, name lists (in element creation order), song tags and a track's audio
// fields with the fall-back to the project's format.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "KElement.h"

namespace {

// Builds a tvr_malloc array from collected names; null when `names` is empty and `nullWhenEmpty`.
const char **toNameArray(const std::vector<const char *> &names, int *count, bool nullWhenEmpty)
{
    // The count is zeroed first, so every early return, including a failed allocation, reports no
    // names.
    if (count)
        *count = 0;
    // Without nullWhenEmpty an empty list still goes to newNameArray.
    if (names.empty() && nullWhenEmpty)
        return nullptr;
    const char **array = newNameArray(static_cast<int>(names.size()));
    if (!array)
        return nullptr;
    // Only the pointers are copied; the strings stay the model's, so the caller frees the array
    // and never the names.
    std::copy(names.begin(), names.end(), array);
    if (count)
        *count = static_cast<int>(names.size());
    return array;
}

// The n-th element of the creation order (tracks only when asked); null past the end. Reads the
// arrays the edits keep, or walks the creation list when they could not be kept.
KElement *nthCreated(KFile *file, int n, bool tracks)
{
    // For every n, the answer comes from the caches when orderCacheValid is set and from the
    // creation list otherwise; both give creation order.
    if (n < 0)
        return nullptr;
    if (file->orderCacheValid) {
        const int len = tracks ? file->trackCacheLen : file->orderCacheLen;
        // An n at or past the cached length gives null, the same as running off the end of the
        // list.
        return n < len ? (tracks ? file->trackCache : file->orderCache)[n] : nullptr;
    }
    // The post-decrement counts matches down: for n = 2 the first match compares 2, the second 1,
    // and the third 0, so the third match is returned.
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        if ((!tracks || e->type == KELT_TRACK) && n-- == 0)
            return e;
    return nullptr;
}

// Names of the elements that pass `keep`, in creation order.
template <typename Keep>
const char **collectNames(KFile *file, int *count, bool nullWhenEmpty, Keep keep)
{
    // The walk always uses the creation list, never the caches, so lists stay in creation order
    // whether or not the caches are valid.
    if (count)
        *count = 0;
    if (!file)
        return nullptr;
    std::vector<const char *> names;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        if (keep(e))
            names.push_back(e->name);
    return toNameArray(names, count, nullWhenEmpty);
}

template <typename Keep> int countElements(KFile *file, Keep keep)
{
    if (!file)
        return 0;
    // Like collectNames, this walks the creation list.
    int n = 0;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        if (keep(e))
            ++n;
    return n;
}

bool isRule(const KElement *e)
{
    // A group-typed element counts as a rule only while it carries its KGroupData.
    return e->type == KELT_GROUP && e->data;
}

int kindOf(KElement *e)
{
    // An element without group data gives 0, which matches no KConstKind, so kind tests on it
    // fail.
    KGroupData *group = KElement_groupData(e);
    return group ? group->kind : 0;
}

// A top element: visible, no visible parent, and neither the excluded element nor below it.
bool isTop(KElement *e, const KElement *excluded)
{
    // Hidden elements are never tops. An element under a visible group is not a top either, even
    // when the group is its only visible link.
    return e->visible && !KElement_hasVisibleParent(e) &&
           !(excluded && KElement_isAncestor(excluded, e));
}

const KStreamFormat *ownFormat(const KTrack *track)
{
    // A null track and a track without its own format both give null, and the getters below then
    // read the project's format.
    return track ? track->format : nullptr;
}

} // namespace

// The answers of the tree queries for one structure of the project: the top elements in id order
// with each one's place, and every element's depth. Queries take it under its own mutex (any
// number of threads may ask at once); it is rebuilt in one pass when the structure generation,
// the element count or the excluded element differ from those it was built for.
struct KTreeIndex {
    // Guards every field below. The queries lock it while they build or read, so concurrent
    // readers never see a half-built index.
    std::mutex mutex;
    bool built = false;
    // The KFile_structureGeneration value, element count and excluded element that the tops were
    // built for. A change in any of them rebuilds the tops.
    unsigned long generation = 0;
    int eltCount = -1;
    const KElement *excluded = nullptr;
    std::vector<KElement *> tops;  // in id order
    // Indexed by id and sized to eltCount, so an element's place among the tops is read without a
    // search.
    std::vector<int> topIndexById; // place among the tops, -1 when not a top
    bool depthsBuilt = false;
    // The depths carry their own generation and count, separate from the tops, because they do not
    // depend on the excluded element.
    unsigned long depthGeneration = 0;
    int depthCount = -1;
    // Keyed by element pointer, so it also covers elements that have no id.
    std::unordered_map<const KElement *, int> depth;     // every filed element
    // Indexed by depth. Depths start at 1, so slot 0 stays empty.
    std::vector<std::vector<KElement *>> visibleByDepth; // numbered visible elements, id order
    int deepest = 0;
};

KTreeIndex *KTreeIndex_new(void)
{
    // With nothrow, a failed allocation gives null. With a null treeIndex, the queries below work
    // each answer out by direct walks.
    return new (std::nothrow) KTreeIndex();
}

void KTreeIndex_delete(KTreeIndex *index)
{
    delete index;
}

namespace {

// The index for `excluded`, built now when stale; the caller holds index->mutex.
void buildTops(KFile *file, KTreeIndex *index, const KElement *excluded)
{
    const unsigned long generation = KFile_structureGeneration();
    // All four keys must match for the built index to be reused. Any structure edit or a different
    // excluded element makes it stale.
    if (index->built && index->generation == generation && index->eltCount == file->eltCount &&
        index->excluded == excluded)
        return;
    index->tops.clear();
    // Every slot is reset to -1 first, so an element that is not a top reads -1.
    index->topIndexById.assign(static_cast<size_t>(file->eltCount), -1);
    for (int id = 0; id < file->eltCount; ++id) {
        KElement *e = file->eltsById[id];
        if (isTop(e, excluded)) {
            // Tops are appended in id order, so the current size is the place the element is about
            // to take.
            index->topIndexById[static_cast<size_t>(id)] = static_cast<int>(index->tops.size());
            index->tops.push_back(e);
        }
    }
    index->built = true;
    index->generation = generation;
    index->eltCount = file->eltCount;
    index->excluded = excluded;
}

// Depth of every element (1 for an element without a visible parent group, one more per visible
// group above it, through the first such group each time), each worked out once.
void buildDepths(KFile *file, KTreeIndex *index)
{
    const unsigned long generation = KFile_structureGeneration();
    // Depths are reused only while the generation and the element count are unchanged.
    if (index->depthsBuilt && index->depthGeneration == generation &&
        index->depthCount == file->eltCount)
        return;
    index->depth.clear();
    index->depth.reserve(static_cast<size_t>(file->eltCount) + 8);
    index->visibleByDepth.clear();
    index->deepest = 0;
    std::vector<KElement *> chain;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
        // Climb until an element of known depth (or the top), then number the climb downwards.
        // An element met twice on one climb would be a loop: the climb stops there.
        chain.clear();
        int base = 0;
        VisitedSet onChain;
        // Climbs through KElement_getParent, the first visible group parent. For a track T in
        // visible group G, itself in top group H, the chain is [T, G, H] with base 0.
        for (KElement *at = e; at; at = KElement_getParent(at)) {
            auto known = index->depth.find(at);
            if (known != index->depth.end()) {
                // When the climb reaches an element whose depth is known, numbering continues from
                // it. A sibling G2 of G under H finds H at depth 1 and gets 2.
                base = known->second;
                break;
            }
            if (!onChain.add(at))
                break;
            chain.push_back(at);
        }
        // The chain is numbered from its top end: H = 1, G = 2, T = 3. Because emplace keeps an
        // existing entry, no element is numbered twice.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            index->depth.emplace(*it, ++base);
    }
    // Only numbered elements are gathered by depth, and hidden ones only count toward the deepest.
    // The gathered lists are in id order.
    for (int id = 0; id < file->eltCount; ++id) {
        KElement *e = file->eltsById[id];
        const int d = index->depth[e];
        index->deepest = std::max(index->deepest, d);
        if (!e->visible)
            continue;
        if (index->visibleByDepth.size() < static_cast<size_t>(d) + 1)
            index->visibleByDepth.resize(static_cast<size_t>(d) + 1);
        index->visibleByDepth[static_cast<size_t>(d)].push_back(e);
    }
    // The creation list also holds elements without an id, so the deepest depth is taken over it
    // as well.
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        index->deepest = std::max(index->deepest, index->depth[e]);
    index->depthsBuilt = true;
    index->depthGeneration = generation;
    index->depthCount = file->eltCount;
}

} // namespace

// --- Lookups -------------------------------------------------------------------------------------

KElement *giveElt(KFile *file, const char *name)
{
    if (!file || !name || !file->elts)
        return nullptr;
    // An absent project, name or table gives null rather than a lookup.
    return static_cast<KElement *>(g_hash_table_lookup(file->elts, name));
}

KTrack *giveTrack(KFile *file, const char *name)
{
    return KElement_track(giveElt(file, name));
}

int isATrack(KFile *file, const char *name)
{
    return giveTrack(file, name) ? 1 : 0;
}

KGroupData *giveConst(KFile *file, const char *name)
{
    return KElement_groupData(giveElt(file, name));
}

int *giveGrpDatas(KFile *file, const char *name)
{
    KGroupData *group = giveConst(file, name);
    // Only a kind-10 group answers, with its owned {min, max} pair. Other kinds, including ALL and
    // ONE with the same int[2], give null.
    return (group && group->kind == KCONST_GROUP) ? static_cast<int *>(group->kindData) : nullptr;
}

const char *getImplyingElt(KElement *elt)
{
    KGroupData *group = KElement_groupData(elt);
    // For an implication, kindData is the implying element's own name string, so the result points
    // into that element.
    return (group && group->kind == KCONST_IMPLY) ? static_cast<const char *>(group->kindData)
                                                  : nullptr;
}

const char *getImplying(KFile *file, const char *name)
{
    return getImplyingElt(giveElt(file, name));
}

const char **getImplyWithElt(KFile *file, const char *name, int *count)
{
    if (count)
        *count = 0;
    KElement *elt = giveElt(file, name);
    // An element that no implication names gives null with a count of 0.
    if (!elt || !elt->impliedBy.head)
        return nullptr;
    // The rules are copied out of impliedBy so they can be sorted by id without reordering the
    // element's own list. An unnumbered rule (id -1) comes first.
    std::vector<KElement *> rules;
    for (GList *l = elt->impliedBy.head; l; l = l->next)
        rules.push_back(static_cast<KElement *>(l->data));
    std::sort(rules.begin(), rules.end(),
              [](const KElement *a, const KElement *b) { return a->id < b->id; });
    std::vector<const char *> names;
    for (const KElement *rule : rules)
        names.push_back(rule->name);
    return toNameArray(names, count, true);
}

// Members are given in link order. For an implication with members A and B implied by X, the array
// is [A, B, X] and the count is 2.
const char **subEltName(KFile *file, const char *name, int *count)
{
    if (count)
        *count = 0;
    KGroupData *group = giveConst(file, name);
    if (!group)
        return nullptr;
    std::vector<const char *> names;
    for (GList *l = group->members.head; l; l = l->next)
        names.push_back(static_cast<const KElement *>(l->data)->name);
    int members = static_cast<int>(names.size());
    // An implication lists its implying element after its members, outside the count.
    if (group->kind == KCONST_IMPLY && group->kindData)
        names.push_back(static_cast<const char *>(group->kindData));
    // The array's length is taken as the full list, while the reported count stays the member
    // count set below.
    const char **array = toNameArray(names, nullptr, false);
    if (array && count)
        *count = members;
    return array;
}

int subEltNbr(KFile *file, const char *name)
{
    KGroupData *group = giveConst(file, name);
    if (!group)
        return -1;
    // For an implication the implying element is counted, so the example above gives 3 here.
    return group->memberCount + (group->kind == KCONST_IMPLY ? 1 : 0);
}

int subPlayEltNbr(KFile *file, const char *name)
{
    KGroupData *group = giveConst(file, name);
    return group ? group->playCount : -1;
}

int subGroupNbr(KFile *file, const char *name)
{
    // Negative codes separate the causes: -1 for missing arguments, -2 for an unknown element or a
    // track, -3 for an element without group data.
    if (!file || !name)
        return -1;
    KElement *elt = giveElt(file, name);
    if (!elt || elt->type == KELT_TRACK)
        return -2;
    KGroupData *group = KElement_groupData(elt);
    if (!group)
        return -3;
    int n = 0;
    for (GList *l = group->members.head; l; l = l->next)
        if (static_cast<const KElement *>(l->data)->type == KELT_GROUP)
            ++n;
    return n;
}

// Gives the name of the first playing member, in link order, that is absent from `names`. With
// playing members A and B and names holding only A, the result is B.
const char *findLostSon(KFile *file, const char *name, GSList *names)
{
    KGroupData *group = giveConst(file, name);
    if (!group)
        return nullptr;
    for (GList *l = group->members.head; l; l = l->next) {
        const KElement *m = static_cast<const KElement *>(l->data);
        // Only members with a status above 0 are checked; stopped or off members are never
        // reported.
        if (m->status <= 0)
            continue;
        bool listed = false;
        for (GSList *n = names; n && !listed; n = n->next)
            listed = n->data && std::strcmp(static_cast<const char *>(n->data), m->name) == 0;
        if (!listed)
            return m->name;
    }
    return nullptr;
}

const char *giveEltName(KFile *file, int id)
{
    // Ids run from 0 to eltCount - 1; any other id gives null.
    if (!file || id < 0 || id >= file->eltCount)
        return nullptr;
    return file->eltsById[id]->name;
}

const char *findName(KFile *file, int id)
{
    return giveEltName(file, id);
}

// --- Tree and ancestry ---------------------------------------------------------------------------

KElement *KElement_getParent(KElement *elt)
{
    if (!elt)
        return nullptr;
    // Parents are tried in link order. Hidden groups and parents of any other type are skipped, so
    // the result is the first visible group or null.
    for (GList *l = elt->parents.head; l; l = l->next) {
        KElement *parent = static_cast<KElement *>(l->data);
        if (parent->visible && parent->type == KELT_GROUP)
            return parent;
    }
    return nullptr;
}

const char *getParentName(KFile *file, const char *name)
{
    KElement *parent = KElement_getParent(giveElt(file, name));
    return parent ? parent->name : nullptr;
}

KElement *getVisibleFatherElt(KFile *file, const char *name)
{
    return KElement_getParent(giveElt(file, name));
}

const char *getVisibleFather(KFile *file, const char *name)
{
    return getParentName(file, name);
}

int hasVisibleParent(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    return (elt && KElement_hasVisibleParent(elt)) ? 1 : 0;
}

int eltIsOrphan(KElement *elt)
{
    if (!elt)
        return -1;
    // Any parent link counts here, hidden or not. isOrphanVisibleElt below looks only at visible
    // parents.
    return elt->parents.head ? 0 : 1;
}

int isOrphan(KFile *file, const char *name)
{
    return eltIsOrphan(giveElt(file, name));
}

int isOrphanVisibleElt(KFile *file, const char *name)
{
    if (!file || !name)
        return -1;
    KElement *elt = giveElt(file, name);
    if (!elt)
        return -2;
    return KElement_hasVisibleParent(elt) ? 0 : 1;
}

int k_isFather(KFile *file, const char *a, const char *b)
{
    KElement *parent = giveElt(file, a);
    KElement *child = giveElt(file, b);
    // An element is never its own father, and only a direct link counts, not a deeper ancestor.
    if (!parent || !child || parent == child)
        return 0;
    return g_queue_find(&child->parents, parent) ? 1 : 0;
}

int k_isParent(KFile *file, const char *a, const char *b)
{
    KElement *ancestor = giveElt(file, a);
    KElement *elt = giveElt(file, b);
    if (!ancestor || !elt)
        return 0;
    return KElement_isAncestor(ancestor, elt) ? 1 : 0;
}

int isSon(KElement *elt, const char *name)
{
    if (!elt || !name)
        return 0;
    // Breadth-first over every ancestor, each visited once.
    std::vector<KElement *> work;
    VisitedSet seen;
    for (GList *l = elt->parents.head; l; l = l->next)
        if (seen.add(l->data))
            work.push_back(static_cast<KElement *>(l->data));
    int found = 0;
    // The loop ends after the first match. That node's parents have already been queued by then,
    // but they are not examined.
    for (size_t i = 0; i < work.size() && !found; ++i) {
        if (std::strcmp(work[i]->name, name) == 0)
            found = 1;
        for (GList *l = work[i]->parents.head; l; l = l->next)
            if (seen.add(l->data))
                work.push_back(static_cast<KElement *>(l->data));
    }
    return found;
}

const char **k_getAllFathers(KFile *file, const char *name, int *count)
{
    if (count)
        *count = 0;
    KElement *elt = giveElt(file, name);
    if (!elt)
        return nullptr;
    std::vector<const char *> names;
    // Every direct parent is listed in link order, hidden groups and non-groups included.
    for (GList *l = elt->parents.head; l; l = l->next)
        names.push_back(static_cast<const KElement *>(l->data)->name);
    return toNameArray(names, count, true);
}

const char **k_getAllParents(KFile *file, const char *name, int *count)
{
    if (count)
        *count = 0;
    KElement *elt = giveElt(file, name);
    if (!elt)
        return nullptr;
    std::vector<const char *> names;
    // Follows only first visible group parents, then reverses the list so the top comes first and
    // the element last. For T in G in H the result is [H, G, T].
    for (KElement *e = elt; e; e = KElement_getParent(e))
        names.push_back(e->name);
    std::reverse(names.begin(), names.end());
    return toNameArray(names, count, false);
}

int KElement_getVisibleChildCount(KElement *elt)
{
    KGroupData *group = KElement_groupData(elt);
    if (!group)
        return 0;
    int n = 0;
    for (GList *l = group->members.head; l; l = l->next)
        if (static_cast<const KElement *>(l->data)->visible)
            ++n;
    return n;
}

KElement *KElement_getVisibleChild(KElement *elt, int index)
{
    KGroupData *group = KElement_groupData(elt);
    if (!group || index < 0)
        return nullptr;
    for (GList *l = group->members.head; l; l = l->next) {
        KElement *m = static_cast<KElement *>(l->data);
        // Hidden members are not counted. With members [A visible, B hidden, C visible], index 1
        // gives C.
        if (m->visible && index-- == 0)
            return m;
    }
    return nullptr;
}

int KElement_getIndexFromParent(KFile *file, KElement *elt, const char *excluded)
{
    if (!file || !elt)
        return -1;
    // An element without a visible parent is placed among the top elements instead.
    KElement *parent = KElement_getParent(elt);
    if (!parent)
        return k_getEltOnTopIndex(file, elt, excluded);
    int index = 0;
    // Visible members before elt set its place; hidden ones do not. elt's own visibility does not
    // matter.
    for (GList *l = static_cast<KGroupData *>(parent->data)->members.head; l; l = l->next) {
        const KElement *m = static_cast<const KElement *>(l->data);
        if (m == elt)
            return index;
        if (m->visible)
            ++index;
    }
    return -1;
}

// The top elements come from the project's tree index: a pass over the elements after each
// structure edit, then each answer at once, so that a view asking row by row stays linear.
int k_getEltOnTopNbr(KFile *file, const char *excluded)
{
    if (!file)
        return -1;
    // An unknown or null excluded name resolves to null, which excludes nothing.
    const KElement *ex = giveElt(file, excluded);
    KTreeIndex *index = file->treeIndex;
    // Without an index, every call walks all ids again.
    if (!index) {
        int n = 0;
        for (int id = 0; id < file->eltCount; ++id)
            n += isTop(file->eltsById[id], ex) ? 1 : 0;
        return n;
    }
    std::lock_guard<std::mutex> hold(index->mutex);
    buildTops(file, index, ex);
    return static_cast<int>(index->tops.size());
}

int k_getEltOnTopIndex(KFile *file, KElement *elt, const char *excluded)
{
    // The element must be filed under its own id. An unnumbered or stale element gives -1.
    if (!file || !elt || elt->id < 0 || elt->id >= file->eltCount || file->eltsById[elt->id] != elt)
        return -1;
    const KElement *ex = giveElt(file, excluded);
    // A non-top element is refused before the index is locked.
    if (!isTop(elt, ex))
        return -1;
    KTreeIndex *index = file->treeIndex;
    if (!index) {
        int n = 0;
        // Counts the tops with a smaller id, which matches the index's id-order places.
        for (int id = 0; id < elt->id; ++id)
            n += isTop(file->eltsById[id], ex) ? 1 : 0;
        return n;
    }
    std::lock_guard<std::mutex> hold(index->mutex);
    buildTops(file, index, ex);
    return index->topIndexById[static_cast<size_t>(elt->id)];
}

KElement *k_getNthEltOnTop(KFile *file, int n, const char *excluded)
{
    if (!file || n < 0)
        return nullptr;
    const KElement *ex = giveElt(file, excluded);
    KTreeIndex *index = file->treeIndex;
    if (!index) {
        for (int id = 0; id < file->eltCount; ++id)
            if (isTop(file->eltsById[id], ex) && n-- == 0)
                return file->eltsById[id];
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(index->mutex);
    buildTops(file, index, ex);
    // An n at or past the number of tops gives null.
    return n < static_cast<int>(index->tops.size()) ? index->tops[static_cast<size_t>(n)] : nullptr;
}

static int depthOf(KElement *elt)
{
    // Counts the element and each first visible group parent above it, so an element with no
    // visible parent group has depth 1, matching buildDepths.
    int depth = 0;
    for (KElement *e = elt; e; e = KElement_getParent(e))
        ++depth;
    return depth;
}

int getLevelFamily(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    if (!elt)
        return 0;
    KTreeIndex *index = file->treeIndex;
    if (!index)
        return depthOf(elt);
    std::lock_guard<std::mutex> hold(index->mutex);
    buildDepths(file, index);
    auto found = index->depth.find(elt);
    // An element missing from the map, possibly one off the creation list, is measured directly
    // instead.
    return found != index->depth.end() ? found->second : depthOf(elt);
}

int k_getTreeDepth(KFile *file)
{
    // A project with no elements gives 0.
    if (!file)
        return 0;
    KTreeIndex *index = file->treeIndex;
    if (!index) {
        int deepest = 0;
        for (KElement *e = file->firstCreated; e; e = e->nextCreated)
            deepest = std::max(deepest, depthOf(e));
        return deepest;
    }
    std::lock_guard<std::mutex> hold(index->mutex);
    buildDepths(file, index);
    return index->deepest;
}

const char **k_getEltsInNthDepth(KFile *file, int n, int *count)
{
    if (count)
        *count = 0;
    if (!file)
        return nullptr;
    std::vector<const char *> names;
    KTreeIndex *index = file->treeIndex;
    if (!index) {
        for (int id = 0; id < file->eltCount; ++id) {
            KElement *e = file->eltsById[id];
            // n counts from 0, so n = 0 selects depth-1 elements.
            if (e->visible && depthOf(e) == n + 1)
                names.push_back(e->name);
        }
        return toNameArray(names, count, true);
    }
    std::lock_guard<std::mutex> hold(index->mutex);
    buildDepths(file, index);
    // A negative n or a depth deeper than any element gives an empty list, which turns into null.
    if (n >= 0 && static_cast<size_t>(n) + 1 < index->visibleByDepth.size())
        for (const KElement *e : index->visibleByDepth[static_cast<size_t>(n) + 1])
            names.push_back(e->name);
    return toNameArray(names, count, true);
}

// --- Counts and name lists ----------------------------------------------------------------------

int getEltNbr(KFile *file)
{
    // Only numbered elements are counted; unnumbered working elements are not.
    return file ? file->eltCount : 0;
}

int tracksNbr(KFile *file)
{
    if (!file)
        return 0;
    // While the caches are valid, the track count is their length, with no walk.
    if (file->orderCacheValid)
        return file->trackCacheLen;
    return countElements(file, [](const KElement *e) { return e->type == KELT_TRACK; });
}

int constraintsNbr(KFile *file)
{
    return file ? file->groupCount : 0;
}

int notOrphanTracksNbr(KFile *file)
{
    return countElements(file, [](const KElement *e) {
        // Any parent link counts, visible or not.
        return e->type == KELT_TRACK && e->parents.head != nullptr;
    });
}

int playEltNbr(KFile *file)
{
    return countElements(file, [](const KElement *e) { return e->status > 0; });
}

int playTrackNbr(KFile *file)
{
    // Counts every playing element, groups included.
    return playEltNbr(file);
}

int getVisibleGrpNbr(KFile *file)
{
    // -1 for no project, while an empty project gives 0. Only visible kind-10 groups are counted.
    if (!file)
        return -1;
    return countElements(file, [](KElement *e) {
        return e->visible && e->type == KELT_GROUP && kindOf(e) == KCONST_GROUP;
    });
}

const char **allEltsNames(KFile *file, int *count)
{
    return collectNames(file, count, false, [](const KElement *) { return true; });
}

const char **tracksName(KFile *file, int *count)
{
    return collectNames(file, count, false,
                        [](const KElement *e) { return e->type == KELT_TRACK; });
}

const char **eltsName(KFile *file, int *count)
{
    // Tracks and elements without group data are left out.
    return collectNames(file, count, false, [](const KElement *e) { return isRule(e); });
}

const char **structureEltsName(KFile *file, int *count)
{
    if (count)
        *count = 0;
    if (!file)
        return nullptr;
    std::vector<const char *> names;
    for (int id = 0; id < file->eltCount; ++id) {
        const KElement *e = file->eltsById[id];
        // Tracks are always listed. Groups and rules are listed only while visible.
        if (e->type == KELT_TRACK || e->visible)
            names.push_back(e->name);
    }
    return toNameArray(names, count, false);
}

const char **unVisibleEltsName(KFile *file, int *count)
{
    return collectNames(file, count, true,
                        [](const KElement *e) { return isRule(e) && !e->visible; });
}

const char **getSpecElsNames(KFile *file, int *count, int kind)
{
    if (count)
        *count = 0;
    // Only kinds 11 and 13 are answered; any other kind gives null with a count of 0.
    if (kind == KCONST_IMPLY)
        return collectNames(file, count, true,
                            [](KElement *e) { return isRule(e) && kindOf(e) == KCONST_IMPLY; });
    if (kind == KCONST_ONE)
        // Exclusions: hidden groups allowing {0, 1} playing members.
        return collectNames(file, count, true, [](KElement *e) {
            // Kind 13 is answered by hidden kind-10 groups whose bounds are exactly {0, 1}, not by
            // elements of kind 13.
            KGroupData *group = isRule(e) && !e->visible ? KElement_groupData(e) : nullptr;
            const int *bounds = (group && group->kind == KCONST_GROUP)
                                    ? static_cast<const int *>(group->kindData)
                                    : nullptr;
            return bounds && bounds[0] == 0 && bounds[1] == 1;
        });
    return nullptr;
}

const char **pathsSamples(KFile *file, int *count)
{
    if (count)
        *count = 0;
    if (!file)
        return nullptr;
    std::vector<const char *> paths;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
        const KTrack *track = KElement_track(e);
        // A track bound with KTRACK_IGNORE_AUDIO lists that marker text like any other path. The
        // strings belong to the tracks.
        if (track && track->path)
            paths.push_back(track->path);
    }
    return toNameArray(paths, count, false);
}

const char *k_getNthElement(KFile *file, int n)
{
    // Goes through nthCreated, so this uses the caches when they are valid.
    KElement *e = file ? nthCreated(file, n, false) : nullptr;
    return e ? e->name : nullptr;
}

const char *k_getNthTrackName(KFile *file, int n)
{
    KElement *e = file ? nthCreated(file, n, true) : nullptr;
    return e ? e->name : nullptr;
}

int k_isAProject(KFile *file)
{
    // 1 as soon as any track has a path, including the KTRACK_IGNORE_AUDIO marker.
    return countElements(file,
                         [](KElement *e) {
                             const KTrack *track = KElement_track(e);
                             return track && track->path;
                         }) > 0
               ? 1
               : 0;
}

int computeInEltHT(KFile *file, GHFunc callback)
{
    int counter = 0;
    // Walks creation order rather than the hash table. Each call gets the name, the element and
    // the shared counter, and the result is whatever the callbacks added to the counter.
    if (file && callback)
        for (KElement *e = file->firstCreated; e; e = e->nextCreated)
            callback(e->name, e, &counter);
    return counter;
}

// --- Song tags ----------------------------------------------------------------------------------

const char *giveSongField(KFile *file, const char *key)
{
    if (!file || !key)
        return nullptr;
    // The value is the table's own string and stays valid until that key is replaced or removed.
    return static_cast<const char *>(g_hash_table_lookup(file->songs, key));
}

int addSong(KFile *file, const char *key, const char *value)
{
    if (!file || !key || !value)
        return -1;
    // The value is copied before the key check, so both paths store a fresh copy.
    char *valueCopy = copyString(value);
    if (!valueCopy)
        return TVR_ERR_MEMORY;
    gpointer storedKey;
    if (g_hash_table_lookup_extended(file->songs, key, &storedKey, nullptr)) {
        // The key string stays: the order list points at it.
        g_hash_table_insert(file->songs, copyString(key), valueCopy);
        return 1;
    }
    char *keyCopy = copyString(key);
    if (!keyCopy) {
        releaseBlock(valueCopy);
        return TVR_ERR_MEMORY;
    }
    g_hash_table_insert(file->songs, keyCopy, valueCopy);
    // Only a new key joins the order list, so replacing a value keeps its original place.
    g_queue_push_tail(&file->songKeys, keyCopy);
    return 1;
}

int removeSongInfo(KFile *file, const char *key)
{
    if (!file || !key)
        return -1;
    gpointer storedKey;
    if (!g_hash_table_lookup_extended(file->songs, key, &storedKey, nullptr))
        return -3;
    // The queue entry is matched by the stored pointer and removed before the table drops the key,
    // because the queue holds the table's own key strings.
    g_queue_remove(&file->songKeys, storedKey);
    g_hash_table_remove(file->songs, key);
    return 1;
}

int deleteMediaSongs(KFile *file)
{
    if (!file)
        return -1;
    // The queue is emptied first, since its entries point at the keys that remove_all releases.
    g_queue_clear(&file->songKeys);
    g_hash_table_remove_all(file->songs);
    return 1;
}

const char **giveCompleteSongInfos(KFile *file, int *count)
{
    if (count)
        *count = 0;
    if (!file)
        return nullptr;
    // Keys and values alternate in order of addition; two tags give a count of 4.
    std::vector<const char *> items;
    for (GList *l = file->songKeys.head; l; l = l->next) {
        const char *key = static_cast<const char *>(l->data);
        items.push_back(key);
        items.push_back(giveSongField(file, key));
    }
    return toNameArray(items, count, false);
}

// --- Track fields -------------------------------------------------------------------------------

const char *getTrackFilePath(KFile *file, const char *name)
{
    const KTrack *track = giveTrack(file, name);
    return track ? track->path : nullptr;
}

const char *getSamplePath(KFile *file, const char *name)
{
    return getTrackFilePath(file, name);
}

uint32_t tvr_getTrackSize(KFile *file, const char *name)
{
    const KTrack *track = giveTrack(file, name);
    return track ? track->length : 0;
}

int64_t getTrackSamplesNbr(KFile *file, const char *name)
{
    const KTrack *track = giveTrack(file, name);
    // The end frame of the track: a date of 1000 with a length of 44100 gives 45100.
    return track ? static_cast<int64_t>(track->length) + track->date : 0;
}

double tvr_getTrackLength(KFile *file, const char *name)
{
    KTrack *track = giveTrack(file, name);
    // A length of 88200 frames at 44100 gives 2.0 seconds. With no usable rate, 44100 is used, so
    // the division never uses -1 or 0.
    return track ? track->length / k_getTrackLengthRate(file, track) : 0.0;
}

KStreamFormat *getTrackFormat(KFile *file, const char *name)
{
    KTrack *track = giveTrack(file, name);
    return track ? track->format : nullptr;
}

static bool usableRate(double rate)
{
    // NaN, infinities, zero and negative rates all count as unset.
    return std::isfinite(rate) && rate > 0.0;
}

double k_getTrackRate(KFile *file, KTrack *track)
{
    const KStreamFormat *own = ownFormat(track);
    // An own rate of 0 or -1 falls back to the project's rate, which is returned as it stands,
    // even when unset.
    if (own && usableRate(own->rate))
        return own->rate;
    return (file && file->format) ? file->format->rate : -1.0;
}

double k_getTrackLengthRate(KFile *file, KTrack *track)
{
    double rate = k_getTrackRate(file, track);
    return usableRate(rate) ? rate : 44100.0;
}

int k_getTrackAudioFmt(KFile *file, KTrack *track)
{
    const KStreamFormat *own = ownFormat(track);
    // A code of 0 means unset on the track, so the project's code is used.
    if (own && own->code != 0)
        return own->code;
    return (file && file->format) ? file->format->code : 0;
}

int k_getTrackBits(KFile *file, KTrack *track)
{
    const KStreamFormat *own = ownFormat(track);
    // A negative value means unset on the track, so 0 bits is kept as the track's own value.
    if (own && own->bits >= 0)
        return own->bits;
    return (file && file->format) ? file->format->bits : -1;
}

int k_getTrackChannels(KFile *file, KTrack *track)
{
    const KStreamFormat *own = ownFormat(track);
    if (own && own->channels >= 0)
        return own->channels;
    return (file && file->format) ? file->format->channels : -1;
}

int k_setTrackChannels(KTrack *track, int channels)
{
    if (!track)
        return 0;
    // The track's format is created on demand. If that creation fails, the result is 0 and nothing
    // is set.
    if (!track->format && !(track->format = KStreamFormat_new()))
        return 0;
    track->format->channels = channels;
    return 1;
}

double *k_getTracksRates(KFile *file, int *count)
{
    if (count)
        *count = 0;
    // A project without tracks gives null before any allocation.
    if (!file || tracksNbr(file) == 0)
        return nullptr;
    std::vector<double> rates;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
        const KStreamFormat *own = ownFormat(KElement_track(e));
        // Tracks without their own format contribute nothing; the project's rate is not added for
        // them.
        if (!own)
            continue;
        // Keeps the list sorted and without duplicates: track rates 48000, 44100 and 48000 give
        // [44100, 48000] with a count of 2.
        auto at = std::lower_bound(rates.begin(), rates.end(), own->rate);
        if (at == rates.end() || *at != own->rate)
            rates.insert(at, own->rate);
    }
    double *array = static_cast<double *>(
        tvr_calloc(rates.empty() ? 1 : rates.size(), sizeof(double)));
    if (!array)
        return nullptr;
    std::copy(rates.begin(), rates.end(), array);
    if (count)
        *count = static_cast<int>(rates.size());
    return array;
}

int k_getTrackBitrate(KFile *file, const char *name)
{
    KTrack *track = giveTrack(file, name);
    if (!track)
        return 0;
    int major = k_getTrackAudioFmt(file, track) & KAUDIOFMT_MAJOR_MASK;
    if (major == KAUDIOFMT_MPEG) {
        const KStreamFormat *own = ownFormat(track);
        // For MPEG, the third value of the stream extra is returned, taken from the track's own
        // extra before the project's.
        const KStreamExtra *extra = (own && own->extra)
                                        ? own->extra
                                        : (file->format ? file->format->extra : nullptr);
        return extra ? extra->values[2] : 0;
    }
    if (major == KAUDIOFMT_VORBIS)
        return 0;
    int bits = k_getTrackBits(file, track);
    int channels = k_getTrackChannels(file, track);
    double rate = k_getTrackRate(file, track);
    // Unset bits, channels or rate give no figure rather than a product of -1s.
    if (bits <= 0 || channels <= 0 || !usableRate(rate))
        return 0;
    // 16 bits × 2 channels × 44100 gives 1411200, and integer division by 1024 gives 1378. The
    // product is built in 64 bits before the division.
    return static_cast<int>(static_cast<int64_t>(bits) * channels * static_cast<int64_t>(rate) /
                            1024);
}

double computeLengthFile(KFile *file)
{
    if (!file)
        return 0.0;
    double longest = 0.0;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
        KTrack *track = KElement_track(e);
        if (track)
            longest = std::max(longest, (static_cast<double>(track->date) + track->length) /
                                            k_getTrackLengthRate(file, track));
    }
    // The result is stored so that lengthInSec can return it. That value is only as fresh as the
    // last call here.
    file->lengthSeconds = longest;
    return longest;
}

double lengthInSec(KFile *file)
{
    return file ? file->lengthSeconds : 0.0;
}
