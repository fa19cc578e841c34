#include "ConnexionWindowUi.h"
#include "HTTPConnexion.h"
#include "QtComp.h"
#include "UpdateFixtures.h"
#include "UpdateInstaller.h"
#include "UpdatePlatform.h"
#include "../HttpFixture.h"
#include "HttpReader.h"
#include "UpdateSonaricPro.h"
#include "UpdateWindowUi.h"
#include "UpdaterTestApp.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QPushButton>
#include <QSettings>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RecordingPlatform : public UpdatePlatform
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started << program + QStringLiteral(" [") + arguments.join(' ') + QStringLiteral("]");
        return true;
    }
    QStringList started;
};

void grab(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral(UPDATER_SCREENS_DIR));
    window->grab().save(QStringLiteral(UPDATER_SCREENS_DIR "/") + name + QStringLiteral(".png"));
}

// What folder holds besides folders.
QStringList filesIn(const QString& folder)
{
    QStringList files;
    for (const QString& entry : snapshot(folder).keys())
        if (!entry.endsWith('/'))
            files << entry;
    return files;
}

class UpdateRunTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        editor = QDir::cleanPath(root.path()) + "/app";
        outside = QDir::cleanPath(root.path()) + "/outside";
        writeFile(editor + "/Sonaric", "old program");
        writeFile(editor + "/lib/libA.so", "old A");
        writeFile(editor + "/obsolete.txt", "old");
        writeFile(outside + "/precious", "keep me");
        QFile::link(outside, editor + "/outlink");
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovra Media", "Tovra Sonaric Pro")
            .setValue("CurrentVersion", "1.1.5");
        UpdatePlatform::setInstance(&platform);
        HTTPConnexion::setStallInterval(HTTPConnexion::StallInterval);
        serveNormalUpdate();
        editorBefore = snapshot(editor);
        outsideBefore = snapshot(outside);
    }
    void TearDown() override
    {
        UpdatePlatform::setInstance(nullptr);
        UpdateInstaller::setStepHook(nullptr);
        HTTPConnexion::setStallInterval(HTTPConnexion::StallInterval);
        HTTPConnexion::setDeadlineLimit(0);
    }

    // A tar.gz archive that unpacks to more than a thousand times its size, past the cap.
    static QByteArray bomb()
    {
        static const QByteArray bytes = makeZeroBomb("z.so", UpdateSonaricPro::MaxUnpackedSize + 1024 * 1024);
        return bytes;
    }

    QByteArray description(const QByteArray& v12, const QByteArray& v13) const
    {
        QByteArray xml = "<TOVRA_UPDATE>\n<version number='1.0'><file name='Sonaric'><u>URL/ancient</u><d>./</d>"
                         "</file></version>\n<version number='1.2'>"
                         + v12 + "</version>\n<version number='1.3'>" + v13 + "</version></TOVRA_UPDATE>";
        return xml.replace("URL", server.url("").toUtf8());
    }

    // Two newer versions: a program file, a deletion and a tar.gz archive in 1.2; a library
    // served through a redirect and a qtcomp file in 1.3.
    void serveNormalUpdate()
    {
        v12 = "<file name='Sonaric'><u>URL/Sonaric</u><d>./</d></file><delete path='obsolete.txt'/>"
              "<archive type='tar.gz'><install>lib/</install><file>x/y.so</file><file>z.so</file>"
              "<url>URL/pack.tar.gz</url></archive>";
        v13 = "<file name='libA.so'><u>URL/moved-libA</u><d>lib/</d></file>"
              "<archive type='qtcomp'><install>share/</install><file>data.bin</file><url>URL/data.qz</url></archive>";
        server.set("/desc.xml", description(v12, v13));
        server.set("/Sonaric", QByteArray("new program"));
        server.set("/moved-libA", HttpFixture::Response{302, "<html>moved</html>", "/libA.so"});
        server.set("/libA.so", QByteArray("new A"));
        packMembers = {{"x/", {}, '5'}, {"x/y.so", "new Y"}, {"z.so", "new Z"}};
        server.set("/pack.tar.gz", makeTarGz(packMembers));
        writeFile(root.path() + "/data.src", QByteArray(100000, 'd'));
        QtComp::compressFile(root.path() + "/data.src", root.path() + "/data.qz", 9);
        server.set("/data.qz", readFile(root.path() + "/data.qz"));
    }

    // A controller of the editor folder, not started.
    std::unique_ptr<UpdateSonaricPro> make(const QString& description = "/desc.xml")
    {
        auto controller = std::make_unique<UpdateSonaricPro>();
        controller->setApplicationDirPath(editor);
        controller->setDescriptionAddress(server.url(description));
        return controller;
    }

    std::unique_ptr<UpdateSonaricPro> start()
    {
        auto controller = make();
        EXPECT_TRUE(controller->start());
        return controller;
    }

    // Starts a run whose request of path never gets an answer.
    std::unique_ptr<UpdateSonaricPro> startWithHangingPath(const QString& path)
    {
        HttpFixture::Response hang;
        hang.hang = true;
        server.set(path, hang);
        return start();
    }

    // Waits until the run ends, succeeds or stops on a failure. The wait ends by itself only when
    // the run hangs, and then the test stops here.
    void settle(UpdateSonaricPro& controller)
    {
        ASSERT_TRUE(waitUntil(
            [&] {
                return controller.hasEnded() || controller.updateWindow()->okEnabled()
                       || controller.updateWindow()->resultLine() == "Update failed!"
                       || boxes.texts.contains("Cannot open tvspro-update Volume!");
            },
            HangMs))
            << "the run neither ended nor settled";
    }

    // Clicks Cancel and waits until the run has ended and removed what it downloaded.
    static void cancel(UpdateSonaricPro& controller)
    {
        QTest::mouseClick(controller.updateWindow()->findChild<QPushButton*>("cancelButt"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return controller.hasEnded(); }, HangMs)) << "Cancel did not end the run";
    }

    void clickCancel(UpdateSonaricPro& controller);

    // Reached only when a run hangs, never because the machine is slow.
    static constexpr int HangMs = 300000;

    QTemporaryDir root;
    QString editor, outside;
    HttpFixture server;
    BoxRecorder boxes;
    RecordingPlatform platform;
    QByteArray v12, v13;
    QList<TarMember> packMembers;
    QMap<QString, QByteArray> editorBefore, outsideBefore;
    // Set by clickCancel: the click came, and what the run had logged and asked for by then.
    bool clicked = false;
    QString logAtClick;
    int requestsAtClick = 0;
    bool updateWindowAtClick = false;
};

