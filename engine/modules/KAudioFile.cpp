/*
 * Opens audio files for playback and reads them as interleaved 16-bit or float frames. The type
 * that k_getAudioType gives the path picks the reader: Ogg Vorbis goes through vorbisfile over a
 * stdio stream, MPEG through a small libsndfile wrapper, and every other type straight to an
 * SNDFILE. openKAudioFile builds a KAudioFile record holding that reader and an owned stream
 * format, and the read, seek and close functions switch on the record's type to reach the matching
 * reader, so a record must be closed through closeKAudioReading. Refusal causes are kept per
 * thread for k_audioFilePlayable.
 */
#include "KAudioFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include "KCodecVorbis.h"
#include "KContainer.h"
#include "KErrorCause.h"
#include "tvr_utils.h"

// Decoder state for one Ogg Vorbis file. stream is set only after ov_open_callbacks has succeeded,
// and closeOggReading calls ov_clear only when it is set.
struct KOggFile {
    OggVorbis_File decoder;
    FILE *stream;
    int channels;
    double rate;
    int bytesPerSample;
    int link;           // always 0: plain files are read through their first link
    int64_t linkStart;  // PCM position of the link's start
    int64_t linkFrames; // PCM length of the link
    bool failed;        // the decoder failed: the file ended and is never decoded again
};

namespace {

// vorbisfile's I/O callbacks over a stdio stream; the decoder hands back the FILE* that was given
// to ov_open_callbacks.
size_t oggReadFunc(void *buffer, size_t size, size_t count, void *stream)
{
    return std::fread(buffer, size, count, static_cast<FILE *>(stream));
}

int oggSeekFunc(void *stream, ogg_int64_t offset, int whence)
{
    // fseeko takes an off_t rather than a long, so the 64-bit offset is not narrowed where off_t
    // is 64 bits.
    return fseeko(static_cast<FILE *>(stream), static_cast<off_t>(offset), whence);
}

int oggCloseFunc(void *stream)
{
    // Called by ov_clear, which is how closeOggReading closes the stream.
    return std::fclose(static_cast<FILE *>(stream));
}

long oggTellFunc(void *stream)
{
    return static_cast<long>(ftello(static_cast<FILE *>(stream)));
}

// Why the last open on this thread refused its file, in a few words; empty when no cause was
// named (k_audioFilePlayable reads it).
thread_local std::string t_refusal;

void setRefusal(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a cause longer than 159 characters is cut. The same text goes
// both to t_refusal for k_audioFilePlayable and to k_setErrorCause.
void setRefusal(const char *format, ...)
{
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    t_refusal = text;
    k_setErrorCause(text);
}

// A FIFO would block and a directory is no audio file: only regular files are opened.
bool isRegularFile(const char *path, const char *function)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(path, &info) != 0) {
        std::fprintf(stderr, "*** ERROR %s : cannot open \"%s\" (%s)\n", function, path,
                     std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "*** ERROR %s : \"%s\" is not a regular file\n", function, path);
        return false;
    }
    return true;
}

// Rates and channel counts the rest of the engine can work with; frames must fit the int field.
bool streamIsUsable(const char *function, const char *path, double rate, int channels,
                    int64_t frames)
{
    // Written as a negated range test so that a NaN rate, which fails every comparison, is refused
    // too. For example, 44100 passes, while 0 and 1000000 do not.
    if (!(rate >= 1.0 && rate <= KAUDIOFILE_MAX_RATE)) {
        std::fprintf(stderr, "*** ERROR %s : unsupported sample rate %g in \"%s\"\n", function,
                     rate, path);
        setRefusal("sample rate of %.10g Hz (only 1 to %d Hz are handled)", rate,
                   static_cast<int>(KAUDIOFILE_MAX_RATE));
        return false;
    }
    if (channels < 1 || channels > KAUDIOFILE_MAX_CHANNELS) {
        std::fprintf(stderr,
                     "*** ERROR %s : %d channels in \"%s\" (only mono and stereo files are "
                     "handled)\n",
                     function, channels, path);
        setRefusal("%d channels (only mono and stereo files are handled)", channels);
        return false;
    }
    // This refusal names no cause, so k_audioFilePlayable reports an empty one. INT_MAX is the
    // bound because the openers hand the count back through an int.
    if (frames < 0 || frames > INT_MAX) {
        std::fprintf(stderr, "*** ERROR %s : unusable frame count %lld in \"%s\"\n", function,
                     static_cast<long long>(frames), path);
        return false;
    }
    return true;
}

