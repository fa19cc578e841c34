// Project description writer and reader. The reader works in two passes over a scratch project:
// the root's children in document order (elements created, members and mixes noted), then the
// links, the mixes and the audio clean-up once every element exists. Only a complete success is
// moved into the caller's project.
#include "KZarkXml.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <new>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "KElement.h"
#include "KErrorCause.h"
#include "KEqual.h"
#include "KLevels.h"
#include "KMix.h"
#include "tvr_utils.h"

namespace {

// Root tag names that loadTree accepts, tested in this order; a root matching any one of them is
// read the same way. Both writers always produce the first one, "TOVRA-2.0".
constexpr const char *kRoots[] = {"TOVRA-2.0", "TOVRA", "ZARK"};
// Written as VERSION by both writers, and also the version given to the scratch project that
// LoadFromXmlTree creates before reading.
constexpr double kFormatVersion = 2.0;
// Longest FKEY kept on reading: ExtractXmlFileId cuts a longer key to its first 128 characters and
// does not refuse it.
constexpr size_t kFileIdLength = 128;
// Bounds of what the reader accepts besides the level ranges of the level operations: rates,
// channels and bits that keep buffers and divisions sane.
constexpr double kMaxRate = 10000000.0;
// Upper bound for NCHANNELS and MCHANNELS. A count above 256 makes the read fail, while zero or a
// negative count is read as unset (-1).
constexpr int kMaxChannels = 256;
// Upper bound for MBITS. As with channels, zero or a negative value reads as unset rather than
// failing.
constexpr int kMaxBits = 64;

// False for a null node or a node without a name, so a caller can test an absent or nameless child
// directly, without checking it first.
bool named(const XmlObject *node, const char *name)
{
    return node && node->name && std::strcmp(node->name, name) == 0;
}

// --- Building the tree --------------------------------------------------------------------------

// Adds child to parent; on failure the child is freed. False for a null child.
bool addNode(XmlObject *parent, XmlObject *child)
{
    // A null child is a builder that failed. Returning false here lets calls like addNode(root,
    // exportX()) pass that failure up the && chains in the writers.
    if (!child)
        return false;
    // In every case the child leaves the caller's hands: it is either attached to parent or freed
    // here. A caller never has to free it after this call.
    if (AddSubObject(parent, child) != 1) {
        DeleteRecXmlObject(child);
        return false;
    }
    return true;
}

bool addText(XmlObject *parent, const char *name, const char *text)
{
    // A null text counts as a failure. A song field or name that has no value therefore stops the
    // whole export instead of writing an empty tag.
    return text && addNode(parent, CreateXmlObject(name, text));
}

// A node holding an engine string taken over (null: failure).
XmlObject *ownedTextNode(const char *name, char *text)
{
    // The node's text is the given buffer itself, set after creation, not a copy. When the text is
    // null or the node cannot be created, the buffer is freed here, so the caller owns nothing
    // whatever the outcome.
    XmlObject *node = text ? CreateXmlObject(name, nullptr) : nullptr;
    if (!node) {
        tvr_free(text);
        return nullptr;
    }
    node->text = text;
    return node;
}

// Adds a child whose text is an engine string taken over (null: failure).
bool addOwnedText(XmlObject *parent, const char *name, char *text)
{
    return addNode(parent, ownedTextNode(name, text));
}

bool addInt(XmlObject *parent, const char *name, int value)
{
    // intToString returns an engine string that the node takes over. A null from it (no memory)
    // makes ownedTextNode fail, and then the add fails too.
    return addOwnedText(parent, name, intToString(value));
}

bool addDouble(XmlObject *parent, const char *name, double value)
{
    // The number is formatted by doubleToString. positionWritten and the text writer's real() both
    // rely on the format it produces.
    return addOwnedText(parent, name, doubleToString(value));
}

bool addUnsigned(XmlObject *parent, const char *name, uint32_t value)
{
    // 16 bytes are enough for any uint32_t, which has at most 10 decimal digits plus the
    // terminator. The buffer is copied by addText, so a stack buffer is fine here.
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return addText(parent, name, text);
}

// Calls field(key, value) for each song tag, in the order of the project's tag table; false as
// soon as one call is, or at a key that cannot be written.
template <typename Field> bool forEachSongField(KFile *file, Field field)
{
    // Keys are taken from the project's songKeys list, and each value is looked up by key through
    // giveSongField. The output order is therefore the table's order, not the order in which tags
    // were added.
    for (GList *l = file->songKeys.head; l; l = l->next) {
        const char *key = static_cast<const char *>(l->data);
        // A key that ExtractXmlSong would refuse on reading (empty, starting with '/', or holding
        // <, > or &) stops the write. Without this check the writer could produce a description
        // that cannot be loaded back.
        if (!isValidSongKey(key)) {
            std::fprintf(stderr, "!!! ERROR exportXmlSong : song key \"%s\" cannot be written\n",
                         key ? key : "");
            return false;
        }
        if (!field(key, giveSongField(file, key)))
            return false;
    }
    return true;
}

// One child per song tag.
bool exportXmlSongInfos(KFile *file, XmlObject *song)
{
    // The tree builder's per-field step: a null value fails, through addText.
    return forEachSongField(
        file, [song](const char *key, const char *value) { return addText(song, key, value); });
}

XmlObject *exportXmlSong(KFile *file)
{
    // If the SONG node or any field fails, the partial node is freed and null is returned.
    // exportXmlDesc's addNode then fails the whole export.
    XmlObject *song = CreateXmlObject("SONG", nullptr);
    if (song && exportXmlSongInfos(file, song))
        return song;
    DeleteRecXmlObject(song);
    return nullptr;
}

XmlObject *exportXmlVersion()
{
    return ownedTextNode("VERSION", doubleToString(kFormatVersion));
}

XmlObject *exportXmlId(const KFile *file)
{
    // No FKEY node is made without an id, which fails the export. exportXmlDesc generates an id
    // first whenever the project has none, so this failure only follows a failed generation.
    return file->fileId ? CreateXmlObject("FKEY", file->fileId) : nullptr;
}

XmlObject *exportXmlMasterLvl(const KFile *file)
{
    return ownedTextNode("MASTERLEVEL", doubleToString(file->masterGain));
}

XmlObject *exportXmlMasterPan(const KFile *file)
{
    return ownedTextNode("PANO", doubleToString(file->masterPan));
}

// S_TRACK or S_ELT {NAME, LEVEL} of one mix entry.
bool addMixEntry(XmlObject *mix, const char *tag, const char *name, double level)
{
    // The entry is filled completely before it is attached. On a failure the half-built entry is
    // freed here, and if the final addNode fails it frees the entry itself.
    XmlObject *entry = CreateXmlObject(tag, nullptr);
    if (entry && addText(entry, "NAME", name) && addDouble(entry, "LEVEL", level))
        return addNode(mix, entry);
    DeleteRecXmlObject(entry);
    return false;
}

// The mix's entries: S_TRACK for each listed track in list order (its gain in the mix, or its
// default gain), then S_ELT for every other element the level table holds, in creation order.
// S_TRACK means "listed" to the reader, so a track that only has a level (a mix whose track list
// was replaced by k_saveCurrentSlctToMix) is written as S_ELT and stays unlisted.
// Calls entry(tag, name, level) for each of them in that order (the tag a string literal); false
// as soon as one call is.
template <typename Entry>
bool forEachMixEntry(KFile *file, const KMix *mix,
                     const std::unordered_set<const KElement *> *omitted, Entry entry)
{
    // Elements already written as S_TRACK. A track listed twice in mix->tracks is written once,
    // and the second pass skips every listed element.
    std::unordered_set<const KElement *> listed;
    for (GSList *l = mix->tracks; l; l = l->next) {
        const KTrack *track = static_cast<const KTrack *>(l->data);
        const KElement *elt = track ? track->elt : nullptr;
        // Null track records and tracks without an element are skipped rather than failing. A
        // repeated track is skipped because insert reports it as already present.
        if (!elt || !listed.insert(elt).second)
            continue;
        const double *gain = static_cast<const double *>(
            g_hash_table_lookup(mix->levels, elt->name));
        // The level is looked up in the mix's table by element name. A listed track with no entry
        // falls back to its element's default gain, so every S_TRACK has a LEVEL.
        if (!entry("S_TRACK", elt->name, gain ? *gain : elt->levels->defaultGain))
            return false;
    }
    // Second pass, over every element in creation order. Only elements that have a level in this
    // mix and are neither listed nor omitted produce an S_ELT.
    for (const KElement *elt = file->firstCreated; elt; elt = elt->nextCreated) {
        // The omitted set only filters this pass. Listed tracks are always written, and
        // cleanOmissions only ever omits groups.
        if (listed.count(elt) || (omitted && omitted->count(elt)))
            continue;
        const double *gain = static_cast<const double *>(
            g_hash_table_lookup(mix->levels, elt->name));
        // An unlisted element with no level in this mix is not written. The reader would drop an
        // S_ELT without a LEVEL anyway.
        if (gain && !entry("S_ELT", elt->name, *gain))
            return false;
    }
    return true;
}

bool exportXmlMixElts(KFile *file, const KMix *mix, XmlObject *node,
                      const std::unordered_set<const KElement *> *omitted)
{
    return forEachMixEntry(file, mix, omitted,
                           [node](const auto &tag, const char *name, double level) {
                               return addMixEntry(node, tag, name, level);
                           });
}

XmlObject *exportXmlMix(KFile *file, const KMix *mix, bool isDefault,
                        const std::unordered_set<const KElement *> *omitted)
{
    // Children are written as DEFAULT, NAME, entries, the optional EQUAL curve, MASTERLEVEL, PANO.
    // parseXmlMix accepts them in any order, so only round-trip comparisons depend on this order.
    XmlObject *node = CreateXmlObject("TOVIX", nullptr);
    if (!node)
        return nullptr;
    bool ok = addText(node, "DEFAULT", isDefault ? "YES" : "NO") &&
              addText(node, "NAME", mix->name) && exportXmlMixElts(file, mix, node, omitted);
    // exportXmlEqual's result is attached directly. A null curve node fails the mix, and with it
    // the whole export.
    if (ok && mix->mastering)
        ok = addNode(node, exportXmlEqual(mix->mastering));
    ok = ok && addDouble(node, "MASTERLEVEL", mix->masterGain) &&
         addDouble(node, "PANO", mix->masterPan);
    if (!ok) {
        DeleteRecXmlObject(node);
        return nullptr;
    }
    return node;
}

// Whether a track's position is written: only when it reads back as other than the origin. An
// axis below the written precision reads back as 0, so a position of such axes is written as
// none, and a project writes, reads and writes again to the same text.
bool positionWritten(const KPoint *p)
{
    // A missing position record is never written, and the reader then leaves the track's position
    // at the origin.
    if (!p)
        return false;
    for (const double axis : {p->x, p->y, p->z}) {
        // Each axis is formatted as it would be written. For example, 0.0000004 and -0.0000001
        // both print only '-', '0' and '.' characters, so they count as zero and read back as 0.
        char *text = doubleToString(axis);
        // A failed formatting (null text) counts as non-zero. The position is then written, and
        // exportXmlPosition meets the same failure, which fails the export.
        const bool zero = text && std::strspn(text, "-0.") == std::strlen(text);
        tvr_free(text);
        if (!zero)
            return true;
    }
    return false;
}

XmlObject *exportXmlPosition(const KPoint *position)
{
    XmlObject *node = CreateXmlObject("POSITION", nullptr);
    if (node && addDouble(node, "POS_X", position->x) && addDouble(node, "POS_Y", position->y) &&
        addDouble(node, "POS_Z", position->z))
        return node;
    DeleteRecXmlObject(node);
    return nullptr;
}

// LEVELS, S_VISIBLE, COLOR and PANO, common to tracks and groups.
bool exportXmlEltTail(XmlObject *node, const KElement *elt)
{
    // Order of the shared tail is LEVELS, S_VISIBLE, COLOR, PANO. A null levels record makes
    // exportXmlLevels return null, which fails the element.
    return addNode(node, exportXmlLevels(elt->levels)) &&
           addText(node, "S_VISIBLE", elt->visible ? "YES" : "NO") &&
           addInt(node, "COLOR", elt->color) && addDouble(node, "PANO", elt->pan);
}

XmlObject *exportXmlTrack(const KElement *elt)
{
    // The caller dispatches on KELT_TRACK and skips elements without data, so data here is a track
    // record.
    const KTrack *track = static_cast<const KTrack *>(elt->data);
    XmlObject *node = CreateXmlObject("TRCK", nullptr);
    bool ok = node && addText(node, "NAME", elt->name) &&
              (!elt->comment || addText(node, "COMMENT", elt->comment)) &&
              addUnsigned(node, "SIZE", track->length) && addInt(node, "DATE", track->date);
    // A track with a stream number (0 or more) gets STREAM and no FILE, even if it also has a
    // path. The reader goes the other way: a FILE, when present, selects the file path branch.
    if (ok && track->stream >= 0)
        ok = addInt(node, "STREAM", track->stream);
    else if (ok && track->path)
        ok = addText(node, "FILE", track->path);
    // Only a track's own format is written. A track without one gets no SFORMAT, and the reader
    // then adds none.
    if (ok && track->format)
        ok = addNode(node, exportXmlSFormat(track->format));
    if (ok && positionWritten(track->position))
        ok = addNode(node, exportXmlPosition(track->position));
    if (ok && exportXmlEltTail(node, elt))
        return node;
    DeleteRecXmlObject(node);
    return nullptr;
}

XmlObject *exportXmlConst(const KElement *elt, const std::unordered_set<const KElement *> &omitted)
{
    const KGroupData *group = static_cast<const KGroupData *>(elt->data);
    // Only groups, implications and equivalences have a text form. Any other rule kind stops the
    // whole export, with a message on the standard error stream.
    if (group->kind != KCONST_GROUP && group->kind != KCONST_IMPLY && group->kind != KCONST_EQUIV) {
        std::fprintf(stderr,
                     "!!! ERROR exportXmlConst : rule \"%s\" of kind %d cannot be written\n",
                     elt->name, group->kind);
        return nullptr;
    }
    XmlObject *node = CreateXmlObject("CNST", nullptr);
    bool ok = node && addText(node, "NAME", elt->name) &&
              (!elt->comment || addText(node, "COMMENT", elt->comment));
    // Members in the omitted set are left out, so a clean description never names a group it does
    // not contain. A member list that becomes empty this way is still written.
    for (GList *l = group->members.head; ok && l; l = l->next) {
        const KElement *member = static_cast<const KElement *>(l->data);
        if (!omitted.count(member))
            ok = addText(node, "SUB_ELT", member->name);
    }
    // An implication's kindData is the implying element's name. makeTmpConst reads it back from
    // S_IMPLY, and without S_IMPLY would turn the rule into a plain group.
    if (ok && group->kind == KCONST_IMPLY) {
        ok = addText(node, "S_CONST", "IMPL") &&
             addText(node, "S_IMPLY", static_cast<const char *>(group->kindData));
    } else if (ok && group->kind == KCONST_EQUIV) {
        ok = addText(node, "S_CONST", "EQUIV");
    } else if (ok) {
        // A group's kindData holds its bounds as two ints, min then max. "GRP " keeps its trailing
        // space because makeTmpConst compares the whole string.
        const int *bounds = static_cast<const int *>(group->kindData);
        ok = bounds && addText(node, "S_CONST", "GRP ") && addInt(node, "S_MIN", bounds[0]) &&
             addInt(node, "S_MAX", bounds[1]);
    }
    if (ok && exportXmlEltTail(node, elt))
        return node;
    DeleteRecXmlObject(node);
    return nullptr;
}

// One TRCK or CNST per element in creation order, the omitted ones left out: calls track(e) or
// group(e) for each; false as soon as one call is, or at an element of another type.
template <typename Track, typename Group>
bool forEachDescribedElt(KFile *file, const std::unordered_set<const KElement *> &omitted,
                         Track track, Group group)
{
    // Elements without data are skipped silently. An element of a type other than track or group
    // stops the walk and fails the write.
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated) {
        if (!e->data || omitted.count(e))
            continue;
        if (e->type == KELT_TRACK) {
            if (!track(e))
                return false;
        } else if (e->type == KELT_GROUP) {
            if (!group(e))
                return false;
        } else {
            std::fprintf(stderr,
                         "!!! ERROR exportXmlDesc : element \"%s\" of type %d cannot be written\n",
                         e->name, e->type);
            return false;
        }
    }
    return true;
}

