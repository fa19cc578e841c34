// Mix rendering (see KRender.h).
#include "KRender.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <sndfile.h>

#include "KAudioConvert.h"
#include "KAudioFile.h"
#include "KBufferRing.h"
#include "KErrorCause.h"
#include "KMix.h"
#include "KMixer.h"
#include "KPlayer.h"
#include "KSafeFile.h"
#include "KThread.h"
#include "tvr_utils.h"

namespace {

// The open output of the one render: libsndfile writes through the safe file's stream.
SNDFILE *g_out = nullptr;
KSafeFile *g_outFile = nullptr; // the safe file under g_out
KThread *g_exportThread = nullptr;
void *g_exportArg = nullptr; // the argument record until the thread takes it over
std::atomic<int> g_stop{0};
std::atomic<int> g_writeFailed{0};
std::atomic<int> g_cancelled{0};
std::atomic<int64_t> g_renderFrames{-1}; // frames the file holds; -1 unlimited
std::atomic<int64_t> g_framesWritten{0};
std::atomic<int> g_playResult{1};
bool g_writeFloats = false; // set before the export thread starts
// The first track whose source ended before its length (1) or could not be opened (2), reported
// by the mixer.
std::atomic<int> g_sourceShort{0};
std::mutex g_shortLock;
std::string g_shortTrack; // guarded by g_shortLock

struct ExportArg {
    int64_t bytes;
    KProgress *progress;
    int64_t totalMs;
    double rate;
};

// Asks the player to stop (fade out and end) from the export thread.
void requestStop()
{
    SOTransport &tr = so_transport();
    if (KMutex_lock(tr.mutexStatus)) {
        tr.status.store(SO_STOPPED);
        tr.fadeStep = -std::fabs(tr.fadeStep);
        KMutex_unlock(tr.mutexStatus);
    }
}

// The export thread: writes every block the ring delivers until the ring is drained after the
// filler stopped. Blocks past the piece's end are read and dropped, so the filler never waits.
int k_threadExportTovix(void *data)
{
    ExportArg arg = *static_cast<ExportArg *>(data);
    tvr_free(data);
    g_exportArg = nullptr;
    KProgress *progress = arg.progress;
    KProgress_setITotal(progress, arg.totalMs);
    KProgress_setIProg(progress, 0);
    KProgress_setMsg(progress, "Export to PCM file in progress...");
    int16_t *buffer = static_cast<int16_t *>(tvr_malloc(static_cast<size_t>(arg.bytes)));
    // libsndfile's MPEG writer is fed floats: its 16-bit input path adds noise.
    float *floats = static_cast<float *>(tvr_malloc(static_cast<size_t>(arg.bytes) * 2));
    if (!buffer || !floats) {
        g_writeFailed = 1;
        requestStop();
    }
    const int64_t limit = g_renderFrames.load();
    int64_t written = 0;
    int64_t skip = -1; // frames of mastering latency still to drop; known with the first block
    for (;;) {
        const int index = nextBufferToRead();
        if (index < 0)
            break;
        const int n = buffer ? copyReadBuffer(index, buffer) : 0;
        if (n <= 0)
            break;
        if (g_writeFailed.load() || g_cancelled.load())
            continue;
        if (g_sourceShort.load()) {
            g_writeFailed = 1;
            requestStop();
            continue;
        }
        if (written > 0)
            KProgress_holdPoint(progress, "render");
        if (KProgress_getState(progress) == KPROGRESS_STOPPED) {
            g_cancelled = 1;
            requestStop();
            continue;
        }
        if (skip < 0) {
            ESOMixAudioArg *mixer = so_currentMixer();
            skip = mixer ? mixer->masteringLatency.load() : 0;
        }
        const int16_t *samples = buffer;
        int64_t frames = n / 4;
        const int64_t dropped = std::min(skip, frames);
        samples += 2 * dropped;
        frames -= dropped;
        skip -= dropped;
        if (limit >= 0)
            frames = std::max<int64_t>(0, std::min(frames, limit - written));
        if (frames > 0 && g_out) {
            sf_count_t done;
            if (g_writeFloats) {
                for (int64_t i = 0; i < 2 * frames; ++i)
                    floats[i] = samples[i] / 32768.0f;
                done = sf_writef_float(g_out, floats, frames);
            } else {
                done = sf_writef_short(g_out, samples, frames);
            }
            if (done != frames) {
                const int cause = KSafeFile_error(g_outFile);
                std::fprintf(stderr, "*** ERROR k_threadExportTovix : write failed : %s\n",
                             cause != 0 ? std::strerror(cause) : sf_strerror(g_out));
                g_writeFailed = 1;
                requestStop();
                continue;
            }
            written += frames;
            g_framesWritten.store(written);
            // The record finishes with the file committed, never with the last block: a
            // cancel must still reach the commit and the stages after it.
            const int64_t ms = static_cast<int64_t>(written * 1000.0 / arg.rate);
            if (ms < arg.totalMs)
                KProgress_setIProg(progress, ms);
        }
    }
    unlock_readMutex();
    tvr_free(buffer);
    tvr_free(floats);
    return 1;
}

// The bit rate chosen for an MPEG file, as libsndfile's compression level (0 best, 1 smallest).
void setMpegBitrate(SNDFILE *out, int kbps)
{
    if (kbps <= 0)
        return;
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(out, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    double level = std::clamp((320.0 - kbps) / (320.0 - 32.0), 0.0, 1.0);
    sf_command(out, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
}

// Opens a libsndfile writer on a safe file; null on failure (the safe file then discarded), with
// `cause` set to the errno of the refused file or write (0 when libsndfile refused the format).
SNDFILE *openOutput(KSafeFile **safe, const char *path, int code, int rate, int channels,
                    int *cause)
{
    *safe = KSafeFile_open(path);
    *cause = *safe ? 0 : errno;
    if (!*safe)
        return nullptr;
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = code;
    SNDFILE *out = k_sfOpenSafeFile(*safe, &info);
    if (!out) {
        std::fprintf(stderr, "*** ERROR k_exportTovixToAudioFile : cannot open %s : %s\n", path,
                     sf_strerror(nullptr));
        *cause = KSafeFile_error(*safe);
        KSafeFile_discard(safe);
    }
    return out;
}

} // namespace

void so_renderSetPlayResult(int result)
{
    g_playResult.store(result);
}

namespace {

void reportSource(const char *track, int kind)
{
    std::lock_guard<std::mutex> guard(g_shortLock);
    if (g_sourceShort.load())
        return;
    g_shortTrack = track ? track : "";
    g_sourceShort.store(kind);
}

} // namespace

void so_renderSourceEndedEarly(const char *track)
{
    reportSource(track, 1);
}

void so_renderSourceUnreadable(const char *track)
{
    reportSource(track, 2);
}

int k_renderFormatCode(int code, double rate)
{
    if ((code & KAUDIOFMT_MAJOR_MASK) == KAUDIOFMT_VORBIS)
        code = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if ((code & KAUDIOFMT_MAJOR_MASK) == KAUDIOFMT_MPEG)
        code = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // 8-bit WAV is unsigned.
    if ((code & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
        (code & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8)
        code = (code & ~SF_FORMAT_SUBMASK) | SF_FORMAT_PCM_U8;
    SF_INFO info = {};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = code;
    return rate >= 1.0 && sf_format_check(&info) ? code : 0;
}

int k_initExportTovix(int64_t bufferBytes, KProgress *progress, int64_t totalMs, double rate)
{
    if (bufferBytes <= 0 || !(rate > 0.0))
        return 0;
    k_stopExportTovix();
    ExportArg *arg = static_cast<ExportArg *>(tvr_malloc(sizeof(ExportArg)));
    if (!arg)
        return 0;
    *arg = ExportArg{bufferBytes, progress, totalMs, rate};
    g_exportThread = KThread_create(k_threadExportTovix, arg, "k_startExportTovix");
    if (!g_exportThread) {
        tvr_free(arg);
        return 0;
    }
    g_exportArg = arg;
    g_stop = 0;
    return 1;
}

int k_startExportTovix(void)
{
    return KThread_start(g_exportThread);
}

int k_pauseExportTovix(void)
{
    if (g_stop.load() == 0)
        g_stop = 1;
    return 1;
}

int k_stopExportTovix(void)
{
    if (!g_exportThread)
        return 1;
    if (!KThread_isStarted(g_exportThread)) {
        // Created but never started: its argument record was never taken over.
        tvr_free(g_exportArg);
        g_exportArg = nullptr;
        _KThread_destroy(g_exportThread);
        g_exportThread = nullptr;
        return 1;
    }
    KThread_wait(g_exportThread, nullptr);
    _KThread_destroy(g_exportThread);
    g_exportThread = nullptr;
    return 1;
}

namespace {

// Ends a render that could not be done: failed state and the message, unless it was cancelled.
int failRender(KProgress *progress, int cause)
{
    if (KProgress_getState(progress) != KPROGRESS_STOPPED) {
        KProgress_setMsg(progress, KSafeFile_message("Error during export", cause).c_str());
        KProgress_setState(progress, KPROGRESS_FAILED);
    }
    return 0;
}

// Ends an MP3 compression that could not be done, as failRender ends a render.
int failMp3(KProgress *progress, int cause)
{
    if (KProgress_getState(progress) != KPROGRESS_STOPPED) {
        KProgress_setMsg(progress,
                         KSafeFile_message("Error during MP3 compression", cause).c_str());
        KProgress_setState(progress, KPROGRESS_FAILED);
    }
    return 0;
}

int renderTovix(KFile *file, const char *mixName, const char *path, const KStreamFormat *format,
                KProgress *progress, bool lastStage)
{
    if (!file || !mixName || !path || !format)
        return failRender(progress, 0);
    KProgress_setMsg(progress, "Loading tracks...");
    k_clearErrorCause();
    if (!so_initLocks()) {
        // Without the player's locks nothing renders: say why.
        const char *why = k_errorCause();
        if (KProgress_getState(progress) != KPROGRESS_STOPPED) {
            KProgress_setMsg(progress, (std::string("Error during export") +
                                        (why && *why ? std::string(" (") + why + ")" : ""))
                                           .c_str());
            KProgress_setState(progress, KPROGRESS_FAILED);
        }
        return 0;
    }
    // The render plays a copy: the open project keeps its current mix, statuses and levels.
    k_lockProject();
    KFile *work = findThisSlct(file, mixName) ? KFile_clone(file) : nullptr;
    k_unlockProject();
    if (!work)
        return failRender(progress, 0);
    KMix *mix = findThisSlct(work, mixName);
    double rate = format->rate;
    if (!(rate > 0.0))
        rate = (work->format && work->format->rate > 0.0) ? work->format->rate : 44100.0;
    rate = std::floor(rate);
    const int code = k_renderFormatCode(format->code, rate);
    // The mix becomes current moving the play statuses with it; the toggles only agree with the
    // mix when every playing track was in the current mix, so the statuses are then derived from
    // the mix's tracks alone and its levels applied to them.
    if (!mix || !code || rate < 1000.0 || rate > KAUDIOFILE_MAX_RATE ||
        setMixAsCurrentMix(work, mix, 1) != TVR_OK || initializeStatus(work) != TVR_OK ||
        k_applyLevelsFromMix(work, mix) != TVR_OK) {
        _freeZark(work);
        return failRender(progress, 0);
    }
    MixManager_setMixOnPlay(work->mixes, mixName);

    KSafeFile *safe = nullptr;
    int cause = 0;
    g_out = openOutput(&safe, path, code, static_cast<int>(rate), 2, &cause);
    if (!g_out) {
        _freeZark(work);
        return failRender(progress, cause);
    }
    g_outFile = safe;
    // 16-bit blocks written to a float file are full scale at +-1.0.
    sf_command(g_out, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    g_writeFloats = (code & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    if (g_writeFloats && format->extra)
        setMpegBitrate(g_out, format->extra->values[2]);
    g_writeFailed = 0;
    g_cancelled = 0;
    {
        std::lock_guard<std::mutex> guard(g_shortLock);
        g_sourceShort = 0;
        g_shortTrack.clear();
    }
    g_renderFrames = static_cast<int64_t>(std::llround(computeLengthFile(work) * rate));
    g_framesWritten = 0;
    bool ok = so_outThreadAtRate(work, progress, SO_MODE_EXPORT, rate) == 1;
    const int64_t stops = so_stopCount();
    so_waitEndPlay();
    // A play stopped from outside (another play or render) leaves a short file: a failure.
    ok = ok && g_playResult.load() == 1 && !g_writeFailed.load() && !g_cancelled.load() &&
         !g_sourceShort.load() && so_stopCount() == stops &&
         g_framesWritten.load() == g_renderFrames.load();
    if (sf_close(g_out) != 0)
        ok = false;
    g_out = nullptr;
    g_outFile = nullptr;
    g_renderFrames = -1;
    cause = KSafeFile_error(safe);
    if (ok) {
        const int committed = KSafeFile_commitJob(&safe, progress, lastStage);
        ok = committed == 1;
        cause = committed == 0 ? errno : 0;
    } else {
        KSafeFile_discard(&safe);
    }
    _freeZark(work);
    if (g_sourceShort.load()) {
        std::lock_guard<std::mutex> guard(g_shortLock);
        const std::string text = g_sourceShort.load() == 2
                                     ? "Cannot read in audio file of track \"" + g_shortTrack + "\""
                                     : "The audio file of track \"" + g_shortTrack +
                                           "\" ends before the track's length";
        std::fprintf(stderr, "*** ERROR k_exportTovixToAudioFile : %s\n", text.c_str());
        KProgress_setMsg(progress, text.c_str());
        KProgress_setState(progress, KPROGRESS_FAILED);
        return 0;
    }
    return ok ? 1 : failRender(progress, cause);
}

} // namespace

int k_exportTovixToAudioFile(KFile *file, const char *mixName, const char *path,
                             const KStreamFormat *format, KProgress *progress)
{
    return renderTovix(file, mixName, path, format, progress, true);
}

int k_renderTovixStage(KFile *file, const char *mixName, const char *path,
                       const KStreamFormat *format, KProgress *progress)
{
    return renderTovix(file, mixName, path, format, progress, false);
}

int k_waveToMp3(const char *source, const char *destination, int bitrateKbps)
{
    return k_waveToMp3Stage(source, destination, bitrateKbps, nullptr);
}

int k_waveToMp3Stage(const char *source, const char *destination, int bitrateKbps,
                     KProgress *progress)
{
    if (!source || !destination)
        return failMp3(progress, 0);
    SF_INFO in = {};
    SNDFILE *reader = sf_open(source, SFM_READ, &in);
    if (!reader)
        return failMp3(progress, 0);
    // A stage of its own: the bar restarts for it, and a cancel made before it began ends it.
    if (progress && !KProgress_beginStage(progress, "MP3 compression...", in.frames)) {
        sf_close(reader);
        return 0;
    }
    KSafeFile *safe = nullptr;
    int cause = 0;
    SNDFILE *out = openOutput(&safe, destination, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                              in.samplerate, in.channels, &cause);
    if (!out) {
        sf_close(reader);
        return failMp3(progress, cause);
    }
    setMpegBitrate(out, bitrateKbps);
    bool ok = true;
    float block[4096];
    const sf_count_t framesPerRead = 4096 / std::max(1, in.channels);
    int64_t done = 0;
    for (;;) {
        if (done > 0)
            KProgress_holdPoint(progress, "mpeg");
        if (progress && KProgress_getState(progress) == KPROGRESS_STOPPED) {
            ok = false;
            break;
        }
        const sf_count_t got = sf_readf_float(reader, block, framesPerRead);
        if (got <= 0)
            break;
        if (sf_writef_float(out, block, got) != got) {
            ok = false;
            break;
        }
        done += got;
        // The record finishes with the file committed, not with the last block.
        if (done < in.frames)
            KProgress_setIProg(progress, done);
    }
    if (sf_error(reader) != SF_ERR_NO_ERROR)
        ok = false;
    sf_close(reader);
    if (sf_close(out) != 0)
        ok = false;
    // The errno of a write the disk refused, also when the encoder kept it to itself.
    cause = KSafeFile_error(safe);
    if (ok && cause == 0) {
        const int committed = KSafeFile_commitJob(&safe, progress, true);
        if (committed == 1)
            return 1;
        return failMp3(progress, committed == 0 ? errno : 0);
    }
    KSafeFile_discard(&safe);
    if (cause != 0)
        std::fprintf(stderr, "*** ERROR k_waveToMp3 : \"%s\" not written (%s)\n", destination,
                     std::strerror(cause));
    return failMp3(progress, cause);
}
