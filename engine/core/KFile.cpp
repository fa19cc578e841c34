// The project graph: project lifetime, tracks, groups and rules, renaming and deletion with every
// reference kept valid, cloning, validation and the play-status toggles.
//
// Integrity rules kept here: names are unique; a group never becomes its own member or ancestor;
// a deleted or renamed element leaves no reference to its old name (groups, rules, implications,
// mixes); ids stay 0..count-1 without gaps.
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KElement.h"
#include "KEqual.h"
#include "KProjectLock.h"

// --- Shared helpers ------------------------------------------------------------------------------

void releaseBlockNotify(gpointer block)
{
    // GDestroyNotify-shaped wrapper: the songs table built in newZark frees each key and value
    // through it.
    releaseBlock(block);
}

char *copyString(const char *s)
{
    // A null source gives null; a null result for a non-null source means the copy could not be
    // allocated, which callers such as setEltComment test for.
    return s ? _tvr_strcpy(s) : nullptr;
}

int *newMinMax(int min, int max)
{
    // The block is {min, max}, the kindData of group, all and one kinds; on allocation failure
    // nothing is written and null goes back.
    int *block = static_cast<int *>(tvr_malloc(2 * sizeof(int)));
    if (block) {
        block[0] = min;
        block[1] = max;
    }
    return block;
}

const char **newNameArray(int n)
{
    // At least one slot is allocated, so n of 0 or below still yields an array; calloc leaves
    // every entry null.
    return static_cast<const char **>(
        tvr_calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(char *)));
}

// Appends to a growing tvr_malloc array; false when it cannot grow.
static bool appendElement(KElement ***array, int *len, int *capacity, KElement *elt)
{
    // A full array doubles its capacity, from 16 for an empty one (the 17th element takes it from
    // 16 to 32); old entries are copied before the old block goes, and on failure the array is
    // untouched.
    if (*len == *capacity) {
        const int grown = *capacity ? 2 * *capacity : 16;
        KElement **bigger = static_cast<KElement **>(
            tvr_calloc(static_cast<size_t>(grown), sizeof(KElement *)));
        if (!bigger)
            return false;
        if (*len)
            std::memcpy(bigger, *array, sizeof(KElement *) * static_cast<size_t>(*len));
        releaseBlock(*array);
        *array = bigger;
        *capacity = grown;
    }
    (*array)[(*len)++] = elt;
    return true;
}

static void removeElement(KElement **array, int *len, const KElement *elt)
{
    // Only the first match by pointer is taken out; the tail shifts down one place so the creation
    // order of the rest is kept, and an element not present changes nothing.
    KElement **end = array + *len;
    KElement **at = std::find(array, end, elt);
    if (at == end)
        return;
    std::memmove(at, at + 1, sizeof(KElement *) * static_cast<size_t>(end - at - 1));
    --*len;
}

namespace {
// Counts structural changes; with relaxed ordering, a reader that sees a new value is not thereby
// shown the edits made before it.
std::atomic<unsigned long> structureGeneration{0};
} // namespace

void KFile_structureChanged(void)
{
    structureGeneration.fetch_add(1, std::memory_order_relaxed);
}

unsigned long KFile_structureGeneration(void)
{
    return structureGeneration.load(std::memory_order_relaxed);
}

static void releaseOrder(KFile *file)
{
    // Frees both creation-ordered arrays and zeroes their sizes; the caller decides whether the
    // empty state counts as valid (destroyAllElements) or as needing a rebuild (the failure
    // paths).
    releaseBlock(file->orderCache);
    releaseBlock(file->trackCache);
    file->orderCache = file->trackCache = nullptr;
    file->orderCacheLen = file->trackCacheLen = 0;
    file->orderCacheCapacity = file->trackCacheCapacity = 0;
}

static bool ownsMinMax(int kind)
{
    // Only these kinds hold a {min, max} block their group frees; an implication's kindData is
    // another element's name and an equivalence holds none.
    return kind == KCONST_GROUP || kind == KCONST_ALL || kind == KCONST_ONE;
}

static bool isGroupElt(const KElement *elt)
{
    // Group, work and alternate work elements all carry KGroupData; one with null data is treated
    // as no group, so callers test only the returned pointer.
    return elt &&
           (elt->type == KELT_GROUP || elt->type == KELT_WORK || elt->type == KELT_WORK_ALT) &&
           elt->data;
}

KGroupData *KElement_groupData(KElement *elt)
{
    return isGroupElt(elt) ? static_cast<KGroupData *>(elt->data) : nullptr;
}

KTrack *KElement_track(KElement *elt)
{
    // Null for a null element or any type other than a track, so it doubles as a type test
    // (removeTrack, resetBitStream).
    return (elt && elt->type == KELT_TRACK) ? static_cast<KTrack *>(elt->data) : nullptr;
}

static KGroupData *groupOf(KElement *elt)
{
    return KElement_groupData(elt);
}

static KTrack *trackOf(KElement *elt)
{
    return KElement_track(elt);
}

// --- Versions and file ID ------------------------------------------------------------------------

int cFVersIsOk(double version, KFile *file)
{
    // Only the whole part is compared: a file at 2.7 refuses 3.0 with -2 (2 < 3) but lets 2.9
    // through to oLVersIsOk; a non-finite version or a null file skips this test.
    if (file && std::isfinite(version) && std::floor(file->version) < std::floor(version))
        return -2;
    return oLVersIsOk(version);
}

const char *TovraGenerateFileId(KFile *file)
{
    if (!file)
        return nullptr;
    k_TovraLibIniatilization();
    char *id = static_cast<char *>(tvr_malloc(129));
    if (!id)
        return nullptr;
    // The id is 128 characters from randChar plus a terminator; it replaces and frees the file's
    // previous id, and the pointer returned is the one the file owns.
    for (int i = 0; i < 128; ++i)
        id[i] = randChar();
    id[128] = '\0';
    releaseBlock(file->fileId);
    file->fileId = id;
    return id;
}

// --- Points --------------------------------------------------------------------------------------

KPoint *KPoint_new(void)
{
    // The record comes back unset; callers pair it with KPoint_init, which passes null through, so
    // KPoint_init(KPoint_new()) is null exactly when allocation failed.
    return static_cast<KPoint *>(tvr_malloc(sizeof(KPoint)));
}

KPoint *KPoint_init(KPoint *point)
{
    if (point)
        point->x = point->y = point->z = 0.0;
    return point;
}

void KPoint_delete(KPoint **point)
{
    if (!point)
        return;
    releaseBlock(*point);
    *point = nullptr;
}

// --- Element records -----------------------------------------------------------------------------

static void freeTrackData(KTrack *track)
{
    if (!track)
        return;
    // A track owns its format, position, equalization and path; they go with it.
    KStreamFormat_delete(&track->format);
    KPoint_delete(&track->position);
    KEqual_delete(&track->equal);
    releaseBlock(track->path);
    releaseBlock(track);
}

static void freeGroupData(KGroupData *group)
{
    if (!group)
        return;
    // An implication's kindData is the implying element's own name and must survive here.
    if (ownsMinMax(group->kind))
        releaseBlock(group->kindData);
    // Clears only the member list's links; the member elements stay alive.
    g_queue_clear(&group->members);
    releaseBlock(group);
}

// New unfiled element with the defaults shared by tracks and groups; null on allocation failure.
static KElement *newElement(int type, const char *name)
{
    KElement *elt = static_cast<KElement *>(tvr_malloc(sizeof(KElement)));
    if (!elt)
        return nullptr;
    elt->type = type;
    elt->name = copyString(name);
    elt->levels = KLevels_new();
    // Either allocation failed: whichever part succeeded is freed and the file never sees the
    // element.
    if (!elt->name || !elt->levels) {
        releaseBlock(elt->name);
        KLevels_delete(&elt->levels);
        releaseBlock(elt);
        return nullptr;
    }
    elt->status = KSTATUS_STOPPED;
    g_queue_init(&elt->parents);
    g_queue_init(&elt->impliedBy);
    // Unnumbered until fileElement numbers it; working elements stay unnumbered.
    elt->id = KELT_NO_ID;
    elt->mixLawType = KMIXLAW_NONE;
    elt->visible = 1;
    elt->color = KCOLOR_NONE;
    elt->pan = 0.0;
    return elt;
}

// Frees the element's own fields and record; its data goes with it. No graph bookkeeping.
static void destroyElement(KElement *elt)
{
    // The type chooses the data record: tracks hold a KTrack, every other type is treated as
    // KGroupData, which freeGroupData accepts as null.
    if (elt->type == KELT_TRACK)
        freeTrackData(static_cast<KTrack *>(elt->data));
    else
        freeGroupData(static_cast<KGroupData *>(elt->data));
    g_queue_clear(&elt->parents);
    g_queue_clear(&elt->impliedBy);
    releaseBlock(elt->mixLawData);
    releaseBlock(elt->comment);
    releaseBlock(elt->name);
    KLevels_delete(&elt->levels);
    releaseBlock(elt);
}

static bool reserveIds(KFile *file, int count)
{
    if (count <= file->eltsByIdCapacity)
        return true;
    // Capacity doubles from 16 (or from the current capacity) until it holds count: from 0 for 40
    // ids it goes 16, 32, 64; it never shrinks.
    int capacity = file->eltsByIdCapacity ? file->eltsByIdCapacity : 16;
    while (capacity < count)
        capacity *= 2;
    KElement **grown = static_cast<KElement **>(
        file->eltsById
            ? tvr_realloc(file->eltsById, static_cast<size_t>(capacity) * sizeof(KElement *))
            : tvr_calloc(static_cast<size_t>(capacity), sizeof(KElement *)));
    if (!grown)
        return false;
    // Realloc leaves the new slots undefined; nulling them lets copyEltsTo detect an id that was
    // never filled.
    std::fill(grown + file->eltsByIdCapacity, grown + capacity, nullptr);
    file->eltsById = grown;
    file->eltsByIdCapacity = capacity;
    return true;
}

