// The older tag-text project format. The writer builds the whole text in memory and saves it
// through KSafeFile; the readers walk the file tag by tag with readUntil.
#include "KZarkOld.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KLevels.h"
#include "KSafeFile.h"
#include "KZarkXml.h"
#include "XmlObject.h"
#include "tvr_utils.h"

namespace {

// An FKEY section is accepted only when its decoded text has exactly this many characters; any
// other length makes loadDescId fail with ERR_FKEY.
constexpr size_t kFileIdLength = 128;
// Largest plain description file read whole.
constexpr long kMaxDescriptionBytes = 256L * 1024 * 1024;

// Load error codes that are passed to setZarkError, not the TVR result codes. Some share a number
// with a TVR code (ERR_VERSION and TVR_ERR_MEMORY are both -102), so a reader of getZarkError must
// not mix the two tables.
enum {
    ERR_NULL_PATH = -301,
    ERR_OPEN = -302,
    ERR_VERSION = -102,
    ERR_INCORRECT = -201,
    ERR_FMT = -203,
    ERR_SONG = -204,
    ERR_CNST = -206,
    ERR_FKEY = -207,
    ERR_MIXLAW = -208,
    ERR_NCHANNELS = -209
};

// Deleter for FilePtr. unique_ptr calls it only for a non-null stream, so every return path of the
// readers closes the file exactly once.
struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Opens a regular file for reading; null otherwise (a FIFO or a device would block or not end).
FILE *openRegular(const char *path)
{
    struct stat info;
    // A null path, a failed stat or anything other than a regular file gives null before fopen is
    // tried.
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return std::fopen(path, "rb");
}

// Moves a tvr-allocated text into a std::string and releases the original, so callers need not
// free it on each later exit. The text must not be null: callers check readUntil's result first.
std::string takeString(char *text)
{
    std::string out = text;
    tvr_free(text);
    return out;
}

// --- Writing --------------------------------------------------------------------------------------

// "<name>text</name>" with the text escaped as the tag-tree writer does. False when the escaped
// text is longer than the reader takes: a file holding it would not open again.
bool appendElement(std::string &out, const char *name, const char *text)
{
    // The text is escaped by building a one-node tree and serialising it, so it matches what the
    // tag-tree writer produces. The node is deleted whether or not serialisation succeeded.
    XmlObject *node = CreateXmlObject(name, text);
    char *written = node ? XmlToString2(nullptr, node) : nullptr;
    DeleteXmlObject(node);
    if (!written)
        return false;
    std::string element = takeString(written);
    // The markup around the text is "<name>" plus "</name>", which is (len+2)+(len+3) bytes. For
    // "NAME" that is 2*4+5 = 13, so element.size() - tags is the length of the escaped text alone.
    const size_t tags = 2 * std::strlen(name) + 5;
    if (element.size() > tags + TVR_READ_UNTIL_MAX) {
        std::fprintf(stderr,
                     "!!! ERROR appendElement : the text of %s is %zu bytes, more than the %d "
                     "the reader takes\n",
                     name, element.size() - tags, TVR_READ_UNTIL_MAX);
        return false;
    }
    out += element;
    return true;
}

// Opening and closing tag texts. readSection and skipSection build the end tags they search for
// with the same helpers.
std::string createBeginFlag(const std::string &name)
{
    return "<" + name + ">";
}

std::string createEndFlag(const std::string &name)
{
    return "</" + name + ">";
}

// Returns -1 for a null root and appends nothing. Otherwise it adds the opening tag and a newline
// and returns 1.
int TovraWriteBeginFlag(std::string &out, const char *root)
{
    if (!root)
        return -1;
    out += createBeginFlag(root) + "\n";
    return 1;
}

int TovraWriteEndFlag(std::string &out, const char *root)
{
    if (!root)
        return -1;
    out += "\n" + createEndFlag(root);
    return 1;
}

void TovraWriteVersion(std::string &out)
{
    // The version is fixed. loadDPZark parses it back with tvr_parseDouble and refuses it when
    // oLVersIsOk is negative.
    out += "<VERSION>2.000</VERSION>\n\n";
}

bool writeSongInfo(std::string &out, const char *key, const char *value)
{
    // The key must be valid as a tag name. loadDescSong applies the same isValidSongKey test, so
    // every key written here reads back.
    return isValidSongKey(key) && appendElement(out, key, value);
}

bool TovraWriteSongInfo(std::string &out, KFile *file)
{
    out += "<SONG>";
    // Keys are written in songKeys order. The first key that cannot be written stops the loop and
    // leaves `out` half built; the caller then discards the whole text.
    for (GList *l = file->songKeys.head; l; l = l->next) {
        const char *key = static_cast<const char *>(l->data);
        if (!writeSongInfo(out, key, giveSongField(file, key))) {
            std::fprintf(stderr,
                         "!!! ERROR TovraWriteSongInfo : song key \"%s\" cannot be written\n",
                         key ? key : "");
            return false;
        }
    }
    out += "</SONG>\n";
    return true;
}

bool TovraWriteSamples(std::string &out, const KElement *elt)
{
    const KTrack *track = static_cast<const KTrack *>(elt->data);
    char size[32];
    // Right-aligned in ten columns: a length of 4096 becomes six spaces followed by "4096".
    std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(track->length));
    out += "<TRCK>";
    // FILE is written only when the track has a path. The && chain stops at the first failed
    // element, but the closing tag is still appended. A false result makes the caller drop the
    // text.
    bool ok = (!track->path || appendElement(out, "FILE", track->path)) &&
              appendElement(out, "NAME", elt->name) && appendElement(out, "SIZE", size);
    out += "</TRCK>";
    return ok;
}