bool exportXmlElts(KFile *file, XmlObject *root,
                   const std::unordered_set<const KElement *> &omitted)
{
    // Both visitors attach the built node with addNode, so a failed builder (null) fails the walk.
    return forEachDescribedElt(
        file, omitted, [root](const KElement *e) { return addNode(root, exportXmlTrack(e)); },
        [root, &omitted](const KElement *e) { return addNode(root, exportXmlConst(e, omitted)); });
}

// Groups and rules that the clean form leaves out: those without members, except an element
// that an implication depends on.
std::unordered_set<const KElement *> cleanOmissions(KFile *file)
{
    // Only groups and rules are candidates, tracks never. A rule is dropped when it has no members
    // and no implication lists it in impliedBy, since such a rule still has a dependant.
    std::unordered_set<const KElement *> omitted;
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated) {
        const KGroupData *group = e->type == KELT_GROUP ? static_cast<KGroupData *>(e->data)
                                                        : nullptr;
        if (group && group->members.length == 0 && e->impliedBy.length == 0)
            omitted.insert(e);
    }
    return omitted;
}

// --- Reading numbers ------------------------------------------------------------------------------

// A whole decimal number in [min, max]; surrounding blanks allowed.
bool parseLong(const char *text, long long min, long long max, long long *out)
{
    // strtoll skips leading blanks itself, and trailing blanks are skipped below. For example "
    // 42\n" reads as 42, while "42x", "" and a value out of long long's range are refused.
    if (!text)
        return false;
    errno = 0;
    char *end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // Anything left after the blanks, or a value outside [min, max], refuses the text without
    // touching *out.
    if (*end != '\0' || value < min || value > max)
        return false;
    *out = value;
    return true;
}

bool readInt(const XmlObject *node, long long min, long long max, int *out)
{
    long long value;
    // Bounds are checked on the long long before it is narrowed, so callers pass bounds that fit
    // an int.
    if (!node || !parseLong(node->text, min, max, &value))
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool readDouble(const XmlObject *node, double *out)
{
    return node && tvr_parseDouble(node->text, out);
}

double clampPan(double pan)
{
    // Keeps a pan in [-1, 1]. For example 1.7 becomes 1.0 and -3 becomes -1.0.
    return pan < -1.0 ? -1.0 : (pan > 1.0 ? 1.0 : pan);
}

// --- Loader state -------------------------------------------------------------------------------

struct MixEntry {
    std::string name;
    bool track; // S_TRACK: listed in the mix
    // Whether the entry had a LEVEL. level is only used when it did; otherwise a listed track
    // takes its default gain in buildMix.
    bool hasLevel;
    double level;
};

// A stored mix as read, built once every element exists.
struct MixDesc {
    std::string name;
    bool isDefault = false;
    // Set for SLCT and SLCT_DEF records. It only changes the tag named in a failure reason.
    bool older = false; // SLCT/SLCT_DEF
    // Points into the parsed tree. The curve is read in buildMix, which LoadFromXmlTree runs
    // before LoadFromXmlDesc frees the tree.
    const XmlObject *equal = nullptr;
    std::vector<MixEntry> entries;
    double masterGain = 1.0;
    double masterPan = 0.0;
    // Index of the record among the root's children, used to give a failed build the code of its
    // own element.
    int position = 0;
};

// One S_TRACK or S_ELT entry {NAME, LEVEL}; an entry without a name, or an S_ELT without a level,
// says nothing and is skipped. False for a level that is not a number or is negative.
bool extractXmlMixElts(const XmlObject *node, MixDesc *mix)
{
    // If NAME or LEVEL is repeated, the last one counts. Other children of the entry are ignored.
    const XmlObject *entryName = nullptr, *level = nullptr;
    for (int k = 0; k < node->count; ++k) {
        if (named(node->children[k], "NAME"))
            entryName = node->children[k];
        else if (named(node->children[k], "LEVEL"))
            level = node->children[k];
    }
    if (!entryName || !entryName->text || !*entryName->text)
        return true;
    // The tag decides listing: S_TRACK sets track. level starts at 0 and only changes when a LEVEL
    // is present.
    MixEntry entry{entryName->text, named(node, "S_TRACK"), level != nullptr, 0.0};
    if (level && (!readDouble(level, &entry.level) || entry.level < 0.0))
        return false;
    // An S_TRACK is kept even without a LEVEL, and an S_ELT only with one. For example
    // <S_ELT><NAME>a</NAME></S_ELT> adds nothing.
    if (entry.track || entry.hasLevel)
        mix->entries.push_back(std::move(entry));
    return true;
}

bool parseXmlMix(const XmlObject *node, MixDesc *mix)
{
    const XmlObject *name = nullptr;
    // Children may come in any order, and unknown ones are ignored. A repeated NAME, DEFAULT,
    // EQUAL, PANO or MASTERLEVEL counts only by its last occurrence.
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *child = node->children[i];
        if (named(child, "NAME")) {
            name = child;
        } else if (named(child, "DEFAULT")) {
            // Only the exact text "YES" makes the mix the default. "yes", an empty text or no text
            // give false.
            mix->isDefault = child->text && std::strcmp(child->text, "YES") == 0;
        } else if (named(child, "EQUAL")) {
            mix->equal = child;
        } else if (named(child, "S_TRACK") || named(child, "S_ELT")) {
            if (!extractXmlMixElts(child, mix))
                return false;
        } else if (named(child, "PANO")) {
            if (!readDouble(child, &mix->masterPan))
                return false;
            mix->masterPan = clampPan(mix->masterPan);
        } else if (named(child, "MASTERLEVEL")) {
            if (!readDouble(child, &mix->masterGain))
                return false;
            // A negative gain becomes 0 and a gain above KMASTER_GAIN_MAX is capped. For example
            // -0.5 reads as 0.
            mix->masterGain = mix->masterGain < 0.0 ? 0.0
                                                    : std::min(mix->masterGain, KMASTER_GAIN_MAX);
        }
    }
    // A mix without a name, or with an empty name, is malformed. readChild reports it as a failure
    // of this element.
    if (!name || !name->text || !*name->text)
        return false;
    mix->name = name->text;
    return true;
}