// A null format is allowed, since openOggFile and openMpgFile can be called directly without one.
void fillFormat(KStreamFormat *format, int code, int bits, int channels, double rate)
{
    if (!format)
        return;
    format->code = code;
    format->bits = bits;
    format->channels = channels;
    format->rate = rate;
}

SNDFILE *openSndFile(const char *path, SF_INFO *info)
{
    // For reading, libsndfile takes the format field as input, so it must start at zero unless a
    // raw format is meant.
    std::memset(info, 0, sizeof(*info));
    SNDFILE *file = sf_open(path, SFM_READ, info);
    if (!file) {
        std::fprintf(stderr, "*** ERROR openKAudioFile : cannot read \"%s\" (%s)\n", path,
                     sf_strerror(nullptr));
        return nullptr;
    }
    if (!streamIsUsable("openKAudioFile", path, info->samplerate, info->channels, info->frames)) {
        sf_close(file);
        return nullptr;
    }
    // No header was found: libsndfile guessed a headerless format from the extension.
    if ((info->format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) {
        std::fprintf(stderr, "*** ERROR openKAudioFile : no audio file header in \"%s\"\n", path);
        sf_close(file);
        return nullptr;
    }
    return file;
}

// Frames of the first link still to be read, limited to max.
int oggFramesLeft(KOggFile *reader, int max)
{
    // After a decoder failure every read reports the end.
    if (reader->failed)
        return 0;
    // Position within the first link. For example, linkFrames 1000, position 900 and max 256 give
    // 100 frames; a position at or past 1000 gives 0.
    const int64_t position = ov_pcm_tell(&reader->decoder) - reader->linkStart;
    if (position < 0 || position >= reader->linkFrames)
        return 0;
    return static_cast<int>(std::min<int64_t>(max, reader->linkFrames - position));
}

bool isFloatEncoding(int code)
{
    // Only the subtype bits decide, whatever the container type is.
    const int subtype = code & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// A decoder error: a hole is skipped (true: read on); any other error ends the file for good.
bool oggReadGoesOn(KOggFile *reader, long code, const char *function)
{
    // OV_HOLE reports an interruption in the data that the decoder has skipped, so the caller
    // calls the decoder again.
    if (code == OV_HOLE)
        return true;
    std::fprintf(stderr, "*** ERROR %s : the file cannot be decoded further and ends here\n",
                 function);
    OggVorbisError(function, static_cast<int>(code));
    // With failed set, oggFramesLeft returns 0 and seekOggSamples refuses, so the reader stays at
    // its end.
    reader->failed = true;
    return false;
}

// Float and double files read as 16-bit: full scale at +-1.0, saturated instead of wrapping
// (libsndfile would either not scale them or scale them by the file's peak).
sf_count_t readFloatAsShort(SNDFILE *file, short *out, sf_count_t frames, int channels)
{
    float block[2048];
    // Frames per block: 2048 floats give 1024 stereo frames or 2048 mono frames.
    const sf_count_t blockFrames = static_cast<sf_count_t>(sizeof(block) / sizeof(block[0])) /
                                   channels;
    sf_count_t done = 0;
    while (done < frames) {
        const sf_count_t got = sf_readf_float(file, block, std::min(blockFrames, frames - done));
        // A short or failed read ends the copy, and done counts only the frames actually written.
        if (got <= 0)
            break;
        short *target = out + done * channels;
        for (sf_count_t i = 0; i < got * channels; ++i) {
            // For example, 0.5 gives 16384, 1.2 gives 39321 which is clamped to 32767, -1.0 gives
            // -32768 and NaN gives 0. trunc rounds toward zero before the clamp.
            const float v = std::isnan(block[i]) ? 0.0f : std::trunc(block[i] * 32768.0f);
            target[i] = static_cast<short>(std::clamp(v, -32768.0f, 32767.0f));
        }
        done += got;
    }
    return done;
}

} // namespace

// --- Ogg Vorbis --------------------------------------------------------------------------------

KOggFile *openOggFile(const char *path, KStreamFormat *format, int *frames)
{
    // The regular-file test comes before fopen so that opening a FIFO does not block.
    if (!path || !isRegularFile(path, "openOggFile"))
        return nullptr;
    FILE *stream = std::fopen(path, "rb");
    if (!stream) {
        std::fprintf(stderr, "*** ERROR openOggFile : cannot open \"%s\" (%s)\n", path,
                     std::strerror(errno));
        return nullptr;
    }
    KOggFile *reader = static_cast<KOggFile *>(tvr_calloc(1, sizeof(KOggFile)));
    if (!reader) {
        std::fclose(stream);
        return nullptr;
    }
    const ov_callbacks callbacks = {oggReadFunc, oggSeekFunc, oggCloseFunc, oggTellFunc};
    const int result = ov_open_callbacks(stream, &reader->decoder, nullptr, 0, callbacks);
    if (result < 0) {
        OggVorbisError("Error tvrVorbis_load : Cannot open Tovra File", result);
        // Of the ov_open_callbacks errors, only this one sets a cause; the others leave it empty.
        if (result == OV_ENOTVORBIS)
            setRefusal("the Ogg stream is not Ogg Vorbis");
        std::fclose(stream); // the decoder does not own the stream when it refuses it
        tvr_free(reader);
        return nullptr;
    }
    // From here on the decoder owns the stream and ov_clear in closeOggReading closes it, so no
    // later failure path calls fclose.
    reader->stream = stream;
    // A non-negative result from tvrVorbis_firstBrokenLink refuses the whole file.
    if (tvrVorbis_firstBrokenLink(&reader->decoder, "openOggFile", path) >= 0) {
        closeOggReading(&reader);
        return nullptr;
    }
    const vorbis_info *info = ov_info(&reader->decoder, 0);
    // This is the length of link 0 alone. Later links of a chained file are not counted, and the
    // read loops stop when they reach one.
    const int64_t linkFrames = ov_pcm_total(&reader->decoder, 0);
    if (!info || linkFrames < 0 ||
        !streamIsUsable("openOggFile", path, static_cast<double>(info->rate), info->channels,
                        linkFrames)) {
        if (!info || linkFrames < 0)
            std::fprintf(stderr, "*** ERROR openOggFile : no readable stream in \"%s\"\n", path);
        closeOggReading(&reader);
        return nullptr;
    }
    // Start at the first link whatever link the decoder stopped in while opening.
    const int seek = ov_pcm_seek(&reader->decoder, 0);
    if (seek != 0) {
        OggVorbisError("Error tvrVorbis_load : Cannot open Tovra File", seek);
        closeOggReading(&reader);
        return nullptr;
    }
    reader->channels = info->channels;
    reader->rate = static_cast<double>(info->rate);
    // ov_read is asked for 2-byte signed words, so each sample takes two bytes.
    reader->bytesPerSample = 2;
    reader->link = 0;
    reader->linkStart = 0;
    reader->linkFrames = linkFrames;
    fillFormat(format, KAUDIOFMT_VORBIS, 16, reader->channels, reader->rate);
    if (frames)
        *frames = static_cast<int>(linkFrames);
    return reader;
}

// Fills whole frames until the first link ends, the decoder fails or no further frame fits.
// ov_read may return fewer bytes than asked, so the loop keeps calling it. The unused tail,
// including any partial frame, is zeroed, and the filled byte count is returned, so 0 means the
// end.
int readOggSamples(KOggFile *reader, void *buffer, int bytes)
{
    if (!reader || !buffer || bytes < 1)
        return -1;
    char *out = static_cast<char *>(buffer);
    const int frameBytes = reader->channels * reader->bytesPerSample;
    int filled = 0;
    for (;;) {
        // Stereo gives frameBytes 4, so bytes 4099 asks for 1024 frames and the last 3 bytes are
        // zeroed afterwards.
        const int frames = oggFramesLeft(reader, (bytes - filled) / frameBytes);
        if (frames < 1)
            break;
        int link = 0;
        const long got = ov_read(&reader->decoder, out + filled, frames * frameBytes,
                                 0 /* little-endian */, 2, 1, &link);
        if (got < 0) {
            if (oggReadGoesOn(reader, got, "readOggSamples"))
                continue;
            break;
        }
        // A link number other than 0 means the decoder has crossed into a following link, and what
        // it returned is dropped.
        if (got == 0 || link != reader->link)
            break;
        filled += static_cast<int>(got);
    }
    std::memset(out + filled, 0, static_cast<size_t>(bytes - filled));
    return filled;
}

// The same loop as readOggSamples, counted in frames. ov_read_float gives one plane per channel,
// and they are interleaved into buffer here. Frames left unfilled are not cleared.
int readOggSamples_float(KOggFile *reader, float *buffer, int frames)
{
    if (!reader || !buffer || frames < 1)
        return -1;
    const int channels = reader->channels;
    int filled = 0;
    for (;;) {
        const int wanted = oggFramesLeft(reader, frames - filled);
        if (wanted < 1)
            break;
        float **planes = nullptr;
        int link = 0;
        const long got = ov_read_float(&reader->decoder, &planes, wanted, &link);
        if (got < 0) {
            if (oggReadGoesOn(reader, got, "readOggSamples_float"))
                continue;
            break;
        }
        if (got == 0 || link != reader->link)
            break;
        // The decoder may overshoot full scale slightly: clamp to the -1..1 contract.
        float *out = buffer + static_cast<size_t>(filled) * channels;
        for (int c = 0; c < channels; ++c) {
            const float *plane = planes[c];
            for (long i = 0; i < got; ++i)
                out[i * channels + c] = std::clamp(plane[i], -1.0f, 1.0f);
        }
        filled += static_cast<int>(got);
    }
    return filled;
}

int seekOggSamples(KOggFile *reader, int64_t frame)
{
    // frame may equal linkFrames, which puts the next read at the end of the link where reads
    // return 0. A reader that has failed cannot be revived by seeking.
    if (!reader || frame < 0 || frame > reader->linkFrames || reader->failed)
        return -1;
    const int result = ov_pcm_seek(&reader->decoder, reader->linkStart + frame);
    if (result != 0)
        return OggVorbisError("Error tvrVorbis_seek", result);
    return 1;
}

void closeOggReading(KOggFile **reader)
{
    if (!reader || !*reader)
        return;
    if ((*reader)->stream)
        ov_clear(&(*reader)->decoder); // also closes the stream
    tvr_free(*reader);
    *reader = nullptr;
}

// --- MPEG --------------------------------------------------------------------------------------

namespace {

// One MPEG reader: the libsndfile handle, the channel count for byte-to-frame conversions, and the
// frame count that bounds seeks.
struct KMpgFile {
    SNDFILE *file;
    int channels;
    int64_t frames;
};

} // namespace

void *openMpgFile(const char *path, KStreamFormat *format, int *frames)
{
    if (!path || !isRegularFile(path, "openMpgFile"))
        return nullptr;
    SF_INFO info;
    SNDFILE *file = openSndFile(path, &info);
    if (!file)
        return nullptr;
    // openSndFile accepts any type libsndfile knows, so content that is not MPEG under an MPEG
    // name is refused here.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG) {
        std::fprintf(stderr, "*** ERROR openMpgFile : \"%s\" is not an MPEG file\n", path);
        sf_close(file);
        return nullptr;
    }
    KMpgFile *reader = static_cast<KMpgFile *>(tvr_calloc(1, sizeof(KMpgFile)));
    if (!reader) {
        sf_close(file);
        return nullptr;
    }
    reader->file = file;
    reader->channels = info.channels;
    reader->frames = info.frames;
    fillFormat(format, KAUDIOFMT_MPEG, 16, info.channels, info.samplerate);
    if (frames)
        *frames = static_cast<int>(info.frames);
    return reader;
}

