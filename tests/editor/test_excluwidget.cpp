// The constraints page and its dialog in the main window: the tables mirror the document's
// implications and exclusions, follow its renamings and removals, and the dialog creates,
// refuses and edits rules.
#include "DlgCreateConstt.h"
#include "ExcluWidget.h"
#include "MainWindowFixture.h"
#include "ProjectFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

using Kind = KObjFile::EConst;

// Each row of a table as "element 1 > element 2 : description".
QStringList rows(ExcluWidget* page, Kind kind)
{
    QStringList shown;
    QTableWidget* table = page->table(kind);
    // Reads the first three columns of every row in table order, so comparing with a QStringList
    // checks the order of the rules as well as their text.
    for (int row = 0; row < table->rowCount(); ++row)
        shown << table->item(row, 0)->text() + " > " + table->item(row, 1)->text() + " : "
                     + table->item(row, 2)->text();
    return shown;
}

// Each test starts from a new project built into its own temporary directory, with the constraints
// page already filled from that document.
class ConstraintPage : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A failed ASSERT in SetUp stops the test before its body runs, so no test reaches a
        // document that was not created or built.
        ASSERT_TRUE(window->newProject(false));
        doc = window->getTovraFile();
        // The tests rely on what buildProject puts in the document: elements voice, keys, bass and
        // drums, a group Rhythm holding bass, the implication keys > voice "keys need voice" and
        // the exclusion bass > drums "one at a time".
        ASSERT_TRUE(buildProject(*doc, dir));
        page = window->getExcluWidget();
        ASSERT_NE(page, nullptr);
        // Later tests call initUI again only after changing the document directly; renamings and
        // removals must reach the tables without it.
        page->initUI(doc);
    }

    // The row of the rule becomes the current one of its table.
    void select(Kind kind, int row) { page->table(kind)->setCurrentCell(row, 0); }

    // Every rule shown stands for a rule of the document with those elements.
    void expectRowsMatchTheDocument()
    {
        // A failed ASSERT inside this helper returns only from the helper, so the calling test
        // carries on after it.
        for (Kind kind : {KObjFile::Implication, KObjFile::Exclusion}) {
            const QStringList names = page->ruleNames(kind);
            ASSERT_EQ(names.size(), page->table(kind)->rowCount());
            for (int row = 0; row < names.size(); ++row) {
                const QString& rule = names.at(row);
                EXPECT_EQ(doc->getConstraintType(rule), kind) << rule.toStdString();
                // The first column holds the implying element for an implication, and the first
                // sub-element for an exclusion; value(0) avoids indexing past the end of an empty
                // list.
                const QString first = kind == KObjFile::Implication ? doc->getImplying(rule)
                                                                    : doc->getSubElt(rule).value(0);
                EXPECT_EQ(page->table(kind)->item(row, 0)->text(), first);
            }
        }
    }

    // doc and page are plain pointers read from the window in SetUp; the fixture does not delete
    // them.
    fixtures::TempDir dir;
    KCtrlFile* doc = nullptr;
    ExcluWidget* page = nullptr;
};

TEST_F(ConstraintPage, ShowsEachRuleOfTheDocumentOnceInItsTable)
{
    EXPECT_EQ(rows(page, KObjFile::Implication), QStringList({"keys > voice : keys need voice"}));
    EXPECT_EQ(rows(page, KObjFile::Exclusion), QStringList({"bass > drums : one at a time"}));
    expectRowsMatchTheDocument();
    // Selecting a row of one table makes the window report that rule as selected for its own kind
    // only, as the next two checks show.
    select(KObjFile::Exclusion, 0);
    EXPECT_EQ(page->getCurrentDescription(KObjFile::Exclusion), "one at a time");
    EXPECT_EQ(window->selectedConstraint(KObjFile::Exclusion), page->ruleNames(KObjFile::Exclusion).at(0));
    EXPECT_TRUE(window->selectedConstraint(KObjFile::Implication).isEmpty());
    // Showing the window at a set size lays out the header sections, so their sizes can be
    // compared with their hints.
    window->resize(900, 400);
    window->setCurrentTab(1);
    window->show();
    // Each column's title shows whole, however small the column's share of the table.
    for (QTableWidget* table : {page->table(KObjFile::Implication), page->table(KObjFile::Exclusion)})
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(table->horizontalHeader()->sectionSize(c),
                      table->horizontalHeader()->sectionSizeHint(c)) << c;
    // The screenshot must succeed for the test to pass.
    EXPECT_TRUE(grabToScreens(page, "editor_constraints_page"));
}

