// The document with other threads: edits made while the project plays, a restore that replaces the
// playing project, and the import and export work done on worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include <QFile>

#include "DocumentFixtures.h"
#include "KCtrlFile.h"
#include "KFile.h"
#include "KMixSolver.h"
#include "KObjProgress.h"
#include "KPlayer.h"
#include "KProjectLock.h"
#include "KPrompt.h"
#include "KSolver.h"
#include "../PollUntil.h"

namespace {

class Checkpointed : public KCtrlFile
{
public:
    using KCtrlFile::copyElts;
    using KCtrlFile::recordElts;
    using KCtrlFile::resetElts;
};

// The bytes a thread of this process has read so far (the kernel's count of read(2) and its
// like, page cache included); -1 when the kernel keeps no count.
long long bytesReadByThread(pid_t thread)
{
    std::ifstream io("/proc/self/task/" + std::to_string(thread) + "/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    return -1;
}

} // namespace

TEST(DocumentThreads, EditsWhilePlayingAndARestoreThatStopsPlayback)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    k_setStatusSolverTimeLimit(5000);
    fixtures::TempDir dir;
    Checkpointed doc;
    ASSERT_EQ(addTracks(doc, dir, {"a", "b", "c"}, 3.0).size(), 3);
    ASSERT_TRUE(doc.createGroup("G", {"a", "b", "c"}, 0, -1));
    doc.setEltsStatus(true, true);
    ASSERT_TRUE(doc.saveCurrentMix("M"));

    ASSERT_EQ(1, so_init());
    ASSERT_EQ(1, so_outThread(doc.getKFile(), nullptr, SO_MODE_SOUNDCARD));
    ASSERT_TRUE(pollUntil([&] { return so_isPlay() && so_getTime(doc.getKFile()) > 0.0; }));
    for (int i = 0; i < 40; ++i) {
        doc.setEltLevel("a", -(i % 20));
        doc.setPan("b", (i % 5) / 5.0);
        doc.setEltMute("c", i % 2 == 0);
        doc.setEltSolo("a", i % 3 == 0);
        doc.setMixLevel("M", -(i % 10));
        doc.setMixPan("", (i % 3) / 3.0);
        doc.setMasterLvl(-(i % 7));
        ASSERT_TRUE(doc.setMixMastering("M", {{100, i % 4 * 1.0}, {1000, -1.0}}));
        doc.setGroupMinMaxPlay("G", 0, 3);
        doc.setEltStatus("b", i % 2 == 1, true);
    }
    // A checked edit ends its own checkpoint: the one restored here is taken while playing.
    ASSERT_TRUE(doc.copyElts());
    ASSERT_TRUE(doc.resetElts());
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_TRUE(doc.isGroup("G"));
    so_close();
    k_setStatusSolverTimeLimit(0);
}

// The checkpoint, a clone of the project or the edit record that keeps the fields of every
// element, is taken under the project lock: a level the player thread writes under that lock is
// ordered before it by the lock alone. The writer's flag is read relaxed, which orders nothing, so
// ThreadSanitizer reports a checkpoint taken without the lock. The level written comes back.
TEST(DocumentThreads, TheCheckpointIsTakenUnderTheProjectLock)
{
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "edit record" : "clone");
        fixtures::TempDir dir;
        Checkpointed doc;
        ASSERT_EQ(addTracks(doc, dir, {"a"}, 0.1).size(), 1);
        std::atomic<bool> written{false};
        std::thread player([&] {
            doc.setEltLevel("a", -60);
            written.store(true, std::memory_order_relaxed);
        });
        while (!written.load(std::memory_order_relaxed))
            std::this_thread::yield();
        EXPECT_TRUE(recorded ? doc.recordElts() : doc.copyElts());
        player.join();
        doc.setEltLevel("a", 0);
        ASSERT_TRUE(doc.resetElts());
        EXPECT_EQ(doc.getElementLevel("a"), -60);
    }
}

