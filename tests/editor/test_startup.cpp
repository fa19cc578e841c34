#include "../PollUntil.h"
#include "EditorTestEnvironment.h"
#include "KSplashScreen.h"
#include "ProjectFixture.h"
#include "SonaricStartup.h"
#include "SonaricParams.h"
#include "TerminationWatcher.h"
#include "ZazuzoziZadiviDU.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QResource>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

#include <signal.h>
#include <unistd.h>

namespace {
// Runs the start-up in-process; the main window is built first so that the commands it
// reaches can be watched, and it is closed as soon as the event loop runs.
class StartupTest : public ::testing::Test
{
protected:
    // Registered here too, so that a window built before the start-up finds its pictures.
    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(EditorTestEnvironment::get()->bundlePath()));
    }
    void TearDown() override
    {
        QResource::unregisterResource(EditorTestEnvironment::get()->bundlePath());
        ZazuzoziZadiviDU::deleteInstance();
        EditorTestEnvironment::get()->writeLanguage("EN");
    }

    int start(const QStringList& arguments)
    {
        ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
        closeOnceLoopRuns(window);
        return SonaricStartup::run(arguments);
    }

    // The splash screen lets events through while it shows its messages: wait for the event
    // loop itself before looking and closing.
    void closeOnceLoopRuns(ZazuzoziZadiviDU* window)
    {
        QTimer::singleShot(0, window, [this, window] {
            if (QThread::currentThread()->loopLevel() == 0) {
                closeOnceLoopRuns(window);
                return;
            }
            ranLoop = true;
            // The window is built before the start-up installs its catalogues: ask them directly.
            newText = QCoreApplication::translate("TVRAction", "Nouveau projet");
            language = window->getLanguage();
            paramsLanguage = window->getParams()->getLanguage();
            shownTitle = window->windowTitle();
            window->close();
        });
    }

    bool ranLoop = false;
    QString newText;
    QString language;
    QString paramsLanguage;
    QString shownTitle;
};

// Reached only when a termination signal was not acted on: dismisses every dialog and closes
// the window, so that such a fault fails the test instead of hanging until ctest's time-out.
class SignalDeadline
{
public:
    explicit SignalDeadline(ZazuzoziZadiviDU* window) : window(window)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            reached = true;
            timer.start(100);
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
                modal->hide();
                return;
            }
            if (this->window)
                this->window->close();
            QCoreApplication::exit(0);
        });
        timer.setSingleShot(true);
        timer.start(60000);
    }
    bool reached = false;

private:
    QPointer<ZazuzoziZadiviDU> window;
    QTimer timer;
};

// Runs `action` once an event loop runs and, when `dialogClass` is given, a dialog of that class
// shows in it.
void onceShown(QObject* context, const char* dialogClass, std::function<void()> action)
{
    QTimer::singleShot(10, context, [context, dialogClass, action] {
        bool shown = !dialogClass;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown = shown || (widget->isVisible() && widget->inherits(dialogClass));
        if (QThread::currentThread()->loopLevel() == 0 || !shown) {
            onceShown(context, dialogClass, action);
            return;
        }
        action();
    });
}
} // namespace

TEST(StartupLanguage, UnknownOrMissingCodesFallBackToEnglish)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("lang.ini");
    EXPECT_EQ(SonaricStartup::languageCode(file), "EN");
    struct Case {
        const char* value;
        const char* code;
    };
    for (const Case& c : {Case{"FR", "FR"}, Case{"fr", "FR"}, Case{" FR ", "FR"}, Case{"EN", "EN"},
                          Case{"DE", "EN"}, Case{"", "EN"}}) {
        QFile::remove(file);
        QSettings(file, QSettings::IniFormat).setValue("LANG", c.value);
        EXPECT_EQ(SonaricStartup::languageCode(file), c.code) << c.value;
    }
}

