// The edit record: the steps of one structure edit as the graph operations make them, and the
// fields of every element as they were before it, so that the edit is taken back exactly.
#include "KEditRecord.h"

#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "KElement.h"

namespace {

// A mix's level entry for a deleted element, taken out of its table with its key.
struct MixEntry {
    KMix *mix;
    void *key, *gain;
};

// One change to the graph, in the order it was made.
struct Step {
    enum Kind { Created, Linked, Unlinked, Deleted };
    Step(Kind kind, KElement *group, KElement *member = nullptr, bool backLinked = false)
        : kind(kind), group(group), member(member), backLinked(backLinked)
    {
    }
    Kind kind;
    KElement *group;  // the created or deleted element, or the group of the link
    KElement *member; // the member of the link
    bool backLinked;  // a link also held in the member's parents
    // The places the broken link held, in rising order, in the group's members and in the
    // member's parents.
    std::vector<int> memberAt, parentAt;
    // A deleted element, kept unfreed while the record lives, where it sat and its mix entries.
    KDeletedPlace place{};
    std::vector<MixEntry> entries;
    bool refiled = false;
};

// The fields of one element that an edit may change.
struct Fields {
    KElement *elt;
    int status, mute, solo, visible, color;
    double pan;
    KLevels levels;
    int memberCount, playCount;
    int bounds[2];
};

bool hasBounds(const KGroupData *group)
{
    return group && group->kindData &&
           (group->kind == KCONST_GROUP || group->kind == KCONST_ALL || group->kind == KCONST_ONE);
}

std::vector<int> placesOf(const GQueue *list, const void *item)
{
    std::vector<int> places;
    int i = 0;
    for (const GList *l = list->head; l; l = l->next, ++i)
        if (l->data == item)
            places.push_back(i);
    return places;
}

// Takes the last place `item` holds in `list` out of it; false when it holds none.
bool removeLast(GQueue *list, void *item)
{
    for (GList *l = list->tail; l; l = l->prev)
        if (l->data == item) {
            g_queue_delete_link(list, l);
            return true;
        }
    return false;
}

} // namespace

struct KEditRecord {
    KFile *file = nullptr;
    bool covers = true;
    std::vector<Step> steps;
    std::vector<Fields> fields;
    int eltCount = 0, groupCount = 0, soloCount = 0;
    unsigned long createdRanks = 0;
};

KEditRecord *KEditRecord_begin(KFile *file)
{
    if (!file)
        return nullptr;
    KEditRecord *record = new (std::nothrow) KEditRecord;
    if (!record)
        return nullptr;
    try {
        record->fields.reserve(static_cast<size_t>(file->eltCount) + 1);
        for (KElement *e = file->firstCreated; e; e = e->nextCreated) {
            Fields f{e,      e->status,  e->mute, e->solo, e->visible, e->color,
                     e->pan, *e->levels, 0,       0,       {0, 0}};
            if (const KGroupData *group = KElement_groupData(e)) {
                f.memberCount = group->memberCount;
                f.playCount = group->playCount;
                if (hasBounds(group)) {
                    f.bounds[0] = static_cast<const int *>(group->kindData)[0];
                    f.bounds[1] = static_cast<const int *>(group->kindData)[1];
                }
            }
            record->fields.push_back(f);
        }
    } catch (const std::bad_alloc &) {
        delete record;
        return nullptr;
    }
    record->eltCount = file->eltCount;
    record->groupCount = file->groupCount;
    record->soloCount = file->soloCount;
    record->createdRanks = file->createdRanks;
    if (file->record)
        file->record->file = nullptr;
    record->file = file;
    file->record = record;
    return record;
}

bool KEditRecord_covers(const KEditRecord *record)
{
    return record && record->covers;
}

static void stopRecord(KEditRecord *record)
{
    if (record->file && record->file->record == record)
        record->file->record = nullptr;
}

static void addStep(KFile *file, Step step)
{
    KEditRecord *record = file ? file->record : nullptr;
    if (!record || !record->covers)
        return;
    try {
        record->steps.push_back(std::move(step));
    } catch (const std::bad_alloc &) {
        record->covers = false;
    }
}

void KEditRecord_noteCreated(KFile *file, KElement *elt)
{
    // A track brings its length into the project's and its audio file: not taken back.
    if (elt->type == KELT_TRACK)
        KEditRecord_noteUncovered(file);
    else
        addStep(file, Step(Step::Created, elt));
}

void KEditRecord_noteLinked(KFile *file, KElement *group, KElement *member, bool backLinked)
{
    addStep(file, Step(Step::Linked, group, member, backLinked));
}

void KEditRecord_noteUnlinking(KFile *file, KElement *group, KElement *member)
{
    if (!file || !file->record || !file->record->covers)
        return;
    try {
        Step step(Step::Unlinked, group, member);
        step.memberAt = placesOf(&KElement_groupData(group)->members, member);
        step.parentAt = placesOf(&member->parents, group);
        addStep(file, std::move(step));
    } catch (const std::bad_alloc &) {
        file->record->covers = false;
    }
}