int readMpgSamples(void *reader, void *buffer, int bytes)
{
    KMpgFile *mpg = static_cast<KMpgFile *>(reader);
    if (!mpg || !buffer || bytes < 1)
        return -1;
    // The decoder gives floats: scaled here, as libsndfile's own conversion would truncate them.
    const sf_count_t frames = bytes / (2 * mpg->channels);
    return static_cast<int>(
        readFloatAsShort(mpg->file, static_cast<short *>(buffer), frames, mpg->channels) * 2 *
        mpg->channels);
}

int readMpgSamples_float(void *reader, float *buffer, int frames)
{
    KMpgFile *mpg = static_cast<KMpgFile *>(reader);
    if (!mpg || !buffer || frames < 1)
        return -1;
    return static_cast<int>(sf_readf_float(mpg->file, buffer, frames));
}

int seekMpgSamples(void *reader, int64_t frame)
{
    KMpgFile *mpg = static_cast<KMpgFile *>(reader);
    // A frame equal to frames, the end of the stream, is accepted.
    if (!mpg || frame < 0 || frame > mpg->frames)
        return -1;
    // libsndfile's MPEG reader gives silence for the first MPEG frame after a seek: land two
    // frames (of 1152 samples) early and decode up to the asked frame.
    const int64_t start = std::max<int64_t>(0, frame - 2 * 1152);
    if (sf_seek(mpg->file, start, SEEK_SET) < 0)
        return -1;
    // At most 1152 frames of at most KAUDIOFILE_MAX_CHANNELS channels are read into it at a time.
    float scratch[2 * 1152 * KAUDIOFILE_MAX_CHANNELS];
    for (int64_t left = frame - start; left > 0;) {
        const sf_count_t got = sf_readf_float(mpg->file, scratch, std::min<int64_t>(left, 1152));
        // Running out of data before the asked frame fails the seek.
        if (got <= 0)
            return -1;
        left -= got;
    }
    return 1;
}

