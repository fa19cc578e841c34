// Value types of the engine interface: result and load-error texts, audio format names, the
// stream format record, the progress record and the library's version checks.
#include "KTypes.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tvr_utils.h"

// --- Result codes ------------------------------------------------------------------------------

const char *getStrTvrError(int code)
{
    // Maps each TVR_* result code to a fixed text. Any code outside the listed ones, including
    // codes from other error spaces, gives the "Unknown error" text rather than null.
    switch (code) {
    case TVR_OK:
        return "Error : No error";
    case TVR_ERR_PARAM:
        return "Error : Bad parameters";
    case TVR_ERR_MEMORY:
        return "Error : Memory error";
    case TVR_ERR_NOT_FOUND:
        return "Error : Element not found";
    case TVR_ERR_MIX_CORRUPTED:
        return "Error : Mix is corrupted";
    case TVR_ERR_MIX_MANAGER:
        return "Error : Error in MixManager";
    case TVR_ERR_ELT_TABLE:
        return "Error : Error in element hash table";
    case TVR_ERR_ELT_ORGANISATION:
        return "Error : Error in element organization";
    case TVR_ERR_SOUND_LIB:
        return "Error : Error in SDL library";
    case TVR_ERR_FORMAT:
        return "Error : Audio format not supported";
    case TVR_ERR_BAD_TRACKS:
        return "Error : Cannot remove bad tracks";
    default:
        return "Error : Unknown error";
    }
}

namespace {
// Holds the last load error code for the whole process: it is shared by every thread and every
// file, not kept per file.
std::atomic<int> g_zarkError{0};
// Set by k_TovraLibIniatilization and read by k_libIsInit.
std::atomic<bool> g_libInit{false};
// Makes the random seeding in k_TovraLibIniatilization run once, however many times or threads
// call it.
std::once_flag g_seedOnce;
} // namespace

int getZarkError(void)
{
    return g_zarkError.load();
}

// Returns its argument so that a loader can store the code and return it in a single statement.
int setZarkError(int code)
{
    g_zarkError.store(code);
    return code;
}

const char *getStrZarkError(void)
{
    // Reads the shared code once. Positive codes are given as warnings and negative ones as
    // errors, and 0 gives "Unknown error.".
    switch (g_zarkError.load()) {
    case 0:
        return "Unknown error.";
    case 101:
        return "Warning : Your player is old. Please update it.";
    case 103:
        return "Warning : This Zark file is old. Some parameters may be not available.";
    case -102:
        return "ERROR : Your player is too old. You must update it.";
    case -104:
        return "ERROR : This Zark file is too old. Canno't associate configuration.";
    case -201:
        return "ERROR : Incorrect file.";
    case -202:
        return "ERROR : Incorrect selection chunk.";
    case -203:
        return "ERROR : Incorrect fmt chunk.";
    case -204:
        return "ERROR : Incorrect song chunk.";
    case -205:
        return "ERROR : Incorrect track chunk.";
    case -206:
        return "ERROR : Incorrect constraint chunk.";
    case -207:
        return "ERROR : Incorrect id chunk.";
    case -208:
        return "ERROR : Incorrect mixlaw chunk.";
    case -301:
        return "ERROR : Incorrect parameters.";
    case -302:
        return "ERROR : Cannot open file.";
    default:
        return "ERROR : undefined error.";
    }
}

// --- Audio format codes ------------------------------------------------------------------------