bool parseXmlSlct(const XmlObject *node, MixDesc *mix)
{
    // Older records carry no levels and no master values, so the desc keeps its defaults of 1.0
    // gain and 0.0 pan. The tag alone, SLCT_DEF or SLCT, tells whether the mix is the default.
    mix->older = true;
    mix->isDefault = named(node, "SLCT_DEF");
    const XmlObject *name = nullptr;
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *child = node->children[i];
        if (named(child, "NAME")) {
            name = child;
        } else if (named(child, "EQUAL")) {
            mix->equal = child;
        } else if (named(child, "S_TRACK")) {
            // A track may be named by the S_TRACK's own text or by a NAME child inside it. When
            // both are present, the last NAME child wins.
            const char *track = child->text;
            for (int k = 0; k < child->count; ++k)
                if (named(child->children[k], "NAME"))
                    track = child->children[k]->text;
            if (track && *track)
                mix->entries.push_back({track, true, false, 0.0});
        }
    }
    // An older mix with no listed track is refused, unlike a TOVIX, which may be empty.
    if (!name || !name->text || !*name->text || mix->entries.empty())
        return false;
    mix->name = name->text;
    return true;
}

// The mix of a record, resolved against the project's elements; null on failure.
KMix *buildMix(KFile *file, const MixDesc &desc)
{
    KMix *mix = KMix_create(desc.name.c_str());
    if (!mix)
        return nullptr;
    bool ok = true;
    // The curve read from EQUAL is freed here whatever the result. A curve that cannot be read, or
    // a refused setMastering, fails the mix.
    if (desc.equal) {
        _KEqualization *curve = extractXmlEqual(desc.equal);
        ok = curve && KMix_setMastering(mix, curve) == 1;
        KEqual_delete(&curve);
    }
    // The track list is built here rather than by KMix_addTrack, whose check for a listed name
    // walks the list: a mix of every track would cost a square of the track count.
    std::unordered_set<const KTrack *> listed;
    GSList *tracks = nullptr;
    // Entries are handled in text order. The first failure stops the loop, leaving the tracks
    // gathered so far to be freed with the mix.
    for (const MixEntry &entry : desc.entries) {
        if (!ok)
            break;
        KElement *elt = giveElt(file, entry.name.c_str());
        // A name with no element only produces a warning. The mix is still built without that
        // entry.
        if (!elt) {
            std::fprintf(stderr, "!!! WARNING ExtractXmlMix : mix \"%s\" names no element \"%s\"\n",
                         desc.name.c_str(), entry.name.c_str());
            continue;
        }
        KTrack *track = elt->type == KELT_TRACK ? static_cast<KTrack *>(elt->data) : nullptr;
        // Only an S_TRACK naming a track is listed, and only the first time. An S_TRACK naming a
        // group contributes just its LEVEL, if it has one.
        if (entry.track && track && listed.insert(track).second) {
            // Prepending and reversing once at the end keeps the text order in linear time.
            tracks = g_slist_prepend(tracks, track);
            // A listed track brings its default gain unless the entry gives one.
            if (!entry.hasLevel)
                ok = KMix_addLevelToElt(mix, elt->name, elt->levels->defaultGain) == 1;
        }
        // Every entry with a LEVEL is set, including repeated and unlisted ones, so for a name
        // given twice the later level is the one passed last.
        if (ok && entry.hasLevel)
            ok = KMix_addLevelToElt(mix, elt->name, entry.level) == 1;
    }
    // The list and count are stored even on failure, so the mix deleted just below takes the
    // gathered tracks with it.
    mix->tracks = g_slist_reverse(tracks);
    mix->trackCount = static_cast<int>(listed.size());
    mix->masterGain = desc.masterGain;
    mix->masterPan = desc.masterPan;
    if (!ok)
        KMix_delete(&mix);
    return mix;
}

struct StreamUse {
    // Stream number as read from STREAM. It is checked against the track count only after the
    // audio clean-up.
    int stream;
    // Index of the TRCK among the root's children, turned into the failure code by childCode.
    int position;
};

struct Loader {
    KFile *file;
    // Groups and rules waiting to be linked by updateElt. It is freed by loadTree once linking is
    // done.
    KPendingElts *pending;
    // Mixes as read. They are built only after every element exists and is linked, because an
    // entry may name an element written later in the text.
    std::vector<MixDesc> mixes;
    // Names of the mixes read so far, shared by TOVIX and the older records, so a name used twice
    // fails whichever record comes second.
    std::unordered_set<std::string> mixNames;
    std::vector<StreamUse> streams;
    // Index of the child being read, set by ExtractXmlDesc before each readChild.
    int position = 0;
    std::string error; // what made the child fail
};

// Returns -1 so a reader can write return fail(...). The reason is kept for ExtractXmlDesc to put
// in the report.
int fail(Loader &loader, const std::string &why)
{
    loader.error = why;
    return -1;
}

std::string quoted(const char *text)
{
    // A null text is shown as "".
    return std::string("\"") + (text ? text : "") + "\"";
}

// --- Readers of the root's children (1 done, 0 skipped, -1 failed) ---------------------------------

// The children that tracks and groups share: COMMENT, S_VISIBLE, LEVELS, COLOR and PANO.
struct EltTail {
    const XmlObject *comment = nullptr, *visible = nullptr, *levels = nullptr, *color = nullptr,
                    *pan = nullptr;
    KLevels levelValues{};
    int colorValue = KCOLOR_NONE;
    double panValue = 0.0;

    // Takes the child when it is one of the shared ones (the last of a repeated one counts).
    bool claim(const XmlObject *c)
    {
        // The last of a repeated shared child replaces the earlier one. Claimed children are not
        // offered to the caller's own tests.
        const XmlObject **slot = named(c, "COMMENT")     ? &comment
                                 : named(c, "S_VISIBLE") ? &visible
                                 : named(c, "LEVELS")    ? &levels
                                 : named(c, "COLOR")     ? &color
                                 : named(c, "PANO")      ? &pan
                                                         : nullptr;
        if (slot)
            *slot = c;
        return slot != nullptr;
    }

    // Reads the values; false with the loader's error set when one is bad.
    bool read(Loader &loader, const std::string &what, int track)
    {
        // Records the reason as "<what> has <field>" and returns false.
        auto bad = [&](const char *field) {
            fail(loader, what + " has " + field);
            return false;
        };
        // track selects the level ranges: track ranges for tracks, group ranges for groups and
        // rules.
        if (levels && !extractXmlLevels(levels, track, &levelValues))
            return bad("bad LEVELS");
        // Colours are packed RGB: written signed, accepted unsigned too.
        long long colorRead = KCOLOR_NONE;
        // Accepts anything from INT_MIN to UINT32_MAX. For example "4294967295" and "-1" both give
        // the int -1 through the uint32_t cast, so the signed form written and its unsigned
        // spelling read alike.
        if (color && !parseLong(color->text, INT_MIN, UINT32_MAX, &colorRead))
            return bad("a bad COLOR");
        // Without a COLOR child, colorValue stays KCOLOR_NONE. Callers only apply it when the
        // child exists.
        colorValue = static_cast<int>(static_cast<uint32_t>(colorRead));
        if (pan && !readDouble(pan, &panValue))
            return bad("a bad PANO");
        // Applied even without PANO, where the default 0 is unchanged.
        panValue = clampPan(panValue);
        return true;
    }
};

int ExtractXmlTrack(Loader &loader, const XmlObject *node)
{
    const XmlObject *name = nullptr, *stream = nullptr, *date = nullptr, *size = nullptr,
                    *path = nullptr, *format = nullptr, *position = nullptr;
    EltTail tail;
    // Scan for the track's own children. For each tag, the last occurrence wins, and unknown tags
    // are ignored.
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *c = node->children[i];
        if (tail.claim(c))
            continue;
        else if (named(c, "NAME"))
            name = c;
        else if (named(c, "STREAM"))
            stream = c;
        else if (named(c, "DATE"))
            date = c;
        else if (named(c, "SIZE"))
            size = c;
        else if (named(c, "FILE"))
            path = c;
        else if (named(c, "SFORMAT"))
            format = c;
        else if (named(c, "POSITION"))
            position = c;
    }
    KFile *file = loader.file;
    if (!name || !name->text || !*name->text)
        return fail(loader, "a track has no name");
    const char *trackName = name->text;
    const std::string what = "track " + quoted(trackName);
    // The name is checked both against created elements and against implications still waiting in
    // pending, so a track cannot take a rule's name before that rule is created.
    if (KPendingElts_nameTaken(loader.pending, file, trackName))
        return fail(loader, "the name " + quoted(trackName) + " is used twice");

    // Without STREAM the number stays KSTREAM_NONE, and no StreamUse is recorded.
    int streamNumber = KSTREAM_NONE, dateValue = 0;
    long long sizeValue = 0;
    if (stream && !readInt(stream, 0, INT_MAX, &streamNumber))
        return fail(loader, what + " has a bad STREAM");
    if (date && !readInt(date, INT_MIN, INT_MAX, &dateValue))
        return fail(loader, what + " has a bad DATE");
    // A negative DATE is accepted but stored as 0.
    if (dateValue < 0)
        dateValue = 0;
    // SIZE accepts the full uint32_t range, since the writer writes track->length as unsigned.
    if (size && !parseLong(size->text, 0, UINT32_MAX, &sizeValue))
        return fail(loader, what + " has a bad SIZE");
    if (!tail.read(loader, what, 1))
        return -1;
    KPoint point{};
    // Missing axes stay at 0, and unknown children of POSITION are ignored. A present axis that is
    // not a number fails the track.
    for (int i = 0; position && i < position->count; ++i) {
        const XmlObject *c = position->children[i];
        double *axis = named(c, "POS_X")   ? &point.x
                       : named(c, "POS_Y") ? &point.y
                       : named(c, "POS_Z") ? &point.z
                                           : nullptr;
        if (axis && !readDouble(c, axis))
            return fail(loader, what + " has a bad POSITION");
    }
    // own may hold data after extractXmlStreamFormat, so every exit path from here on resets it
    // with KStreamFormat_init.
    KStreamFormat own{};
    if (format && !extractXmlStreamFormat(format, &own)) {
        KStreamFormat_init(&own);
        return fail(loader, what + " has a bad SFORMAT");
    }

    int result;
    // A FILE child selects the file branch even if STREAM is also present. A missing text reads as
    // the empty path.
    if (path) {
        const char *p = path->text ? path->text : "";
        struct stat info;
        // Only regular files are opened: a FIFO or a device would block or never end.
        if (std::strcmp(p, KTRACK_IGNORE_AUDIO) != 0 && stat(p, &info) == 0 &&
            !S_ISREG(info.st_mode)) {
            KStreamFormat_init(&own);
            return fail(loader, what + " names " + quoted(p) + ", which is not an audio file");
        }
        // The copy goes to addFilteredTrackWithFilePath. It is freed here when the result is 0 or
        // less, so only a created track keeps it.
        char *pathCopy = _tvr_strcpy(p);
        // A SIZE above INT_MAX is passed as -1. For example 3000000000 becomes -1.
        int length = sizeValue > INT_MAX ? -1 : static_cast<int>(sizeValue);
        result = pathCopy ? addFilteredTrackWithFilePath(file, trackName, dateValue, nullptr,
                                                         length, pathCopy, nullptr)
                          : TVR_ERR_MEMORY;
        if (result <= 0)
            tvr_free(pathCopy);
        if (result < 0) {
            KStreamFormat_init(&own);
            return fail(loader, "the audio file " + quoted(p) + " of " + what +
                                    " cannot be read (" + std::to_string(result) + ")");
        }
    } else {
        // Without FILE the track is a bitstream track. Its SIZE is passed unsigned and its stream
        // number may be KSTREAM_NONE.
        result = addBitstreamTrack(file, trackName, dateValue, nullptr,
                                   static_cast<uint32_t>(sizeValue), streamNumber);
        // Only a created track with a real stream number is queued for the range and duplicate
        // check in loadTree.
        if (result > 0 && streamNumber >= 0)
            loader.streams.push_back({streamNumber, loader.position});
    }
    // A result of 0 skips the track without failing. readChild then returns 0, which
    // ExtractXmlDesc treats like an ignored tag.
    if (result <= 0) {
        KStreamFormat_init(&own);
        return result < 0 ? fail(loader, what + " cannot be added (" + std::to_string(result) + ")")
                          : 0;
    }
    // Looked up by the name just added, since the constructors return only a code.
    KElement *elt = giveElt(file, trackName);
    KTrack *track = static_cast<KTrack *>(elt->data);
    // A COMMENT without text is ignored rather than failing.
    bool ok = !tail.comment || !tail.comment->text ||
              setEltComment(file, trackName, tail.comment->text) == 1;
    if (ok && format)
        ok = addTrackFormat(file, trackName, &own) == 1;
    KStreamFormat_init(&own);
    // The position is copied only when the track has a position record.
    if (ok && track->position)
        *track->position = point;
    // Only the exact text "NO" hides a track, whereas ExtractXmlConst hides on any text starting
    // with N or n.
    if (ok && tail.visible && tail.visible->text && std::strcmp(tail.visible->text, "NO") == 0)
        hideElt(file, trackName);
    if (ok && tail.levels)
        ok = KElement_setLevels(elt, &tail.levelValues) == 1;
    if (ok && tail.color)
        KElement_setColor(elt, tail.colorValue);
    if (ok && tail.pan)
        KElement_setPan(elt, tail.panValue);
    // Any failed setter after creation fails the load. LoadFromXmlTree then discards the scratch
    // project, so the half-set track goes with it.
    return ok ? 1 : fail(loader, what + " cannot be completed");
}