TEST_F(ConstraintPage, FollowsRenamingsGroupExitsAndRemovals)
{
    // This second exclusion gives bass two exclusions, and voice then appears in both tables; the
    // page is reloaded because the rule was created straight in the document.
    ASSERT_FALSE(doc->createExclu({"voice", "bass"}, "voice is not bass").isEmpty());
    page->initUI(doc);
    // Renaming updates the element columns in both tables without another initUI, while the
    // descriptions keep the words as typed.
    ASSERT_TRUE(doc->renameElt("voice", "vocals"));
    EXPECT_EQ(rows(page, KObjFile::Implication), QStringList({"keys > vocals : keys need voice"}));
    EXPECT_TRUE(rows(page, KObjFile::Exclusion).contains("vocals > bass : voice is not bass"));

    // Leaving a group keeps the element's rules.
    PromptRecorder prompts(QMessageBox::Ignore);
    ASSERT_TRUE(doc->removeEltFromGroup("Rhythm", "bass"));
    // Both exclusions of bass still stand after it leaves Rhythm.
    EXPECT_EQ(rows(page, KObjFile::Exclusion).size(), 2);

    // Removing it takes both of its exclusions; the implication stays with its rule name.
    const QString implication = page->ruleNames(KObjFile::Implication).at(0);
    ASSERT_TRUE(doc->removeElement("bass"));
    // Both exclusions named bass, so the exclusion table is left empty.
    EXPECT_TRUE(rows(page, KObjFile::Exclusion).isEmpty());
    EXPECT_EQ(page->ruleNames(KObjFile::Implication), QStringList({implication}));
    expectRowsMatchTheDocument();
}

TEST_F(ConstraintPage, ARuleWithTooFewMembersIsNotShown)
{
    const QString rule = page->ruleNames(KObjFile::Exclusion).at(0);
    // The qualified call runs KObjFile's version rather than any KCtrlFile override; it treats the
    // rule as a group and takes drums out, leaving the exclusion with one member.
    ASSERT_TRUE(doc->KObjFile::removeEltFromGroup(rule, "drums"));
    page->initUI(doc);
    EXPECT_TRUE(rows(page, KObjFile::Exclusion).isEmpty());
    EXPECT_EQ(rows(page, KObjFile::Implication).size(), 1);
}

TEST_F(ConstraintPage, DialogRefusesOneElementTwiceAndAddsAReciprocal)
{
    // With no answer given, the recorder only collects the prompts the dialog shows.
    PromptRecorder prompts;
    DlgCreateConstt same(KObjFile::Exclusion, window, window);
    same.show();
    same.comboBox1->setCurrentText("bass");
    same.comboBox2->setCurrentText("bass");
    QTest::mouseClick(same.okButton, Qt::LeftButton);
    // A result of 0 means the dialog was not accepted after the refusal.
    EXPECT_EQ(same.result(), 0);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, "Invalid element(s)");
    EXPECT_EQ(rows(page, KObjFile::Exclusion).size(), 1);

    DlgCreateConstt both(KObjFile::Implication, window, window);
    EXPECT_EQ(both.windowTitle(), "Create implication");
    both.show();
    EXPECT_TRUE(grabToScreens(&both, "editor_constraint_dialog"));
    both.comboBox1->setCurrentText("bass");
    both.comboBox2->setCurrentText("keys");
    both.textEdit->setPlainText("together");
    // The checked box adds the reciprocal rule as well, so two rows with the same description
    // follow the existing implication.
    both.checkBox->setChecked(true);
    QTest::mouseClick(both.okButton, Qt::LeftButton);
    EXPECT_EQ(both.result(), 1);
    EXPECT_EQ(rows(page, KObjFile::Implication),
              QStringList({"keys > voice : keys need voice", "bass > keys : together", "keys > bass : together"}));
    expectRowsMatchTheDocument();
}