namespace {

// One major container type: its code in the major bits, an optional short name (null when none
// exists) and a display name.
struct MajorFormat {
    int major;
    const char *smallName;
    const char *name;
};

// Looked up by exact match on the major bits. A major value missing from this list yields no
// entry, so the callers fall back to their defaults.
const MajorFormat kMajorFormats[] = {
    {0x10000, "WAV", "WAVE"},
    {0x20000, "AIFF", "AIFF"},
    {0x30000, "AU", "AU"},
    {0x40000, nullptr, "RAW PCM data"},
    {0x50000, nullptr, "Ensoniq PARIS file"},
    {0x60000, nullptr, "Amiga IFF / SVX8 / SV16"},
    {0x70000, nullptr, "Sphere NIST"},
    {0x80000, nullptr, "VOC files"},
    {0xa0000, nullptr, "Berkeley/IRCAM/CARL"},
    {0xb0000, nullptr, "Sonic Foundry's 64 bit RIFF/WAV"},
    {0xc0000, nullptr, "Matlab (tm) V4.2 / GNU Octave 2.0"},
    {0xd0000, nullptr, "Matlab (tm) V5.0 / GNU Octave 2.1"},
    {0xe0000, nullptr, "Portable Voice"},
    {0xf0000, nullptr, "Fasttracker 2 Extended Instrument"},
    {0x100000, nullptr, "HMM Tool Kit"},
    {0x110000, nullptr, "Midi Sample Dump Standard"},
    {0x120000, nullptr, "Audio Visual Research"},
    {0x130000, nullptr, "MS WAVE with WAVEFORMATEX"},
    {0x160000, nullptr, "Sound Designer 2"},
    {0x170000, "FLAC", "FLAC lossless file"},
    {0x180000, "CAF", "CAF"},
    {KAUDIOFMT_VORBIS, "OGG", "Vorbis"},
    {KAUDIOFMT_MPEG, "MP3", "MPEG"},
};

// An encoding sub-code with its display name and bits per sample. A bits value of -1 means the
// encoding has no single fixed width.
struct Encoding {
    int value;
    const char *name;
    int bits;
};

const Encoding kEncodings[] = {
    {1, "Signed 8 bits", 8},
    {2, "Signed 16 bits", 16},
    {3, "Signed 24 bits", 24},
    {4, "Signed 32 bits", 32},
    {5, "Unsigned 8 bits", 8},
    {6, "32 bits float", 32},
    {7, "64 bit float", 64},
    {16, "U-Law encoded", 8},
    {17, "A-Law encoded", 8},
    {18, "IMA ADPCM", 4},
    {19, "Microsoft ADPCM", 4},
    {32, "GSM 6.10 encoding", 8},
    {33, "OKI / Dialogix ADPCM", -1},
    {48, "32kbs G721 ADPCM encoding", 32},
    {49, "24kbs G723 ADPCM encoding", 24},
    {50, "40kbs G723 ADPCM encoding", 40},
    {64, "12 bits Delta Width Variable Word encoding", 12},
    {65, "16 bits Delta Width Variable Word encoding", 16},
    {66, "24 bits Delta Width Variable Word encoding", 24},
    {67, "N bits Delta Width Variable Word encoding", -1},
    {80, "8 bits differential PCM", 8},
    {81, "16 bits differential PCM", 16},
};

// Indexed by vorbisQualityIndex, so entry 0 is quality -1 and entry 11 is quality 10. The count of
// 12 must match the bound used there.
const char *const kQualityNames[] = {"Quality -1", "Quality 0", "Quality 1", "Quality 2",
                                     "Quality 3",  "Quality 4", "Quality 5", "Quality 6",
                                     "Quality 7",  "Quality 8", "Quality 9", "Quality 10"};

const MajorFormat *findMajor(int code)
{
    // Only the major bits are compared, so the sub-type and endian bits of a full code do not
    // affect the lookup.
    int major = code & KAUDIOFMT_MAJOR_MASK;
    for (const MajorFormat &format : kMajorFormats)
        if (format.major == major)
            return &format;
    return nullptr;
}

// The encoding entry of a code. The Vorbis major type holds a quality there and the MPEG major
// type a bit rate, so neither is looked up in the encoding table.
const Encoding *findEncoding(int code)
{
    // For these two majors the sub bits do not hold an encoding, so a table match there would give
    // a wrong name.
    int major = code & KAUDIOFMT_MAJOR_MASK;
    if (major == KAUDIOFMT_VORBIS || major == KAUDIOFMT_MPEG)
        return nullptr;
    int sub = code & KAUDIOFMT_SUB_MASK;
    for (const Encoding &encoding : kEncodings)
        if (encoding.value == sub)
            return &encoding;
    return nullptr;
}

// Index of the Vorbis quality (-1..10 stored as 255..266) in kQualityNames, or -1.
int vorbisQualityIndex(int code)
{
    if ((code & KAUDIOFMT_MAJOR_MASK) != KAUDIOFMT_VORBIS)
        return -1;
    // Shifts the sub bits so that KAUDIOFMT_VORBIS_QUALITY_BASE - 1 maps to index 0 and BASE + 10
    // maps to index 11. Anything outside that range gives -1.
    int index = (code & KAUDIOFMT_SUB_MASK) - (KAUDIOFMT_VORBIS_QUALITY_BASE - 1);
    return index >= 0 && index < 12 ? index : -1;
}

} // namespace