// The checked road while playing: a kept edit leaves playback running, an aborted one and a
// restored backup replace the project only after playback has stopped.
TEST(DocumentThreads, CheckedEditsAndTheBackupWhilePlaying)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    k_setStatusSolverTimeLimit(5000);
    fixtures::TempDir dir;
    KCtrlFile doc;
    ASSERT_EQ(addTracks(doc, dir, {"a", "b", "c", "x"}, 3.0).size(), 4);
    ASSERT_TRUE(doc.KObjFile::createGroup("G", {"a", "b", "c"}, 0, -1));
    // x can never play: every later check warns.
    ASSERT_TRUE(doc.KObjFile::createGroup("X", {"x"}, 0, 0));
    ASSERT_TRUE(doc.KObjFile::createGroup("H", {}, 0, -1));
    doc.setEltsStatus(true, true);
    doc.ActiveBackup();
    QMessageBox::StandardButton answer = QMessageBox::Ignore;
    const KPrompt::Handler previous = KPrompt::setHandler([&](const KPrompt::Request&) {
        KPrompt::Answer reply;
        reply.button = answer;
        return reply;
    });
    auto play = [&] {
        return so_outThread(doc.getKFile(), nullptr, SO_MODE_SOUNDCARD) == 1
               && pollUntil([&] { return so_isPlay() && so_getTime(doc.getKFile()) > 0.0; });
    };

    ASSERT_EQ(1, so_init());
    ASSERT_TRUE(play());
    const QString rule = doc.createExclu({"a", "b"}, "");
    EXPECT_FALSE(rule.isEmpty());
    EXPECT_TRUE(doc.setGroupMinMaxPlay("G", 0, 2));
    EXPECT_NE(so_isPlay(), 0);

    answer = QMessageBox::Abort;
    EXPECT_FALSE(doc.setGroupMinMaxPlay("G", 0, 1));
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_EQ(doc.getGroupMaxPlay("G"), 2);
    // A created rule and a move taken back: playback ends before the record is applied.
    ASSERT_TRUE(play());
    EXPECT_TRUE(doc.createExclu({"a", "c"}, "").isEmpty());
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_EQ(doc.getAllParents("c"), QStringList({"G"}));
    ASSERT_TRUE(play());
    EXPECT_FALSE(doc.moveEltToGroup("a", "H"));
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_EQ(doc.getSubElt("G"), QStringList({"a", "b", "c"}));
    ASSERT_TRUE(play());
    EXPECT_FALSE(doc.removeElement(rule));
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_EQ(doc.getSubElt(rule), QStringList({"a", "b"}));

    // Removals free elements that the mixer reads: kept or not, playback ends first.
    ASSERT_TRUE(play());
    EXPECT_FALSE(doc.removeElement("c"));
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_TRUE(doc.isTrack("c"));
    answer = QMessageBox::Ignore;
    ASSERT_TRUE(play());
    EXPECT_TRUE(doc.removeElement("c"));
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_FALSE(doc.isTrack("c"));

    ASSERT_TRUE(play());
    ASSERT_TRUE(doc.RestoreBackup());
    EXPECT_EQ(so_isPlay(), 0);
    EXPECT_EQ(doc.getGroupMaxPlay("G"), 3);
    so_close();
    KPrompt::setHandler(previous);
    k_setStatusSolverTimeLimit(0);
}

