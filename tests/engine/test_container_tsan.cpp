// The interactive-music container: the byte scramble, description-only files, Vorbis and
// uncompressed track containers written and read back, standard Ogg validity once unscrambled,
// atomic writes, and refusal of damaged files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include "../PollUntil.h"
#include "AudioFixtures.h"
#include "KCodecVorbis.h"
#include "KContainer.h"
#include "KOggSndfile.h"
#include "KResample.h"
#include "KSafeFile.h"
#include "KScramble.h"
#include "KZarkXml.h"
#include "ProjectBuilder.h"
#include "tvr_utils.h"

namespace
{

using fixtures::TempDir;

// Takes its bytes by value, so the caller's image stays as it was. Position 0 is passed because
// whole file images are handled from their first byte. On an empty string, &bytes[0] yields the
// terminator and the length is 0, which the "empty" damaged case relies on.
std::string unscramble(std::string bytes)
{
    kd(&bytes[0], bytes.size(), 0);
    return bytes;
}

// The other direction from unscramble. Images built or damaged in memory go through it before
// being written as files, so that the engine's readers open them as they would an export.
std::string scramble(std::string bytes)
{
    ke(&bytes[0], bytes.size(), 0);
    return bytes;
}

// Takes a string the engine allocated, copies it and releases it with tvr_free. A null result
// becomes an empty string, so a missing description fails the comparison instead of crashing it.
std::string takeText(char *text)
{
    std::string out = text ? text : "";
    tvr_free(text);
    return out;
}

// One Ogg page as pagesOf saw it. offset is where its header starts in the unscrambled image, and
// bodyBytes is its payload length without the header.
struct PageInfo {
    int serial;
    bool bos, eos;
    int64_t offset;
    long bodyBytes;
};

// Every page of an unscrambled image through libogg, which checks each CRC; fails the test when
// any byte has to be skipped.
std::vector<PageInfo> pagesOf(const std::string &image, int64_t limit = -1)
{
    // limit lets a caller parse only the leading Ogg part, e.g. up to the first embedded
    // uncompressed track; a negative limit means the whole image.
    const size_t size = limit < 0 ? image.size() : static_cast<size_t>(limit);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole image is handed to libogg in a single buffer, so ogg_sync_pageout never needs more
    // data fed in while the loop runs.
    char *buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
    std::memcpy(buffer, image.data(), size);
    ogg_sync_wrote(&sync, static_cast<long>(size));
    std::vector<PageInfo> pages;
    ogg_page page;
    int64_t offset = 0;
    int got;
    // ogg_sync_pageout gives 1 for a whole page, 0 when the remaining bytes do not make a page,
    // and a negative value when it had to skip bytes to find one. The loop therefore ends once
    // everything is consumed.
    while ((got = ogg_sync_pageout(&sync, &page)) != 0) {
        // A negative result means a bad capture pattern or CRC somewhere after offset. The test
        // fails, and the loop stops rather than counting pages from resynchronised data.
        EXPECT_EQ(1, got) << "bytes skipped (bad page or CRC) after offset " << offset;
        if (got != 1)
            break;
        pages.push_back({ogg_page_serialno(&page), ogg_page_bos(&page) != 0,
                         ogg_page_eos(&page) != 0, offset, page.body_len});
        // Header plus body is the page's full size, so offset always points at the next page.
        // After the last page it equals the number of bytes read as pages.
        offset += page.header_len + page.body_len;
    }
    ogg_sync_clear(&sync);
    // A partial page or stray bytes at the end make pageout return 0 without consuming them, so
    // the byte count falls short of size here and the test fails.
    EXPECT_EQ(static_cast<int64_t>(size), offset) << "unread bytes at the end of the Ogg part";
    return pages;
}

// vorbisfile over an unscrambled image in memory.
struct MemoryImage {
    // Points at the caller's string, which must outlive the OggVorbis_File that reads through it.
    // position is the read cursor that memRead, memSeek and memTell share.
    const std::string *bytes;
    size_t position;
};

// fread-style callback for vorbisfile: copies at most what remains and returns whole items. At the
// end it returns 0, which vorbisfile reads as end of stream.
size_t memRead(void *out, size_t size, size_t count, void *source)
{
    MemoryImage *m = static_cast<MemoryImage *>(source);
    // The subtraction cannot wrap, because memSeek keeps position within [0, size] and memRead
    // never moves it past the end.
    const size_t n = std::min(size * count, m->bytes->size() - m->position);
    std::memcpy(out, m->bytes->data() + m->position, n);
    m->position += n;
    return n / size;
}

// SEEK_SET, SEEK_CUR and SEEK_END map to a base of 0, the cursor, or the image size. For example,
// SEEK_END with offset -10 on a 1000-byte image moves to 990.
int memSeek(void *source, ogg_int64_t offset, int whence)
{
    MemoryImage *m = static_cast<MemoryImage *>(source);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? m->position
                                              : m->bytes->size();
    // Positions before the start or past the end are refused with -1 and leave the cursor where it
    // was, which keeps memRead's arithmetic valid.
    if (base + offset < 0 || base + offset > static_cast<int64_t>(m->bytes->size()))
        return -1;
    m->position = static_cast<size_t>(base + offset);
    return 0;
}

long memTell(void *source)
{
    return static_cast<long>(static_cast<MemoryImage *>(source)->position);
}

// Decodes every link of the image: per link its serial, channels and float samples.
struct Link {
    long serial;
    int channels;
    long rate;
    std::vector<float> samples;
};

// Opens the image as a chain through the memory callbacks. Because seek and tell are given,
// vorbisfile treats the source as seekable and can report every link before any sample is read.
std::vector<Link> decodeLinks(const std::string &image)
{
    MemoryImage source{&image, 0};
    OggVorbis_File vf;
    // The field order of ov_callbacks is read, seek, close, tell. The close callback is null
    // because the string belongs to the caller.
    const ov_callbacks callbacks = {memRead, memSeek, nullptr, memTell};
    std::vector<Link> links;
    // Returns 0 on success. On failure the test is marked failed and the empty list is returned
    // without calling ov_clear.
    const int opened = ov_open_callbacks(&source, &vf, nullptr, 0, callbacks);
    EXPECT_EQ(0, opened);
    if (opened != 0)
        return links;
    // Each link's serial, channels and rate are recorded first, so the read loop below can index
    // the list by the link number it reports.
    const long n = ov_streams(&vf);
    for (long i = 0; i < n; ++i) {
        vorbis_info *info = ov_info(&vf, static_cast<int>(i));
        links.push_back(
            {ov_serialnumber(&vf, static_cast<int>(i)), info->channels, info->rate, {}});
    }
    float **pcm;
    int section = 0;
    long got;
    // ov_read_float returns frames per channel in planar buffers and sets section to the link the
    // frames came from. The samples are interleaved into that link's vector.
    while ((got = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
        Link &link = links[static_cast<size_t>(section)];
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < link.channels; ++c)
                link.samples.push_back(pcm[c][f]);
    }
    // Releases the decoder state; the image itself is left alone since no close callback was
    // given.
    ov_clear(&vf);
    return links;
}

// Normalised correlation of the first count samples: 1 for the same shape at any gain, -1 for an
// inverted one. The 1e-30 keeps a silent input from dividing by zero, giving 0 then. count must
// not exceed either vector's size.
double correlation(const std::vector<float> &a, const std::vector<float> &b, size_t count)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < count; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb + 1e-30);
}

// One generated source: its file name is name plus .wav, and frames counts frames per channel at
// rate.
struct SourceTrack {
    std::string name;
    int channels;
    int rate;
    int frames;
    double frequency;
};