TEST(StartupLanguage, EmbeddedCataloguesLoad)
{
    for (const char* code : {"EN", "FR"}) {
        QTranslator editor, qt;
        QString error;
        EXPECT_TRUE(SonaricStartup::loadTranslations(code, editor, qt, &error)) << code;
        EXPECT_FALSE(editor.isEmpty()) << code;
    }
    QTranslator editor, qt;
    EXPECT_TRUE(SonaricStartup::loadTranslations("EN", editor, qt, nullptr));
    EXPECT_EQ(editor.translate("TVRAction", "Nouveau projet"), "&New...");
    EXPECT_EQ(editor.translate("QObject", "Fichier introuvable : "), "File not found: ");
    EXPECT_EQ(qt.translate("QPlatformTheme", "Cancel"), "Cancel");
    QString error;
    EXPECT_FALSE(SonaricStartup::loadTranslations("DE", editor, qt, &error));
    EXPECT_EQ(error, "Cannot open Tovra languages files!");
}

TEST_F(StartupTest, MissingBundleStopsWithTheFullPathAndAFailureCode)
{
    EditorTestEnvironment* env = EditorTestEnvironment::get();
    const QString moved = env->bundlePath() + ".away";
    ASSERT_TRUE(QFile::rename(env->bundlePath(), moved));
    PromptRecorder prompts;
    const int code = SonaricStartup::run({});
    QFile::rename(moved, env->bundlePath());
    EXPECT_NE(code, 0);
    EXPECT_FALSE(ZazuzoziZadiviDU::hasInstance());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].kind, KPrompt::Critical);
    EXPECT_EQ(prompts.asked[0].title, "Error");
    EXPECT_EQ(prompts.asked[0].text, "File not found: " + SonaricStartup::imageBundlePath());
    EXPECT_TRUE(prompts.asked[0].text.endsWith("/Frameworks/TovraDream.eus"));
}

TEST_F(StartupTest, UnreadableBundleStopsWithAFailureCode)
{
    EditorTestEnvironment* env = EditorTestEnvironment::get();
    const QString moved = env->bundlePath() + ".away";
    ASSERT_TRUE(QFile::rename(env->bundlePath(), moved));
    {
        QFile junk(env->bundlePath());
        junk.open(QIODevice::WriteOnly);
        junk.write("not a resource file");
    }
    PromptRecorder prompts;
    const int code = SonaricStartup::run({});
    QFile::remove(env->bundlePath());
    QFile::rename(moved, env->bundlePath());
    EXPECT_NE(code, 0);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, "Unreadable file: " + SonaricStartup::imageBundlePath());
}

TEST_F(StartupTest, ProjectSplitOverArgumentsOpensWithoutStartDialog)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("my song.tvprj");
    {
        KCtrlFile document;
        ASSERT_TRUE(writeProjectFile(document, project));
    }
    QFile(dir.filePath("my")).open(QIODevice::WriteOnly);
    PromptRecorder prompts;
    EXPECT_EQ(start({dir.filePath("my"), "song.tvprj"}), 0);
    EXPECT_TRUE(ranLoop);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(newText, "&New...");
    EXPECT_EQ(language, "EN");
    EXPECT_EQ(paramsLanguage, "EN");
    EXPECT_EQ(shownTitle, "my song - Tovra Sonaric Free");
    // The window and its settings are gone when the start-up returns.
    EXPECT_FALSE(ZazuzoziZadiviDU::hasInstance());
}

TEST_F(StartupTest, WithoutProjectTheStartDialogFollowsTheUpdateCheck)
{
    for (const QStringList& arguments : {QStringList{}, QStringList{"/no/such/project.tvprj"}}) {
        PromptRecorder prompts;
        EXPECT_EQ(start(arguments), 0);
        EXPECT_TRUE(ranLoop);
            // The start dialog, known by the product name in its title; a missing project is reported first.
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked.last().kind, KPrompt::Dialog);
        EXPECT_TRUE(prompts.asked.last().title.startsWith("Tovra Sonaric"));
        ranLoop = false;
    }
}

// A project on the command line that cannot be read is named in an error, left as it was, and
// the start dialog follows.
TEST_F(StartupTest, DamagedProjectIsReportedAndKept)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("damaged.tvprj");
    fixtures::writeBytes(project.toStdString(), "SONARIC_PROJECT but not a project");
    PromptRecorder prompts;
    EXPECT_EQ(start({project}), 0);
    EXPECT_TRUE(ranLoop);
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].kind, KPrompt::Critical);
    EXPECT_EQ(prompts.asked[0].text, "Error: cannot open project\n" + project);
    EXPECT_EQ(prompts.asked[1].kind, KPrompt::Dialog);
    EXPECT_EQ(fixtures::readBytes(project.toStdString()), "SONARIC_PROJECT but not a project");
}

