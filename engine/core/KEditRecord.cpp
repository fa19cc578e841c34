// The edit record: the steps of one structure edit as the graph operations make them, and the
// fields of every element as they were before it, so that the edit is taken back exactly.
#include "KEditRecord.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "KElement.h"

namespace {

// The places an element held in one list of another element, in rising order.
struct Places {
    KElement *holder;
    std::vector<int> at;
};

// One change to the project, in the order it was made.
struct Step {
    enum Kind { Created, Linked, Unlinked, Deleted, Renamed, Commented, MixLevel, MixTracks };
    Step(Kind kind, KElement *group, KElement *member = nullptr, bool backLinked = false)
        : kind(kind), group(group), member(member), backLinked(backLinked)
    {
    }
    Kind kind;
    KElement *group;  // the created, deleted, renamed or commented element, or the link's group
    KElement *member; // the member of the link
    bool backLinked;  // a link also held in the member's parents
    // The places the broken link held, in rising order, in the group's members and in the
    // member's parents.
    std::vector<int> memberAt, parentAt;
    // A deleted element, kept unfreed while the record lives: where it sat, the places it held in
    // its parents' members, in its members' parents and on its implying element, and the
    // implications of it (turned into plain groups) with the implying name they held.
    KDeletedPlace place{};
    std::vector<Places> inParents, inMembers;
    KElement *implying = nullptr;
    std::vector<int> impliedAt;
    std::vector<std::pair<KElement *, void *>> converted;
    bool refiled = false;
    // A renamed element's former name; a commented element's former comment (owned, may be
    // null) while the step holds it.
    std::string oldName;
    char *oldComment = nullptr;
    bool commentHeld = false;
    // A mix's level entry taken out with its key (both owned while the step holds them), or the
    // tracks taken out of a mix's list with the places they held, in rising order.
    KMix *mix = nullptr;
    void *key = nullptr, *gain = nullptr;
    std::vector<std::pair<int, KTrack *>> tracks;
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

// Puts `item` back at each of `places` (rising): the list is again as when they were taken.
void putBack(GQueue *list, void *item, const std::vector<int> &places)
{
    for (int at : places)
        g_queue_push_nth(list, item, at);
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

bool holds(const std::vector<Places> &done, const KElement *holder)
{
    for (const Places &p : done)
        if (p.holder == holder)
            return true;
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
    try {
        Step step(Step::Deleted, elt);
        step.place = KDeletedPlace{elt, elt->id, nullptr, elt->prevCreated};
        if (elt->id >= 0 && elt->id != file->eltCount - 1)
            step.place.moved = file->eltsById[file->eltCount - 1];
        for (GList *l = elt->parents.head; l; l = l->next) {
            KElement *parent = static_cast<KElement *>(l->data);
            if (KGroupData *group = KElement_groupData(parent);
                group && !holds(step.inParents, parent))
                step.inParents.push_back(Places{parent, placesOf(&group->members, elt)});
        }
        if (KGroupData *group = KElement_groupData(elt)) {
            for (GList *l = group->members.head; l; l = l->next) {
                KElement *member = static_cast<KElement *>(l->data);
                if (!holds(step.inMembers, member))
                    step.inMembers.push_back(Places{member, placesOf(&member->parents, elt)});
            }
            if (group->kind == KCONST_IMPLY && group->kindData) {
                step.implying = giveElt(file, static_cast<const char *>(group->kindData));
                if (step.implying)
                    step.impliedAt = placesOf(&step.implying->impliedBy, elt);
            }
        }
        for (GList *l = elt->impliedBy.head; l; l = l->next) {
            KElement *rule = static_cast<KElement *>(l->data);
            step.converted.emplace_back(rule, KElement_groupData(rule)->kindData);
        }
        addStep(file, std::move(step));
    } catch (const std::bad_alloc &) {
        record->covers = false;
    }
    // Kept only when the step was written down.
    return record->covers;
}

static bool keepsMixes(KFile *file)
{
    return file && file->record && file->record->covers;
}

void KEditRecord_takeMixEntry(KFile *file, KMix *mix, const char *name)
{
    gpointer key, gain;
    if (!g_hash_table_steal_extended(mix->levels, name, &key, &gain))
        return;
    if (keepsMixes(file)) {
        Step step(Step::MixLevel, nullptr);
        step.mix = mix;
        step.key = key;
        step.gain = gain;
        addStep(file, std::move(step));
        if (file->record->covers)
            return;
    }
    // Without a record to keep it, the entry goes as a deletion lets it go.
    releaseBlock(key);
    releaseBlock(gain);
}

void KEditRecord_noteMixTracks(KFile *file, KMix *mix,
                               std::vector<std::pair<int, KTrack *>> &&tracks)
{
    if (!keepsMixes(file) || tracks.empty())
        return;
    Step step(Step::MixTracks, nullptr);
    step.mix = mix;
    step.tracks = std::move(tracks);
    addStep(file, std::move(step));
}

void KEditRecord_noteRenamed(KFile *file, KElement *elt, const char *oldName)
{
    if (!file || !file->record || !file->record->covers)
        return;
    try {
        Step step(Step::Renamed, elt);
        step.oldName = oldName;
        addStep(file, std::move(step));
    } catch (const std::bad_alloc &) {
        file->record->covers = false;
    }
}

bool KEditRecord_noteCommented(KFile *file, KElement *elt)
{
    KEditRecord *record = file ? file->record : nullptr;
    // The comment of an element the edit created goes with it.
    if (!record || !record->covers || elt->createdRank > record->createdRanks)
        return false;
    Step step(Step::Commented, elt);
    step.oldComment = elt->comment;
    step.commentHeld = true;
    addStep(file, std::move(step));
    return record->covers;
}

bool KEditRecord_keepsMixes(KFile *file)
{
    return keepsMixes(file);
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

// Takes one step back; false when the project is not as the step left it.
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
        if (g_hash_table_contains(file->elts, step.group->name))
            return false;
        KFile_refileDeleted(file, step.place);
        step.refiled = true;
        if (step.implying)
            putBack(&step.implying->impliedBy, step.group, step.impliedAt);
        for (const Places &p : step.inParents)
            putBack(&KElement_groupData(p.holder)->members, step.group, p.at);
        for (const Places &p : step.inMembers)
            putBack(&p.holder->parents, step.group, p.at);
        // The implications of the element had become plain groups {0, members}.
        for (const auto &[rule, implyingName] : step.converted) {
            KGroupData *group = KElement_groupData(rule);
            releaseBlock(group->kindData);
            group->kind = KCONST_IMPLY;
            group->kindData = implyingName;
        }
        return true;
    case Step::Unlinked: {
        KGroupData *group = KElement_groupData(step.group);
        putBack(&group->members, step.member, step.memberAt);
        putBack(&step.member->parents, step.group, step.parentAt);
        return true;
    }
    case Step::Renamed:
        return KFile_renameElement(file, step.group, step.oldName.c_str()) == 1;
    case Step::Commented:
        releaseBlock(step.group->comment);
        step.group->comment = step.oldComment;
        step.commentHeld = false;
        return true;
    case Step::MixLevel:
        g_hash_table_insert(step.mix->levels, step.key, step.gain);
        step.key = step.gain = nullptr;
        return true;
    case Step::MixTracks:
        for (const auto &[at, track] : step.tracks)
            step.mix->tracks = g_slist_insert(step.mix->tracks, track, at);
        step.mix->trackCount += static_cast<int>(step.tracks.size());
        step.tracks.clear();
        return true;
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
    // What the edit left behind, now that it stays: the deleted elements, the mixes' entries for
    // them and the former comments go.
    for (Step &step : record->steps) {
        if (step.kind == Step::Deleted && !step.refiled)
            KElement_destroy(step.group);
        else if (step.kind == Step::Commented && step.commentHeld)
            releaseBlock(step.oldComment);
        releaseBlock(step.key);
        releaseBlock(step.gain);
    }
    delete record;
}
