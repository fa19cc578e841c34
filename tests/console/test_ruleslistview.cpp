/*
 * Tests the rules list view over a project document whose fixture holds three sine tracks and two
 * rule groups, stored with the "__UnusefullGrp__" prefix that the table drops for display. Answers
 * replaces the KPrompt handler for its lifetime, so each dialog, warning and question the view
 * raises is answered from the queued data and recorded in order. A test fills Answers before
 * triggering a view slot or action. Signal spies then check the rule names the view emits, and the
 * table's columns and selection show how it refreshes after each change.
 */
#include "RulesListView.h"

#include "DlgInputUI.h"
#include "KCtrlFile.h"
#include "KPrompt.h"

#include "ConsoleTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

namespace {

// Answers the view's dialogs in turn: each new-rule dialog takes the next name and description
// (or is cancelled when the list runs out), each message box the given button.
class Answers
{
public:
    // Each entry is a name then a description, taken from the front by each new-rule dialog, so
    // every entry needs at least two strings; once the list is empty the next dialog is rejected.
    QList<QStringList> rules;
    // Returned to every Question request; Yes by default, so a delete goes ahead unless a test
    // sets No first.
    QMessageBox::StandardButton question = QMessageBox::Yes;
    QStringList asked; // "dialog", "warning" or "question", in order

    Answers()
    {
        // The previous handler is kept and put back by the destructor, so an Answers must be
        // created before the view prompts and live until it is done.
        m_previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            KPrompt::Answer answer;
            if (request.kind == KPrompt::Dialog) {
                asked << "dialog";
                auto* dialog = qobject_cast<DlgInputUI*>(request.dialog);
                EXPECT_NE(nullptr, dialog);
                if (dialog) {
                    // Expected texts are the untranslated French ones, since these tests install
                    // no translator.
                    EXPECT_EQ(QString::fromUtf8("Nouvelle règle"), dialog->windowTitle());
                }
                // A rejected dialog is how the view sees a cancel: the second newRule_slot call
                // below stops after one "dialog" and creates nothing.
                if (!dialog || rules.isEmpty()) {
                    answer.button = QDialog::Rejected;
                    return answer;
                }
                const QStringList texts = rules.takeFirst();
                dialog->setTexts(texts[0], texts[1]);
                answer.button = QDialog::Accepted;
            } else if (request.kind == KPrompt::Warning) {
                asked << "warning";
                EXPECT_EQ(QString::fromUtf8("Veuillez saisir un nom de règle valide et non utilisé"),
                          request.text);
                // The view shows this warning for each name it refuses, then opens the dialog
                // again.
                answer.button = QMessageBox::Ok;
            } else if (request.kind == KPrompt::Question) {
                asked << "question";
                // The view must make No the default button of its delete question, so pressing
                // Enter keeps the rule.
                EXPECT_EQ(QMessageBox::No, request.defaultButton);
                answer.button = question;
            }
            // A request of any other kind gets a default-built Answer.
            return answer;
        });
    }
    ~Answers() { KPrompt::setHandler(m_previous); }

private:
    KPrompt::Handler m_previous;
};

// Zeta is created before Alpha, so the table's order Alpha, Zeta shows that it sorts by name
// rather than keeping creation order.
struct RulesProject : ::testing::Test {
    fixtures::TempDir dir;
    KCtrlFile doc;
    QStringList tracks;
    void SetUp() override
    {
        tracks = addSineTracks(doc, dir, {"kick", "snare", "bass"});
        ASSERT_EQ(3, tracks.size());
        ASSERT_FALSE(doc.createRuleGroup("__UnusefullGrp__Zeta", {tracks[2]}, "low end").isEmpty());
        ASSERT_FALSE(
            doc.createRuleGroup("__UnusefullGrp__Alpha", {tracks[0], tracks[1]}, "drums").isEmpty());
    }
    // Reads the texts of column c from top to bottom; every row must have an item in that column.
    QStringList column(const QTableWidget* table, int c)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, c)->text();
        return texts;
    }
};

} // namespace

// A view built in a 60 by 40 page must still give each of the three header sections at least its
// size hint.
TEST_F(RulesProject, ColumnTitlesStayReadableInAPanelBuiltSmall)
{
    QWidget page;
    page.resize(60, 40);
    RulesListView view(&doc, &page);
    const QHeaderView* header = view.table()->horizontalHeader();
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
}

TEST_F(RulesProject, ListsRulesByNameWithMembersAndDescriptions)
{
    RulesListView view(&doc);
    view.resize(600, 240);
    const QTableWidget* table = view.table();
    EXPECT_EQ("RulesListViewClass", view.objectName());
    // Names lose the prefix, and each member is followed by two spaces, including the last.
    EXPECT_EQ(QStringList({"Alpha", "Zeta"}), column(table, 0));
    EXPECT_EQ(QStringList({tracks[0] + "  " + tracks[1] + "  ", tracks[2] + "  "}),
              column(table, 1));
    EXPECT_EQ(QStringList({"drums", "low end"}), column(table, 2));
    EXPECT_EQ(QStringList({"__UnusefullGrp__Alpha", "__UnusefullGrp__Zeta"}), view.groupNames());
    ASSERT_EQ(4, view.toolBar()->actions().size());
    EXPECT_EQ(QString("Supprimer "), view.deleteAction()->text());
    grabScreen(view, "ruleslist");

    // Both a null document and an empty one leave no rows and no group names.
    view.setKCtrlFile(nullptr);
    EXPECT_EQ(0, table->rowCount());
    KCtrlFile empty;
    view.setKCtrlFile(&empty);
    EXPECT_EQ(0, table->rowCount());
    EXPECT_TRUE(view.groupNames().isEmpty());
}