int ExtractXmlConst(Loader &loader, const XmlObject *node)
{
    const XmlObject *name = nullptr, *kind = nullptr, *max = nullptr, *min = nullptr,
                    *implying = nullptr;
    EltTail tail;
    std::vector<const char *> members;
    // Member names are pointers into the tree. makeTmpConst copies them before it returns.
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *c = node->children[i];
        if (tail.claim(c))
            continue;
        else if (named(c, "NAME"))
            name = c;
        else if (named(c, "S_CONST"))
            kind = c;
        else if (named(c, "S_MAX"))
            max = c;
        else if (named(c, "S_MIN"))
            min = c;
        else if (named(c, "S_IMPLY"))
            implying = c;
        else if (named(c, "SUB_ELT")) {
            // A SUB_ELT without a name fails the whole load rather than being skipped.
            if (!c->text || !*c->text)
                return fail(loader, "a group lists a member without a name");
            members.push_back(c->text);
        }
    }
    if (!name || !name->text || !*name->text)
        return fail(loader, "a group or rule has no name");
    const std::string what = "group " + quoted(name->text);
    KConstDesc desc{};
    desc.name = name->text;
    desc.kindText = kind ? kind->text : nullptr;
    desc.members = members.data();
    desc.memberCount = static_cast<int>(members.size());
    desc.implying = implying ? implying->text : nullptr;
    const char *shown = tail.visible ? tail.visible->text : nullptr;
    // Visible unless the text starts with N or n. For example "no" and "NO" hide the element,
    // while an absent S_VISIBLE or "YES" shows it.
    desc.visible = !(shown && (shown[0] == 'N' || shown[0] == 'n'));
    desc.comment = tail.comment ? tail.comment->text : nullptr;
    // Bounds accept -1, meaning unset. makeTmpConst turns min -1 into 0 and max -1 into the member
    // count.
    if ((min && !readInt(min, -1, INT_MAX, &desc.min)) ||
        (max && !readInt(max, -1, INT_MAX, &desc.max)))
        return fail(loader, what + " has bad bounds");
    // Levels are read with the group ranges (track is 0).
    if (!tail.read(loader, what, 0))
        return -1;
    desc.levels = tail.levels ? &tail.levelValues : nullptr;
    desc.hasColor = tail.color != nullptr;
    desc.color = tail.colorValue;
    desc.hasPan = tail.pan != nullptr;
    desc.pan = tail.panValue;
    // makeTmpConst may create the element now or queue it in pending. Its codes are turned into
    // reasons below: -1 means an unknown kind text, TVR_ERR_ELT_TABLE a name already taken.
    int result = makeTmpConst(loader.file, loader.pending, &desc);
    if (result == -1)
        return fail(loader, what + " has an unknown kind " + quoted(desc.kindText));
    if (result == TVR_ERR_ELT_TABLE)
        return fail(loader, "the name " + quoted(desc.name) + " is used twice");
    if (result != 1)
        return fail(loader, what + " cannot be created (" + std::to_string(result) + ")");
    return 1;
}

int ExtractXmlSFormat(Loader &loader, const XmlObject *node)
{
    KStreamFormat format{};
    // The project-wide format is copied into the project's own record. The local copy is reset
    // whether or not the read succeeded.
    bool ok = extractXmlStreamFormat(node, &format) &&
              KStreamFormat_copy(loader.file->format, &format);
    KStreamFormat_init(&format);
    return ok ? 1 : fail(loader, "the project's SFORMAT is bad");
}

int ExtractXmlVersion(Loader &loader, const XmlObject *node)
{
    double version;
    // Every VERSION child is checked, not just the first one that loadTree tested, so a later bad
    // VERSION also fails the load. A valid later one replaces the stored value.
    if (!readDouble(node, &version) || version < 0.25 || oLVersIsOk(version) < 0)
        return fail(loader, "the VERSION is bad");
    loader.file->version = version;
    return 1;
}

int ExtractXmlNChannels(Loader &loader, const XmlObject *node)
{
    int channels;
    if (!readInt(node, INT_MIN, kMaxChannels, &channels))
        return fail(loader, "NCHANNELS is bad");
    // 0 or a negative count is stored as -1 (unset), and a count above kMaxChannels fails.
    loader.file->format->channels = channels > 0 ? channels : -1;
    return 1;
}

int ExtractXmlFileId(Loader &loader, const XmlObject *node)
{
    // An FKEY without text fails the load.
    if (!node->text || !*node->text)
        return fail(loader, "FKEY is empty");
    size_t length = std::strlen(node->text);
    // Keys longer than kFileIdLength are cut, not refused. The old key is freed only after the
    // copy succeeds, so a repeated FKEY leaves the last one in place.
    char *id = tvr_strndup(node->text, length < kFileIdLength ? length : kFileIdLength);
    if (!id)
        return fail(loader, "out of memory");
    tvr_free(loader.file->fileId);
    loader.file->fileId = id;
    return 1;
}

int ExtractXmlMasterLvl(Loader &loader, const XmlObject *node)
{
    double gain;
    if (!readDouble(node, &gain))
        return fail(loader, "MASTERLEVEL is not a number");
    k_setMasterLvl(loader.file, gain); // kept within 0..KMASTER_GAIN_MAX
    return 1;
}

int ExtractXmlMasterPan(Loader &loader, const XmlObject *node)
{
    double pan;
    if (!readDouble(node, &pan))
        return fail(loader, "PANO is not a number");
    k_setMasterPan(loader.file, pan);
    return 1;
}

// Mix laws of the root are accepted and ignored.
int ExtractXmlMixLaw(Loader &, const XmlObject *)
{
    return 1;
}

// Children are dispatched by tag. Each reader returns 1 when done, 0 when skipped and -1 when
// failed, and unknown tags return 0 and are ignored. The caller guarantees a non-null name.
int readChild(Loader &loader, const XmlObject *child)
{
    KFile *file = loader.file;
    const char *tag = child->name;
    if (!std::strcmp(tag, "VERSION"))
        return ExtractXmlVersion(loader, child);
    if (!std::strcmp(tag, "NCHANNELS"))
        return ExtractXmlNChannels(loader, child);
    if (!std::strcmp(tag, "SFORMAT"))
        return ExtractXmlSFormat(loader, child);
    if (!std::strcmp(tag, "FKEY"))
        return ExtractXmlFileId(loader, child);
    if (!std::strcmp(tag, "SONG"))
        return ExtractXmlSong(file, child) == 1 ? 1
                                                : fail(loader, "a song tag has no name or text");
    if (!std::strcmp(tag, "MASTERLEVEL"))
        return ExtractXmlMasterLvl(loader, child);
    if (!std::strcmp(tag, "PANO"))
        return ExtractXmlMasterPan(loader, child);
    if (!std::strcmp(tag, "MIXLAW"))
        return ExtractXmlMixLaw(loader, child);
    if (!std::strcmp(tag, "TRCK"))
        return ExtractXmlTrack(loader, child);
    if (!std::strcmp(tag, "CNST"))
        return ExtractXmlConst(loader, child);
    bool mix = !std::strcmp(tag, "TOVIX");
    if (mix || !std::strcmp(tag, "SLCT") || !std::strcmp(tag, "SLCT_DEF")) {
        MixDesc desc;
        // Mixes are only parsed here and built after linking. The position is kept so a later
        // build failure is reported against this child.
        desc.position = loader.position;
        if (!(mix ? parseXmlMix(child, &desc) : parseXmlSlct(child, &desc)))
            return fail(loader, std::string("a stored mix (") + tag + ") is malformed");
        // TOVIX and the older SLCT records share one name set, so a second mix of the same name
        // fails whatever its tag.
        if (!loader.mixNames.insert(desc.name).second)
            return fail(loader, "the mix name " + quoted(desc.name.c_str()) + " is used twice");
        loader.mixes.push_back(std::move(desc));
        return 1;
    }
    return 0;
}

int childCode(int position)
{
    // For example, the child at index 3 gives KDESC_ERR_CHILD - 3. getStrXmlDescError reads every
    // code at or below KDESC_ERR_CHILD as an invalid element.
    return KDESC_ERR_CHILD - position;
}

// Why the last load on this thread was refused, for getXmlDescErrorReason.
thread_local std::string lastRefusal;

// The last refusal of updateElt on this thread, named in the load's reason.
thread_local std::string lastLinkRefusal;

void report(int code, const std::string &why)
{
    // The reason goes to three places: this thread's lastRefusal (returned by
    // getXmlDescErrorReason), the engine's error cause, and a line on the standard error stream.
    lastRefusal = why;
    k_setErrorCause(why.c_str());
    std::fprintf(stderr, "!!! ERROR LoadFromXmlDesc : %s (%d)\n", why.c_str(), code);
}