// A project whose tracks read generated 16-bit files.
class ContainerProject
{
public:
    // For each source, writes a 0.5-amplitude sine. Stereo sources get a second channel at 1.5
    // times the frequency and 0.3 amplitude, so swapped or merged sides change the result. Each
    // file is then added as a track of that length, bound to the file's path.
    ContainerProject(const TempDir &dir, const std::vector<SourceTrack> &sources,
                     int sfFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
        : project("Export")
    {
        for (const SourceTrack &s : sources) {
            std::vector<float> mono = fixtures::sine(s.frames, s.rate, s.frequency, 0.5);
            std::vector<float> samples = mono;
            if (s.channels == 2)
                samples = fixtures::interleave(
                    mono, fixtures::sine(s.frames, s.rate, s.frequency * 1.5, 0.3));
            const std::string path = dir.file(s.name + ".wav");
            fixtures::writeAudio(path, sfFormat, s.rate, s.channels, samples);
            project.track(s.name.c_str(), static_cast<uint32_t>(s.frames));
            EXPECT_EQ(1, addSamplePath(project.file(), s.name.c_str(), _tvr_strcpy(path.c_str())));
            paths.push_back(path);
            // The expected samples are read back from the written file rather than taken from the
            // ideal sine, so comparisons use the quantised values the engine itself will read.
            this->samples.push_back(fixtures::readAudio(path));
        }
    }
    // paths and samples are indexed like the sources and the tracks: entry k belongs to the k-th
    // track added.
    ProjectBuilder project;
    std::vector<std::string> paths;
    std::vector<std::vector<float>> samples;
};

// Starts from KStreamFormat_init and fixes 16 bits. A channel count of 0 leaves each track's own
// count, as the rate cases below state.
KStreamFormat exportFormat(int code, int channels, double rate)
{
    KStreamFormat format = {};
    KStreamFormat_init(&format);
    format.code = code;
    format.bits = 16;
    format.channels = channels;
    format.rate = rate;
    return format;
}

// --- Scramble ----------------------------------------------------------------------------------

TEST(ContainerScramble, RoundTripAtAnyPositionAndLength)
{
    // A fixed seed makes the random buffers, and any failure, repeatable.
    std::mt19937 random(7);
    const int64_t M = KSCRAMBLE_PERIOD;
    // The positions straddle the period (M - 1, M - 100, M, 2M - 5) and go far beyond 32 bits ((1
    // << 40) + 3). The lengths run from 0 up to a million bytes.
    const std::vector<std::pair<int64_t, size_t>> cases = {{0, 0},
                                                           {0, 1},
                                                           {0, 4096},
                                                           {1, 255},
                                                           {M - 1, 2},
                                                           {M - 100, 300},
                                                           {M, 17},
                                                           {2 * M - 5, 1000000},
                                                           {123456789, 65536},
                                                           {(int64_t(1) << 40) + 3, 5000}};
    for (const auto &c : cases) {
        std::vector<uint8_t> original(c.second);
        for (uint8_t &b : original)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> buffer = original;
        ke(buffer.data(), buffer.size(), c.first);
        // A change is demanded only of buffers over 300 bytes; shorter ones are only checked to
        // come back unchanged.
        if (c.second > 300) {
            EXPECT_NE(original, buffer) << c.first;
        }
        kd(buffer.data(), buffer.size(), c.first);
        EXPECT_EQ(original, buffer) << "position " << c.first << " length " << c.second;
    }
}

TEST(ContainerScramble, StoredByteDependsOnPositionModuloPeriod)
{
    // value is a copy, so each call starts from the same byte, whatever was stored before.
    auto stored = [](uint8_t value, int64_t position) {
        ke(&value, 1, position);
        return value;
    };
    const int64_t M = KSCRAMBLE_PERIOD;
    // As this expectation fixes it, the byte at position 0 is stored as the value plus
    // KSCRAMBLE_OFFSET, wrapping in uint8_t.
    EXPECT_EQ(static_cast<uint8_t>('O' + KSCRAMBLE_OFFSET), stored('O', 0));
    // Positions one period apart store a byte alike, while neighbouring positions store it
    // differently.
    for (int64_t p : {int64_t(0), int64_t(5), M - 1, int64_t(999999)}) {
        EXPECT_EQ(stored(0x41, p), stored(0x41, p + M)) << p;
        EXPECT_NE(stored(0x41, p), stored(0x41, p + 1)) << p;
    }
    // A block scrambled in one piece equals the same block scrambled in pieces.
    std::vector<uint8_t> whole(3000, 9), parts(3000, 9);
    // Scrambling 1000 bytes at M - 1000 and then 2000 bytes at M must equal scrambling 3000 bytes
    // in one call. A writer may therefore scramble a file chunk by chunk at each chunk's file
    // offset, even across a period boundary.
    ke(whole.data(), whole.size(), M - 1000);
    ke(parts.data(), 1000, M - 1000);
    ke(parts.data() + 1000, 2000, M);
    EXPECT_EQ(whole, parts);
}

TEST(ContainerScramble, VorbisQualityFromFormatCode)
{
    // The asserted points: low byte 0x00 gives 0.0, 0x05 gives 0.5 and 0x0A gives 1.0. 0xFF falls
    // outside that range and yields a value above 1e8.
    EXPECT_FLOAT_EQ(0.5f, k_vorbisQualityFromFormat(KAUDIOFMT_VORBIS | 0x105));
    EXPECT_FLOAT_EQ(0.0f, k_vorbisQualityFromFormat(KAUDIOFMT_VORBIS | 0x100));
    EXPECT_FLOAT_EQ(1.0f, k_vorbisQualityFromFormat(KAUDIOFMT_VORBIS | 0x10A));
    EXPECT_GT(k_vorbisQualityFromFormat(KAUDIOFMT_VORBIS | 0xFF), 1.0e8f);
}

// --- Description-only containers -----------------------------------------------------------------

TEST(ContainerDescription, OnePageWithBothFlagsAndTextBack)
{
    TempDir dir;
    const std::string path = dir.file("project.tvprj");
    const std::string text = "<TOVRA-2.0><VERSION>2.000000</VERSION></TOVRA-2.0>";
    // With no project and no format, only the description text is written.
    ASSERT_EQ(1, MeskToOgg5(nullptr, path.c_str(), nullptr, text.c_str(), nullptr));
    const std::string image = unscramble(fixtures::readBytes(path));
    std::vector<PageInfo> pages = pagesOf(image);
    // A short description fits one page, and that page is both the first and the last of serial 0.
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(0, pages[0].serial);
    EXPECT_TRUE(pages[0].bos);
    EXPECT_TRUE(pages[0].eos);
    EXPECT_EQ(static_cast<long>(text.size()), pages[0].bodyBytes);
    EXPECT_EQ(text, takeText(extractXmlDescFromOgg(path.c_str())));
    // Only the target is left in the directory, so no temporary file from the atomic write
    // remains.
    EXPECT_EQ(std::vector<std::string>{"project.tvprj"}, dir.entries());
}

// Three hundred tracks, each with a 300-character comment, inflate the description far past one
// page.
TEST(ContainerDescription, ProjectOfThreeHundredTracksSpansPagesAndReopens)
{
    ProjectBuilder project;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Track number " + std::to_string(i);
        project.track(name.c_str(), 44100 + i);
        // The comment letter cycles through a to z with the track index, so neighbouring comments
        // differ.
        setEltComment(project.file(), name.c_str(), std::string(300, 'a' + i % 26).c_str());
    }
    addSong(project.file(), "TITLE", "Large");
    XmlObject *tree = exportXmlDesc(project.file(), 0);
    ASSERT_NE(nullptr, tree);
    // The tree is serialised, and then freed here because the test owns it.
    const std::string text = takeText(XmlToString2(nullptr, tree));
    DeleteRecXmlObject(tree);
    // This length floor is what lets the description span the three or more pages asserted below.
    ASSERT_GT(text.size(), 65024u * 2);

    TempDir dir;
    const std::string path = dir.file("large.tvprj");
    ASSERT_EQ(1, MeskToOgg5(nullptr, path.c_str(), nullptr, text.c_str(), nullptr));
    std::vector<PageInfo> pages = pagesOf(unscramble(fixtures::readBytes(path)));
    ASSERT_GE(pages.size(), 3u);
    EXPECT_TRUE(pages.front().bos);
    EXPECT_TRUE(pages.back().eos);
    EXPECT_EQ(text, takeText(extractXmlDescFromOgg(path.c_str())));

    // A description-only container also opens as a project; _freeZark releases it.
    KFile *reopened = OpenTovraFile(path.c_str());
    ASSERT_NE(nullptr, reopened);
    EXPECT_EQ(300, tracksNbr(reopened));
    _freeZark(reopened);
}

// --- Vorbis containers
// ------------------------------------------------------------------------------

TEST(ContainerVorbis, TracksAreLinksOfAValidChainAndDecodeBack)
{
    TempDir dir;
    // The lengths differ (50000, 1000 and 30000 frames), and the middle track is mono, so link
    // lengths and channel mixing can both be told apart.
    ContainerProject source(dir, {{"Bass", 2, 44100, 50000, 220.0},
                                  {"Voice", 1, 44100, 1000, 440.0},
                                  {"Drums", 2, 44100, 30000, 330.0}});
    KFile *file = source.project.file();
    // 0x105 selects quality 0.5, as the quality test fixes; the export is stereo at 44100 Hz.
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x105, 2, 44100);
    const std::string path = dir.file("song.tvx");
    KProgress *progress = KProgress_new();
    // With a progress object the export must end in the finished state, which KProgress_getState
    // reports.
    ASSERT_EQ(1, MeskToOgg5(file, path.c_str(), &format, nullptr, progress));
    EXPECT_EQ(KPROGRESS_FINISHED, KProgress_getState(progress));
    KProgress_delete(&progress);
    // The project keeps its own stream numbers (its tracks still point to their files).
    EXPECT_EQ(KSTREAM_NONE, giveTrack(file, "Bass")->stream);

    const std::string image = unscramble(fixtures::readBytes(path));
    std::vector<PageInfo> pages = pagesOf(image);
    ASSERT_GE(pages.size(), 5u);
    // First link: the description's and track 0's beginning pages come first.
    EXPECT_TRUE(pages[0].bos && pages[0].serial == 3 && pages[0].eos);
    // The description's stream carries serial 3 here. In these tests its serial equals the track
    // count (2 with two tracks, 0 for a description alone), so it never clashes with a track's
    // serial.
    EXPECT_TRUE(pages[1].bos && pages[1].serial == 0);
    // Every later beginning page starts a link of one track, numbered in order; no serial twice in
    // a link.
    std::vector<int> linkSerials;
    // The serials already seen in the current link, starting with the first link's description and
    // track 0.
    std::set<int> inLink = {3, 0};
    for (size_t i = 2; i < pages.size(); ++i) {
        // Each later beginning page opens a new link. Its serial must not repeat one of the link
        // just closed, and the new link's set restarts with it.
        if (pages[i].bos) {
            EXPECT_FALSE(inLink.count(pages[i].serial));
            inLink = {pages[i].serial};
            linkSerials.push_back(pages[i].serial);
        }
    }
    // Tracks 1 and 2 each open one later link, in order.
    EXPECT_EQ((std::vector<int>{1, 2}), linkSerials);
    EXPECT_TRUE(pages.back().eos);

    // vorbisfile sees one link per track. The description's stream inside link 0 is not Vorbis, so
    // link k reports the serial of track k.
    std::vector<Link> links = decodeLinks(image);
    ASSERT_EQ(3u, links.size());
    for (size_t k = 0; k < links.size(); ++k) {
        EXPECT_EQ(static_cast<long>(k), links[k].serial);
        // Every link is stereo because the export format asks for two channels, even for the mono
        // source.
        EXPECT_EQ(2, links[k].channels);
        EXPECT_EQ(44100, links[k].rate);
    }
    // A link ends where its source ends: 1000 frames stay 1000.
    EXPECT_EQ(1000u * 2, links[1].samples.size());
    // Stereo sources decode close to what they were.
    for (size_t k : {size_t(0), size_t(2)}) {
        // Taking the shorter length keeps correlation from indexing past either vector.
        const size_t count = std::min(links[k].samples.size(), source.samples[k].size());
        EXPECT_GT(correlation(links[k].samples, source.samples[k], count), 0.99) << k;
    }
    // A mono source goes to both sides.
    std::vector<float> left;
    // Only even indices are taken: the left side of the stereo link made from the mono source.
    for (size_t f = 0; f < 1000; ++f)
        left.push_back(links[1].samples[2 * f]);
    EXPECT_GT(correlation(left, source.samples[1], 1000), 0.95);

    // The description names the tracks by stream.
    const std::string text = takeText(extractXmlDescFromOgg(path.c_str()));
    // Tracks now name the stream holding their audio instead of a file path.
    EXPECT_NE(std::string::npos, text.find("<STREAM>2</STREAM>"));
    EXPECT_EQ(std::string::npos, text.find("<FILE>"));
}

