/*
 * Checks the updater's windows through their accessors and simulated mouse and key input. The
 * update window shows its two versions, a log of lines and a file progress bar, and enabling OK
 * hides Cancel. A step log bound to that window must show each install step while steps are still
 * being sent. The connexion window emits its next signal as soon as Next is enabled, and its
 * Cancel reacts to a press. The start window must be fixed in size, keep every child and every
 * unwrapped label's text inside itself, and report its two buttons by separate signals.
 */
#include "ConnexionWindowUi.h"
#include "StartWindowUi.h"
#include "UpdateWindowUi.h"
#include "UpdaterTestApp.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

namespace {

TEST(UpdateWindow, ShowsVersionsLogResultAndSwapsCancelForOk)
{
    // The second version starts as "?" and is replaced later through setUpdateVersion, which is
    // checked on the same version2 label.
    UpdateWindowUi window("1.1.5", "?");
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("Form"));
    EXPECT_EQ(window.findChild<QLabel*>("version1")->text(), QStringLiteral("1.1.5"));
    EXPECT_EQ(window.findChild<QLabel*>("version2")->text(), QStringLiteral("?"));
    EXPECT_EQ(window.findChild<QLabel*>("maj")->text(), QStringLiteral("Updating files..."));
    window.setUpdateVersion("1.3");
    EXPECT_EQ(window.findChild<QLabel*>("version2")->text(), QStringLiteral("1.3"));
    window.addLine("Download: a");
    window.addLine("Install: a");
    // Each addLine appends its text plus a newline, so two lines give a log ending in a newline.
    EXPECT_EQ(window.log(), QStringLiteral("Download: a\nInstall: a\n"));
    // A long name from the network is shown by its start and end, never laid out whole.
    window.addLine("Download: " + QString(200000, 'n') + "end");
    // Section 2 is the third line, the long one, after the Download and Install lines added above.
    const QString last = window.log().section('\n', 2, 2);
    // The 200010-character line must come out under 200 characters, keep its "Download: " start
    // and its "end", and carry an ellipsis between them.
    EXPECT_LT(last.size(), 200);
    EXPECT_TRUE(last.startsWith("Download: nnn") && last.contains("...") && last.endsWith("nnnend")) << last.toStdString();
    // The total of 200 is set before the progress; the bar's raw value is then expected to be 50,
    // not a percentage.
    window.setTotalOnBarFile(200);
    window.setProgressOnBarFile(50);
    EXPECT_EQ(window.findChild<QProgressBar*>("fileBar")->value(), 50);

    auto* ok = window.findChild<QPushButton*>("okButt");
    auto* cancel = window.findChild<QPushButton*>("cancelButt");
    // OK starts disabled while Cancel is visible, and a click on Cancel emits cancelled exactly
    // once.
    EXPECT_FALSE(window.okEnabled());
    EXPECT_TRUE(cancel->isVisible());
    QSignalSpy cancelled(&window, &UpdateWindowUi::cancelled);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    // Enabling OK is what hides Cancel, the swap named in the test.
    window.setOkEnabled(true);
    EXPECT_TRUE(window.okEnabled());
    EXPECT_FALSE(cancel->isVisible());
    QSignalSpy okSpy(&window, &UpdateWindowUi::ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(okSpy.count(), 1);
}

// The install steps done on the worker reach the window batch after batch while the install runs,
// not only once it has ended.
TEST(UpdateWindow, TheStepLogShowsEveryBatchAsItComes)
{
    UpdateWindowUi window("1.1.5", "1.3");
    // Each label's line is awaited with waitUntil before the next step is sent, so every batch
    // must reach the window while stepping goes on rather than all at the end.
    UpdateStepLog log(&window);
    UpdateInstaller::Step step;
    for (const char* label : {"a", "b", "c"}) {
        step.label = QString::fromLatin1(label);
        log.step(step);
        const QString line = QStringLiteral("Install: ") + step.label + QLatin1Char('\n');
        EXPECT_TRUE(waitUntil([&] { return window.log().endsWith(line); })) << label << " never shown";
    }
    // Switching the kind to Delete changes the line's prefix from "Install: " to "Delete: ".
    step.kind = UpdateInstaller::Step::Delete;
    step.label = QStringLiteral("old.txt");
    log.step(step);
    EXPECT_TRUE(waitUntil([&] { return window.log().endsWith("Delete: old.txt\n"); }));
    // The whole log holds each step once, in the order sent.
    EXPECT_EQ(window.log(), QStringLiteral("Install: a\nInstall: b\nInstall: c\nDelete: old.txt\n"));
}

TEST(UpdateWindow, QThenTShowsTheQtVersions)
{
    BoxRecorder boxes;
    UpdateWindowUi window("1", "2");
    window.show();
    window.activateWindow();
    // The key clicks below need an active window, so the test stops here if it never becomes
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q);
    QTest::keyClick(&window, Qt::Key_T);
    // Q followed by T must have shown exactly one box, titled with the Qt versions.
    ASSERT_EQ(boxes.titles, QStringList{"Qt's Versions"});
    // The text is compared with qVersion(), the run-time version of Qt.
    EXPECT_TRUE(boxes.texts.first().startsWith("Qt's run-time version : " + QString::fromLatin1(qVersion())));
}

