/*
 * Exercises the main window class ZazuzoziZadiviDU through the MainWindowTest fixture, which
 * supplies `window` and `actions`. The tests check the menu and tool bar layout by turning each
 * entry back into its command id. They also cover which commands are enabled with and without a
 * project, how the title is built, tab switching, name checks, what leaving the mix editor does,
 * closing, signal relaying, screen grabs and keyboard mnemonics. Questions the window would ask
 * are answered by ScopedPromptHandler or logged by PromptRecorder, so no real dialog blocks a
 * test.
 */
#include "../PollUntil.h"
#include "KCheckMixTV.h"
#include "MiniPlayerUI.h"
#include "MainWindowFixture.h"
#include "MixViewUI.h"
#include "ProjectFixture.h"
#include "SonaricParams.h"
#include "TabViewUI.h"
#include "WorkSpaceUI.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

namespace {
// The command ids of a menu or tool bar, -1 for a separator.
QList<int> idsOf(const QList<QAction*>& entries, TVRAction* actions)
{
    // Each entry is matched by pointer against the actions for ids 0 to 59, so the list keeps the
    // menu's order entry for entry.
    QList<int> ids;
    for (QAction* entry : entries) {
        if (entry->isSeparator()) {
            ids << -1;
            continue;
        }
        // -2 marks an entry that none of the 60 ids returns. If two ids returned the same action,
        // the later id would win.
        int found = -2;
        for (int id = 0; id < 60; ++id) {
            if (actions->getAction(id) == entry)
                found = id;
        }
        ids << found;
    }
    return ids;
}
// A new project of two tracks, bass and voice, in the group "Band"; null when it could not be made.
KCtrlFile* openBand(ZazuzoziZadiviDU* window, const fixtures::TempDir& dir)
{
    // createFileObj must come first: getTovraFile yields the document it made, and that document
    // receives the tracks.
    window->createFileObj();
    KCtrlFile* document = window->getTovraFile();
    // addTrack answers with the name the track got. Any other answer stops the setup with a null
    // result.
    for (const QString name : {"bass", "voice"})
        if (document->addTrack(name, sineTrack(dir, name + ".wav"), nullptr) != name)
            return nullptr;
    // The group takes both tracks out of the top level. A failed grouping also yields null, so
    // callers only need to check for null.
    return document->createGroupWithRemovingElements("Band", {"bass", "voice"}, 0, 2) ? document : nullptr;
}
} // namespace

TEST_F(MainWindowTest, MenusHoldTheirCommandsInOrder)
{
    const QList<QAction*> menus = window->menuBar()->actions();
    // Exactly five top-level menus. The loop below indexes `titles` and `expected` by position, so
    // a sixth menu would read past them.
    ASSERT_EQ(menus.size(), 5);
    const QStringList titles = {"&File", "&Project", "&View", "&Tools", "&?"};
    // One list per menu in menu-bar order, with -1 for a separator. For example, File reads
    // commands 0 and 1, a separator, 4, a separator, 2 and 3, a separator, 5.
    const QList<QList<int>> expected = {{0, 1, -1, 4, -1, 2, 3, -1, 5},
                                        {12, -1, 16, -1, 15, 53, 54, 55, -1, 20},
                                        {23, 26, 27},
                                        {36, 37, 38},
                                        {35, -1, 10, 9, -1, 33, 34, 11}};
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i]->text(), titles[i]);
        EXPECT_EQ(idsOf(menus[i]->menu()->actions(), actions), expected[i]) << i;
    }
    // Only membership is checked, so the order of the tool bars and any extra bars do not matter.
    // The order inside each bar does.
    const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    QList<QList<int>> panelBars;
    for (QToolBar* bar : bars)
        panelBars << idsOf(bar->actions(), actions);
    EXPECT_TRUE(panelBars.contains(QList<int>({12, 14, 13})));
    EXPECT_TRUE(panelBars.contains(QList<int>({16, 19, 18})));
    // The hidden chords belong to the window itself.
    EXPECT_TRUE(window->actions().contains(actions->getAction(51)));
    EXPECT_TRUE(window->actions().contains(actions->getAction(52)));
}

