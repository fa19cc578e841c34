// Files imported through the main window's import command, with the element lists and the tree
// following the project: the worker adds the tracks from its thread and the views learn of them
// through queued signals, each of which may come after the worker has added more.
#include "DlgProgBar.h"
#include "KDragMenuLV.h"
#include "KListModel.h"
#include "KTreeModel.h"
#include "MainWindowFixture.h"
#include "../document/ModelChangeLog.h"
#include "ProjectFixture.h"
#include "SonaricParams.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QToolButton>

namespace {

// The rows of a tree as "a,b(c,d)".
QString tree(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = index.data().toString();
        if (model.rowCount(index) > 0)
            text += "(" + tree(model, index) + ")";
        shown << text;
    }
    return shown.join(",");
}


// Whether the insertions of a log, and nothing else, add the rows from..to in order.
bool appendsInOrder(const QStringList& log, int from, int to)
{
    int next = from;
    for (const QString& change : log) {
        if (!change.startsWith('+'))
            return false;
        const QStringList range = change.mid(1).split('-');
        if (range.value(0).toInt() != next)
            return false;
        next = range.value(1).toInt() + 1;
    }
    return next == to + 1;
}

class ImportViews : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window->getParams()->setImportStereoMode(SonaricEnums::ImportAsk);
        ASSERT_TRUE(window->newProject(false));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            KPrompt::Answer answer;
            if (auto* progress = qobject_cast<DlgProgBar*>(request.dialog)) {
                answer.button = progress->exec();
            } else if (request.kind == KPrompt::OpenFileNames) {
                answer.ok = !files.isEmpty();
                answer.texts = files;
            } else {
                // The stereo question: "Ignorer".
                asked << (request.dialog ? request.dialog->windowTitle() : request.text);
            }
            return answer;
        });
    }
    void TearDown() override
    {
        KPrompt::setHandler(previous);
        MainWindowTest::TearDown();
    }

    // The import command, as the author presses the track library's tool button.
    void importThroughTheCommand()
    {
        QToolButton* importButton = nullptr;
        for (QToolButton* button : window->findChildren<QToolButton*>())
            if (button->defaultAction() == actions->getAction(12) && button->isVisible())
                importButton = button;
        ASSERT_NE(importButton, nullptr);
        QTest::mouseClick(importButton, Qt::LeftButton);
        // The queued signals of the worker's last tracks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    fixtures::TempDir dir;
    QStringList files;
    QStringList asked;
    KPrompt::Handler previous;
};

// An import into a project with tracks and a group: the element list and the track list add the
// new rows after their last ones, in order, and nothing else; the tree, which shows no imported
// track, announces nothing; all three end as models built afresh, the window's track library
// lists every track, and the stereo file was asked about once.
TEST_F(ImportViews, ImportedTracksAreAppendedAndTheModelsEndAsBuiltAfresh)
{
    files = {sineTrack(dir, "kick.wav"), sineTrack(dir, "snare.wav")};
    importThroughTheCommand();
    KCtrlFile* doc = window->getTovraFile();
    ASSERT_EQ(doc->getTrackNames(), QStringList({"kick", "snare"}));
    ASSERT_TRUE(doc->createGroup("Drums", {"kick"}, 0, -1));
    ASSERT_TRUE(doc->createGroup("Empty", {}, 0, -1));

    KListModel list(doc);
    KTracksModel trackList(doc);
    KTreeModel elementTree(doc);
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Fatal;
    QAbstractItemModelTester t1(&list, mode), t2(&trackList, mode), t3(&elementTree, mode);
    QStringList listLog, trackLog, treeLog;
    recordModelChanges(&list, &listLog);
    recordModelChanges(&trackList, &trackLog);
    recordModelChanges(&elementTree, &treeLog);
    const int listRows = list.rowCount();
    const int trackRows = trackList.rowCount();
    const QString treeBefore = tree(elementTree);

    files = {stereoTrack(dir, "pads.wav")};
    for (int i = 0; i < 40; ++i)
        files << sineTrack(dir, QString("take%1.wav").arg(i));
    importThroughTheCommand();
    ASSERT_EQ(doc->getTrackNames().size(), 43);
    EXPECT_EQ(asked.size(), 1);

    EXPECT_TRUE(appendsInOrder(listLog, listRows, listRows + 40))
        << listLog.join(' ').toStdString();
    EXPECT_TRUE(appendsInOrder(trackLog, trackRows, trackRows + 40))
        << trackLog.join(' ').toStdString();
    EXPECT_EQ(listedRows(list), listedRows(KListModel(doc)));
    EXPECT_EQ(listedRows(trackList), listedRows(KTracksModel(doc)));
    EXPECT_EQ(treeLog, QStringList());
    EXPECT_EQ(tree(elementTree), treeBefore);
    EXPECT_EQ(tree(elementTree), tree(KTreeModel(doc)));
    KDragMenuLV* library = window->getLibraryView();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->getEltCount(), 43);
    grabScreen(*window, "importviews_after_import");
}

} // namespace