TEST_F(UpdateRunTest, TwoNewerVersionsAreInstalledAndOkRestartsTheEditor)
{
    // The window keeps answering while the files are installed: no change is made on its thread.
    std::atomic<int> changesOnTheGuiThread{0};
    QThread* gui = QThread::currentThread();
    UpdateInstaller::setStepHook([&](int) {
        if (QThread::currentThread() == gui)
            ++changesOnTheGuiThread;
    });
    auto controller = start();
    ASSERT_NO_FATAL_FAILURE(settle(*controller));
    UpdateInstaller::setStepHook(nullptr);
    EXPECT_EQ(changesOnTheGuiThread.load(), 0);
    UpdateWindowUi* window = controller->updateWindow();
    ASSERT_TRUE(window->okEnabled()) << boxes.texts.join('\n').toStdString();
    grab(window, "update_window_success");
    EXPECT_EQ(window->resultLine(), QStringLiteral("Update successful!"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    const QMap<QString, QByteArray> expected{
        {"Sonaric", "new program"}, {"lib/", ""},         {"lib/libA.so", "new A"},
        {"lib/y.so", "new Y"},      {"lib/z.so", "new Z"}, {"share/", ""},
        {"share/data.bin", QByteArray(100000, 'd')},    {"outlink", "->" + outside.toUtf8()}};
    EXPECT_EQ(snapshot(editor, ".tvrudttmp"), expected);
    EXPECT_EQ(snapshot(outside), outsideBefore);
    const QString log = window->log();
    for (const char* line : {"Download: Sonaric\n", "Download: data.qz\n", "Download: libA.so\n",
                             "Download: pack.tar.gz\n", "Decompress: pack.tar.gz\n", "Delete: obsolete.txt\n",
                             "Install: Sonaric\n", "Install: libA.so\n", "Install: x/y.so\n"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line << " in\n" << log.toStdString();
    EXPECT_FALSE(QFile::exists(controller->descriptionFile()));
    EXPECT_FALSE(QFileInfo::exists(controller->downloadFolder()));
    EXPECT_EQ(server.requested().count("/ancient"), 0);
    // Only the path is requested, the redirect is followed and its own body never saved.
    EXPECT_TRUE(server.requested().contains("/libA.so"));

    QSignalSpy closed(controller.get(), &UpdateSonaricPro::closed);
    QTest::mouseClick(window->findChild<QPushButton*>("okButt"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(platform.started, QStringList{editor + "/Sonaric []"});
}

TEST_F(UpdateRunTest, NothingNewerEndsInSuccessWithoutTouchingTheEditor)
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovra Media", "Tovra Sonaric Pro")
        .setValue("CurrentVersion", "2.0");
    auto controller = start();
    ASSERT_NO_FATAL_FAILURE(settle(*controller));
    EXPECT_TRUE(controller->updateWindow()->okEnabled());
    EXPECT_EQ(controller->updateWindow()->findChild<QLabel*>("version2")->text(), QStringLiteral("1.3"));
    EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
    EXPECT_TRUE(controller->updateWindow()->log().isEmpty());
}

struct FailureCase {
    const char* what;
    std::function<void(UpdateRunTest&)> arrange;
    QStringList boxes;    // the boxes shown, in order, each up to its cause
    bool ended;           // the run ends (else: the window stays with Cancel)
    const char* cause = ""; // named in the last box
};

using UpdateFailureTest = UpdateRunTest;

TEST_F(UpdateFailureTest, EveryFailureLeavesTheOldEditorWholeAndNothingOutsideChanged)
{
    const QString stop = "Impossible to update your Tovra Sonaric software! The update software will stop!";
    HttpFixture::Response cut{200, QByteArray(5000, 'c')};
    cut.stopAfter = 100;
    cut.cutShort = true;
    HttpFixture::Response hang;
    hang.hang = true;
    auto archive = [](QList<TarMember> members) {
        return [members](UpdateRunTest& t) { t.server.set("/pack.tar.gz", makeTarGz(members)); };
    };
    const FailureCase cases[] = {
        {"item answered 404", [](UpdateRunTest& t) { t.server.set("/libA.so", HttpFixture::Response{404, "no"}); },
         {stop}, true, "status 404"},
        {"item answered 500", [](UpdateRunTest& t) { t.server.set("/libA.so", HttpFixture::Response{500, "err"}); },
         {stop}, true, "status 500"},
        {"item body cut short", [cut](UpdateRunTest& t) { t.server.set("/libA.so", cut); }, {stop}, true,
         "ended after 100 of the 5000 bytes"},
        // An empty answer for a file that holds data is no update of it.
        {"item body empty", [](UpdateRunTest& t) { t.server.set("/libA.so", QByteArray()); }, {stop}, true,
         "empty file for \"libA.so\""},
        {"item chunk size past 64 bits", [](UpdateRunTest& t) {
             HttpFixture::Response overflow;
             overflow.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n";
             t.server.set("/Sonaric", overflow);
         }, {stop}, true, "malformed chunk size"},
        {"item stalls", [hang](UpdateRunTest& t) {
             // Long enough that the description, served at once, never counts as stalled on a
             // loaded machine; only the hanging item does.
             HTTPConnexion::setStallInterval(1500);
             t.server.set("/libA.so", hang);
         }, {stop}, true},
        {"redirect without an address", [](UpdateRunTest& t) {
             t.server.set("/moved-libA", HttpFixture::Response{302, "moved"});
         }, {stop}, true, "status 302"},
        {"description answered 404", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", HttpFixture::Response{404, "no"});
         }, {"Error: Connexion failed!"}, true, "status 404"},
        {"description stalls", [hang](UpdateRunTest& t) {
             HTTPConnexion::setStallInterval(1000);
             t.server.set("/desc.xml", hang);
         }, {"Error: Connexion failed!"}, true},
        {"description malformed", [](UpdateRunTest& t) { t.server.set("/desc.xml", QByteArray("<a><b></a>")); },
         {"Error during udpate!"}, true},
        {"file name climbing out", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12, "<file name='..'><u>URL/libA.so</u><d>lib/</d></file>"));
         }, {"Error during udpate!"}, true},
        {"install folder climbing out", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12, "<file name='libA.so'><u>URL/libA.so</u><d>lib/../../</d></file>"));
         }, {"Error during udpate!"}, true},
        {"absolute delete path", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12 + "<delete path='" + t.outside.toUtf8() + "/precious'/>", t.v13));
         }, {"Error during udpate!"}, true},
        {"install folder through a link", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12, "<file name='libA.so'><u>URL/libA.so</u><d>outlink/</d></file>"));
         }, {}, false, "the editor folder holds a link on the way to \"outlink/libA.so\""},
        {"delete path through a link", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12 + "<delete path='outlink/precious'/>", t.v13));
         }, {}, false, "Cannot delete file \"outlink/precious\" !"},
        {"archive member climbing out", archive({{"../evil", "x"}, {"x/y.so", "y"}, {"z.so", "z"}}), {}, false},
        {"absolute archive member", archive({{"/tmp/evil", "x"}, {"x/y.so", "y"}, {"z.so", "z"}}), {}, false},
        {"archive member is a link", archive({{"x/y.so", {}, '2', "/etc/passwd"}, {"z.so", "z"}}), {}, false},
        {"link then a member through it", archive({{"x", {}, '2', "../../outside"}, {"x/y.so", "y"}, {"z.so", "z"}}), {}, false},
        {"archive member is a hard link", archive({{"x/y.so", {}, '1', "z.so"}, {"z.so", "z"}}), {}, false},
        {"archive member missing", archive({{"z.so", "z"}}), {}, false},
        // What an earlier, stopped run unpacked never stands in for a member the archive lacks.
        {"archive member missing, an earlier run's copy left", [](UpdateRunTest& t) {
             writeFile(t.editor + "/.tvrudttmp/TovraMedia/pack.tar.gz.unpacked/x/y.so", "stale");
             t.server.set("/pack.tar.gz", makeTarGz({{"z.so", "z"}}));
         }, {}, false, "the archive does not hold it"},
        {"archive damaged", [](UpdateRunTest& t) { t.server.set("/pack.tar.gz", QByteArray("not gzip")); }, {}, false},
        {"qtcomp damaged", [](UpdateRunTest& t) {
             QByteArray bytes = readFile(t.root.path() + "/data.qz");
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
             t.server.set("/data.qz", bytes);
         }, {}, false},
        // The update names the installer's own journal in the work folder.
        {"journal swapped by the update", [](UpdateRunTest& t) {
             t.server.set("/journal", QByteArray("tovra-install 2\t%2Fetc\t%2Fetc\n"));
             t.server.set("/desc.xml", t.description(t.v12, t.v13 + "<file name='install.journal'><u>URL/journal</u>"
                                                                      "<d>.tvrudttmp/</d></file>"));
         }, {}, false, "the server sent an unsafe path"},
        {"item cut short without a length", [](UpdateRunTest& t) {
             HttpFixture::Response r{200, QByteArray(4027, 'a')};
             r.declareLength = false;
             r.stopAfter = 2013;
             r.cutShort = true;
             t.server.set("/libA.so", r);
         }, {stop}, true, "did not announce the size"},
        {"item redirected to another host", [](UpdateRunTest& t) {
             t.server.set("/moved-libA", HttpFixture::Response{302, "moved", "http://localhost:1/libA.so"});
         }, {stop}, true, "another host"},
        {"description deep", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", "<U>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</U>");
         }, {"Error during udpate!"}, true, "nested more than"},
        {"description with a long version", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", "<U><version number='1" + QByteArray(1000000, '1') + "'/></U>");
         }, {"Error during udpate!"}, true, "version number longer"},
        {"description huge", [](UpdateRunTest& t) {
             HttpFixture::Response r;
             r.streamBytes = qint64(1) << 34;
             t.server.set("/desc.xml", r);
         }, {"Error: Connexion failed!"}, true, "larger than allowed"},
        {"description endless", [](UpdateRunTest& t) {
             HttpFixture::Response r;
             r.endless = true;
             t.server.set("/desc.xml", r);
         }, {"Error: Connexion failed!"}, true, "more than allowed"},
        {"description drip", [](UpdateRunTest& t) {
             HTTPConnexion::setDeadlineLimit(1500);
             HttpFixture::Response r{200, t.description(t.v12, t.v13)};
             r.dripMs = 100;
             t.server.set("/desc.xml", r);
         }, {"Error: Connexion failed!"}, true, "did not end in time"},
        {"archive with an altered CRC", [](UpdateRunTest& t) {
             QByteArray bytes = makeTarGz(t.packMembers);
             bytes[bytes.size() - 8] = char(bytes[bytes.size() - 8] ^ 1);
             t.server.set("/pack.tar.gz", bytes);
         }, {}, false, "damaged"},
        {"archive without its trailer", [](UpdateRunTest& t) {
             const QByteArray bytes = makeTarGz(t.packMembers);
             t.server.set("/pack.tar.gz", bytes.left(bytes.size() - 8));
         }, {}, false, "ends too early"},
        {"archive of very many members", [](UpdateRunTest& t) {
             QList<TarMember> members = t.packMembers;
             for (int i = 0; i < 10000; ++i)
                 members << TarMember{"e" + QByteArray::number(i), {}};
             t.server.set("/pack.tar.gz", makeTarGz(members));
         }, {}, false, "more than 10000 members"},
        {"install folder as an unresolved entity", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", "<!DOCTYPE TOVRA_UPDATE [<!ENTITY f SYSTEM 'folder.txt'>]>\n"
                                           + t.description(t.v12, "<file name='libA.so'><u>URL/libA.so</u><d>&f;</d></file>"));
         }, {"Error during udpate!"}, true, "names no install folder"},
        {"install folder of 60,000 characters", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12, "<file name='libA.so'><u>URL/libA.so</u><d>"
                                                                + QByteArray(60000, 'd') + "/</d></file>"));
         }, {"Error during udpate!"}, true, "install folder longer than"},
        {"file name of 200,000 characters", [](UpdateRunTest& t) {
             t.server.set("/desc.xml", t.description(t.v12, "<file name='" + QByteArray(200000, 'n')
                                                                + "'><u>URL/libA.so</u><d>lib/</d></file>"));
         }, {"Error during udpate!"}, true, "file name longer than"},
        // An archive member that unpacks to nothing never replaces a file that holds data.
        {"archive member empty over a file with data", [](UpdateRunTest& t) {
             t.server.set("/pack.tar.gz", makeTarGz({{"x/y.so", "y"}, {"z.so", "z"}, {"libA.so", {}}}));
             t.server.set("/desc.xml", t.description(
                 "<archive type='tar.gz'><install>lib/</install><file>x/y.so</file><file>z.so</file>"
                 "<file>libA.so</file><url>URL/pack.tar.gz</url></archive>", {}));
         }, {}, false, "the archive unpacks it empty, and \"lib/libA.so\" holds data now"},
        {"qtcomp empty over a file with data", [](UpdateRunTest& t) {
             writeFile(t.root.path() + "/empty.src", {});
             QtComp::compressFile(t.root.path() + "/empty.src", t.root.path() + "/empty.qz", 9);
             t.server.set("/empty.qz", readFile(t.root.path() + "/empty.qz"));
             t.server.set("/desc.xml", t.description({}, "<archive type='qtcomp'><install>lib/</install>"
                                                         "<file>libA.so</file><url>URL/empty.qz</url></archive>"));
         }, {}, false, "the archive unpacks it empty, and \"lib/libA.so\" holds data now"},
        {"archive bomb", [](UpdateRunTest& t) {
             EXPECT_GT(UpdateSonaricPro::MaxUnpackedSize / t.bomb().size(), 1000);
             t.server.set("/pack.tar.gz", t.bomb());
         }, {}, false, "unpacks to more than"},
    };
    for (const FailureCase& c : cases) {
        // Each case stops the test at its first failure: later ones would only repeat it.
        ASSERT_FALSE(HasFailure()) << "stopped after the first failing case";
        SCOPED_TRACE(c.what);
        HTTPConnexion::setStallInterval(HTTPConnexion::StallInterval);
        HTTPConnexion::setDeadlineLimit(0);
        serveNormalUpdate();
        boxes.texts.clear();
        c.arrange(*this);
        auto controller = start();
        ASSERT_NO_FATAL_FAILURE(settle(*controller));
        EXPECT_EQ(controller->hasEnded(), c.ended);
        // No transfer is left running, whether the run ended or waits for Cancel.
        EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, HangMs))
            << server.openConnections() << " connections left open";
        if (c.ended) {
            EXPECT_EQ(boxes.texts.size(), c.boxes.size()) << boxes.texts.join('\n').toStdString();
            for (int i = 0; i < qMin(c.boxes.size(), boxes.texts.size()); ++i)
                EXPECT_EQ(boxes.texts[i].section('\n', 0, 0), c.boxes[i]);
            EXPECT_FALSE(QFileInfo::exists(controller->downloadFolder()));
        } else {
            EXPECT_EQ(controller->updateWindow()->resultLine(), QStringLiteral("Update failed!"));
            EXPECT_EQ(boxes.texts.size(), 1);
            EXPECT_FALSE(controller->updateWindow()->okEnabled());
        }
        EXPECT_TRUE(boxes.texts.value(boxes.texts.size() - 1).contains(QLatin1String(c.cause)))
            << boxes.texts.join('\n').toStdString();
        EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
        // No partial download, unpacked file, backup or journal is left.
        const QStringList left = filesIn(editor + "/.tvrudttmp");
        EXPECT_TRUE(left.isEmpty()) << left.size() << " files left, the first " << left.value(0).toStdString();
        EXPECT_EQ(snapshot(outside), outsideBefore);
        EXPECT_TRUE(platform.started.isEmpty());
        if (QString(c.what) == "archive member is a link")
            grab(controller->updateWindow(), "update_window_refused");
        if (QString(c.what) == "archive with an altered CRC")
            grab(controller->updateWindow(), "update_window_damaged_archive");
        QDir(editor + "/.tvrudttmp").removeRecursively();
    }
}