void closeMpgReading(void **reader)
{
    if (!reader || !*reader)
        return;
    KMpgFile *mpg = static_cast<KMpgFile *>(*reader);
    sf_close(mpg->file);
    tvr_free(mpg);
    *reader = nullptr;
}

// --- Reading record ----------------------------------------------------------------------------

namespace {

// Closes the reader of a file type and clears the pointer.
void closeReader(int type, void **reader)
{
    // The Vorbis reader is closed through a typed copy of the pointer, so *reader is cleared below
    // rather than by closeOggReading.
    if (type == KAUDIOFMT_VORBIS) {
        KOggFile *ogg = static_cast<KOggFile *>(*reader);
        closeOggReading(&ogg);
    } else if (type == KAUDIOFMT_MPEG) {
        closeMpgReading(reader);
    } else if (*reader) {
        sf_close(static_cast<SNDFILE *>(*reader));
    }
    *reader = nullptr;
}

} // namespace

// The format is filled into a KStreamFormat owned by the record and copied out only on success, so
// the caller's format and frames stay untouched when null is returned.
KAudioFile *openKAudioFile(const char *path, KStreamFormat *format, int *frames)
{
    if (!path)
        return nullptr;
    const int type = k_getAudioType(path);
    // Type 0 means k_getAudioType recognised no extension.
    if (type == 0) {
        std::fprintf(stderr, "*** ERROR openKAudioFile : unknown audio file type \"%s\"\n", path);
        setRefusal("a file name extension the reader does not know");
        return nullptr;
    }
    KStreamFormat *own = KStreamFormat_new();
    if (!own)
        return nullptr;
    void *reader = nullptr;
    int count = 0;
    if (type == KAUDIOFMT_VORBIS) {
        reader = openOggFile(path, own, &count);
    } else if (type == KAUDIOFMT_MPEG) {
        reader = openMpgFile(path, own, &count);
    } else if (isRegularFile(path, "openKAudioFile")) {
        SF_INFO info;
        SNDFILE *file = openSndFile(path, &info);
        if (file) {
            fillFormat(own, info.format, KAudioFmt_getNumberBits(info.format), info.channels,
                       info.samplerate);
            count = static_cast<int>(info.frames);
            reader = file;
        }
    }
    // One failure path covers both a reader that did not open and a record that could not be
    // allocated; closeReader does nothing with a null reader.
    KAudioFile *record = reader ? static_cast<KAudioFile *>(tvr_calloc(1, sizeof(KAudioFile)))
                                : nullptr;
    if (!record) {
        closeReader(type, &reader);
        KStreamFormat_delete(&own);
        return nullptr;
    }
    record->reader = reader;
    record->format = own;
    record->frames = count;
    record->type = type;
    if (format)
        KStreamFormat_copy(format, own);
    if (frames)
        *frames = count;
    return record;
}

