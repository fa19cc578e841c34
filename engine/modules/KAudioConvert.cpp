/*
 * Converts audio in three ways: folding one or two interleaved float channels into one or two
 * outputs with per-side gains, copying a stereo file to mono, and encoding a libsndfile-readable
 * file as Ogg Vorbis. Both file converters write through a PendingFile, which holds a KSafeFile
 * and discards it on every return unless committed; libsndfile reaches that file through the
 * virtual I/O callbacks in g_safeFileIO. The order is always: open the pending file, open the
 * writer, write block by block, close the writer, check each recorded error, then commit. A failed
 * check at any step returns 0 and leaves the commit undone.
 */
#include "KAudioConvert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include "KAudioFile.h"
#include "KSafeFile.h"

namespace {

// Frames per read and write block; the stereo buffer holds 2 x this many floats, the Vorbis read
// buffer channels x this many.
const int kConvertBlock = 1024;

// Emitted by foldable for any rejection, so a null pointer or negative frame count also produces
// this channel message.
void reportChannels(int inChannels, int outChannels)
{
    std::fprintf(stderr, "*** ERROR Export to Tovra : incorrect number of channels %d -> %d !\n",
                 inChannels, outChannels);
}

// Folds frames into one or two destinations: interleaved frames (right = left + 1) or separate
// planes. One loop per combination, with a constant stride, so that each one vectorises.
template <bool Interleaved>
void foldFrames(float *left, float *right, int outChannels, const float *in, int inChannels,
                int frames, float gainL, float gainR)
{
    // Interleaved stereo puts frame i's left sample at 2i and its right at 2i + 1 (right = left +
    // 1), so frame 3 lands at out[6] and out[7].
    const int stride = Interleaved ? 2 : 1; // used only when there are two output channels
    // A mono-to-mono fold is a plain copy: the gains are not applied.
    if (inChannels == 1 && outChannels == 1) {
        for (int i = 0; i < frames; ++i)
            left[i] = in[i];
    } else if (inChannels == 1) {
        for (int i = 0; i < frames; ++i) {
            left[i * stride] = in[i] * gainL;
            right[i * stride] = in[i] * gainR;
        }
    } else if (outChannels == 1) {
        // Example: left 0.4 and right 0.2 with unity gains give 0.5 x (0.4 + 0.2) = 0.3.
        for (int i = 0; i < frames; ++i)
            left[i] = 0.5f * (in[2 * i] * gainL + in[2 * i + 1] * gainR);
    } else {
        for (int i = 0; i < frames; ++i) {
            left[i * stride] = in[2 * i] * gainL;
            right[i * stride] = in[2 * i + 1] * gainR;
        }
    }
}

// Checks shared by both entry points; zero frames passes, so the loops do nothing and the caller
// still returns 1.
bool foldable(const void *out, int outChannels, const float *in, int inChannels, int frames)
{
    if (!out || !in || frames < 0 || inChannels < 1 || inChannels > 2 || outChannels < 1 ||
        outChannels > 2) {
        reportChannels(inChannels, outChannels);
        return false;
    }
    return true;
}

// libsndfile's virtual I/O over a safe file's stream.
sf_count_t safeLength(void *user)
{
    // Saves the current position, seeks to the end to measure the length, then restores the
    // position; -1 when the position is unknown or the seek fails.
    FILE *f = KSafeFile_stream(static_cast<KSafeFile *>(user));
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end;
}

sf_count_t safeSeek(sf_count_t offset, int whence, void *user)
{
    FILE *f = KSafeFile_stream(static_cast<KSafeFile *>(user));
    // On success returns the new absolute position, which libsndfile expects from a seek.
    if (std::fseek(f, static_cast<long>(offset), whence) != 0)
        return -1;
    return std::ftell(f);
}

sf_count_t safeRead(void *buffer, sf_count_t count, void *user)
{
    // Reads straight from the safe file's stream; a short count at end of file is passed through
    // as is.
    return static_cast<sf_count_t>(std::fread(buffer, 1, static_cast<size_t>(count),
                                              KSafeFile_stream(static_cast<KSafeFile *>(user))));
}

sf_count_t safeWrite(const void *buffer, sf_count_t count, void *user)
{
    // Writes go through KSafeFile_write so the safe file records a refusal; reporting 0 rather
    // than a partial count tells libsndfile the whole write failed.
    return KSafeFile_write(static_cast<KSafeFile *>(user), buffer, static_cast<size_t>(count))
               ? count
               : 0;
}

sf_count_t safeTell(void *user)
{
    return std::ftell(KSafeFile_stream(static_cast<KSafeFile *>(user)));
}

// Field order follows SF_VIRTUAL_IO: length, seek, read, write, tell; k_sfOpenSafeFile passes the
// KSafeFile as the user pointer each callback receives.
SF_VIRTUAL_IO g_safeFileIO = {safeLength, safeSeek, safeRead, safeWrite, safeTell};

// A save through KSafeFile, discarded unless committed.
class PendingFile {
public:
    // Opening can fail and leave m_file null; callers check isOpen and read errno at once.
    explicit PendingFile(const char *destination) : m_file(KSafeFile_open(destination)) {}
    // Runs on every return path, so any early exit drops the unfinished save.
    ~PendingFile() { KSafeFile_discard(&m_file); }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    KSafeFile *file() const { return m_file; }
    bool write(const void *data, size_t length) { return KSafeFile_write(m_file, data, length); }
    // Success only when the commit returns exactly 1.
    bool commit() { return KSafeFile_commit(&m_file) == 1; }
    int commitJob(KProgress *progress) { return KSafeFile_commitJob(&m_file, progress, true); }
    int error() const { return KSafeFile_error(m_file); }

private:
    KSafeFile *m_file;
};

// The same path spelled twice, or two names of one file (a link, "./a.wav" and "a.wav").
bool sameFile(const char *a, const char *b)
{
    // Identical spellings match without touching the file system, even when neither file exists
    // yet.
    if (std::strcmp(a, b) == 0)
        return true;
    struct stat first, second;
    // Otherwise both must exist and share device and inode; a destination not yet created fails
    // its stat and so counts as a different file.
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool cancelled(const KProgress *progress)
{
    // A null progress record is never cancelled.
    return progress && KProgress_getState(progress) == KPROGRESS_STOPPED;
}

} // namespace

// --- Channel folding ---------------------------------------------------------------------------

int mixChannels(float **out, int outChannels, const float *in, int inChannels, int frames,
                const double *gains)
{
    // The plane form also needs the planes themselves: out[0] always, out[1] only for two output
    // channels.
    if (!foldable(out, outChannels, in, inChannels, frames) || !out[0] ||
        (outChannels == 2 && !out[1])) {
        return 0;
    }
    // Null gains mean unity on both sides; non-null gains must hold two elements, both read even
    // for mono input.
    foldFrames<false>(out[0], outChannels == 2 ? out[1] : nullptr, outChannels, in, inChannels,
                      frames, gains ? static_cast<float>(gains[0]) : 1.0f,
                      gains ? static_cast<float>(gains[1]) : 1.0f);
    return 1;
}

int mixChannels_2(float *out, int outChannels, const float *in, int inChannels, int frames,
                  const double *gains)
{
    if (!foldable(out, outChannels, in, inChannels, frames))
        return 0;
    // Interleaved output: the right channel starts one float after the left; with one output
    // channel it is never written.
    foldFrames<true>(out, out + 1, outChannels, in, inChannels, frames,
                     gains ? static_cast<float>(gains[0]) : 1.0f,
                     gains ? static_cast<float>(gains[1]) : 1.0f);
    return 1;
}

// --- Stereo to mono ----------------------------------------------------------------------------

namespace {

// Keeps the first cause of a failed conversion for the caller and says it on stderr.
class ConvertFailure {
public:
    // Clears the text at once, so an empty text afterwards means no failure was reported; a null
    // text or zero size reports to stderr only.
    ConvertFailure(char *text, size_t size) : m_text(text), m_size(size)
    {
        if (m_text && m_size > 0)
            m_text[0] = '\0';
    }