// One track: left out of the distributable form when it belongs to no group.
bool oWEForeach(std::string &out, const KElement *elt, bool distributable)
{
    // Elements that are not tracks, and tracks without data, write nothing and count as success.
    if (elt->type != KELT_TRACK || !elt->data)
        return true;
    // The distributable form leaves out a track that has no parent group.
    if (distributable && elt->parents.length == 0)
        return true;
    return TovraWriteSamples(out, elt);
}

bool TovraWriteElts(std::string &out, KFile *file, bool distributable)
{
    // Elements are walked in creation order through nextCreated, so tracks appear in the order
    // they were created. The first failure ends the walk.
    for (const KElement *e = file->firstCreated; e; e = e->nextCreated)
        if (!oWEForeach(out, e, distributable))
            return false;
    return true;
}

// Returns -1 for no project, -2 when the project has no ID and -3 when the escaped ID is too long
// for the reader.
int TovraWriteID(std::string &out, KFile *file)
{
    if (!file)
        return -1;
    if (!file->fileId)
        return -2;
    out += "\n";
    return appendElement(out, "FKEY", file->fileId) ? 1 : -3;
}

// --- Reading ---------------------------------------------------------------------------------------

// The next tag's name: skips to "<" and reads up to ">". False at the end or on a too long text.
bool nextTag(FILE *file, std::string *tag)
{
    // Whatever comes before "<" is discarded. The name is everything up to ">", so an end tag
    // keeps its slash ("</SONG>" gives "/SONG") and a declaration keeps its "?" and attributes.
    char *skipped = readUntil(file, "<");
    if (!skipped)
        return false;
    tvr_free(skipped);
    char *name = readUntil(file, ">");
    if (!name)
        return false;
    *tag = takeString(name);
    return true;
}

// The text up to "</tag>", entities decoded. False when it is missing, too long or holds tags.
bool readSection(FILE *file, const std::string &tag, std::string *value)
{
    // The raw text is read up to the end tag and wrapped in a dummy element, so the parser decodes
    // entities. A value containing child tags (count != 0) is refused, and so is one for which the
    // parser gives no text.
    std::string end = createEndFlag(tag);
    char *raw = readUntil(file, end.c_str());
    if (!raw)
        return false;
    // The tag-tree parser decodes the text exactly as it decodes descriptions.
    std::string wrapped = "<v>" + takeString(raw) + "</v>";
    XmlObject *node = XmlParserFromString(wrapped.c_str());
    bool ok = node && node->count == 0 && node->text;
    if (ok)
        *value = node->text;
    DeleteRecXmlObject(node);
    return ok;
}