static void linkCreated(KFile *file, KElement *elt)
{
    KFile_structureChanged();
    // Ranks rise by one per filed element, so the creation list is sorted by rank; insertByRank
    // relies on this when it puts a deleted element back.
    elt->createdRank = ++file->createdRanks;
    elt->prevCreated = file->lastCreated;
    elt->nextCreated = nullptr;
    if (file->lastCreated)
        file->lastCreated->nextCreated = elt;
    else
        file->firstCreated = elt;
    file->lastCreated = elt;
    // A valid cache is extended in step with the list; if an append cannot grow an array, both
    // arrays are dropped and marked invalid instead of being left short.
    if (file->orderCacheValid &&
        (!appendElement(&file->orderCache, &file->orderCacheLen, &file->orderCacheCapacity, elt) ||
         (elt->type == KELT_TRACK && !appendElement(&file->trackCache, &file->trackCacheLen,
                                                    &file->trackCacheCapacity, elt)))) {
        releaseOrder(file);
        file->orderCacheValid = 0;
    }
}

static void unlinkCreated(KFile *file, KElement *elt)
{
    KFile_structureChanged();
    // Unlinks from the doubly linked creation list, moving the file's head or tail when the
    // element sat at an end.
    if (elt->prevCreated)
        elt->prevCreated->nextCreated = elt->nextCreated;
    else
        file->firstCreated = elt->nextCreated;
    if (elt->nextCreated)
        elt->nextCreated->prevCreated = elt->prevCreated;
    else
        file->lastCreated = elt->prevCreated;
    elt->prevCreated = elt->nextCreated = nullptr;
    // Invalid caches hold nothing to remove; a valid one loses the element while keeping the order
    // of the rest.
    if (file->orderCacheValid) {
        removeElement(file->orderCache, &file->orderCacheLen, elt);
        if (elt->type == KELT_TRACK)
            removeElement(file->trackCache, &file->trackCacheLen, elt);
    }
}

// Files a new element under its own name, numbered when asked. -204 when the name is taken,
// -102 when the by-id array cannot grow.
static int fileElement(KFile *file, KElement *elt, bool numbered)
{
    // The name is checked before any change, so a duplicate leaves the file as it was.
    if (g_hash_table_contains(file->elts, elt->name))
        return TVR_ERR_ELT_TABLE;
    if (numbered) {
        // Numbered elements take the next id, keeping ids 0..count-1: with 4 numbered elements the
        // new one gets id 4 and the count becomes 5.
        if (!reserveIds(file, file->eltCount + 1))
            return TVR_ERR_MEMORY;
        elt->id = file->eltCount;
        file->eltsById[file->eltCount++] = elt;
    }
    // The key is the element's own name pointer, not a copy, which is why renameElement steals and
    // reinserts the entry.
    g_hash_table_insert(file->elts, elt->name, elt);
    // groupCount counts only plain group elements; working elements are left out of it.
    if (elt->type == KELT_GROUP)
        ++file->groupCount;
    linkCreated(file, elt);
    KEditRecord_noteCreated(file, elt);
    return TVR_OK;
}

void KElement_destroy(KElement *elt)
{
    // Frees without touching the file's tables or links: only for an element already out of the
    // graph.
    destroyElement(elt);
}

// Puts `elt` back into a creation-ordered array at its rank; false when the array cannot grow.
static bool insertByRank(KElement ***array, int *len, int *capacity, KElement *elt)
{
    // Append at the end, find by binary search over the earlier entries the first rank not below
    // the element's, then rotate the element there: ranks [1, 3, 7] plus 5 give [1, 3, 7, 5], then
    // [1, 3, 5, 7].
    if (!appendElement(array, len, capacity, elt))
        return false;
    KElement **end = *array + *len - 1;
    KElement **at = std::lower_bound(*array, end, elt, [](const KElement *a, const KElement *b) {
        return a->createdRank < b->createdRank;
    });
    std::rotate(at, end, end + 1);
    return true;
}

void KFile_refileDeleted(KFile *file, const KDeletedPlace &place)
{
    KElement *elt = place.elt;
    // Undoes deleteElt's steps: table entry, id, creation list and caches.
    g_hash_table_insert(file->elts, elt->name, elt);
    if (place.id >= 0) {
        // deleteElt gave the freed id to the element with the last id; that element goes back to
        // the end. With 5 ids, deleting id 1 moved id 4 into slot 1; here it returns to slot 4 and
        // the deleted element retakes slot 1.
        if (place.moved) {
            // No reserveIds call: the by-id array never shrinks after a delete, so slot eltCount
            // still exists.
            file->eltsById[file->eltCount] = place.moved;
            place.moved->id = file->eltCount;
        }
        file->eltsById[place.id] = elt;
        elt->id = place.id;
        ++file->eltCount;
    }
    if (elt->type == KELT_GROUP)
        ++file->groupCount;
    KFile_structureChanged();
    // Relinked right after its recorded predecessor, or at the head when it had none.
    elt->prevCreated = place.prev;
    elt->nextCreated = place.prev ? place.prev->nextCreated : file->firstCreated;
    if (elt->prevCreated)
        elt->prevCreated->nextCreated = elt;
    else
        file->firstCreated = elt;
    if (elt->nextCreated)
        elt->nextCreated->prevCreated = elt;
    else
        file->lastCreated = elt;
    // The creation order is the order of the ranks: the arrays find the place by halving.
    if (file->orderCacheValid &&
        (!insertByRank(&file->orderCache, &file->orderCacheLen, &file->orderCacheCapacity, elt) ||
         (elt->type == KELT_TRACK && !insertByRank(&file->trackCache, &file->trackCacheLen,
                                                   &file->trackCacheCapacity, elt)))) {
        releaseOrder(file);
        file->orderCacheValid = 0;
    }
}

void KFile_unfileCreated(KFile *file, KElement *elt)
{
    // Clearing the element's slot and lowering the count keeps ids gapless when it holds the last
    // id, as the most recently numbered element does.
    g_hash_table_remove(file->elts, elt->name);
    if (elt->id >= 0) {
        file->eltsById[elt->id] = nullptr;
        --file->eltCount;
    }
    if (elt->type == KELT_GROUP)
        --file->groupCount;
    // An implication is also withdrawn from the implying element's list, so that list holds no
    // freed element.
    KGroupData *group = groupOf(elt);
    if (group && group->kind == KCONST_IMPLY && group->kindData)
        if (KElement *implying = giveElt(file, static_cast<const char *>(group->kindData)))
            g_queue_remove(&implying->impliedBy, elt);
    unlinkCreated(file, elt);
    destroyElement(elt);
}

// --- Status propagation --------------------------------------------------------------------------

// `elt` has just started to play: its parents count it, and a parent whose count leaves 0 while
// it does not play starts playing through its member, and so on upward.
void KElement_raiseParents(KElement *elt)
{
    // An explicit stack instead of recursion keeps deep group chains off the call stack.
    std::vector<KElement *> work{elt};
    while (!work.empty()) {
        KElement *e = work.back();
        work.pop_back();
        for (GList *l = e->parents.head; l; l = l->next) {
            KElement *parent = static_cast<KElement *>(l->data);
            KGroupData *group = groupOf(parent);
            // Every parent counts the member, but only one whose count goes from 0 to 1 while not
            // playing is switched and walked further up; an already playing parent just counts.
            if (group && ++group->playCount == 1 && parent->status <= 0) {
                parent->status = KSTATUS_BY_MEMBER;
                work.push_back(parent);
            }
        }
    }
}

GSList *moveStatusWithReturn(GSList *list, KElement *elt)
{
    // No undo log; the caller owns the returned list's links, while its strings are the elements'
    // own names.
    return KElement_moveStatus(list, elt, nullptr);
}

void KElement_restoreStatus(const std::vector<KStatusSave> &undo)
{
    // Replayed newest first, so an element saved twice ends at its earliest saved state: saves X
    // then Y are restored Y then X, leaving X.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        it->elt->status = it->status;
        if (KGroupData *group = groupOf(it->elt))
            group->playCount = it->playCount;
    }
}

GSList *KElement_moveStatus(GSList *list, KElement *elt, std::vector<KStatusSave> *undo)
{
    if (!elt)
        return list;
    // Every element and parent is saved before its status or count changes, so
    // KElement_restoreStatus can undo the whole walk.
    auto save = [undo](KElement *e) {
        if (undo) {
            KGroupData *group = groupOf(e);
            undo->push_back({e, e->status, group ? group->playCount : 0});
        }
    };
    // Depth-first in the order of change: the element, then each parent whose count crossed
    // 0 and 1 in the element's direction, with that parent's own parents before the next one.
    struct Frame {
        KElement *elt;
        bool switchOn;
        bool forced;
    };
    // The direction comes from the starting element: one not playing (status 0 or below) switches
    // on, a playing one switches off; being forced, it switches whatever its status.
    std::vector<Frame> work{{elt, elt->status <= 0, true}};
    GSList *changed = nullptr;
    while (!work.empty()) {
        Frame frame = work.back();
        work.pop_back();
        KElement *e = frame.elt;
        // A parent switches only when it is still on the other side.
        if (!frame.forced && (frame.switchOn ? e->status > 0 : e->status <= 0))
            continue;
        save(e);
        e->status = frame.switchOn ? KSTATUS_ON : KSTATUS_OFF;
        // Names are prepended here and reversed at the end, giving the caller the order of change;
        // they are the elements' own strings, not copies.
        changed = g_slist_prepend(changed, e->name);
        // Reversing what this element pushed makes the stack pop its parents in list order.
        size_t mark = work.size();
        for (GList *l = e->parents.head; l; l = l->next) {
            KElement *parent = static_cast<KElement *>(l->data);
            KGroupData *group = groupOf(parent);
            if (!group)
                continue;
            save(parent);
            if (frame.switchOn) {
                // On: a parent starts only when its count leaves 0 and it is not already playing.
                // Off: the count never drops below 0, and a parent stops only when it reaches 0
                // while still playing.
                if (++group->playCount == 1 && parent->status <= 0)
                    work.push_back({parent, true, false});
            } else {
                if (group->playCount > 0 && --group->playCount == 0 && parent->status > 0)
                    work.push_back({parent, false, false});
            }
        }
        std::reverse(work.begin() + static_cast<long>(mark), work.end());
    }
    // Changed names are appended after whatever the caller's list already held.
    return g_slist_concat(list, g_slist_reverse(changed));
}