// Reads the root's children in document order; 1 or the code of the first failing child.
int ExtractXmlDesc(Loader &loader, const XmlObject *root)
{
    // Children are read in document order. A null child or a child without a name is passed over
    // rather than failing.
    for (int i = 0; i < root->count; ++i) {
        const XmlObject *child = root->children[i];
        // Set before reading, so tracks and mixes can note which child they came from.
        loader.position = i;
        if (child && child->name && readChild(loader, child) < 0) {
            int code = childCode(i);
            report(code,
                   "element " + std::to_string(i) + " (" + child->name + "): " + loader.error);
            return code;
        }
    }
    return 1;
}

// Older descriptions give channels without a codec: their streams are Ogg Vorbis, 16 bits,
// 44100 Hz.
void completeOlderStreamFormat(KStreamFormat *format)
{
    // Applies only when no codec was given and the channels are set. For example NCHANNELS 2
    // without MFORMAT becomes Vorbis, 16 bits, 44100 Hz, and any extra codec data is dropped.
    if (format->code != 0 || format->channels <= 0)
        return;
    tvr_free(format->extra);
    format->extra = nullptr;
    format->code = KAUDIOFMT_VORBIS;
    format->bits = 16;
    format->rate = 44100.0;
}

// Reads the description tree into the empty scratch project; 1 or a load code.
bool reservePendingConsts(KPendingElts *pending, size_t count);

// Steps, in order: root and version check; children; the older format fill-in; linking; mixes; mix
// update; audio clean-up; stream check; project length. Each step runs only if all earlier ones
// returned 1.
int loadTree(KFile *work, const XmlObject *root)
{
    bool rootOk = false;
    // The root is accepted if it matches any of the known root tags.
    for (const char *r : kRoots)
        rootOk = rootOk || named(root, r);
    if (!rootOk) {
        report(KDESC_ERR_UNREADABLE, "not a project description");
        return KDESC_ERR_UNREADABLE;
    }
    const XmlObject *version = nullptr;
    // The first VERSION child is tested before anything else is read, so the version is known even
    // when VERSION comes after the tracks.
    for (int i = 0; i < root->count && !version; ++i)
        if (named(root->children[i], "VERSION"))
            version = root->children[i];
    double value;
    if (!version || !readDouble(version, &value) || value < 0.25 || oLVersIsOk(value) < 0) {
        report(KDESC_ERR_VERSION, "missing or unsupported VERSION");
        return KDESC_ERR_VERSION;
    }
    work->version = value;

    // A fresh pending set for this load only. It is freed below whatever the outcome.
    Loader loader{work, KPendingElts_new(), {}, {}, {}, 0, {}};
    if (!loader.pending)
        return TVR_ERR_MEMORY;
    // Room for every group and rule at once: a project of many groups grows no list by copies.
    size_t groups = 0;
    // Counts CNST children so that every group and rule record fits in one allocation.
    for (int i = 0; i < root->count; ++i)
        groups += named(root->children[i], "CNST") ? 1 : 0;
    if (!reservePendingConsts(loader.pending, groups)) {
        KPendingElts_delete(&loader.pending);
        return TVR_ERR_MEMORY;
    }
    int result = ExtractXmlDesc(loader, root);
    // Filled in only after every child has been read, so an SFORMAT or NCHANNELS anywhere in the
    // text is seen first.
    if (result == 1)
        completeOlderStreamFormat(work->format);
    // Implications, members and laws are resolved now that every element exists. The failure code
    // (-1 or -2) becomes the load's result, and the reason names the refusal of updateElt.
    if (result == 1 && (result = updateElt(work, loader.pending)) != 1)
        report(result, "groups and rules cannot be linked: " + lastLinkRefusal);
    KPendingElts_delete(&loader.pending);

    // Mixes are built in text order against the linked project. The first one that cannot be built
    // or added stops the loop with its own element's code.
    for (size_t i = 0; result == 1 && i < loader.mixes.size(); ++i) {
        const MixDesc &desc = loader.mixes[i];
        KMix *mix = buildMix(work, desc);
        if (!mix || addSlct(work, mix, desc.isDefault ? KSLCT_AS_DEFAULT : 0) != 1) {
            KMix_delete(&mix);
            result = childCode(desc.position);
            report(result, "element " + std::to_string(desc.position) +
                               (desc.older ? " (SLCT)" : " (TOVIX)") + ": the mix " +
                               quoted(desc.name.c_str()) + " cannot be built");
        }
    }
    if (result == 1) {
        // Any positive result of updateMix counts as success, and result stays 1.
        int mixes = updateMix(work);
        if (mixes <= 0) {
            result = mixes;
            report(result, "the stored mixes cannot be updated");
        }
    }
    // Tracks marked to ignore their audio are removed now, after the mixes, so the track count
    // below reflects the project as it will be kept.
    if (result == 1 && (result = updateAudio(work)) != 1)
        report(result, "tracks without audio cannot be removed");
    // Stream numbers index the player's per-track slots: each below the number of tracks left
    // after the clean-up, none used twice.
    const int trackCount = tracksNbr(work);
    std::vector<bool> used(static_cast<size_t>(trackCount), false);
    for (size_t i = 0; result == 1 && i < loader.streams.size(); ++i) {
        const StreamUse &use = loader.streams[i];
        // Only the first bad stream is reported. The loop stops once result is not 1.
        if (use.stream >= trackCount || used[static_cast<size_t>(use.stream)]) {
            result = childCode(use.position);
            report(result, "element " + std::to_string(use.position) + " (TRCK): stream number " +
                               std::to_string(use.stream) +
                               (use.stream >= trackCount ? " is out of range" : " is used twice"));
        } else {
            used[static_cast<size_t>(use.stream)] = true;
        }
    }
    // The project length is computed only for a complete load.
    if (result == 1)
        computeLengthFile(work);
    return result;
}

} // namespace

// --- Pending groups and rules ------------------------------------------------------------------

struct PendingConst {
    std::string name;
    // Member names in text order. They are linked by updateElt once every element exists.
    std::vector<std::string> members;
    // Kept only while the rule waits for its implying element.
    bool waiting = false;
    // KCONST_GROUP, KCONST_IMPLY or KCONST_EQUIV, chosen by makeTmpConst from the S_CONST text.
    int kind = 0;
    // Name of the implying element. It is used only for an implication.
    std::string implying;
    // 1 to show the element, 0 to hide it. createPending sets visibility explicitly either way.
    int visible = 1;
    bool hasComment = false;
    std::string comment;
    bool hasLevels = false;
    KLevels levels{};
    // The hasColor and hasPan flags say whether color and pan are applied at all.
    int hasColor = 0, color = 0, hasPan = 0;
    double pan = 0.0;
    int min = 0, max = 0; // bounds of a group
};

// A mix law waiting for its element. updateElt applies it after the groups and rules, refusing a
// law whose element does not exist.
struct PendingLaw {
    std::string name;
    int lawType;
    double coefficient;
    int defaultLevel, minLevel, maxLevel;
};

struct KPendingElts {
    // Every group and rule read, in text order, whether created at once or still waiting.
    std::vector<PendingConst> consts;
    // Names of implications not created yet, so KPendingElts_nameTaken also catches a duplicate of
    // a name that does not exist in the project yet.
    std::unordered_set<std::string> waitingNames;
    std::vector<PendingLaw> laws;
};