// Skips everything up to the end tag of `tag`, tag by tag.
bool skipSection(FILE *file, const std::string &tag)
{
    // Matches tag names only: the first "</tag>" met ends the skip, even when a same-named section
    // is nested inside.
    const std::string end = "/" + tag;
    std::string next;
    while (nextTag(file, &next))
        if (next == end)
            return true;
    return false;
}

// Parses a whole decimal text. Leading whitespace (through strtoll) and trailing whitespace are
// accepted, so " 12\n" gives 12, while "12a", "" and out-of-range values are refused. errno is
// cleared first so that ERANGE can be detected. The range check happens before the narrowing cast.
bool parseInt(const std::string &text, long long min, long long max, int *out)
{
    errno = 0;
    char *end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < min || value > max)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    if (*end)
        return false;
    *out = static_cast<int>(value);
    return true;
}

// The section's content is ignored. The only requirement is that its end tag is found.
int loadDescFmt(FILE *file)
{
    std::fprintf(
        stderr,
        "!!! Warning : int loadDescFmt (KFile* file, FILE* dFile) is not implemented !!!\n");
    return skipSection(file, "FMT") ? 1 : ERR_FMT;
}

// Each tag until "/SONG" must be a valid song key whose text reads and which addSong accepts with
// 1. Reaching end of file before "/SONG" also gives ERR_SONG.
int loadDescSong(KFile *project, FILE *file)
{
    std::string tag, value;
    while (nextTag(file, &tag)) {
        if (tag == "/SONG")
            return 1;
        if (!isValidSongKey(tag.c_str()) || !readSection(file, tag, &value) ||
            addSong(project, tag.c_str(), value.c_str()) != 1)
            return ERR_SONG;
    }
    return ERR_SONG;
}

// The copy is made before the old ID is freed, so a failed copy leaves the project's previous ID
// in place.
int loadDescId(KFile *project, FILE *file)
{
    std::string id;
    if (!readSection(file, "FKEY", &id) || id.size() != kFileIdLength)
        return ERR_FKEY;
    char *copy = _tvr_strcpy(id.c_str());
    if (!copy)
        return ERR_FKEY;
    tvr_free(project->fileId);
    project->fileId = copy;
    return 1;
}

// Fields may come in any order, and a repeated field overwrites the earlier one. Unknown tags are
// skipped with a warning. A missing NAME or S_CONST refuses the whole rule.
int loadDescConst(KFile *project, KPendingElts *pending, FILE *file)
{
    std::string tag, value, name, kind, implying;
    bool hasName = false, hasKind = false, hasImplying = false;
    int min = -1, max = -1, visible = 1;
    std::vector<std::string> members;
    for (;;) {
        if (!nextTag(file, &tag))
            return ERR_CNST;
        if (tag == "/CNST")
            break;
        const bool known = tag == "NAME" || tag == "S_CONST" || tag == "S_VISIBLE" ||
                           tag == "SUB_ELT" || tag == "S_MIN" || tag == "S_MAX" || tag == "S_IMPLY";
        if (!known) {
            std::fprintf(stderr, "!!! Warning loadDescConst : Unknowns datas (%s) !!!\n",
                         tag.c_str());
            if (!skipSection(file, tag))
                return ERR_CNST;
            continue;
        }
        if (!readSection(file, tag, &value))
            return ERR_CNST;
        if (tag == "NAME") {
            name = value;
            hasName = true;
        } else if (tag == "S_CONST") {
            kind = value;
            hasKind = true;
        } else if (tag == "S_VISIBLE") {
            // Only a value starting with N or n hides the rule. An empty value reads as '\0' and
            // stays visible.
            visible = !(value[0] == 'N' || value[0] == 'n');
        } else if (tag == "SUB_ELT") {
            if (value.empty())
                return ERR_CNST;
            members.push_back(value);
        } else if (tag == "S_IMPLY") {
            implying = value;
            hasImplying = true;
        } else if (!parseInt(value, -1, INT_MAX, tag == "S_MIN" ? &min : &max)) {
            return ERR_CNST;
        }
    }
    if (!hasName || !hasKind)
        return ERR_CNST;
    // desc holds pointers into these locals (name, kind, implying, members). They stay valid only
    // for the duration of the makeTmpConst call.
    std::vector<const char *> memberNames;
    for (const std::string &m : members)
        memberNames.push_back(m.c_str());
    KConstDesc desc{};
    desc.name = name.c_str();
    desc.kindText = kind.c_str();
    desc.min = min; // absent: 0
    desc.max = max; // absent: the member count
    desc.implying = hasImplying ? implying.c_str() : nullptr;
    desc.members = memberNames.data();
    desc.memberCount = static_cast<int>(memberNames.size());
    desc.visible = visible;
    return makeTmpConst(project, pending, &desc) == 1 ? 1 : ERR_CNST;
}

