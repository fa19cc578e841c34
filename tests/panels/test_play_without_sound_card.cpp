// Without a sound card a press on play of any player bar gives the author one message box naming
// why nothing plays, and leaves the bar and its transport stopped.
#include "MiniPlayerFixture.h"

#include "KPrompt.h"
#include "TrackPlayer.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <cstdlib>

namespace {

class PlayWithoutSoundCard : public MiniPlayerTest
{
protected:
    void SetUp() override
    {
        // Before anything opens the sound card: the program runs as on a machine without one.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        MiniPlayerTest::SetUp();
        ASSERT_TRUE(english.load(":/TovraTr/document_en.qm"));
        QCoreApplication::installTranslator(&english);
        previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            requests.append(request);
            KPrompt::Answer answer;
            answer.button = QMessageBox::Ok;
            return answer;
        });
    }
    void TearDown() override
    {
        KPrompt::setHandler(previous);
        QCoreApplication::removeTranslator(&english);
        MiniPlayerTest::TearDown();
    }

    QTranslator english;
    KPrompt::Handler previous;
    QList<KPrompt::Request> requests;
};

TEST_F(PlayWithoutSoundCard, EveryPlayButtonTellsWhyOnceAndStaysStopped)
{
    TrackPlayer trackBar(&doc);
    trackBar.setTrackName("a");
    struct Bar {
        const char* name;
        QWidget* widget;
        KButton* play;
        KAudioFilePlayer* player;
    } bars[] = {
        {"mini player", bar.get(), bar->playButton(), bar->getKAFPlayer()},
        {"track player", &trackBar, trackBar.playButton(), trackBar.getKAFPlayer()},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        b.widget->show();
        requests.clear();
        QTest::mouseClick(b.play, Qt::LeftButton);
        ASSERT_EQ(1, requests.size());
        const KPrompt::Request& box = requests.first();
        EXPECT_EQ(KPrompt::Critical, box.kind);
        EXPECT_EQ("Playback", box.title);
        EXPECT_TRUE(box.text.startsWith("Cannot play: cannot open the sound card ("))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("no-such-driver")) << box.text.toStdString();
        EXPECT_EQ(b.widget, box.parent);
        EXPECT_EQ(KAudioFilePlayer::Stopped, b.player->getState());
        EXPECT_FALSE(b.play->isChecked());
        EXPECT_EQ(-1, b.player->getLoading()); // no play record left behind
    }
}

} // namespace