TEST_F(UpdateRunTest, CancelDuringTheDownloadsRemovesWhatCameAndStartsNothing)
{
    auto started = startWithHangingPath("/libA.so");
    UpdateSonaricPro& controller = *started;
    ASSERT_TRUE(waitUntil([&] { return server.requested().contains("/libA.so"); }, HangMs));
    EXPECT_TRUE(QFile::exists(controller.downloadFolder() + "Sonaric"));
    grab(controller.updateWindow(), "update_window_downloading");
    ASSERT_NO_FATAL_FAILURE(cancel(controller));
    EXPECT_FALSE(QFileInfo::exists(controller.downloadFolder()));
    EXPECT_FALSE(QFile::exists(controller.descriptionFile()));
    EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
    EXPECT_TRUE(platform.started.isEmpty());
}

TEST_F(UpdateRunTest, CancelWhileUnpackingStopsItAndRemovesWhatWasUnpacked)
{
    // Large enough that the unpacking is still under way when Cancel is clicked.
    server.set("/pack.tar.gz", makeZeroBomb("z.so", qint64(900) << 20));
    auto controller = start();
    ASSERT_TRUE(waitUntil([&] { return controller->isUnpacking(); }, HangMs));
    ASSERT_NO_FATAL_FAILURE(cancel(*controller));
    EXPECT_FALSE(controller->isUnpacking());
    EXPECT_FALSE(QFileInfo::exists(controller->downloadFolder()));
    EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
    EXPECT_TRUE(platform.started.isEmpty());
}