TEST(ContainerVorbis, PlaybackReaderReadsSeeksAndStopsAtTheLinkEnd)
{
    TempDir dir;
    // Two stereo tracks of 4096 and 20000 frames, so track 0 shares the first link with the
    // description and track 1 has a link of its own.
    ContainerProject source(dir, {{"A", 2, 44100, 4096, 200.0}, {"B", 2, 44100, 20000, 500.0}});
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x105, 2, 44100);
    const std::string path = dir.file("song.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));

    // Loads track 1. The third argument is the channel count expected of the link, which is why
    // the call asking 1 channel of this stereo container is refused below.
    KCodecVorbis *track = tvrVorbis_load(path.c_str(), 1, 2, 2, 44100.0);
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(2, track->channels);
    const int64_t frames = tvrVorbis_frames(track);
    EXPECT_EQ(20000, frames);
    // 1000 spare samples filled with 0x5555 beyond the track's length let the test see that the
    // reader clears the part of the request it cannot fill.
    std::vector<int16_t> all(static_cast<size_t>(frames) * 2 + 1000, 0x5555);
    const int bytes = static_cast<int>(all.size() * 2);
    // The reader counts bytes: 20000 stereo frames of 2-byte samples make 80000, which is frames *
    // 4.
    EXPECT_EQ(frames * 4, tvrVorbis_read(track, all.data(), bytes));
    // The rest of the request is cleared.
    EXPECT_EQ(0, all.back());
    // Once the link is exhausted, a further read returns 0.
    EXPECT_EQ(0, tvrVorbis_read(track, all.data(), 400));

    // A seek lands on the same samples as a straight read.
    ASSERT_EQ(1, tvrVorbis_seek(track, 10000));
    // 200 samples are 100 stereo frames, or 400 bytes. Frame 10000 begins at interleaved index
    // 20000 of the straight read, and a tolerance of 2 allows for decoding after a seek.
    std::vector<int16_t> part(200);
    EXPECT_EQ(400, tvrVorbis_read(track, part.data(), 400));
    for (size_t i = 0; i < part.size(); ++i)
        EXPECT_NEAR(all[20000 + i], part[i], 2) << i;
    // A seek past the last frame fails with a negative value.
    EXPECT_GT(0, tvrVorbis_seek(track, frames + 1));
    KCodecVorbis_close(&track);
    // Closing takes the pointer's address and sets it to null.
    EXPECT_EQ(nullptr, track);

    // Track 0 of the first link starts at its own first sample.
    KCodecVorbis *first = tvrVorbis_load(path.c_str(), 0, 0, 2, 0.0);
    ASSERT_NE(nullptr, first);
    // Track 0 reports its own 4096 frames, although its link also holds the description's stream.
    EXPECT_EQ(4096, tvrVorbis_frames(first));
    KCodecVorbis_close(&first);

    // The failing loads below print errors; capturing stderr keeps them out of the test output.
    testing::internal::CaptureStderr();
    // Only links 0 and 1 exist, so index 2 is refused.
    EXPECT_EQ(nullptr, tvrVorbis_load(path.c_str(), 2, 2, 2, 44100.0)); // no such link
    EXPECT_EQ(nullptr, tvrVorbis_load(path.c_str(), 0, 1, 2, 44100.0)); // channels differ
    EXPECT_EQ(nullptr, tvrVorbis_load(dir.file("none.tvx").c_str(), 0, 2, 2, 44100.0));
    testing::internal::GetCapturedStderr();
}

// A link whose codebooks cannot be built is refused at open (the decoder would otherwise fail on
// the first read and divide by zero on the next); the other tracks still read.
TEST(ContainerVorbis, DamagedCodebooksAreRefusedAtOpen)
{
    TempDir dir;
    // Two mono tracks, so both links are mono, and track 1's link is the one damaged.
    ContainerProject source(dir, {{"A", 1, 44100, 3000, 200.0}, {"B", 1, 44100, 3000, 500.0}});
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x105, 1, 44100);
    const std::string path = dir.file("song.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    const std::string image = unscramble(fixtures::readBytes(path));
    // The damaged image is scrambled again, so the reader meets it as it would a real file.
    fixtures::writeBytes(path, scramble(fixtures::breakCodebook(image, 1)));

    testing::internal::CaptureStderr();
    KCodecVorbis *broken = tvrVorbis_load(path.c_str(), 1, 0, 2, 0.0);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, broken);
    // Closing accepts a null pointer, which is what the refused load left.
    KCodecVorbis_close(&broken);
    EXPECT_NE(std::string::npos, message.find("cannot be decoded")) << message;

    // Track 0's link is untouched and still decodes fully: 3000 mono frames are 6000 bytes.
    KCodecVorbis *good = tvrVorbis_load(path.c_str(), 0, 0, 2, 0.0);
    ASSERT_NE(nullptr, good);
    std::vector<int16_t> samples(3000);
    EXPECT_EQ(6000, tvrVorbis_read(good, samples.data(), 6000));
    KCodecVorbis_close(&good);
}

// A lost page in the middle of a track is a hole the decoder steps over: every read but the last
// is filled, and only the lost page's samples are missing.
TEST(ContainerVorbis, ALostPageIsSteppedOver)
{
    TempDir dir;
    // Track B is 400000 stereo frames, enough to span many pages; channel count 0 keeps each
    // track's own.
    ContainerProject source(dir, {{"A", 1, 44100, 3000, 200.0}, {"B", 2, 44100, 400000, 500.0}});
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x105, 0, 44100);
    const std::string path = dir.file("song.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    std::string image = unscramble(fixtures::readBytes(path));
    std::vector<PageInfo> trackPages;
    // Serial 1 is track B, which has a link of its own after track 0's.
    for (const PageInfo &page : pagesOf(image))
        if (page.serial == 1)
            trackPages.push_back(page);
    ASSERT_GT(trackPages.size(), 8u);
    const PageInfo &lost = trackPages[trackPages.size() / 2];
    // Bytes are cut from the middle page's start up to the next page of the same serial. Since B's
    // link holds only serial 1 pages, exactly one page disappears.
    image.erase(static_cast<size_t>(lost.offset), trackPages[trackPages.size() / 2 + 1].offset - lost.offset);
    fixtures::writeBytes(path, scramble(image));

    KCodecVorbis *track = tvrVorbis_load(path.c_str(), 1, 0, 2, 0.0);
    ASSERT_NE(nullptr, track);
    std::vector<int16_t> samples(2000);
    int64_t frames = 0;
    int got, shortReads = 0;
    testing::internal::CaptureStderr();
    // Each 4000-byte read asks for 1000 stereo frames, so got / 4 counts frames.
    while ((got = tvrVorbis_read(track, samples.data(), 4000)) > 0) {
        frames += got / 4;
        shortReads += got < 4000;
    }
    testing::internal::GetCapturedStderr();
    // Only the last read may come back short; the hole is crossed without ending a read early.
    EXPECT_LE(shortReads, 1);
    // More than 300000 frames but fewer than the full 400000: only the lost page's samples are
    // missing.
    EXPECT_GT(frames, 300000);
    EXPECT_LT(frames, 400000);
    KCodecVorbis_close(&track);
}