namespace {

// False when there is no memory for `count` records.
bool reservePendingConsts(KPendingElts *pending, size_t count)
{
    // A failed reservation is reported as false, and loadTree turns that into TVR_ERR_MEMORY.
    try {
        pending->consts.reserve(count);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace

KPendingElts *KPendingElts_new(void)
{
    // Null when memory runs out, rather than throwing.
    return new (std::nothrow) KPendingElts();
}

void KPendingElts_delete(KPendingElts **pending)
{
    // Takes the pointer's address and sets it to null, so deleting twice is harmless. A null
    // argument does nothing.
    if (pending) {
        delete *pending;
        *pending = nullptr;
    }
}

bool KPendingElts_nameTaken(const KPendingElts *pending, KFile *file, const char *name)
{
    // A null pending checks only the project's elements.
    return giveElt(file, name) || (pending && pending->waitingNames.count(name));
}

// Creates the element of a pending record and sets its fields; 1 or the failing code.
static int createPending(KFile *file, const PendingConst &record)
{
    // The element's data depends on its kind: the implying name for an implication, the bound
    // record from createDataGrp for a group, and none for an equivalence.
    void *data = nullptr;
    if (record.kind == KCONST_IMPLY)
        data = const_cast<char *>(record.implying.c_str());
    else if (record.kind == KCONST_GROUP)
        data = createDataGrp(record.min, record.max);
    int result = createElt(file, record.kind, record.name.c_str(), data);
    if (result != 1)
        return result;
    const char *name = record.name.c_str();
    KElement *elt = giveElt(file, name);
    if (record.visible)
        showElt(file, name);
    else
        hideElt(file, name);
    // A comment or levels that cannot be set is reported as a memory failure. makeTmpConst then
    // deletes the element.
    if (record.hasComment && setEltComment(file, name, record.comment.c_str()) != 1)
        return TVR_ERR_MEMORY;
    if (record.hasLevels && KElement_setLevels(elt, &record.levels) != 1)
        return TVR_ERR_MEMORY;
    if (record.hasColor)
        KElement_setColor(elt, record.color);
    // Clamped here too, because makeTmpConst may be called with a desc that was not built by the
    // reader.
    if (record.hasPan)
        KElement_setPan(elt, clampPan(record.pan));
    return 1;
}

int makeTmpConst(KFile *file, KPendingElts *pending, const KConstDesc *desc)
{
    if (!file || !pending || !desc || !desc->name || !*desc->name)
        return TVR_ERR_PARAM;
    // A name already used by an element or a waiting implication gives TVR_ERR_ELT_TABLE.
    // ExtractXmlConst reports it as a name used twice.
    if (KPendingElts_nameTaken(pending, file, desc->name))
        return TVR_ERR_ELT_TABLE;
    const char *kindText = desc->kindText ? desc->kindText : "";
    PendingConst record;
    // For example "GRP " gives a group, and "IMPL" with S_IMPLY an implication. "IMPL" without
    // S_IMPLY also gives a group. Any other text, such as "GRP" without the space, returns -1.
    if (!std::strcmp(kindText, "GRP ") || (!std::strcmp(kindText, "IMPL") && !desc->implying))
        record.kind = KCONST_GROUP;
    else if (!std::strcmp(kindText, "IMPL"))
        record.kind = KCONST_IMPLY;
    else if (!std::strcmp(kindText, "EQUIV"))
        record.kind = KCONST_EQUIV;
    else
        return -1;
    // The string copies may run out of memory. They are done before anything is created, so a
    // failure here leaves no element behind.
    try {
        record.name = desc->name;
        for (int i = 0; i < desc->memberCount; ++i)
            record.members.emplace_back(desc->members[i]);
        if (record.kind == KCONST_IMPLY)
            record.implying = desc->implying;
        record.visible = desc->visible;
        record.hasComment = desc->comment != nullptr;
        if (desc->comment)
            record.comment = desc->comment;
    } catch (const std::bad_alloc &) {
        return TVR_ERR_MEMORY;
    }
    record.hasLevels = desc->levels != nullptr;
    if (desc->levels)
        record.levels = *desc->levels;
    record.hasColor = desc->hasColor;
    record.color = desc->color;
    record.hasPan = desc->hasPan;
    record.pan = desc->pan;
    // For example S_MIN -1 becomes 0, and S_MAX -1 with three members becomes 3.
    record.min = desc->min < 0 ? 0 : desc->min;
    record.max = desc->max < 0 ? desc->memberCount : desc->max;

    int result = 1;
    // An implication whose implying element does not exist yet is not created now. Its name is
    // reserved in waitingNames, and updateElt creates it once the implying element appears.
    if (record.kind == KCONST_IMPLY && !giveElt(file, desc->implying)) {
        // The implying element comes later in the text: created by updateElt.
        record.waiting = true;
        pending->waitingNames.insert(record.name);
    } else {
        result = createPending(file, record);
        if (result != 1) {
            // Nothing half-made stays behind.
            if (giveElt(file, desc->name))
                deleteElt(file, desc->name);
            return result;
        }
    }
    // The record is kept even when its element is already created, because updateElt links every
    // record's members later.
    try {
        pending->consts.push_back(std::move(record));
    } catch (const std::bad_alloc &) {
        return TVR_ERR_MEMORY;
    }
    return 1;
}

int KPendingElts_addMixLaw(KPendingElts *pending, const char *name, int lawType, double coefficient,
                           int defaultLevel, int minLevel, int maxLevel)
{
    if (!pending || !name)
        return TVR_ERR_PARAM;
    try {
        // The law is only queued here. updateElt applies it after the groups and rules exist.
        pending->laws.push_back({name, lawType, coefficient, defaultLevel, minLevel, maxLevel});
    } catch (const std::bad_alloc &) {
        return TVR_ERR_MEMORY;
    }
    return 1;
}

// Writes an updateElt refusal to the standard error stream and keeps it for the load's reason.
static void linkRefused(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // The text is cut to 511 characters. The stderr line keeps every line of the message, while
    // the load's reason keeps only the text before the first newline.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, stderr);
    lastLinkRefusal.assign(line, std::strcspn(line, "\n"));
}

// Three phases, in order: waiting implications, group members, mix laws. Each phase runs only
// while result is 1, except the first, which keeps creating the remaining rules after a failure.
// The pending set is emptied at the end whatever the result.
int updateElt(KFile *file, KPendingElts *pending)
{
    if (!file || !pending)
        return -1;
    int result = 1;
    // Waiting implications, as their implying elements appear (one may imply another). They are
    // made in the order that passes over the list, repeated until one makes nothing, would make
    // them: a rule waiting on one made before it in the list comes in the same pass, on one made
    // after it in the next. Each rule is looked at once, so a long chain listed backwards costs no
    // more than one listed forwards.
    {
        using Turn = std::pair<size_t, size_t>; // pass, place in the list
        // Min-heap on (pass, place), so rules come out by pass, and within a pass in list order.
        std::priority_queue<Turn, std::vector<Turn>, std::greater<Turn>> ready;
        std::unordered_map<std::string, std::vector<size_t>> waitersOf;
        std::vector<PendingConst> &consts = pending->consts;
        // Rules whose implying element already exists start in pass 0. The others are indexed by
        // the name they wait for.
        for (size_t i = 0; i < consts.size(); ++i) {
            if (!consts[i].waiting)
                continue;
            if (giveElt(file, consts[i].implying.c_str()))
                ready.push({0, i});
            else
                waitersOf[consts[i].implying].push_back(i);
        }
        // For example, with [A waits for B, B waits for C] and C existing: B runs in pass 0, then
        // A, which sits before B in the list, moves to pass 1. Listed as [B, A], both run in pass
        // 0.
        while (!ready.empty()) {
            const auto [pass, i] = ready.top();
            ready.pop();
            PendingConst &record = consts[i];
            // The name stops being reserved before createElt needs it free.
            pending->waitingNames.erase(record.name);
            record.waiting = false;
            // A failed creation marks the result but the loop goes on. The rules waiting on the
            // failed one are never released, and they stay marked as waiting.
            if (createPending(file, record) != 1) {
                linkRefused("Error updateElt::forEachTmp : can't create \"%s\"\n",
                            record.name.c_str());
                result = -1;
                continue;
            }
            const auto waiters = waitersOf.find(record.name);
            if (waiters == waitersOf.end())
                continue;
            // A waiter placed after the new element in the list comes in the same pass, one placed
            // before it in the next pass.
            for (size_t j : waiters->second)
                ready.push({j > i ? pass : pass + 1, j});
            waitersOf.erase(waiters);
        }
    }
    for (const PendingConst &record : pending->consts) {
        if (result != 1)
            break;
        // A rule still waiting here waits for an element that never appeared, or for one that
        // failed to be created.
        if (record.waiting) {
            linkRefused("Error updateElt::forEachTmp : unknown implying element \"%s\"\n",
                        record.implying.c_str());
            result = -1;
            break;
        }
        for (const std::string &member : record.members) {
            // Members may name elements written anywhere in the text, since every element exists
            // by now. The first member refused fails the load.
            int code = addSubElt(file, record.name.c_str(), member.c_str());
            if (code != 1) {
                linkRefused("Error updateElt::forEachTmp : can't add subelement \"%s\" (%d)\n",
                            member.c_str(), code);
                lastLinkRefusal += " to group \"" + record.name + "\"";
                result = -1;
                break;
            }
        }
    }
    for (const PendingLaw &law : pending->laws) {
        if (result != 1)
            break;
        const char *name = law.name.c_str();
        // A law for an element that does not exist fails with -2, which getStrXmlDescError reads
        // as laws that cannot be applied.
        if (!giveElt(file, name)) {
            linkRefused("Error updateElt::forEachTmp : unknown element \"%s\"\n", name);
            result = -2;
            break;
        }
        if (law.lawType != 0) {
            // Only KMIXLAW_UPCOEF carries a coefficient, in a fresh allocation. It is freed here
            // only when setMixLaw refuses the law.
            double *coefficient = nullptr;
            if (law.lawType == KMIXLAW_UPCOEF) {
                coefficient = static_cast<double *>(tvr_malloc(sizeof(double)));
                if (coefficient)
                    *coefficient = law.coefficient;
            }
            if (setMixLaw(file, name, law.lawType, coefficient) != 1) {
                tvr_free(coefficient);
                linkRefused("Error updateElt::forEachTmp : TVR_MIX_WITHOUT\n");
                lastLinkRefusal += std::string(" for \"") + name + "\"";
                result = -2;
                break;
            }
        }
        // 0 (default) and -240 (bounds) are the older format's "no value", as is KLEVEL_UNCHANGED.
        auto given = [](int value, int none) { return value != none && value != KLEVEL_UNCHANGED; };
        // Each given value is set in turn: default, then minimum, then maximum. The chain stops at
        // the first one refused, and the loop then ends on result.
        if (given(law.defaultLevel, 0) && setDefaultLevel(file, name, law.defaultLevel) != 1) {
            linkRefused("Error updateElt::forEachTmp : TVR_MIX_DEFAULT_LEVEL\n");
            lastLinkRefusal += std::string(" for \"") + name + "\"";
            result = -2;
        } else if (given(law.minLevel, KLEVEL_MIN) &&
                   setMinMaxLevel(file, name, law.minLevel, KLEVEL_UNCHANGED) != 1) {
            linkRefused("Error updateElt::forEachTmp : minLevel (%s||%d)\n", name, law.minLevel);
            result = -2;
        } else if (given(law.maxLevel, KLEVEL_MIN) &&
                   setMinMaxLevel(file, name, KLEVEL_UNCHANGED, law.maxLevel) != 1) {
            linkRefused("Error updateElt::forEachTmp : maxLevel\n");
            lastLinkRefusal += std::string(" for \"") + name + "\"";
            result = -2;
        }
    }
    // The records are dropped even after a failure, so the same pending set cannot link twice.
    pending->consts.clear();
    pending->waitingNames.clear();
    pending->laws.clear();
    return result;
}

// --- Audio clean-up ---------------------------------------------------------------------------------

int updateAudio(KFile *file)
{
    if (!file)
        return TVR_ERR_PARAM;
    // Names are gathered first, because removing a track changes the creation list being walked.
    std::vector<std::string> ignored;
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated) {
        const KTrack *track = e->type == KELT_TRACK ? static_cast<const KTrack *>(e->data)
                                                    : nullptr;
        if (track && track->path && std::strcmp(track->path, KTRACK_IGNORE_AUDIO) == 0)
            ignored.emplace_back(e->name);
    }
    for (const std::string &name : ignored) {
        KElement *elt = giveElt(file, name.c_str());
        // The rules that lose their point with the track: its parents, and implications it drives.
        std::vector<std::pair<KElement *, bool>> rules; // rule, implied by the track
        for (GList *l = elt->parents.head; l; l = l->next)
            rules.emplace_back(static_cast<KElement *>(l->data), false);
        for (GList *l = elt->impliedBy.head; l; l = l->next)
            rules.emplace_back(static_cast<KElement *>(l->data), true);
        // A refused removal stops the clean-up with TVR_ERR_BAD_TRACKS, and the load fails.
        if (removeTrack(file, name.c_str()) != 1)
            return TVR_ERR_BAD_TRACKS;
        // Chosen before any is deleted: a deletion may rename another rule ("Const_<n>"), so the
        // records are followed by address, each deleted under its name of the moment.
        std::vector<KElement *> pointless;
        for (const auto &rule : rules) {
            KElement *r = rule.first;
            const KGroupData *group = static_cast<const KGroupData *>(r->data);
            // A rule is dropped if the track drove it, if it is a hidden group left with one
            // member, or if it is an implication left with no members. The counts are taken after
            // the removal.
            if (rule.second ||
                (group->kind == KCONST_GROUP && !r->visible && group->memberCount == 1) ||
                (group->kind == KCONST_IMPLY && group->memberCount == 0)) {
                // A rule can appear both as a parent and as an implication driven by the track,
                // but it is deleted only once.
                if (std::find(pointless.begin(), pointless.end(), r) == pointless.end())
                    pointless.push_back(r);
            }
        }
        for (KElement *r : pointless)
            if (deleteElt(file, r->name) != 1)
                return TVR_ERR_BAD_TRACKS;
    }
    return 1;
}

// --- Public writers ---------------------------------------------------------------------------------

bool isValidSongKey(const char *key)
{
    // For example "ARTIST" is accepted, while "/x", "R&B" and an empty key are refused. The reader
    // and both writers share this test.
    return key && *key && key[0] != '/' && !std::strpbrk(key, "<>&");
}

XmlObject *exportXmlLevels(const KLevels *levels)
{
    if (!levels)
        return nullptr;
    XmlObject *node = CreateXmlObject("LEVELS", nullptr);
    // The order is LMIX, LMAX, LDEF. extractXmlLevels accepts them in any order.
    if (node && addInt(node, "LMIX", levels->minLevel) && addInt(node, "LMAX", levels->maxLevel) &&
        addInt(node, "LDEF", levels->defaultLevel))
        return node;
    DeleteRecXmlObject(node);
    return nullptr;
}

XmlObject *exportXmlNChannels(const KFile *file)
{
    // The channel count is written as stored, including the -1 of an unset count.
    return file && file->format ? ownedTextNode("NCHANNELS", intToString(file->format->channels))
                                : nullptr;
}

XmlObject *exportXmlSFormat(const KStreamFormat *format)
{
    if (!format)
        return nullptr;
    XmlObject *node = CreateXmlObject("SFORMAT", nullptr);
    // Unset fields are left out, and the reader takes their absence as unset. For example {code 0,
    // channels 2, rate -1, bits 16} writes only MCHANNELS and MBITS.
    bool ok = node && (format->code == 0 || addInt(node, "MFORMAT", format->code)) &&
              (format->channels < 0 || addInt(node, "MCHANNELS", format->channels)) &&
              (format->rate < 0.0 || addDouble(node, "MRATE", format->rate)) &&
              (format->bits < 0 || addInt(node, "MBITS", format->bits));
    if (ok)
        return node;
    DeleteRecXmlObject(node);
    return nullptr;
}

XmlObject *exportXmlSlcts(KFile *file, const char *mixName)
{
    if (!file || !mixName)
        return nullptr;
    const KMix *mix = findThisSlct(file, mixName);
    if (!mix)
        return nullptr;
    // Without an omitted set, every element that has a level in the mix is written.
    return exportXmlMix(file, mix, mix == file->mixes->defaultMix, nullptr);
}

XmlObject *exportXmlDesc(KFile *file, int clean)
{
    // A project that isValid refuses produces no description.
    if (!file || isValid(file) == 0)
        return nullptr;
    // A clean description always gets a new id. A normal one only gets one when the project has
    // none.
    if ((clean || !file->fileId) && !TovraGenerateFileId(file))
        return nullptr;
    std::unordered_set<const KElement *> omitted;
    // Only the clean form leaves out groups and rules without members. The same set filters mix
    // entries and group members.
    if (clean)
        omitted = cleanOmissions(file);

    XmlObject *root = CreateXmlObject("TOVRA-2.0", nullptr);
    // Header children come first, then every stored mix in the order list, then the elements. The
    // reader builds mixes after all elements whatever their place in the text.
    bool ok = root && addNode(root, exportXmlVersion()) && addNode(root, exportXmlId(file)) &&
              addNode(root, exportXmlSFormat(file->format)) &&
              addNode(root, exportXmlMasterLvl(file)) && addNode(root, exportXmlMasterPan(file)) &&
              addNode(root, exportXmlSong(file));
    if (ok && file->mixes) {
        for (GList *l = file->mixes->order.head; ok && l; l = l->next) {
            const KMix *mix = static_cast<const KMix *>(l->data);
            ok = addNode(root, exportXmlMix(file, mix, mix == file->mixes->defaultMix, &omitted));
        }
    }
    ok = ok && exportXmlElts(file, root, omitted);
    if (!ok) {
        DeleteRecXmlObject(root);
        return nullptr;
    }
    return root;
}

char *exportToCleanXmlDesc(KFile *file)
{
    XmlObject *tree = exportXmlDesc(file, 1);
    if (!tree)
        return nullptr;
    // The text is produced from the tree, which is freed whether or not XmlToString2 gave a
    // result.
    char *text = XmlToString2(nullptr, tree);
    DeleteRecXmlObject(tree);
    return text;
}

// --- Writing the text straight from the project ----------------------------------------------

namespace {

// Writes the description's text form into one buffer as the project is walked: the same bytes as
// the tree of exportXmlDesc written by XmlToString2, without a node, a string or a number
// allocated on the way. Every method returns false where the tree's builder fails.
class DescTextWriter {
public:
    // Writes after the end of out; finish() gives out its final length.
    explicit DescTextWriter(std::string &out) : m_out(out), m_used(out.size()) {}

    // room() grows the string beyond what was written, so the final resize cuts it back to the
    // bytes actually written.
    void finish() { m_out.resize(m_used); }

    // Tag names are literals: their lengths are known where these are expanded, so the tags are
    // copied by plain stores rather than by calls.
    template <size_t N> void open(const char (&tag)[N]) { open(std::string_view(tag, N - 1)); }
    template <size_t N> void close(const char (&tag)[N]) { close(std::string_view(tag, N - 1)); }
    template <size_t N> bool text(const char (&tag)[N], const char *value)
    {
        return text(std::string_view(tag, N - 1), value);
    }
    // Formatting a long long cannot overflow kNumberRoom, so this always returns true. The bool is
    // only there to chain with the other writers.
    template <size_t N> bool integer(const char (&tag)[N], long long value)
    {
        open(tag);
        char *p = room(kNumberRoom);
        m_used += static_cast<size_t>(std::to_chars(p, p + kNumberRoom, value).ptr - p);
        close(tag);
        return true;
    }
    // "%f" in the C locale, as doubleToString writes it.
    template <size_t N> bool real(const char (&tag)[N], double value)
    {
        open(tag);
        char *p = room(kNumberRoom);
        // Fixed notation with six decimals, matching "%f" for any double. The error check returns
        // false if the result would not fit.
        const std::to_chars_result r = std::to_chars(p, p + kNumberRoom, value,
                                                     std::chars_format::fixed, 6);
        if (r.ec != std::errc())
            return false;
        m_used += static_cast<size_t>(r.ptr - p);
        close(tag);
        return true;
    }
    // A text under a tag named at run time (a song key).
    bool text(std::string_view tag, const char *value)
    {
        // A null value fails, as addText does in the tree builder.
        if (!value)
            return false;
        open(tag);
        escape(value);
        close(tag);
        return true;
    }
    // A subtree built by its own writer (the equaliser curve), written as XmlToString2 writes it.
    bool tree(XmlObject *node)
    {
        // The node is consumed whatever happens: it is freed even when it could not be turned into
        // text.
        char *written = node ? XmlToString2(nullptr, node) : nullptr;
        DeleteRecXmlObject(node);
        if (!written)
            return false;
        put(written, std::strlen(written));
        tvr_free(written);
        return true;
    }

private:
    void open(std::string_view tag)
    {
        // Writes "<tag>". For example "NAME" takes 6 bytes.
        char *p = room(tag.size() + 2);
        p[0] = '<';
        std::memcpy(p + 1, tag.data(), tag.size());
        p[tag.size() + 1] = '>';
        m_used += tag.size() + 2;
    }
    void close(std::string_view tag)
    {
        // Writes "</tag>", one byte longer than the matching open.
        char *p = room(tag.size() + 3);
        p[0] = '<';
        p[1] = '/';
        std::memcpy(p + 2, tag.data(), tag.size());
        p[tag.size() + 2] = '>';
        m_used += tag.size() + 3;
    }

    // The longest "%f" of a double: 309 integer digits, sign, point, six decimals.
    static constexpr size_t kNumberRoom = 400;

    // Room for n more bytes after the written ones; the buffer grows geometrically.
    char *room(size_t n)
    {
        // For example, with size 1000, 990 bytes used and 20 needed, the string grows to
        // max(capacity, 2000, 5106) bytes. The pointer returned is valid only until the next call.
        if (m_out.size() - m_used < n)
            m_out.resize(std::max({m_out.capacity(), m_out.size() * 2, m_used + n + 4096}));
        return &m_out[m_used];
    }
    void put(const char *bytes, size_t n)
    {
        std::memcpy(room(n), bytes, n);
        m_used += n;
    }
    // "&", "<" and ">" escaped as the tree's writer escapes them.
    void escape(const char *p)
    {
        for (;;) {
            // Plain runs are copied whole, and each special character is replaced. For example
            // "R&B" becomes "R&amp;B". The loop ends at the string's terminator.
            const size_t run = std::strcspn(p, "&<>");
            put(p, run);
            p += run;
            switch (*p) {
            case '&':
                put("&amp;", 5);
                break;
            case '<':
                put("&lt;", 4);
                break;
            case '>':
                put("&gt;", 4);
                break;
            default:
                return;
            }
            ++p;
        }
    }

    std::string &m_out;
    size_t m_used;
};

using Omitted = std::unordered_set<const KElement *>;

bool writeSFormat(DescTextWriter &w, const KStreamFormat *format)
{
    if (!format)
        return false;
    // The closing tag is written even after a failure. The caller then throws away everything
    // written.
    w.open("SFORMAT");
    const bool ok = (format->code == 0 || w.integer("MFORMAT", format->code)) &&
                    (format->channels < 0 || w.integer("MCHANNELS", format->channels)) &&
                    (format->rate < 0.0 || w.real("MRATE", format->rate)) &&
                    (format->bits < 0 || w.integer("MBITS", format->bits));
    w.close("SFORMAT");
    return ok;
}

bool writeSong(DescTextWriter &w, KFile *file)
{
    w.open("SONG");
    const bool ok = forEachSongField(
        file, [&w](const char *key, const char *value) { return w.text(key, value); });
    // On a failure the SONG tag is left open. appendXmlDescText cuts the output back, so it never
    // escapes.
    if (!ok)
        return false;
    w.close("SONG");
    return true;
}

template <size_t N>
bool writeMixEntry(DescTextWriter &w, const char (&tag)[N], const char *name, double level)
{
    w.open(tag);
    const bool ok = w.text("NAME", name) && w.real("LEVEL", level);
    w.close(tag);
    return ok;
}

// The entries in the order of exportXmlMixElts.
bool writeMixElts(DescTextWriter &w, KFile *file, const KMix *mix, const Omitted *omitted)
{
    // The tags reach the writer as the literals they are: it copies them by their known size.
    return forEachMixEntry(file, mix, omitted,
                           [&w](const auto &tag, const char *name, double level) {
                               // The tag is passed on as a literal, so writeMixEntry's template
                               // picks up its length.
                               return writeMixEntry(w, tag, name, level);
                           });
}

bool writeMix(DescTextWriter &w, KFile *file, const KMix *mix, bool isDefault,
              const Omitted *omitted)
{
    w.open("TOVIX");
    // Same order of children as exportXmlMix, so the two forms give the same bytes.
    bool ok = w.text("DEFAULT", isDefault ? "YES" : "NO") && w.text("NAME", mix->name) &&
              writeMixElts(w, file, mix, omitted);
    if (ok && mix->mastering)
        ok = w.tree(exportXmlEqual(mix->mastering));
    ok = ok && w.real("MASTERLEVEL", mix->masterGain) && w.real("PANO", mix->masterPan);
    w.close("TOVIX");
    return ok;
}

bool writeEltTail(DescTextWriter &w, const KElement *elt)
{
    const KLevels *levels = elt->levels;
    // A missing levels record fails, just as exportXmlLevels returns null for it.
    if (!levels)
        return false;
    w.open("LEVELS");
    const bool ok = w.integer("LMIX", levels->minLevel) && w.integer("LMAX", levels->maxLevel) &&
                    w.integer("LDEF", levels->defaultLevel);
    w.close("LEVELS");
    return ok && w.text("S_VISIBLE", elt->visible ? "YES" : "NO") &&
           w.integer("COLOR", elt->color) && w.real("PANO", elt->pan);
}

bool writeTrack(DescTextWriter &w, const KElement *elt)
{
    const KTrack *track = static_cast<const KTrack *>(elt->data);
    w.open("TRCK");
    bool ok = w.text("NAME", elt->name) && (!elt->comment || w.text("COMMENT", elt->comment)) &&
              w.integer("SIZE", track->length) && w.integer("DATE", track->date);
    if (ok && track->stream >= 0)
        ok = w.integer("STREAM", track->stream);
    else if (ok && track->path)
        ok = w.text("FILE", track->path);
    if (ok && track->format)
        ok = writeSFormat(w, track->format);
    const KPoint *p = track->position;
    // The same test as the tree builder, so both forms leave out the same positions.
    if (ok && positionWritten(p)) {
        w.open("POSITION");
        ok = w.real("POS_X", p->x) && w.real("POS_Y", p->y) && w.real("POS_Z", p->z);
        w.close("POSITION");
    }
    ok = ok && writeEltTail(w, elt);
    w.close("TRCK");
    return ok;
}

bool writeConst(DescTextWriter &w, const KElement *elt, const Omitted &omitted)
{
    const KGroupData *group = static_cast<const KGroupData *>(elt->data);
    // The same kind check as exportXmlConst. Any other kind stops the write.
    if (group->kind != KCONST_GROUP && group->kind != KCONST_IMPLY && group->kind != KCONST_EQUIV) {
        std::fprintf(stderr,
                     "!!! ERROR exportXmlConst : rule \"%s\" of kind %d cannot be written\n",
                     elt->name, group->kind);
        return false;
    }
    w.open("CNST");
    bool ok = w.text("NAME", elt->name) && (!elt->comment || w.text("COMMENT", elt->comment));
    for (GList *l = group->members.head; ok && l; l = l->next) {
        const KElement *member = static_cast<const KElement *>(l->data);
        if (!omitted.count(member))
            ok = w.text("SUB_ELT", member->name);
    }
    if (ok && group->kind == KCONST_IMPLY) {
        ok = w.text("S_CONST", "IMPL") &&
             w.text("S_IMPLY", static_cast<const char *>(group->kindData));
    } else if (ok && group->kind == KCONST_EQUIV) {
        ok = w.text("S_CONST", "EQUIV");
    } else if (ok) {
        const int *bounds = static_cast<const int *>(group->kindData);
        // Same bounds and kind text as exportXmlConst, including the trailing space of "GRP ".
        ok = bounds && w.text("S_CONST", "GRP ") && w.integer("S_MIN", bounds[0]) &&
             w.integer("S_MAX", bounds[1]);
    }
    ok = ok && writeEltTail(w, elt);
    w.close("CNST");
    return ok;
}

bool writeElts(DescTextWriter &w, KFile *file, const Omitted &omitted)
{
    return forEachDescribedElt(
        file, omitted, [&w](const KElement *e) { return writeTrack(w, e); },
        [&w, &omitted](const KElement *e) { return writeConst(w, e, omitted); });
}

} // namespace

// Appends to out instead of replacing it. On any failure, including running out of memory, out
// goes back to its size on entry.
bool appendXmlDescText(KFile *file, int clean, std::string *out)
{
    if (!out || !file || isValid(file) == 0)
        return false;
    if ((clean || !file->fileId) && !TovraGenerateFileId(file))
        return false;
    Omitted omitted;
    if (clean)
        omitted = cleanOmissions(file);
    const size_t start = out->size();
    // About what a track or a rule takes, and a mix entry, so that the buffer rarely grows.
    size_t elements = 0;
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated)
        ++elements;
    const size_t mixes = file->mixes ? file->mixes->order.length : 0;
    try {
        out->reserve(start + 1024 + elements * (300 + 60 * mixes));
        // The writer starts at out's current size, which is start, since reserve does not change
        // the size.
        DescTextWriter w(*out);
        w.open("TOVRA-2.0");
        bool ok = w.real("VERSION", kFormatVersion) && w.text("FKEY", file->fileId) &&
                  writeSFormat(w, file->format) && w.real("MASTERLEVEL", file->masterGain) &&
                  w.real("PANO", file->masterPan) && writeSong(w, file);
        if (ok && file->mixes) {
            for (GList *l = file->mixes->order.head; ok && l; l = l->next) {
                const KMix *mix = static_cast<const KMix *>(l->data);
                ok = writeMix(w, file, mix, mix == file->mixes->defaultMix, &omitted);
            }
        }
        ok = ok && writeElts(w, file, omitted);
        w.close("TOVRA-2.0");
        // finish trims to the written length even on failure, and the resize below then cuts back
        // to start.
        w.finish();
        if (ok)
            return true;
    } catch (const std::bad_alloc &) {
    }
    out->resize(start);
    return false;
}

// --- Public readers ---------------------------------------------------------------------------------

bool extractXmlLevels(const XmlObject *node, int track, KLevels *levels)
{
    if (!named(node, "LEVELS") || !levels)
        return false;
    KLevels_init(levels);
    // Tracks and groups have different level ranges, chosen by the track flag. A value outside the
    // chosen range fails the read.
    const long long low = track ? KLEVEL_MIN : KLEVEL_GROUP_FLOOR;
    const long long high = track ? KLEVEL_MAX : KLEVEL_GROUP_CEIL;
    // Children may come in any order, and absent ones keep the values set by KLevels_init. For a
    // repeated child, the last one counts.
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *c = node->children[i];
        int *field = named(c, "LMIX")   ? &levels->minLevel
                     : named(c, "LMAX") ? &levels->maxLevel
                     : named(c, "LDEF") ? &levels->defaultLevel
                                        : nullptr;
        if (field && !readInt(c, low, high, field))
            return false;
    }
    // Gains are derived from the default level that was read, so the current level and gain both
    // start at the default.
    levels->defaultGain = cBToDouble(levels->defaultLevel);
    levels->level = levels->defaultLevel;
    levels->ownGain = levels->gain = levels->defaultGain;
    return true;
}