void changeStatus(gpointer name, gpointer file)
{
    // GFunc-shaped (name, file) callback; unknown names are skipped, the changed-name list is
    // freed at once, and the warning is printed on every call.
    KElement *elt = giveElt(static_cast<KFile *>(file), static_cast<const char *>(name));
    if (elt)
        g_slist_free(moveStatusWithReturn(nullptr, elt));
    std::fputs(
        "!!! WARNING : the new function void changeStatus (gpointer, gpointer) is called !!!\n",
        stderr);
}

int setAllStatusStop(KFile *file)
{
    // The lock check runs before the null test, so it sees the call even for a null file.
    k_checkProjectLock(file, "setAllStatusStop");
    if (!file)
        return -1;
    // Counts are zeroed with the statuses, so no group counts a member that no longer plays.
    for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
        e->status = KSTATUS_STOPPED;
        if (KGroupData *group = groupOf(e))
            group->playCount = 0;
    }
    return 1;
}

int initializeStatus(KFile *file)
{
    k_checkProjectLock(file, "initializeStatus");
    // Every track of the current mix is checked before anything changes, so a refusal leaves
    // statuses as they were.
    if (!file || !file->mixes || !file->mixes->current)
        return -1;
    const KMix *current = file->mixes->current;
    for (GSList *l = current->tracks; l; l = l->next) {
        const KTrack *track = static_cast<const KTrack *>(l->data);
        if (!track || !track->elt)
            return -1;
    }
    setAllStatusStop(file);
    for (GSList *l = current->tracks; l; l = l->next) {
        KElement *elt = static_cast<KTrack *>(l->data)->elt;
        // A track listed twice is started once; raising it again would count it twice in each
        // parent.
        if (elt->status > 0)
            continue;
        elt->status = KSTATUS_ON;
        KElement_raiseParents(elt);
    }
    return 1;
}

int getEltStatus(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    // An unknown name reads as 0, which isPlaying treats as not playing.
    return elt ? elt->status : 0;
}

int isPlaying(KFile *file, const char *name)
{
    return getEltStatus(file, name) > 0 ? 1 : 0;
}

// --- Project lifetime ----------------------------------------------------------------------------

KFile *newZark(const char *name, double version)
{
    if (oLVersIsOk(version) < 0)
        return nullptr;
    KFile *file = static_cast<KFile *>(tvr_malloc(sizeof(KFile)));
    if (!file)
        return nullptr;
    g_queue_init(&file->songKeys);
    // The empty caches are valid: they match the empty creation list.
    file->orderCacheValid = 1;
    file->treeIndex = KTreeIndex_new();
    // Songs own their keys and values; the element table owns neither, since its keys are the
    // elements' names and its values the elements.
    file->songs = g_hash_table_new_full(g_str_hash, g_str_equal, releaseBlockNotify,
                                        releaseBlockNotify);
    file->elts = g_hash_table_new(g_str_hash, g_str_equal);
    file->mixes = MixManager_create();
    file->format = KStreamFormat_new();
    file->name = copyString(name);
    // A null name is allowed; only a name that was given but could not be copied counts as
    // failure, and _freeZark frees whatever was built.
    if (!file->mixes || !file->format || !file->treeIndex || (name && !file->name)) {
        _freeZark(file);
        return nullptr;
    }
    file->format->rate = 44100.0;
    file->version = version;
    file->masterGain = 1.0;
    file->masterPan = 0.0;
    return file;
}

static void destroyAllElements(KFile *file)
{
    // The edit record is told first, since nothing it holds will be refiled.
    KEditRecord_noteUncovered(file);
    KFile_structureChanged();
    // Each element is destroyed in creation order without unlinking it from the others, since all
    // of them go; the next pointer is read first.
    KElement *e = file->firstCreated;
    while (e) {
        KElement *next = e->nextCreated;
        destroyElement(e);
        e = next;
    }
    file->firstCreated = file->lastCreated = nullptr;
    releaseBlock(file->eltsById);
    file->eltsById = nullptr;
    file->eltsByIdCapacity = 0;
    file->eltCount = 0;
    file->groupCount = 0;
    releaseOrder(file);
    // Empty caches match an empty list, so they are marked valid again; the name table is left for
    // the caller to empty or destroy.
    file->orderCacheValid = 1;
}

int _freeZark(KFile *file)
{
    if (!file)
        return 1;
    KEditRecord_noteProjectFreed(file);
    if (file->songs)
        g_hash_table_destroy(file->songs);
    g_queue_clear(&file->songKeys);
    // Elements go first; the element table has no free functions, so destroying it afterwards
    // frees only the table.
    destroyAllElements(file);
    if (file->elts)
        g_hash_table_destroy(file->elts);
    releaseBlock(file->fileId);
    releaseBlock(file->name);
    MixManager_delete(&file->mixes);
    KStreamFormat_delete(&file->format);
    KTreeIndex_delete(file->treeIndex);
    releaseBlock(file);
    return 1;
}

// Calls fn on every stored mix and on the current mix.
template <typename Fn> static void forEachMix(KFile *file, Fn fn)
{
    if (!file->mixes)
        return;
    for (GList *l = file->mixes->order.head; l; l = l->next)
        fn(static_cast<KMix *>(l->data));
    if (file->mixes->current)
        fn(file->mixes->current);
}

int resetEltsInFile(KFile *file)
{
    if (!file)
        return -1;
    // Mixes point at tracks and name elements: they are emptied with them.
    forEachMix(file, [](KMix *mix) {
        g_slist_free(mix->tracks);
        mix->tracks = nullptr;
        mix->trackCount = 0;
        g_hash_table_remove_all(mix->levels);
    });
    destroyAllElements(file);
    // Removes the entries only: the table has no free functions, and the elements are already
    // freed.
    g_hash_table_remove_all(file->elts);
    file->soloCount = 0;
    file->lengthFrames = 0;
    file->lengthSeconds = 0.0;
    return 1;
}

// --- Tracks -------------------------------------------------------------------------------------

KTrack *createTrack(int date, KPoint *position, uint32_t length)
{
    KTrack *track = static_cast<KTrack *>(tvr_malloc(sizeof(KTrack)));
    // A missing position becomes a new point at the origin.
    if (!position)
        position = KPoint_init(KPoint_new());
    // On failure the position is freed too, including one the caller passed: ownership passes in
    // either way.
    if (!track || !position) {
        releaseBlock(track);
        KPoint_delete(&position);
        return nullptr;
    }
    track->stream = KSTREAM_NONE;
    track->date = date;
    track->length = length;
    track->position = position;
    return track;
}

int addTrack(KFile *file, KTrack *track, const char *name)
{
    k_checkProjectLock(file, "addTrack");
    // The track is taken over: every refusal below frees it, except one for a track that already
    // belongs to an element, which is left alone.
    if (!file || !track || track->elt || !name || !*name) {
        if (track && !track->elt)
            freeTrackData(track);
        return TVR_ERR_PARAM;
    }
    // The name is checked before the element is made, so a duplicate costs no allocation.
    if (g_hash_table_contains(file->elts, name)) {
        freeTrackData(track);
        return TVR_ERR_ELT_TABLE;
    }
    KElement *elt = newElement(KELT_TRACK, name);
    if (!elt) {
        freeTrackData(track);
        return TVR_ERR_MEMORY;
    }
    elt->mixLawType = KMIXLAW_TRACK;
    elt->data = track;
    track->elt = elt;
    int result = fileElement(file, elt, true);
    // Filing failed: destroying the element frees the track with it through its data.
    if (result != TVR_OK)
        destroyElement(elt);
    return result;
}

int addBitstreamTrack(KFile *file, const char *name, int date, KPoint *position, uint32_t length,
                      int stream)
{
    // The position is taken over by createTrack and freed with it on failure.
    KTrack *track = createTrack(date, position, length);
    if (!track)
        return TVR_ERR_MEMORY;
    track->stream = stream;
    return addTrack(file, track, name);
}

int setSizeSample(KFile *file, uint32_t frames, const char *trackName)
{
    if (!file || !trackName)
        return TVR_ERR_PARAM;
    KTrack *track = giveTrack(file, trackName);
    if (!track)
        return TVR_ERR_NOT_FOUND;
    track->length = frames;
    // Duration in seconds at the track's rate: 88200 frames at 44100 give 2 s.
    double rate = k_getTrackLengthRate(file, track);
    double duration = frames / rate;
    // The project length only grows: a track shorter than the longest known leaves both lengths as
    // they are.
    if (duration > file->lengthSeconds) {
        file->lengthSeconds = duration;
        // The same duration in frames of the rate returned for no track: 2 s at 48000 give 96000
        // frames, capped at UINT32_MAX when it would not fit in 32 bits.
        double projectFrames = std::floor(frames * k_getTrackLengthRate(file, nullptr) / rate);
        file->lengthFrames = projectFrames >= 4294967295.0 ? UINT32_MAX
                                                           : static_cast<uint32_t>(projectFrames);
    }
    return 1;
}