// What a command prints (both streams) and whether it succeeded.
std::pair<bool, std::string> runTool(const std::string &command)
{
    std::string output;
    // 2>&1 folds the command's error stream into what the pipe returns, so the output shown on
    // failure holds both.
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {false, "cannot run " + command};
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    // pclose gives the command's exit status; 0 means it succeeded.
    return {pclose(pipe) == 0, output};
}

// The standard Ogg tools accept every Vorbis container written, its scramble removed: tracks of
// one page, of many pages, empty, mono and stereo.
TEST(ContainerVorbis, StandardToolsAcceptTheContainers)
{
    // Each case is a set of tracks and a format code, named in failure messages.
    struct Case {
        const char *name;
        std::vector<SourceTrack> tracks;
        int code;
    } cases[] = {
        {"one short track", {{"A", 1, 44100, 300, 200.0}}, KAUDIOFMT_VORBIS | 0x105},
        {"one-page tracks", {{"A", 2, 44100, 1000, 200.0}, {"B", 1, 44100, 2000, 300.0}},
         KAUDIOFMT_VORBIS | 0x105},
        {"empty and long", {{"A", 2, 44100, 0, 200.0}, {"B", 2, 44100, 100000, 300.0}},
         KAUDIOFMT_VORBIS | 0x105},
    };
    for (const Case &c : cases) {
        TempDir dir;
        ContainerProject source(dir, c.tracks);
        // A channel count of 0 keeps each track's own, so mono and stereo links sit in one file.
        KStreamFormat format = exportFormat(c.code, 0, 44100);
        const std::string path = dir.file("song.tvx");
        ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr))
            << c.name;
        const std::string plain = dir.file("song.ogg");
        // The copy is unscrambled and given an .ogg name so that the standard tools read it as
        // plain Ogg.
        fixtures::writeBytes(plain, unscramble(fixtures::readBytes(path)));
        // oggdec decodes fully but quietly into /dev/null, so only decoding errors or warnings
        // reach the output.
        for (const std::string tool : {"ogginfo", "oggz-validate", "oggdec -Q -o /dev/null"}) {
            const auto [ok, output] = runTool(tool + " '" + plain + "'");
            EXPECT_TRUE(ok) << c.name << ": " << tool << "\n" << output;
            EXPECT_EQ(std::string::npos, output.find("WARNING")) << c.name << ": " << output;
            // "rror" matches both "Error" and "error".
            EXPECT_EQ(std::string::npos, output.find("rror")) << c.name << ": " << output;
        }
    }
}

// The pages of an Ogg stream given another serial number, their checksums set again.
std::string withSerial(const std::string &stream, int serial)
{
    // Feeds the whole stream in at once and rewrites it page by page into a new string.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char *buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
    std::memcpy(buffer, stream.data(), stream.size());
    ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
    std::string out;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // Bytes 14 to 17 of an Ogg page header hold the serial, least significant byte first.
        for (int b = 0; b < 4; ++b)
            page.header[14 + b] = static_cast<unsigned char>(static_cast<uint32_t>(serial) >>
                                                             (8 * b));
        // Changing the serial invalidates the page CRC, so it is computed again before the page is
        // copied out.
        ogg_page_checksum_set(&page);
        out.append(reinterpret_cast<const char *>(page.header), page.header_len);
        out.append(reinterpret_cast<const char *>(page.body), page.body_len);
    }
    ogg_sync_clear(&sync);
    return out;
}

// A container whose second track is a stream oggenc made with more channels than the player
// mixes: the track is refused when it is opened, naming it and the cause, and nothing of it is
// decoded (the reader keeps one stereo frame when it opens a track); the first track still plays.
TEST(ContainerVorbis, TracksOfMoreThanTwoChannelsAreRefusedAtOpen)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 1, 44100, 3000, 200.0}, {"B", 1, 44100, 3000, 500.0}});
    // A mono export of two mono tracks, so link 0 is a whole mono track usable as the container's
    // head.
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x105, 1, 44100);
    const std::string exported = dir.file("song.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), exported.c_str(), &format, nullptr, nullptr));
    std::string head;
    // head becomes every byte before the first page of serial 1: the description and all of track
    // 0's link.
    for (const PageInfo &page : pagesOf(unscramble(fixtures::readBytes(exported))))
        if (page.serial == 1) {
            head = unscramble(fixtures::readBytes(exported))
                       .substr(0, static_cast<size_t>(page.offset));
            break;
        }
    ASSERT_FALSE(head.empty());
    for (const int channels : {3, 8, 16}) {
        const std::string wav = dir.file("many.wav"), ogg = dir.file("many.ogg");
        // sox makes a 16-bit WAV with the requested channel count, and oggenc encodes it. Both
        // must succeed, or the case cannot be built.
        const auto [made, output] = runTool("sox -n -b 16 -r 44100 -c " + std::to_string(channels) +
                                            " '" + wav + "' synth 0.2 sine 440 && oggenc -Q -o '" +
                                            ogg + "' '" + wav + "'");
        ASSERT_TRUE(made) << "sox and oggenc make the stream\n" << output;
        const std::string path = dir.file("many.tvx");
        // The foreign stream takes serial 1 and follows the head, so it stands where track 1's
        // link would be.
        fixtures::writeBytes(path, scramble(head + withSerial(fixtures::readBytes(ogg), 1)));

        testing::internal::CaptureStderr();
        KCodecVorbis *track = tvrVorbis_load(path.c_str(), 1, 0, 2, 0.0);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nullptr, track) << channels;
        KCodecVorbis_close(&track);
        // The message names the track index, the channel count found and the limit.
        EXPECT_NE(std::string::npos,
                  message.find("track 1 : " + std::to_string(channels) +
                               " channels (only mono and stereo files are handled)"))
            << message;

        // Track 0 is unaffected: 3000 mono frames read as 6000 bytes.
        KCodecVorbis *first = tvrVorbis_load(path.c_str(), 0, 0, 2, 0.0);
        ASSERT_NE(nullptr, first) << channels;
        std::vector<int16_t> samples(3000);
        EXPECT_EQ(6000, tvrVorbis_read(first, samples.data(), 6000)) << channels;
        KCodecVorbis_close(&first);
    }
}

TEST(ContainerVorbis, EachTrackIsFoundAloneInALargeContainer)
{
    TempDir dir;
    std::vector<SourceTrack> sources;
    // Each track is 1000 frames longer and 40 Hz higher than the one before, so a wrong link would
    // be caught by the frame count or the correlation.
    for (int i = 0; i < 12; ++i)
        sources.push_back({"T" + std::to_string(i), 2, 44100, 200000 + 1000 * i, 150.0 + 40 * i});
    ContainerProject source(dir, sources);
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0xFF, 2, 44100); // highest quality
    const std::string path = dir.file("large.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    ASSERT_GT(fixtures::readBytes(path).size(), 8u * 65536); // large enough to be bisected
    for (int k = 0; k < 12; ++k) {
        KCodecVorbis *track = tvrVorbis_load(path.c_str(), k, 2, 2, 44100.0);
        ASSERT_NE(nullptr, track) << k;
        EXPECT_EQ(0, track->decoderLink) << k; // the decoder sees this track's bytes alone
        // Each track reports exactly its source's frame count.
        EXPECT_EQ(sources[k].frames, tvrVorbis_frames(track)) << k;
        std::vector<int16_t> samples(2 * 4000);
        // 4000 stereo frames are 8000 samples, or 16000 bytes, and the read must fill them all.
        ASSERT_EQ(static_cast<int>(samples.size() * 2),
                  tvrVorbis_read(track, samples.data(), static_cast<int>(samples.size() * 2)));
        // The 16-bit values become floats without scaling. Correlation ignores gain, so they still
        // compare with the source's floats in [-1, 1].
        std::vector<float> decoded(samples.begin(), samples.end());
        EXPECT_GT(correlation(decoded, source.samples[k], decoded.size()), 0.99) << k;
        KCodecVorbis_close(&track);
    }
}

TEST(ContainerVorbis, LongDescriptionKeepsFirstLinkDecodable)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 1, 44100, 8000, 300.0}, {"B", 1, 44100, 8000, 600.0}});
    // 200000 filler characters make the description span many pages.
    const std::string text = "<TOVRA-2.0>" + std::string(200000, 'x') + "</TOVRA-2.0>";
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x103, 1, 44100);
    const std::string path = dir.file("big.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, text.c_str(), nullptr));
    const std::string image = unscramble(fixtures::readBytes(path));
    std::vector<PageInfo> pages = pagesOf(image);
    ASSERT_GE(pages.size(), 4u);
    // The description's first page begins its stream (serial 2, for two tracks) but is not its
    // last, because the text continues on later pages.
    EXPECT_TRUE(pages[0].bos && pages[0].serial == 2 && !pages[0].eos);
    // Track 0's beginning page comes second, so both beginning pages lead the first link ahead of
    // the description's remaining pages.
    EXPECT_TRUE(pages[1].bos && pages[1].serial == 0);
    std::vector<Link> links = decodeLinks(image);
    ASSERT_EQ(2u, links.size());
    // The link decodes correctly despite the description pages between its own.
    EXPECT_GT(correlation(links[0].samples, source.samples[0], 8000), 0.99);
    EXPECT_EQ(text, takeText(extractXmlDescFromOgg(path.c_str())));
    // The engine's reader also opens track 0 behind the long description.
    KCodecVorbis *track = tvrVorbis_load(path.c_str(), 0, 1, 2, 44100.0);
    ASSERT_NE(nullptr, track);
    KCodecVorbis_close(&track);

    // The same description before uncompressed tracks: the table starts after its last page.
    KStreamFormat wav = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100);
    // The same path is overwritten, now with uncompressed WAV tracks after the same description.
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &wav, text.c_str(), nullptr));
    EXPECT_EQ(text, takeText(extractXmlDescFromOgg(path.c_str())));
    // Index 1 opens the second embedded file, "B", which has 8000 frames.
    SOggSF *raw = k_oggSndfileOpen(path.c_str(), 1);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(8000, raw->info.frames);
    k_sndfile_close(&raw);

    // A project without tracks in a Vorbis container: no link follows, so every page of the
    // description comes first.
    ProjectBuilder empty;
    // A project with one group and no tracks.
    empty.group("G");
    ASSERT_EQ(1, MeskToOgg5(empty.file(), path.c_str(), &format, text.c_str(), nullptr));
    EXPECT_EQ(text, takeText(extractXmlDescFromOgg(path.c_str())));
}