TEST_F(RulesProject, NewRuleAsksAgainUntilTheNameIsUsableOrTheUserCancels)
{
    RulesListView view(&doc);
    QSignalSpy created(&view, &RulesListView::newRule);
    QSignalSpy checked(&view, &RulesListView::checkSaveForModidf);
    Answers answers;
    // Traced: "Alpha" is taken, "" is empty and "a|b" is refused, each giving a warning and a new
    // dialog; "  Mid " is trimmed to Mid and accepted, which gives the seven entries checked
    // below.
    answers.rules = {{"Alpha", "taken"}, {"", "empty"}, {"a|b", "bar"}, {"  Mid ", "middle"}};
    view.newRule_slot();
    EXPECT_EQ(QStringList({"dialog", "warning", "dialog", "warning", "dialog", "warning", "dialog"}),
              answers.asked);
    ASSERT_EQ(1, created.count());
    // The emitted name carries the prefix and the description comes unchanged.
    EXPECT_EQ("__UnusefullGrp__Mid", created[0][0].toString());
    EXPECT_EQ("middle", created[0][1].toString());
    EXPECT_EQ(1, checked.count());
    const QTableWidget* table = view.table();
    ASSERT_EQ(3, table->rowCount());
    // The new rule's row is placed at index 2 and made current, although Mid sorts between Alpha
    // and Zeta.
    EXPECT_EQ(2, table->currentRow());
    EXPECT_EQ("Mid", table->item(2, 0)->text());
    EXPECT_EQ("middle", table->item(2, 2)->text());

    // Cancelled: nothing is created.
    answers.asked.clear();
    view.newRule_slot();
    EXPECT_EQ(QStringList({"dialog"}), answers.asked);
    EXPECT_EQ(1, created.count());
}

TEST_F(RulesProject, DroppedElementsMakeARuleAndAreSelected)
{
    RulesListView view(&doc);
    QSignalSpy created(&view, &RulesListView::newRule);
    QSignalSpy select(&view, &RulesListView::needsSelectItem);
    Answers answers;
    answers.rules = {{"Beat", ""}};
    // The overload taking dropped element names makes the rule with those members and asks for
    // them to be selected.
    view.newRule_slot(QStringList{tracks[0], tracks[1]});
    ASSERT_EQ(1, created.count());
    ASSERT_EQ(1, select.count());
    EXPECT_EQ(QStringList({tracks[0], tracks[1]}), select[0][0].toStringList());
    EXPECT_EQ(tracks[0] + "  " + tracks[1] + "  ", view.table()->item(2, 1)->text());
}

namespace {

// The names in the rows the table shows selected.
QStringList selectedNames(const QTableWidget* table)
{
    QStringList names;
    for (const QTableWidgetItem* item : table->selectedItems())
        if (item->column() == 0)
            names << item->text();
    return names;
}

} // namespace

TEST_F(RulesProject, OpenAndDeleteActOnTheRuleOfTheRowEvenAfterResorting)
{
    RulesListView view(&doc);
    QTableWidget* table = view.table();
    QSignalSpy switched(&view, &RulesListView::switchRule);
    QSignalSpy removed(&view, &RulesListView::removeRule);
    // After a descending sort Zeta is row 0, so the actions must find the rule through the row's
    // item, not its position in the group list.
    table->sortItems(0, Qt::DescendingOrder); // a header click: Zeta first
    table->setCurrentCell(0, 0);
    view.modifyAction()->trigger();
    ASSERT_EQ(1, switched.count());
    EXPECT_EQ("__UnusefullGrp__Zeta", switched[0][0].toString());
    // The opened rule's row stays selected once the list is refreshed.
    const auto selectedRules = [&] { return selectedNames(table); };
    EXPECT_EQ(QStringList{"Zeta"}, selectedRules());

    Answers answers;
    answers.question = QMessageBox::No;
    // Answering No removes nothing and keeps both rows.
    view.deleteAction()->trigger();
    EXPECT_EQ(QStringList({"question"}), answers.asked);
    EXPECT_EQ(0, removed.count());
    EXPECT_EQ(2, table->rowCount());

    answers.question = QMessageBox::Yes;
    view.deleteAction()->trigger();
    ASSERT_EQ(1, removed.count());
    EXPECT_EQ("__UnusefullGrp__Zeta", removed[0][0].toString());
    EXPECT_EQ(QStringList({"Alpha"}), column(table, 0));
    EXPECT_EQ(QStringList({"__UnusefullGrp__Alpha"}), view.groupNames());
    // After Zeta is deleted, the remaining row becomes current.
    EXPECT_EQ(0, table->currentRow());
}

