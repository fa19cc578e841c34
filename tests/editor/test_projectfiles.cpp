#include "MainWindowFixture.h"
#include "ProjectFixture.h"

#include "KCheckAudioDlg.h"
#include "KDDMenuTV.h"
#include "KListModel.h"
#include "KTreeModel.h"
#include "KFile.h"
#include "XmlObject.h"

#include "AppServices.h"
#include "KSafeFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

#include <functional>

namespace {
// Answers the prompts in order from a script: a file name for a chooser, a button for a box, a
// button to click for a dialog of ours. Everything asked is kept.
class ScriptedPrompts
{
public:
    struct Step {
        QString file;                             // choosers
        int button = QMessageBox::Ok;             // boxes
        const char* click = nullptr;              // dialogs: the button pressed, or "escape"
    };
    explicit ScriptedPrompts(QList<Step> steps = {}) : script(std::move(steps))
    {
        previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            asked << request;
            if (onAsk)
                onAsk(request);
            const Step step = script.isEmpty() ? Step{} : script.takeFirst();
            KPrompt::Answer answer;
            answer.button = step.button;
            answer.text = step.file;
            answer.ok = !step.file.isEmpty();
            if (request.kind == KPrompt::Dialog && step.click) {
                if (auto* file = request.dialog->findChild<QLabel*>("labelIn1"))
                    shownFiles << file->text();
                grabToScreens(request.dialog, request.dialog->objectName());
                request.dialog->open();
                // A dialog still shown after a click (a cancelled chooser) takes the next click.
                for (const char* click = step.click; click;) {
                    if (QString(click) == "escape")
                        QTest::keyClick(request.dialog, Qt::Key_Escape);
                    else if (auto* button = request.dialog->findChild<QPushButton*>(click))
                        QTest::mouseClick(button, Qt::LeftButton);
                    click = request.dialog->isVisible() && !script.isEmpty()
                                ? script.takeFirst().click
                                : nullptr;
                }
                answer.button = request.dialog->result();
            }
            return answer;
        });
    }
    ~ScriptedPrompts() { KPrompt::setHandler(previous); }
    QStringList titles() const
    {
        QStringList shown;
        for (const KPrompt::Request& request : asked)
            shown << request.title;
        return shown;
    }
    QList<Step> script;
    QList<KPrompt::Request> asked;
    // Called with each request before it is answered.
    std::function<void(const KPrompt::Request&)> onAsk;
    // The file each missing-audio dialog showed.
    QStringList shownFiles;

private:
    KPrompt::Handler previous;
};

class ProjectFilesTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        qRegisterMetaType<KCtrlFile*>("KCtrlFile*");
        rebinds = std::make_unique<QSignalSpy>(window, &ZazuzoziZadiviDU::newKOFile);
        KCtrlFile source;
        ASSERT_TRUE(buildProject(source, dir));
        expected = projectText(source);
        projectFile = QString::fromStdString(dir.file("band.tvprj"));
        ASSERT_TRUE(writeProjectFile(source, projectFile));
    }

    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
    // The window shown and active, so that its shortcuts take the keys a person presses.
    bool showForKeys()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }
    QString shownText() const { return window->getTovraFile() ? projectText(*window->getTovraFile()) : QString(); }
    // Views were last told of the document the window holds.
    bool viewsHoldTheDocument() const
    {
        return !rebinds->isEmpty() &&
               *static_cast<KCtrlFile* const*>(rebinds->last()[0].constData()) == window->getTovraFile();
    }

    fixtures::TempDir dir;
    QString projectFile;
    QString expected;
    std::unique_ptr<QSignalSpy> rebinds;
};
} // namespace

