// A whole session without the mouse: from the start dialog to a saved project with a group, a
// rule and a stored mix, every step made by key presses. The file choosers are answered by the
// prompt helper, as in every test; every other answer is typed.
#include "../PollUntil.h"
#include "DlgCreateConstt.h"
#include "DlgNewGroupUI.h"
#include "DlgOpenSonaric.h"
#include "DlgSingleInputUI.h"
#include "KCheckMixTV.h"
#include "MainWindowFixture.h"
#include "MixViewUI.h"
#include "ProjectFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// The widget a person's key reaches: the focused one, else the active window.
QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

// The window made the active one, as the window manager does when it is shown. (A dialog shares
// its parent's activation, so the widget's own test says yes too early.)
bool activate(QWidget* window)
{
    // The activation changes of a window just closed land first, so that none comes after.
    QCoreApplication::processEvents();
    window->activateWindow();
    return waitUntil([window] { return QApplication::activeWindow() == window; }, 20000);
}

// Tab (or Shift+Tab) until the widget has the focus; false when it is never reached.
bool tabTo(QWidget* wanted, bool backwards = false, int limit = 300)
{
    for (int tab = 0; tab < limit && QApplication::focusWidget() != wanted; ++tab) {
        QWidget* target = keyTarget();
        if (!target)
            return false;
        QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return QApplication::focusWidget() == wanted;
}

// A menu of the menu bar opened by its mnemonic, then one of its commands by its own letter.
void runFromMenu(ZazuzoziZadiviDU* window, int menu, QAction* command)
{
    // A dialog just closed: the window manager gives the window back its activation.
    ASSERT_TRUE(activate(window));
    QMenu* shown = window->menuBar()->actions().at(menu)->menu();
    const QKeySequence title = QKeySequence::mnemonic(
        window->menuBar()->actions().at(menu)->text());
    ASSERT_FALSE(title.isEmpty());
    QTest::keySequence(window, title);
    ASSERT_TRUE(waitUntil([shown] { return shown->isVisible(); }, 20000))
        << "active window: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none");
    // Inside the open menu the letter alone, as a person types it.
    const QKeySequence letter = QKeySequence::mnemonic(command->text());
    ASSERT_FALSE(letter.isEmpty()) << command->text().toStdString();
    QTest::keyClick(shown, letter[0].key());
}

// Tab to the tree, then its arrow keys from the top until the element's row is current, and
// Space; false when the row is never reached.
bool tickByKeys(QTreeView* tree, const QString& name)
{
    if (!tabTo(tree))
        return false;
    QTest::keyClick(tree, Qt::Key_Home);
    for (int row = 0; row < 20 && tree->currentIndex().data().toString() != name; ++row)
        QTest::keyClick(tree, Qt::Key_Down);
    if (tree->currentIndex().data().toString() != name)
        return false;
    QTest::keyClick(tree, Qt::Key_Space);
    return true;
}

// Tab to the combo box, then its arrow keys until it shows the text.
bool chooseInCombo(QComboBox* box, const QString& text)
{
    if (!tabTo(box))
        return false;
    QTest::keyClick(box, Qt::Key_Home);
    for (int step = 0; step < box->count() && box->currentText() != text; ++step)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentText() == text;
}

// The project's implications.
QStringList implications(const KCtrlFile& document)
{
    QStringList found;
    for (const QString& name : document.getConstNames())
        if (document.getConstraintType(name) == KObjFile::Implication)
            found << name;
    return found;
}

class KeyboardSession : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window->getParams()->setLanguage("EN");
        window->getParams()->setRecentPrj(QStringList());
        for (const QString name : {"bass", "drums", "keys"})
            tracks << sineTrack(dir, name + ".wav");
        saved = QString::fromStdString(dir.file("by keys.tvprj"));
    }

    fixtures::TempDir dir;
    QStringList tracks;
    QString saved;
};

} // namespace