// Levels start as KLEVEL_UNCHANGED and the coefficient starts at 1.0 until their tags are read.
// Without M_TYPE the law stays KMIXLAW_NONE, and an M_ELT that is empty or absent refuses the
// section.
int loadDescMixlaw(KPendingElts *pending, FILE *file)
{
    std::string tag, value, element;
    int law = KMIXLAW_NONE;
    int levels[3] = {KLEVEL_UNCHANGED, KLEVEL_UNCHANGED, KLEVEL_UNCHANGED}; // default, min, max
    double coefficient = 1.0;
    for (;;) {
        if (!nextTag(file, &tag))
            return ERR_MIXLAW;
        if (tag == "/MIXLAW")
            break;
        const char *const fields[] = {"M_DEFAULT", "M_MIN", "M_MAX"};
        int field = -1;
        // Maps a level tag to its slot: M_DEFAULT goes to 0, M_MIN to 1 and M_MAX to 2.
        for (int i = 0; i < 3; ++i)
            if (tag == fields[i])
                field = i;
        const bool known = field >= 0 || tag == "M_TYPE" || tag == "M_ELT" || tag == "M_UPCOEF";
        if (!known) {
            std::fprintf(stderr, "!!! Warning loadDescMixlaw : loadDescConst datas (%s) !!!\n",
                         tag.c_str());
            if (!skipSection(file, tag))
                return ERR_MIXLAW;
            continue;
        }
        if (!readSection(file, tag, &value))
            return ERR_MIXLAW;
        if (field >= 0) {
            if (!parseInt(value, INT_MIN, INT_MAX, &levels[field]))
                return ERR_MIXLAW;
        } else if (tag == "M_ELT") {
            element = value;
        } else if (tag == "M_UPCOEF") {
            if (!tvr_parseDouble(value.c_str(), &coefficient))
                return ERR_MIXLAW;
        } else if (value == "M_EQUIV") {
            law = KMIXLAW_EQUIV;
        } else if (value == "M_BALANCE") {
            law = KMIXLAW_BALANCE;
        } else if (value == "M_UPPER") {
            law = KMIXLAW_UPCOEF;
        } else {
            return ERR_MIXLAW;
        }
    }
    if (element.empty())
        return ERR_MIXLAW;
    return KPendingElts_addMixLaw(pending, element.c_str(), law, coefficient, levels[0], levels[1],
                                  levels[2]) == 1
               ? 1
               : ERR_MIXLAW;
}

// The value must be at most 256. Zero or a negative value becomes -1 (unset), so "0" is stored as
// -1, "2" as 2, and "300" is refused.
int loadDescNChannels(KFile *project, FILE *file)
{
    std::string value;
    int channels;
    if (!readSection(file, "NCHANNELS", &value) || !parseInt(value, INT_MIN, 256, &channels))
        return ERR_NCHANNELS;
    project->format->channels = channels > 0 ? channels : -1;
    return 1;
}

