// Without the SDL library the first play tells the author why nothing plays, and the engine's
// locks never pretend to lock: a mutex that could not be made stops its caller loudly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sndfile.h>

#include "KFile.h"
#include "KMutex.h"
#include "KPlayer.h"
#include "KRender.h"
#include "KSdl.h"

namespace
{

class SdlMissing : public ::testing::Test
{
protected:
    // Runs once before the suite's tests, pointing the loader at a library name that is not
    // installed; that name must then appear in every reported reason.
    static void SetUpTestSuite() { KSdl_useLibraryForTest("libSDL2-not-installed.so.0"); }
};

TEST_F(SdlMissing, FirstPlayFailsWithTheReason)
{
    KFile *file = newZark("Song", 2.0);
    ASSERT_NE(nullptr, file);
    KProgress *progress = KProgress_new();
    // -1 and the failed state mark the play as refused, not just silent.
    EXPECT_EQ(-1, so_outThread(file, progress, SO_MODE_SOUNDCARD));
    EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
    const std::string message = KProgress_getMsg(progress) ? KProgress_getMsg(progress) : "";
    EXPECT_NE(std::string::npos, message.find("libSDL2-not-installed.so.0")) << message;
    // The play's message and KSdl_failure are the same text, so both report one reason.
    EXPECT_EQ(message, KSdl_failure());
    KProgress_delete(&progress);
    _freeZark(file);
}

TEST_F(SdlMissing, RenderFailsWithTheReason)
{
    KFile *file = newZark("Song", 2.0);
    ASSERT_NE(nullptr, file);
    KStreamFormat format = {};
    format.code = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    format.rate = 44100;
    format.channels = 2;
    KProgress *progress = KProgress_new();
    // The render's folder would fail too, but the expected message wraps the SDL failure, so the
    // missing library is reported first.
    EXPECT_EQ(0, k_exportTovixToAudioFile(file, "M", "/nonexistent/x.wav", &format, progress));
    EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
    const std::string message = KProgress_getMsg(progress) ? KProgress_getMsg(progress) : "";
    EXPECT_EQ("Error during export (" + std::string(KSdl_failure()) + ")", message);
    EXPECT_NE(std::string::npos, message.find("libSDL2-not-installed.so.0")) << message;
    KProgress_delete(&progress);
    _freeZark(file);
}

TEST_F(SdlMissing, LocksNeverSilentlyDoNothing)
{
    EXPECT_EQ(nullptr, KMutex_create());
    // The threadsafe style runs each death statement in a freshly started copy of the test
    // program, not in a fork of a process that may hold other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message has to name this source file and the missing library, not merely abort.
    EXPECT_DEATH(KMutex_lock(nullptr), "no mutex .*test_sdl_missing.cpp.*not-installed");
    EXPECT_DEATH(KMutex_unlock(nullptr), "no mutex");
}

} // namespace