TEST_F(ProjectFilesTest, OpenSaveAsCloseAndReopenGiveTheSameProject)
{
    {
        ScriptedPrompts prompts({{projectFile}});
        actions->getAction(1)->trigger();
        EXPECT_EQ(prompts.titles(), QStringList{"Open a project"});
        EXPECT_EQ(prompts.asked[0].filter, "Tovra Sonaric projects (*.tvprj *.kpr)");
    }
    ASSERT_NE(window->getTovraFile(), nullptr);
    EXPECT_TRUE(viewsHoldTheDocument());
    EXPECT_EQ(shownText(), expected);
    EXPECT_EQ(window->windowTitle(), "band - Tovra Sonaric Free");
    EXPECT_TRUE(window->projectIsSaved());
    EXPECT_TRUE(actions->getAction(2)->isEnabled());
    EXPECT_EQ(window->getParams()->getRecentPathPrj(0), projectFile);
    EXPECT_EQ(window->getParams()->getLastPrjDirectory(), QString::fromStdString(dir.path().string()));

    // Save as, without extension: the extension is added and the old file stays as it was.
    const QByteArray before = fixtures::readBytes(projectFile.toStdString()).c_str();
    window->setUnsavedProject();
    {
        ScriptedPrompts prompts({{path("copy")}});
        actions->getAction(3)->trigger();
        EXPECT_EQ(prompts.titles(), QStringList{"Save a project"});
    }
    EXPECT_EQ(window->getProjectPath(), path("copy.tvprj"));
    EXPECT_TRUE(window->projectIsSaved());
    EXPECT_EQ(window->windowTitle(), "copy - Tovra Sonaric Free");
    EXPECT_EQ(QByteArray(fixtures::readBytes(projectFile.toStdString()).c_str()), before);
    // The file is the wrapper around exactly one engine description.
    KXml written(TovraOLib::readStreamFromFile(path("copy.tvprj")));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.getHeader(), "SONARIC_PROJECT");
    ASSERT_EQ(written.getXmlObj()->count, 1);
    EXPECT_EQ(QString(written.getXmlObj()->children[0]->name), "TOVRA-2.0");

    // Close (saved: nothing to ask), then reopen from the recent list.
    {
        ScriptedPrompts prompts;
        actions->getAction(4)->trigger();
        // Only the start dialog.
        EXPECT_EQ(prompts.titles(), QStringList({window->getParams()->getSoftName()}));
    }
    EXPECT_EQ(window->getTovraFile(), nullptr);
    EXPECT_TRUE(viewsHoldTheDocument());
    EXPECT_FALSE(actions->getAction(2)->isEnabled());
    {
        ScriptedPrompts prompts;
        EXPECT_TRUE(window->openProject(0));
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
    EXPECT_EQ(shownText(), expected);
    EXPECT_EQ(window->getProjectPath(), path("copy.tvprj"));
}