TEST_F(UpdateRunTest, ConnectionWindowShowsTheRequestUnderWay)
{
    auto started = startWithHangingPath("/desc.xml");
    UpdateSonaricPro& controller = *started;
    ConnexionWindowUi* window = controller.connexionWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Initialisation"));
    grab(window, "connection_window");
    QSignalSpy closed(&controller, &UpdateSonaricPro::closed);
    QTest::mousePress(window->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(closed.count() >= 1 || waitForSignal(closed, HangMs));
    EXPECT_FALSE(QFile::exists(controller.descriptionFile()));
}

TEST_F(UpdateRunTest, ASingleDiskImageIsMountedInTheWorkFolderAndItsInstallerStarted)
{
    const QByteArray volume = makeTarGz({{"tvspro-update/", {}, '5'}, {"tvspro-update/tvspro-update.pkg", "pkg"}});
    for (bool withPackage : {true, false}) {
        SCOPED_TRACE(withPackage);
        boxes.texts.clear();
        platform.started.clear();
        server.set("/desc.xml", description("", "<file name='Setup.DMG'><u>URL/image</u><d></d></file>"));
        server.set("/image", withPackage ? volume : makeTarGz({{"other", "x"}}));
        auto controller = start();
        ASSERT_NO_FATAL_FAILURE(settle(*controller));
        if (withPackage) {
            EXPECT_TRUE(controller->updateWindow()->okEnabled());
            EXPECT_EQ(platform.started,
                      QStringList{controller->workFolder() + "Volumes/tvspro-update/tvspro-update.pkg []"});
        } else {
            EXPECT_EQ(boxes.texts, QStringList{"Cannot open tvspro-update Volume!"});
            EXPECT_TRUE(platform.started.isEmpty());
        }
        EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
        QDir(editor + "/.tvrudttmp").removeRecursively();
    }
}

// Cancel clicked at each point of a run where something is under way or about to be heard of:
// the run ends quietly, its connections are closed, nothing starts after the click, and what it
// downloaded is removed.
struct CancelCase {
    const char* what;
    // Serves the run and clicks Cancel at the case's point (arranged before the start, or waited
    // for after it); then lets the run go on.
    std::function<void(UpdateRunTest&, UpdateSonaricPro&)> cancelAt;
    bool installed = false; // Cancel comes once the new files are in place
};

using UpdateCancelTest = UpdateRunTest;

// Clicks Cancel on the window the run shows and notes what the run had done by then.
void UpdateRunTest::clickCancel(UpdateSonaricPro& controller)
{
    ASSERT_FALSE(clicked) << "Cancel clicked twice";
    clicked = true;
    logAtClick = controller.updateWindow()->log();
    requestsAtClick = server.requests();
    updateWindowAtClick = controller.updateWindow()->isVisible();
    QPushButton* button = controller.connexionWindow()->isVisible()
                              ? controller.connexionWindow()->cancelButton()
                              : controller.updateWindow()->findChild<QPushButton*>("cancelButt");
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs act on the GUI thread as soon as a download has stored its last byte, before the run
// hears of it: a click then comes before the download's end is handled.
void whenADownloadIsStored(UpdateSonaricPro& controller, std::function<void()> act)
{
    for (HttpReader* reader : controller.findChildren<HttpReader*>())
        QObject::connect(reader, &HttpReader::succeeded, &controller, act);
}

// A pipe in place of the description file holds the reading of the description on its worker:
// the download writes the text into it, the worker reads the text and then waits for the pipe's
// end, which comes when the test closes its own end.
class HeldDescription
{
public:
    explicit HeldDescription(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct stat st{};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0)
            m_inode = st.st_ino;
    }
    ~HeldDescription() { release(); }
    bool made() const { return m_fd >= 0; }
    // True once another descriptor than the test's holds the pipe: the worker is reading it.
    bool beingRead() const
    {
        int holders = 0;
        const QDir fds("/proc/self/fd");
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            struct stat st{};
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 && st.st_ino == m_inode
                && S_ISFIFO(st.st_mode))
                ++holders;
        }
        return holders >= 2;
    }
    // Ends the text: the worker's reading goes on.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    ino_t m_inode = 0;
};