TEST(ContainerVorbis, ResampledTrackKeepsItsDuration)
{
    TempDir dir;
    // One second at 48000 Hz.
    ContainerProject source(dir, {{"Fast", 1, 48000, 48000, 440.0}});
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x104, 1, 44100);
    const std::string path = dir.file("rate.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    std::vector<Link> links = decodeLinks(unscramble(fixtures::readBytes(path)));
    ASSERT_EQ(1u, links.size());
    // Exported at 44100 Hz, the link holds 44100 mono samples, still one second.
    EXPECT_EQ(44100, links[0].rate);
    EXPECT_EQ(44100u, links[0].samples.size());
}

// Game music loops on its tracks: a Vorbis track ends at the length the description gives (the
// link's last granule position), not at a whole number of encoder blocks, whether it was
// resampled or not, for libvorbisfile and for the engine's own reader alike.
TEST(ContainerVorbis, TracksEndAtTheLengthTheDescriptionGives)
{
    TempDir dir;
    // The lengths are chosen off any block size: 6151 frames, four seconds, a single frame, and
    // 7001 frames at 48000 Hz that will be resampled.
    ContainerProject source(dir, {{"Bell", 1, 44100, 6151, 880.0},
                                  {"Loop", 2, 44100, 176400, 220.0},
                                  {"Odd", 1, 44100, 1, 440.0},
                                  {"Fast", 2, 48000, 7001, 330.0}});
    // Channel count 0 keeps mono and stereo tracks as they are.
    KStreamFormat format = exportFormat(KAUDIOFMT_VORBIS | 0x104, 0, 44100);
    const std::string path = dir.file("loops.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    KFile *back = OpenTovraFile(path.c_str());
    ASSERT_NE(nullptr, back);
    const std::vector<Link> links = decodeLinks(unscramble(fixtures::readBytes(path)));
    ASSERT_EQ(4u, links.size());
    const char *names[] = {"Bell", "Loop", "Odd", "Fast"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const int64_t described = tvr_getTrackSize(back, names[k]);
        const int64_t sourceFrames[] = {6151, 176400, 1, 7001};
        // The resampled track's expected length comes from KResampler_streamFrames for 7001 frames
        // from 48000 to 44100 Hz; the other tracks keep their source counts.
        EXPECT_EQ(k == 3 ? KResampler_streamFrames(48000, 44100, 7001) : sourceFrames[k],
                  described);
        // vorbisfile stops each link at its last granule, so the decoded sample count is the
        // described length times the channels.
        EXPECT_EQ(static_cast<size_t>(described * links[k].channels), links[k].samples.size());
        KCodecVorbis *track = tvrVorbis_load(path.c_str(), k, 0, 2, 0.0);
        ASSERT_NE(nullptr, track);
        EXPECT_EQ(described, tvrVorbis_frames(track));
        std::vector<int16_t> samples(8192);
        int64_t frames = 0;
        // Each read asks for 16384 bytes; dividing by 2 bytes times the track's channels gives
        // frames.
        for (int got; (got = tvrVorbis_read(track, samples.data(), 16384)) > 0;)
            frames += got / (2 * track->channels);
        EXPECT_EQ(described, frames);
        KCodecVorbis_close(&track);
    }
    _freeZark(back);
}

// --- Uncompressed containers
// -------------------------------------------------------------------------

int64_t readInt64(const std::string &image, size_t at)
{
    // Eight bytes stored least significant first: the loop reads from the most significant byte,
    // at + 7, down to at.
    uint64_t v = 0;
    for (int b = 7; b >= 0; --b)
        v = (v << 8) | static_cast<uint8_t>(image[at + b]);
    return static_cast<int64_t>(v);
}

// name is both the test suffix and the extension of the extracted copy; magic is the four bytes
// expected at each embedded track's start.
struct RawCase {
    const char *name;
    int code;
    const char *magic;
};

// Parameterised by RawCase through INSTANTIATE_TEST_SUITE_P below.
class ContainerRaw : public testing::TestWithParam<RawCase>
{
};

TEST_P(ContainerRaw, TracksComeBackBitExactWithTheirTable)
{
    const RawCase &c = GetParam();
    TempDir dir;
    // Lengths of 5000, 2049 and 4096 frames; 2049 is the length a standard reader must find in the
    // extracted second file.
    ContainerProject source(dir, {{"One", 2, 44100, 5000, 220.0},
                                  {"Two", 1, 44100, 2049, 330.0},
                                  {"Three", 2, 44100, 4096, 440.0}});
    KStreamFormat format = exportFormat(c.code, 0, 44100);
    const std::string path = dir.file("song.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    // The format is passed by pointer, and the export updates its code: RAW comes back as AU.
    if ((c.code & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) {
        EXPECT_EQ(SF_FORMAT_AU, format.code & SF_FORMAT_TYPEMASK); // RAW is written as AU
    }

    const std::string image = unscramble(fixtures::readBytes(path));
    const size_t size = image.size();
    // For three tracks the trailer is 32 bytes: three little-endian 8-byte offsets at size - 32,
    // size - 24 and size - 16, then the track count in the last 8 bytes.
    EXPECT_EQ(3, readInt64(image, size - 8));
    std::vector<int64_t> offsets = {readInt64(image, size - 32), readInt64(image, size - 24),
                                    readInt64(image, size - 16)};
    // Only the bytes before the first embedded file form Ogg pages: one page of serial 3, the
    // description.
    std::vector<PageInfo> pages = pagesOf(image, offsets[0]);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(3, pages[0].serial);
    for (int64_t offset : offsets)
        EXPECT_EQ(0, image.compare(static_cast<size_t>(offset), 4, c.magic)) << offset;

    for (int k = 0; k < 3; ++k) {
        SOggSF *track = k_oggSndfileOpen(path.c_str(), k);
        ASSERT_NE(nullptr, track) << k;
        EXPECT_EQ(offsets[k], track->start);
        // A track ends on the byte before the next track's start, or, for the last track, before
        // the 32-byte trailer.
        EXPECT_EQ((k < 2 ? offsets[k + 1] : static_cast<int64_t>(size) - 32) - 1, track->end);
        // Exactly the source's frames: the last block is not padded.
        const std::vector<float> &expected = source.samples[k];
        const int channels = track->info.channels;
        EXPECT_EQ(static_cast<sf_count_t>(expected.size() / channels), track->info.frames);
        // 64 spare samples ask for more than exists, and the read must return exactly the track's
        // bytes.
        std::vector<int16_t> samples(expected.size() + 64);
        const int bytes =
            k_sndfile_read(track, samples.data(), static_cast<int>(samples.size() * 2));
        ASSERT_EQ(static_cast<int>(expected.size() * 2), bytes);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(static_cast<int16_t>(std::lrint(expected[i] * 32768.0)), samples[i])
                << k << ":" << i;
        // Seeking returns the frame reached, and the next frame read starts at sample index 100 *
        // channels of the source.
        EXPECT_EQ(100, k_sndfile_seek(track, 100));
        int16_t frame[2];
        EXPECT_EQ(2 * channels, k_sndfile_read(track, frame, 2 * channels));
        EXPECT_EQ(static_cast<int16_t>(std::lrint(expected[100 * channels] * 32768.0)), frame[0]);
        k_sndfile_close(&track);
        // Closing sets the handle to null.
        EXPECT_EQ(nullptr, track);
    }
    // The embedded files are complete: their headers carry their real sizes, and a standard
    // reader sees each one's length.
    std::string second =
        image.substr(static_cast<size_t>(offsets[1]), static_cast<size_t>(offsets[2] - offsets[1]));
    // RIFF stores the size of everything after its first 8 bytes, little-endian, at bytes 4 to 7.
    if (std::string(c.magic) == "RIFF") {
        const uint32_t riff = static_cast<uint8_t>(second[4]) |
                              static_cast<uint8_t>(second[5]) << 8 |
                              static_cast<uint8_t>(second[6]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(second[7])) << 24;
        EXPECT_EQ(second.size() - 8, riff);
    }
    // The AU header is big-endian: data offset at bytes 4 to 7 and data size at 8 to 11, which
    // must cover the rest of the file.
    if (std::string(c.magic) == ".snd") {
        const uint32_t dataOffset =
            static_cast<uint8_t>(second[4]) << 24 | static_cast<uint8_t>(second[5]) << 16 |
            static_cast<uint8_t>(second[6]) << 8 | static_cast<uint8_t>(second[7]);
        const uint32_t dataSize = static_cast<uint32_t>(static_cast<uint8_t>(second[8])) << 24 |
                                  static_cast<uint8_t>(second[9]) << 16 |
                                  static_cast<uint8_t>(second[10]) << 8 |
                                  static_cast<uint8_t>(second[11]);
        EXPECT_EQ(second.size() - dataOffset, dataSize);
    }
    // The second file extracted alone, with its own extension, must read as 2049 frames through a
    // standard reader.
    const std::string copy = dir.file(std::string("second.") + c.name);
    fixtures::writeBytes(copy, second);
    SF_INFO info{};
    fixtures::readAudio(copy, &info);
    EXPECT_EQ(2049, info.frames);
}

// A panned track keeps its pan, also a 16-bit stereo one written to 16-bit stereo, where only
// one side is lowered and unchanged samples could otherwise be copied as they are; a centred
// 16-bit mono track written to 16-bit stereo takes its samples on both sides.
TEST(ContainerRawMix, PanAndChannelsAreBakedIn)
{
    TempDir dir;
    // Three 3000-frame tracks: a mono and a stereo one to be panned, and a centred mono one.
    ContainerProject source(dir, {{"Mono", 1, 44100, 3000, 440.0},
                                  {"Stereo", 2, 44100, 3000, 330.0},
                                  {"Centred", 1, 44100, 3000, 550.0}});
    KElement_setPan(source.project.elt("Mono"), 0.5);    // left side at half gain
    KElement_setPan(source.project.elt("Stereo"), -0.5); // right side at half gain
    // All three are written as 16-bit stereo.
    KStreamFormat format = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100);
    const std::string path = dir.file("mix.tvx");
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
    for (int k = 0; k < 3; ++k) {
        SOggSF *track = k_oggSndfileOpen(path.c_str(), k);
        ASSERT_NE(nullptr, track);
        ASSERT_EQ(2, track->info.channels);
        std::vector<int16_t> samples(6000);
        // 3000 stereo frames are 12000 bytes.
        ASSERT_EQ(12000, k_sndfile_read(track, samples.data(), 12000));
        k_sndfile_close(&track);
        const std::vector<float> &in = source.samples[k];
        // Tracks 0 and 2 come from mono sources, so their single channel is expected on both
        // sides.
        const bool mono = k != 1;
        for (size_t f = 0; f < 3000; ++f) {
            const double left = (mono ? in[f] : in[2 * f]) * 32768.0;
            const double right = (mono ? in[f] : in[2 * f + 1]) * 32768.0;
            // Only the panned side is halved: the left of track 0 and the right of track 1. The
            // other side, and both sides of track 2, stay at full scale within one unit.
            ASSERT_NEAR(k == 0 ? 0.5 * left : left, samples[2 * f], 1.0) << k << ":" << f;
            ASSERT_NEAR(k == 1 ? 0.5 * right : right, samples[2 * f + 1], 1.0) << k << ":" << f;
        }
    }
}

// The lambda names each instance after its RawCase, giving suffixes such as wav or caf.
INSTANTIATE_TEST_SUITE_P(Formats, ContainerRaw,
                         testing::Values(RawCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "RIFF"},
                                         RawCase{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "FORM"},
                                         RawCase{"au", SF_FORMAT_AU | SF_FORMAT_PCM_16, ".snd"},
                                         RawCase{"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, "caff"},
                                         RawCase{"raw", SF_FORMAT_RAW | SF_FORMAT_PCM_16, ".snd"}),
                         [](const testing::TestParamInfo<RawCase> &info) {
                             return std::string(info.param.name);
                         });

// --- Export at another rate than the sources'
// ----------------------------------------------------------

// The audio a container stores for track k: frames, channels and rate, decoded from its Vorbis
// link or read from its uncompressed file.
struct StoredAudio {
    // frames stays -1 when track k cannot be found or opened.
    int64_t frames = -1;
    int channels = 0;
    double rate = 0.0;
};

StoredAudio storedAudio(const std::string &path, bool vorbis, int k)
{
    StoredAudio stored;
    if (vorbis) {
        std::vector<Link> links = decodeLinks(unscramble(fixtures::readBytes(path)));
        // The index and channel checks keep a missing link from being read and a zero channel
        // count from being divided by.
        if (k < static_cast<int>(links.size()) && links[k].channels > 0)
            stored = {static_cast<int64_t>(links[k].samples.size() / links[k].channels),
                      links[k].channels, static_cast<double>(links[k].rate)};
    } else if (SOggSF *raw = k_oggSndfileOpen(path.c_str(), k)) {
        // Uncompressed tracks are opened directly, and libsndfile's info gives their frames,
        // channels and rate.
        stored = {raw->info.frames, raw->info.channels, static_cast<double>(raw->info.samplerate)};
        k_sndfile_close(&raw);
    }
    return stored;
}

// Tracks of 44.1 kHz files exported at another rate load back with the frame counts, start
// dates, rate and channels of the audio stored for them, so their durations and positions in
// seconds are those of the sources; the project keeps its own values.
TEST(ContainerRate, ReadBackTracksDescribeTheStoredAudio)
{
    const struct {
        const char *what;
        int code;
        int rate;
        int channels; // 0: each track's own
    } cases[] = {
        {"Vorbis 22050", KAUDIOFMT_VORBIS | 0x104, 22050, 0},
        {"Vorbis 48000 mono", KAUDIOFMT_VORBIS | 0x104, 48000, 1},
        {"WAV 22050 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
        {"WAV 48000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0},
        {"AIFF 44100", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 0},
    };
    // The mono track starts at frame 22050 of the 44100 Hz project, half a second in.
    const struct {
        const char *name;
        int channels;
        int frames;
        int date;
    } tracks[] = {{"Stereo", 2, 30001, 0}, {"Mono", 1, 10000, 22050}};
    TempDir dir;
    ContainerProject source(
        dir, {{tracks[0].name, tracks[0].channels, 44100, tracks[0].frames, 220.0},
              {tracks[1].name, tracks[1].channels, 44100, tracks[1].frames, 440.0}});
    KFile *file = source.project.file();
    // The date is set after the track was added, so the project length is computed again.
    giveTrack(file, "Mono")->date = tracks[1].date;
    computeLengthFile(file);
    const double seconds = lengthInSec(file);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KStreamFormat format = exportFormat(c.code, c.channels, c.rate);
        const std::string path = dir.file("rate.tvx");
        ASSERT_EQ(1, MeskToOgg5(file, path.c_str(), &format, nullptr, nullptr));
        KFile *back = OpenTovraFile(path.c_str());
        ASSERT_NE(nullptr, back);
        for (int k = 0; k < 2; ++k) {
            const auto &t = tracks[k];
            SCOPED_TRACE(t.name);
            KTrack *track = giveTrack(back, t.name);
            ASSERT_NE(nullptr, track);
            // Streams are numbered in track order.
            ASSERT_EQ(k, track->stream);
            const bool vorbis = (c.code & KAUDIOFMT_MAJOR_MASK) == KAUDIOFMT_VORBIS;
            const StoredAudio stored = storedAudio(path, vorbis, k);
            // The audio really is at the export rate: ceil(frames x rate / 44100) frames.
            EXPECT_EQ(c.rate, stored.rate);
            // Worked case: 30001 frames at 22050 Hz is 15000.5, which rounds up to 15001.
            EXPECT_EQ((static_cast<int64_t>(t.frames) * c.rate + 44099) / 44100, stored.frames);
            EXPECT_EQ(c.channels > 0 ? c.channels : t.channels, stored.channels);
            // And the description says so.
            EXPECT_EQ(stored.frames, static_cast<int64_t>(tvr_getTrackSize(back, t.name)));
            EXPECT_EQ(stored.rate, k_getTrackRate(back, track));
            EXPECT_EQ(stored.channels, k_getTrackChannels(back, track));
            // The start date scales with the rate: 22050 becomes 11025 at 22050 Hz and 24000 at
            // 48000 Hz.
            EXPECT_EQ(std::llround(t.date * (c.rate / 44100.0)), track->date);
            // Durations in seconds match the source to within one frame at the export rate.
            EXPECT_NEAR(t.frames / 44100.0, tvr_getTrackLength(back, t.name), 1.0 / c.rate);
        }
        EXPECT_NEAR(seconds, lengthInSec(back), 1.0 / c.rate);
        _freeZark(back);
    }
    // The source project still holds its original lengths, dates, rate and channels after all five
    // exports.
    for (const auto &t : tracks) {
        KTrack *track = giveTrack(file, t.name);
        EXPECT_EQ(static_cast<uint32_t>(t.frames), track->length);
        EXPECT_EQ(t.date, track->date);
        EXPECT_EQ(44100.0, k_getTrackRate(file, track));
        EXPECT_EQ(t.channels, k_getTrackChannels(file, track));
    }
}

// A container written with its tracks' source frame counts in the description (as files were
// before the description followed the export rate) loads as it always did: nothing in it tells
// the counts apart.
// The peak of the process's resident memory since the last reset, in kilobytes; resets it.
long residentPeakKb(bool reset)
{
    // VmHWM in /proc/self/status is the peak resident size in kilobytes.
    std::ifstream status("/proc/self/status");
    long peak = -1;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stol(line.substr(6));
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

// A source at a very low rate is stored at the export rate block by block: the export's memory
// is that of a few blocks, not of the ratio of the rates times a block (a 10-frame 1 Hz file
// stored at 44100 Hz took gigabytes).
TEST(ContainerRate, ExportMemoryStaysThatOfABlockWhateverTheRates)
{
    TempDir dir;
    // A stereo source at 1 Hz, ten frames long.
    ContainerProject source(dir, {{"Slow", 2, 1, 10, 0.1}});
    // The frame count the 44100 Hz container must hold for those ten source frames.
    const int64_t stored = KResampler_streamFrames(1, 44100, 10);
    for (const int code : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, KAUDIOFMT_VORBIS | 0x104}) {
        SCOPED_TRACE(code);
        KStreamFormat format = exportFormat(code, 0, 44100);
        const std::string path = dir.file("slow.tvx");
        // The first call resets the peak, and the second reads the baseline the export is measured
        // against.
        residentPeakKb(true);
        const long before = residentPeakKb(false);
        ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &format, nullptr, nullptr));
        // The peak may grow by less than 64 * 1024 kB, which is 64 MiB.
        EXPECT_LT(residentPeakKb(false) - before, 64 * 1024);
        KFile *back = OpenTovraFile(path.c_str());
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(stored, tvr_getTrackSize(back, "Slow"));
        _freeZark(back);
        const StoredAudio audio = storedAudio(path,
                                              (code & KAUDIOFMT_MAJOR_MASK) == KAUDIOFMT_VORBIS, 0);
        EXPECT_EQ(stored, audio.frames);
    }
}

TEST(ContainerRate, ADescriptionWithSourceCountsLoadsAsWritten)
{
    TempDir dir;
    ContainerProject source(dir, {{"Mono", 1, 44100, 10000, 440.0}});
    KFile *file = source.project.file();
    KTrack *mono = giveTrack(file, "Mono");
    // Stream 0 is set only while the description is exported, so the text names the stream while
    // carrying the source's 10000 frames at 44100 Hz. The value is then restored.
    mono->stream = 0;
    const std::string text = takeText(exportToCleanXmlDesc(file));
    mono->stream = KSTREAM_NONE;
    KStreamFormat format = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 22050);
    const std::string path = dir.file("older.tvx");
    ASSERT_EQ(1, MeskToOgg5(file, path.c_str(), &format, text.c_str(), nullptr));
    // Exported at 22050 Hz, the stored audio holds 5000 frames.
    EXPECT_EQ(5000, storedAudio(path, false, 0).frames);
    KFile *back = OpenTovraFile(path.c_str());
    ASSERT_NE(nullptr, back);
    // The description given is taken as written: 10000 frames at 44100 Hz, not the stored 5000 at
    // 22050.
    EXPECT_EQ(10000u, tvr_getTrackSize(back, "Mono"));
    EXPECT_EQ(44100.0, k_getTrackRate(back, giveTrack(back, "Mono")));
    _freeZark(back);
}