// Reads the sections after VERSION up to the root's end tag; 1 or a load error code.
int readSections(KFile *project, KPendingElts *pending, FILE *file, const std::string &root,
                 const char *path, bool *hasId)
{
    // The loop ends at "/root". The first section that does not return 1 ends the read, and its
    // own code goes back unchanged so loadDPZark reports that section's error.
    const std::string end = "/" + root;
    std::string tag;
    for (;;) {
        // Running out of tags before the root's end tag means the text is cut off.
        if (!nextTag(file, &tag))
            return ERR_INCORRECT;
        int result = 1;
        if (tag == end)
            return 1;
        if (tag == "FMT") {
            result = loadDescFmt(file);
        } else if (tag == "SONG") {
            result = loadDescSong(project, file);
        } else if (tag == "FKEY") {
            result = loadDescId(project, file);
            *hasId = result == 1;
        } else if (tag == "CNST") {
            result = loadDescConst(project, pending, file);
        } else if (tag == "MIXLAW") {
            result = loadDescMixlaw(pending, file);
        } else if (tag == "NCHANNELS") {
            result = loadDescNChannels(project, file);
        } else {
            std::fprintf(stderr, "!!! Warning loadDPZark : unknown section (%s) in file %s !!!\n",
                         tag.c_str(), path);
            result = skipSection(file, tag) ? 1 : ERR_INCORRECT;
        }
        if (result != 1)
            return result;
    }
}

} // namespace

// The whole text is built in memory and written with one fwrite. A null track, a track without an
// element or a name that cannot be written returns -1 before anything reaches the stream. Mixes
// follow mixes->order.
int saveDescSlct(KFile *file, FILE *dFile)
{
    if (!file || !file->mixes || !dFile)
        return -1;
    std::string out;
    for (GList *l = file->mixes->order.head; l; l = l->next) {
        const KMix *mix = static_cast<const KMix *>(l->data);
        const char *tag = mix == file->mixes->defaultMix ? "SLCT_DEF" : "SLCT";
        out += createBeginFlag(tag);
        if (!appendElement(out, "NAME", mix->name))
            return -1;
        for (GSList *t = mix->tracks; t; t = t->next) {
            const KTrack *track = static_cast<const KTrack *>(t->data);
            out += createBeginFlag("S_TRACK");
            if (!track || !track->elt || !appendElement(out, "NAME", track->elt->name))
                return -1;
            out += createEndFlag("S_TRACK");
        }
        out += createEndFlag(tag) + "\n";
    }
    return std::fwrite(out.data(), 1, out.size(), dFile) == out.size() ? 1 : -1;
}

int saveDescMixConfig(KFile *, FILE *)
{
    std::fprintf(stderr, "!!! WARNING : int saveDescMixConfig (KFile* file, FILE* dFile) is not "
                         "implemented.\n");
    return 0;
}

int TovraWriteSlctCnst(KFile *, FILE *)
{
    std::fprintf(stderr, "!!! WARNING : int TovraWriteSlctCnst (KFile* file, FILE* dFile) is not "
                         "implemented.\n");
    return 0;
}

int loadDescMixConfig(KFile *, FILE *)
{
    std::fprintf(stderr, "!!! WARNING : int loadDescMixConfig (KFile* file, FILE* dFile) is not "
                         "implemented.\n");
    return 0;
}