TEST_F(MainWindowTest, OptionalMenuEntriesGoToTheirMenus)
{
    // All three optional entries are added before the menus are read. The expected lists hold the
    // combined result appended after the base entries.
    window->addCreateRuleMenu();
    window->addConstraintsProjectMenu();
    window->addConstraintsViewMenu();
    const QList<QAction*> menus = window->menuBar()->actions();
    EXPECT_EQ(idsOf(menus[1]->menu()->actions(), actions),
              QList<int>({12, -1, 16, -1, 15, 53, 54, 55, -1, 20, 7, -1, 22, 21, -1}));
    EXPECT_EQ(idsOf(menus[2]->menu()->actions(), actions), QList<int>({23, 26, 27, 25}));
}

TEST_F(MainWindowTest, WithoutProjectOnlyTheProjectFreeCommandsAreOn)
{
    const QList<QAction*> menus = window->menuBar()->actions();
    // With no project, the Project and View menus are off as whole menus, while File stays usable.
    EXPECT_FALSE(menus[1]->menu()->isEnabled());
    EXPECT_FALSE(menus[2]->menu()->isEnabled());
    EXPECT_TRUE(menus[0]->menu()->isEnabled());
    EXPECT_FALSE(window->centralWidget()->isEnabled());
    // Commands 2, 3, 4 and 20 are disabled on their own as well, apart from their menus.
    for (int id : {2, 3, 4, 20})
        EXPECT_FALSE(actions->getAction(id)->isEnabled()) << id;
    EXPECT_EQ(window->windowTitle(), "Tovra Sonaric Free");
    EXPECT_EQ(window->currentTab(), 0);
    EXPECT_EQ(window->getTovraFile(), nullptr);
    EXPECT_TRUE(window->getCurPrjName().isEmpty());

    // Opening a project turns those commands on. resetUI turns them off again, which is checked on
    // command 2 alone.
    window->initUIForOpenedProject();
    EXPECT_TRUE(menus[1]->menu()->isEnabled());
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    for (int id : {2, 3, 4, 20})
        EXPECT_TRUE(actions->getAction(id)->isEnabled()) << id;
    window->resetUI();
    EXPECT_FALSE(actions->getAction(2)->isEnabled());
}