TEST_F(KeyboardSession, FromTheStartDialogToASavedProjectWithAGroupARuleAndAStoredMix)
{
    window->resize(1280, 860);
    window->show();
    ASSERT_TRUE(activate(window));

    QStringList boxes;
    QStringList failures;
    ScopedPromptHandler prompts([&](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        switch (request.kind) {
        case KPrompt::OpenFileNames:
            answer.texts = tracks;
            answer.ok = true;
            return answer;
        case KPrompt::SaveFileName:
            answer.text = saved;
            answer.ok = true;
            return answer;
        case KPrompt::Dialog:
            break;
        default:
            boxes << request.title + ": " + request.text;
            answer.button = QMessageBox::Ok;
            return answer;
        }
        QDialog* dialog = request.dialog;
        dialog->show();
        if (!activate(dialog)) {
            failures << QString("not active: ") + dialog->metaObject()->className();
            return answer;
        }
        if (qobject_cast<DlgOpenSonaric*>(dialog)) {
            // The first link, "New Tovra project", has the focus.
            if (QApplication::focusWidget() != dialog->findChild<QWidget*>("newProjectLink"))
                failures << "the start dialog's first link has no focus";
            press(Qt::Key_Return);
        } else if (auto* group = qobject_cast<DlgNewGroupUI*>(dialog)) {
            const Ui_Dialog& form = group->form();
            QTest::keyClicks(keyTarget(), "Rhythm");
            // Every available track: the list's rows from the first to the last, then "-->".
            if (!tabTo(form.trackList))
                failures << "track list not reached";
            press(Qt::Key_Home);
            press(Qt::Key_End, Qt::ShiftModifier);
            if (!tabTo(form.addTrackButton))
                failures << "--> not reached";
            press(Qt::Key_Space);
            if (!tabTo(form.maxSpinBox))
                failures << "maximum not reached";
            grabToScreens(dialog, "keyboard_group_dialog");
            press(Qt::Key_Return);
        } else if (auto* name = qobject_cast<DlgSingleInputUI*>(dialog)) {
            if (!tabTo(name->findChild<QLineEdit*>("lineEdit")))
                failures << "mix name not reached";
            QTest::keyClicks(keyTarget(), "Evening");
            press(Qt::Key_Return);
        } else {
            // The import's progress runs to its end.
            return KPrompt::Answer{dialog->exec(), true, {}, {}, 0.0};
        }
        answer.button = dialog->result();
        return answer;
    });

    // The start dialog, as every start without a project shows it.
    window->openStartDialog();
    ASSERT_NE(window->getTovraFile(), nullptr) << failures.join(" | ").toStdString();
    KCtrlFile* document = window->getTovraFile();
    TVRAction* commands = window->getActionManager();
    // The window manager gives the main window back its activation once the dialog is gone.
    ASSERT_TRUE(activate(window));

    // Project > Import, the three tracks.
    runFromMenu(window, 1, commands->getAction(12));
    ASSERT_TRUE(waitUntil([document] { return document->getTrackNames().size() == 3; }, 60000))
        << boxes.join(" | ").toStdString();

    // Project > Create group: the three tracks in "Rhythm".
    runFromMenu(window, 1, commands->getAction(16));
    ASSERT_TRUE(failures.isEmpty()) << failures.join(" | ").toStdString();
    ASSERT_EQ(document->getSubElt("Rhythm").size(), 3) << boxes.join(" | ").toStdString();

    // The constraints tab, its "Create an implication" button by Tab, "bass" implies "drums".
    ASSERT_TRUE(activate(window));
    press(Qt::Key_F2, Qt::ShiftModifier);
    QToolButton* imply = nullptr;
    for (QToolButton* button : window->findChildren<QToolButton*>())
        if (button->defaultAction() == commands->getAction(21) && button->isVisible())
            imply = button;
    ASSERT_NE(imply, nullptr);
    ASSERT_TRUE(tabTo(imply));
    press(Qt::Key_Space);
    auto* rule = window->findChild<DlgCreateConstt*>();
    ASSERT_TRUE(rule && rule->isVisible());
    ASSERT_TRUE(activate(rule));
    ASSERT_TRUE(chooseInCombo(rule->comboBox1, "bass"));
    ASSERT_TRUE(chooseInCombo(rule->comboBox2, "drums"));
    // Ok is the last of the dialog's chain: one Shift+Tab back from the first box.
    ASSERT_TRUE(tabTo(rule->comboBox1, true));
    ASSERT_TRUE(tabTo(rule->okButton, true));
    press(Qt::Key_Space);
    ASSERT_FALSE(rule->isVisible()) << boxes.join(" | ").toStdString();
    ASSERT_TRUE(activate(window));
    ASSERT_EQ(implications(*document).size(), 1);

    // Project > Create a Tovix named "Evening"; step 1: Space ticks "bass" in the tree.
    QSignalSpy mixCommand(commands->getAction(15), &QAction::triggered);
    runFromMenu(window, 1, commands->getAction(15));
    ASSERT_EQ(mixCommand.count(), 1);
    MixViewUI* editor = window->getMixView();
    ASSERT_EQ(editor->getEditedMix(), "Evening")
        << failures.join(" | ").toStdString() << boxes.join(" | ").toStdString() << " "
        << commands->getAction(15)->text().toStdString() << commands->getAction(15)->isEnabled();
    KCheckMixTV* tree = editor->getKCheckableTV();
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(tickByKeys(tree, "bass"));
    EXPECT_TRUE(document->getPlayedTracks().contains("bass"));
    EXPECT_TRUE(grabToScreens(editor, "keyboard_mix_step1"));
    // Next twice, then the save button.
    auto* next = editor->findChild<QPushButton*>("nextButton");
    for (int step = 1; step <= 2; ++step) {
        ASSERT_TRUE(tabTo(next));
        press(Qt::Key_Space);
        ASSERT_EQ(editor->currentStep(), step);
    }
    auto* store = editor->findChild<QPushButton*>("saveButton");
    ASSERT_TRUE(tabTo(store));
    press(Qt::Key_Space);
    EXPECT_FALSE(editor->hasUnsavedChanges());

    // Ctrl+S, the file named in the chooser.
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(window->projectIsSaved()) << boxes.join(" | ").toStdString();

    ZazuzoziZadiviDU::deleteInstance();
    window = ZazuzoziZadiviDU::getInstance();
    ASSERT_TRUE(window->openTovraProject(saved));
    KCtrlFile* reopened = window->getTovraFile();
    EXPECT_EQ(reopened->getSubElt("Rhythm").size(), 3);
    const QStringList rules = implications(*reopened);
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(reopened->getImplying(rules.first()), "bass");
    EXPECT_EQ(reopened->getMixNames(), QStringList{"Evening"});
    ASSERT_TRUE(reopened->setCurrentMix("Evening"));
    EXPECT_TRUE(reopened->getPlayedTracks().contains("bass"));
}

