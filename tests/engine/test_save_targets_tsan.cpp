// Every writer that saves through a temporary file: a target that is a symbolic link (or a chain
// of them) has the file it resolves to replaced and stays a link; a dangling link is refused with
// its cause; a full disk and an unwritable folder fail naming their cause, the previous file kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "KAudioConvert.h"
#include "KContainer.h"
#include "KMixFile.h"
#include "KRender.h"
#include "KSafeFile.h"
#include "KZarkOld.h"
#include "MixerFixtures.h"

using namespace mixfx;

namespace
{

// One second of audio at this rate is what the source holds, so the checks of MixRender,
// OggConversion and MonoConversion expect exactly kRate frames back.
constexpr int kRate = 44100;
// ProjectSave writes this text and holdsDescription compares what it reads back against it
// character for character.
const char *kDescription = "<PROJECT><VERSION>3.0</VERSION></PROJECT>";

// A folder with a 1 s stereo track "A" and a project playing it in the stored mix "M".
struct Project {
    fixtures::TempDir dir;
    ProjectBuilder project;
    std::string source;
    Project()
    {
        // Writes the source track "a.wav" into the project's folder, which is why every folder
        // listing below includes "a.wav" next to the written targets.
        source = writeShorts(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                             sine(kRate, 2, kRate, 440.0, 20000));
        addFileTrack(project.file(), "A", source, kRate);
        // Creates the stored mix "M" that MixRender and MixFile name; a 0 here would make those
        // writers fail for a reason unrelated to saving.
        EXPECT_EQ(1, createDefaultSlctWithAllTracks(project.file(), "M"));
    }
    KFile *file() { return project.file(); }
};

// Zero-initialised first so any format field not set here stays 0; ContainerExport and MixRender
// share this 16-bit stereo WAV format.
KStreamFormat wav16()
{
    KStreamFormat f = {};
    f.code = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    f.rate = kRate;
    f.bits = 16;
    f.channels = 2;
    return f;
}

// Returns -1 when libsndfile cannot open the file, so a target still holding "previous" never
// matches kRate or a positive count.
int audioFrames(const std::string &path)
{
    SF_INFO info = {};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    sf_close(f);
    return static_cast<int>(info.frames);
}

// True only when a description was extracted; with a null `text`, any extracted description is
// accepted, which is how ContainerExport, written without one, is checked.
bool holdsDescription(const std::string &path, const char *text)
{
    char *read = extractXmlDescFromOgg(path.c_str());
    const bool same = read && (!text || std::string(read) == text);
    tvr_free(read);
    return same;
}

// One saving path of the engine; `name` becomes the suffix of each parameterised test's name, so
// the eight names must stay distinct.
struct Writer {
    const char *name;
    const char *extension; // the converters choose their output by it
    // Writes `path`; true on success. Writers without a progress record ignore it.
    std::function<bool(Project &, const std::string &, KProgress *)> write;
    // When false, the writer's cause is checked only on the standard error stream, since its
    // progress record is never handed to it.
    bool reportsProgress;
    // True when `path` holds what the writer writes.
    std::function<bool(const std::string &)> wrote;
};

const std::vector<Writer> &writers()
{
    // Static so that ValuesIn and every test instance see one vector built once for the whole run.
    static const std::vector<Writer> all = {
        {"ProjectSave", "tvprj",
         [](Project &, const std::string &path, KProgress *progress) {
             // ProjectSave passes no project and no format, only the description; ContainerExport
             // passes the project and format and no description.
             return MeskToOgg5(nullptr, path.c_str(), nullptr, kDescription, progress) == 1;
         },
         true, [](const std::string &path) { return holdsDescription(path, kDescription); }},
        {"ContainerExport", "tvr",
         [](Project &p, const std::string &path, KProgress *progress) {
             KStreamFormat format = wav16();
             return MeskToOgg5(p.file(), path.c_str(), &format, nullptr, progress) == 1;
         },
         true, [](const std::string &path) { return holdsDescription(path, nullptr); }},
        {"MixRender", "wav",
         [](Project &p, const std::string &path, KProgress *progress) {
             KStreamFormat format = wav16();
             return k_exportTovixToAudioFile(p.file(), "M", path.c_str(), &format, progress) == 1;
         },
         true, [](const std::string &path) { return audioFrames(path) == kRate; }},
        {"MixFile", "tvx",
         [](Project &p, const std::string &path, KProgress *) {
             return exportTovraMixToFile(p.file(), path.c_str(), "M", KMIXFILE_NEW) == 1;
         },
         false,
         [](const std::string &path) {
             char *id = getIdFromMixTovraFile(path.c_str());
             tvr_free(id);
             return id != nullptr;
         }},
        {"TagText", "tvs",
         [](Project &p, const std::string &path, KProgress *) {
             return TovraWriteGenDatas(p.file(), path.c_str(), 0) == 1;
         },
         false,
         [](const std::string &path) {
             KFile *read = loadDPZark(path.c_str(), "TVS_PROJECT");
             _freeZark(read);
             return read != nullptr;
         }},
        {"OggConversion", "ogg",
         [](Project &p, const std::string &path, KProgress *progress) {
             return convertSndfileToOgg(p.source.c_str(), path.c_str(), 0.3f, progress) == 1;
         },
         true, [](const std::string &path) { return audioFrames(path) == kRate; }},
        {"Mp3Conversion", "mp3",
         [](Project &p, const std::string &path, KProgress *progress) {
             // The MP3 check only asks for some frames, not exactly kRate, so it accepts whatever
             // frame count libsndfile reports for the encoded file.
             return k_waveToMp3Stage(p.source.c_str(), path.c_str(), 128, progress) == 1;
         },
         true, [](const std::string &path) { return audioFrames(path) > 0; }},
        {"MonoConversion", "wav",
         [](Project &p, const std::string &path, KProgress *) {
             return k_convertStereoToMono(p.source.c_str(), path.c_str()) == 1;
         },
         false, [](const std::string &path) { return audioFrames(path) == kRate; }},
    };
    return all;
}

// readlink does not NUL-terminate, so the string is built from the returned count; an error gives
// an empty string, which no expected link target equals.
std::string linkTarget(const std::string &link)
{
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// A missing message becomes an empty string, so the following find gives npos and the test fails
// with a printable message instead of crashing.
std::string messageOf(const KProgress *progress)
{
    const char *text = KProgress_getMsg(progress);
    return text ? text : "";
}

class SaveTarget : public ::testing::TestWithParam<Writer>
{
};

// "link" -> "real" in the same folder; "chain" -> "link2" -> "sub/real" (relative links, the
// file in another folder, where the temporary must be made).
TEST_P(SaveTarget, WritesThroughLinksAndKeepsThem)
{
    const Writer &writer = GetParam();
    const std::string ext = std::string(".") + writer.extension;
    Project p;
    const std::string real = p.dir.file("real" + ext);
    fixtures::writeBytes(real, "previous");
    // The link is relative ("real.ext"), resolved against the link's own folder, so the writer
    // must resolve it from there and not from the working directory.
    ASSERT_EQ(0, symlink(("real" + ext).c_str(), p.dir.file("link" + ext).c_str()));
    ASSERT_TRUE(writer.write(p, p.dir.file("link" + ext), nullptr));
    // The link still names the same file afterwards: the complete file replaced "real", not the
    // link itself.
    EXPECT_EQ("real" + ext, linkTarget(p.dir.file("link" + ext)));
    EXPECT_TRUE(writer.wrote(real));

    // A second, separate folder: "link2" holds an absolute path into it, so the temporary for
    // "chain" has to be created beside the resolved file there.
    fixtures::TempDir sub;
    const std::string far = sub.file("real" + ext);
    fixtures::writeBytes(far, "previous");
    ASSERT_EQ(0, symlink(far.c_str(), p.dir.file("link2" + ext).c_str()));
    ASSERT_EQ(0, symlink(("link2" + ext).c_str(), p.dir.file("chain" + ext).c_str()));
    ASSERT_TRUE(writer.write(p, p.dir.file("chain" + ext), nullptr));
    EXPECT_EQ("link2" + ext, linkTarget(p.dir.file("chain" + ext)));
    EXPECT_EQ(far, linkTarget(p.dir.file("link2" + ext)));
    EXPECT_TRUE(writer.wrote(far));

    // The sorted listing shows nothing but the source, the links and the real file: no temporary
    // is left in either folder after two saves.
    EXPECT_EQ((std::vector<std::string>{"a.wav", "chain" + ext, "link" + ext, "link2" + ext,
                                        "real" + ext}),
              p.dir.entries());
    EXPECT_EQ(std::vector<std::string>{"real" + ext}, sub.entries());
}

TEST_P(SaveTarget, RefusesADanglingLinkNamingTheCause)
{
    const Writer &writer = GetParam();
    const std::string ext = std::string(".") + writer.extension;
    Project p;
    const std::string link = p.dir.file("link" + ext);
    // "missing" never exists, so the link dangles; the writer has to refuse rather than create the
    // file it points to.
    ASSERT_EQ(0, symlink(("missing" + ext).c_str(), link.c_str()));
    KProgress *progress = KProgress_new();
    // Captured before the write because writers without a progress record report the cause only on
    // the standard error stream.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.write(p, link, progress));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find("No such file or directory")) << errors;
    if (writer.reportsProgress) {
        EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress));
        EXPECT_NE(std::string::npos, messageOf(progress).find("No such file or directory"))
            << messageOf(progress);
    }
    KProgress_delete(&progress);
    EXPECT_EQ("missing" + ext, linkTarget(link));
    // The link is unchanged and no file or temporary appeared, so the refusal happened before
    // anything was created.
    EXPECT_EQ((std::vector<std::string>{"a.wav", "link" + ext}), p.dir.entries());
}

