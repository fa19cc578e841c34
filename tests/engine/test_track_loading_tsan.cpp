// The first block of a play opens its track readers without the project lock: no decoder is ever
// opened while the lock is held (the lock's debug check stops the program if one is), also for a
// track changed, moved or removed while the readers were being opened, which is opened again at
// its new place and then plays, or is not heard at all. Nor
// are a track's resampler and buffers made, or the mastering equaliser built or reloaded, under
// the lock (the same check, where they are made).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "KContainer.h"
#include "KEqual.h"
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

// What is done to the project while the readers are opened.
enum class Edit {
    None,
    SwitchA, // track A switched to the mono file
    MoveA,   // track A starts half a second later
    RemoveB, // track B removed from the project
};

struct LoadCase {
    const char *name;
    bool container; // the project read back from its Vorbis container
    Edit edit;
    bool mastered;  // played at another rate than the files', in a mix with a mastering curve
                    // that moves while it plays
};

constexpr double kMasteringHz = 1000.0;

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
    if (c.mastered) {
        ASSERT_EQ(1, createDefaultSlctWithAllTracks(file, "M"));
        const double amplitude = 0.5;
        _KEqualization *curve = KEqual_initAmplitudes(&kMasteringHz, &amplitude, 1);
        ASSERT_EQ(1, k_setMixMastering(file, "M", curve));
        KEqual_delete(&curve);
        MixManager_setMixOnPlay(file->mixes, "M");
    }
    initializeStatus(file);
    computeLengthFile(file);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(1, so_init());
    KProgress *progress = KProgress_new();
    KProgress_holdStage("load");
    ASSERT_EQ(1, so_outThreadAtRate(file, progress, SO_MODE_SOUNDCARD, c.mastered ? 48000.0 : 0.0));
    const bool held = KProgress_waitHeld(kPollDeadlineMs) == 1;
    EXPECT_TRUE(held) << "the readers were never opened";
    {
        const KProjectLock lock;
        if (c.edit == Edit::SwitchA)
            setPathWOC(file, "A", _tvr_strcpy(p.mono.c_str()));
        if (c.edit == Edit::MoveA)
            giveTrack(file, "A")->date = kRate / 2;
        if (c.edit == Edit::RemoveB) {
            EXPECT_EQ(1, removeTrack(file, "B"));
        }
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
        EXPECT_EQ(c.edit == Edit::RemoveB ? 1 : 2, mixer->slotCount);
        // The changed track plays its new, mono file; the moved one from its new start.
        EXPECT_EQ(c.edit == Edit::SwitchA ? 1 : 2, mixer->slots[0].channels);
        EXPECT_EQ(c.edit == Edit::MoveA ? kRate / 2 : 0, mixer->slots[0].outStart);
        // The removed track has no reader: it is not heard.
        EXPECT_EQ(c.edit != Edit::RemoveB, mixer->slots[1].track != nullptr);
        EXPECT_EQ(c.mastered, mixer->slots[0].resampler != nullptr);
    }
    if (c.mastered) {
        // The curve moves: the block that takes the move reloads the equaliser from it, done
        // once the block after it has begun.
        {
            const KProjectLock lock;
            KEqual_setAmplitude(k_getMixMastering(file, "M"), kMasteringHz, 0.25);
        }
        so_mixEqualMoved("M");
        int64_t taken = 0;
        EXPECT_TRUE(pollUntil([&] {
            const KProjectLock lock;
            const ESOMixAudioArg *mixer = so_currentMixer();
            taken = mixer ? mixer->blocksMixed.load() : 0;
            return mixer && mixer->masteringMoved.load() == 0;
        }));
        EXPECT_TRUE(pollUntil([&] {
            const KProjectLock lock;
            const ESOMixAudioArg *mixer = so_currentMixer();
            return mixer && mixer->blocksMixed.load() > taken;
        }));
    }
    so_stop();
    so_waitEndPlay();
    KProgress_delete(&progress);
    if (opened)
        _freeZark(opened);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TrackLoading,
    ::testing::Values(LoadCase{"Files", false, Edit::None, false},
                      LoadCase{"FileChangedWhileOpening", false, Edit::SwitchA, false},
                      LoadCase{"TrackMovedWhileOpening", false, Edit::MoveA, false},
                      LoadCase{"TrackRemovedWhileOpening", false, Edit::RemoveB, false},
                      LoadCase{"VorbisContainer", true, Edit::None, false},
                      LoadCase{"MasteredAtAnotherRate", false, Edit::None, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