// A project named on the command line whose groups nest deeper than the editor shows: one box,
// naming the depth of its groups, shown once the splash has gone (the splash stays above every
// other window); the start dialog follows.
TEST_F(StartupTest, TooDeepProjectIsRefusedWithOneBoxOverNoSplash)
{
    fixtures::TempDir dir;
    const QString project = QString::fromStdString(dir.file("deep.tvprj"));
    ASSERT_TRUE(writeDeepProject(dir, project, ZazuzoziZadiviDU::MaxShownDepth + 1, true));
    QList<KPrompt::Request> asked;
    QStringList splashesShown;
    ScopedPromptHandler prompts([&](const KPrompt::Request& request) {
        asked << request;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && dynamic_cast<KSplashScreen*>(top))
                splashesShown << request.title;
        KPrompt::Answer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    });
    EXPECT_EQ(start({project}), 0);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, KPrompt::Critical);
    EXPECT_EQ(asked[0].text, "This project nests its groups 1001 levels deep; the editor shows at most 1000 levels.");
    EXPECT_EQ(asked[1].kind, KPrompt::Dialog);
    EXPECT_TRUE(splashesShown.isEmpty()) << splashesShown.join("|").toStdString();
}

TEST_F(StartupTest, FrenchLanguageFileGivesFrenchTexts)
{
    EditorTestEnvironment::get()->writeLanguage("FR");
    EXPECT_EQ(start({}), 0);
    EXPECT_EQ(newText, "&Nouveau projet");
    EXPECT_EQ(language, "FR");
    EXPECT_EQ(paramsLanguage, "FR");
    // The catalogues are taken out again when the start-up returns.
    EXPECT_EQ(QCoreApplication::translate("TVRAction", "Nouveau projet"), "Nouveau projet");
}

TEST_F(StartupTest, WindowClosedDuringConstructionEndsTheStart)
{
    ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
    window->show();
    window->close();
    EXPECT_EQ(SonaricStartup::run({}), 0);
}

TEST(StartupSplashScreen, ListsItsMessagesOverThePicture)
{
    for (const char* code : {"EN", "FR"}) {
        Q_INIT_RESOURCE(pictures_SonaricApp);
        const QString picture = QString(":/Intern/PubIntro") + code;
        EXPECT_EQ(QPixmap(picture).size(), QSize(800, 600)) << code;
        KSplashScreen splash(picture, QString());
        splash.setListGeometry(QRect(223, 143, 355, 125));
        QFont font = splash.font();
        font.setWeight(QFont::Bold);
        splash.setListFont(font, Qt::black);
        splash.setPrgText("Images loading…", 0);
        splash.setPrgText("Main window creation…", 30);
        splash.start();
        EXPECT_TRUE(splash.isVisible());
        EXPECT_EQ(splash.size(), QSize(800, 600));
        EXPECT_TRUE(splash.list()->toPlainText().contains("Main window creation…"));
        EXPECT_TRUE(grabToScreens(&splash, QString("editor_splash_") + code));
        splash.finish();
        EXPECT_FALSE(splash.isVisible());
    }
}

TEST_F(StartupTest, TerminationSignalClosesTheWindowAsQuitDoes)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("song.tvprj");
    {
        KCtrlFile document;
        ASSERT_TRUE(writeProjectFile(document, project));
    }
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
    bool hadProject = false;
    std::function<void()> terminateOnceLoopRuns = [&] {
        if (QThread::currentThread()->loopLevel() == 0) {
            QTimer::singleShot(0, window, terminateOnceLoopRuns);
            return;
        }
        ranLoop = true;
        hadProject = window->getTovraFile() != nullptr;
        ::kill(::getpid(), SIGTERM);
    };
    QTimer::singleShot(0, window, terminateOnceLoopRuns);
    PromptRecorder prompts;
    SignalDeadline deadline(window);
    // Without its own handling the signal would end this process here.
    EXPECT_EQ(SonaricStartup::run({project}), 0);
    EXPECT_FALSE(deadline.reached) << "the signal did not end the editor";
    EXPECT_TRUE(ranLoop);
    EXPECT_TRUE(hadProject);
    // A saved project closes without a question; the signal is the program's again afterwards.
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_FALSE(ZazuzoziZadiviDU::hasInstance());
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