TEST_F(UpdateCancelTest, CancelAtAnyPointEndsTheRunQuietlyAndStartsNothingAfterIt)
{
    const CancelCase cases[] = {
        {"description half received", [](UpdateRunTest& t, UpdateSonaricPro& c) {
             const QByteArray text = t.description(t.v12, t.v13);
             HttpFixture::Response half{200, text};
             half.stopAfter = text.size() / 2;
             t.server.set("/desc.xml", half);
             ASSERT_TRUE(c.start());
             ASSERT_TRUE(waitUntil([&] { return c.connexionWindow()->progressBar()->value() == half.stopAfter; },
                                   HangMs));
             t.clickCancel(c);
         }},
        {"description stored, its end not yet handled", [](UpdateRunTest& t, UpdateSonaricPro& c) {
             whenADownloadIsStored(c, [&t, &c] {
                 if (!t.clicked)
                     t.clickCancel(c);
             });
             ASSERT_TRUE(c.start());
             ASSERT_TRUE(waitUntil([&] { return t.clicked; }, HangMs));
         }},
        {"description being read", [](UpdateRunTest& t, UpdateSonaricPro& c) {
             HeldDescription held(c.descriptionFile());
             ASSERT_TRUE(held.made());
             ASSERT_TRUE(c.start());
             // The download has closed the pipe once the run shows its update window.
             ASSERT_TRUE(waitUntil([&] { return c.updateWindow()->isVisible() && held.beingRead(); }, HangMs));
             t.clickCancel(c);
             // The run waits for its worker: nothing is removed under it.
             EXPECT_TRUE(QFileInfo::exists(c.descriptionFile()));
             EXPECT_FALSE(c.hasEnded());
             held.release();
         }},
        {"item half received", [](UpdateRunTest& t, UpdateSonaricPro& c) {
             HttpFixture::Response half{200, QByteArray(5000, 'a')};
             half.stopAfter = 2500;
             t.server.set("/libA.so", half);
             ASSERT_TRUE(c.start());
             QProgressBar* bar = c.updateWindow()->findChild<QProgressBar*>("fileBar");
             ASSERT_TRUE(waitUntil([&] {
                 return c.updateWindow()->log().endsWith("Download: libA.so\n") && bar->maximum() == 5000
                        && bar->value() == 2500;
             }, HangMs));
             t.clickCancel(c);
         }},
        {"item stored, its end not yet handled", [](UpdateRunTest& t, UpdateSonaricPro& c) {
             whenADownloadIsStored(c, [&t, &c] {
                 if (!t.clicked && c.updateWindow()->isVisible())
                     t.clickCancel(c);
             });
             ASSERT_TRUE(c.start());
             ASSERT_TRUE(waitUntil([&] { return t.clicked; }, HangMs));
         }},
        {"installed, the clean-up starting", [](UpdateRunTest& t, UpdateSonaricPro& c) {
             // The bar is full once the install has ended, before its clean-up.
             QProgressBar* bar = c.updateWindow()->findChild<QProgressBar*>("fileBar");
             QObject::connect(bar, &QProgressBar::valueChanged, &c, [&t, &c](int value) {
                 if (!t.clicked && value == 1 && !c.isInstalling() && c.updateWindow()->log().contains("Install: "))
                     t.clickCancel(c);
             });
             ASSERT_TRUE(c.start());
             ASSERT_TRUE(waitUntil([&] { return t.clicked; }, HangMs));
         }, true},
    };
    for (const CancelCase& c : cases) {
        ASSERT_FALSE(HasFailure()) << "stopped after the first failing case";
        SCOPED_TRACE(c.what);
        serveNormalUpdate();
        boxes.texts.clear();
        clicked = false;
        auto controller = make();
        ASSERT_NO_FATAL_FAILURE(c.cancelAt(*this, *controller));
        ASSERT_TRUE(waitUntil([&] { return controller->hasEnded(); }, HangMs)) << "Cancel did not end the run";
        // No clean-up is still busy once the run has ended.
        EXPECT_NE(controller->updateWindow()->findChild<QProgressBar*>("fileBar")->maximum(), 0);
        // No transfer is left running.
        EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, HangMs))
            << server.openConnections() << " connections left open";
        EXPECT_EQ(controller->updateWindow()->log(), logAtClick) << "something started after Cancel";
        EXPECT_EQ(server.requests(), requestsAtClick);
        // Only a Cancel that came too late to stop the install says so.
        EXPECT_EQ(boxes.texts, c.installed ? QStringList{"The update was installed before Cancel could stop it."}
                                           : QStringList())
            << boxes.texts.join('\n').toStdString();
        EXPECT_FALSE(controller->updateWindow()->okEnabled());
        EXPECT_NE(controller->updateWindow()->resultLine(), QStringLiteral("Update successful!"));
        if (!updateWindowAtClick) {
            EXPECT_FALSE(controller->updateWindow()->isVisible());
        }
        EXPECT_FALSE(QFileInfo::exists(controller->descriptionFile()));
        EXPECT_FALSE(QFileInfo::exists(controller->downloadFolder()));
        if (c.installed) {
            EXPECT_EQ(readFile(editor + "/Sonaric"), QByteArray("new program"));
        } else {
            EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
        }
        EXPECT_TRUE(platform.started.isEmpty());
        controller.reset();
        QDir(editor).removeRecursively();
        writeFile(editor + "/Sonaric", "old program");
        writeFile(editor + "/lib/libA.so", "old A");
        writeFile(editor + "/obsolete.txt", "old");
        QFile::link(outside, editor + "/outlink");
        ASSERT_EQ(snapshot(editor), editorBefore);
    }
}