int addTrackFormat(KFile *file, const char *trackName, const KStreamFormat *format)
{
    KTrack *track = giveTrack(file, trackName);
    // A rate of exactly 0 or not a number would divide every length by zero.
    if (!track || !format || !std::isfinite(format->rate) || format->rate == 0.0)
        return 0;
    // An existing format is overwritten in place, so pointers to it stay valid; otherwise a clone
    // is attached. Returns 1 or 0, not an engine error code.
    if (track->format)
        return KStreamFormat_copy(track->format, format) ? 1 : 0;
    track->format = KStreamFormat_clone(format);
    return track->format ? 1 : 0;
}

int checkAudioPath(const char *path, const KStreamFormat *filter)
{
    // The type test comes first and needs no open; without a filter it is enough.
    if (!path || k_getAudioType(path) == 0)
        return 0;
    if (!filter)
        return 1;
    SF_INFO info{};
    SNDFILE *sound = sf_open(path, SFM_READ, &info);
    if (!sound) {
        std::fprintf(stderr, "*** ERROR checkAudioPath : Can not open file \"%s\" ***\n", path);
        return 0;
    }
    bool ok = sf_format_check(&info) != 0;
    // Filter fields at 0 or below (code 0) accept any value; the rate is truncated before
    // comparing, so a filter of 44100.9 matches a 44100 Hz file.
    if (ok && filter->rate > 0 && static_cast<int>(filter->rate) != info.samplerate)
        ok = false;
    if (ok && filter->channels > 0 && filter->channels != info.channels)
        ok = false;
    if (ok && filter->code != 0 && filter->code != info.format)
        ok = false;
    sf_close(sound);
    return ok ? 1 : 0;
}

// The frames a file decodes to, read from where it stands to its end; -1 on a read error.
static sf_count_t decodedFrames(SNDFILE *sound, int channels)
{
    if (channels < 1)
        return -1;
    // One 4096-frame block of interleaved floats, reused for every read; only the count is kept.
    std::vector<float> block(static_cast<size_t>(4096) * static_cast<size_t>(channels));
    sf_count_t frames = 0, got;
    while ((got = sf_readf_float(sound, block.data(), 4096)) > 0)
        frames += got;
    // A short read ends the loop both at the end and on an error; sf_error tells them apart.
    return sf_error(sound) == SF_ERR_NO_ERROR ? frames : -1;
}