bool extractXmlStreamFormat(const XmlObject *node, KStreamFormat *format)
{
    if (!named(node, "SFORMAT") || !format)
        return false;
    // The format is reset first, so any field not given reads as unset.
    KStreamFormat_init(format);
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *c = node->children[i];
        if (named(c, "MFORMAT")) {
            if (!readInt(c, INT_MIN, INT_MAX, &format->code))
                return false;
        } else if (named(c, "MCHANNELS")) {
            // 0 or a negative count means unset.
            if (!readInt(c, INT_MIN, kMaxChannels, &format->channels))
                return false;
            if (format->channels <= 0)
                format->channels = -1;
        } else if (named(c, "MBITS")) {
            if (!readInt(c, INT_MIN, kMaxBits, &format->bits))
                return false;
            if (format->bits <= 0)
                format->bits = -1;
        } else if (named(c, "MRATE")) {
            // A rate of 0 would divide every length by zero: it reads as unset.
            if (!readDouble(c, &format->rate) || format->rate > kMaxRate ||
                (format->rate > 0.0 && format->rate < 1.0))
                return false;
            if (format->rate <= 0.0)
                format->rate = -1.0;
        }
    }
    return true;
}

int ExtractXmlSong(KFile *file, const XmlObject *node)
{
    if (!file || !named(node, "SONG"))
        return -1;
    for (int i = 0; i < node->count; ++i) {
        const XmlObject *c = node->children[i];
        // Every child must have a valid key and a text. The first bad one fails the whole SONG,
        // which readChild turns into a load failure.
        if (!c || !isValidSongKey(c->name) || !c->text || addSong(file, c->name, c->text) != 1)
            return -1;
    }
    return 1;
}