// A group named with 204 characters keeps both rule dialogs inside a 1024-pixel screen: the boxes
// end the name with an ellipsis and hold it whole in their tooltips.
TEST_F(ConstraintPage, LongNamesKeepTheRuleDialogsNarrow)
{
    // "Strings and brass " has 18 characters; 12 repeats make 216, cut to 204 by left().
    const QString longName = QString("Strings and brass ").repeated(12).left(204);
    // Putting voice in the new group makes the long name one of the choices in both combo boxes.
    ASSERT_TRUE(doc->createGroupWithRemovingElements(longName, {"voice"}, 0, 1));
    for (const Kind kind : {KObjFile::Implication, KObjFile::Exclusion}) {
        DlgCreateConstt dialog(kind, window, window);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.comboBox1->setCurrentText(longName);
        // Processing events lets the layout react to the new current text before the sizes are
        // measured.
        QApplication::processEvents();
        EXPECT_LE(dialog.frameGeometry().width(), 1024) << int(kind);
        EXPECT_LE(dialog.minimumSizeHint().width(), 1024) << int(kind);
        EXPECT_TRUE(dialog.okButton->isVisible());
        // The ok button's bottom-right corner, mapped into dialog coordinates, must not lie past
        // the dialog's right edge.
        EXPECT_LE(dialog.okButton->mapTo(&dialog, dialog.okButton->rect().bottomRight()).x(), dialog.width());
        EXPECT_EQ(dialog.comboBox1->toolTip(), longName);
        const int at = dialog.comboBox2->findText(longName);
        ASSERT_GE(at, 0);
        EXPECT_EQ(dialog.comboBox2->itemData(at, Qt::ToolTipRole).toString(), longName);
        EXPECT_TRUE(grabToScreens(&dialog, kind == KObjFile::Implication ? "editor_constraint_dialog_long_name"
                                                                          : "editor_exclusion_dialog_long_name"));
    }
}

// A rule refused by the dialog or by the document, or aborted by the author, leaves the dialog
// open with the elements and the description typed; the author is told once.
TEST_F(ConstraintPage, ARefusedOrAbortedRuleKeepsTheDialogOpenWithWhatWasTyped)
{
    // Each case gives the rule's two elements, the button returned to every prompt, and the
    // prompts the author must be told, in order.
    const struct {
        const char* why;
        Kind kind;
        const char *first, *second;
        int answer; // to the document's warning
        QStringList told;
    } cases[] = {
        {"implication of an element to itself", KObjFile::Implication, "voice", "voice",
         QMessageBox::Ok, {"Invalid element(s)"}},
        // keys needs voice: excluding them silences keys, which the document asks about.
        {"exclusion aborted at the warning", KObjFile::Exclusion, "keys", "voice",
         QMessageBox::Abort, {"WARNING"}},
    };
    // Each case installs its own handler, scoped to one loop pass, so the prompts of one case
    // never reach the other's list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QStringList told;
        // The handler captures this by reference, so changing it below changes the answer to later
        // prompts of the same pass.
        int warningAnswer = c.answer;
        ScopedPromptHandler answers([&](const KPrompt::Request& request) {
            // Warnings are recorded as "WARNING" rather than by their text, so the expected lists
            // do not depend on the wording.
            told << (request.kind == KPrompt::Warning ? QString("WARNING") : request.text);
            KPrompt::Answer answer;
            answer.button = warningAnswer;
            return answer;
        });
        // The project text and the rows are taken first, to prove that a refused rule changes
        // neither.
        const QString before = projectText(*doc);
        const QStringList shown = rows(page, c.kind);
        DlgCreateConstt dialog(c.kind, window, window);
        dialog.show();
        dialog.comboBox1->setCurrentText(c.first);
        dialog.comboBox2->setCurrentText(c.second);
        // keyClicks types the description the way a user would, through key events on the text
        // edit.
        QTest::keyClicks(dialog.textEdit, "typed with care");
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        EXPECT_EQ(told, c.told);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.textEdit->toPlainText(), "typed with care");
        EXPECT_EQ(dialog.comboBox1->currentText(), c.first);
        EXPECT_EQ(dialog.comboBox2->currentText(), c.second);
        EXPECT_EQ(projectText(*doc), before);
        EXPECT_EQ(rows(page, c.kind), shown);

        // Mended (or the warning let through), the same dialog makes the rule.
        warningAnswer = QMessageBox::Ignore;
        // In the first case bass ends the self-implication; in the second it makes keys > bass,
        // and any warning is now answered Ignore.
        dialog.comboBox2->setCurrentText("bass");
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(rows(page, c.kind).contains(QString(c.first) + " > bass : typed with care"));
    }
}

