// Operations on one mix: its track list, its gain table and its mastering curve.
//
// Thread: the GUI thread (or a worker that owns the project), no lock.
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KElement.h"
#include "KEqual.h"

namespace {

// Null for a null track or one without an element; callers treat a null name as unusable and skip
// or refuse that track.
const char *trackName(const KTrack *track)
{
    return (track && track->elt) ? track->elt->name : nullptr;
}

// The listed track of that name, or null.
KTrack *listedTrack(const KMix *mix, const char *name)
{
    // Tracks are matched by name content, not by pointer, so a different KTrack bearing the same
    // name counts as listed; the first match wins.
    for (GSList *l = mix->tracks; l; l = l->next) {
        const char *listed = trackName(static_cast<const KTrack *>(l->data));
        if (listed && std::strcmp(listed, name) == 0)
            return static_cast<KTrack *>(l->data);
    }
    return nullptr;
}

// Stores (or replaces) the gain entry of `name` with owned key and value.
int putLevel(KMix *mix, const char *name, double gain)
{
    // Key and value are fresh allocations because the table owns and frees both; if either
    // allocation fails nothing is inserted and any earlier entry for the name is kept.
    char *key = copyString(name);
    double *value = static_cast<double *>(tvr_malloc(sizeof(double)));
    if (!key || !value) {
        releaseBlock(key);
        releaseBlock(value);
        return TVR_ERR_MEMORY;
    }
    *value = gain;
    // Replace rather than insert: an existing entry has its old key and value freed by the table,
    // and the new copies take its place.
    g_hash_table_replace(mix->levels, key, value);
    return TVR_OK;
}

// KMix_removeElt below a group: a group without a gain entry is left alone (1); otherwise its
// entry goes and so do its members', recursively; member tracks are gathered into `tracks` for
// the caller to take out of the list. The first result at most 0, else 1.
int removeGroupEntries(KMix *mix, KElement *elt, std::unordered_set<const KTrack *> &tracks)
{
    if (!elt || !elt->name)
        return TVR_ERR_PARAM;
    // A track ends the recursion. It is gathered, and its gain entry is dropped whether or not one
    // existed.
    if (KTrack *track = KElement_track(elt)) {
        const char *name = trackName(track);
        if (!name)
            return TVR_ERR_PARAM;
        tracks.insert(track);
        g_hash_table_remove(mix->levels, name);
        return TVR_OK;
    }
    // The group's own entry decides the descent. When nothing was removed, the members are not
    // visited and keep their entries.
    if (!g_hash_table_remove(mix->levels, elt->name))
        return TVR_OK;
    int result = TVR_OK;
    if (KGroupData *group = KElement_groupData(elt)) {
        std::vector<KElement *> members;
        for (GList *l = group->members.head; l; l = l->next)
            members.push_back(static_cast<KElement *>(l->data));
        for (KElement *m : members) {
            int r = removeGroupEntries(mix, m, tracks);
            // result starts at TVR_OK, which this test treats as positive. Only the first member
            // result at or below zero replaces it; later ones are dropped.
            if (r <= 0 && result > 0)
                result = r;
        }
    }
    return result;
}

} // namespace

int KMix_setName(KMix *mix, const char *name)
{
    if (!mix || !name)
        return 0;
    // Copy first: `name` may be the mix's own name.
    char *copy = copyString(name);
    if (!copy)
        return TVR_ERR_MEMORY;
    // The old name is freed only once the copy exists, so a failed copy leaves the mix's name as
    // it was.
    releaseBlock(mix->name);
    mix->name = copy;
    return 1;
}

int KMix_clear(KMix *mix)
{
    if (!mix)
        return TVR_ERR_PARAM;
    // g_slist_free releases only the list cells; the KTrack records are not owned by the mix and
    // stay alive.
    g_slist_free(mix->tracks);
    mix->tracks = nullptr;
    mix->trackCount = 0;
    g_hash_table_remove_all(mix->levels);
    KEqual_delete(&mix->mastering);
    return TVR_OK;
}

int KMix_addTrack(KMix *mix, KTrack *track)
{
    const char *name = trackName(track);
    if (!mix || !name)
        return TVR_ERR_PARAM;
    // A listed name returns success without touching its gain, so adding a track again never
    // resets the gain to the default.
    if (listedTrack(mix, name))
        return TVR_OK;
    // The gain entry is made before the append, so a memory failure leaves both the list and the
    // table unchanged.
    int result = putLevel(mix, name, track->elt->levels->defaultGain);
    if (result != TVR_OK)
        return result;
    mix->tracks = g_slist_append(mix->tracks, track);
    ++mix->trackCount;
    return TVR_OK;
}

int KMix_removeTrack(KMix *mix, KTrack *track)
{
    const char *name = trackName(track);
    if (!mix || !name)
        return TVR_ERR_PARAM;
    // Every cell holding this pointer is removed and the count is recounted. A different track
    // object of the same name stays listed, though the name's gain entry below still goes.
    if (g_slist_find(mix->tracks, track)) {
        mix->tracks = g_slist_remove_all(mix->tracks, track);
        mix->trackCount = static_cast<int>(g_slist_length(mix->tracks));
    }
    g_hash_table_remove(mix->levels, name);
    return TVR_OK;
}