TEST_F(ProjectFilesTest, UnsavedWorkQuestionDecidesWhetherToGoOn)
{
    const struct {
        const char* name;
        bool neverSaved;
        int command;
        QList<ScriptedPrompts::Step> script;
        QStringList titles;
        bool keepsProject;
    } rows[] = {
        {"new, cancel", false, 0, {{QString(), QMessageBox::Cancel}}, {"New Project"}, true},
        {"new, no", false, 0, {{QString(), QMessageBox::No}}, {"New Project"}, false},
        // Yes saves first; a cancelled save chooser stops the command.
        {"close, yes, save cancelled", true, 4, {{QString(), QMessageBox::Yes}, {}}, {"Close project", "Save a project"}, true},
        {"close, cancel", false, 4, {{QString(), QMessageBox::Cancel}}, {"Close project"}, true},
        // The file chooser is cancelled after No: the open project and its edits stay.
        {"open, no, chooser cancelled", false, 1, {{QString(), QMessageBox::No}, {}}, {"Open a project", "Open a project"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.neverSaved) {
            ASSERT_TRUE(window->newProject(false));
        } else {
            ScriptedPrompts opening;
            ASSERT_TRUE(window->openTovraProject(projectFile));
        }
        window->setUnsavedProject();
        // A guarded pointer: a new document may be given the freed one's address.
        const QPointer<KCtrlFile> open = window->getTovraFile();
        const QString openPath = window->getProjectPath();
        {
            ScriptedPrompts prompts(row.script);
            actions->getAction(row.command)->trigger();
            EXPECT_EQ(prompts.titles(), row.titles);
            EXPECT_EQ(prompts.asked[0].text, "Do you want to save the current project before closing?");
            EXPECT_EQ(prompts.asked[0].defaultButton, QMessageBox::Yes);
        }
        EXPECT_EQ(!open.isNull() && window->getTovraFile() == open.data(), row.keepsProject);
        if (row.keepsProject) {
            EXPECT_FALSE(window->projectIsSaved());
            EXPECT_EQ(window->getProjectPath(), openPath);
        } else {
            EXPECT_TRUE(window->projectIsSaved());
            EXPECT_TRUE(viewsHoldTheDocument());
            EXPECT_EQ(window->windowTitle(), "[Untitled] - Tovra Sonaric Free");
        }
        window->closeProject(false);
    }
}

TEST_F(ProjectFilesTest, MissingAudioIsRelocatedOrDropped)
{
    // drums.wav and keys.wav are gone; voice's FILE text is made empty, which counts as missing
    // and must not be mistaken for another track's file.
    {
        KXml description(TovraOLib::readStreamFromFile(projectFile));
        QList<XmlObjectStruct*> files;
        std::function<void(XmlObjectStruct*)> collect = [&](XmlObjectStruct* node) {
            if (QString(node->name) == "FILE")
                files << node;
            for (int i = 0; i < node->count; ++i)
                collect(node->children[i]);
        };
        collect(description.getXmlObj());
        ASSERT_EQ(files.size(), 4);
        for (XmlObjectStruct* node : files)
            if (QString(node->text) == path("voice.wav")) {
                AppServices::freeKString(node->text);
                node->text = nullptr;
            }
        ASSERT_TRUE(TovraOLib::writeStreamInFile(description.exportToStream(), projectFile));
    }
    ASSERT_TRUE(QFile::remove(path("drums.wav")));
    ASSERT_TRUE(QFile::remove(path("keys.wav")));
    QDir(QString::fromStdString(dir.path().string())).mkdir("moved");
    // Another format than the file it replaces: the track must show the new file's.
    const QString moved = QString::fromStdString(
        fixtures::writeAudio(dir.file("moved/drums2.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                             48000, 1, fixtures::sine(4800, 48000, 440, 0.5)));
    QString movedFormat;
    {
        KCtrlFile fresh;
        ASSERT_EQ(fresh.addTrack("drums", moved, nullptr), "drums");
        movedFormat = fresh.getTrackAudioFormat("drums");
    }
    const QByteArray stored = QByteArray::fromStdString(
        fixtures::readBytes(projectFile.toStdString()));

    const ScriptedPrompts::Step relocate{QString(), 0, "relocateButt"};
    const ScriptedPrompts::Step drop{QString(), 0, "deleteButt"};
    const ScriptedPrompts::Step escape{QString(), 0, "escape"};
    const struct {
        const char* name;
        QList<ScriptedPrompts::Step> script;
        bool drumsMoved;
    } rows[] = {
        {"relocate drums, drop the others", {relocate, {moved}, drop, drop}, true},
        {"drop all", {drop, drop, drop}, false},
        // A cancelled chooser asks again about the same file.
        {"cancel the chooser, then drop all", {relocate, {}, drop, drop, drop}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->getParams()->setLastImportDirectory("/nowhere");
        ScriptedPrompts prompts(row.script);
        ASSERT_TRUE(window->openTovraProject(projectFile));
        EXPECT_FALSE(window->openWasAbandoned());
        // The new paths are changes to save: the window says so and a quit would ask.
        EXPECT_FALSE(window->projectIsSaved());
        EXPECT_TRUE(window->windowTitle().contains("*")) << window->windowTitle().toStdString();
        const QStringList shownFiles = prompts.shownFiles;
        for (const KPrompt::Request& request : prompts.asked) {
            if (request.kind == KPrompt::Dialog) {
                EXPECT_EQ(request.title, "Load Tovra Project");
            }
            // "Search file" looks first in the project's folder, not in the last import folder
            // of some other work.
            if (request.kind == KPrompt::OpenFileName) {
                EXPECT_EQ(request.text, QString::fromStdString(dir.path().string()));
            }
        }
        EXPECT_EQ(shownFiles.size(), 3);
        EXPECT_TRUE(shownFiles.contains(path("drums.wav")));
        EXPECT_TRUE(shownFiles.contains(QString()));
        KCtrlFile* document = window->getTovraFile();
        ASSERT_NE(document, nullptr);
        const QStringList tracks = document->getTrackNames();
        ASSERT_TRUE(tracks.contains("bass"));
        EXPECT_EQ(document->getTrackPath("bass"), path("bass.wav"));
        if (row.drumsMoved) {
            EXPECT_EQ(document->getTrackPath("drums"), moved);
            EXPECT_EQ(document->getTrackAudioFormat("drums"), movedFormat);
            EXPECT_EQ(window->getParams()->getLastImportDirectory(), QFileInfo(moved).absolutePath());
        } else {
            EXPECT_EQ(window->getParams()->getLastImportDirectory(), "/nowhere");
        }
        // Dropped files are left without audio, never pointed at another track's file.
        for (const QString track : {"drums", "keys", "voice"})
            if (tracks.contains(track) && !(row.drumsMoved && QString(track) == "drums")) {
                const QString trackPath = document->getTrackPath(track);
                EXPECT_TRUE(trackPath.isEmpty() || trackPath == "::ignore_audio::") << trackPath.toStdString();
            }
        window->closeProject(false);
    }

    // Escape on any question abandons the opening, a relocation made before it included: no
    // error box, no project, the file as it was.
    for (const auto& script : {QList<ScriptedPrompts::Step>{escape},
                               QList<ScriptedPrompts::Step>{relocate, {moved}, escape}}) {
        SCOPED_TRACE(script.size());
        ScriptedPrompts prompts(script);
        EXPECT_FALSE(window->openTovraProject(projectFile));
        EXPECT_TRUE(window->openWasAbandoned());
        EXPECT_TRUE(window->openRefusal().isEmpty());
        EXPECT_EQ(window->getTovraFile(), nullptr);
        EXPECT_EQ(prompts.shownFiles.size(), script.size() == 1 ? 1 : 2);
        // No box: only the questions and the chooser.
        for (const KPrompt::Request& request : prompts.asked)
            EXPECT_TRUE(request.kind == KPrompt::Dialog || request.kind == KPrompt::OpenFileName)
                << request.text.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(fixtures::readBytes(projectFile.toStdString())),
                  stored);
    }

    // Abandoned over an open project, from the Open command: that project stays, as saved as it
    // was, and no error box says the opening failed.
    fixtures::TempDir otherDir;
    const QString kept = QString::fromStdString(otherDir.file("kept.tvprj"));
    {
        KCtrlFile other;
        ASSERT_TRUE(buildProject(other, otherDir));
        ASSERT_TRUE(writeProjectFile(other, kept));
    }
    ASSERT_TRUE(window->openTovraProject(kept));
    const QString keptTitle = window->windowTitle();
    {
        // The chooser (the project is unchanged: no save question), then Escape on the
        // missing file.
        ScriptedPrompts prompts({{projectFile}, escape});
        actions->getAction(1)->trigger();
        EXPECT_EQ(prompts.titles(), QStringList({"Open a project", "Load Tovra Project"}));
    }
    EXPECT_EQ(window->getProjectPath(), kept);
    EXPECT_TRUE(window->projectIsSaved());
    EXPECT_EQ(window->windowTitle(), keptTitle);
    EXPECT_EQ(shownText(), projectText(*window->getTovraFile()));
    EXPECT_EQ(window->getTovraFile()->getTrackNames().size(), 4);
}

// A track the project file already marks as without audio (an earlier open dropped its file) is
// not asked about again.
TEST_F(ProjectFilesTest, TracksMarkedWithoutAudioAreNotAskedAboutAgain)
{
    {
        KXml description(TovraOLib::readStreamFromFile(projectFile));
        std::function<void(XmlObjectStruct*)> mark = [&](XmlObjectStruct* node) {
            if (QString(node->name) == "FILE" && QString(node->text) == path("keys.wav")) {
                AppServices::freeKString(node->text);
                node->text = AppServices::QStringToKString("::ignore_audio::");
            }
            for (int i = 0; i < node->count; ++i)
                mark(node->children[i]);
        };
        mark(description.getXmlObj());
        ASSERT_TRUE(TovraOLib::writeStreamInFile(description.exportToStream(), projectFile));
    }
    ASSERT_TRUE(QFile::remove(path("keys.wav")));
    ScriptedPrompts prompts;
    ASSERT_TRUE(window->openTovraProject(projectFile));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.titles().join("|").toStdString();
    ASSERT_NE(window->getTovraFile(), nullptr);
    EXPECT_TRUE(window->getTovraFile()->getTrackNames().contains("bass"));
    window->closeProject(false);
}

TEST_F(ProjectFilesTest, DamagedOrForeignFilesAreRefusedAndTheOpenProjectStays)
{
    KCtrlFile other;
    ASSERT_TRUE(buildProject(other, dir));
    std::string random(4096, '\0');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    fixtures::writeBytes(dir.file("random.tvprj"), random);
    fixtures::writeBytes(dir.file("empty.tvprj"), "");
    ASSERT_TRUE(writeProjectFile(other, path("foreign.tvprj"), "OTHER_PROGRAM"));
    {
        // A description the engine refuses under a header we accept.
        KXml wrapper("SONARIC_PROJECT", QString());
        wrapper.addSubObject("TOVRA-2.0", "no project here");
        ASSERT_TRUE(TovraOLib::writeStreamInFile(wrapper.exportToStream(), path("hollow.tvprj")));
    }

    const struct {
        const char* file;
        bool loadBox; // the description was read but refused
    } rows[] = {
        {"random.tvprj", false}, {"empty.tvprj", false}, {"foreign.tvprj", false},
        {"hollow.tvprj", true},  {"absent.tvprj", false},
    };
    {
        ScriptedPrompts opening;
        ASSERT_TRUE(window->openTovraProject(projectFile));
    }
    window->setUnsavedProject();
    KCtrlFile* open = window->getTovraFile();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        rebinds->clear();
        ScriptedPrompts prompts({{QString(), QMessageBox::No}, {path(row.file)}});
        EXPECT_FALSE(window->openProject(true));
        QStringList titles = {"Open a project", "Open a project", "Open a project"};
        if (row.loadBox)
            titles.insert(2, "Error");
        EXPECT_EQ(prompts.titles(), titles);
        EXPECT_EQ(prompts.asked.last().text, "Error: cannot open project");
        EXPECT_EQ(prompts.asked.last().kind, KPrompt::Critical);
        EXPECT_EQ(window->getTovraFile(), open);
        EXPECT_TRUE(rebinds->isEmpty());
        EXPECT_EQ(shownText(), expected);
        EXPECT_EQ(window->getProjectPath(), projectFile);
        EXPECT_FALSE(window->projectIsSaved());
        EXPECT_TRUE(window->centralWidget()->isEnabled());
    }
}

// A project whose groups nest deeper than the tree views can lay out is refused at open, before
// any view sees it, whichever order its groups are stored in; one at the limit opens and is
// shown. The track below the innermost group is no level of groups.
TEST_F(ProjectFilesTest, ProjectsNestedDeeperThanTheViewsShowAreRefused)
{
    const int limit = ZazuzoziZadiviDU::MaxShownDepth;
    const struct {
        int groups; // nested in a chain, the one track in the innermost
        bool outermostFirst;
    } rows[] = {{limit - 1, true}, {limit, false}, {limit + 1, true}, {30000, true}, {30000, false}};
    window->show();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.groups) + (row.outermostFirst ? " outermost first" : " innermost first"));
        const QString file = path("deep.tvprj");
        ASSERT_TRUE(writeDeepProject(dir, file, row.groups, row.outermostFirst));
        rebinds->clear();
        ScriptedPrompts prompts;
        const bool opens = row.groups <= limit;
        EXPECT_EQ(window->openTovraProject(file), opens);
        if (opens) {
            EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.titles().join("|").toStdString();
            EXPECT_TRUE(viewsHoldTheDocument());
            // Laid out and painted as a person sees it.
            QApplication::processEvents();
            EXPECT_TRUE(grabToScreens(window, "editor_deepest_project_shown"));
            window->closeProject(false);
            continue;
        }
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].kind, KPrompt::Critical);
        EXPECT_EQ(prompts.asked[0].text, QString("This project nests its groups %1 levels deep; the editor shows at "
                                                 "most %2 levels.")
                                             .arg(row.groups)
                                             .arg(limit));
        EXPECT_EQ(window->openRefusal(), prompts.asked[0].text);
        EXPECT_EQ(window->getTovraFile(), nullptr);
        EXPECT_TRUE(rebinds->isEmpty());
    }
}

