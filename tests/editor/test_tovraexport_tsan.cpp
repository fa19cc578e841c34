/*
 * Tests the export path in three layers. A ProgressThread polls a KObjProgress that another thread
 * writes, and re-emits the values as a percent and a text. DlgExportToTovraUI's bar and label
 * follow those values between beginProgress and stopProgress. TovraExportThread owns that dialog
 * and runs the export, then reports Succeeded, Failed or Cancelled through its finished signal.
 * The TovraExport tests build a project in a temporary directory, then launch the controller, set
 * a target path and press exportButton. PromptRecorder captures every box shown, so its answers
 * and texts can be checked.
 */
#include "../PollUntil.h"
#include "../engine/AudioFixtures.h"
#include "DlgExportToTovraUI.h"
#include "KCtrlFile.h"
#include "KObjProgress.h"
#include "ProgressThread.h"
#include "ProjectFixture.h"
#include "TovraExportThread.h"
#include "UiTestHelpers.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// Timeout in milliseconds handed to poller.wait once polling has been told to stop.
constexpr int Wait = 20000;
} // namespace

TEST(ProgressThread, RelaysWhatAWorkerWritesAndStopsAtOnce)
{
    KObjProgress progress;
    ProgressThread poller(&progress);
    // Received on this thread: the polls cross as queued calls to the receiver.
    QObject receiver;
    int value = -1;
    QString text;
    QObject::connect(&poller, &ProgThread::setProgress, &receiver, [&](int percent) { value = percent; });
    QObject::connect(&poller, &ProgThread::setText, &receiver, [&](const QString& message) { text = message; });
    // The poller runs before the worker writes, so the values below can only reach the receiver
    // through polling.
    poller.start();
    std::thread worker([&] {
        progress.setState(2);
        progress.setMsg("Ecriture des pistes");
        progress.setProg(0.5);
    });
    worker.join();
    // setProg takes a fraction: the 0.5 written above is expected to arrive as the percent 50.
    ASSERT_TRUE(waitUntil([&] { return value == 50; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return text == QString("Ecriture des pistes"); }, 60000));
    // stop must end the polling loop, so wait returns true well within Wait.
    poller.stop();
    EXPECT_TRUE(poller.wait(Wait));
}

TEST(ProgressThread, DialogBarFollowsTheProgressUntilStopped)
{
    KObjProgress progress;
    DlgExportToTovraUI dialog(nullptr);
    dialog.show();
    // While a progress is attached the dialog counts as in progress and keeps exportButton
    // disabled; stopProgress reverses both.
    dialog.beginProgress(&progress);
    EXPECT_TRUE(dialog.inProgress());
    EXPECT_FALSE(child<QPushButton>(dialog, "exportButton")->isEnabled());
    // Atomic because it is written on the worker thread and read on this one after join.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        progress.setState(2);
        progress.setMsg("Export");
        progress.setProg(0.25);
        done = true;
    });
    worker.join();
    ASSERT_TRUE(done);
    auto* bar = child<QProgressBar>(dialog, "progressBar");
    // The fraction 0.25 must show on the bar as 25.
    ASSERT_TRUE(waitUntil([&] { return bar->value() == 25; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return child<QLabel>(dialog, "progressText")->text() == QString("Export"); }, 60000));
    grabToScreens(&dialog, "DlgExportToTovraUI_progress");
    dialog.stopProgress();
    EXPECT_FALSE(dialog.inProgress());
    EXPECT_TRUE(child<QPushButton>(dialog, "exportButton")->isEnabled());
    // Polling ended: the progress may go while the dialog lives on.
}

class TovraExport : public ::testing::Test
{
protected:
    // An ASSERT here stops the test before its body when the project cannot be built.
    void SetUp() override { ASSERT_TRUE(buildProject(*doc, dir)); }
    QString target(const char* name) const { return QString::fromStdString(dir.file(name)); }

    fixtures::TempDir dir;
    // Held in a unique_ptr so the last test can destroy the document while a controller still
    // points to it.
    std::unique_ptr<KCtrlFile> doc = std::make_unique<KCtrlFile>();
};