// SIGTERM and SIGINT end the editor from a modal dialog as Quit does: over the start dialog
// without a question; over a dialog on a modified project with the save question, once.
TEST_F(StartupTest, TerminationSignalEndsTheEditorFromAModalDialog)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("song.tvprj");
    {
        KCtrlFile document;
        ASSERT_TRUE(writeProjectFile(document, project));
    }
    struct Case {
        const char* name;
        int signal;
        bool withProject;
    };
    for (const Case& c : {Case{"start dialog, SIGTERM", SIGTERM, false}, Case{"start dialog, SIGINT", SIGINT, false},
                          Case{"settings over a modified project, SIGTERM", SIGTERM, true}}) {
        SCOPED_TRACE(c.name);
        ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
        QList<KPrompt::Request> asked;
        QString modalShown;
        // The editor's own dialogs run modally as they do for a person; questions answer No.
        ScopedPromptHandler prompts([&](const KPrompt::Request& request) {
            asked << request;
            KPrompt::Answer answer;
            if (request.kind == KPrompt::Dialog) {
                answer.button = request.dialog->exec();
                return answer;
            }
            answer.button = QMessageBox::No;
            return answer;
        });
        const char* dialogClass = c.withProject ? "KParamsDlg" : "DlgOpenSonaric";
        if (c.withProject)
            onceShown(window, nullptr, [window] {
                window->setUnsavedProject();
                window->openSettingsDialog(0);
            });
        onceShown(window, dialogClass, [&modalShown, &c] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && qobject_cast<QDialog*>(widget))
                    modalShown = widget->metaObject()->className();
            ::kill(::getpid(), c.signal);
        });
        SignalDeadline deadline(window);
        EXPECT_EQ(SonaricStartup::run(c.withProject ? QStringList{project} : QStringList{}), 0);
        EXPECT_FALSE(deadline.reached) << "the signal did not end the editor";
        EXPECT_EQ(modalShown, dialogClass);
        EXPECT_FALSE(ZazuzoziZadiviDU::hasInstance());
        QStringList questions;
        for (const KPrompt::Request& request : asked)
            if (request.kind == KPrompt::Question)
                questions << request.text;
        EXPECT_EQ(questions.size(), c.withProject ? 1 : 0) << questions.join(" | ").toStdString();
    }
}

// A signal while the missing-audio question is up abandons the opening: no track is dropped, no
// save is offered (a question answered Yes, as Return would, would write the emptied project) and
// the project file stays as it was.
TEST_F(StartupTest, TerminationSignalOnAMissingAudioQuestionLeavesTheProjectUnchanged)
{
    fixtures::TempDir dir;
    const QString project = QString::fromStdString(dir.file("moved.tvprj"));
    {
        KCtrlFile document;
        ASSERT_TRUE(buildProject(document, dir));
        ASSERT_TRUE(writeProjectFile(document, project));
    }
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dir.file("drums.wav"))));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dir.file("keys.wav"))));
    const std::string before = fixtures::readBytes(project.toStdString());
    ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
    // The dialogs shown, by class, and every other question or box.
    QStringList dialogs;
    QStringList others;
    ScopedPromptHandler prompts([&](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        if (request.kind == KPrompt::Dialog) {
            dialogs << request.dialog->metaObject()->className();
            answer.button = request.dialog->exec();
        } else {
            others << request.title + ": " + request.text;
            answer.button = QMessageBox::Yes;
        }
        return answer;
    });
    bool questionShown = false;
    onceShown(window, "KCheckAudioDlg", [&questionShown] {
        questionShown = true;
        ::kill(::getpid(), SIGTERM);
    });
    SignalDeadline deadline(window);
    EXPECT_EQ(SonaricStartup::run({project}), 0);
    EXPECT_FALSE(deadline.reached) << "the signal did not end the editor";
    EXPECT_TRUE(questionShown);
    EXPECT_FALSE(ZazuzoziZadiviDU::hasInstance());
    EXPECT_EQ(dialogs.count("KCheckAudioDlg"), 1) << dialogs.join(" | ").toStdString();
    EXPECT_TRUE(others.isEmpty()) << others.join(" | ").toStdString();
    EXPECT_TRUE(fixtures::readBytes(project.toStdString()) == before)
        << "the project file was written";
}

