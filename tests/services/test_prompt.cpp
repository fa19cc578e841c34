/*
 * Checks that KPrompt sends each standard dialog to an installed handler when there is one,
 * passing along what was asked and returning the handler's answer, and that it falls back to the
 * real Qt dialogs when there is none. The PromptTest fixture installs a handler that records every
 * Request in `asked` and returns `answer`; each test fills `answer` before calling. Tests written
 * with plain TEST run with no handler. With answer.ok false, the helpers return a null string, an
 * empty list or the default they were given.
 */
#include "KPrompt.h"
#include "QtAppEnvironment.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Installs a handler for one test and restores the standard dialogs afterwards.
class PromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures `this`, so `answer` is read at call time. A test can change it
        // between calls, as the cancelled half at 206 does.
        KPrompt::setHandler([this](const KPrompt::Request& request) {
            asked << request;
            return answer;
        });
    }
    // Passing nullptr removes the handler. Otherwise a later test that expects the standard
    // dialogs would still reach this fixture's handler.
    void TearDown() override { KPrompt::setHandler(nullptr); }

    QList<KPrompt::Request> asked;
    KPrompt::Answer answer;
};
} // namespace

TEST_F(PromptTest, MessageBoxesReachTheHandlerWithWhatWasAsked)
{
    answer.button = QMessageBox::Abort;
    QWidget parent;
    EXPECT_EQ(KPrompt::warning(&parent, "Attention", "Continuer ?",
                               QMessageBox::Ignore | QMessageBox::Abort, QMessageBox::Abort),
              QMessageBox::Abort);
    // No buttons are given here, and the recorded request at 184 shows that the default set is Ok
    // alone. The handler's Abort is returned even though it was not among the buttons offered.
    EXPECT_EQ(KPrompt::critical(nullptr, "Erreur", "Impossible"), QMessageBox::Abort);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, KPrompt::Warning);
    EXPECT_EQ(asked[0].parent, &parent);
    EXPECT_EQ(asked[0].title, "Attention");
    EXPECT_EQ(asked[0].text, "Continuer ?");
    EXPECT_EQ(asked[0].buttons, QMessageBox::Ignore | QMessageBox::Abort);
    EXPECT_EQ(asked[0].defaultButton, QMessageBox::Abort);
    EXPECT_EQ(asked[1].kind, KPrompt::Critical);
    EXPECT_EQ(asked[1].buttons, QMessageBox::Ok);
}

TEST_F(PromptTest, ChoosersAndInputsReturnTheAnswerOrNothingWhenCancelled)
{
    answer.ok = true;
    answer.text = "/tmp/a.tvprj";
    answer.texts = QStringList{"/tmp/1.wav", "/tmp/2.wav"};
    answer.number = 7;
    EXPECT_EQ(KPrompt::getOpenFileName(nullptr, "Ouvrir", "/tmp", "(*.tvprj)"), "/tmp/a.tvprj");
    EXPECT_EQ(asked.last().filter, "(*.tvprj)");
    // The start directory travels in Request.text and the name filter in Request.filter.
    EXPECT_EQ(asked.last().text, "/tmp");
    EXPECT_EQ(KPrompt::getOpenFileNames(), answer.texts);
    EXPECT_EQ(KPrompt::getSaveFileName(), "/tmp/a.tvprj");
    // When answer.ok is true, every chooser returns answer.text, so the save and directory
    // choosers return the same path as the open chooser.
    EXPECT_EQ(KPrompt::getExistingDirectory(), "/tmp/a.tvprj");
    bool ok = false;
    EXPECT_EQ(KPrompt::getText(nullptr, "Nom", "Nom :", QLineEdit::Normal, "x", &ok), "/tmp/a.tvprj");
    EXPECT_TRUE(ok);
    EXPECT_EQ(asked.last().value, "x");
    // The handler's number (7) replaces the default (3), and getDouble returns that same number as
    // 7.0.
    EXPECT_EQ(KPrompt::getInt(nullptr, "N", "n", 3, 0, 10, 1, &ok), 7);
    EXPECT_DOUBLE_EQ(KPrompt::getDouble(nullptr, "N", "n", 3.5), 7.0);

    answer.ok = false;
    EXPECT_TRUE(KPrompt::getOpenFileName().isNull());
    EXPECT_TRUE(KPrompt::getOpenFileNames().isEmpty());
    EXPECT_TRUE(KPrompt::getText(nullptr, "Nom", "Nom :", QLineEdit::Normal, "x", &ok).isNull());
    EXPECT_FALSE(ok);
    // When cancelled, getInt returns its given value 3 and getItem returns the item at the current
    // index 1, "b".
    EXPECT_EQ(KPrompt::getInt(nullptr, "N", "n", 3, 0, 10, 1, &ok), 3);
    EXPECT_EQ(KPrompt::getItem(nullptr, "C", "c", {"a", "b"}, 1, false, &ok), "b");
    EXPECT_EQ(asked.last().items, (QStringList{"a", "b"}));
}

TEST_F(PromptTest, OwnDialogsCanBeDrivenByTheHandler)
{
    QDialog dialog;
    dialog.setWindowTitle("Choix");
    auto* button = new QPushButton("OK", &dialog);
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    // This replaces the fixture's handler for this test only; TearDown still clears it. Clicking
    // the dialog's own button calls accept(), so result() becomes Accepted, and exec returns it
    // through answer.button.
    KPrompt::setHandler([](const KPrompt::Request& request) {
        EXPECT_EQ(request.kind, KPrompt::Dialog);
        EXPECT_EQ(request.title, "Choix");
        request.dialog->findChild<QPushButton*>()->click();
        KPrompt::Answer answer;
        answer.button = request.dialog->result();
        return answer;
    });
    EXPECT_EQ(KPrompt::exec(&dialog), QDialog::Accepted);
    // A null dialog gives Rejected.
    EXPECT_EQ(KPrompt::exec(nullptr), QDialog::Rejected);
}

TEST(Prompt, WithoutAHandlerTheStandardDialogRuns)
{
    ASSERT_FALSE(KPrompt::hasHandler());
    QDialog dialog;
    // Close the real modal dialog as soon as it shows.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    EXPECT_EQ(KPrompt::exec(&dialog), QDialog::Accepted);
    // A zero-delay timer fires once the modal box's event loop is running, so it finds the box as
    // the active modal widget and clicks Ok. Without it, information() would block the test.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(KPrompt::information(nullptr, "Info", "Texte"), QMessageBox::Ok);
    // Text from the network reaches the real box as plain text: a link stays words.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    // A rich-text link. Both the recorded format (PlainText) and the text shown unchanged prove
    // the markup was not rendered.
    const QString link = "<a href=\"http://x\">fix</a>";
    EXPECT_EQ(KPrompt::criticalPlain(nullptr, "Erreur", link), QMessageBox::Ok);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, link);
}