    // The format attribute lets the compiler check each call's arguments against its format.
    void operator()(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        std::fprintf(stderr, "*** ERROR k_convertStereoToMono : %s\n", line);
        // Only the first message is kept, since later ones find the text non-empty; lines are cut
        // at 1023 bytes.
        if (m_text && m_size > 0 && m_text[0] == '\0')
            std::snprintf(m_text, m_size, "%s", line);
    }

private:
    char *m_text;
    size_t m_size;
};

// Why nothing can be created beside `path`: its folder is missing or not writable.
std::string folderProblem(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    // The folder is everything before the last slash: "dir/x.wav" gives "dir", "/x.wav" gives "/",
    // and "x.wav" gives ".".
    const std::string folder = slash ? std::string(path, slash == path ? 1 : slash - path) : ".";
    struct stat status;
    // A missing or unwritable folder is explained by errno as left by stat or access.
    if (stat(folder.c_str(), &status) != 0 || access(folder.c_str(), W_OK) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    // The folder exists, is writable and is a directory, so no specific cause can be named.
    return "the file system refused the file";
}

// The libsndfile format of a mono copy written to `destination`: the type from its extension
// (Ogg Vorbis and MP3 through libsndfile's own encoders), the source's sample encoding when the
// type takes it, else the best PCM encoding the type takes. 0 when libsndfile writes no such file.
int monoOutputFormat(const char *destination, const KAudioFile *input)
{
    // Type from the destination's extension; 0 when the extension maps to no known type.
    const int type = k_getAudioType(destination);
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.channels = 1;
    info.samplerate = static_cast<int>(input->format->rate);
    // Ogg Vorbis and MP3 each have one fixed encoding, checked only against the channel count and
    // rate.
    if (type == KAUDIOFMT_VORBIS) {
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        return sf_format_check(&info) ? info.format : 0;
    }
    if (type == KAUDIOFMT_MPEG) {
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        return sf_format_check(&info) ? info.format : 0;
    }
    if (type == 0)
        return 0;
    // A compressed source has no PCM sample encoding to keep, so 16-bit is tried first.
    const bool compressed = input->type == KAUDIOFMT_VORBIS || input->type == KAUDIOFMT_MPEG;
    const int kept = compressed ? SF_FORMAT_PCM_16 : (input->format->code & KAUDIOFMT_SUB_MASK);
    // The first encoding libsndfile accepts wins: the kept one, then 24-bit, then 16-bit PCM; a
    // 24-bit source aimed at a type without 24-bit support ends at 16-bit.
    for (const int subtype :
         {kept, static_cast<int>(SF_FORMAT_PCM_24), static_cast<int>(SF_FORMAT_PCM_16)}) {
        info.format = type | subtype;
        if (sf_format_check(&info))
            return info.format;
    }
    return 0;
}

} // namespace

int k_convertStereoToMono(const char *source, const char *destination)
{
    // The same conversion with no cause buffer: failures go to stderr only.
    return k_convertStereoToMonoWithCause(source, destination, nullptr, 0);
}

int k_convertStereoToMonoWithCause(const char *source, const char *destination, char *cause,
                                   size_t causeSize)
{
    // Built first so the cause is cleared even when the very first check fails.
    ConvertFailure failure(cause, causeSize);
    if (!source || !destination) {
        failure("no file named");
        return 0;
    }
    // Writing over the source would replace the file still being read.
    if (sameFile(source, destination)) {
        failure("\"%s\" is the source itself", destination);
        return 0;
    }
    struct stat status;
    // Checked before opening so the system's reason (missing file, no permission) can be named.
    if (stat(source, &status) != 0) {
        failure("cannot read \"%s\" (%s)", source, std::strerror(errno));
        return 0;
    }
    int frames = 0;
    // frames receives the length the reading layer announces; the copy is compared with it after
    // the loop.
    KAudioFile *input = openKAudioFile(source, nullptr, &frames);
    if (!input) {
        failure("\"%s\" is not a readable audio file", source);
        return 0;
    }
    if (input->format->channels != 2) {
        failure("\"%s\" has %d channels, not 2", source, input->format->channels);
        closeKAudioReading(&input);
        return 0;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.format = monoOutputFormat(destination, input);
    info.channels = 1;
    info.samplerate = static_cast<int>(input->format->rate);
    if (info.format == 0) {
        // The extension is the text after the last dot, empty when there is none.
        const char *dot = std::strrchr(destination, '.');
        failure("this program cannot write a mono audio file of type \"%s\" at %d Hz (\"%s\")",
                dot ? dot + 1 : "", info.samplerate, destination);
        closeKAudioReading(&input);
        return 0;
    }
    PendingFile pending(destination);
    if (!pending.isOpen()) {
        // errno is saved before lstat or folderProblem can change it.
        const int cause = errno;
        struct stat link;
        // A symbolic link whose target cannot be created is told apart from an unwritable folder.
        if (lstat(destination, &link) == 0 && S_ISLNK(link.st_mode))
            failure("the link \"%s\" leads to no file (%s)", destination, std::strerror(cause));
        else
            failure("cannot write in the folder of \"%s\" (%s)", destination,
                    folderProblem(destination).c_str());
        closeKAudioReading(&input);
        return 0;
    }
    SNDFILE *output = k_sfOpenSafeFile(pending.file(), &info);
    if (!output) {
        // The safe file's recorded error is preferred; otherwise libsndfile's global error text
        // explains the refusal.
        const int cause = pending.error();
        failure("cannot write \"%s\" (%s)", destination,
                cause != 0 ? std::strerror(cause) : sf_strerror(nullptr));
        closeKAudioReading(&input);
        return 0;
    }
    // With clipping on, samples beyond +-1.0 are clipped, not wrapped, when libsndfile converts
    // them to integers.
    sf_command(output, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    std::vector<float> stereo(2 * kConvertBlock);
    std::vector<float> mono(kConvertBlock);
    int64_t total = 0;
    bool written = true;
    int got;
    // Stops at the first refused write, or when the reader returns no frames or a negative count.
    while (written && (got = readKAudioSamples_float(input, stereo.data(), kConvertBlock)) > 0) {
        for (int i = 0; i < got; ++i)
            mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) * 0.5f;
        written = sf_writef_float(output, mono.data(), got) == got;
        total += got;
    }
    // The cause is captured before sf_close, which may write again and change the error state.
    std::string writeError;
    if (pending.error() != 0)
        writeError = std::strerror(pending.error());
    else if (!written || sf_error(output) != SF_ERR_NO_ERROR)
        writeError = sf_strerror(output);
    written = written && sf_error(output) == SF_ERR_NO_ERROR;
    // sf_close always runs and its own failure also fails the copy, since it may write the final
    // header.
    written = sf_close(output) == 0 && written;
    // A refusal that happened only during the close gets its cause here.
    if (writeError.empty() && pending.error() != 0)
        writeError = std::strerror(pending.error());
    // The reader is closed before any result is checked, so every later return has released it.
    closeKAudioReading(&input);
    // A refused write ends the copy early: its cause comes first.
    if (!written) {
        failure("cannot write \"%s\" (%s)", destination,
                writeError.empty() ? "write error" : writeError.c_str());
        return 0;
    }
    // A shortfall from the announced length fails the copy rather than putting a shorter file in
    // place.
    if (total != frames) {
        failure("read %lld of %d frames of \"%s\"", static_cast<long long>(total), frames, source);
        return 0;
    }
    // Commit comes only after every check has passed; errno then tells why the rename failed.
    if (!pending.commit()) {
        const int cause = errno;
        failure("cannot put \"%s\" in place (%s)", destination,
                cause != 0 ? std::strerror(cause) : folderProblem(destination).c_str());
        return 0;
    }
    return 1;
}

// --- Ogg Vorbis encoder ------------------------------------------------------------------------

namespace {

// The Ogg stream and Vorbis encoder of one conversion, released together.
struct VorbisEncoder {
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // Record which parts were set up, so the destructor clears exactly those.
    bool streamReady = false, dspReady = false;

    // info and comment are set up unconditionally, so the destructor can always clear them.
    VorbisEncoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisEncoder()
    {
        // block and dsp are cleared together because start sets dspReady only after both exist.
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        if (streamReady)
            ogg_stream_clear(&stream);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    bool start(int channels, int rate, float quality, PendingFile &out)
    {
        // Non-zero when libvorbis cannot encode this channel count, rate and quality together.
        const int result = vorbis_encode_init_vbr(&info, channels, rate, quality);
        if (result != 0) {
            std::fprintf(
                stderr,
                "*** Error OggVorbis (%d) - convertSndfileToOgg()::vorbis_encode_init_vbr() "
                "***\n",
                result);
            return false;
        }
        // A failed analysis set-up leaves dspReady false, so the destructor skips the dsp and
        // block.
        if (vorbis_analysis_init(&dsp, &info) != 0)
            return false;
        vorbis_block_init(&dsp, &block);
        dspReady = true;
        ogg_stream_init(&stream, 0);
        streamReady = true;
        ogg_packet identification, comments, setup;
        // The three header packets are flushed as pages before any audio, so audio data starts on
        // a page of its own.
        vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &setup);
        ogg_stream_packetin(&stream, &identification);
        ogg_stream_packetin(&stream, &comments);
        ogg_stream_packetin(&stream, &setup);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0)
            if (!writePage(page, out))
                return false;
        return true;
    }

    // Takes every finished block out of the encoder and writes every finished page.
    bool drain(PendingFile &out)
    {
        ogg_packet packet;
        ogg_page page;
        // blockout returns 1 while a full block is ready; the null packet argument leaves packet
        // output to the bitrate calls below.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // pageout yields only completed pages, so some packets may wait in the stream
                // until a later drain.
                while (ogg_stream_pageout(&stream, &page) != 0)
                    if (!writePage(page, out))
                        return false;
            }
        }
        return true;
    }