KMix *ExtractXmlMix(KFile *file, const XmlObject *node, int *isDefault)
{
    MixDesc desc;
    // Used outside a full load: the mix is resolved against the project's current elements, and
    // names with no element are skipped with a warning.
    if (!file || !named(node, "TOVIX") || !parseXmlMix(node, &desc))
        return nullptr;
    if (isDefault)
        *isDefault = desc.isDefault;
    return buildMix(file, desc);
}

KMix *ExtractXmlSlct(KFile *file, const XmlObject *node, int *isDefault)
{
    MixDesc desc;
    // Either older tag is accepted. The tag itself decides *isDefault.
    if (!file || !(named(node, "SLCT") || named(node, "SLCT_DEF")) || !parseXmlSlct(node, &desc))
        return nullptr;
    if (isDefault)
        *isDefault = desc.isDefault;
    return buildMix(file, desc);
}

int LoadFromXmlDesc(KFile *file, const char *text)
{
    // The reason is cleared first, so after a successful load getXmlDescErrorReason gives an empty
    // text.
    lastRefusal.clear();
    if (!file || !text) {
        lastRefusal = "no project or no text";
        return TVR_ERR_PARAM;
    }
    XmlObject *root = XmlParserFromString(text);
    if (!root) {
        report(KDESC_ERR_UNREADABLE, "the text is not a well-formed tag tree");
        return KDESC_ERR_UNREADABLE;
    }
    // The tree is freed after the load. Nothing kept by the project points into it, since mix
    // curves are read from it during buildMix.
    const int result = LoadFromXmlTree(file, root);
    DeleteRecXmlObject(root);
    return result;
}

int LoadFromXmlTree(KFile *file, const XmlObject *root)
{
    lastRefusal.clear();
    if (!file || !root) {
        lastRefusal = "no project or no description";
        return TVR_ERR_PARAM;
    }
    // Everything is read into a scratch project, so a failed load leaves the caller's project as
    // it was.
    KFile *work = newZark(nullptr, kFormatVersion);
    int result = work ? loadTree(work, root) : TVR_ERR_MEMORY;
    if (result == 1) {
        // The loaded contents move into the caller's project, which keeps its name; the old
        // contents leave with the scratch record. Nothing in the graph points at the record.
        std::swap(*file, *work);
        // Swapping the names back keeps the caller's project under its own name.
        std::swap(file->name, work->name);
    }
    // Frees either the failed scratch project or, after a success, the caller's old contents.
    _freeZark(work);
    return result;
}

const char *getXmlDescErrorReason(void)
{
    // Valid until the next load on the same thread, since the text belongs to a thread_local
    // string.
    return lastRefusal.c_str();
}

const char *getStrXmlDescError(int code)
{
    if (code == 1)
        return "No error.";
    if (code == KDESC_ERR_UNREADABLE)
        return "The project description cannot be read.";
    if (code == KDESC_ERR_VERSION)
        return "The project description has no version, or one this program cannot read.";
    // This test comes before the switch, so any code at or below KDESC_ERR_CHILD reads as an
    // invalid element, whatever the child's index.
    if (code <= KDESC_ERR_CHILD)
        return "The project description holds an invalid element.";
    switch (code) {
    case -1:
        return "The groups and rules of the project description cannot be linked.";
    case -2:
        return "The mix laws of the project description cannot be applied.";
    case TVR_ERR_MIX_CORRUPTED:
    case TVR_ERR_MIX_MANAGER:
        return "The stored mixes of the project description are corrupted.";
    case TVR_ERR_BAD_TRACKS:
        return "Tracks without audio cannot be removed from the project.";
    case TVR_ERR_MEMORY:
        return "Not enough memory to load the project description.";
    case TVR_ERR_PARAM:
        return "Bad parameters.";
    default:
        return "The project description cannot be loaded.";
    }
}
