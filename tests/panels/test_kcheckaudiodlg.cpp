/*
 * Checks the dialog shown for a project's missing audio file: it shows the lost path, lets the
 * user look for a replacement through a file chooser raised via KPrompt, and reports whether a
 * file was found or the track dropped. Chooser replaces the KPrompt handler for its lifetime,
 * answering choosers from a queued list and every other prompt with Ok while recording each
 * request. The fixture writes a real WAV, a text file and a fake WAV in a temporary directory. The
 * tests cover the choose-until-audio-or-cancel loop and check that one file's answer never reaches
 * the next track.
 */
#include "../engine/AudioFixtures.h"
#include "../widgets/WidgetTestEnv.h"
#include "KCheckAudioDlg.h"
#include "KPrompt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// Answers the file chooser from a list (an empty entry cancels) and every box with Ok.
struct Chooser {
    // Keeps the handler it replaces so the destructor can restore it, letting each loop iteration
    // install a fresh Chooser without stacking handlers.
    explicit Chooser(const QStringList& files) : answers(files)
    {
        previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            asked << request;
            KPrompt::Answer answer;
            // Only file choosers consume a queued answer; an empty entry sets ok to false, which
            // the dialog takes as a cancel.
            if (request.kind == KPrompt::OpenFileName && !answers.isEmpty()) {
                answer.text = answers.takeFirst();
                answer.ok = !answer.text.isEmpty();
            }
            // Every request gets Ok as its button, so message boxes such as Critical are only
            // recorded and counted.
            answer.button = QMessageBox::Ok;
            return answer;
        });
    }
    ~Chooser() { KPrompt::setHandler(previous); }
    // Tallies recorded requests of one kind; the answers {T, W} give 2 OpenFileName and 1
    // Critical.
    int count(KPrompt::Kind kind) const
    {
        int n = 0;
        for (const KPrompt::Request& request : asked)
            n += request.kind == kind;
        return n;
    }
    QStringList answers;
    QList<KPrompt::Request> asked;
    KPrompt::Handler previous;
};

class KCheckAudioDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 4410 mono 16-bit samples at 44100 Hz make a 0.1 second 440 Hz tone that opens as real
        // audio.
        wav = QString::fromStdString(fixtures::writeAudio(dir.file("found.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                          44100, 1, fixtures::sine(4410, 44100, 440, 0.5)));
        text = QString::fromStdString(dir.file("notes.txt"));
        fixtures::writeBytes(text.toStdString(), "not audio");
        // A known extension on a file that is not audio.
        fakeWav = QString::fromStdString(dir.file("fake.wav"));
        // The RIFF bytes are not followed by a valid header, so opening the file fails even though
        // its extension is .wav.
        fixtures::writeBytes(fakeWav.toStdString(), "RIFF but nothing else");
    }
    QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(name); }

    fixtures::TempDir dir;
    QString wav, text, fakeWav;
    // One dialog serves every iteration of a looped test, so anything left over from an earlier
    // setTrack shows up in the later checks.
    KCheckAudioDlg dialog;
};
} // namespace

TEST_F(KCheckAudioDlgTest, ShowsTheMissingFileOnly)
{
    dialog.setTrack("Drums", "/gone/drums.wav");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Chargement d'un projet Tovra");
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dialog.findChild<QLabel*>("labelIn1")->text(), "/gone/drums.wav");
    EXPECT_TRUE(dialog.findChild<QLabel*>("label1")->isVisible());
    EXPECT_FALSE(dialog.findChild<QLabel*>("labelIn2")->isVisible());
    EXPECT_EQ(dialog.height(), 80);
    EXPECT_EQ(button("relocateButt")->text(), "Rechercher le Fichier");
    EXPECT_EQ(button("deleteButt")->text(), "Effacer la Piste");
    grabScreen(dialog, "KCheckAudioDlg");
}

// A cancelled chooser goes back to the question: the dialog stays, with no answer given.
TEST_F(KCheckAudioDlgTest, RelocationLoopsUntilAnAudioFileOrCancel)
{
    const struct {
        const char* name;
        QStringList answers;
        int refusals;
        bool found;
    } rows[] = {
        {"audio file", {"W"}, 0, true},
        {"text, then audio", {"T", "W"}, 1, true},
        // Judged by opening the file, not by its extension.
        {"fake wav, then cancel", {"F", ""}, 1, false},
        {"cancel", {""}, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList answers;
        for (const QString& key : row.answers)
            answers << (key == "W" ? wav : key == "T" ? text : key == "F" ? fakeWav : QString());
        Chooser chooser(answers);
        dialog.setTrack(QString(), "/gone/a.wav");
        dialog.setAudioDir(QString::fromStdString(dir.path().string()));
        dialog.setFilter("Audio (*.wav)", nullptr);
        dialog.open();
        QTest::mouseClick(button("relocateButt"), Qt::LeftButton);
        // A found file closes the dialog; a refused one raises one Critical box and reopens the
        // chooser. For "text, then audio" that gives 2 choosers, 1 refusal and a hidden dialog.
        EXPECT_EQ(dialog.isVisible(), !row.found);
        EXPECT_FALSE(dialog.isDropped());
        // Hidden again so the next row's open starts from a closed dialog.
        dialog.hide();
        EXPECT_EQ(chooser.count(KPrompt::OpenFileName), row.answers.size());
        EXPECT_EQ(chooser.count(KPrompt::Critical), row.refusals);
        for (const KPrompt::Request& request : chooser.asked) {
            if (request.kind == KPrompt::OpenFileName) {
                EXPECT_EQ(request.title, "Rechercher Fichier Audio");
                EXPECT_EQ(request.text, QString::fromStdString(dir.path().string()));
                EXPECT_EQ(request.filter, "Audio (*.wav)");
            } else {
                EXPECT_EQ(request.text, "Fichier audio non supporté !");
            }
        }
        EXPECT_EQ(dialog.getClick(), row.found);
        EXPECT_EQ(dialog.getAudioFile(), row.found ? wav : QString());
    }
}

// After a relocation, the next file is answered by the drop button, or left unanswered by
// Escape, by the window's close button or by a new setTrack: none of them may hand out the first
// file's answer, and only the drop button drops the file.
TEST_F(KCheckAudioDlgTest, AnAnswerNeverCarriesOverToTheNextFile)
{
    for (const char* way : {"delete", "escape", "close", "next"}) {
        SCOPED_TRACE(way);
        Chooser chooser({wav});
        dialog.setTrack(QString(), "/gone/a.wav");
        dialog.open();
        QTest::mouseClick(button("relocateButt"), Qt::LeftButton);
        ASSERT_EQ(dialog.getAudioFile(), wav);
        dialog.setTrack(QString(), "/gone/b.wav");
        // The "next" way never reopens the dialog, so the new setTrack alone must clear the
        // earlier answer.
        if (QString(way) != "next") {
            dialog.open();
            if (QString(way) == "delete")
                QTest::mouseClick(button("deleteButt"), Qt::LeftButton);
            else if (QString(way) == "escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(),
                      QString(way) == "delete" ? QDialog::Accepted : QDialog::Rejected);
        }
        EXPECT_FALSE(dialog.getClick());
        EXPECT_TRUE(dialog.getAudioFile().isEmpty());
        // Only the delete button accepts the dialog and marks the file as dropped; Escape and
        // close both reject it.
        EXPECT_EQ(dialog.isDropped(), QString(way) == "delete");
    }
}