    static bool writePage(const ogg_page &page, PendingFile &out)
    {
        // Header then body; the body is skipped once the header write is refused.
        return out.write(page.header, static_cast<size_t>(page.header_len)) &&
               out.write(page.body, static_cast<size_t>(page.body_len));
    }
};

// Ends a compression that failed, unless it was cancelled: failed state and the message.
int failCompression(KProgress *progress, int cause)
{
    // A cancel keeps the caller's stopped state and sets no message.
    if (!cancelled(progress)) {
        KProgress_setMsg(progress,
                         KSafeFile_message("Error during Vorbis compression", cause).c_str());
        KProgress_setState(progress, KPROGRESS_FAILED);
    }
    return 0;
}

} // namespace

SNDFILE *k_sfOpenSafeFile(KSafeFile *file, SF_INFO *info)
{
    // A null file or info returns null without calling libsndfile.
    return file && info ? sf_open_virtual(&g_safeFileIO, SFM_WRITE, info, file) : nullptr;
}

int convertSndfileToOgg(const char *source, const char *destination, float quality,
                        KProgress *progress)
{
    // NaN is refused because std::clamp would pass it through unchanged.
    if (!source || !destination || std::isnan(quality))
        return 0;
    if (sameFile(source, destination)) {
        std::fprintf(stderr, "*** ERROR convertSndfileToOgg : \"%s\" is the source itself\n",
                     destination);
        return 0;
    }
    struct stat status;
    // Only a regular file is accepted as source.
    if (stat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "*** ERROR convertSndfileToOgg : cannot read \"%s\"\n", source);
        return 0;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE *input = sf_open(source, SFM_READ, &info);
    if (!input) {
        std::fprintf(stderr, "*** ERROR convertSndfileToOgg : cannot read \"%s\" (%s)\n", source,
                     sf_strerror(nullptr));
        return 0;
    }
    // Raw files carry no header describing their layout; a Vorbis identification header stores the
    // channel count in one byte, hence 255.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW || info.channels < 1 ||
        info.channels > 255 || info.samplerate < 1 || info.samplerate > KAUDIOFILE_MAX_RATE) {
        std::fprintf(stderr,
                     "*** ERROR convertSndfileToOgg : unsupported stream in \"%s\" (%d channels, "
                     "%d Hz)\n",
                     source, info.channels, info.samplerate);
        sf_close(input);
        return 0;
    }
    PendingFile pending(destination);
    if (!pending.isOpen()) {
        // errno is saved before sf_close can change it.
        const int cause = errno;
        sf_close(input);
        return failCompression(progress, cause);
    }
    // A stage of its own: the bar restarts for it, and a cancel made before it began ends it.
    if (progress && !KProgress_beginStage(progress, "Vorbis compression...", info.frames)) {
        sf_close(input);
        return 0;
    }

    const int channels = info.channels;
    VorbisEncoder encoder;
    // Quality outside the range is brought to its nearest end: 1.5 becomes 1.0.
    bool ok = encoder.start(channels, info.samplerate, std::clamp(quality, -0.1f, 1.0f), pending);
    std::vector<float> buffer(static_cast<size_t>(channels) * kConvertBlock);
    int64_t done = 0;
    bool ended = false;
    while (ok && !ended) {
        // The hold point is skipped on the first pass, before any frame has been encoded.
        if (done > 0)
            KProgress_holdPoint(progress, "vorbis");
        if (cancelled(progress)) {
            ok = false;
            break;
        }
        const sf_count_t got = sf_readf_float(input, buffer.data(), kConvertBlock);
        if (got > 0) {
            // Only the frames read go in, so the encoded stream keeps the source's length.
            float **planes = vorbis_analysis_buffer(&encoder.dsp, kConvertBlock);
            for (int c = 0; c < channels; ++c)
                for (sf_count_t i = 0; i < got; ++i)
                    planes[c][i] = buffer[static_cast<size_t>(i) * channels + c];
            vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(got));
            done += got;
            // The record finishes with the file committed, not with the last block.
            if (done < info.frames)
                KProgress_setIProg(progress, done);
        } else {
            // No frames means end of file or a read error; writing zero frames marks the end of
            // the stream, so the drain that follows gives out the last packets.
            ok = sf_error(input) == SF_ERR_NO_ERROR;
            vorbis_analysis_wrote(&encoder.dsp, 0);
            ended = true;
        }
        // The drain runs after every pass, the final one included.
        ok = ok && encoder.drain(pending);
    }
    sf_close(input);
    if (!ok) {
        // The safe file's recorded error names the cause; 0 gives no system reason.
        const int cause = pending.error();
        std::fprintf(stderr, "*** ERROR convertSndfileToOgg : \"%s\" not written%s\n", destination,
                     KSafeFile_message("", cause).c_str());
        return failCompression(progress, cause);
    }
    // 1 is success; 0 has its cause in errno; any other result is reported without a system cause.
    const int committed = pending.commitJob(progress);
    if (committed != 1)
        return failCompression(progress, committed == 0 ? errno : 0);
    return 1;
}