int KAudioFmt_isSndFileFmt(int code)
{
    // Major 0 (no format) and the Vorbis and MPEG majors give 0. Any other major gives 1, even one
    // that kMajorFormats does not list.
    int major = code & KAUDIOFMT_MAJOR_MASK;
    return (major == 0 || major == KAUDIOFMT_VORBIS || major == KAUDIOFMT_MPEG) ? 0 : 1;
}

const char *KAudioFmt_getSmallName(int code)
{
    const MajorFormat *format = findMajor(code);
    // Null either when the major is unknown or when the format has no short name, such as RAW PCM
    // data. Callers cannot tell the two cases apart.
    return format ? format->smallName : nullptr;
}

const char *KAudioFmt_getMajorFmtName(int code)
{
    const MajorFormat *format = findMajor(code);
    // Unlike the short name, this never returns null.
    return format ? format->name : "Unknown audio format";
}

const char *KAudioFmt_getSubFmtName(int code)
{
    // A Vorbis code gives its quality name. Any other code goes through the encoding table, which
    // returns null for MPEG and for unknown sub-codes.
    int quality = vorbisQualityIndex(code);
    if (quality >= 0)
        return kQualityNames[quality];
    const Encoding *encoding = findEncoding(code);
    return encoding ? encoding->name : nullptr;
}

const char *KAudioFmt_getEndianFmtName(int code)
{
    // Only the endian bits are switched on. A value of 0, or any unlisted value, is reported as
    // the file's default.
    switch (code & KAUDIOFMT_ENDIAN_MASK) {
    case 0x10000000:
        return "Force little endian-ness";
    case 0x20000000:
        return "Force big endian-ness";
    case 0x30000000:
        return "Force CPU endian-ness";
    default:
        return "Default file endian-ness";
    }
}

int KAudioFmt_getNumberBits(int code)
{
    // Every Vorbis quality in range reports 16 bits. MPEG and unknown sub-codes give -1 through
    // findEncoding.
    if (vorbisQualityIndex(code) >= 0)
        return 16;
    const Encoding *encoding = findEncoding(code);
    return encoding ? encoding->bits : -1;
}

// Returns only the major part of a format code, or 0 when the name gives no known type.
int k_getAudioType(const char *fileName)
{
    if (!fileName)
        return 0;
    // The last dot counts, so "a.tar.ogg" gives "ogg". "name." gives an empty extension, which
    // matches nothing.
    const char *dot = std::strrchr(fileName, '.');
    if (!dot)
        return 0;
    const char *extension = dot + 1;
    // Extensions of 50 characters or more are rejected before any comparison.
    if (std::strlen(extension) >= 50)
        return 0;
    struct Extension {
        const char *text;
        int major;
    };
    // The match is exact and case-sensitive: "wav" gives the WAVE major, but "WAV" gives 0.
    static const Extension kExtensions[] = {
        {"ogg", KAUDIOFMT_VORBIS}, {"au", 0x30000},          {"flac", 0x170000},
        {"caf", 0x180000},         {"mpeg", KAUDIOFMT_MPEG}, {"mp2", KAUDIOFMT_MPEG},
        {"mp3", KAUDIOFMT_MPEG},   {"aif", 0x20000},         {"aiff", 0x20000},
        {"wav", 0x10000},          {"wave", 0x10000},
    };
    for (const Extension &known : kExtensions)
        if (std::strcmp(extension, known.text) == 0)
            return known.major;
    return 0;
}

// --- Stream format -----------------------------------------------------------------------------

KStreamFormat *KStreamFormat_new(void)
{
    KStreamFormat *format = static_cast<KStreamFormat *>(tvr_malloc(sizeof(KStreamFormat)));
    // The fresh block goes through KStreamFormat_init so that its fields start at their reset
    // values.
    return format ? KStreamFormat_init(format) : nullptr;
}

KStreamFormat *KStreamFormat_init(KStreamFormat *format)
{
    if (!format)
        return nullptr;
    tvr_free(format->extra);
    format->code = 0;
    format->bits = -1;
    format->channels = -1;
    format->rate = -1.0;
    format->extra = nullptr;
    return format;
}

