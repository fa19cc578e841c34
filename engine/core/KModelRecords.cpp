// Construction, release and copying of the records a project owns beside its elements: the
// levels record, the mixes and the mix manager.
#include <cstring>

#include "KElement.h"
#include "KEqual.h"

// --- Levels ------------------------------------------------------------------------------------

KLevels *KLevels_new(void)
{
    // Returns null when the block cannot be allocated; otherwise the fields are those KLevels_init
    // sets.
    KLevels *levels = static_cast<KLevels *>(tvr_malloc(sizeof(KLevels)));
    return levels ? KLevels_init(levels) : nullptr;
}

// Resets the listed fields whatever they held: unit gains, law bounds 0.0 to 4.0, law 0, and the
// default, minimum and maximum levels. Returns the same pointer so it can be chained after an
// allocation; null stays null.
KLevels *KLevels_init(KLevels *levels)
{
    if (!levels)
        return nullptr;
    levels->gain = 1.0;
    levels->ownGain = 1.0;
    levels->defaultGain = 1.0;
    levels->lawBound1 = 0.0;
    levels->lawBound2 = 4.0;
    levels->law = 0;
    levels->level = KLEVEL_DEFAULT;
    levels->defaultLevel = KLEVEL_DEFAULT;
    levels->minLevel = KLEVEL_MIN;
    levels->maxLevel = KLEVEL_MAX;
    return levels;
}

KLevels *KLevels_clone(const KLevels *levels)
{
    if (!levels)
        return nullptr;
    KLevels *copy = static_cast<KLevels *>(tvr_malloc(sizeof(KLevels)));
    // Member-by-member copy of the whole record; when allocation fails the result is null and the
    // source is untouched.
    if (copy)
        *copy = *levels;
    return copy;
}

void KLevels_delete(KLevels **levels)
{
    if (!levels)
        return;
    // Takes the address so the caller's pointer is cleared after the block is released.
    releaseBlock(*levels);
    *levels = nullptr;
}

// --- Mixes -------------------------------------------------------------------------------------

static GHashTable *newLevelTable(void)
{
    // The table owns its keys and values: releaseBlockNotify frees the key string and the gain
    // block whenever an entry is removed, replaced or the table is destroyed, so every entry must
    // be a separately allocated block.
    return g_hash_table_new_full(g_str_hash, g_str_equal, releaseBlockNotify, releaseBlockNotify);
}

KMix *KMix_new(void)
{
    KMix *mix = static_cast<KMix *>(tvr_malloc(sizeof(KMix)));
    return mix ? KMix_init(mix) : nullptr;
}

KMix *KMix_init(KMix *mix)
{
    if (!mix)
        return nullptr;
    // A new mix has no tracks, no name, an empty level table of its own, no mastering, master gain
    // 1.0 and pan 0.0.
    mix->tracks = nullptr;
    mix->trackCount = 0;
    mix->name = nullptr;
    mix->levels = newLevelTable();
    mix->mastering = nullptr;
    mix->masterGain = 1.0;
    mix->masterPan = 0.0;
    return mix;
}

KMix *KMix_create(const char *name)
{
    KMix *mix = KMix_new();
    // A null name gives an unnamed mix; a failed name copy deletes the mix, so a named request
    // never returns an unnamed one.
    if (mix && name) {
        mix->name = copyString(name);
        if (!mix->name)
            KMix_delete(&mix);
    }
    return mix;
}

// Copies every gain entry of `source` into `target` with keys and values of its own.
static bool copyLevelTable(GHashTable *target, GHashTable *source)
{
    GHashTableIter it;
    gpointer key, value;
    g_hash_table_iter_init(&it, source);
    while (g_hash_table_iter_next(&it, &key, &value)) {
        char *keyCopy = copyString(static_cast<const char *>(key));
        double *gain = static_cast<double *>(tvr_malloc(sizeof(double)));
        // On a failed allocation the entries copied so far stay in `target`; the caller is
        // expected to discard the whole copy.
        if (!keyCopy || !gain) {
            releaseBlock(keyCopy);
            releaseBlock(gain);
            return false;
        }
        *gain = *static_cast<const double *>(value);
        // Replace rather than insert: an existing key's old key and value are freed by the table's
        // release functions.
        g_hash_table_replace(target, keyCopy, gain);
    }
    return true;
}

KMix *KMix_clone(const KMix *mix)
{
    if (!mix)
        return nullptr;
    KMix *copy = KMix_new();
    if (!copy)
        return nullptr;
    copy->masterGain = mix->masterGain;
    copy->masterPan = mix->masterPan;
    // g_slist_copy copies only the list nodes, so these entries still point at the source
    // project's tracks until KMix_cloneWithLinks re-points them.
    copy->tracks = g_slist_copy(mix->tracks);
    copy->trackCount = mix->trackCount;
    // Each later step runs only while `ok` holds; the first failure deletes the partial copy and
    // null is returned.
    bool ok = copyLevelTable(copy->levels, mix->levels);
    if (ok && mix->name) {
        copy->name = copyString(mix->name);
        ok = copy->name != nullptr;
    }
    if (ok && mix->mastering) {
        copy->mastering = KEqual_clone(mix->mastering);
        ok = copy->mastering != nullptr;
    }
    if (!ok)
        KMix_delete(&copy);
    return copy;
}