int KMix_followTracks(KMix *mix, KTrack *const *tracks, const char *plays, int count)
{
    if (!mix || (count > 0 && (!tracks || !plays)))
        return TVR_ERR_PARAM;
    // A std::list mirrors the GSList so that appending or erasing through a stored iterator is
    // constant time. Those iterators stay valid while other nodes change.
    std::list<KTrack *> order;
    std::unordered_map<std::string, std::list<KTrack *>::iterator> listed;
    for (GSList *l = mix->tracks; l; l = l->next) {
        KTrack *track = static_cast<KTrack *>(l->data);
        auto at = order.insert(order.end(), track);
        // Unnamed listed tracks keep their place in the order but cannot be found by name. With
        // duplicate names, emplace keeps the first.
        if (const char *name = trackName(track))
            listed.emplace(name, at);
    }
    for (int i = 0; i < count; ++i) {
        KTrack *track = tracks[i];
        const char *name = trackName(track);
        if (!name)
            continue;
        auto found = listed.find(name);
        if (plays[i]) {
            // An already listed name, or a failed gain allocation, skips this entry without
            // touching the list.
            if (found != listed.end() ||
                putLevel(mix, name, track->elt->levels->defaultGain) != TVR_OK)
                continue;
            listed.emplace(name, order.insert(order.end(), track));
        } else {
            // As KMix_removeTrack: the list entry goes when it is this very track.
            if (found != listed.end() && *found->second == track) {
                order.erase(found->second);
                listed.erase(found);
            }
            g_hash_table_remove(mix->levels, name);
        }
    }
    // Walking the order backwards and prepending builds the GSList in linear time. For example,
    // order A,B,C prepends C, then B, then A, giving A,B,C.
    GSList *rebuilt = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        rebuilt = g_slist_prepend(rebuilt, *it);
    g_slist_free(mix->tracks);
    mix->tracks = rebuilt;
    mix->trackCount = static_cast<int>(order.size());
    return TVR_OK;
}

int KMix_isInMix(const KMix *mix, const char *name)
{
    return (mix && name && listedTrack(mix, name)) ? 1 : 0;
}

int KMix_trackIndex(const KMix *mix, const char *name)
{
    if (!mix || !name)
        return TVR_ERR_PARAM;
    int index = 0;
    // Positions are zero-based: in the list A,B,C the name C gives 2. The result is -1 when no
    // listed track has the name, even if the table holds a gain for it.
    for (GSList *l = mix->tracks; l; l = l->next, ++index) {
        const char *listed = trackName(static_cast<const KTrack *>(l->data));
        if (listed && std::strcmp(listed, name) == 0)
            return index;
    }
    return -1;
}

int KMix_removeTrackName(KMix *mix, const char *name)
{
    if (!mix || !name)
        return TVR_ERR_PARAM;
    KTrack *track = listedTrack(mix, name);
    // The pointer passed on is the listed KTrack found by name, not one supplied by the caller.
    return track ? KMix_removeTrack(mix, track) : TVR_ERR_NOT_FOUND;
}

int KMix_removeElt(KMix *mix, KElement *elt)
{
    if (!mix || !elt || !elt->name)
        return TVR_ERR_PARAM;
    if (KTrack *track = KElement_track(elt))
        return KMix_removeTrack(mix, track);
    // A group's member tracks are gathered and leave the list in one pass: removing them one by
    // one would walk the list once per member.
    std::unordered_set<const KTrack *> tracks;
    int result = removeGroupEntries(mix, elt, tracks);
    if (!tracks.empty()) {
        bool removed = false;
        // link addresses either the head or the previous cell's next field. A match is unlinked by
        // overwriting *link, and the cursor moves only past kept cells.
        for (GSList **link = &mix->tracks; *link;) {
            GSList *cell = *link;
            if (tracks.count(static_cast<const KTrack *>(cell->data))) {
                *link = cell->next;
                g_slist_free_1(cell);
                removed = true;
            } else {
                link = &cell->next;
            }
        }
        if (removed)
            mix->trackCount = static_cast<int>(g_slist_length(mix->tracks));
    }
    return result;
}

// removeGroupEntries with the entries taken out through the edit record.
static void takeEntries(KFile *file, KMix *mix, KElement *elt, bool members,
                        std::unordered_set<const KTrack *> &tracks)
{
    // Unlike removeGroupEntries, a track without a name is skipped silently. A named track's entry
    // is taken through the edit record.
    if (KTrack *track = KElement_track(elt)) {
        if (const char *name = trackName(track)) {
            tracks.insert(track);
            KEditRecord_takeMixEntry(file, mix, name);
        }
        return;
    }
    if (!g_hash_table_contains(mix->levels, elt->name))
        return;
    KEditRecord_takeMixEntry(file, mix, elt->name);
    KGroupData *group = KElement_groupData(elt);
    // With members false, only the group's own entry is taken and its member tracks stay listed.
    if (!members || !group)
        return;
    std::vector<KElement *> held;
    for (GList *l = group->members.head; l; l = l->next)
        held.push_back(static_cast<KElement *>(l->data));
    for (KElement *m : held)
        takeEntries(file, mix, m, true, tracks);
}