// --- Failures
// ---------------------------------------------------------------------------------------

TEST(ContainerErrors, ExportRefusalsSetCodesAndMessages)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 1, 44100, 3000, 300.0}});
    KFile *file = source.project.file();
    const std::string path = dir.file("out.tvx");
    // The contents that every failed export below must leave in place.
    fixtures::writeBytes(path, "previous export");
    KProgress *progress = KProgress_new();
    testing::internal::CaptureStderr();

    KStreamFormat flac = exportFormat(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, 44100);
    // FLAC is not an accepted container format: the error code, message and failed state are all
    // set.
    EXPECT_EQ(KCONTAINER_ERR_FORMAT, MeskToOgg5(file, path.c_str(), &flac, nullptr, progress));
    EXPECT_STREQ("Error : Export failed!", KProgress_getMsg(progress));
    EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));

    KStreamFormat wav = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100);
    // A target in a missing directory fails with the file error and a message on stderr.
    EXPECT_EQ(KCONTAINER_ERR_FILE,
              MeskToOgg5(file, dir.file("missing/out.tvx").c_str(), &wav, nullptr, nullptr));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, stderrText.find("ERROR MeskToOgg5 : cannot open"));

    // A track without audio.
    source.project.track("Silent", 100);
    // Resets the progress object so the next export starts from a clean state and message.
    KProgress_init(progress);
    // A track bound to no audio file fails initialisation.
    EXPECT_EQ(KCONTAINER_ERR_TRACKS, MeskToOgg5(file, path.c_str(), &wav, nullptr, progress));
    EXPECT_STREQ("Error during iniatialization", KProgress_getMsg(progress));
    removeTrack(file, "Silent");

    // An unreadable track file.
    std::remove(source.paths[0].c_str());
    // With the first source file deleted, both the WAV and the Vorbis export fail with the format
    // error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(KCONTAINER_ERR_FORMAT, MeskToOgg5(file, path.c_str(), &wav, nullptr, nullptr));
    KStreamFormat vorbis = exportFormat(KAUDIOFMT_VORBIS | 0x105, 1, 44100);
    EXPECT_EQ(KCONTAINER_ERR_FORMAT, MeskToOgg5(file, path.c_str(), &vorbis, nullptr, nullptr));
    testing::internal::GetCapturedStderr();

    KProgress_init(progress);
    // A null first argument is refused with -1 and a message.
    EXPECT_EQ(-1, exportToTovraPrg(nullptr, file, &wav, progress));
    EXPECT_STREQ("Error in Parameters", KProgress_getMsg(progress));
    KProgress_delete(&progress);

    EXPECT_EQ("previous export", fixtures::readBytes(path));
    // A.wav was deleted above, and no failed export left a temporary file behind.
    EXPECT_EQ((std::vector<std::string>{"out.tvx"}), dir.entries()); // the source was removed
}