TEST_F(TovraExport, ExportsTheProjectAndClosesOnSuccess)
{
    PromptRecorder boxes;
    TovraExportThread controller(doc.get(), nullptr);
    QSignalSpy finished(&controller, &TovraExportThread::finished);
    controller.launch();
    DlgExportToTovraUI* dialog = controller.dialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getMode(), DlgExportToTovraUI::ModeChooseDefault); // no stored mix yet
    dialog->setPath(target("song.tovra"));
    QTest::mouseClick(child<QPushButton>(*dialog, "exportButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSignal(finished));
    // First emission, first argument: the outcome code.
    EXPECT_EQ(finished[0][0].toInt(), TovraExportThread::Succeeded);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked[0].kind, KPrompt::Information);
    EXPECT_EQ(boxes.asked[0].text, "L'export s'est terminé avec succès !");
    EXPECT_GT(QFileInfo(target("song.tovra")).size(), 0);
}

TEST_F(TovraExport, AFailedExportSaysSoAndKeepsTheDialogOpen)
{
    PromptRecorder boxes;
    TovraExportThread controller(doc.get(), nullptr);
    QSignalSpy finished(&controller, &TovraExportThread::finished);
    controller.launch();
    // The folder does not exist, so writing the file must fail.
    controller.dialog()->setPath(target("missing/folder/song.tovra"));
    QTest::mouseClick(child<QPushButton>(*controller.dialog(), "exportButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSignal(finished));
    EXPECT_EQ(finished[0][0].toInt(), TovraExportThread::Failed);
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked[0].kind, KPrompt::Critical);
    // The box names the file and the system's reason.
    EXPECT_EQ(boxes.asked[0].text,
              QString("Erreur durant l'export en Tovra\nImpossible d'écrire \"%1\" : %2")
                  .arg(target("missing/folder/song.tovra"), "No such file or directory"));
    EXPECT_TRUE(controller.dialog()->isVisible());
    EXPECT_TRUE(child<QPushButton>(*controller.dialog(), "exportButton")->isEnabled());
    // A failed export must not create the missing folders.
    EXPECT_FALSE(QFileInfo::exists(target("missing")));

    // Cancel on the idle dialog closes it.
    QTest::mouseClick(child<QPushButton>(*controller.dialog(), "cancelButton"), Qt::LeftButton);
    // Checked without waiting: cancelling an idle dialog emits finished at once.
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished[1][0].toInt(), TovraExportThread::Cancelled);
    EXPECT_FALSE(controller.dialog()->isVisible());
}

TEST_F(TovraExport, ACancelledOrDestroyedExportLeavesNoThreadBehind)
{
    PromptRecorder boxes;
    {
        TovraExportThread controller(doc.get(), nullptr);
        QSignalSpy finished(&controller, &TovraExportThread::finished);
        controller.launch();
        controller.dialog()->setPath(target("cancelled.tovra"));
        QTest::mouseClick(child<QPushButton>(*controller.dialog(), "exportButton"), Qt::LeftButton);
        // Cancel right away: the export stops early or ends first; either way one outcome.
        QTest::mouseClick(child<QPushButton>(*controller.dialog(), "cancelButton"), Qt::LeftButton);
        // Short-circuits when the cancel already produced the outcome; otherwise waits for the
        // export to end.
        ASSERT_TRUE(finished.size() == 1 || waitForSignal(finished));
        const int outcome = finished[0][0].toInt();
        EXPECT_TRUE(outcome == TovraExportThread::Cancelled || outcome == TovraExportThread::Succeeded);
        // Only a cancelled export must leave no file; one that finished first may have written it.
        if (outcome == TovraExportThread::Cancelled) {
            EXPECT_FALSE(QFileInfo::exists(target("cancelled.tovra")));
        }
        EXPECT_FALSE(controller.isRunning());
    }
    {
        // Destroyed while exporting: the worker is stopped and waited for.
        TovraExportThread controller(doc.get(), nullptr);
        // Leaving this block destroys the controller while its export may still run.
        controller.launch();
        controller.dialog()->setPath(target("destroyed.tovra"));
        QTest::mouseClick(child<QPushButton>(*controller.dialog(), "exportButton"), Qt::LeftButton);
    }
    // The document goes first: an export asked afterwards fails cleanly.
    TovraExportThread controller(doc.get(), nullptr);
    QSignalSpy finished(&controller, &TovraExportThread::finished);
    controller.launch();
    // The controller keeps the raw pointer it was given; the export started next must then neither
    // run on nor write the file.
    doc.reset();
    controller.dialog()->setPath(target("orphan.tovra"));
    QTest::mouseClick(child<QPushButton>(*controller.dialog(), "exportButton"), Qt::LeftButton);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_FALSE(QFileInfo::exists(target("orphan.tovra")));
}