// Cancel pressed while the files are installed on the worker: the run waits for the install,
// which it cannot stop half-way, and then says how it ended before it ends: installed, or
// refused with its cause and the old editor back.
TEST_F(UpdateRunTest, CancelDuringTheInstallWaitsForItAndSaysHowItEnded)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        boxes.texts.clear();
        QDir(editor + "/.tvrudttmp").removeRecursively();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovra Media", "Tovra Sonaric Pro")
            .setValue("CurrentVersion", "1.1.5");
        if (fails) {
            // A folder stands where a new file goes, installed after the program: the install fails
            // after its first change.
            writeFile(editor + "/Zblocked.so/inside", "in the way");
            server.set(
                "/desc.xml",
                description(v12,
                            v13 + "<file name='Zblocked.so'><u>URL/libA.so</u><d>./</d></file>"));
        }
        const auto before = snapshot(editor, ".tvrudttmp");
        std::atomic<bool> reached{false};
        QSemaphore release;
        UpdateInstaller::setStepHook([&](int change) {
            if (change != 0)
                return;
            reached = true;
            release.acquire();
        });
        auto controller = start();
        ASSERT_TRUE(waitUntil([&] { return reached.load(); }, HangMs))
            << "the install never started";
        QTest::mouseClick(controller->updateWindow()->findChild<QPushButton*>("cancelButt"),
                          Qt::LeftButton);
        // The run is still waiting for its worker: nothing is removed under it.
        EXPECT_FALSE(waitUntil([&] { return controller->hasEnded(); }, 50));
        release.release();
        ASSERT_TRUE(waitUntil([&] { return controller->hasEnded(); }, HangMs))
            << "Cancel did not end the run";
        UpdateInstaller::setStepHook(nullptr);
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
        if (fails) {
            EXPECT_TRUE(boxes.texts[0].contains("Zblocked.so")) << boxes.texts[0].toStdString();
            EXPECT_EQ(snapshot(editor, ".tvrudttmp"), before);
        } else {
            EXPECT_EQ(boxes.texts[0], "The update was installed before Cancel could stop it.");
            EXPECT_EQ(readFile(editor + "/Sonaric"), "new program");
            EXPECT_EQ(readFile(editor + "/lib/libA.so"), "new A");
        }
        EXPECT_FALSE(UpdateInstaller::hasUnfinishedJournal(editor + "/.tvrudttmp"));
        EXPECT_TRUE(platform.started.isEmpty());
    }
}

