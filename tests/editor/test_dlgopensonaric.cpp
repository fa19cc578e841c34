// The start dialog: its rows of recent projects, and each link ending the dialog before its
// command runs, including the commands that show a start dialog again.
#include "DlgOpenSonaric.h"
#include "KUrlLabel.h"
#include "MainWindowFixture.h"
#include "UrlCatcher.h"
#include "ProjectFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {
// Answers the start dialogs in turn: each click names the link to press ("" closes the dialog
// with its close button); message boxes are recorded.
class StartPrompts
{
public:
    // Each start dialog the program asks for takes the next entry of `clicks`; once the script
    // runs out, every further start dialog is closed without a link.
    explicit StartPrompts(QStringList clicks) : script(std::move(clicks))
    {
        // Replaces the program's handler until the destructor puts `previous` back. When two
        // instances live at once, the later one answers, and destroying them in reverse order
        // restores each handler in turn.
        previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            KPrompt::Answer answer;
            auto* dialog = qobject_cast<DlgOpenSonaric*>(request.dialog);
            // Any request that is not a start dialog, such as a failure box, is recorded by title
            // only and gets a default answer.
            if (!dialog) {
                boxes << request.title;
                return answer;
            }
            ++shown;
            // While its request is being answered, the dialog must be the one `current()` reports.
            EXPECT_EQ(DlgOpenSonaric::current(), dialog);
            // `open()` shows the dialog without a nested event loop, so the handler can click and
            // read the result before it returns.
            dialog->QDialog::open();
            if (!screen.isEmpty())
                grabToScreens(dialog, screen);
            // An exhausted script gives an empty click, which matches no link text, so the dialog
            // is closed.
            const QString click = script.isEmpty() ? QString() : script.takeFirst();
            KUrlLabel* link = nullptr;
            // If several labels carry the same text, the last one found is pressed.
            for (KUrlLabel* label : dialog->findChildren<KUrlLabel*>())
                if (label->text() == click)
                    link = label;
            if (link)
                QTest::mouseClick(link, Qt::LeftButton);
            else
                dialog->close();
            // Pressing a link or closing must hide the dialog at once, before its command runs.
            EXPECT_TRUE(dialog->isHidden());
            // The dialog's own result is handed back as the answer, so the caller sees what the
            // click chose.
            answer.button = dialog->result();
            return answer;
        });
    }
    ~StartPrompts() { KPrompt::setHandler(previous); }

    QStringList script;
    QStringList boxes;
    int shown = 0;
    QString screen;

private:
    KPrompt::Handler previous;
};

class StartDialogTest : public MainWindowTest
{
protected:
    // English makes the link texts match the scripted clicks, and an empty recent list keeps
    // earlier tests' projects out of the grid.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window->getParams()->setLanguage("EN");
        window->getParams()->setRecentPrj(QStringList());
    }
    // The texts and tool tips of the recent-projects grid, row by row.
    static QStringList gridRows(QGridLayout* grid, bool tips)
    {
        // Only widgets in column 1 are read, and rows whose item is missing or not a label are
        // skipped.
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 1))
                if (auto* label = qobject_cast<QLabel*>(item->widget()))
                    rows << (tips ? label->toolTip() : label->text());
        return rows;
    }
    fixtures::TempDir dir;
};
} // namespace

TEST_F(StartDialogTest, RecentProjectsAreListedNewestFirstAboveOpen)
{
    // With a count of 6, `i` runs from 6 down to 1, giving names "song 6" … "song 1" and a flat
    // list of name, path pairs. The grid must show them in that order.
    for (int count : {0, 6}) {
        QStringList recent, names, paths;
        for (int i = count; i > 0; --i) {
            names << QString("song %1").arg(i);
            paths << QString("/music/song%1.tvprj").arg(i);
            recent << names.last() << paths.last();
        }
        window->getParams()->setRecentPrj(recent);
        QStringList rows, tips;
        bool background = false;
        // Captures the grid as the dialog is built, then returns a default answer without pressing
        // anything.
        const KPrompt::Handler previous = KPrompt::setHandler([&](const KPrompt::Request& request) {
            auto* dialog = qobject_cast<DlgOpenSonaric*>(request.dialog);
            if (dialog) {
                rows = gridRows(dialog->recentGrid(), false);
                tips = gridRows(dialog->recentGrid(), true);
                // The dialog's window brush must carry a 584×518 background texture.
                background = dialog->palette().brush(QPalette::Window).texture().size() == QSize(584, 518);
                EXPECT_EQ(dialog->windowTitle(), window->getParams()->getSoftName());
                dialog->show();
                grabToScreens(dialog, QString("DlgOpenSonaric_%1").arg(count));
            }
            return KPrompt::Answer();
        });
        window->openStartDialog();
        // Restored before the checks, so that a failing expectation cannot leave this handler
        // installed.
        KPrompt::setHandler(previous);
        // "Open..." always follows the recent projects, even when there are none.
        EXPECT_EQ(rows, names + QStringList{"Open..."});
        // Only the first `count` rows are recent projects carrying paths as tool tips; the row
        // after them is not checked.
        EXPECT_EQ(tips.mid(0, count), paths);
        EXPECT_TRUE(background);
        EXPECT_EQ(DlgOpenSonaric::current(), nullptr);
    }
}