void KMix_takeOutRecorded(KFile *file, KMix *mix, KElement *elt, bool members)
{
    std::unordered_set<const KTrack *> tracks;
    takeEntries(file, mix, elt, members, tracks);
    if (tracks.empty())
        return;
    // The places are those of the list as it was: put back in rising order they rebuild it.
    std::vector<std::pair<int, KTrack *>> taken;
    int at = 0;
    // at counts every visited cell, removed ones included, so each stored place is the track's
    // index in the list as it was. For example, taking B and D from A,B,C,D records (1,B) and
    // (3,D); inserting B at 1 and then D at 3 gives back A,B,C,D.
    for (GSList **link = &mix->tracks; *link; ++at) {
        GSList *cell = *link;
        if (tracks.count(static_cast<const KTrack *>(cell->data))) {
            taken.emplace_back(at, static_cast<KTrack *>(cell->data));
            *link = cell->next;
            g_slist_free_1(cell);
        } else {
            link = &cell->next;
        }
    }
    // The count drops by exactly the number of cells unlinked, keeping it equal to the list
    // length.
    mix->trackCount -= static_cast<int>(taken.size());
    KEditRecord_noteMixTracks(file, mix, std::move(taken));
}

int KMix_addLevelToElt(KMix *mix, const char *name, double gain)
{
    if (!mix || !name)
        return TVR_ERR_PARAM;
    return putLevel(mix, name, gain);
}

int KMix_addLevelsToElts(KMix *mix, const char **names, const double *gains, int n)
{
    // An n of zero is a parameter error, not an empty success.
    if (!mix || !names || !gains || n <= 0)
        return TVR_ERR_PARAM;
    for (int i = 0; i < n; ++i) {
        // The loop stops at the first failure, and entries stored by earlier iterations stay in
        // the table.
        int result = KMix_addLevelToElt(mix, names[i], gains[i]);
        if (result != TVR_OK)
            return result;
    }
    return TVR_OK;
}

int KMix_renameElt(KMix *mix, const char *oldName, const char *newName)
{
    if (!mix || !oldName || !newName)
        return TVR_ERR_PARAM;
    gpointer key, value;
    // lookup_extended yields the stored key itself, which the steal and the free below need. An
    // absent old name is success with nothing changed.
    if (!g_hash_table_lookup_extended(mix->levels, oldName, &key, &value))
        return TVR_OK;
    char *newKey = copyString(newName);
    if (!newKey)
        return TVR_ERR_MEMORY;
    // Stealing removes the entry without running the table's destroy functions. The value survives
    // to be reinserted under the new key, while the old key is freed here. If newName already had
    // an entry, the replace frees that entry's value.
    g_hash_table_steal(mix->levels, key);
    releaseBlock(key);
    g_hash_table_replace(mix->levels, newKey, value);
    return TVR_OK;
}

double KMix_getLevel(const KMix *mix, const char *name)
{
    if (!mix || !name)
        return -1.0;
    const double *gain = static_cast<const double *>(g_hash_table_lookup(mix->levels, name));
    return gain ? *gain : -1.0;
}

int KMix_fixCurrentLevels(KMix *mix)
{
    if (!mix)
        return TVR_ERR_PARAM;
    // Emptying first drops entries for elements that no longer belong to a listed track.
    g_hash_table_remove_all(mix->levels);
    int result = TVR_OK;
    for (GSList *l = mix->tracks; l; l = l->next) {
        const KTrack *track = static_cast<const KTrack *>(l->data);
        // Each listed track and every element up its KElement_getParent chain gets its ownGain. A
        // parent shared by several tracks is rewritten once per track with the same value.
        // Failures do not stop the walk, and the last one is returned.
        for (KElement *e = track ? track->elt : nullptr; e; e = KElement_getParent(e)) {
            int r = putLevel(mix, e->name, e->levels->ownGain);
            if (r != TVR_OK)
                result = r;
        }
    }
    return result;
}

int KMix_setMastering(KMix *mix, const _KEqualization *curve)
{
    if (!mix)
        return -1;
    if (!curve)
        return TVR_ERR_PARAM;
    // An existing curve is overwritten in place, so the mix keeps the same curve object. Otherwise
    // a clone becomes the mix's own.
    if (mix->mastering)
        return KEqual_copy(mix->mastering, curve) ? TVR_OK : TVR_ERR_MEMORY;
    mix->mastering = KEqual_clone(curve);
    return mix->mastering ? TVR_OK : TVR_ERR_MEMORY;
}

_KEqualization *KMix_getMastering(const KMix *mix)
{
    return mix ? mix->mastering : nullptr;
}
