// libsndfile, libogg and the Vorbis libraries are opened by the engine the first time it reads,
// writes or encodes a sound, not by the program loader: a program that has touched no sound has
// none of them (nor the FLAC, MP3 and Opus libraries libsndfile brings) in memory, and the first
// read opens them and reads as they do. The sounds are made by sox, not through the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "KAudioConvert.h"
#include "KAudioFile.h"
#include "KTypes.h"
#include "../LoadedLibraries.h"

namespace {

const char *const CodecLibraries[] = {"libsndfile", "libvorbis", "libogg",
                                      "libFLAC",    "libmpg123", "libopus"};

// Reads every frame of the file through the engine; the frame count, -1 when it cannot be
// opened.
int readAll(const std::string &path, int *channels)
{
    KStreamFormat format{};
    int frames = 0;
    KAudioFile *file = openKAudioFile(path.c_str(), &format, &frames);
    if (!file)
        return -1;
    *channels = format.channels;
    std::vector<float> block(static_cast<size_t>(format.channels) * 512);
    int total = 0;
    int got;
    while ((got = readKAudioSamples_float(file, block.data(), 512)) > 0)
        total += got;
    closeKAudioReading(&file);
    KStreamFormat_init(&format);
    return total;
}

TEST(CodecOnDemand, OpenedByTheFirstSoundAndWorking)
{
    fixtures::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    const std::string command = "sox -n -r 22050 -c 2 -b 16 '" + wav + "' synth 0.5 sine 440";
    ASSERT_EQ(0, std::system(command.c_str())) << command;

    for (const char *library : CodecLibraries)
        ASSERT_FALSE(mapped(library)) << library << " was loaded before any sound was touched";

    // A WAV read through libsndfile.
    int channels = 0;
    EXPECT_EQ(11025, readAll(wav, &channels));
    EXPECT_EQ(2, channels);
    EXPECT_TRUE(mapped("libsndfile"));

    // Encoded to Ogg Vorbis (libvorbisenc, libvorbis, libogg) and read back (libvorbisfile).
    const std::string ogg = dir.file("tone.ogg");
    ASSERT_EQ(1, convertSndfileToOgg(wav.c_str(), ogg.c_str(), 0.4f, nullptr));
    channels = 0;
    EXPECT_EQ(11025, readAll(ogg, &channels));
    EXPECT_EQ(2, channels);
    for (const char *library : {"libvorbisenc", "libvorbisfile", "libvorbis.so", "libogg"})
        EXPECT_TRUE(mapped(library)) << library;
}

} // namespace