// The installation fails and cannot even be marked for undoing: its journal is kept for the next
// start. Cancel then leaves what the journal needs, and the next start puts the old editor back
// whole, the never reached replacement of an old file included.
TEST_F(UpdateRunTest, AnInstallKeptForTheNextStartSurvivesCancelAndTheNextStartRestoresTheOldEditor)
{
    const QString work = editor + "/.tvrudttmp";
    writeFile(editor + "/Blocked.so/inside", "in the way");
    server.set("/desc.xml", description(v12, v13 + "<file name='Blocked.so'><u>URL/libA.so</u><d>./</d></file>"));
    const auto before = snapshot(editor);
    // The roll-back marker cannot be written: a folder takes its place at the first change.
    UpdateInstaller::setStepHook([work](int change) {
        if (change == 0)
            QDir().mkpath(work + "/install.rollback");
    });
    {
        auto controller = start();
        ASSERT_NO_FATAL_FAILURE(settle(*controller));
        UpdateInstaller::setStepHook(nullptr);
        ASSERT_EQ(controller->updateWindow()->resultLine(), QStringLiteral("Update failed!"));
        EXPECT_TRUE(boxes.texts.value(0).contains("a folder or link stands in its place")) << boxes.texts.join('\n').toStdString();
        EXPECT_TRUE(boxes.texts.value(0).contains("finished at the next start")) << boxes.texts.join('\n').toStdString();
        ASSERT_TRUE(UpdateInstaller::hasUnfinishedJournal(work));
        ASSERT_NO_FATAL_FAILURE(cancel(*controller));
        EXPECT_TRUE(UpdateInstaller::hasUnfinishedJournal(work));
        EXPECT_TRUE(QFile::exists(controller->downloadFolder() + "libA.so")) << "the journal needs it";
    }
    auto next = make("/gone.xml");
    next->start();
    EXPECT_EQ(snapshot(editor, ".tvrudttmp"), before);
    ASSERT_TRUE(waitUntil([&] { return next->hasEnded(); }, HangMs));
    EXPECT_EQ(filesIn(work), QStringList());
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

// A work folder that is a link, with an earlier run's leftovers where it leads: the link is
// removed, never followed, and the update runs in a folder of its own.
TEST_F(UpdateRunTest, AWorkFolderThatIsALinkIsRemovedAndNeverFollowed)
{
    const QString elsewhere = QDir::cleanPath(root.path()) + "/elsewhere";
    for (const char* name : {"TovraMedia/Sonaric", "backup/0", "install.rollback", "tvs-pro.update.xml"})
        writeFile(elsewhere + "/" + name, "keep");
    const auto elsewhereBefore = snapshot(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, editor + "/.tvrudttmp"));
    auto controller = start();
    ASSERT_NO_FATAL_FAILURE(settle(*controller));
    EXPECT_TRUE(controller->updateWindow()->okEnabled()) << boxes.texts.join('\n').toStdString();
    EXPECT_EQ(readFile(editor + "/Sonaric"), QByteArray("new program"));
    EXPECT_FALSE(QFileInfo(editor + "/.tvrudttmp").isSymLink());
    EXPECT_EQ(snapshot(elsewhere), elsewhereBefore);
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

// The download folder's clean-up removes a link where an unpacked archive goes, never what it
// leads to.
TEST_F(UpdateRunTest, CancelRemovesALinkInTheDownloadFolderNotItsTarget)
{
    auto controller = startWithHangingPath("/pack.tar.gz");
    ASSERT_TRUE(waitUntil([&] { return server.requested().contains("/pack.tar.gz"); }, HangMs));
    ASSERT_TRUE(QFile::link(outside, controller->downloadFolder() + "pack.tar.gz.unpacked"));
    ASSERT_NO_FATAL_FAILURE(cancel(*controller));
    EXPECT_FALSE(QFileInfo::exists(controller->downloadFolder()));
    EXPECT_EQ(snapshot(outside), outsideBefore);
    EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
}

// One updater per editor folder: a second start says so and ends; once the first has ended a
// new start runs.
TEST_F(UpdateRunTest, ASecondUpdaterOnTheSameFolderSaysSoAndEnds)
{
    auto first = startWithHangingPath("/desc.xml");
    auto second = make();
    EXPECT_FALSE(second->start());
    EXPECT_TRUE(second->hasEnded());
    EXPECT_EQ(boxes.texts, QStringList{"Another update of this editor is running; this one ends."});
    EXPECT_FALSE(first->hasEnded());
    QTest::mousePress(first->connexionWindow()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return first->hasEnded(); }, HangMs));
    boxes.texts.clear();
    serveNormalUpdate();
    auto third = start();
    ASSERT_NO_FATAL_FAILURE(settle(*third));
    EXPECT_TRUE(third->updateWindow()->okEnabled()) << boxes.texts.join('\n').toStdString();
}