// File > Open moves every element view straight to the new project: each model rebuilds its rows
// once (never emptied first and filled again), and a refused file resets none of them.
TEST_F(ProjectFilesTest, OpeningRebuildsEachElementModelOnce)
{
    {
        ScriptedPrompts opening;
        ASSERT_TRUE(window->openTovraProject(projectFile));
    }
    // Every page holding an element view is built, so that each of their models is counted; the
    // opens start from the mix editor, which an open leaves for the first page.
    for (int tab : {1, 2, 0, 3})
        window->setCurrentTab(tab);
    KCtrlFile next;
    ASSERT_TRUE(buildProject(next, dir));
    ASSERT_TRUE(next.createGroup("Only in the next", {}, 0, -1));
    ASSERT_TRUE(writeProjectFile(next, path("next.tvprj")));
    fixtures::writeBytes(dir.file("junk.tvprj"), "junk");

    QList<QAbstractItemModel*> models;
    for (QAbstractItemModel* model : window->findChildren<KTreeModel*>())
        models << model;
    for (QAbstractItemModel* model : window->findChildren<KListModel*>())
        models << model;
    ASSERT_GE(models.size(), 4); // the structure and mix trees, the rule-mixing tree, the library
    std::vector<std::unique_ptr<QSignalSpy>> resets;
    for (QAbstractItemModel* model : models)
        resets.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
    auto resetCounts = [&] {
        QList<int> counts;
        for (const auto& spy : resets)
            counts << int(spy->count());
        return counts;
    };
    QAbstractItemModel* structure = window->getStructureView()->model();
    auto shows = [&](const QString& name) {
        return !structure->match(structure->index(0, 0), Qt::DisplayRole, name, 1,
                                 Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };

    {
        // The project is unchanged: only the chooser asks.
        ScriptedPrompts prompts({{path("next.tvprj")}});
        ASSERT_TRUE(window->openProject(true));
        EXPECT_EQ(prompts.asked.size(), 1) << prompts.titles().join("|").toStdString();
    }
    EXPECT_EQ(resetCounts(), QList<int>(models.size(), 1));
    EXPECT_EQ(window->currentTab(), 0);
    EXPECT_TRUE(window->projectIsSaved());
    EXPECT_TRUE(shows("Only in the next"));
    EXPECT_TRUE(shows("bass"));

    for (const auto& spy : resets)
        spy->clear();
    KCtrlFile* open = window->getTovraFile();
    {
        ScriptedPrompts prompts({{path("junk.tvprj")}});
        EXPECT_FALSE(window->openProject(true));
    }
    EXPECT_EQ(resetCounts(), QList<int>(models.size(), 0));
    EXPECT_EQ(window->getTovraFile(), open);
    EXPECT_EQ(window->currentTab(), 0);
    EXPECT_TRUE(shows("Only in the next"));
}

TEST_F(ProjectFilesTest, CommandLineFailureLeavesNoProjectBehind)
{
    fixtures::writeBytes(dir.file("junk.tvprj"), "junk");
    const QStringList recent = window->getParams()->getRecentPrj();
    ScriptedPrompts prompts;
    EXPECT_FALSE(window->openTovraProject(path("junk.tvprj")));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(window->getTovraFile(), nullptr);
    EXPECT_TRUE(rebinds->isEmpty());
    EXPECT_EQ(window->getParams()->getRecentPrj(), recent);
}

TEST_F(ProjectFilesTest, FailedSaveKeepsWhatWasThereAndTheUnsavedMark)
{
    {
        ScriptedPrompts opening;
        ASSERT_TRUE(window->openTovraProject(projectFile));
    }
    // The chosen name is taken by a folder that holds a file: the rename over it fails even for
    // the super-user.
    const QString folder = QString::fromStdString(dir.path().string());
    QDir(folder).mkpath("locked.tvprj");
    fixtures::writeBytes(dir.file("locked.tvprj/inside"), "kept");
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    window->setUnsavedProject();
    {
        ScriptedPrompts prompts({{path("locked")}});
        EXPECT_FALSE(window->saveProject(false));
        EXPECT_EQ(prompts.titles(), QStringList({"Save a project", "Save a project"}));
        EXPECT_EQ(prompts.asked.value(1).kind, KPrompt::Critical);
        EXPECT_EQ(prompts.asked.value(1).text,
                  QString("Error: cannot save the project in \"%1\" (Is a directory).\n\n"
                          "Do you want to save it under another name?")
                      .arg(path("locked.tvprj")));
    }
    EXPECT_EQ(fixtures::readBytes(dir.file("locked.tvprj/inside")), "kept");
    // No temporary is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // The project keeps its own file, name and unsaved mark.
    EXPECT_FALSE(window->projectIsSaved());
    EXPECT_EQ(window->getProjectPath(), projectFile);
    EXPECT_EQ(window->windowTitle(), "band* - Tovra Sonaric Free");
    // Save as with the chooser cancelled: false and no box.
    ScriptedPrompts prompts;
    EXPECT_FALSE(window->saveProject(false));
    EXPECT_EQ(prompts.titles(), QStringList{"Save a project"});
    EXPECT_EQ(prompts.asked[0].kind, KPrompt::SaveFileName);
}

TEST_F(ProjectFilesTest, ProRootIsReadUnderItsOwnTag)
{
    KCtrlFile source;
    ASSERT_TRUE(buildProject(source, dir));
    ASSERT_TRUE(writeProjectFile(source, path("pro.tvprj"), "SONARIC_PRO_PROJECT"));
    ScriptedPrompts prompts;
    EXPECT_TRUE(window->openTovraProject(path("pro.tvprj")));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(shownText(), projectText(source));
}

namespace {
// A folder nothing can be written in: read-only for a user; for the super-user, whom permissions
// do not stop, a read-only file system mounted on it (skipped where mounting is not allowed).
struct ReadOnlyFolder
{
    explicit ReadOnlyFolder(const QString& folder) : path(folder)
    {
        QDir().mkpath(folder);
        const QByteArray name = QFile::encodeName(folder);
        if (geteuid() != 0) {
            usable = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            cause = "Permission denied";
        } else {
            mounted = ::mount("tmpfs", name.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
            usable = mounted;
            cause = "Read-only file system";
        }
    }
    ~ReadOnlyFolder()
    {
        if (mounted)
            ::umount(QFile::encodeName(path).constData());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path;
    QString cause;
    bool usable = false;
    bool mounted = false;
};
} // namespace

// A save the system refuses names its cause and the file in its box, and offers to save under
// another name: Yes there opens the chooser, and the project is then saved there.
TEST_F(ProjectFilesTest, RefusedSaveNamesItsCauseAndOffersSaveAs)
{
    struct Case
    {
        const char* name;
        // Makes the target unwritable; returns the cause the box must name (empty: skipped).
        std::function<QString(const QString& folder)> refuse;
        const char* target; // inside the folder
    };
    const Case cases[] = {
        {"full disk",
         [](const QString&) {
             KSafeFile_failWritesAfter(0);
             return QString("No space left on device");
         },
         "full.tvprj"},
        {"folder is a file",
         [](const QString& folder) {
             fixtures::writeBytes((folder + "/plain").toStdString(), "a file");
             return QString("Not a directory");
         },
         "plain/inside.tvprj"},
    };
    {
        ScriptedPrompts opening;
        ASSERT_TRUE(window->openTovraProject(projectFile));
    }
    ASSERT_TRUE(showForKeys());
    const QByteArray original = fixtures::readBytes(projectFile.toStdString()).c_str();
    auto check = [&](const QString& name, const QString& cause, const QString& target) {
        SCOPED_TRACE(name.toStdString());
        const QString rescue = path((name.left(4) + "-rescue.tvprj").toUtf8().constData());
        window->setUnsavedProject();
        ScriptedPrompts prompts({{target}, {QString(), QMessageBox::Yes}, {rescue}});
        // The disk has room again once the refusal is shown.
        prompts.onAsk = [](const KPrompt::Request& request) {
            if (request.kind == KPrompt::Critical)
                KSafeFile_failWritesAfter(-1);
        };
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        KSafeFile_failWritesAfter(-1);
        ASSERT_EQ(prompts.asked.size(), 3) << prompts.titles().join("|").toStdString();
        const KPrompt::Request& box = prompts.asked[1];
        EXPECT_EQ(box.kind, KPrompt::Critical);
        EXPECT_EQ(box.text, QString("Error: cannot save the project in \"%1\" (%2).\n\n"
                                    "Do you want to save it under another name?")
                                .arg(target, cause));
        EXPECT_TRUE(box.buttons.testFlag(QMessageBox::Yes));
        EXPECT_EQ(prompts.asked[2].kind, KPrompt::SaveFileName);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(window->projectIsSaved());
        EXPECT_EQ(window->getProjectPath(), rescue);
        EXPECT_EQ(TovraOLib::readStreamFromFile(rescue).isEmpty(), false);
    };
    for (const Case& c : cases) {
        const QString folder = path(c.name).replace(' ', '_');
        QDir().mkpath(folder);
        const QString cause = c.refuse(folder);
        check(c.name, cause, folder + "/" + c.target);
    }
    ReadOnlyFolder locked(path("locked"));
    if (locked.usable)
        check("read-only", locked.cause, locked.path + "/song.tvprj");
    EXPECT_EQ(fixtures::readBytes(projectFile.toStdString()).c_str(), original);
    if (!locked.usable)
        GTEST_SKIP() << "no read-only folder can be made here";
}

// A Save As the system refuses, answered No in its box, leaves the project as it was: its file,
// its title and its unsaved mark; Ctrl+S then writes the project's own file.
TEST_F(ProjectFilesTest, RefusedSaveAsLeavesTheProjectsNameTitleAndFile)
{
    {
        ScriptedPrompts opening;
        ASSERT_TRUE(window->openTovraProject(projectFile));
    }
    ASSERT_TRUE(showForKeys());
    KCtrlFile* document = window->getTovraFile();
    ReadOnlyFolder locked(path("locked"));
    QDir().mkpath(path("roomy"));
    const struct {
        const char* name;
        QString target;
        bool fullDisk;
    } rows[] = {
        {"full disk", path("roomy/full.tvprj"), true},
        {"read-only folder", locked.path + "/song.tvprj", false},
    };
    int added = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.fullDisk && !locked.usable)
            continue;
        // A change the file does not hold yet.
        const QString track = QString("extra%1").arg(++added);
        ASSERT_EQ(document->addTrack(track, sineTrack(dir, track + ".wav"), nullptr), track);
        window->setUnsavedProject();
        ASSERT_EQ(window->windowTitle(), "band* - Tovra Sonaric Free");
        {
            ScriptedPrompts prompts({{row.target}, {QString(), QMessageBox::No}});
            if (row.fullDisk)
                KSafeFile_failWritesAfter(0);
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            KSafeFile_failWritesAfter(-1);
            ASSERT_EQ(prompts.titles(), QStringList({"Save a project", "Save a project"}));
            EXPECT_EQ(prompts.asked[1].kind, KPrompt::Critical);
        }
        EXPECT_EQ(window->windowTitle(), "band* - Tovra Sonaric Free");
        EXPECT_EQ(window->getProjectPath(), projectFile);
        EXPECT_FALSE(window->projectIsSaved());
        {
            ScriptedPrompts prompts;
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.titles().join("|").toStdString();
        }
        EXPECT_EQ(window->windowTitle(), "band - Tovra Sonaric Free");
        EXPECT_FALSE(QFileInfo::exists(row.target));
        EXPECT_TRUE(TovraOLib::readStreamFromFile(projectFile).contains(track));
    }
    if (!locked.usable)
        GTEST_SKIP() << "no read-only folder can be made here";
}

// New, Open and Close ask whether to save only when the project holds changes its file does not:
// a project just opened goes without a question, an edited one is asked about (Cancel keeps it).
TEST_F(ProjectFilesTest, NewOpenAndCloseAskToSaveOnlyAChangedProject)
{
    const struct {
        const char* name;
        Qt::Key key; // with Ctrl
        const char* title;
    } rows[] = {
        {"new", Qt::Key_N, "New Project"},
        {"open", Qt::Key_O, "Open a project"},
        {"close", Qt::Key_W, "Close project"},
    };
    const QString question = "Do you want to save the current project before closing?";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            ScriptedPrompts opening;
            ASSERT_TRUE(window->openTovraProject(projectFile));
        }
        ASSERT_TRUE(showForKeys());
        window->setUnsavedProject();
        const QPointer<KCtrlFile> edited = window->getTovraFile();
        {
            ScriptedPrompts prompts({{QString(), QMessageBox::Cancel}});
            QTest::keyClick(window, row.key, Qt::ControlModifier);
            ASSERT_EQ(prompts.titles(), QStringList{row.title});
            EXPECT_EQ(prompts.asked[0].text, question);
        }
        EXPECT_EQ(window->getTovraFile(), edited.data());

        {
            ScriptedPrompts opening;
            ASSERT_TRUE(window->openTovraProject(projectFile));
        }
        ASSERT_TRUE(window->projectIsSaved());
        const QPointer<KCtrlFile> unchanged = window->getTovraFile();
        ScriptedPrompts prompts;
        QTest::keyClick(window, row.key, Qt::ControlModifier);
        for (const KPrompt::Request& request : prompts.asked)
            EXPECT_NE(request.text, question) << request.title.toStdString();
        // New and Close went on; Open reached its chooser (cancelled: the project stays).
        if (row.key == Qt::Key_O) {
            ASSERT_FALSE(prompts.asked.isEmpty());
            EXPECT_EQ(prompts.asked[0].kind, KPrompt::OpenFileName);
            EXPECT_EQ(window->getTovraFile(), unchanged.data());
        } else {
            EXPECT_TRUE(unchanged.isNull() || window->getTovraFile() != unchanged.data());
        }
        window->closeProject(false);
    }
}

