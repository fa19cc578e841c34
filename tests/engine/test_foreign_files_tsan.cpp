// Audio files as the programs authors use make them (sox, lame, flac, oggenc, opusenc), made here
// at test time: each one the player reads is added with the length it decodes to and renders
// exactly what an independent decoder (sox) reads from it; each one it cannot read is refused
// when it is added, with its cause. A program missing from the machine fails the test (the
// dependency script installs them all).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "KAudioFile.h"
#include "KMix.h"
#include "KRender.h"
#include "MixerFixtures.h"

using namespace mixfx;

namespace {

struct Made {
    const char *file;
    const char *make;  // shell command run in the test's folder; "in.wav" (stereo, 44.1 kHz,
                       // 16-bit) and "mono.wav" are there already
    const char *cause; // null: played; else the refusal's cause
    bool mpeg;         // decoded by another decoder than sox's: compared by length only
    const char *soxType = nullptr; // the type sox reads it as, when not told by its name
};

const Made kFiles[] = {
    {"u8.wav", "sox in.wav -b 8 -e unsigned-integer u8.wav", nullptr, false},
    {"ulaw.wav", "sox in.wav -e u-law ulaw.wav", nullptr, false},
    {"alaw.wav", "sox in.wav -e a-law alaw.wav", nullptr, false},
    {"ima.wav", "sox in.wav -e ima-adpcm ima.wav", nullptr, false},
    {"float.wav", "sox in.wav -e floating-point -b 32 float.wav", nullptr, false},
    {"ext24.wav", "sox in.wav -b 24 ext24.wav", nullptr, false},
    {"w64.wav", "sox in.wav -t w64 w64.wav", nullptr, false, "w64"},
    {"sound.w64", "sox in.wav sound.w64", "a file name extension the reader does not know", false},
    {"sound.caf", "sox in.wav sound.caf", nullptr, false},
    {"sound.aif", "sox in.wav -t aifc sound.aif", nullptr, false},
    {"sox.mp3", "sox in.wav --comment Title=Sine sox.mp3", nullptr, true},
    {"lame.mp3", "lame --quiet -V 4 --id3v2-only --tt Sine in.wav lame.mp3", nullptr, true},
    {"hi.flac", "sox in.wav -b 24 -r 96000 hi.wav && flac --silent -o hi.flac hi.wav", nullptr,
     false},
    {"low.ogg", "sox mono.wav -r 8000 low.wav && oggenc -Q -o low.ogg low.wav", nullptr, false},
    {"high.ogg", "sox in.wav -r 96000 high.wav && oggenc -Q -o high.ogg high.wav", nullptr, false},
    {"three.ogg", "sox -M in.wav mono.wav three.wav && oggenc -Q -o three.ogg three.wav",
     "3 channels (only mono and stereo files are handled)", false},
    {"six.ogg", "sox -M in.wav in.wav in.wav six.wav && oggenc -Q -o six.ogg six.wav",
     "6 channels (only mono and stereo files are handled)", false},
    {"opus.ogg", "opusenc --quiet in.wav opus.ogg", "the Ogg stream is not Ogg Vorbis", false},
    {"sound.opus", "opusenc --quiet in.wav sound.opus",
     "a file name extension the reader does not know", false},
    // Refused without a cause of its own: none is named, not the cause of the file before.
    {"text.wav", "echo not audio > text.wav", "", false},
};

// Interleaved floats and the format of a file as sox decodes it.
std::vector<float> soxDecode(const std::string &dir, const Made &made, SF_INFO *info)
{
    const std::string type = made.soxType ? std::string("-t ") + made.soxType + " " : "";
    const std::string command = "cd '" + dir + "' && sox -D " + type + "'" + made.file +
                                "' -e floating-point -b 32 -t wav reference.wav";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return fixtures::readAudio(dir + "/reference.wav", info);
}

// The mix of a project holding the file alone, rendered to 16-bit stereo at `rate`; its frame
// count in *frames and the track's length in *length. Empty when the file cannot be added or the
// render fails.
std::vector<float> renderAlone(const std::string &path, const std::string &out, int rate,
                               int64_t *length)
{
    ProjectBuilder project;
    if (addFilteredTrackWithFilePath(project.file(), "T", 0, nullptr, -1, _tvr_strcpy(path.c_str()),
                                     nullptr) != 1) {
        ADD_FAILURE() << "not added: " << path;
        return {};
    }
    EXPECT_EQ(1, addTrackInCurrentMix(project.file(), "T"));
    giveElt(project.file(), "T")->status = KSTATUS_ON;
    EXPECT_EQ(1, createDefaultSlctWithAllTracks(project.file(), "M"));
    *length = giveTrack(project.file(), "T")->length;
    KStreamFormat wav = {};
    wav.code = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    wav.rate = rate;
    wav.bits = 16;
    wav.channels = 2;
    testing::internal::CaptureStderr();
    const int rendered = k_exportTovixToAudioFile(project.file(), "M", out.c_str(), &wav, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, rendered) << path << "\n" << errors;
    SF_INFO info = {};
    return rendered == 1 ? fixtures::readAudio(out, &info) : std::vector<float>();
}

} // namespace

TEST(ForeignFiles, EachIsPlayedExactlyOrRefusedWithItsCause)
{
    for (const Made &made : kFiles) {
        SCOPED_TRACE(made.file);
        fixtures::TempDir dir;
        const std::string folder = dir.path().string();
        writeShorts(dir.file("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                    sine(22050, 2, 44100, 440.0, 12000));
        writeShorts(dir.file("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                    sine(22050, 1, 44100, 660.0, 12000));
        const std::string command = "cd '" + folder + "' && " + made.make;
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        const std::string path = dir.file(made.file);

        char cause[200] = "";
        testing::internal::CaptureStderr();
        const int playable = k_audioFilePlayable(path.c_str(), cause, sizeof(cause));
        const std::string errors = testing::internal::GetCapturedStderr();
        if (made.cause) {
            EXPECT_EQ(0, playable);
            EXPECT_STREQ(made.cause, cause) << errors;
            continue;
        }
        ASSERT_EQ(1, playable) << cause << "\n" << errors;

        // The file as sox decodes it, stored as floats: what the file must play as.
        SF_INFO reference = {};
        if (!made.mpeg)
            soxDecode(folder, made, &reference);
        const int rate = made.mpeg ? 44100 : reference.samplerate;
        int64_t length = -1, referenceLength = -1;
        const std::vector<float> render = renderAlone(path, dir.file("render.wav"), rate, &length);
        EXPECT_EQ(static_cast<size_t>(2 * length), render.size());
        if (made.mpeg)
            continue; // another decoder than sox's: its length is checked with the MP3 tracks
        EXPECT_EQ(reference.frames, length);
        const std::vector<float> expected = renderAlone(
            dir.file("reference.wav"), dir.file("expected.wav"), rate, &referenceLength);
        ASSERT_EQ(expected.size(), render.size());
        double worst = 0.0, energy = 0.0;
        for (size_t i = 0; i < render.size(); ++i) {
            worst = std::max(worst, std::fabs(render[i] - expected[i]) * 32768.0);
            energy += expected[i] * expected[i];
        }
        EXPECT_LE(worst, 1.0);
        EXPECT_GT(energy, 1.0) << "the render is not silent";
    }
}