void closeKAudioReading(KAudioFile **record)
{
    if (!record || !*record)
        return;
    KAudioFile *file = *record;
    // closeReader dispatches on the stored type, so type must still match the reader it was opened
    // with.
    closeReader(file->type, &file->reader);
    KStreamFormat_delete(&file->format);
    tvr_free(file);
    *record = nullptr;
}

int readKAudioSamples(KAudioFile *record, void *buffer, int bytes)
{
    if (!record || !buffer || bytes < 1 || record->type == 0 || !record->reader)
        return -1;
    if (record->type == KAUDIOFMT_VORBIS)
        return readOggSamples(static_cast<KOggFile *>(record->reader), buffer, bytes);
    if (record->type == KAUDIOFMT_MPEG)
        return readMpgSamples(record->reader, buffer, bytes);
    // Whole frames only: a partial frame at the end of the buffer is left untouched.
    const int channels = record->format->channels;
    // For example, stereo with bytes 4099 reads 1024 frames and returns 4096.
    const sf_count_t frames = bytes / (2 * channels);
    SNDFILE *file = static_cast<SNDFILE *>(record->reader);
    short *samples = static_cast<short *>(buffer);
    // Float and double files are scaled to full range by readFloatAsShort, while integer encodings
    // go through libsndfile's own conversion.
    const sf_count_t got = isFloatEncoding(record->format->code)
                               ? readFloatAsShort(file, samples, frames, channels)
                               : sf_readf_short(file, samples, frames);
    return static_cast<int>(got * 2 * channels);
}