// Reads the rate, channels, code and frame count of a file the audio-file library can open; false
// when the file cannot be read. An Ogg Vorbis stream is described as the engine's Vorbis reader
// describes it: code 0x510000, 16 bits; an MPEG stream likewise with code 0x520000.
static bool readSndFileInfo(const char *path, int major, KSampleInfo *sample)
{
    SF_INFO info{};
    SNDFILE *sound = sf_open(path, SFM_READ, &info);
    if (!sound) {
        std::fprintf(stderr, "*** ERROR getAudioSndFileInfo : Can not open file \"%s\" ***\n",
                     path);
        return false;
    }
    // Other content under an MPEG name is refused, as the MPEG reader refuses it.
    bool ok = sf_format_check(&info) != 0 &&
              (major != KAUDIOFMT_MPEG || (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG);
    // An MPEG header may only estimate the length (from the first frame's bit rate when the
    // stream carries no frame count): the track's length is what the stream decodes to.
    if (ok && major == KAUDIOFMT_MPEG)
        info.frames = decodedFrames(sound, info.channels);
    // The frame count must fit the track's 32-bit length; a failed decode (-1) also fails here.
    ok = ok && info.frames >= 0 && info.frames <= UINT32_MAX;
    sf_close(sound);
    if (!ok)
        return false;
    sample->rate = info.samplerate;
    sample->channels = info.channels;
    // For these two majors the major type itself is the code and 16 the bit depth; other files
    // keep the library's format value and the bits derived from it.
    sample->code = major == KAUDIOFMT_VORBIS || major == KAUDIOFMT_MPEG ? major : info.format;
    sample->bits = major == KAUDIOFMT_VORBIS || major == KAUDIOFMT_MPEG
                       ? 16
                       : KAudioFmt_getNumberBits(info.format);
    sample->frames = static_cast<uint32_t>(info.frames);
    return true;
}

static void bindPath(KTrack *track, char *path)
{
    // Takes over path; the old one is freed unless it is the same block, so binding a track's own
    // path again frees nothing.
    if (track->path != path)
        releaseBlock(track->path);
    track->path = path;
}

int measureSamplePath(const char *path, KSampleInfo *sample)
{
    if (!path || !*path || !sample)
        return TVR_ERR_PARAM;
    // Decoding a long MPEG stream whole takes seconds: the playback threads must not wait on it.
    k_checkProjectLockFree("measureSamplePath");
    // Only the major part of the type decides which reader applies.
    int major = k_getAudioType(path) & KAUDIOFMT_MAJOR_MASK;
    // Unknown extensions have no reader in the engine; Ogg Vorbis and MPEG streams are
    // described by the audio-file library, which reads their rate, channels and length.
    if (major == 0)
        return -1;
    return readSndFileInfo(path, major, sample) ? 1 : -1;
}

int addMeasuredSamplePath(KFile *file, const char *trackName, char *path, const KSampleInfo *sample)
{
    if (!file || !trackName || !*trackName || !path || !*path)
        return TVR_ERR_PARAM;
    KTrack *track = giveTrack(file, trackName);
    if (!track)
        return -1;
    // The ignore marker is compared by content; the path is bound without a measurement and the
    // track keeps its format and length.
    if (std::strcmp(path, KTRACK_IGNORE_AUDIO) == 0) {
        bindPath(track, path);
        return 1;
    }
    if (!sample)
        return -1;
    // A format is created when the track has none; its four fields are then overwritten from the
    // measurement.
    if (!track->format && !(track->format = KStreamFormat_new()))
        return -1;
    track->format->rate = sample->rate;
    track->format->channels = sample->channels;
    track->format->code = sample->code;
    track->format->bits = sample->bits;
    // The path is bound only after the length is set, so on any -1 the caller still owns it; on 1
    // the track does.
    if (setSizeSample(file, sample->frames, trackName) != 1)
        return -1;
    bindPath(track, path);
    return 1;
}

int addSamplePath(KFile *file, const char *trackName, char *path)
{
    if (!file || !trackName || !*trackName || !path || !*path)
        return TVR_ERR_PARAM;
    // The track is looked up before measuring, since measuring may decode a whole MPEG stream.
    if (!giveTrack(file, trackName))
        return -1;
    if (std::strcmp(path, KTRACK_IGNORE_AUDIO) == 0)
        return addMeasuredSamplePath(file, trackName, path, nullptr);
    KSampleInfo sample{};
    if (measureSamplePath(path, &sample) != 1)
        return -1;
    return addMeasuredSamplePath(file, trackName, path, &sample);
}

int addMeasuredTrackWithFilePath(KFile *file, const char *name, int date, KPoint *position,
                                 int length, char *path, const KSampleInfo *sample)
{
    // Without a path the position, which this call owns, is freed before refusing.
    if (!path) {
        KPoint_delete(&position);
        return TVR_ERR_FORMAT;
    }
    // Created with length 0: the given length, when not negative, is set once filed, and a
    // measurement then sets it again from the decoded frames.
    KTrack *track = createTrack(date, position, 0);
    if (!track)
        return TVR_ERR_MEMORY;
    int result = addTrack(file, track, name);
    // addTrack has already freed the track on refusal.
    if (result <= 0)
        return result;
    if (length >= 0)
        result = setSizeSample(file, static_cast<uint32_t>(length), name);
    if (result > 0)
        result = addMeasuredSamplePath(file, name, path, sample);
    // Any later refusal removes the half-made track, so the project keeps no track without its
    // path; the path then stays with the caller.
    if (result <= 0)
        removeTrack(file, name);
    return result;
}

int addFilteredTrackWithFilePath(KFile *file, const char *name, int date, KPoint *position,
                                 int length, char *path, const KStreamFormat *filter)
{
    const bool ignored = path && std::strcmp(path, KTRACK_IGNORE_AUDIO) == 0;
    // The ignore marker skips the format check and the measurement.
    if (!path || (!ignored && !checkAudioPath(path, filter))) {
        KPoint_delete(&position);
        return TVR_ERR_FORMAT;
    }
    KSampleInfo sample{};
    // A failed measurement passes null, which addMeasuredSamplePath refuses, so the track is
    // removed again.
    const bool measured = !ignored && measureSamplePath(path, &sample) == 1;
    return addMeasuredTrackWithFilePath(file, name, date, position, length, path,
                                        measured ? &sample : nullptr);
}

int setPathWOC(KFile *file, const char *trackName, char *path)
{
    if (!file || !trackName || !path)
        return -1;
    KTrack *track = giveTrack(file, trackName);
    if (!track)
        return -2;
    // Binds without checking or measuring: the format and length stay as they were.
    bindPath(track, path);
    return 1;
}

int resetBitStream(KFile *file)
{
    if (!file)
        return -1;
    // Every track drops its stream; other elements hold no track and are passed over.
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        if (KTrack *track = trackOf(e))
            track->stream = KSTREAM_NONE;
    return 1;
}

int KTrack_setEqual(KTrack *track, _KEqualization *curve)
{
    if (!track || !curve)
        return 0;
    // Takes over curve; the old one is freed unless it is the same object.
    if (track->equal != curve)
        KEqual_delete(&track->equal);
    track->equal = curve;
    return 1;
}

_KEqualization *KTrack_getEqual(KTrack *track)
{
    return track ? track->equal : nullptr;
}

// --- Groups and rules ----------------------------------------------------------------------------

int *createDataGrp(int min, int max)
{
    return newMinMax(min, max);
}

int createElt(KFile *file, int kind, const char *name, void *data)
{
    k_checkProjectLock(file, "createElt");
    bool working = kind == KELT_WORK || kind == KELT_WORK_ALT;
    // The {min, max} blocks are taken over whatever the outcome.
    void *owned = ownsMinMax(kind) ? data : nullptr;
    // Working kinds skip the range test; any other kind must lie between KCONST_GROUP and
    // KCONST_EQUIV.
    if (!file || !name || !*name || (!working && (kind < KCONST_GROUP || kind > KCONST_EQUIV))) {
        releaseBlock(owned);
        return TVR_ERR_PARAM;
    }
    if (g_hash_table_contains(file->elts, name)) {
        releaseBlock(owned);
        return TVR_ERR_ELT_TABLE;
    }
    KElement *implying = nullptr;
    // An implication's data is the implying element's name, looked up now; it is not an owned
    // block, so nothing is freed on this refusal.
    if (kind == KCONST_IMPLY) {
        implying = giveElt(file, static_cast<const char *>(data));
        if (!implying)
            return TVR_ERR_NOT_FOUND;
    }
    void *kindData = data;
    // All and one drop the block given and make their own: {0, 0} for all, which addSubElt grows
    // with each member, and {0, 1} for one.
    if (kind == KCONST_ALL || kind == KCONST_ONE) {
        releaseBlock(owned);
        kindData = newMinMax(0, kind == KCONST_ALL ? 0 : 1);
        if (!kindData)
            return TVR_ERR_MEMORY;
    } else if (kind == KCONST_IMPLY) {
        // The rule borrows the implying element's own name string; renameElement repoints it when
        // that element is renamed.
        kindData = implying->name;
    } else if (kind == KCONST_EQUIV) {
        kindData = nullptr;
    }
    KGroupData *group = static_cast<KGroupData *>(tvr_malloc(sizeof(KGroupData)));
    // Working elements keep their kind as type; every rule kind is filed as a plain group.
    KElement *elt = group ? newElement(working ? kind : KELT_GROUP, name) : nullptr;
    if (!elt) {
        // Any owned bounds block is freed with the partial allocation.
        if (ownsMinMax(kind))
            releaseBlock(kindData);
        releaseBlock(group);
        return TVR_ERR_MEMORY;
    }
    group->owner = elt;
    group->kind = kind;
    g_queue_init(&group->members);
    group->kindData = kindData;
    elt->data = group;
    // Working elements are not numbered, so they take no id and no place in eltsById.
    int result = fileElement(file, elt, !working);
    if (result != TVR_OK) {
        // destroyElement frees the group data and any owned bounds with the element.
        destroyElement(elt);
        return result;
    }
    // The implying element learns of the rule only once it is filed, so refusals leave its list
    // unchanged.
    if (implying)
        g_queue_push_tail(&implying->impliedBy, elt);
    return TVR_OK;
}

bool KElement_linkMakesLoop(KElement *group, KElement *member)
{
    if (group == member)
        return true;
    KGroupData *below = member->type == KELT_GROUP ? groupOf(member) : nullptr;
    // Nothing above the group, or a member that is not a plain group with members below it, means
    // no path can close a loop.
    if (!group->parents.head || !below || !below->members.head)
        return false;
    // Up from the group through the parents, down from the member through the members of its
    // groups (the links that the parents mirror); one element of each side in turn. They meet
    // exactly when the member lies above the group; either side running out settles the answer.
    std::vector<KElement *> up{group}, down{member};
    VisitedSet upSeen, downSeen;
    upSeen.add(group);
    downSeen.add(member);
    size_t nextUp = 0, nextDown = 0;
    // Breadth-first from both ends, one element per side per round: with A holding B, linking A
    // into B starts up from B, finds its parent A already on the down side, and answers true.
    while (nextUp < up.size() && nextDown < down.size()) {
        for (GList *l = up[nextUp++]->parents.head; l; l = l->next) {
            if (downSeen.contains(l->data))
                return true;
            if (upSeen.add(l->data))
                up.push_back(static_cast<KElement *>(l->data));
        }
        KElement *d = down[nextDown++];
        // Only plain groups are walked down; working elements hold members without parent links.
        KGroupData *data = d->type == KELT_GROUP ? groupOf(d) : nullptr;
        for (GList *l = data ? data->members.head : nullptr; l; l = l->next) {
            if (upSeen.contains(l->data))
                return true;
            if (downSeen.add(l->data))
                down.push_back(static_cast<KElement *>(l->data));
        }
    }
    return false;
}

bool KElement_isAncestor(const KElement *ancestor, KElement *elt)
{
    if (elt == ancestor)
        return true;
    if (!elt->parents.head)
        return false;
    std::vector<KElement *> work{elt};
    // The seen set keeps shared ancestors (two paths to the same group) from being walked twice.
    VisitedSet seen;
    while (!work.empty()) {
        KElement *e = work.back();
        work.pop_back();
        if (e == ancestor)
            return true;
        for (GList *l = e->parents.head; l; l = l->next)
            if (seen.add(l->data))
                work.push_back(static_cast<KElement *>(l->data));
    }
    return false;
}

int addSubElt(KFile *file, const char *group, const char *member)
{
    k_checkProjectLock(file, "addSubElt");
    KElement *g = giveElt(file, group);
    KGroupData *data = groupOf(g);
    // -1 when the group is unknown or holds no group data, -2 when the member is unknown.
    if (!data)
        return -1;
    KElement *m = giveElt(file, member);
    if (!m)
        return -2;
    // Only plain groups are mirrored in the member's parents and checked for loops and duplicates;
    // a working element may hold the same member twice.
    bool backLinked = g->type == KELT_GROUP;
    if (backLinked) {
        if (KElement_linkMakesLoop(g, m))
            return -3;
        // Already linked: the group's members and the member's parents tell alike, so look
        // in the shorter list (a track may sit in thousands of rules).
        const bool linked = m->parents.length <= data->members.length
                                ? g_queue_find(&m->parents, g) != nullptr
                                : g_queue_find(&data->members, m) != nullptr;
        if (linked)
            return 1;
    }
    KFile_structureChanged();
    g_queue_push_tail(&data->members, m);
    ++data->memberCount;
    // A playing member joins the count; at its first (0 to 1) the group is marked as playing by
    // member, and its parents are raised only if it was not playing already, since they count it
    // then.
    if (m->status > 0 && ++data->playCount == 1) {
        bool wasPlaying = g->status > 0;
        g->status = KSTATUS_BY_MEMBER;
        if (!wasPlaying)
            KElement_raiseParents(g);
    }
    // All keeps {n, n}: a third member turns {2, 2} into {3, 3}.
    if (data->kind == KCONST_ALL && data->kindData) {
        int *bounds = static_cast<int *>(data->kindData);
        ++bounds[0];
        ++bounds[1];
    }
    if (backLinked)
        g_queue_push_tail(&m->parents, g);
    // The edit record learns of the link after it is made, with whether the parent side was
    // written.
    KEditRecord_noteLinked(file, g, m, backLinked);
    return 1;
}

// After `group` lost a member: its mute and solo flags follow the remaining members. Only a
// group where some flag is set needs the (whole-project) solo recount.
static void checkMuteSoloAfterLoss(KFile *file, KElement *group)
{
    KGroupData *data = groupOf(group);
    if (!data)
        return;
    bool flagged = group->mute || group->solo;
    // Stops at the first flagged element, group or member.
    for (GList *l = data->members.head; l && !flagged; l = l->next) {
        const KElement *m = static_cast<const KElement *>(l->data);
        flagged = m->mute || m->solo;
    }
    if (flagged)
        k_checkMuteSolo(file, group);
}

int delSubElt(KFile *file, const char *group, const char *member)
{
    k_checkProjectLock(file, "delSubElt");
    if (!file || !group || !member)
        return -1;
    // -1 for null arguments, -2 when the group holds no group data or the member is unknown; a
    // member not linked still returns 1.
    KElement *g = giveElt(file, group);
    KGroupData *data = groupOf(g);
    KElement *m = giveElt(file, member);
    if (!data || !m)
        return -2;
    KFile_structureChanged();
    // The edit record sees the link as it stood, before it is undone.
    KEditRecord_noteUnlinking(file, g, m);
    // Every copy of the member goes; the member count drops by the number removed, and the play
    // count too when the member plays, floored at 0.
    guint removed = g_queue_remove_all(&data->members, m);
    data->memberCount -= static_cast<int>(removed);
    if (m->status > 0)
        data->playCount = std::max(0, data->playCount - static_cast<int>(removed));
    g_queue_remove_all(&m->parents, g);
    // The mute and solo recount is needed only when a link really went.
    if (removed)
        checkMuteSoloAfterLoss(file, g);
    return 1;
}

int updateDataIfGroup(KFile *file, const char *name)
{
    if (!file || !name)
        return -1;
    KElement *elt = giveElt(file, name);
    if (!elt)
        return -2;
    KGroupData *group = groupOf(elt);
    // Only plain groups have bounds to adjust: 0 for any other element.
    if (!group || group->kind != KCONST_GROUP)
        return 0;
    if (!group->kindData)
        return -4;
    int *bounds = static_cast<int *>(group->kindData);
    // The count is taken from the list; the bounds are clipped to it and a group with members
    // keeps a maximum of at least 1: {2, 5} with 3 members becomes {2, 3}, {0, 0} with 2 becomes
    // {0, 1}.
    group->memberCount = static_cast<int>(group->members.length);
    bounds[0] = std::min(bounds[0], group->memberCount);
    bounds[1] = std::min(bounds[1], group->memberCount);
    if (bounds[1] == 0 && group->memberCount > 0)
        bounds[1] = 1;
    return 1;
}

bool KElement_hasVisibleParent(const KElement *elt)
{
    // True when any parent is visible; an element with no parents has none.
    for (GList *l = elt->parents.head; l; l = l->next)
        if (static_cast<const KElement *>(l->data)->visible)
            return true;
    return false;
}

int removeTrackFromUnvisibleElts(KFile *file)
{
    if (!file)
        return -1;
    // Collect first: unlinking changes the lists being walked.
    std::vector<std::pair<KElement *, KElement *>> links;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
        KGroupData *group = groupOf(e);
        // Only hidden plain groups are looked at; working elements are skipped.
        if (!group || e->visible || e->type != KELT_GROUP)
            continue;
        for (GList *l = group->members.head; l; l = l->next) {
            KElement *m = static_cast<KElement *>(l->data);
            // A track is unlinked only when no parent of it is visible, so one still shown
            // elsewhere keeps all its links.
            if (m->type == KELT_TRACK && !KElement_hasVisibleParent(m))
                links.emplace_back(e, m);
        }
    }
    for (auto &link : links)
        delSubElt(file, link.first->name, link.second->name);
    return 1;
}