KStreamFormat *KStreamFormat_copy(KStreamFormat *target, const KStreamFormat *source)
{
    if (!target || !source)
        return nullptr;
    target->code = source->code;
    target->bits = source->bits;
    target->channels = source->channels;
    target->rate = source->rate;
    // The extra record is copied by value into the target's own block, which is allocated only
    // when the target has none. When that allocation fails, null is returned, though the scalar
    // fields have already been copied.
    if (source->extra) {
        if (!target->extra) {
            target->extra = static_cast<KStreamExtra *>(tvr_malloc(sizeof(KStreamExtra)));
            if (!target->extra)
                return nullptr;
        }
        *target->extra = *source->extra;
    }
    return target;
}

KStreamFormat *KStreamFormat_clone(const KStreamFormat *format)
{
    if (!format)
        return nullptr;
    KStreamFormat *clone = KStreamFormat_new();
    // When the copy fails, KStreamFormat_delete frees the clone and sets it to null, so the caller
    // gets null and no half-filled record.
    if (clone && !KStreamFormat_copy(clone, format))
        KStreamFormat_delete(&clone);
    return clone;
}

// Taking the caller's pointer lets it be set to null, so a second delete through the same pointer
// does nothing.
void KStreamFormat_delete(KStreamFormat **format)
{
    if (!format || !*format)
        return;
    tvr_free((*format)->extra);
    tvr_free(*format);
    *format = nullptr;
}

// --- Progress ----------------------------------------------------------------------------------

// The worker writes and the polling thread reads without a lock: every field the poller reads is
// atomic, and a replaced message stays allocated until the record is deleted.
struct KProgress {
    // fraction runs from 0 to 1. total is -1 until a count is known, and done counts units of
    // total.
    std::atomic<double> fraction{0.0};
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{-1};
    std::atomic<int> state{KPROGRESS_NEW};
    // The current text, swapped atomically. The text it replaces goes to retired rather than being
    // freed, so a pointer that a poller got from KProgress_getMsg stays valid.
    std::atomic<char *> message{nullptr};
    std::mutex retiredMutex; // guards retired between writers
    std::vector<char *> retired;
};

namespace {

// Null messages are not stored. The list only grows until KProgress_delete frees all of it.
void retireMessage(KProgress *progress, char *message)
{
    if (!message)
        return;
    std::lock_guard<std::mutex> lock(progress->retiredMutex);
    progress->retired.push_back(message);
}

// Step shared by both progress updates: -1 when the update is ignored, else the state after it.
int startProgress(KProgress *progress)
{
    // A negative state or one at or past KPROGRESS_FINISHED refuses updates. States 0 and 1 become
    // RUNNING on the first update, and any other state is kept as it is.
    int state = progress->state.load();
    if (state < 0 || state >= KPROGRESS_FINISHED)
        return -1;
    if (state == 0 || state == 1) {
        progress->state.store(KPROGRESS_RUNNING);
        state = KPROGRESS_RUNNING;
    }
    return state;
}

} // namespace

KProgress *KProgress_new(void)
{
    void *block = tvr_malloc(sizeof(KProgress));
    if (!block)
        return nullptr;
    // The record holds a mutex and a vector, so it is built in place in the tvr_malloc block. The
    // block is freed if construction throws.
    try {
        return new (block) KProgress();
    } catch (...) {
        tvr_free(block);
        return nullptr;
    }
}

KProgress *KProgress_init(KProgress *progress)
{
    if (!progress)
        return nullptr;
    progress->fraction.store(0.0);
    progress->done.store(0);
    progress->total.store(-1);
    progress->state.store(KPROGRESS_NEW);
    // The old message is retired rather than freed, for the same reason as in KProgress_setMsg.
    retireMessage(progress, progress->message.exchange(nullptr));
    return progress;
}

void KProgress_delete(KProgress **progress)
{
    if (!progress || !*progress)
        return;
    KProgress *record = *progress;
    // Both the live message and every retired one are freed. The destructor must run before the
    // block is released, because the block came from tvr_malloc and not from new.
    tvr_free(record->message.load());
    for (char *message : record->retired)
        tvr_free(message);
    record->~KProgress();
    tvr_free(record);
    *progress = nullptr;
}

