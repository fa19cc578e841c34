// The first block of a play opens its track readers without the project lock: no decoder is ever
// opened while the lock is held (the lock's debug check stops the program if one is), also for a
// track changed while the readers were being opened, which is opened again and then plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "KContainer.h"
#include "KMix.h"
#include "KProjectLock.h"
#include "MixerFixtures.h"
#include "../PollUntil.h"

using namespace mixfx;

namespace
{

constexpr int kRate = 44100;

// Two stereo tracks, and a mono file a track may be switched to.
struct LoadProject {
    fixtures::TempDir dir;
    ProjectBuilder project;
    std::string mono;
    LoadProject()
    {
        const int frames = 2 * kRate;
        addSineTracksAB(project.file(), dir, frames, kRate);
        mono = writeShorts(dir.file("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1,
                           sine(frames, 1, kRate, 440.0, 12000));
    }
};

struct LoadCase {
    const char *name;
    bool container; // the project read back from its Vorbis container
    bool changeA;   // track A switched to the mono file while the readers are opened
};

class TrackLoading : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(TrackLoading, OpensNoDecoderUnderTheLockAndPlaysWhatTheProjectHolds)
{
    const LoadCase &c = GetParam();
    LoadProject p;
    KFile *file = p.project.file();
    KFile *opened = nullptr;
    if (c.container) {
        KStreamFormat format = {};
        format.code = KAUDIOFMT_VORBIS | (KAUDIOFMT_VORBIS_QUALITY_BASE + 3);
        format.rate = kRate;
        format.bits = 16;
        const std::string path = p.dir.file("song.tvx");
        ASSERT_EQ(1, MeskToOgg5(file, path.c_str(), &format, nullptr, nullptr));
        opened = OpenTovraFile(path.c_str());
        ASSERT_NE(nullptr, opened);
        file = opened;
    }
    initializeStatus(file);
    computeLengthFile(file);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(1, so_init());
    KProgress *progress = KProgress_new();
    KProgress_holdStage("load");
    ASSERT_EQ(1, so_outThread(file, progress, SO_MODE_SOUNDCARD));
    const bool held = KProgress_waitHeld(kPollDeadlineMs) == 1;
    EXPECT_TRUE(held) << "the readers were never opened";
    if (c.changeA) {
        const KProjectLock lock;
        setPathWOC(file, "A", _tvr_strcpy(p.mono.c_str()));
    }
    KProgress_holdStage(nullptr);
    EXPECT_TRUE(pollUntil([&] {
        const int state = KProgress_getState(progress);
        return state == KPROGRESS_FINISHED || state == KPROGRESS_FAILED;
    }));
    EXPECT_EQ(KPROGRESS_FINISHED, KProgress_getState(progress));
    {
        const KProjectLock lock;
        ESOMixAudioArg *mixer = so_currentMixer();
        ASSERT_NE(nullptr, mixer);
        ASSERT_NE(nullptr, mixer->slots);
        EXPECT_EQ(2, mixer->slotCount);
        // The changed track plays its new, mono file.
        EXPECT_EQ(c.changeA ? 1 : 2, mixer->slots[0].channels);
    }
    so_stop();
    so_waitEndPlay();
    KProgress_delete(&progress);
    if (opened)
        _freeZark(opened);
}

INSTANTIATE_TEST_SUITE_P(Starts, TrackLoading,
                         ::testing::Values(LoadCase{"Files", false, false},
                                           LoadCase{"FileChangedWhileOpening", false, true},
                                           LoadCase{"VorbisContainer", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