// Order of the text: root tag, VERSION, SONG, tracks, then FKEY for the distributable form, then
// the end tag. Everything is built before the target is opened, so a failure up to that point
// leaves the file on disk untouched.
int TovraWriteGenDatas(KFile *file, const char *path, int distributable)
{
    if (!file || !path)
        return -2;
    // Groups and rules are checked before any text is built.
    if (file->groupCount > 0) {
        std::fprintf(stderr, "!!! ERROR TovraWriteGenDatas : groups and rules cannot be written\n");
        return -1;
    }
    const char *root = distributable ? "TOVRA" : "TVS_PROJECT";
    std::string out;
    bool ok = TovraWriteBeginFlag(out, root) == 1;
    TovraWriteVersion(out);
    ok = ok && TovraWriteSongInfo(out, file) && TovraWriteElts(out, file, distributable != 0);
    // The distributable form gets a newly generated ID on each save, before FKEY is written.
    if (ok && distributable)
        ok = TovraGenerateFileId(file) && TovraWriteID(out, file) == 1;
    if (!ok || TovraWriteEndFlag(out, root) != 1)
        return -1;
    KSafeFile *target = KSafeFile_open(path);
    if (!target) {
        std::fprintf(stderr, "!!! ERROR TovraWriteGenDatas : cannot create \"%s\" (%s)\n", path,
                     std::strerror(errno));
        return -3;
    }
    const bool written = KSafeFile_write(target, out.data(), out.size());
    // The cause is read before discard, because KSafeFile_discard releases the target. After a
    // commit failure, errno is reported instead.
    const int cause = written ? 0 : KSafeFile_error(target);
    if (!written)
        KSafeFile_discard(&target);
    // Because of short-circuiting, commit is reached only when the write succeeded, never on a
    // discarded target.
    if (!written || KSafeFile_commit(&target) != 1) {
        std::fprintf(stderr, "!!! ERROR TovraWriteGenDatas : cannot write \"%s\" (%s)\n", path,
                     std::strerror(written ? errno : cause));
        return -1;
    }
    return 1;
}

// Anything before "<root>" and between it and "<VERSION>" is ignored. The version is checked
// before a project exists. Sections are then read into the project and the pending list, and
// updateElt links them: -2 maps to ERR_MIXLAW, any other result except 1 maps to ERR_CNST.
KFile *loadDPZark(const char *path, const char *root)
{
    if (!path || !root) {
        setZarkError(ERR_NULL_PATH);
        return nullptr;
    }
    FilePtr file(openRegular(path));
    if (!file) {
        std::fprintf(stderr, "!!! ERROR loadDPZark : cannot open file \"%s\"\n", path);
        setZarkError(ERR_OPEN);
        return nullptr;
    }
    // Reports the file and code, stores the code with setZarkError and returns null, so each
    // failure exit is a single line.
    auto failed = [path](int code) -> KFile * {
        std::fprintf(stderr, "!!! ERROR loadDPZark : file \"%s\" is incorrect (%d)\n", path, code);
        setZarkError(code);
        return nullptr;
    };
    const std::string begin = createBeginFlag(root);
    char *skipped = readUntil(file.get(), begin.c_str());
    if (!skipped)
        return failed(ERR_INCORRECT);
    tvr_free(skipped);
    skipped = readUntil(file.get(), "<VERSION>");
    std::string text;
    if (!skipped)
        return failed(ERR_INCORRECT);
    tvr_free(skipped);
    double version;
    if (!readSection(file.get(), "VERSION", &text) || !tvr_parseDouble(text.c_str(), &version))
        return failed(ERR_INCORRECT);
    if (oLVersIsOk(version) < 0)
        return failed(ERR_VERSION);
    KFile *project = newZark(path, version);
    KPendingElts *pending = KPendingElts_new();
    // If either allocation fails, both are released.
    if (!project || !pending) {
        _freeZark(project);
        KPendingElts_delete(&pending);
        return failed(ERR_INCORRECT);
    }
    bool hasId = false;
    int result = readSections(project, pending, file.get(), root, path, &hasId);
    if (result == 1) {
        int links = updateElt(project, pending);
        result = links == 1 ? 1 : (links == -2 ? ERR_MIXLAW : ERR_CNST);
    }
    // An older file without an ID gets one in memory; the file itself is left as it is.
    if (result == 1 && !hasId && std::strcmp(root, "ZARK") == 0 && !TovraGenerateFileId(project))
        result = ERR_FKEY;
    // The pending list is released after linking, on success and failure alike.
    KPendingElts_delete(&pending);
    if (result != 1) {
        _freeZark(project);
        return failed(result);
    }
    // Success clears the load error code, so a code left by an earlier load does not remain.
    setZarkError(0);
    return project;
}