// A journal refused without any change blocks no update for good: the author is asked whether
// to set it aside; yes keeps it aside in the work folder and the update runs, no ends the run.
TEST_F(UpdateRunTest, ARefusedJournalCanBeSetAsideAndTheUpdateStartsOver)
{
    const QString work = editor + "/.tvrudttmp";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        boxes.texts.clear();
        boxes.answerYes = yes;
        writeFile(UpdateInstaller::journalPath(work), "tovra-install 2\tforged\n");
        writeFile(UpdateInstaller::journalPath(work) + ".sum", "0");
        auto controller = yes ? start() : make();
        if (yes)
            ASSERT_NO_FATAL_FAILURE(settle(*controller));
        else
            EXPECT_FALSE(controller->start());
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts[0].contains("does not match its checksum")) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains("Set the unfinished update aside")) << boxes.texts[0].toStdString();
        if (!yes) {
            EXPECT_TRUE(controller->hasEnded());
            EXPECT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(UpdateInstaller::hasUnfinishedJournal(work));
            EXPECT_EQ(snapshot(editor, ".tvrudttmp"), editorBefore);
            continue;
        }
        EXPECT_TRUE(controller->updateWindow()->okEnabled()) << boxes.texts.join('\n').toStdString();
        EXPECT_EQ(readFile(editor + "/Sonaric"), QByteArray("new program"));
        EXPECT_FALSE(UpdateInstaller::hasUnfinishedJournal(work));
        const QStringList aside = QDir(work).entryList({"set-aside-*"}, QDir::Dirs);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(work + "/" + aside[0] + "/install.journal"), QByteArray("tovra-install 2\tforged\n"));
    }
}
} // namespace