TEST(ConnexionWindow, NextIsEmittedAtOnceAndCancelOnPress)
{
    ConnexionWindowUi window;
    QSignalSpy next(&window, &ConnexionWindowUi::nextPressed);
    QSignalSpy cancel(&window, &ConnexionWindowUi::cancelPressed);
    // Disabling emits nothing; enabling emits nextPressed at once, with no click on the button.
    window.setNextEnabled(false);
    EXPECT_EQ(next.count(), 0);
    window.setNextEnabled(true);
    EXPECT_EQ(next.count(), 1);
    window.addStatusConnexion("Initialisation");
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Initialisation"));
    window.setTotalOnBarFile(10);
    window.setValueProgressBar(4);
    EXPECT_EQ(window.progressBar()->maximum(), 10);
    EXPECT_EQ(window.progressBar()->value(), 4);
    // A press alone, without a release, is enough for cancelPressed.
    QTest::mousePress(window.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_GE(window.minimumWidth(), 300);
}

} // namespace

TEST(StartWindow, FixedWindowWithItsTextsAndTwoReportingButtons)
{
    StartWindowUi window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Equal minimum and maximum sizes make the window fixed.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.findChild<QLabel*>("headline")->text(), QStringLiteral("An Tovra Sonaric update is available."));
    EXPECT_EQ(window.findChild<QLabel*>("hint")->text(),
              QStringLiteral("Click on \"Next\" to download and install..."));
    // Every text shows whole inside the window.
    for (const QWidget* shown : window.findChildren<QWidget*>()) {
        // Each child's rectangle, mapped into window coordinates, must lie wholly inside the
        // window.
        EXPECT_TRUE(window.rect().contains(QRect(shown->mapTo(&window, QPoint(0, 0)), shown->size())))
            << shown->objectName().toStdString();
        // Only unwrapped labels are measured, since a wrapped label may break its text over
        // several lines; each must be at least as wide as its text in its own font.
        if (const auto* label = qobject_cast<const QLabel*>(shown); label && !label->wordWrap()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
    QSignalSpy next(&window, &StartWindowUi::continuerPressed);
    QSignalSpy exit(&window, &StartWindowUi::quitterPressed);
    // Next emits only continuerPressed, and Exit then emits quitterPressed once.
    QTest::mouseClick(window.nextButton(), Qt::LeftButton);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(exit.count(), 0);
    QTest::mouseClick(window.exitButton(), Qt::LeftButton);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(window.nextButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(window.exitButton()->text(), QStringLiteral("Exit"));
}