// The Tovix page's tool buttons (Create, Modify, Save, Delete) are reached by Tab, show that they
// have the focus and act on Space; the stored-mix commands are in the Project menu too. Each change
// to the project's mixes marks the project modified.
TEST_F(KeyboardSession, TovixButtonsTakeTheFocusAndTheirCommandsAreInTheProjectMenu)
{
    KCtrlFile source;
    ASSERT_TRUE(buildProject(source, dir));
    const QString file = QString::fromStdString(dir.file("mixes.tvprj"));
    ASSERT_TRUE(writeProjectFile(source, file));
    {
        PromptRecorder opening;
        ASSERT_TRUE(window->openTovraProject(file));
    }
    window->resize(1280, 860);
    window->show();
    ASSERT_TRUE(activate(window));
    press(Qt::Key_F4, Qt::ShiftModifier);
    ASSERT_EQ(window->currentTab(), 3);
    MixViewUI* editor = window->getMixView();
    KCtrlFile* document = window->getTovraFile();
    auto* bar = editor->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QList<QToolButton*> buttons; // Create, Modify, Save, Delete
    for (QAction* action : bar->actions())
        buttons << qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_EQ(buttons.size(), 4);
    QList<QImage> unfocused;
    for (QToolButton* button : buttons)
        unfocused << button->grab().toImage();

    QStringList names{"Dusk", "Dawn"};
    QStringList boxes;
    ScopedPromptHandler prompts([&](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        if (request.kind != KPrompt::Dialog) {
            boxes << request.title;
            answer.button = QMessageBox::Yes;
            return answer;
        }
        QDialog* dialog = request.dialog;
        dialog->show();
        if (activate(dialog) && tabTo(dialog->findChild<QLineEdit*>("lineEdit"))) {
            press(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(keyTarget(), names.takeFirst());
            press(Qt::Key_Return);
        }
        answer.button = dialog->result();
        return answer;
    });
    // Tab to the button, then Space; the button shows the focus it has.
    const auto pressButton = [&](int index, const char* picture) {
        ASSERT_TRUE(activate(window));
        ASSERT_TRUE(tabTo(buttons[index])) << index;
        EXPECT_NE(buttons[index]->grab().toImage(), unfocused[index]) << "no focus drawn on " << index;
        if (picture) {
            EXPECT_TRUE(grabToScreens(editor, picture));
        }
        press(Qt::Key_Space);
    };
    const QString saved = "mixes - Tovra Sonaric Free";
    const QString modified = "mixes* - Tovra Sonaric Free";

    ASSERT_NO_FATAL_FAILURE(pressButton(0, "keyboard_tovix_create_focus"));
    ASSERT_EQ(editor->getEditedMix(), "Dusk");
    KCheckMixTV* tree = editor->getKCheckableTV();
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(tickByKeys(tree, "bass"));
    ASSERT_EQ(document->getPlayedTracks(), QStringList{"bass"});
    ASSERT_NO_FATAL_FAILURE(pressButton(2, "keyboard_tovix_save_focus"));
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    ASSERT_TRUE(activate(window));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(window->windowTitle(), saved);

    // Modify: the stored mix renamed.
    ASSERT_NO_FATAL_FAILURE(pressButton(1, nullptr));
    EXPECT_EQ(document->getMixNames(), QStringList{"Dawn"});
    EXPECT_EQ(window->windowTitle(), modified);
    ASSERT_TRUE(activate(window));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(window->windowTitle(), saved);

    // Project > Save Tovix stores a pending tick, Project > Delete Tovix deletes after its question.
    TVRAction* commands = window->getActionManager();
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(tickByKeys(tree, "voice"));
    ASSERT_TRUE(editor->hasUnsavedChanges());
    ASSERT_NO_FATAL_FAILURE(runFromMenu(window, 1, commands->getAction(54)));
    EXPECT_FALSE(editor->hasUnsavedChanges());
    ASSERT_TRUE(document->setCurrentMix("Dawn"));
    EXPECT_EQ(document->getPlayedTracks(), QStringList({"bass", "voice"}));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(window->windowTitle(), saved);
    ASSERT_NO_FATAL_FAILURE(runFromMenu(window, 1, commands->getAction(55)));
    EXPECT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(document->getMixNames().isEmpty());
    EXPECT_EQ(window->windowTitle(), modified);
}