TEST_F(MainWindowTest, TitleNamesTheProjectFileAndItsState)
{
    struct Case {
        QString path;
        bool saved;
        QString title;
    };
    // An empty path gives "[Untitled]". Otherwise only the last suffix is dropped, so
    // "my.song.tvprj" gives "my.song". An unsaved state puts "*" right after the name, before " -
    // ".
    const Case cases[] = {
        {"", true, "[Untitled] - Tovra Sonaric Free"},
        {"", false, "[Untitled]* - Tovra Sonaric Free"},
        {"/music/song.tvprj", true, "song - Tovra Sonaric Free"},
        {"/music/my.song.tvprj", false, "my.song* - Tovra Sonaric Free"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZazuzoziZadiviDU::titleFor(c.path, c.saved, "Tovra Sonaric Free"), c.title);
    // The live title follows the same rule as titleFor with no file path.
    window->setUnsavedProject();
    EXPECT_EQ(window->windowTitle(), "[Untitled]* - Tovra Sonaric Free");
    window->setSavedProject(true);
    EXPECT_EQ(window->windowTitle(), "[Untitled] - Tovra Sonaric Free");
}

TEST_F(MainWindowTest, TabChangeShowsItsPageAndKeepsTheSavedState)
{
    window->initUIForOpenedProject();
    window->setSavedProject(true);
    window->show();
    auto* workspace = qobject_cast<WorkSpaceUI*>(window->centralWidget());
    ASSERT_NE(workspace, nullptr);
    // Tabs are visited out of order so that each step leaves a different page. Of the five pages,
    // only the current tab's page may be visible.
    for (int tab : {3, 1, 2, 4, 0}) {
        window->setCurrentTab(tab);
        EXPECT_EQ(window->currentTab(), tab);
        for (int page = 0; page < 5; ++page)
            EXPECT_EQ(workspace->page(page)->isVisible(), page == tab) << tab << " " << page;
        // Switching tabs must not mark the project unsaved.
        EXPECT_TRUE(window->projectIsSaved());
    }
    EXPECT_EQ(window->windowTitle(), "[Untitled] - Tovra Sonaric Free");
}

// One table for the two name checks: a new element's name and a new stored mix's name.
TEST_F(MainWindowTest, NewElementAndMixNamesAreCheckedAgainstTheProject)
{
    // Without a project, every name is refused by both checks.
    EXPECT_FALSE(window->grpNameIsValid("Drums")); // no project: nothing may be named
    EXPECT_FALSE(window->isValidMixName("Evening"));
    fixtures::TempDir dir;
    window->createFileObj();
    KCtrlFile* document = window->getTovraFile();
    ASSERT_EQ(document->addTrack("bass", sineTrack(dir, "bass.wav"), nullptr), "bass");
    ASSERT_TRUE(document->createGroupWithRemovingElements("Rhythm", {"bass"}, 0, 1));
    ASSERT_TRUE(document->saveCurrentMix("Evening"));
    // An element name must not already belong to a track, group or stored mix, while a mix name
    // clashes only with stored mixes. Blank names fail both checks. "evening" passes where
    // "Evening" fails, so the comparison is case-sensitive.
    const struct {
        const char* name;
        bool element;
        bool mix;
    } cases[] = {{"", false, false},          {"   ", false, false},     {"bass", false, true},
                 {"Rhythm", false, true},     {"Evening", true, false}, {"Morning", true, true},
                 {"evening", true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(window->grpNameIsValid(c.name), c.element) << c.name;
        EXPECT_EQ(window->isValidMixName(c.name), c.mix) << c.name;
    }
    // The window's player is the very player of the mix editor's mini player.
    EXPECT_EQ(window->getKAFPlayer(), window->getMixView()->getMiniPlayer()->getKAFPlayer());
}

// Leaving the mix editor (not entering it) settles the open mix's unsaved changes, and every tab
// change puts the elements back to their stored play statuses, so that what was heard on the
// page left does not stay in the project.
TEST_F(MainWindowTest, LeavingTheMixEditorStoresTheOpenMixAndResetsThePlayStatuses)
{
    fixtures::TempDir dir;
    KCtrlFile* document = openBand(window, dir);
    ASSERT_NE(document, nullptr);
    window->initUIForOpenedProject();
    // A fixed size keeps the tab bar's geometry, on which clickTab relies.
    window->resize(1000, 800);
    window->show();
    TabViewUI* strip = qobject_cast<WorkSpaceUI*>(window->centralWidget())->tabStrip();
    // The tabs are drawn 142 pixels apart from x = 28.
    auto clickTab = [strip](int index) {
        QTabBar* bar = strip->tabBar();
        // The click lands 70 pixels into the tab. For index 3 that is x = 28 + 426 + 70 = 524 at y
        // = 20 in strip coordinates, then mapped into the bar's own coordinates.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(strip, QPoint(28 + 142 * index + 70, 20)));
    };
    clickTab(3);
    ASSERT_EQ(window->currentTab(), 3);
    QStringList asked;
    // The name dialog gets "Evening" and button 1. Every other question is logged in `asked` and
    // answered Yes.
    ScopedPromptHandler prompt([&asked](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        if (request.kind == KPrompt::Dialog) {
            request.dialog->findChild<QLineEdit*>("lineEdit")->setText("Evening");
            answer.button = 1;
            return answer;
        }
        asked << request.text;
        answer.button = QMessageBox::Yes;
        return answer;
    });
    ASSERT_TRUE(window->createTovix());
    MixViewUI* editor = window->getMixView();
    editor->expandAll();
    QApplication::processEvents();
    KCheckMixTV* tree = editor->getKCheckableTV();
    const QModelIndex bass = tree->proxy()->mapFromSource(tree->getKModel()->getIndex("bass"));
    ASSERT_TRUE(bass.isValid());
    // Ticking the bass row plays bass in the document itself, not only in the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(bass).center());
    ASSERT_EQ(document->getPlayedTracks(), QStringList({"bass"}));
    // Cleared so that only questions raised by leaving the page are counted.
    asked.clear();

    clickTab(0);
    EXPECT_EQ(window->currentTab(), 0);
    EXPECT_TRUE(document->getPlayedTracks().isEmpty());
    EXPECT_FALSE(editor->hasUnsavedChanges());
    // Exactly one question, and it names the open mix.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains("Evening")) << asked.first().toStdString();
    // The stored mix holds what was set on the page left.
    ASSERT_TRUE(document->setCurrentMix("Evening"));
    EXPECT_EQ(document->getPlayedTracks(), QStringList({"bass"}));
}

// "Create a Tovix" cancelled at its name changes nothing: the project stays saved, the mix editor
// stays on the step it showed under the same heading. Statuses changed on another page (the
// mixing-rules page playing a rule) are no edit of the open mix: leaving asks nothing.
TEST_F(MainWindowTest, CancelledTovixAndOtherPagesLeaveTheOpenMixAndTheSavedStateAlone)
{
    fixtures::TempDir dir;
    KCtrlFile* document = openBand(window, dir);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->saveCurrentMix("Evening"));
    window->initUIForOpenedProject();
    window->resize(1000, 800);
    window->show();
    window->setCurrentTab(3);
    MixViewUI* editor = window->getMixView();
    editor->itemActivated_slots("Evening");
    // Two clicks on Next move the editor from step 0 to step 2.
    for (int step = 0; step < 2; ++step)
        QTest::mouseClick(editor->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    ASSERT_EQ(editor->currentStep(), 2);
    const QString heading = editor->findChild<QLabel*>("stepLabel")->text();
    // Marked saved after the setup, so later checks see only what the cancelled command does.
    window->setSavedProject(true);

    QStringList asked;
    ScopedPromptHandler prompt([&asked](const KPrompt::Request& request) {
        asked << request.text;
        KPrompt::Answer answer;
        // Button 0 on the name dialog cancels the new mix. Message boxes get Yes.
        answer.button = request.kind == KPrompt::Dialog ? 0 : int(QMessageBox::Yes);
        return answer;
    });
    // The Project menu is found by the menu that holds command 15, not by its position.
    QMenu* project = nullptr;
    for (QAction* entry : window->menuBar()->actions())
        if (entry->menu() && entry->menu()->actions().contains(actions->getAction(15)))
            project = entry->menu();
    ASSERT_NE(project, nullptr);
    project->popup(window->mapToGlobal(QPoint(40, 20)));
    // The menu must be shown before actionGeometry gives a point that can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(project));
    QTest::mouseClick(project, Qt::LeftButton, {}, project->actionGeometry(actions->getAction(15)).center());
    EXPECT_TRUE(window->projectIsSaved());
    EXPECT_EQ(editor->currentStep(), 2);
    EXPECT_EQ(editor->findChild<QLabel*>("stepLabel")->text(), heading);
    EXPECT_EQ(editor->getEditedMix(), "Evening");

    window->setCurrentTab(2);
    // A status change made on the rules page, outside the mix editor.
    document->setEltStatus("voice", true, false);
    asked.clear();
    window->setCurrentTab(0);
    // No question mentions "Tovix", so that change did not count as an edit of the open mix.
    EXPECT_TRUE(asked.filter("Tovix").isEmpty()) << asked.join("|").toStdString();
}

TEST_F(MainWindowTest, ClosingWithoutProjectAsksNothing)
{
    PromptRecorder prompts;
    window->show();
    window->setUnsavedProject();
    // With no project open, the unsaved flag alone does not stop the close or raise a question.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(window->isClosing());
}

TEST_F(MainWindowTest, ExpansionSignalsAreRelayed)
{
    // Each slot must emit its signal once, carrying the same name.
    QSignalSpy collapsed(window, &ZazuzoziZadiviDU::collapsed);
    QSignalSpy expanded(window, &ZazuzoziZadiviDU::expanded);
    window->collapse_slot("Drums");
    window->expand_slot("Bass");
    ASSERT_EQ(collapsed.count(), 1);
    EXPECT_EQ(collapsed[0][0].toString(), "Drums");
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_EQ(expanded[0][0].toString(), "Bass");
}

TEST_F(MainWindowTest, GrabsTheWindow)
{
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(grabToScreens(window, "editor_main_window"));
    window->initUIForOpenedProject();
    window->setCurrentTab(3);
    // The File menu is opened 22 pixels below the window's top-left corner so it appears in the
    // grab.
    window->menuBar()->actions()[0]->menu()->popup(window->mapToGlobal(QPoint(0, 22)));
    // The opened page lays itself out first; the test screen is narrower than the window asks.
    QApplication::processEvents();
    window->resize(1280, 800);
    QApplication::processEvents();
    EXPECT_TRUE(grabToScreens(window, "editor_main_window_project"));
    EXPECT_TRUE(grabToScreens(window->menuBar()->actions()[0]->menu(), "editor_file_menu"));
    window->menuBar()->actions()[0]->menu()->close();
}

// The menus are reached from the keyboard: each title and each command of the menus has a
// mnemonic of its own within its menu, and Alt with the Project menu's letter opens it.
TEST_F(MainWindowTest, MenusOpenFromTheKeyboardByTheirMnemonics)
{
    // Mnemonics are read with a project open, so the project-only menus are enabled.
    ASSERT_TRUE(window->newProject(false));
    window->resize(1024, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // QKeySequence::mnemonic gives the Alt+letter that follows the "&" in the text, or an empty
    // sequence when there is none.
    const auto mnemonic = [](const QString& text) { return QKeySequence::mnemonic(text); };
    QSet<QKeySequence> titles;
    for (QAction* entry : window->menuBar()->actions()) {
        SCOPED_TRACE(entry->text().toStdString());
        EXPECT_FALSE(mnemonic(entry->text()).isEmpty());
        titles << mnemonic(entry->text());
        QSet<QKeySequence> items;
        int commands = 0;
        for (QAction* command : entry->menu()->actions()) {
            if (command->isSeparator())
                continue;
            SCOPED_TRACE(command->text().toStdString());
            EXPECT_FALSE(mnemonic(command->text()).isEmpty());
            items << mnemonic(command->text());
            ++commands;
        }
        // No two commands of a menu share their letter.
        EXPECT_EQ(items.size(), commands);
    }
    // The set keeps one entry per distinct letter, so equal sizes mean no two titles share one.
    EXPECT_EQ(titles.size(), window->menuBar()->actions().size());
    QMenu* project = window->menuBar()->actions()[1]->menu();
    QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
    // waitUntil allows the menu up to 20000 milliseconds to appear.
    ASSERT_TRUE(waitUntil([project] { return project->isVisible(); }, 20000));
    EXPECT_TRUE(grabToScreens(project, "editor_project_menu_by_keyboard"));
    // Its first command by its own letter: the import's chooser.
    PromptRecorder prompts;
    QTest::keyClick(project, Qt::Key_I);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, "Import stem tracks");
}