// KSafeFile_failWritesAfter makes writes fail once the byte limit is reached; -1 lifts the limit
// again.
TEST(ContainerErrors, FailedWritesKeepThePreviousFile)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 2, 44100, 20000, 300.0}, {"B", 1, 44100, 9000, 200.0}});
    KFile *file = source.project.file();
    KStreamFormat wav = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100);
    KStreamFormat vorbis = exportFormat(KAUDIOFMT_VORBIS | 0x105, 2, 44100);
    const std::string text(100000, 'd');
    // One WAV export, one Vorbis export, and one description-only export of 100000 bytes.
    const std::vector<std::function<int(const std::string &)>> exports = {
        [&](const std::string &to) { return MeskToOgg5(file, to.c_str(), &wav, nullptr, nullptr); },
        [&](const std::string &to) {
            return MeskToOgg5(file, to.c_str(), &vorbis, nullptr, nullptr);
        },
        [&](const std::string &to) {
            return MeskToOgg5(nullptr, to.c_str(), nullptr, text.c_str(), nullptr);
        },
    };
    const std::string path = dir.file("out.tvx");
    fixtures::writeBytes(path, "previous");
    testing::internal::CaptureStderr();
    for (size_t e = 0; e < exports.size(); ++e) {
        const std::string reference = dir.file("reference.tvx");
        // A successful reference export gives the full size; it is then removed, so the directory
        // listing below stays exact.
        ASSERT_EQ(1, exports[e](reference));
        const int64_t size = static_cast<int64_t>(fixtures::readBytes(reference).size());
        std::remove(reference.c_str());
        // Limits of 0, 1, half and all but one byte: each export must fail, whatever stage the
        // writes stop in.
        for (int64_t limit : {int64_t(0), int64_t(1), size / 2, size - 1}) {
            KSafeFile_failWritesAfter(limit);
            EXPECT_GT(0, exports[e](path)) << e << " limit " << limit;
            KSafeFile_failWritesAfter(-1);
        }
    }
    testing::internal::GetCapturedStderr();
    // After twelve failed writes to the same path, its previous contents are intact.
    EXPECT_EQ("previous", fixtures::readBytes(path));
    EXPECT_EQ((std::vector<std::string>{"A.wav", "B.wav", "out.tvx"}), dir.entries());
}

// The message carries the system's error text for the missing directory.
TEST(ContainerErrors, UnwritableTargetNamesItsCause)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 1, 44100, 2000, 300.0}});
    KProgress *progress = KProgress_new();
    KStreamFormat wav = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100);
    testing::internal::CaptureStderr();
    EXPECT_GT(0, MeskToOgg5(source.project.file(), dir.file("missing/out.tvx").c_str(), &wav,
                            nullptr, progress));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
    EXPECT_STREQ("Cannot write the file (No such file or directory)", KProgress_getMsg(progress));
    KProgress_delete(&progress);
    EXPECT_EQ(std::vector<std::string>{"A.wav"}, dir.entries());
}

// The progress is already stopped before the export begins.
TEST(ContainerErrors, CancelledExportLeavesNothing)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 1, 44100, 20000, 300.0}});
    KProgress *progress = KProgress_new();
    KProgress_setState(progress, KPROGRESS_STOPPED);
    KStreamFormat wav = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100);
    EXPECT_GT(
        0, MeskToOgg5(source.project.file(), dir.file("out.tvx").c_str(), &wav, nullptr, progress));
    KProgress_delete(&progress);
    // Only the source file remains, so the cancelled export created no target.
    EXPECT_EQ(std::vector<std::string>{"A.wav"}, dir.entries());
}