TEST_F(StartDialogTest, EachLinkEndsTheDialogThenRunsItsCommand)
{
    const QString gone = QString::fromStdString(dir.file("gone.tvprj"));
    window->getParams()->setRecentPrj({"gone", gone});
    {
        // A recent project that has gone: the failure is reported and a fresh dialog offered.
        StartPrompts prompts({"gone", ""});
        window->openStartDialog();
        // The failed open shows one box, then a second start dialog appears, which the empty click
        // closes.
        EXPECT_EQ(prompts.shown, 2);
        EXPECT_EQ(prompts.boxes, QStringList{"Open a project"});
        EXPECT_EQ(window->getTovraFile(), nullptr);
    }
    {
        // "Open...": the file chooser; cancelled without a project, the start dialog comes back.
        StartPrompts prompts({"Open...", ""});
        window->openStartDialog();
        EXPECT_EQ(prompts.shown, 2);
        EXPECT_EQ(prompts.boxes, QStringList{"Open a project"});
    }
    {
        UrlCatcher catcher;
        // Both recorders stay alive, so the later `docPrompts` answers the second
        // `openStartDialog`.
        StartPrompts prompts({"Read the latest news"});
        window->openStartDialog();
        StartPrompts docPrompts({"Read the documentation"});
        window->openStartDialog();
        ASSERT_EQ(catcher.urls.size(), 2);
        EXPECT_EQ(catcher.urls[0].toString(), QString(TOVRA_TEST_WEB_HOME));
        // The documentation link resolves to a local file under the language's folder.
        EXPECT_TRUE(catcher.urls[1].toLocalFile().contains("/documentation/EN/")) << catcher.urls[1].toString().toStdString();
        EXPECT_EQ(window->getTovraFile(), nullptr);
    }
    {
        StartPrompts prompts({"New Tovra project"});
        window->openStartDialog();
        EXPECT_NE(window->getTovraFile(), nullptr);
        EXPECT_TRUE(prompts.boxes.isEmpty());
    }
    EXPECT_EQ(DlgOpenSonaric::current(), nullptr);
    // Ended dialogs are deleted later, so deferred deletes must run before no children can remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<DlgOpenSonaric*>().isEmpty());
}

// The start dialog works from the keyboard: the first link has the focus, Tab and the arrows walk
// the links (the recent projects included) in their order, the focus shows, and Return or Space
// press the link that has it.
TEST_F(StartDialogTest, TheKeyboardWalksAndPressesTheLinks)
{
    window->getParams()->setRecentPrj(
        {"first", "/music/first.tvprj", "second", "/music/second.tvprj"});
    QStringList walked;
    QString pressedWith;
    // The handler walks the focus with keys, recording the focused label after each step, then
    // presses the last one.
    const KPrompt::Handler previous = KPrompt::setHandler([&](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        auto* dialog = qobject_cast<DlgOpenSonaric*>(request.dialog);
        if (!dialog)
            return answer;
        dialog->QDialog::open();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Reports "(none)" when the focus is not on a label.
        const auto focused = [] {
            auto* link = qobject_cast<QLabel*>(QApplication::focusWidget());
            return link ? link->text() : QString("(none)");
        };
        walked << focused();
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {{Qt::Key_Tab, {}},  {Qt::Key_Down, {}}, {Qt::Key_Right, {}},
                    {Qt::Key_Down, {}}, {Qt::Key_Up, {}},   {Qt::Key_Backtab, Qt::ShiftModifier},
                    {Qt::Key_Left, {}}, {Qt::Key_Up, {}}};
        for (const auto& key : keys) {
            QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
            walked << focused();
            // The focus screenshot is taken when Down lands on "second".
            if (walked.last() == "second" && key.key == Qt::Key_Down)
                grabToScreens(dialog, "DlgOpenSonaric_focus");
        }
        pressedWith = focused();
        // Return presses "New Tovra project", so a project must exist afterwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isHidden());
        answer.button = dialog->result();
        return answer;
    });
    window->openStartDialog();
    KPrompt::setHandler(previous);
    EXPECT_EQ(walked, QStringList({"New Tovra project", "first", "second", "Open...",
                                   "Read the latest news", "Open...", "second", "first",
                                   "New Tovra project"}));
    EXPECT_EQ(pressedWith, "New Tovra project");
    EXPECT_NE(window->getTovraFile(), nullptr);
}

TEST_F(StartDialogTest, ClosedByTheMainWindowWhileShown)
{
    // A project opened while the start dialog is up ends it with result 0.
    bool ended = false;
    const KPrompt::Handler previous = KPrompt::setHandler([&](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        if (auto* dialog = qobject_cast<DlgOpenSonaric*>(request.dialog)) {
            // The dialog is shown without its own loop, so the main window can act while it is
            // still up.
            dialog->QDialog::open();
            // Opening a project must end the shown dialog and clear `current()`.
            window->newProject(false);
            ended = dialog->isHidden() && DlgOpenSonaric::current() == nullptr;
            answer.button = dialog->result();
        }
        return answer;
    });
    // `open()` returns the handler's answer, which is the ended dialog's result of 0.
    EXPECT_EQ(DlgOpenSonaric::open(window), 0);
    KPrompt::setHandler(previous);
    EXPECT_TRUE(ended);
    EXPECT_NE(window->getTovraFile(), nullptr);
}

#include "moc_UrlCatcher.cpp"