KMix *KMix_cloneWithLinks(KFile *file, const KMix *mix)
{
    KMix *copy = KMix_clone(mix);
    if (!copy)
        return nullptr;
    // Re-point every entry at the project's track of the same name; names it lacks are dropped.
    GSList *linked = nullptr;
    int count = 0;
    // Entries with a null track or element are dropped like unknown names. Example: tracks A, B, C
    // where giveTrack finds nothing for B give A, C with trackCount 2; prepending then reversing
    // keeps the original order.
    for (GSList *l = copy->tracks; l; l = l->next) {
        const KTrack *source = static_cast<const KTrack *>(l->data);
        KTrack *own = (source && source->elt) ? giveTrack(file, source->elt->name) : nullptr;
        if (own) {
            linked = g_slist_prepend(linked, own);
            ++count;
        }
    }
    g_slist_free(copy->tracks);
    copy->tracks = g_slist_reverse(linked);
    copy->trackCount = count;
    return copy;
}

void KMix_delete(KMix **mix)
{
    if (!mix || !*mix)
        return;
    KMix *m = *mix;
    releaseBlock(m->name);
    if (m->levels)
        g_hash_table_destroy(m->levels);
    // Only the list nodes are freed: the mix does not own its tracks.
    g_slist_free(m->tracks);
    KEqual_delete(&m->mastering);
    releaseBlock(m);
    *mix = nullptr;
}

// --- Mix manager -------------------------------------------------------------------------------

MixManager *MixManager_new(void)
{
    MixManager *manager = static_cast<MixManager *>(tvr_malloc(sizeof(MixManager)));
    if (!manager)
        return nullptr;
    // MixManager_init fails before allocating anything beyond the current mix, so releasing the
    // block alone suffices here.
    if (!MixManager_init(manager)) {
        releaseBlock(manager);
        return nullptr;
    }
    return manager;
}

MixManager *MixManager_init(MixManager *manager)
{
    if (!manager)
        return nullptr;
    manager->current = KMix_new();
    if (!manager->current)
        return nullptr;
    // The table has no release functions: keys are the mixes' own names and the mixes themselves
    // are freed through the order queue, so every stored mix must also be in `order`.
    manager->mixes = g_hash_table_new(g_str_hash, g_str_equal);
    manager->defaultMix = nullptr;
    manager->onPlay = nullptr;
    g_queue_init(&manager->order);
    return manager;
}

MixManager *MixManager_create(void)
{
    MixManager *manager = MixManager_new();
    if (manager) {
        manager->current->name = copyString(KMIX_CURRENT_NAME);
        if (!manager->current->name)
            MixManager_delete(&manager);
    }
    return manager;
}

void _MixManager_delete(MixManager *manager)
{
    if (!manager)
        return;
    // Mixes are freed through the order queue; the name table is destroyed afterwards without
    // touching its keys.
    for (GList *l = manager->order.head; l; l = l->next) {
        KMix *mix = static_cast<KMix *>(l->data);
        KMix_delete(&mix);
    }
    g_queue_clear(&manager->order);
    if (manager->mixes)
        g_hash_table_destroy(manager->mixes);
    KMix_delete(&manager->current);
    releaseBlock(manager->onPlay);
    releaseBlock(manager);
}

void MixManager_delete(MixManager **manager)
{
    if (!manager)
        return;
    // Frees the manager, then clears the caller's pointer.
    _MixManager_delete(*manager);
    *manager = nullptr;
}

// Copy of `manager` whose mixes come from `cloneMix`; null when any mix fails to copy.
template <typename CloneMix>
static MixManager *copyManager(const MixManager *manager, CloneMix cloneMix)
{
    MixManager *copy = static_cast<MixManager *>(tvr_malloc(sizeof(MixManager)));
    if (!copy)
        return nullptr;
    // Every field is set before any clone is made, so MixManager_delete on failure sees an empty,
    // consistent manager.
    copy->mixes = g_hash_table_new(g_str_hash, g_str_equal);
    g_queue_init(&copy->order);
    copy->defaultMix = nullptr;
    copy->onPlay = nullptr;
    copy->current = cloneMix(manager->current);
    bool ok = copy->current != nullptr;
    for (GList *l = manager->order.head; ok && l; l = l->next) {
        const KMix *source = static_cast<const KMix *>(l->data);
        KMix *mix = cloneMix(source);
        // A mix without a name cannot be keyed, so the copy fails; this mix is deleted here
        // because it is not yet in the queue, while those already pushed go with the manager.
        if (!mix || !mix->name) {
            KMix_delete(&mix);
            ok = false;
            break;
        }
        // The table borrows the mix's own name string as its key.
        g_hash_table_insert(copy->mixes, mix->name, mix);
        g_queue_push_tail(&copy->order, mix);
        // The default is matched by pointer, so the copy's default is the copy of the same mix; a
        // default absent from the queue leaves it null.
        if (source == manager->defaultMix)
            copy->defaultMix = mix;
    }
    if (ok && manager->onPlay) {
        copy->onPlay = copyString(manager->onPlay);
        ok = copy->onPlay != nullptr;
    }
    if (!ok)
        MixManager_delete(&copy);
    return copy;
}

MixManager *MixManager_clone(const MixManager *manager)
{
    if (!manager)
        return nullptr;
    return copyManager(manager, [](const KMix *mix) { return KMix_clone(mix); });
}

int MixManager_cloneWithLinks(KFile *file, const MixManager *manager)
{
    if (!file || !manager)
        return 0;
    // `manager` may be the file's own manager: it is copied in full before the old one is freed.
    // On failure the file keeps its current manager and 0 is returned.
    MixManager *copy = copyManager(
        manager, [file](const KMix *mix) { return KMix_cloneWithLinks(file, mix); });
    if (!copy)
        return 0;
    MixManager_delete(&file->mixes);
    file->mixes = copy;
    return 1;
}