// --- Mix references ------------------------------------------------------------------------------

// Drops every reference the mixes hold to `elt`: its gain entry and, for a track, its list entry.
static void forgetInMixes(KFile *file, KElement *elt)
{
    KTrack *track = trackOf(elt);
    forEachMix(file, [elt, track](KMix *mix) {
        // A track leaves the mix's track list; any other element loses its gain entry by name, so
        // this must run before the name is freed.
        if (track)
            KMix_removeTrack(mix, track);
        else
            g_hash_table_remove(mix->levels, elt->name);
    });
}

// --- Renaming and deletion -----------------------------------------------------------------------

// Full rename of a filed element: mixes, implications and the table follow. The new name is
// copied before anything changes, so it may point into the model.
static int renameElement(KFile *file, KElement *elt, const char *newName)
{
    // No test that the new name is free here; changeEltName and deleteElt make sure of it before
    // calling.
    char *copy = copyString(newName);
    if (!copy) {
        KEditRecord_noteUncovered(file);
        return TVR_ERR_MEMORY;
    }
    // Mixes are renamed first: if they refuse, the element and table are untouched and the copy is
    // freed.
    if (MixManager_renameElt(file->mixes, elt->name, copy) != TVR_OK) {
        KEditRecord_noteUncovered(file);
        releaseBlock(copy);
        return -1;
    }
    char *oldName = elt->name;
    // Steal removes the entry without freeing its key, which is the old name itself; it is freed
    // only after the edit record has seen it.
    g_hash_table_steal(file->elts, oldName);
    elt->name = copy;
    g_hash_table_insert(file->elts, copy, elt);
    // Each implication of this element holds its name pointer, so each is moved to the new string
    // before the old one is freed.
    for (GList *l = elt->impliedBy.head; l; l = l->next)
        static_cast<KGroupData *>(static_cast<KElement *>(l->data)->data)->kindData = copy;
    KEditRecord_noteRenamed(file, elt, oldName);
    releaseBlock(oldName);
    return 1;
}

int KFile_renameElement(KFile *file, KElement *elt, const char *newName)
{
    // Unlike changeEltName, keeps TVR_ERR_MEMORY and does no argument or name checks.
    return renameElement(file, elt, newName);
}

int changeEltName(KFile *file, const char *oldName, const char *newName)
{
    k_checkProjectLock(file, "changeEltName");
    if (!file || !oldName || !newName || !*newName)
        return -1;
    KElement *elt = giveElt(file, oldName);
    if (!elt)
        return -2;
    if (std::strcmp(elt->name, newName) == 0)
        return 1;
    if (g_hash_table_contains(file->elts, newName))
        return -3;
    int result = renameElement(file, elt, newName);
    // A memory refusal is reported as -1, so callers see only 1, -1, -2 or -3.
    return result == TVR_ERR_MEMORY ? -1 : result;
}

// Takes `elt` out of one parent's member list and keeps the parent's counts and bounds in line.
static void removeFromParent(KElement *parent, KElement *elt)
{
    KGroupData *group = groupOf(parent);
    if (!group)
        return;
    // Every copy goes; both counts are floored at 0, the play count dropping only when the element
    // plays.
    int removed = static_cast<int>(g_queue_remove_all(&group->members, elt));
    group->memberCount = std::max(0, group->memberCount - removed);
    if (elt->status > 0)
        group->playCount = std::max(0, group->playCount - removed);
    // kindData is treated as bounds only for group and all below; an implication's name pointer is
    // never written.
    int *bounds = static_cast<int *>(group->kindData);
    if (!bounds)
        return;
    if (group->kind == KCONST_GROUP) {
        // Plain groups clip their bounds to the members left: {1, 4} with 2 left becomes {1, 2}.
        bounds[0] = std::min(bounds[0], group->memberCount);
        bounds[1] = std::min(bounds[1], group->memberCount);
    } else if (group->kind == KCONST_ALL) {
        // "All together" keeps {n, n} for its n members.
        bounds[0] = std::max(0, bounds[0] - removed);
        bounds[1] = std::max(0, bounds[1] - removed);
    }
}

int deleteElt(KFile *file, const char *name)
{
    k_checkProjectLock(file, "deleteElt");
    if (!file)
        return -1;
    KElement *elt = giveElt(file, name);
    if (!elt)
        return -2;
    // The group count before deletion gives the last rule's name, Const_<groups-1>.
    int groups = elt->type == KELT_GROUP ? file->groupCount : 0;

    // Implications naming this element become plain groups {0, members}; their blocks are made
    // before anything changes.
    std::vector<int *> converted;
    // One block per implication naming this element, allocated before any change so a memory
    // refusal leaves the project intact.
    for (GList *l = elt->impliedBy.head; l; l = l->next) {
        int *block = newMinMax(0, 0);
        if (!block) {
            for (int *b : converted)
                releaseBlock(b);
            return TVR_ERR_MEMORY;
        }
        converted.push_back(block);
    }

    // -5 when the table has no entry under the element's own name; the blocks made above are
    // freed.
    if (!g_hash_table_remove(file->elts, elt->name)) {
        std::fprintf(stderr, "Error deleteElt : cannot remove element \"%s\" (2)\n", elt->name);
        for (int *b : converted)
            releaseBlock(b);
        return -5;
    }

    // A running edit record keeps the element and what refers to it, to file it again.
    const bool kept = KEditRecord_noteDeleting(file, elt);

    // Keep the ids gapless: the element with the last id takes the freed one.
    KFile_structureChanged();
    // Deleting id 2 of 5: the element with id 4 moves to slot 2 and takes id 2, slot 4 is cleared
    // and the count becomes 4.
    if (elt->id >= 0) {
        int last = file->eltCount - 1;
        if (elt->id != last) {
            KElement *moved = file->eltsById[last];
            file->eltsById[elt->id] = moved;
            moved->id = elt->id;
        }
        file->eltsById[last] = nullptr;
        --file->eltCount;
    }

    // A kept element's mix entries are taken out with a record; otherwise they are dropped for
    // good.
    if (kept)
        forEachMix(file, [file, elt](KMix *mix) { KMix_takeOutRecorded(file, mix, elt, false); });
    else
        forgetInMixes(file, elt);
    // A deleted soloed element no longer counts toward the project's solo count.
    if (elt->solo && file->soloCount > 0)
        --file->soloCount;

    // Unlink from the parents, then from the members.
    for (GList *l = elt->parents.head; l; l = l->next)
        removeFromParent(static_cast<KElement *>(l->data), elt);
    // The element's own parents list is left as it is: the mute and solo checks near the end walk
    // it.
    if (KGroupData *group = groupOf(elt)) {
        // Each member forgets the element as parent; the members themselves stay.
        for (GList *l = group->members.head; l; l = l->next)
            g_queue_remove_all(&static_cast<KElement *>(l->data)->parents, elt);
        // An implication this element made is withdrawn from its implying element.
        if (group->kind == KCONST_IMPLY && group->kindData) {
            KElement *implying = giveElt(file, static_cast<const char *>(group->kindData));
            if (implying)
                g_queue_remove_all(&implying->impliedBy, elt);
        }
    }
    size_t i = 0;
    // Each rule implying this element becomes a plain group with bounds {0, members}, taking the
    // blocks in impliedBy order: a rule of 4 members gets {0, 4}.
    for (GList *l = elt->impliedBy.head; l; l = l->next, ++i) {
        KGroupData *rule = static_cast<KGroupData *>(static_cast<KElement *>(l->data)->data);
        rule->kind = KCONST_GROUP;
        converted[i][1] = rule->memberCount;
        rule->kindData = converted[i];
    }

    // Leaves the creation list and the caches.
    unlinkCreated(file, elt);
    if (elt->type == KELT_GROUP)
        --file->groupCount;

    // Rule names "Const_0".."Const_<n-1>" stay gapless: the last one takes the deleted name.
    int result = 1;
    // With rules Const_0..Const_4, deleting Const_1 renames Const_4 to Const_1; deleting Const_4
    // itself renames nothing. The deleted name is still allocated here, as the element is freed
    // last.
    if (groups > 1) {
        char *last = g_strdup_printf("Const_%d", groups - 1);
        KElement *lastRule = std::strcmp(last, elt->name) != 0 ? giveElt(file, last) : nullptr;
        // A failed rename still completes the deletion but returns -4.
        if (lastRule && renameElement(file, lastRule, elt->name) != 1)
            result = -4;
        g_free(last);
    }
    // Mute and solo are rechecked for each former parent once the element is fully out.
    for (GList *l = elt->parents.head; l; l = l->next)
        checkMuteSoloAfterLoss(file, static_cast<KElement *>(l->data));
    // A kept element stays allocated for the edit record.
    if (!kept)
        destroyElement(elt);
    return result;
}