bool KEditRecord_noteDeleting(KFile *file, KElement *elt)
{
    KEditRecord *record = file ? file->record : nullptr;
    if (!record || !record->covers)
        return false;
    KGroupData *group = KElement_groupData(elt);
    if (elt->type != KELT_GROUP || !group || elt->parents.length || elt->impliedBy.length ||
        group->members.length) {
        record->covers = false;
        return false;
    }
    KDeletedPlace place{elt, elt->id, nullptr, elt->prevCreated, nullptr, 0};
    if (elt->id >= 0 && elt->id != file->eltCount - 1)
        place.moved = file->eltsById[file->eltCount - 1];
    if (group->kind == KCONST_IMPLY && group->kindData) {
        place.implying = giveElt(file, static_cast<const char *>(group->kindData));
        if (place.implying)
            place.impliedAt = g_queue_index(&place.implying->impliedBy, elt);
    }
    Step step(Step::Deleted, elt);
    step.place = place;
    addStep(file, std::move(step));
    // Kept only when the step was written down.
    return record->covers;
}

void KEditRecord_noteMixEntry(KFile *file, KMix *mix, void *key, void *gain)
{
    KEditRecord *record = file->record;
    try {
        record->steps.back().entries.push_back(MixEntry{mix, key, gain});
    } catch (const std::bad_alloc &) {
        // Without room to keep it the entry goes as a deletion lets it go.
        record->covers = false;
        releaseBlock(key);
        releaseBlock(gain);
    }
}

void KEditRecord_noteCommented(KFile *file, KElement *elt)
{
    // The comment of an element the edit created goes with it.
    if (file && file->record && elt->createdRank <= file->record->createdRanks)
        KEditRecord_noteUncovered(file);
}

void KEditRecord_noteUncovered(KFile *file)
{
    if (file && file->record)
        file->record->covers = false;
}

void KEditRecord_noteProjectFreed(KFile *file)
{
    if (!file->record)
        return;
    file->record->covers = false;
    file->record->file = nullptr;
    file->record = nullptr;
}

// Takes one step back; false when the graph is not as the step left it.
static bool undoStep(KFile *file, Step &step)
{
    switch (step.kind) {
    case Step::Created:
        if (step.group != file->lastCreated)
            return false;
        KFile_unfileCreated(file, step.group);
        return true;
    case Step::Linked: {
        KGroupData *group = KElement_groupData(step.group);
        if (!removeLast(&group->members, step.member))
            return false;
        return !step.backLinked || removeLast(&step.member->parents, step.group);
    }
    case Step::Deleted:
        KFile_refileDeleted(file, step.place);
        step.refiled = true;
        for (const MixEntry &entry : step.entries)
            g_hash_table_insert(entry.mix->levels, entry.key, entry.gain);
        step.entries.clear();
        return true;
    case Step::Unlinked: {
        KGroupData *group = KElement_groupData(step.group);
        for (int at : step.memberAt)
            g_queue_push_nth(&group->members, step.member, at);
        for (int at : step.parentAt)
            g_queue_push_nth(&step.member->parents, step.group, at);
        return true;
    }
    }
    return false;
}

int KEditRecord_undo(KEditRecord *record)
{
    if (!record || !record->covers || !record->file)
        return 0;
    KFile *file = record->file;
    stopRecord(record);
    KFile_structureChanged();
    for (auto step = record->steps.rbegin(); step != record->steps.rend(); ++step)
        if (!undoStep(file, *step)) {
            std::fprintf(stderr, "!!! ERROR KEditRecord_undo : the project is not as the edit "
                                 "left it\n");
            return -1;
        }
    size_t i = 0;
    for (KElement *e = file->firstCreated; e; e = e->nextCreated, ++i) {
        if (i >= record->fields.size() || record->fields[i].elt != e) {
            std::fprintf(stderr, "!!! ERROR KEditRecord_undo : the elements are not those the "
                                 "record began with\n");
            return -1;
        }
        const Fields &f = record->fields[i];
        e->status = f.status;
        e->mute = f.mute;
        e->solo = f.solo;
        e->visible = f.visible;
        e->color = f.color;
        e->pan = f.pan;
        *e->levels = f.levels;
        if (KGroupData *group = KElement_groupData(e)) {
            group->memberCount = f.memberCount;
            group->playCount = f.playCount;
            if (hasBounds(group)) {
                static_cast<int *>(group->kindData)[0] = f.bounds[0];
                static_cast<int *>(group->kindData)[1] = f.bounds[1];
            }
        }
    }
    file->eltCount = record->eltCount;
    file->groupCount = record->groupCount;
    file->soloCount = record->soloCount;
    file->createdRanks = record->createdRanks;
    return 1;
}

void KEditRecord_free(KEditRecord *record)
{
    if (!record)
        return;
    stopRecord(record);
    // The deletions that stay: their elements and mix entries go now.
    for (Step &step : record->steps)
        if (step.kind == Step::Deleted && !step.refiled) {
            for (const MixEntry &entry : step.entries) {
                releaseBlock(entry.key);
                releaseBlock(entry.gain);
            }
            KElement_destroy(step.group);
        }
    delete record;
}