TEST(DocumentThreads, ImportAndExportOnWorkerThreads)
{
    fixtures::TempDir dir;
    KCtrlFile doc;
    const QString a = sineFile(dir, "a.wav", 0.3);
    const QString b = sineFile(dir, "b.wav", 0.3, 2);
    QStringList added;
    std::thread importer([&] { added = doc.addTracks({a, b}); });
    importer.join();
    ASSERT_EQ(added, QStringList({"a", "b"}));
    ASSERT_TRUE(doc.createGroup("G", added, 0, -1));
    for (const QString& t : added)
        ASSERT_TRUE(doc.addTrackInCurMix(t));
    ASSERT_TRUE(doc.saveCurrentMix("M"));

    KStreamFormat format{};
    KStreamFormat_init(&format);
    format.code = KAUDIOFMT_VORBIS | (KAUDIOFMT_VORBIS_QUALITY_BASE + 3);
    format.rate = 44100;
    format.channels = 2;
    KObjProgress renderProgress, exportProgress;
    bool rendered = false, exported = false;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        rendered = doc.exportTovixToAudioFile("M", QString::fromStdString(dir.file("mix.ogg")),
                                              &format, &renderProgress);
        exported = doc.exportToTovraFile(QString::fromStdString(dir.file("out.tvr")), &format,
                                         &exportProgress, KObjFile::DefMixAllTracks);
        done = true;
    });
    // The progress dialog's polling reads the records meanwhile, and the author goes on editing.
    double seen = 0.0;
    int edits = 0;
    EXPECT_TRUE(pollUntil([&] {
        seen = std::max(seen, renderProgress.getProg() + exportProgress.getProg());
        doc.setPan("a", (++edits % 5) / 5.0);
        doc.setEltLevel("b", -(edits % 10));
        return done.load();
    }));
    worker.join();
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(exported);
    EXPECT_GE(renderProgress.getProg(), 0.0);
    KObjFile written;
    ASSERT_TRUE(written.loadTovraFile(QString::fromStdString(dir.file("out.tvr"))));
    EXPECT_EQ(written.getTrackNames(), added);
    KStreamFormat_init(&format);
}

// Importing a long MP3 reads and decodes the whole stream to learn its length; the playback
// threads must not wait on the project lock meanwhile. The test holds the lock from before the
// import starts: the importing thread reads the whole file all the same, and the track comes in
// with the decoded length only once the lock is free.
TEST(DocumentThreads, AnImportedMp3IsMeasuredOutsideTheProjectLock)
{
    fixtures::TempDir dir;
    // Three minutes of a tone at 8 kHz and 8 kbit/s: 180 kB that decode to some 1.44 million
    // frames, with no frame count in the header.
    const std::string mp3 = dir.file("long.mp3");
    const std::string command = "sox -n -r 8000 -c 1 -C 8 '" + mp3 + "' synth 180 sine 440 vol 0.3";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    const long long size = static_cast<long long>(std::filesystem::file_size(mp3));
    ASSERT_GT(bytesReadByThread(gettid()), 0) << "the kernel counts no reads per thread";

    KCtrlFile doc;
    std::atomic<pid_t> importer{0};
    std::atomic<bool> returned{false};
    QString added;
    k_lockProject();
    std::thread worker([&] {
        importer = gettid();
        added = doc.addTrack("", QString::fromStdString(mp3), nullptr);
        returned = true;
    });
    // Stops early, with the lock still held, when the import gives up without reading the file.
    auto wholeFileRead = [&] {
        const pid_t thread = importer.load();
        return thread != 0 && bytesReadByThread(thread) >= size;
    };
    pollUntil([&] { return wholeFileRead() || returned.load(); });
    const bool readWhileLocked = wholeFileRead();
    const bool addedWhileLocked = returned.load();
    k_unlockProject();
    worker.join();
    EXPECT_TRUE(readWhileLocked) << "the file is read with the project lock held";
    EXPECT_FALSE(addedWhileLocked) << "the track is added without the project lock";

    SF_INFO info{};
    SNDFILE* sound = sf_open(mp3.c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr);
    std::vector<float> block(4096);
    long long decoded = 0;
    for (sf_count_t got; (got = sf_readf_float(sound, block.data(), 4096)) > 0;)
        decoded += got;
    sf_close(sound);
    ASSERT_EQ(added, "long");
    EXPECT_EQ(doc.getTrackSize("long"), decoded);
    EXPECT_DOUBLE_EQ(doc.getTrackRate("long"), 8000.0);
}