int removeTrack(KFile *file, const char *name)
{
    if (!file || !name)
        return -1;
    KElement *elt = giveElt(file, name);
    // -2 for an unknown name or an element that is not a track.
    if (!trackOf(elt))
        return -2;
    // Each delSubElt removes the head parent, so the loop ends; a refusal stops it at once, as the
    // head would not move.
    while (elt->parents.head) {
        KElement *parent = static_cast<KElement *>(elt->parents.head->data);
        if (delSubElt(file, parent->name, elt->name) != 1)
            return -3;
    }
    // Unlinking through delSubElt beforehand rechecks each parent's mute and solo and tells the
    // edit record of each unlink.
    return deleteElt(file, name);
}

// --- Element fields ------------------------------------------------------------------------------

int setEltComment(KFile *file, const char *name, const char *comment)
{
    if (!file || !name)
        return TVR_ERR_PARAM;
    KElement *elt = giveElt(file, name);
    if (!elt)
        return TVR_ERR_NOT_FOUND;
    // The copy is made first, so a failure keeps the old comment; a null comment clears it.
    char *copy = copyString(comment);
    if (comment && !copy)
        return TVR_ERR_MEMORY;
    // When the edit record keeps the old comment it is not freed here.
    if (!KEditRecord_noteCommented(file, elt))
        releaseBlock(elt->comment);
    elt->comment = copy;
    return 1;
}

const char *getEltComment(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    return elt ? elt->comment : nullptr;
}

int showElt(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    if (!elt)
        return 0;
    // Only this element changes; its members keep their own visibility.
    elt->visible = 1;
    KFile_structureChanged();
    return 1;
}

int hideElt(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    if (!elt)
        return 0;
    elt->visible = 0;
    KFile_structureChanged();
    return 1;
}

void _hideEltRec(KElement *elt)
{
    if (!elt)
        return;
    // Hides the element and everything below it through the members of groups and working
    // elements; the seen set visits a shared member once.
    KFile_structureChanged();
    std::vector<KElement *> work{elt};
    VisitedSet seen;
    seen.add(elt);
    while (!work.empty()) {
        KElement *e = work.back();
        work.pop_back();
        e->visible = 0;
        if (KGroupData *group = groupOf(e))
            for (GList *l = group->members.head; l; l = l->next)
                if (seen.add(l->data))
                    work.push_back(static_cast<KElement *>(l->data));
    }
}

int isVisible(KFile *file, const char *name)
{
    KElement *elt = giveElt(file, name);
    return elt ? elt->visible : 0;
}

int KElement_setColor(KElement *elt, int color)
{
    if (!elt)
        return 0;
    elt->color = color;
    return 1;
}

int KElement_getColor(KElement *elt)
{
    return elt ? elt->color : KCOLOR_NONE;
}

int KElement_setPan(KElement *elt, double pan)
{
    if (!elt)
        return 0;
    // Clamped to [-1, 1] with NaN as 0: 1.7 gives 1.0, -3 gives -1.0.
    elt->pan = std::isnan(pan) ? 0.0 : std::min(1.0, std::max(-1.0, pan));
    return 1;
}

double KElement_getPan(KElement *elt)
{
    return elt ? elt->pan : 0.0;
}

// --- Copy ----------------------------------------------------------------------------------------

// Copy of one element's record and data, unlinked; null on failure or for a working element.
static KElement *copyElement(const KElement *source)
{
    // Working elements are not copied, so copyEltsTo refuses a project that holds one.
    if (source->type != KELT_TRACK && source->type != KELT_GROUP)
        return nullptr;
    KElement *elt = newElement(source->type, source->name);
    if (!elt)
        return nullptr;
    *elt->levels = *source->levels;
    elt->status = source->status;
    // The id is kept so copyEltsTo can put the copy in the same slot and find it again by id.
    elt->id = source->id;
    elt->mixLawType = source->mixLawType;
    elt->mute = source->mute;
    elt->solo = source->solo;
    elt->visible = source->visible;
    elt->color = source->color;
    elt->pan = source->pan;
    // Links are not copied: parents, members and implications are rebuilt by copyEltsTo once every
    // record exists.
    bool ok = true;
    if (source->mixLawData) {
        // The law data is one double (the upper-bound coefficient).
        elt->mixLawData = tvr_malloc(sizeof(double));
        ok = elt->mixLawData != nullptr;
        if (ok)
            std::memcpy(elt->mixLawData, source->mixLawData, sizeof(double));
    }
    if (ok && source->comment)
        ok = (elt->comment = copyString(source->comment)) != nullptr;
    if (ok && source->type == KELT_TRACK) {
        const KTrack *from = static_cast<const KTrack *>(source->data);
        // A fresh origin position is made and then overwritten with the source's point; format,
        // path and equalization are copied deeply.
        KTrack *track = from ? createTrack(from->date, nullptr, from->length) : nullptr;
        elt->data = track;
        ok = track != nullptr;
        if (ok) {
            track->elt = elt;
            track->stream = from->stream;
            track->begin = from->begin;
            if (from->position)
                *track->position = *from->position;
            if (from->format)
                ok = (track->format = KStreamFormat_clone(from->format)) != nullptr;
            if (ok && from->path)
                ok = (track->path = copyString(from->path)) != nullptr;
            if (ok && from->equal)
                ok = (track->equal = KEqual_clone(from->equal)) != nullptr;
        }
    } else if (ok) {
        const KGroupData *from = static_cast<const KGroupData *>(source->data);
        KGroupData *group = static_cast<KGroupData *>(tvr_malloc(sizeof(KGroupData)));
        elt->data = group;
        ok = from && group;
        if (ok) {
            group->owner = elt;
            group->kind = from->kind;
            // Counts and bounds are copied as they stand; an implication's name is set in the
            // second pass of copyEltsTo.
            group->memberCount = from->memberCount;
            group->playCount = from->playCount;
            g_queue_init(&group->members);
            if (ownsMinMax(from->kind) && from->kindData) {
                const int *bounds = static_cast<const int *>(from->kindData);
                ok = (group->kindData = newMinMax(bounds[0], bounds[1])) != nullptr;
            }
        }
    }
    // Any failure frees everything made so far with the element.
    if (!ok) {
        destroyElement(elt);
        return nullptr;
    }
    return elt;
}

int copyEltsTo(KFile *source, KFile *target)
{
    if (!source || !target)
        return -10;
    if (!source->elts || !target->elts)
        return -20;
    // First pass: the records, filed under their names with their ids.
    for (const KElement *e = source->firstCreated; e; e = e->nextCreated) {
        // In creation order, so the target's list and ranks follow the source's; records are filed
        // directly, without fileElement, so no edit record notes them.
        KElement *copy = copyElement(e);
        // A name already in the target refuses with -30; copies filed before stay in the target,
        // and KFile_clone then frees the whole copy.
        if (!copy || g_hash_table_contains(target->elts, copy->name)) {
            if (copy)
                destroyElement(copy);
            return -30;
        }
        if (copy->id >= 0) {
            // An id beyond the source's count or a slot already filled refuses.
            if (!reserveIds(target, copy->id + 1) || copy->id >= source->eltCount ||
                target->eltsById[copy->id]) {
                destroyElement(copy);
                return -30;
            }
            target->eltsById[copy->id] = copy;
        }
        g_hash_table_insert(target->elts, copy->name, copy);
        if (copy->type == KELT_GROUP)
            ++target->groupCount;
        linkCreated(target, copy);
    }
    // Every id below the count must have been filled, so the target's ids are gapless like the
    // source's.
    target->eltCount = source->eltCount;
    for (int id = 0; id < target->eltCount; ++id)
        if (!target->eltsById[id])
            return -30;
    KFile_structureChanged();
    // Second pass: links and implying names. Every linked element is numbered and keeps its id,
    // so the target's element of the same name is the one at the same id.
    auto twin = [source, target](const KElement *e) -> KElement * {
        // An element with no id or one out of range has no twin, which fails the copy.
        return (e && e->id >= 0 && e->id < source->eltCount) ? target->eltsById[e->id] : nullptr;
    };
    for (const KElement *e = source->firstCreated; e; e = e->nextCreated) {
        KElement *copy = twin(e);
        for (GList *l = e->parents.head; l; l = l->next) {
            KElement *parent = twin(static_cast<const KElement *>(l->data));
            if (!parent)
                return -30;
            g_queue_push_tail(&copy->parents, parent);
        }
        const KGroupData *from = groupOf(const_cast<KElement *>(e));
        if (!from)
            continue;
        KGroupData *group = static_cast<KGroupData *>(copy->data);
        for (GList *l = from->members.head; l; l = l->next) {
            KElement *member = twin(static_cast<const KElement *>(l->data));
            if (!member)
                return -30;
            g_queue_push_tail(&group->members, member);
        }
        if (from->kind == KCONST_IMPLY) {
            // The rule borrows the target element's name, as createElt does, and is added to that
            // element's implications.
            KElement *implying = giveElt(target, static_cast<const char *>(from->kindData));
            if (!implying)
                return -30;
            group->kindData = implying->name;
            g_queue_push_tail(&implying->impliedBy, copy);
        }
    }
    return 1;
}