TEST_F(ConstraintPage, EditingAnExclusionReplacesItsRule)
{
    const QString old = page->ruleNames(KObjFile::Exclusion).at(0);
    select(KObjFile::Exclusion, 0);
    // The handler runs when the edit dialog is shown through the prompt layer: it checks that the
    // selected rule filled the dialog, swaps drums for voice, accepts, and returns the dialog's
    // result as the answer.
    const KPrompt::Handler previous = KPrompt::setHandler([](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        if (auto* dialog = qobject_cast<DlgCreateConstt*>(request.dialog)) {
            EXPECT_EQ(dialog->comboBox1->currentText(), "bass");
            EXPECT_EQ(dialog->comboBox2->currentText(), "drums");
            EXPECT_EQ(dialog->textEdit->toPlainText(), "one at a time");
            dialog->comboBox2->setCurrentText("voice");
            dialog->okAction();
            answer.button = dialog->result();
        }
        return answer;
    });
    EXPECT_TRUE(window->openConstraintDialog(KObjFile::Exclusion, old));
    // The previous handler is restored even when the checks inside failed, because a failed EXPECT
    // does not return.
    KPrompt::setHandler(previous);
    // The edited rule is a new rule: the old name no longer exists in the document.
    EXPECT_FALSE(doc->isElement(old));
    EXPECT_EQ(rows(page, KObjFile::Exclusion), QStringList({"bass > voice : one at a time"}));
    expectRowsMatchTheDocument();
}

TEST_F(ConstraintPage, DeleteKeyAsksThenRemovesTheCurrentRule)
{
    const QString rule = page->ruleNames(KObjFile::Exclusion).at(0);
    select(KObjFile::Exclusion, 0);
    // The window must be shown and active for the table to really hold focus and receive the key.
    window->show();
    QApplication::setActiveWindow(window);
    page->table(KObjFile::Exclusion)->setFocus();
    ASSERT_TRUE(page->table(KObjFile::Exclusion)->hasFocus());
    {
        // The block ends the No recorder before the Yes recorder is made, so the two never answer
        // the same prompt.
        PromptRecorder no(QMessageBox::No);
        QTest::keyClick(page->table(KObjFile::Exclusion), Qt::Key_Delete);
        ASSERT_EQ(no.asked.size(), 1);
        EXPECT_EQ(no.asked[0].title, "Delete exclusion");
        // Answering No keeps the rule in the document.
        EXPECT_TRUE(doc->isElement(rule));
    }
    PromptRecorder yes(QMessageBox::Yes);
    QTest::keyClick(page->table(KObjFile::Exclusion), Qt::Key_Delete);
    EXPECT_FALSE(doc->isElement(rule));
    EXPECT_TRUE(rows(page, KObjFile::Exclusion).isEmpty());
    EXPECT_EQ(rows(page, KObjFile::Implication).size(), 1);
}

} // namespace

// The rule commands' tool buttons take Tab's focus as other buttons do (Tab leaves the rule
// tables, whose rows the arrows walk), and Space on one runs its command.
TEST_F(ConstraintPage, TheRuleToolButtonsTakeTheKeyboardFocus)
{
    window->resize(1280, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The constraints tab, by its shortcut.
    QTest::keyClick(window, Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(page->isVisible());
    QList<QToolButton*> buttons;
    // Only tool buttons that carry a default action are counted; six of them are expected on the
    // page.
    for (QToolButton* button : page->findChildren<QToolButton*>())
        if (button->defaultAction())
            buttons << button;
    ASSERT_EQ(buttons.size(), 6);
    QToolButton* imply = nullptr;
    for (QToolButton* button : buttons) {
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->text().toStdString();
        // imply is the button whose default action is action 21 of actions.
        if (button->defaultAction() == actions->getAction(21))
            imply = button;
    }
    ASSERT_NE(imply, nullptr);
    // Tab from the tab strip walks the page, the tables included, to the button.
    QStringList walked;
    // At most 60 Tab presses are made, so a focus cycle that never reaches the button still ends;
    // the class names walked make up the failure message.
    for (int tab = 0; tab < 60 && QApplication::focusWidget() != imply; ++tab) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        walked << focused->metaObject()->className();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), imply) << walked.join(" ").toStdString();
    QStringList asked;
    // Any prompt raised instead of the dialog gets the default answer and has its title recorded
    // for the failure message.
    ScopedPromptHandler answers([&](const KPrompt::Request& request) {
        asked << request.title;
        return KPrompt::Answer();
    });
    QTest::keyClick(imply, Qt::Key_Space);
    // The dialog is looked up as a child of the window.
    auto* dialog = window->findChild<DlgCreateConstt*>();
    EXPECT_TRUE(dialog && dialog->isVisible()) << asked.join(" | ").toStdString();
    // Deleting a null pointer does nothing, so this line holds even when no dialog was found.
    delete dialog;
}