// The mono conversion's own cause names the link that leads nowhere, not its folder.
TEST(SaveTargetMono, DanglingLinkIsNamedAsALink)
{
    Project p;
    const std::string link = p.dir.file("link.wav");
    ASSERT_EQ(0, symlink("missing.wav", link.c_str()));
    // Starts empty so that a call leaving the cause untouched fails the comparison below.
    char cause[512] = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(0,
              k_convertStereoToMonoWithCause(p.source.c_str(), link.c_str(), cause, sizeof cause));
    // Captured only to keep the run's output quiet; the cause buffer is what is checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("the link \"" + link + "\" leads to no file (No such file or directory)",
              std::string(cause));
}

// A disk that fills up at the first byte or part-way: the writer fails, names the cause in its
// progress message (or on the standard error stream when it has none) and keeps the old file.
TEST_P(SaveTarget, FullDiskNamesItsCause)
{
    const Writer &writer = GetParam();
    const std::string ext = std::string(".") + writer.extension;
    int64_t size = 0;
    {
        Project p;
        const std::string whole = p.dir.file("whole" + ext);
        ASSERT_TRUE(writer.write(p, whole, nullptr));
        size = static_cast<int64_t>(fixtures::readBytes(whole).size());
    }
    for (int64_t room : {int64_t(0), size / 2}) {
        Project p;
        const std::string path = p.dir.file("out" + ext);
        fixtures::writeBytes(path, "previous");
        KProgress *progress = KProgress_new();
        // Armed just before the write and cleared right after capture; only EXPECTs lie between,
        // so the seam is always reset for the next room and the later tests.
        KSafeFile_failWritesAfter(room);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writer.write(p, path, progress)) << room;
        const std::string errors = testing::internal::GetCapturedStderr();
        KSafeFile_failWritesAfter(-1);
        EXPECT_NE(std::string::npos, errors.find("No space left on device")) << room << errors;
        // The report must not also carry "No Error", which would mean a cause was read after it
        // had been lost.
        EXPECT_EQ(std::string::npos, errors.find("No Error")) << room << errors;
        if (writer.reportsProgress) {
            EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress)) << room;
            EXPECT_NE(std::string::npos, messageOf(progress).find("No space left on device"))
                << room << ": " << messageOf(progress);
        }
        KProgress_delete(&progress);
        EXPECT_EQ("previous", fixtures::readBytes(path)) << room;
        // Only the source and the untouched target remain: the failed temporary was removed.
        EXPECT_EQ((std::vector<std::string>{"a.wav", "out" + ext}), p.dir.entries()) << room;
    }
}