void KProgress_setITotal(KProgress *progress, int64_t total)
{
    if (progress)
        progress->total.store(total);
}

int64_t KProgress_getITotal(const KProgress *progress)
{
    return progress ? progress->total.load() : -1;
}

// With no record, done reads as 0 while total reads as -1, so a null record never looks complete.
int64_t KProgress_getIDone(const KProgress *progress)
{
    return progress ? progress->done.load() : 0;
}

const char *KProgress_setMsg(KProgress *progress, const char *text)
{
    if (!progress)
        return nullptr;
    char *copy = _tvr_strcpy(text);
    // A null copy counts as a failure only when text was given. In that case the old message stays
    // and null is returned.
    if (text && !copy)
        return nullptr;
    retireMessage(progress, progress->message.exchange(copy));
    return copy;
}

const char *KProgress_getMsg(const KProgress *progress)
{
    return progress ? progress->message.load() : nullptr;
}

int KProgress_getState(const KProgress *progress)
{
    // A null record reports KPROGRESS_FAILED, so pollers stop on it.
    return progress ? progress->state.load() : KPROGRESS_FAILED;
}

double KProgress_getProg(const KProgress *progress)
{
    if (!progress)
        return -1.0;
    int state = progress->state.load();
    // A stopped or failed job reports -1 even though its fraction was set to 1.0 when it ended.
    if (state == KPROGRESS_STOPPED || state == KPROGRESS_FAILED)
        return -1.0;
    return progress->fraction.load();
}

void KProgress_setState(KProgress *progress, int state)
{
    if (!progress)
        return;
    // For the three end states, fraction and done are filled in before the state is stored, so a
    // poller that sees the end state also sees the full figures.
    if (state == KPROGRESS_FINISHED || state == KPROGRESS_STOPPED || state == KPROGRESS_FAILED) {
        progress->fraction.store(1.0);
        progress->done.store(progress->total.load());
    }
    progress->state.store(state);
}

int KProgress_setDProg(KProgress *progress, double fraction)
{
    if (!progress)
        return 0;
    int state = startProgress(progress);
    // When the record refuses the update, the caller gets its current state instead of 1, which
    // lets a worker notice a cancel.
    if (state < 0)
        return progress->state.load();
    // Negative or NaN fractions change nothing, though the state may already have moved to
    // RUNNING.
    if (!(fraction >= 0.0)) // negative or NaN
        return state;
    if (fraction >= 1.0) {
        KProgress_setState(progress, KPROGRESS_FINISHED);
        return 1;
    }
    progress->fraction.store(fraction);
    int64_t total = progress->total.load();
    // done follows the fraction only when a total is set: 0.25 of a total of 200 stores 50.
    if (total > 0)
        progress->done.store(static_cast<int64_t>(fraction * static_cast<double>(total)));
    return 1;
}

int KProgress_setIProg(KProgress *progress, int64_t done)
{
    if (!progress)
        return 0;
    int state = startProgress(progress);
    if (state < 0)
        return progress->state.load();
    int64_t total = progress->total.load();
    // Without a positive total, a count cannot become a fraction, so it is dropped.
    if (total <= 0 || done < 0)
        return state;
    // For example, 50 done of 200 stores a fraction of 0.25. A count equal to or past the total
    // finishes the job instead.
    if (done < total) {
        progress->done.store(done);
        progress->fraction.store(static_cast<double>(done) / static_cast<double>(total));
        return 1;
    }
    KProgress_setState(progress, KPROGRESS_FINISHED);
    return 1;
}

int KProgress_beginStage(KProgress *progress, const char *message, int64_t total)
{
    if (!progress)
        return 0;
    int state = progress->state.load();
    // The compare-exchange loop moves any non-negative state to RUNNING, FINISHED included, so a
    // finished record can start a new stage. It gives up as soon as another thread makes the state
    // negative.
    do {
        if (state < 0)
            return 0;
    } while (!progress->state.compare_exchange_weak(state, KPROGRESS_RUNNING));
    KProgress_setMsg(progress, message);
    progress->total.store(total);
    progress->done.store(0);
    progress->fraction.store(0.0);
    // The stage's fields are written after the swap, so a negative state stored meanwhile by
    // another thread is reported as 0.
    return progress->state.load() < 0 ? 0 : 1;
}