// Declarations starting with "?" are passed over. The root must be ZARK or TOVRA, and the first
// SONG section is the only one read. Reaching the root's end first, or running out of text, gives
// -53.
int loadMediaInfo(KFile *project, const char *path)
{
    if (!project)
        return TVR_ERR_PARAM;
    FilePtr file(openRegular(path));
    if (!file)
        return -51;
    std::string tag;
    do {
        if (!nextTag(file.get(), &tag))
            return -52;
    } while (!tag.empty() && tag[0] == '?'); // an XML declaration
    if (tag != "ZARK" && tag != "TOVRA")
        return -52;
    const std::string end = "/" + tag;
    for (;;) {
        std::string section;
        if (!nextTag(file.get(), &section) || section == end)
            return -53;
        if (section == "SONG")
            return loadDescSong(project, file.get()) == 1 ? 1 : -1;
        // A tag starting with "/" is an end tag met during the scan. It is passed over instead of
        // being skipped to.
        if (section[0] != '/' && !skipSection(file.get(), section))
            return -53;
    }
}

// count is set to -1 first, so every early return reports failure. The project is temporary, named
// null, with version 2.0.
char **GetMediaInfoFromPath(const char *path, int *count)
{
    if (count)
        *count = -1;
    KFile *project = newZark(nullptr, 2.0);
    if (!project)
        return nullptr;
    int tags = 0;
    char **infos = nullptr;
    bool ok = loadMediaInfo(project, path) == 1;
    if (ok) {
        // Copies: the temporary project and its strings go away here.
        const char **fields = giveCompleteSongInfos(project, &tags);
        if (tags > 0) {
            infos = static_cast<char **>(tvr_calloc(static_cast<size_t>(tags), sizeof(char *)));
            // Once a copy fails, ok is false and the remaining entries are not copied; calloc left
            // them null.
            for (int i = 0; infos && i < tags; ++i)
                ok = ok && (infos[i] = _tvr_strcpy(fields[i])) != nullptr;
        }
        tvr_free(fields);
        // On failure the partial copies are released, and the result is null with count -1.
        if (!ok || (tags > 0 && !infos)) {
            freeMediaInfo(infos, tags);
            infos = nullptr;
            ok = false;
        }
    }
    _freeZark(project);
    if (count)
        *count = ok ? tags : -1;
    return infos;
}

// count must be the value GetMediaInfoFromPath returned with infos. A null array does nothing.
void freeMediaInfo(char **infos, int count)
{
    if (!infos)
        return;
    for (int i = 0; i < count; ++i)
        tvr_free(infos[i]);
    tvr_free(infos);
}

// The file is read whole into memory. A negative size, a size over 256 MiB or a short read gives
// null with a message, and an oversized file is refused before any allocation.
KFile *loadDTovraFile(const char *path)
{
    FilePtr file(openRegular(path));
    if (!file) {
        std::fprintf(stderr, "Cannot open file '%s' !\n", path ? path : "");
        return nullptr;
    }
    long size = fileSize(file.get());
    std::string text;
    size_t read = 0;
    if (size >= 0 && size <= kMaxDescriptionBytes) {
        text.resize(static_cast<size_t>(size));
        read = std::fread(&text[0], 1, text.size(), file.get());
    }
    if (size < 0 || size > kMaxDescriptionBytes || read != static_cast<size_t>(size)) {
        std::fprintf(stderr, "Cannot read file '%s' (err=%ld / size=%ld)!\n", path,
                     static_cast<long>(read), size);
        return nullptr;
    }
    KFile *project = newZark(path, 2.0);
    // The project is named by the path with version 2.0. Any result from LoadFromXmlDesc other
    // than 1 frees the project and returns null.
    if (project && LoadFromXmlDesc(project, text.c_str()) != 1) {
        _freeZark(project);
        project = nullptr;
    }
    return project;
}