int KFile_copy(KFile *source, KFile *target)
{
    if (!source || !target)
        return 0;
    // Copying a file into itself would clash on every name.
    if (source == target)
        return TVR_ERR_PARAM;
    // Scalars are set first; a later refusal leaves them changed.
    target->lengthFrames = source->lengthFrames;
    target->lengthSeconds = source->lengthSeconds;
    target->slctCounter = source->slctCounter;
    target->soloCount = source->soloCount;
    target->masterGain = source->masterGain;
    target->masterPan = source->masterPan;
    if (source->fileId) {
        char *id = copyString(source->fileId);
        if (!id)
            return TVR_ERR_MEMORY;
        releaseBlock(target->fileId);
        target->fileId = id;
    }
    // The target's format is overwritten in place when both have one.
    if (source->format && target->format && !KStreamFormat_copy(target->format, source->format))
        return TVR_ERR_MEMORY;
    int result = copyEltsTo(source, target);
    if (result != 1)
        return result;
    // Songs are added in the source's key order.
    for (GList *l = source->songKeys.head; l; l = l->next) {
        const char *key = static_cast<const char *>(l->data);
        if (addSong(target, key, giveSongField(source, key)) != 1)
            return TVR_ERR_MEMORY;
    }
    // Mixes come last, once the elements they point at exist in the target.
    return MixManager_cloneWithLinks(target, source->mixes) == 1 ? 1 : TVR_ERR_MEMORY;
}

KFile *KFile_clone(KFile *file)
{
    if (!file)
        return nullptr;
    // A fresh project with the same name and version; a refused copy frees it whole, so the caller
    // gets a full copy or null.
    KFile *copy = newZark(file->name, file->version);
    if (copy && KFile_copy(file, copy) != 1) {
        std::fprintf(stderr, "!!! ERROR KFile_clone : the project could not be copied\n");
        _freeZark(copy);
        copy = nullptr;
    }
    return copy;
}

// --- Validation ----------------------------------------------------------------------------------

static int checkTrack(KElement *elt)
{
    KTrack *track = static_cast<KTrack *>(elt->data);
    if (!track || track->elt != elt)
        return -1;
    // Repairs rather than refuses: a negative date becomes 0 and a missing position is made at the
    // origin.
    if (track->date < 0)
        track->date = 0;
    if (!track->position && !(track->position = KPoint_init(KPoint_new())))
        return TVR_ERR_MEMORY;
    return 1;
}

static int checkGroup(KFile *file, KElement *elt)
{
    KGroupData *group = static_cast<KGroupData *>(elt->data);
    if (!group)
        return -1;
    if (!group->owner)
        return -2;
    // A group with no members is invalid (-3).
    if (!group->members.head)
        return -3;
    // Counts are recomputed from the members and the owner's status made to agree: playing members
    // turn it on, none turn it off.
    group->memberCount = static_cast<int>(group->members.length);
    group->playCount = 0;
    for (GList *l = group->members.head; l; l = l->next)
        if (static_cast<const KElement *>(l->data)->status > 0)
            ++group->playCount;
    if (group->playCount > 0 && group->owner->status <= 0)
        group->owner->status = KSTATUS_ON;
    else if (group->playCount == 0 && group->owner->status > 0)
        group->owner->status = KSTATUS_OFF;
    // -6 for a kind out of range, -4 for missing data on any kind but equivalence, -5 for an
    // implication naming no element.
    if (group->kind < KCONST_GROUP || group->kind > KCONST_EQUIV)
        return -6;
    if (group->kind != KCONST_EQUIV && !group->kindData)
        return -4;
    if (group->kind == KCONST_IMPLY && !giveElt(file, static_cast<const char *>(group->kindData)))
        return -5;
    if (ownsMinMax(group->kind)) {
        int *bounds = static_cast<int *>(group->kindData);
        // Bounds are clamped: min into [0, members], max at least min; {5, 2} with 3 members
        // becomes {3, 3}.
        bounds[0] = std::max(0, std::min(bounds[0], group->memberCount));
        bounds[1] = std::max(bounds[1], bounds[0]);
    }
    return 1;
}

int eltIsValid(KFile *file, KElement *elt)
{
    if (!file || !elt)
        return 0;
    for (GList *l = elt->parents.head; l; l = l->next)
        if (!l->data) {
            std::fputs(" !!! Error eltIsValid : unknown father !!!\n", stderr);
            return 0;
        }
    int code;
    // Tracks and plain groups are checked; working elements and other types are invalid.
    if (elt->type == KELT_TRACK) {
        if ((code = checkTrack(elt)) != 1)
            std::fprintf(stderr, " !!! Error eltIsValid : track not valid (%d) !!!\n", code);
    } else if (elt->type == KELT_GROUP) {
        if ((code = checkGroup(file, elt)) != 1)
            std::fprintf(stderr, " !!! Error eltIsValid : constraint not valid (%d) !!!\n", code);
    } else {
        std::fprintf(stderr, " !!! Error eltIsValid : unknown element type %d (%s) !!!\n",
                     elt->type, elt->name);
        code = 0;
    }
    return code == 1 ? 1 : 0;
}

int isValid(KFile *file)
{
    if (!file)
        return 0;
    if (!file->name || !*file->name)
        return -1;
    bool valid = true;
    // Every element is checked even after a failure, so each is reported and each repair made.
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        if (eltIsValid(file, e) != 1)
            valid = false;
    return valid ? 1 : -9;
}

// --- Debug listings ------------------------------------------------------------------------------

static void printElement(const KElement *e)
{
    std::printf("%-24s type %d id %d status %d visible %d mute %d solo %d pan %.2f\n", e->name,
                e->type, e->id, e->status, e->visible, e->mute, e->solo, e->pan);
    std::printf("    levels: level %d def %d min %d max %d gain %f own %f law %d (%d)\n",
                e->levels->level, e->levels->defaultLevel, e->levels->minLevel, e->levels->maxLevel,
                e->levels->gain, e->levels->ownGain, e->levels->law, e->mixLawType);
    std::printf("    parents:");
    for (GList *l = e->parents.head; l; l = l->next)
        std::printf(" %s", static_cast<const KElement *>(l->data)->name);
    std::printf("\n");
    if (e->type == KELT_TRACK && e->data) {
        const KTrack *t = static_cast<const KTrack *>(e->data);
        std::printf("    track: date %d length %u stream %d path %s\n", t->date, t->length,
                    t->stream, t->path ? t->path : "(none)");
    } else if (e->data) {
        const KGroupData *g = static_cast<const KGroupData *>(e->data);
        std::printf("    kind %d members %d playing %d:", g->kind, g->memberCount, g->playCount);
        for (GList *l = g->members.head; l; l = l->next)
            std::printf(" %s", static_cast<const KElement *>(l->data)->name);
        std::printf("\n");
    }
}

void giveInfo(KFile *file)
{
    if (!file)
        return;
    std::printf("==========================================================\n");
    // The table size counts every filed element, working ones included, while eltCount counts only
    // numbered ones.
    std::printf("Project %s: %d elements (%d numbered), length %f s (%u frames)\n",
                file->name ? file->name : "(no name)", g_hash_table_size(file->elts),
                file->eltCount, file->lengthSeconds, file->lengthFrames);
    std::printf("ID %s, channels %d, mixes %d, version %f, default mix %s\n",
                file->fileId ? file->fileId : "(none)", file->format ? file->format->channels : -1,
                file->mixes ? static_cast<int>(file->mixes->order.length) : 0, file->version,
                (file->mixes && file->mixes->defaultMix && file->mixes->defaultMix->name)
                    ? file->mixes->defaultMix->name
                    : "(none)");
    forEachMix(file, [](KMix *mix) {
        std::printf("mix %s: %d tracks, gain %f, pan %f\n", mix->name ? mix->name : "(no name)",
                    mix->trackCount, mix->masterGain, mix->masterPan);
    });
    printAllElts(file);
    std::printf("==========================================================\n");
}

void giveInfoGC(KFile *file)
{
    if (!file)
        return;
    std::printf("Project %s: %d elements, %d groups/rules\n", file->name ? file->name : "(no name)",
                file->eltCount, file->groupCount);
}

void printAllElts(KFile *file)
{
    if (!file)
        return;
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated)
        printElement(e);
}

void printStructureComplete(KFile *file)
{
    if (!file)
        return;
    struct Item {
        const KElement *elt;
        int depth;
    };
    std::vector<Item> work;
    // Roots are visible numbered elements with no visible parent, pushed from the last id so that
    // the first id prints first.
    for (int id = file->eltCount - 1; id >= 0; --id) {
        const KElement *e = file->eltsById[id];
        if (e->visible && !KElement_hasVisibleParent(e))
            work.push_back({e, 0});
    }
    while (!work.empty()) {
        Item item = work.back();
        work.pop_back();
        std::printf("%*s%s\n", 3 * item.depth, "", item.elt->name);
        // Beyond depth 256 an element is printed but not opened.
        if (item.depth > 256)
            continue;
        if (const KGroupData *g = groupOf(const_cast<KElement *>(item.elt))) {
            std::vector<Item> children;
            for (GList *l = g->members.head; l; l = l->next) {
                const KElement *m = static_cast<const KElement *>(l->data);
                // Hidden members are skipped unless they are tracks; they are pushed reversed so
                // they print in member order, each one's subtree before the next.
                if (m->visible || m->type == KELT_TRACK)
                    children.push_back({m, item.depth + 1});
            }
            work.insert(work.end(), children.rbegin(), children.rend());
        }
    }
}

void seeStatus(KFile *file)
{
    if (!file)
        return;
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated)
        std::printf("%s: %d\n", e->name, e->status);
}

void seeLevels(KFile *file)
{
    if (!file)
        return;
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated)
        std::printf("%s: level %d gain %f\n", e->name, e->levels->level, e->levels->gain);
}