int readKAudioSamples_float(KAudioFile *record, float *buffer, int frames)
{
    if (!record || !buffer || frames < 1 || record->type == 0 || !record->reader)
        return -1;
    if (record->type == KAUDIOFMT_VORBIS)
        return readOggSamples_float(static_cast<KOggFile *>(record->reader), buffer, frames);
    if (record->type == KAUDIOFMT_MPEG)
        return readMpgSamples_float(record->reader, buffer, frames);
    return static_cast<int>(sf_readf_float(static_cast<SNDFILE *>(record->reader), buffer, frames));
}

int seekKAudioSamples(KAudioFile *record, int64_t frame)
{
    if (!record || !record->reader || frame < 0)
        return -1;
    if (record->type == KAUDIOFMT_VORBIS)
        return seekOggSamples(static_cast<KOggFile *>(record->reader), frame);
    if (record->type == KAUDIOFMT_MPEG)
        return seekMpgSamples(record->reader, frame);
    // The Vorbis and MPEG readers check the range themselves. Here, frame equal to frames, the
    // end, is allowed.
    if (frame > record->frames)
        return -1;
    // sf_seek returns the new offset or -1, and any offset becomes 1.
    return sf_seek(static_cast<SNDFILE *>(record->reader), frame, SEEK_SET) < 0 ? -1 : 1;
}

void convertIntToFloat(const int16_t *in, float *out, int n)
{
    if (!in || !out)
        return;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
}

int k_audioFilePlayable(const char *path, char *cause, size_t size)
{
    // Cleared first so that a refusal left by an earlier open on this thread is not reported for
    // this path.
    t_refusal.clear();
    KAudioFile *record = openKAudioFile(path, nullptr, nullptr);
    const bool playable = record != nullptr;
    closeKAudioReading(&record);
    // A refusal that named no cause yields an empty string, and snprintf cuts the cause to size.
    if (!playable && cause && size > 0)
        std::snprintf(cause, size, "%s", t_refusal.c_str());
    return playable ? 1 : 0;
}