// The generated name, such as FullDiskNamesItsCause/MixRender, comes from Writer::name.
INSTANTIATE_TEST_SUITE_P(Writers, SaveTarget, ::testing::ValuesIn(writers()),
                         [](const auto &info) { return std::string(info.param.name); });

// A render whose file cannot be made fails as an export does: failed state, the cause named.
TEST(SaveTargetRender, UnwritableFolderSetsTheFailedState)
{
    Project p;
    const std::string readOnly = p.dir.file("read-only");
    // Mode 0555 makes the folder unwritable for any user without the right to bypass permissions,
    // giving the "Permission denied" case.
    ASSERT_EQ(0, mkdir(readOnly.c_str(), 0555));
    const struct {
        std::string path;
        const char *cause;
    } cases[] = {
        {p.dir.file("missing/x.wav"), "No such file or directory"},
        {p.source + "/x.wav", "Not a directory"},
        {readOnly + "/x.wav", "Permission denied"},
    };
    // The three causes: a parent folder that does not exist, a parent that is the regular file
    // a.wav, and the read-only folder.
    for (const auto &c : cases) {
        // Whoever may write in a read-only folder (root) has nothing to check there.
        if (c.path.rfind(readOnly, 0) == 0 && access(readOnly.c_str(), W_OK) == 0)
            continue;
        KProgress *progress = KProgress_new();
        KStreamFormat format = wav16();
        EXPECT_EQ(0, k_exportTovixToAudioFile(p.file(), "M", c.path.c_str(), &format, progress))
            << c.path;
        EXPECT_EQ(KPROGRESS_FAILED, KProgress_getState(progress)) << c.path;
        EXPECT_NE(std::string::npos, messageOf(progress).find(c.cause))
            << c.path << ": " << messageOf(progress);
        KProgress_delete(&progress);
    }
    // Gives write permission back so the temporary folder and its contents can be removed
    // afterwards.
    chmod(readOnly.c_str(), 0755);
}

} // namespace