// A signal while a nested loop that is no modal dialog runs (a context menu, a drag) ends the
// editor as Quit does: the menu or the drag goes first, then the save question, once, over a
// modified project.
TEST_F(StartupTest, TerminationSignalEndsTheEditorFromAMenuOrADrag)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("song.tvprj");
    {
        KCtrlFile document;
        ASSERT_TRUE(writeProjectFile(document, project));
    }
    for (const char* loop : {"context menu", "drag"}) {
        SCOPED_TRACE(loop);
        ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
        QStringList questions;
        bool loopShownAtQuestion = true;
        bool loopReturned = false;
        ScopedPromptHandler prompts([&](const KPrompt::Request& request) {
            if (request.kind == KPrompt::Question) {
                questions << request.text;
                loopShownAtQuestion = QApplication::activePopupWidget() != nullptr || !loopReturned;
            }
            KPrompt::Answer answer;
            answer.button = QMessageBox::No;
            return answer;
        });
        onceShown(window, nullptr, [window, loop, &loopReturned] {
            window->setUnsavedProject();
            QTimer::singleShot(0, window, [] { ::kill(::getpid(), SIGTERM); });
            if (QString(loop) == "drag") {
                auto* drag = new QDrag(window);
                drag->setMimeData(new QMimeData);
                drag->exec(Qt::MoveAction);
            } else {
                QMenu menu(window);
                menu.addAction("Create group");
                menu.exec(window->mapToGlobal(QPoint(100, 100)));
            }
            loopReturned = true;
        });
        SignalDeadline deadline(window);
        EXPECT_EQ(SonaricStartup::run({project}), 0);
        EXPECT_FALSE(deadline.reached) << "the signal did not end the editor";
        EXPECT_TRUE(loopReturned);
        EXPECT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
        EXPECT_FALSE(loopShownAtQuestion);
        EXPECT_FALSE(ZazuzoziZadiviDU::hasInstance());
    }
}

namespace {
// The sockets the process holds open, by their kernel identities.
QSet<QString> openSockets()
{
    QSet<QString> sockets;
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[128] = {};
        const ssize_t length = ::readlink(("/proc/self/fd/" + fd).toLocal8Bit().constData(), target, sizeof target - 1);
        if (length > 0 && QString::fromLocal8Bit(target, int(length)).startsWith("socket:"))
            sockets << QString::fromLocal8Bit(target, int(length));
    }
    return sockets;
}
} // namespace

// A handler may still be running on another thread when its watcher goes: the socket it writes
// into is never closed, so its descriptor can never name a file opened since. The next watcher
// takes the signals through the same socket.
TEST(TerminationWatcherTest, SignalSocketOutlivesItsWatcherAndServesTheNext)
{
    int runs = 0;
    QSet<QString> whileWatching;
    {
        TerminationWatcher watcher([&] { ++runs; });
        ASSERT_TRUE(watcher.isActive());
        ::raise(SIGTERM);
        ASSERT_TRUE(waitUntil([&] { return runs == 1; }, 60000));
        whileWatching = openSockets();
    }
    EXPECT_EQ(openSockets(), whileWatching);
    TerminationWatcher next([&] { ++runs; });
    ASSERT_TRUE(next.isActive());
    ::raise(SIGINT);
    ASSERT_TRUE(waitUntil([&] { return runs == 2; }, 60000));
    EXPECT_EQ(openSockets(), whileWatching);
}

// A signal its watcher had no event loop to act on before it went is no request to the next
// watcher: the next one starts with nothing pending.
TEST(TerminationWatcherTest, ASignalLeftByAnEndedWatcherIsNotActedOnByTheNext)
{
    int stale = 0;
    {
        TerminationWatcher ended([&] { ++stale; });
        ASSERT_TRUE(ended.isActive());
        ::raise(SIGTERM);
    }
    int runs = 0;
    TerminationWatcher next([&] { ++runs; });
    ASSERT_TRUE(next.isActive());
    // The socket is polled at once: a byte left in it would be read here.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(runs, 0);
    // Its own signals it does act on.
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }, 60000));
}