// Another editor saved the same project file: this one asks before replacing that work; No keeps
// the other editor's file, Yes replaces it; after its own saves it asks nothing.
TEST_F(ProjectFilesTest, SaveOverAFileChangedOnDiskAsksFirst)
{
    {
        ScriptedPrompts opening;
        ASSERT_TRUE(window->openTovraProject(projectFile));
    }
    ASSERT_TRUE(showForKeys());
    KCtrlFile other;
    ASSERT_TRUE(buildProject(other, dir));
    ASSERT_EQ(other.addTrack("theirs", sineTrack(dir, "theirs.wav"), nullptr), "theirs");
    ASSERT_TRUE(other.saveProjectFile("SONARIC_PROJECT", projectFile));
    const std::string theirs = fixtures::readBytes(projectFile.toStdString());

    window->setUnsavedProject();
    {
        ScriptedPrompts prompts({{QString(), QMessageBox::No}});
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].kind, KPrompt::Warning);
        EXPECT_EQ(prompts.asked[0].defaultButton, QMessageBox::No);
        EXPECT_TRUE(prompts.asked[0].text.startsWith(
            QString("The file \"%1\" has changed on disk").arg(projectFile)))
            << prompts.asked[0].text.toStdString();
    }
    EXPECT_TRUE(fixtures::readBytes(projectFile.toStdString()) == theirs);
    EXPECT_FALSE(window->projectIsSaved());
    {
        ScriptedPrompts prompts({{QString(), QMessageBox::Yes}});
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(prompts.asked.size(), 1);
    }
    EXPECT_TRUE(window->projectIsSaved());
    EXPECT_FALSE(fixtures::readBytes(projectFile.toStdString()) == theirs);
    // Its own save is no change by another.
    window->setUnsavedProject();
    {
        ScriptedPrompts prompts;
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.titles().join("|").toStdString();
    }
    EXPECT_TRUE(window->projectIsSaved());
}