// Cancels from another thread once encoding has reported progress, with two encoder threads
// running.
TEST(ContainerErrors, VorbisExportCancelledWhileEncodingLeavesNothing)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 2, 44100, 400000, 300.0},
                                  {"B", 2, 44100, 400000, 200.0},
                                  {"C", 2, 44100, 400000, 250.0}});
    KProgress *progress = KProgress_new();
    std::atomic<bool> done{false};
    // done also ends the wait if the export finishes first, so join never hangs.
    std::thread canceller([&] {
        pollUntil([&] { return done.load() || KProgress_getProg(progress) > 0.0; });
        KProgress_setState(progress, KPROGRESS_STOPPED);
    });
    // Two encoder threads for this export; 0 is restored afterwards so that later tests are not
    // affected.
    KContainer_setEncoderThreads(2);
    KStreamFormat vorbis = exportFormat(KAUDIOFMT_VORBIS | 0x105, 2, 44100);
    const int result =
        MeskToOgg5(source.project.file(), dir.file("out.tvx").c_str(), &vorbis, nullptr, progress);
    done.store(true);
    canceller.join();
    KContainer_setEncoderThreads(0);
    EXPECT_GT(0, result);
    // The state stays stopped; the export does not overwrite it with failed.
    EXPECT_EQ(KPROGRESS_STOPPED, KProgress_getState(progress));
    KProgress_delete(&progress);
    EXPECT_EQ((std::vector<std::string>{"A.wav", "B.wav", "C.wav"}), dir.entries());
}

// A 0-frame track next to a 100-frame one, exported as WAV and then as Vorbis.
TEST(ContainerErrors, EmptyTrackExportsWithFiniteProgress)
{
    TempDir dir;
    ContainerProject source(dir, {{"Empty", 1, 44100, 0, 100.0}, {"Short", 1, 44100, 100, 100.0}});
    for (int code : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, KAUDIOFMT_VORBIS | 0x105}) {
        KProgress *progress = KProgress_new();
        KStreamFormat format = exportFormat(code, 1, 44100);
        EXPECT_EQ(1, MeskToOgg5(source.project.file(), dir.file("out.tvx").c_str(), &format,
                                nullptr, progress))
            << code;
        EXPECT_EQ(KPROGRESS_FINISHED, KProgress_getState(progress));
        KProgress_delete(&progress);
    }
    // The file now holds the Vorbis export, so opening it as uncompressed fails.
    SOggSF *track = k_oggSndfileOpen(dir.file("out.tvx").c_str(), 0); // the Vorbis container
    EXPECT_EQ(nullptr, track);
    k_sndfile_close(&track);
    // Loading the empty track with 1 expected channel succeeds; it has 0 frames and accepts a seek
    // to 0.
    KCodecVorbis *empty = tvrVorbis_load(dir.file("out.tvx").c_str(), 0, 1, 2, 44100.0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, tvrVorbis_frames(empty));
    EXPECT_EQ(1, tvrVorbis_seek(empty, 0));
    KCodecVorbis_close(&empty);
}

TEST(ContainerErrors, DecoderMessages)
{
    testing::internal::CaptureStderr();
    // OggVorbisError returns the code it was given, so a caller can return its result directly.
    EXPECT_EQ(-132, OggVorbisError("ctx", -132));
    EXPECT_EQ(-9, OggVorbisError("ctx", -9));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        std::string::npos,
        text.find(
            "*** Error OggVorbis (-132) - ctx : Bitstream does not contain any Vorbis data. ***"));
    // A code it does not know is printed as "Unknown error".
    EXPECT_NE(std::string::npos, text.find("*** Error OggVorbis (-9) - ctx : Unknown error. ***"));
}

// The unscrambled image of a description-only container holding `text` as it stands.
std::string descriptionImage(const std::string &text)
{
    // One packet marked both first and last on serial 0. Its length comes from text.size(), so NUL
    // bytes in the text are kept.
    ogg_stream_state state;
    ogg_stream_init(&state, 0);
    ogg_packet packet;
    std::memset(&packet, 0, sizeof(packet));
    packet.packet = reinterpret_cast<unsigned char *>(const_cast<char *>(text.data()));
    packet.bytes = static_cast<long>(text.size());
    packet.b_o_s = 1;
    packet.e_o_s = 1;
    ogg_stream_packetin(&state, &packet);
    std::string image;
    ogg_page page;
    // Flushing until no page is left puts the whole packet into pages, whatever its length.
    while (ogg_stream_flush(&state, &page) > 0) {
        image.append(reinterpret_cast<const char *>(page.header), page.header_len);
        image.append(reinterpret_cast<const char *>(page.body), page.body_len);
    }
    ogg_stream_clear(&state);
    return image;
}

// Damaged files: every reader refuses with a message, never crashes.
TEST(ContainerErrors, DamagedContainersAreRefused)
{
    TempDir dir;
    ContainerProject source(dir, {{"A", 1, 44100, 3000, 300.0}, {"B", 2, 44100, 2500, 200.0}});
    const std::string path = dir.file("good.tvx");
    KStreamFormat wav = exportFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100);
    ASSERT_EQ(1, MeskToOgg5(source.project.file(), path.c_str(), &wav, nullptr, nullptr));
    const std::string image = unscramble(fixtures::readBytes(path));
    const size_t size = image.size();
    // With two tracks the trailer is 24 bytes, so the first track's offset sits at size - 24.
    const size_t firstTrack = static_cast<size_t>(readInt64(image, size - 24));

    // Writes an 8-byte little-endian value into a copy, leaving the good image untouched for the
    // other cases.
    auto setInt64 = [](std::string bytes, size_t at, int64_t value) {
        for (int b = 0; b < 8; ++b)
            bytes[at + b] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * b));
        return bytes;
    };
    // A seeded generator makes the noise case repeatable.
    std::mt19937 random(3);
    std::string noise(5000, 0);
    for (char &ch : noise)
        ch = static_cast<char>(random());
    std::string badCrc = image;
    // Byte 30 lies inside the first page, so flipping one bit there breaks its checksum.
    badCrc[30] ^= 0x40;
    const std::string readable = "<ZARK><VERSION>2.0</VERSION></ZARK>";
    // Each entry damages one part of an otherwise good image: its length, the Ogg pages, the track
    // count, the offsets, the trailer, or the description's bytes.
    const std::map<std::string, std::string> damaged = {
        {"empty", ""},
        {"short", image.substr(0, 20)},
        {"cut page", image.substr(0, 60)},
        {"bad crc", badCrc},
        {"noise", noise},
        {"count huge", setInt64(image, size - 8, INT64_C(1) << 60)},
        {"count negative", setInt64(image, size - 8, -2)},
        {"count mismatch",
         setInt64(setInt64(image, size - 8, 1), size - 16, static_cast<int64_t>(firstTrack))},
        {"offset past end", setInt64(image, size - 16, static_cast<int64_t>(size) + 100)},
        {"offsets descending", setInt64(image, size - 16, static_cast<int64_t>(firstTrack) - 1)},
        {"offset in description", setInt64(image, size - 24, 3)},
        {"no trailer", image.substr(0, size - 32)},
        {"nul in description", descriptionImage(std::string("<ZARK>") + '\0' + readable)},
    };
    testing::internal::CaptureStderr();
    for (const auto &d : damaged) {
        const std::string file = dir.file("damaged.tvx");
        fixtures::writeBytes(file, scramble(d.second));
        // Every damaged file is refused both as an uncompressed track and as a Vorbis track.
        SOggSF *track = k_oggSndfileOpen(file.c_str(), 1);
        EXPECT_EQ(nullptr, track) << d.first;
        k_sndfile_close(&track);
        KCodecVorbis *vorbis = tvrVorbis_load(file.c_str(), 0, 0, 2, 0.0);
        EXPECT_EQ(nullptr, vorbis) << d.first;
        KCodecVorbis_close(&vorbis);
        // Only these cases damage the description itself. In the others it may still be read, so
        // no expectation is set for them.
        if (d.first == "empty" || d.first == "short" || d.first == "cut page" ||
            d.first == "bad crc" || d.first == "noise" || d.first == "nul in description") {
            EXPECT_EQ(nullptr, extractXmlDescFromOgg(file.c_str())) << d.first;
        }
    }
    // The description refused for its NUL byte is read without it.
    fixtures::writeBytes(dir.file("readable.tvx"), scramble(descriptionImage(readable)));
    // The same text without its NUL byte reads back whole.
    EXPECT_EQ(readable, takeText(extractXmlDescFromOgg(dir.file("readable.tvx").c_str())));
    EXPECT_EQ(nullptr, extractXmlDescFromOgg(dir.file("absent").c_str()));
    // A directory is refused as a project file.
    EXPECT_EQ(nullptr, OpenTovraFile(dir.path().c_str()));
    // A good two-track container refuses index 2 and negative indices.
    EXPECT_EQ(nullptr, k_oggSndfileOpen(path.c_str(), 2));
    EXPECT_EQ(nullptr, k_oggSndfileOpen(path.c_str(), -1));
    testing::internal::GetCapturedStderr();
    // The undamaged container still opens track 1 after every refusal above.
    SOggSF *ok = k_oggSndfileOpen(path.c_str(), 1);
    EXPECT_NE(nullptr, ok);
    k_sndfile_close(&ok);
}

} // namespace