TEST_F(RulesProject, DoubleClickOpensSaveRefreshesAndCreateRunsTheEditorsCommand)
{
    RulesListView view(&doc);
    QSignalSpy switched(&view, &RulesListView::switchRule);
    QSignalSpy saved(&view, &RulesListView::saveRule);
    view.show();
    QTableWidget* table = view.table();
    // In the default ascending order, row 1 is Zeta.
    const QRect cell = table->visualItemRect(table->item(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(1, switched.count());
    EXPECT_EQ("__UnusefullGrp__Zeta", switched[0][0].toString());
    // The opened rule's row stays selected once the list is refreshed.
    const auto selectedRules = [&] { return selectedNames(table); };
    EXPECT_EQ(QStringList{"Zeta"}, selectedRules());

    // Mu is added to the document behind the view's back; saving refreshes the list to show it and
    // keeps Zeta selected.
    ASSERT_FALSE(doc.createRuleGroup("__UnusefullGrp__Mu", {tracks[0]}, "").isEmpty());
    view.saveAction()->trigger();
    EXPECT_EQ(1, saved.count());
    EXPECT_EQ(QStringList({"Alpha", "Mu", "Zeta"}), column(table, 0));
    EXPECT_EQ(QStringList{"Zeta"}, selectedRules());

    QAction command(nullptr);
    QSignalSpy ran(&command, &QAction::triggered);
    // The create action only forwards to the command given here.
    view.setCreateRuleAction(&command);
    view.createAction()->trigger();
    EXPECT_EQ(1, ran.count());
}

TEST(RulesListViewCatalogue, EnglishCatalogueTranslatesTheView)
{
    QTranslator english;
    // The translator is removed right after the view is built, so the texts checked below must be
    // set during construction.
    ASSERT_TRUE(english.load(":/TovraTr/consoletools_en.qm"));
    QCoreApplication::installTranslator(&english);
    RulesListView view(nullptr);
    QCoreApplication::removeTranslator(&english);
    const QTableWidget* table = view.table();
    EXPECT_EQ("Rule name", table->horizontalHeaderItem(0)->text());
    EXPECT_EQ("Stem track(s) associated to rule", table->horizontalHeaderItem(1)->text());
    EXPECT_EQ("Description (optional)", table->horizontalHeaderItem(2)->text());
    EXPECT_EQ("Delete rule", view.deleteAction()->text());
}

// A cell whose text is far longer than it shows (a rule of thousands of members) looks exactly
// as a plain item delegate draws the whole text: the same lines, cut and elided at the same
// place, whatever the cell's width and height.
TEST_F(RulesProject, ALongMemberListLooksAsTheWholeTextDrawn)
{
    RulesListView view(&doc);
    view.resize(900, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTableWidget* table = view.table();
    QString members;
    // Each member is 12 characters ("n5000_", four digits, two spaces), so the cell holds 36000
    // characters.
    for (int i = 0; i < 3000; ++i)
        members += QStringLiteral("n5000_%1  ").arg(i, 4, 10, QLatin1Char('0'));
    table->item(0, 1)->setText(members);
    const struct
    {
        int width;
        int height;
    } cells[] = {{12, 20}, {60, 20}, {240, 20}, {240, 64}, {700, 20}, {700, 90}};
    QStyledItemDelegate plain;
    QAbstractItemDelegate* own = table->itemDelegate();
    for (const auto& cell : cells) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(cell.width).arg(cell.height).toStdString());
        table->setColumnWidth(1, cell.width);
        table->setRowHeight(0, cell.height);
        QApplication::processEvents();
        // Each cell size is grabbed once with the view's own delegate and once with a plain one;
        // the pixels must match exactly.
        table->setItemDelegate(own);
        const QImage drawn = table->viewport()->grab().toImage();
        table->setItemDelegate(&plain);
        const QImage whole = table->viewport()->grab().toImage();
        EXPECT_EQ(drawn, whole);
    }
    table->setItemDelegate(own);
}

// The mixing rule's tool buttons take Tab's focus as other buttons do (Tab leaves the table,
// whose rows the arrows walk), and Space on "Create..." runs its command.
TEST_F(RulesProject, ToolButtonsTakeTheKeyboardFocus)
{
    RulesListView view(&doc);
    view.resize(600, 240);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QToolButton* create = nullptr;
    // The first toolbar button is the one the test goes on to press; every button must accept Tab
    // focus.
    for (QAction* action : view.toolBar()->actions()) {
        auto* button = qobject_cast<QToolButton*>(view.toolBar()->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << action->text().toStdString();
        if (!create)
            create = button;
    }
    view.table()->setFocus(Qt::TabFocusReason);
    // Tab is pressed at most ten times to leave the table and reach the first button.
    for (int tab = 0; tab < 10 && QApplication::focusWidget() != create; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), create);
    QSignalSpy triggered(create->defaultAction(), &QAction::triggered);
    // Space on the focused button must trigger its default action once.
    QTest::keyClick(create, Qt::Key_Space);
    EXPECT_EQ(1, triggered.count());
}
