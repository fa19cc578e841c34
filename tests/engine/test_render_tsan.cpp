// Mix rendering: every offered format, another rate without a change of speed or length, float
// files at full scale, mastering without added silence or lost tail, progress, failures and
// cancels that leave nothing behind, the open project left as it was, and the render equal to
// the playback of the same mix through SDL's disk driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "../PollUntil.h"
#include "KAudioConvert.h"
#include "KContainer.h"
#include "KEqual.h"
#include "KMix.h"
#include "KRender.h"
#include "KSafeFile.h"
#include "KZarkXml.h"
#include "MixerFixtures.h"

using namespace mixfx;

namespace
{

constexpr int kRate = 44100;

// A project with one 1 s stereo sine track and a stored mix "M" holding it.
struct SineProject {
    fixtures::TempDir dir;
    ProjectBuilder project;
    explicit SineProject(int frames = kRate, double frequency = 440.0)
    {
        addFileTrack(project.file(), "A",
                     writeShorts(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                                 sine(frames, 2, kRate, frequency, 20000)),
                     frames);
        EXPECT_EQ(1, createDefaultSlctWithAllTracks(project.file(), "M"));
    }
    KFile *file() { return project.file(); }
};

KStreamFormat formatOf(int code, double rate)
{
    KStreamFormat f = {};
    f.code = code;
    f.rate = rate;
    f.bits = 16;
    f.channels = 2;
    return f;
}

std::vector<int16_t> readShorts(const std::string &path, SF_INFO *info)
{
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, info);
    EXPECT_NE(nullptr, f) << path;
    if (!f)
        return {};
    std::vector<int16_t> s(static_cast<size_t>(info->frames) * info->channels);
    sf_readf_short(f, s.data(), info->frames);
    sf_close(f);
    return s;
}

// What the mixer makes of the mix, played alone (the reference for every render).
std::vector<int16_t> mixerReference(KFile *file, double rate, const char *mix = "M")
{
    KFile *copy = KFile_clone(file);
    KMix *m = findThisSlct(copy, mix);
    setMixAsCurrentMix(copy, m, 0);
    initializeStatus(copy);
    k_applyLevelsFromMix(copy, m);
    MixManager_setMixOnPlay(copy->mixes, mix);
    auto out = runMixer(copy, rate, 1000);
    _freeZark(copy);
    return out;
}

// Sign changes of the left channel, with a hysteresis that ignores a lossy codec's noise.
int zeroCrossings(const std::vector<int16_t> &s, size_t from, size_t to)
{
    int n = 0, sign = 0;
    for (size_t i = from; i < to; ++i) {
        const int v = at(s, i, 0);
        const int now = v > 200 ? 1 : v < -200 ? -1 : sign;
        if (sign != 0 && now != sign)
            ++n;
        sign = now;
    }
    return n;
}

struct FormatCase {
    const char *name;
    int code;
    bool exact;       // sample for sample against the mixer
    int expectedCode; // what the file says it is
};

class RenderFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(RenderFormat, WritesTheMixInEveryOfferedFormat)
{
    const FormatCase &c = GetParam();
    SineProject p;
    const std::string path = p.dir.file(std::string("out.") + c.name);
    KStreamFormat format = formatOf(c.code, kRate);
    ASSERT_NE(0, k_renderFormatCode(c.code, kRate));
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, nullptr));
    EXPECT_EQ((std::vector<std::string>{std::string("a.wav"), std::string("out.") + c.name}),
              p.dir.entries());
    SF_INFO info = {};
    const auto got = readShorts(path, &info);
    EXPECT_EQ(2, info.channels);
    EXPECT_EQ(kRate, info.samplerate);
    EXPECT_EQ(c.expectedCode, info.format);
    const auto ref = mixerReference(p.file(), kRate);
    if (c.exact) {
        ASSERT_EQ(static_cast<sf_count_t>(kRate), info.frames);
        // 8-bit keeps the top byte; float files read back through libsndfile's x 32767.
        const int sub = c.expectedCode & SF_FORMAT_SUBMASK;
        const int tolerance = sub == SF_FORMAT_PCM_U8 ? 256 : sub == SF_FORMAT_FLOAT ? 1 : 0;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(ref[i], got[i], tolerance) << i;
    } else if ((c.expectedCode & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        // Values are checked as floats by FloatFilesAreFullScaleAtOne.
        EXPECT_EQ(static_cast<sf_count_t>(kRate), info.frames);
    } else {
        // Lossy: the length within an encoder frame, the tone's frequency kept.
        EXPECT_NEAR(static_cast<double>(kRate), static_cast<double>(info.frames), 2400.0);
        EXPECT_NEAR(440, zeroCrossings(got, kRate / 2, std::min<size_t>(got.size() / 2, kRate)), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderFormat,
    ::testing::Values(
        FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        FormatCase{"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true,
                   SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        FormatCase{"wavf", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        FormatCase{"wav8", SF_FORMAT_WAV | SF_FORMAT_PCM_S8, true,
                   SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        FormatCase{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true,
                   SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true,
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        FormatCase{"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, true, SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        FormatCase{"ogg", KAUDIOFMT_VORBIS, false, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        FormatCase{"mp3", KAUDIOFMT_MPEG, false, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Render, FloatFilesAreFullScaleAtOne)
{
    SineProject p;
    const std::string path = p.dir.file("f.wav");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, nullptr));
    SF_INFO info = {};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(nullptr, f);
    std::vector<float> got(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(f, got.data(), info.frames);
    sf_close(f);
    const auto ref = mixerReference(p.file(), kRate);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_FLOAT_EQ(ref[i] / 32768.0f, got[i]) << i;
}

TEST(Render, AnotherRateKeepsSpeedAndLength)
{
    SineProject p;
    const std::string path = p.dir.file("r.wav");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, nullptr));
    SF_INFO info = {};
    const auto got = readShorts(path, &info);
    EXPECT_EQ(48000, info.samplerate);
    EXPECT_EQ(48000, info.frames);
    // 440 Hz: 880 zero crossings a second, measured after the fade-in.
    EXPECT_NEAR(440, zeroCrossings(got, 24000, 48000), 3);
}

TEST(Render, MasteringAddsNoLeadingSilenceAndLosesNoTail)
{
    SineProject p;
    const std::string plain = p.dir.file("plain.wav"), mastered = p.dir.file("mastered.wav");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", plain.c_str(), &format, nullptr));
    _KEqualization *flat = KEqual_new();
    ASSERT_EQ(1, k_setMixMastering(p.file(), "M", flat));
    KEqual_delete(&flat);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", mastered.c_str(), &format, nullptr));
    SF_INFO a = {}, b = {};
    const auto x = readShorts(plain, &a), y = readShorts(mastered, &b);
    ASSERT_EQ(a.frames, b.frames);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(x[i], y[i], 1) << i;
}

TEST(Render, ReportsProgressInMillisecondsAndEndsComplete)
{
    SineProject p(10 * kRate);
    KProgress *progress = KProgress_new();
    const std::string path = p.dir.file("p.wav");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, progress));
    EXPECT_EQ(10000, KProgress_getITotal(progress));
    EXPECT_EQ(KPROGRESS_FINISHED, KProgress_getState(progress));
    EXPECT_DOUBLE_EQ(1.0, KProgress_getProg(progress));
    KProgress_delete(&progress);
}

TEST(Render, LeavesTheOpenProjectAsItWas)
{
    SineProject p;
    KElement *a = giveElt(p.file(), "A");
    a->status = KSTATUS_OFF;
    changeLevel(a, -60);
    const std::string path = p.dir.file("o.wav");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, nullptr));
    EXPECT_EQ(KSTATUS_OFF, a->status);
    EXPECT_EQ(-60, a->levels->level);
    EXPECT_EQ(nullptr, MixManager_MixOnPlay(p.file()->mixes));
}

struct RefusalCase {
    const char *name;
    std::function<int(SineProject &, const std::string &)> render;
};

class RenderRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(RenderRefusal, FailsAndLeavesNothingBehind)
{
    SineProject p(3 * kRate);
    const std::string path = p.dir.file("x.wav");
    EXPECT_EQ(0, GetParam().render(p, path));
    EXPECT_EQ(std::vector<std::string>{"a.wav"}, p.dir.entries());
    KSafeFile_failWritesAfter(-1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRefusal,
    ::testing::Values(
        RefusalCase{"UnknownMix",
                    [](SineProject &p, const std::string &path) {
                        KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
                        return k_exportTovixToAudioFile(p.file(), "Nope", path.c_str(), &f,
                                                        nullptr);
                    }},
        RefusalCase{"NullFormat",
                    [](SineProject &p, const std::string &path) {
                        return k_exportTovixToAudioFile(p.file(), "M", path.c_str(), nullptr,
                                                        nullptr);
                    }},
        RefusalCase{"FormatLibsndfileRefuses",
                    [](SineProject &p, const std::string &path) {
                        KStreamFormat f = formatOf(SF_FORMAT_FLAC | SF_FORMAT_FLOAT, kRate);
                        return k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &f, nullptr);
                    }},
        RefusalCase{"UnreadableTrack",
                    [](SineProject &p, const std::string &path) {
                        setPathWOC(p.file(), "A", _tvr_strcpy("/nonexistent/a.wav"));
                        KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
                        return k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &f, nullptr);
                    }},
        RefusalCase{"DiskFull",
                    [](SineProject &p, const std::string &path) {
                        KSafeFile_failWritesAfter(100000);
                        KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
                        KProgress *progress = KProgress_new();
                        const int r =
                            k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &f, progress);
                        EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
                        KProgress_delete(&progress);
                        return r;
                    }},
        RefusalCase{"Cancelled",
                    [](SineProject &p, const std::string &path) {
                        KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
                        KProgress *progress = KProgress_new();
                        KProgress_setState(progress, KPROGRESS_STOPPED);
                        const int r =
                            k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &f, progress);
                        KProgress_delete(&progress);
                        return r;
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

// True once the render has done `units` of its work, or has ended.
bool renderPast(KProgress *progress, int64_t units)
{
    const int state = KProgress_getState(progress);
    return KProgress_getIDone(progress) >= units || state < 0 || state == KPROGRESS_FINISHED;
}

TEST(Render, PlayStoppedFromOutsideIsAFailure)
{
    SineProject p(120 * kRate);
    const std::string path = p.dir.file("s.wav");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    KProgress *progress = KProgress_new();
    std::thread stopper([progress] {
        pollUntil([progress] { return renderPast(progress, 1000); });
        so_stop();
    });
    EXPECT_EQ(0, k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, progress));
    stopper.join();
    EXPECT_EQ(std::vector<std::string>{"a.wav"}, p.dir.entries());
    KProgress_delete(&progress);
}

// Runs a render on a thread of its own and waits for its end up to a deadline that only a
// render that never ends reaches; such a render is then stopped so that the test can go on.
int renderWithDeadline(KFile *file, const std::string &path, KProgress *progress,
                       const std::function<void()> &whileRunning = {})
{
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    std::atomic<int> result{-1};
    std::thread render([&] {
        result = k_exportTovixToAudioFile(file, "M", path.c_str(), &format, progress);
    });
    if (whileRunning)
        whileRunning();
    const bool ended = pollUntil([&] { return result.load() >= 0; }, 60000);
    if (!ended) {
        if (progress)
            KProgress_setState(progress, KPROGRESS_STOPPED);
        so_stop();
    }
    render.join();
    EXPECT_TRUE(ended) << "the render did not end";
    return ended ? result.load() : -1;
}

// The player's loop switch is for listening: a render plays the piece once and ends, whether the
// render runs to its end or is cancelled (then nothing is left beside the target).
TEST(Render, EndsWhenThePlayerLoops)
{
    for (const ESOLoop loop : {SO_LOOP, SO_LOOP_RANDOM}) {
        SCOPED_TRACE(loop);
        SineProject p;
        const std::string plain = p.dir.file("plain.wav"), looped = p.dir.file("looped.wav");
        KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
        ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", plain.c_str(), &format, nullptr));
        so_setLoop(loop);
        KProgress *progress = KProgress_new();
        EXPECT_EQ(1, renderWithDeadline(p.file(), looped, progress));
        EXPECT_EQ(KPROGRESS_FINISHED, KProgress_getState(progress));
        KProgress_delete(&progress);
        so_setLoop(SO_LOOP_NONE);
        SF_INFO a = {}, b = {};
        EXPECT_EQ(readShorts(plain, &a), readShorts(looped, &b));
        EXPECT_EQ(a.frames, b.frames);
    }
}

TEST(Render, CancelEndsALongRenderAndLeavesNothing)
{
    for (const ESOLoop loop : {SO_LOOP_NONE, SO_LOOP}) {
        SCOPED_TRACE(loop);
        SineProject p(120 * kRate);
        so_setLoop(loop);
        KProgress *progress = KProgress_new();
        EXPECT_EQ(0, renderWithDeadline(p.file(), p.dir.file("c.wav"), progress, [progress] {
                      pollUntil([progress] { return renderPast(progress, 1000); });
                      KProgress_setState(progress, KPROGRESS_STOPPED);
                  }));
        KProgress_delete(&progress);
        so_setLoop(SO_LOOP_NONE);
        EXPECT_EQ(std::vector<std::string>{"a.wav"}, p.dir.entries());
    }
}

// A render to a compressed file is a render to a temporary file and a conversion of it, on one
// progress record, as the document runs them. Each stage is held by the test seam once under way,
// so that the cancel always comes before the end; the cancel is made as the progress dialog makes
// it (a record that is new or running is stopped).
struct StageCase {
    const char *name;
    const char *held;    // the stage the cancel comes in
    const char *message; // its progress message
    int major;           // 0: one WAV render; else the compressed target's major code
};

class RenderStage : public ::testing::TestWithParam<StageCase>
{
};

int renderJob(SineProject &p, const StageCase &c, KProgress *progress)
{
    if (c.major == 0) {
        KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
        return k_exportTovixToAudioFile(p.file(), "M", p.dir.file("out.wav").c_str(), &f,
                                        progress);
    }
    KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate);
    const std::string temporary = p.dir.file("out_0.tmp");
    int result = k_renderTovixStage(p.file(), "M", temporary.c_str(), &f, progress);
    if (result == 1 && c.major == KAUDIOFMT_VORBIS)
        result = convertSndfileToOgg(temporary.c_str(), p.dir.file("out.ogg").c_str(), 0.3f,
                                     progress);
    else if (result == 1)
        result = k_waveToMp3Stage(temporary.c_str(), p.dir.file("out.mp3").c_str(), 128,
                                  progress);
    std::remove(temporary.c_str());
    return result;
}

TEST_P(RenderStage, CancelInTheStageEndsTheJobAndLeavesNothing)
{
    const StageCase &c = GetParam();
    SineProject p(3 * kRate);
    KProgress *progress = KProgress_new();
    KProgress_holdStage(c.held);
    std::atomic<int> result{-1};
    std::thread job([&] { result = renderJob(p, c, progress); });
    const bool held = KProgress_waitHeld(60000) == 1;
    EXPECT_TRUE(held) << "the stage was never under way";
    if (held) {
        EXPECT_STREQ(c.message, KProgress_getMsg(progress));
        // The bar shows the stage's own progress.
        EXPECT_EQ(KPROGRESS_RUNNING, KProgress_getState(progress));
        EXPECT_LT(KProgress_getProg(progress), 1.0);
    }
    const int state = KProgress_getState(progress);
    if (state == KPROGRESS_NEW || state == KPROGRESS_RUNNING)
        KProgress_setState(progress, KPROGRESS_STOPPED);
    // Reached only when the cancel was lost: the job is then released so that the test ends.
    const bool ended = pollUntil([&] { return result.load() >= 0; }, 60000);
    KProgress_holdStage(nullptr);
    KProgress_setState(progress, KPROGRESS_STOPPED);
    job.join();
    EXPECT_TRUE(ended) << "the cancel did not end the job";
    EXPECT_EQ(0, result.load());
    EXPECT_EQ(std::vector<std::string>{"a.wav"}, p.dir.entries());
    KProgress_delete(&progress);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RenderStage,
    ::testing::Values(
        StageCase{"Render", "render", "Export to PCM file in progress...", 0},
        StageCase{"RenderBeforeVorbis", "render", "Export to PCM file in progress...",
                  KAUDIOFMT_VORBIS},
        StageCase{"VorbisCompression", "vorbis", "Vorbis compression...", KAUDIOFMT_VORBIS},
        StageCase{"Mp3Compression", "mpeg", "MP3 compression...", KAUDIOFMT_MPEG}),
    [](const auto &info) { return std::string(info.param.name); });

int exportContainer(SineProject &p, KProgress *progress, int code);

// A cancel made while a writer finalizes its file (the data complete, the sync under way) is
// honoured: nothing replaces the earlier target and the record says stopped. Until then the
// record is running, also between the stages of a compressed render: it finishes only with the
// job's file.
struct FinalizeCase {
    const char *name;
    const char *before;  // a stage passed first (the last stage of a compressed job), or null
    const char *message; // the record's message while the file is finalized
    const char *target;
    std::function<int(SineProject &, KProgress *)> job;
};

class CancelWhileFinalizing : public ::testing::TestWithParam<FinalizeCase>
{
};

TEST_P(CancelWhileFinalizing, KeepsTheEarlierTargetAndSaysStopped)
{
    const FinalizeCase &c = GetParam();
    SineProject p(3 * kRate);
    const std::string target = p.dir.file(c.target);
    fixtures::writeBytes(target, "earlier");
    KProgress *progress = KProgress_new();
    KProgress_holdStage(c.before ? c.before : "finalize");
    std::atomic<int> result{-99};
    std::thread job([&] { result = c.job(p, progress); });
    bool held = KProgress_waitHeld(60000) == 1;
    if (held && c.before) {
        KProgress_holdStage("finalize");
        held = KProgress_waitHeld(60000) == 1;
    }
    EXPECT_TRUE(held) << "the file was never finalized";
    EXPECT_EQ(KPROGRESS_RUNNING, KProgress_getState(progress));
    EXPECT_STREQ(c.message, KProgress_getMsg(progress));
    EXPECT_EQ(1, KProgress_cancel(progress));
    // Reached only when the cancel was lost: the job is then released so that the test ends.
    const bool ended = pollUntil([&] { return result.load() != -99; }, 60000);
    KProgress_holdStage(nullptr);
    job.join();
    EXPECT_TRUE(ended) << "the cancel did not end the job";
    EXPECT_NE(1, result.load());
    EXPECT_EQ(KPROGRESS_STOPPED, KProgress_getState(progress));
    EXPECT_TRUE(fixtures::readBytes(target) == "earlier") << "the earlier target was replaced";
    EXPECT_EQ((std::vector<std::string>{"a.wav", c.target}), p.dir.entries());
    KProgress_delete(&progress);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, CancelWhileFinalizing,
    ::testing::Values(
        FinalizeCase{"WavRender", nullptr, "Export to PCM file in progress...", "out.wav",
                     [](SineProject &p, KProgress *progress) {
                         return renderJob(p, StageCase{"", "", "", 0}, progress);
                     }},
        FinalizeCase{"RenderStage", nullptr, "Export to PCM file in progress...", "out_0.tmp",
                     [](SineProject &p, KProgress *progress) {
                         KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate);
                         return k_renderTovixStage(p.file(), "M", p.dir.file("out_0.tmp").c_str(),
                                                   &f, progress);
                     }},
        FinalizeCase{"RenderBeforeVorbis", nullptr, "Export to PCM file in progress...",
                     "out.ogg",
                     [](SineProject &p, KProgress *progress) {
                         return renderJob(p, StageCase{"", "", "", KAUDIOFMT_VORBIS}, progress);
                     }},
        FinalizeCase{"VorbisCompression", "vorbis", "Vorbis compression...", "out.ogg",
                     [](SineProject &p, KProgress *progress) {
                         return renderJob(p, StageCase{"", "", "", KAUDIOFMT_VORBIS}, progress);
                     }},
        FinalizeCase{"Mp3Compression", "mpeg", "MP3 compression...", "out.mp3",
                     [](SineProject &p, KProgress *progress) {
                         return renderJob(p, StageCase{"", "", "", KAUDIOFMT_MPEG}, progress);
                     }},
        FinalizeCase{"PcmContainer", nullptr, "Finalization...", "out.tvx",
                     [](SineProject &p, KProgress *progress) {
                         return exportContainer(p, progress, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                     }},
        FinalizeCase{"VorbisContainer", nullptr, "Finalization...", "out.tvx",
                     [](SineProject &p, KProgress *progress) {
                         return exportContainer(p, progress, KAUDIOFMT_VORBIS | 0x10A);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

// Each stage of a compressed render on a full disk fails: the record failed with the cause, the
// earlier target kept, nothing left beside it.
TEST(Render, CompressionStageOnAFullDiskFailsNamingTheCause)
{
    for (const int major : {KAUDIOFMT_VORBIS, KAUDIOFMT_MPEG}) {
        SCOPED_TRACE(major);
        SineProject p;
        const std::string temporary = p.dir.file("out_0.tmp");
        KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate);
        KProgress *progress = KProgress_new();
        ASSERT_EQ(1, k_renderTovixStage(p.file(), "M", temporary.c_str(), &f, progress));
        // The job goes on: the render stage leaves its record running for the compression.
        EXPECT_EQ(KPROGRESS_RUNNING, KProgress_getState(progress));
        const std::string target = p.dir.file(major == KAUDIOFMT_VORBIS ? "out.ogg" : "out.mp3");
        fixtures::writeBytes(target, "earlier");
        KSafeFile_failWritesAfter(2000);
        testing::internal::CaptureStderr();
        const int result =
            major == KAUDIOFMT_VORBIS
                ? convertSndfileToOgg(temporary.c_str(), target.c_str(), 0.3f, progress)
                : k_waveToMp3Stage(temporary.c_str(), target.c_str(), 128, progress);
        testing::internal::GetCapturedStderr();
        KSafeFile_failWritesAfter(-1);
        std::remove(temporary.c_str());
        EXPECT_EQ(0, result);
        EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
        const char *message = KProgress_getMsg(progress);
        EXPECT_NE(nullptr, message ? std::strstr(message, "(No space left on device)") : nullptr)
            << (message ? message : "(no message)");
        EXPECT_TRUE(fixtures::readBytes(target) == "earlier") << "the earlier target was replaced";
        EXPECT_EQ(2u, p.dir.entries().size());
        KProgress_delete(&progress);
    }
}

TEST(Render, CompressedJobFinishesItsRecordOnlyWithItsFile)
{
    for (const int major : {KAUDIOFMT_VORBIS, KAUDIOFMT_MPEG}) {
        SCOPED_TRACE(major);
        SineProject p;
        KProgress *progress = KProgress_new();
        ASSERT_EQ(1, renderJob(p, StageCase{"", "", "", major}, progress));
        EXPECT_EQ(KPROGRESS_FINISHED, KProgress_getState(progress));
        EXPECT_EQ(2u, p.dir.entries().size());
        KProgress_delete(&progress);
    }
}

// A source cut short, before a writer opens it or while the writer reads it (held by the test
// seam once under way), fails the render or the container export with a message naming the
// track, and leaves nothing at the target: never a file that goes silent, or a stored track
// shorter than its description says.
struct ShortSourceCase {
    const char *name;
    const char *held; // null: cut before the writer starts; else the stage it is cut in
    std::function<int(SineProject &, KProgress *)> write;
    // The source's bytes once cut: its header and 250 frames (0: emptied, so it no longer opens).
    std::uintmax_t cutTo = 1044;
};

class ShortSource : public ::testing::TestWithParam<ShortSourceCase>
{
};

int renderToWav(SineProject &p, KProgress *progress)
{
    KStreamFormat f = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    return k_exportTovixToAudioFile(p.file(), "M", p.dir.file("out.wav").c_str(), &f, progress);
}

int exportContainer(SineProject &p, KProgress *progress, int code)
{
    KStreamFormat f = formatOf(code, kRate);
    f.channels = 0;
    return MeskToOgg5(p.file(), p.dir.file("out.tvx").c_str(), &f, nullptr, progress);
}

TEST_P(ShortSource, FailsNamingTheTrackAndLeavesNothing)
{
    const ShortSourceCase &c = GetParam();
    SineProject p(20 * kRate);
    const std::string source = p.dir.file("a.wav");
    KProgress *progress = KProgress_new();
    testing::internal::CaptureStderr();
    int result = -1;
    if (!c.held) {
        std::filesystem::resize_file(source, c.cutTo);
        result = c.write(p, progress);
    } else {
        KProgress_holdStage(c.held);
        std::thread writer([&] { result = c.write(p, progress); });
        const bool held = KProgress_waitHeld(60000) == 1;
        EXPECT_TRUE(held) << "the writer never got under way";
        std::filesystem::resize_file(source, c.cutTo);
        KProgress_holdStage(nullptr);
        writer.join();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(1, result);
    EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
    const char *message = KProgress_getMsg(progress);
    EXPECT_NE(nullptr, message ? std::strstr(message, "\"A\"") : nullptr)
        << (message ? message : "(no message)");
    EXPECT_EQ(std::vector<std::string>{"a.wav"}, p.dir.entries()) << errors;
    // The line that says where the file ended gives two different counts.
    std::smatch counts;
    if (std::regex_search(errors, counts, std::regex("(\\d+)[^\\d\\n]+ the (\\d+) frames"))) {
        EXPECT_NE(counts[1].str(), counts[2].str()) << errors;
    }
    KProgress_delete(&progress);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ShortSource,
    ::testing::Values(
        ShortSourceCase{"RenderCutBefore", nullptr, renderToWav},
        ShortSourceCase{"RenderCutDuring", "render", renderToWav},
        // Half its frames left: as many bytes as the mono source of that length would hold.
        ShortSourceCase{"RenderCutAtHalf", nullptr, renderToWav, 44 + 10 * kRate * 2 * 2},
        ShortSourceCase{"PcmContainerCutBefore", nullptr,
                        [](SineProject &p, KProgress *progress) {
                            return exportContainer(p, progress, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                        }},
        ShortSourceCase{"PcmContainerCutDuring", "export",
                        [](SineProject &p, KProgress *progress) {
                            return exportContainer(p, progress, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                        }},
        ShortSourceCase{"VorbisContainerCutBefore", nullptr,
                        [](SineProject &p, KProgress *progress) {
                            return exportContainer(p, progress, KAUDIOFMT_VORBIS | 0x10A);
                        }},
        ShortSourceCase{"VorbisContainerCutDuring", "export",
                        [](SineProject &p, KProgress *progress) {
                            return exportContainer(p, progress, KAUDIOFMT_VORBIS | 0x10A);
                        }},
        ShortSourceCase{"RenderEmptiedBefore", nullptr, renderToWav, 0},
        ShortSourceCase{"PcmContainerEmptiedBefore", nullptr,
                        [](SineProject &p, KProgress *progress) {
                            return exportContainer(p, progress, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                        },
                        0},
        ShortSourceCase{"VorbisContainerEmptiedBefore", nullptr,
                        [](SineProject &p, KProgress *progress) {
                            return exportContainer(p, progress, KAUDIOFMT_VORBIS | 0x10A);
                        },
                        0}),
    [](const auto &info) { return std::string(info.param.name); });

// MP3 files as sox and lame make them (ID3v2 tags, constant and variable bit rate; sox writes no
// frame count, so the header only estimates the length). A track's length is what its file
// decodes to, measured when the file is added and again when a project stored with the estimate
// is read (which adds its tracks with their stored size the same way); the mix then renders and
// exports, and a file really cut short still fails naming the track.
TEST(Render, Mp3TracksTakeTheLengthTheyDecodeTo)
{
    const struct {
        const char *name;
        const char *encode; // a shell command from in.wav to out.mp3
    } cases[] = {
        {"sox, constant bit rate", "sox in.wav --comment Title=Sine out.mp3"},
        {"lame, variable bit rate", "lame --quiet -V 4 --id3v2-only --tt Sine in.wav out.mp3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        writeShorts(dir.file("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                    sine(355600, 2, kRate, 440.0, 12000));
        const std::string command = "cd '" + dir.path().string() + "' && " + c.encode;
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        const std::string mp3 = dir.file("out.mp3");
        SF_INFO info = {};
        SNDFILE *file = sf_open(mp3.c_str(), SFM_READ, &info);
        ASSERT_NE(nullptr, file);
        std::vector<float> block(8192);
        int64_t decoded = 0;
        for (sf_count_t got; (got = sf_readf_float(file, block.data(), 4096)) > 0;)
            decoded += got;
        sf_close(file);
        ASSERT_GT(decoded, 300000);

        for (const int stored : {-1, static_cast<int>(info.frames)}) {
            ProjectBuilder project;
            ASSERT_EQ(1, addFilteredTrackWithFilePath(project.file(), "A", 0, nullptr, stored,
                                                      _tvr_strcpy(mp3.c_str()), nullptr));
            EXPECT_EQ(decoded, giveTrack(project.file(), "A")->length) << "stored " << stored;
        }
        ProjectBuilder project;
        ASSERT_EQ(1, addFilteredTrackWithFilePath(project.file(), "A", 0, nullptr,
                                                  static_cast<int>(info.frames),
                                                  _tvr_strcpy(mp3.c_str()), nullptr));
        // A description stored with the header's estimate reads back with the decoded length.
        std::string text;
        ASSERT_TRUE(appendXmlDescText(project.file(), 0, &text));
        const std::string size = "<SIZE>" + std::to_string(decoded) + "</SIZE>";
        ASSERT_NE(std::string::npos, text.find(size));
        text.replace(text.find(size), size.size(),
                     "<SIZE>" + std::to_string(info.frames) + "</SIZE>");
        ProjectBuilder stored;
        ASSERT_EQ(1, LoadFromXmlDesc(stored.file(), text.c_str()));
        EXPECT_EQ(decoded, giveTrack(stored.file(), "A")->length);
        ASSERT_EQ(1, addTrackInCurrentMix(project.file(), "A"));
        giveElt(project.file(), "A")->status = KSTATUS_ON;
        ASSERT_EQ(1, createDefaultSlctWithAllTracks(project.file(), "M"));
        KStreamFormat wav = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
        testing::internal::CaptureStderr();
        const int rendered = k_exportTovixToAudioFile(project.file(), "M",
                                                      dir.file("mix.wav").c_str(), &wav, nullptr);
        KStreamFormat pcm = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
        pcm.channels = 0;
        const int exported = MeskToOgg5(project.file(), dir.file("song.tvx").c_str(), &pcm, nullptr,
                                        nullptr);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, rendered) << errors;
        EXPECT_EQ(1, exported) << errors;

        std::filesystem::resize_file(mp3, std::filesystem::file_size(mp3) / 2);
        KProgress *progress = KProgress_new();
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, k_exportTovixToAudioFile(project.file(), "M", dir.file("cut.wav").c_str(),
                                              &wav, progress));
        errors = testing::internal::GetCapturedStderr();
        const char *message = KProgress_getMsg(progress);
        EXPECT_STREQ("The audio file of track \"A\" ends before the track's length",
                     message ? message : "")
            << errors;
        KProgress_delete(&progress);
    }
}

// A project read back from its container plays its tracks from inside it.
struct ContainerCase {
    const char *name;
    int code;
    int tolerance; // per sample against the source project's render
};

class RenderFromContainer : public ::testing::TestWithParam<ContainerCase>
{
};

TEST_P(RenderFromContainer, SoundsLikeTheSourceProject)
{
    SineProject p(kRate / 2);
    KStreamFormat wav = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    const std::string source = p.dir.file("source.wav"), fromContainer = p.dir.file("c.wav");
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", source.c_str(), &wav, nullptr));
    KStreamFormat format = formatOf(GetParam().code, kRate);
    format.channels = 0; // each track keeps its channels
    const std::string container = p.dir.file("song.tvx");
    ASSERT_EQ(1, MeskToOgg5(p.file(), container.c_str(), &format, nullptr, nullptr));
    KFile *opened = OpenTovraFile(container.c_str());
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(0, k_isAProject(opened));
    const int result = k_exportTovixToAudioFile(opened, "M", fromContainer.c_str(), &wav, nullptr);
    _freeZark(opened);
    ASSERT_EQ(1, result);
    SF_INFO a = {}, b = {};
    const auto x = readShorts(source, &a), y = readShorts(fromContainer, &b);
    ASSERT_EQ(a.frames, b.frames);
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        error += (x[i] - y[i]) * double(x[i] - y[i]);
        energy += x[i] * double(x[i]);
        if (GetParam().tolerance == 0) {
            ASSERT_EQ(x[i], y[i]) << i;
        }
    }
    EXPECT_LT(error, 0.01 * energy);
}

INSTANTIATE_TEST_SUITE_P(Codecs, RenderFromContainer,
                         ::testing::Values(ContainerCase{"Uncompressed",
                                                         SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},
                                           ContainerCase{"Vorbis", KAUDIOFMT_VORBIS | 0x10A, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Render, ExportThreadControlWithoutAThread)
{
    EXPECT_EQ(1, k_stopExportTovix());
    EXPECT_EQ(0, k_initExportTovix(0, nullptr, 1000, kRate));
    EXPECT_EQ(1, k_stopExportTovix());
}

TEST(Render, WaveToMp3EncodesThroughLibsndfile)
{
    SineProject p;
    const std::string mp3 = p.dir.file("a.mp3");
    ASSERT_EQ(1, k_waveToMp3(p.dir.file("a.wav").c_str(), mp3.c_str(), 192));
    SF_INFO info = {};
    const auto got = readShorts(mp3, &info);
    EXPECT_EQ(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, info.format);
    EXPECT_EQ(0, k_waveToMp3("/nonexistent.wav", mp3.c_str(), 192));
}

// The same mix played through SDL's disk driver gives the render's samples.
TEST(Render, EqualsPlaybackThroughTheDiskDriver)
{
    SineProject p(2 * kRate, 1000.0);
    const std::string rendered = p.dir.file("render.wav"), played = p.dir.file("played.raw");
    KStreamFormat format = formatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
    ASSERT_EQ(1, k_exportTovixToAudioFile(p.file(), "M", rendered.c_str(), &format, nullptr));

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    // Five times faster than real time: the device never waits for the mixer, so blocks it finds
    // not yet mixed play as whole silent blocks, left out below.
    setenv("SDL_DISKAUDIODELAY", "9", 1);
    ASSERT_EQ(1, so_init());
    KMix *mix = findThisSlct(p.file(), "M");
    setMixAsCurrentMix(p.file(), mix, 0);
    initializeStatus(p.file());
    k_applyLevelsFromMix(p.file(), mix);
    MixManager_setMixOnPlay(p.file()->mixes, "M");
    ASSERT_EQ(1, so_outThread(p.file(), nullptr, SO_MODE_SOUNDCARD));
    so_waitEndPlay();
    EXPECT_EQ(0, so_isPlay());
    // The device is closed when the play ends: the file is complete and grows no more.
    const auto size = std::filesystem::file_size(played);
    ASSERT_EQ(1, so_close());
    ASSERT_EQ(size, std::filesystem::file_size(played));

    SF_INFO info = {};
    const auto want = readShorts(rendered, &info);
    // Callbacks that found no block ready (before the start or later) played whole blocks of
    // silence; every other block is the render's, in order.
    std::vector<int16_t> got;
    const long start = fixtures::findRenderInPlayed(played, want, SO_FRAMES_PER_BLOCK * 2, &got);
    ASSERT_GE(start, 0) << "render not found in the played stream";
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i], got[start + i])
            << i << " of " << want.size() << " from " << start << " in " << got.size();
}

} // namespace