int KProgress_cancel(KProgress *progress)
{
    if (!progress)
        return 0;
    // Cancelling twice returns 1 both times. A negative state, or one at or past FINISHED, cannot
    // be cancelled and returns 0.
    int state = progress->state.load();
    do {
        if (state == KPROGRESS_STOPPED)
            return 1;
        if (state < 0 || state >= KPROGRESS_FINISHED)
            return 0;
    } while (!progress->state.compare_exchange_weak(state, KPROGRESS_STOPPED));
    progress->fraction.store(1.0);
    progress->done.store(progress->total.load());
    return 1;
}

int KProgress_finishJob(KProgress *progress)
{
    // A null record counts as finished without error.
    if (!progress)
        return 1;
    int state = progress->state.load();
    do {
        // Any non-negative state becomes FINISHED, but a negative state is kept and reported as 0.
        if (state < 0)
            return 0;
    } while (!progress->state.compare_exchange_weak(state, KPROGRESS_FINISHED));
    progress->fraction.store(1.0);
    progress->done.store(progress->total.load());
    return 1;
}

namespace {

// The stage held by the test seam (empty when none) and the waits made at its hold points.
struct StageHold {
    std::mutex mutex;
    std::condition_variable reached;
    // The name of the stage being held. An empty string holds nothing, since holdPoint ignores
    // null stages.
    std::string stage;
    // Counts arrivals at the held stage since the last KProgress_holdStage, and is read by
    // KProgress_waitHeld.
    int64_t waits = 0;
    StageHold()
    {
        // The environment variable is read only once, when stageHold is first used, to set the
        // starting stage.
        if (const char *stage = std::getenv("TOVRA_TEST_HOLD_STAGE"))
            this->stage = stage;
    }
};

StageHold &stageHold()
{
    static StageHold hold;
    return hold;
}

} // namespace

void KProgress_holdStage(const char *stage)
{
    StageHold &hold = stageHold();
    std::lock_guard<std::mutex> lock(hold.mutex);
    // Changing the stage releases the workers held at the old one, because they check it every 5
    // ms. Passing null releases all of them.
    hold.stage = stage ? stage : "";
    hold.waits = 0;
}

void KProgress_holdPoint(const KProgress *progress, const char *stage)
{
    if (!progress || !stage)
        return;
    StageHold &hold = stageHold();
    {
        std::lock_guard<std::mutex> lock(hold.mutex);
        // A different stage name passes straight through without counting or waiting.
        if (hold.stage != stage)
            return;
        ++hold.waits;
    }
    // The notification is sent after the lock is released and wakes any KProgress_waitHeld call.
    hold.reached.notify_all();
    // The worker only polls its record here, as it does between blocks.
    for (;;) {
        // The hold ends when the record's state turns negative or when the held stage changes.
        if (KProgress_getState(progress) < 0)
            return;
        {
            std::lock_guard<std::mutex> lock(hold.mutex);
            if (hold.stage != stage)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int KProgress_waitHeld(int timeoutMs)
{
    StageHold &hold = stageHold();
    std::unique_lock<std::mutex> lock(hold.mutex);
    // Returns 1 as soon as at least one worker has reached the held stage since the last
    // KProgress_holdStage, or 0 when the timeout passes first.
    return hold.reached.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return hold.waits > 0; })
               ? 1
               : 0;
}

// --- Library and versions ----------------------------------------------------------------------

void k_TovraLibIniatilization(void)
{
    // Seeded once: re-seeding with the same second would repeat the random sequence.
    std::call_once(g_seedOnce, [] { std::srand(static_cast<unsigned>(std::time(nullptr))); });
    // The flag is set on every call, but the seed is set only on the first one.
    g_libInit.store(true);
}

int k_libIsInit(void)
{
    return g_libInit.load() ? 1 : 0;
}

double getZarkLibVersion(void)
{
    return 2.0;
}

// NaN and infinities are rejected. 3.0 or above gives -1, because its whole part is past 2.
int oLVersIsOk(double version)
{
    if (!std::isfinite(version))
        return -1;
    if (std::floor(version) > 2.0)
        return -1;
    // Values in (2.0, 3.0), such as 2.5, give 0. Values of 2.0 or less give 1.
    return version > 2.0 ? 0 : 1;
}
