// The element models: rows of the visible tree and of the element and track lists, the skin's
// colours, check boxes, drag data and drops, and the change notifications every view relies on.
#include "ElementTestEnv.h"
#include "ModelChangeLog.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTranslator>

#include <functional>
#include <memory>
#include <utility>

#include "KListModel.h"
#include "KTreeModel.h"

namespace {

std::unique_ptr<QMimeData> payload(const QByteArray& bytes,
                                   const QString& format = KModels::EltsDragDropMimeType)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, bytes);
    return data;
}

// The tree, the element list and the track list on one document, each watched by a model tester
// that reports a broken model contract as a warning (TesterComplaints counts them).
struct WatchedModels {
    static constexpr auto warn = QAbstractItemModelTester::FailureReportingMode::Warning;
    explicit WatchedModels(KCtrlFile* document)
        : tree(document), list(document), trackList(document)
    {
    }
    KTreeModel tree;
    KListModel list;
    KTracksModel trackList;
    QAbstractItemModelTester listTester{&list, warn}, trackTester{&trackList, warn},
        treeTester{&tree, warn};
};

class ElementModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tracks = addTracks(doc, dir, {"kick", "snare", "bass", "pad"});
        ASSERT_EQ(tracks.size(), 4);
    }
    // Groups Drums {kick, snare} and Keys {pad}; bass stays imported.
    void arrange()
    {
        ASSERT_TRUE(doc.group("Drums", {"kick", "snare"}));
        ASSERT_TRUE(doc.group("Keys", {"pad"}));
    }
    QModelIndex at(const KTreeModel& model, const QString& name) { return model.getIndex(name); }

    // One structural edit and the tree it leaves (as rows() writes it).
    struct Edit {
        QString what;
        std::function<bool()> edit;
        QString after;
    };
    // Makes the edits one after another with the tree, the element list and the track list
    // following the project. After each, all three show what models built afresh show, and each
    // list row shown at a new place was announced, so that the views show it. Nothing is reset.
    void expectViewsFollow(const std::vector<Edit>& edits)
    {
        TesterComplaints complaints;
        KTreeModel tree(&doc);
        KListModel list(&doc);
        KTracksModel trackList(&doc);
        const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
        QAbstractItemModelTester t1(&tree, mode), t2(&list, mode), t3(&trackList, mode);
        QSignalSpy treeResets(&tree, &QAbstractItemModel::modelReset);
        QSignalSpy listResets(&list, &QAbstractItemModel::modelReset);
        auto table = [](const KListModel& model) {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown << model.index(row, 1).data().toString() + " "
                             + model.index(row, 2).data().toString();
            return shown;
        };
        QSignalSpy listChanges(&list, &QAbstractItemModel::dataChanged);
        QStringList before = table(list);
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.what.toStdString());
            listChanges.clear();
            ASSERT_TRUE(e.edit());
            const QStringList now = table(list);
            QStringList announced;
            for (const QList<QVariant>& change : listChanges) {
                const int last = change.at(1).toModelIndex().row();
                for (int row = change.at(0).toModelIndex().row(); row <= last; ++row)
                    announced << now.value(row);
            }
            for (const QString& row : now) {
                if (!before.contains(row)) {
                    EXPECT_TRUE(announced.contains(row)) << row.toStdString();
                }
            }
            before = now;
            EXPECT_EQ(rows(tree), e.after);
            EXPECT_EQ(rows(tree), rows(KTreeModel(&doc)));
            EXPECT_EQ(table(list), table(KListModel(&doc)));
            EXPECT_EQ(table(trackList), table(KTracksModel(&doc)));
        }
        EXPECT_EQ(treeResets.count(), 0);
        EXPECT_EQ(listResets.count(), 0);
        EXPECT_EQ(complaints.count(), 0);
    }

    fixtures::TempDir dir;
    Document doc;
    QStringList tracks;
};

TEST_F(ElementModels, TesterFindsNothingWhileTheProjectIsEditedAndEveryStepShows)
{
    TesterComplaints complaints;
    KTreeModel tree(&doc);
    KCheckableTreeModel checkable(&doc);
    KListModel list(&doc);
    KTracksModel trackList(&doc);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&tree);
    sorted.setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted.sort(0);
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
    QAbstractItemModelTester t1(&tree, mode), t2(&checkable, mode), t3(&list, mode),
        t4(&trackList, mode), t5(&sorted, mode);
    QSignalSpy resets(&tree, &QAbstractItemModel::modelReset);

    // Import: the lists grow, the tree shows nothing imported.
    addTracks(doc, dir, {"lead"});
    EXPECT_EQ(rows(tree), "");
    EXPECT_EQ(rows(trackList, {}, 1), "kick,snare,bass,pad,lead");
    // Group.
    arrange();
    EXPECT_EQ(rows(tree), "Drums(kick,snare),Keys(pad)");
    EXPECT_EQ(rows(checkable), rows(tree));
    // Drops: an imported track into a group, a member to the top.
    auto toKeys = payload("bass|lead");
    EXPECT_TRUE(tree.dropMimeData(toKeys.get(), Qt::CopyAction, -1, 0, at(tree, "Keys")));
    EXPECT_EQ(rows(tree), "Drums(kick,snare),Keys(pad,bass,lead)");
    auto toTop = payload("snare");
    EXPECT_TRUE(tree.dropMimeData(toTop.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    EXPECT_EQ(rows(tree), "snare,Drums(kick),Keys(pad,bass,lead)");
    auto groupIntoGroup = payload("Drums");
    EXPECT_TRUE(tree.dropMimeData(groupIntoGroup.get(), Qt::CopyAction, -1, 0, at(tree, "Keys")));
    EXPECT_EQ(rows(tree), "snare,Keys(pad,bass,lead,Drums(kick))");
    EXPECT_EQ(rows(sorted), "Keys(bass,Drums(kick),lead,pad),snare");
    EXPECT_EQ(resets.count(), 0) << "edits are announced row by row";
    // Rename.
    EXPECT_TRUE(doc.renameElt("kick", "Kick808"));
    EXPECT_EQ(rows(tree), "snare,Keys(pad,bass,lead,Drums(Kick808))");
    EXPECT_EQ(rows(list, {}, 1).count("Kick808"), 1);
    // Status switched from the check box: the document's announcement reaches the rows.
    QSignalSpy changed(&checkable, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(checkable.setData(at(checkable, "snare"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(at(checkable, "snare").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // A refused edit restores the project: the model empties, then shows it again.
    EXPECT_FALSE(doc.group("Bad", {"snare"}, true));
    EXPECT_EQ(rows(tree), "snare,Keys(pad,bass,lead,Drums(Kick808))");
    EXPECT_EQ(at(checkable, "snare").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Delete.
    EXPECT_TRUE(doc.remove("Drums"));
    EXPECT_FALSE(rows(tree).contains("Drums"));
    EXPECT_EQ(rows(list, {}, 1).count("Drums"), 0);
    EXPECT_EQ(complaints.count(), 0);
}

TEST_F(ElementModels, AnElementUnderTwoGroupsHasARowUnderEachAndNoUniqueIndex)
{
    TesterComplaints complaints;
    KTreeModel tree(&doc);
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Warning);
    arrange();
    ASSERT_TRUE(doc.group("Both", {"Keys"}));
    ASSERT_TRUE(doc.addEltInGroup("Drums", "pad"));
    doc.modifiedElement("pad");
    EXPECT_EQ(rows(tree), "Drums(kick,snare,pad),Both(Keys(pad))");
    EXPECT_FALSE(tree.getIndex("pad").isValid());
    const QModelIndex kick = tree.getIndex("kick");
    ASSERT_TRUE(kick.isValid());
    EXPECT_EQ(kick.data().toString(), "kick");
    EXPECT_EQ(tree.depth(tree.getIndex("Keys")), 2);
    EXPECT_EQ(complaints.count(), 0);
}

TEST_F(ElementModels, RefusedDropsChangeNothing)
{
    arrange();
    ASSERT_TRUE(doc.group("Empty", {}));
    KTreeModel tree(&doc);
    KListModel list(&doc);
    const QString before = rows(tree);
    const QString listBefore = rows(list, {}, 2);
    const struct {
        const char* label;
        QByteArray bytes;
        QString format;
        QString target;
    } cases[] = {
        {"empty payload", "", KModels::EltsDragDropMimeType, "Keys"},
        {"other format", "kick", "text/plain", "Keys"},
        {"empty name between names", "kick||snare", KModels::EltsDragDropMimeType, "Keys"},
        {"unknown name", "kick|nobody", KModels::EltsDragDropMimeType, "Keys"},
        {"hidden import group", "__ImportAudioGrp__", KModels::EltsDragDropMimeType, ""},
        {"group into itself", "Keys", KModels::EltsDragDropMimeType, "Keys"},
        {"group into its member", "Keys|Drums", KModels::EltsDragDropMimeType, "Drums"},
        {"onto a track", "bass", KModels::EltsDragDropMimeType, "kick"},
    };
    for (const auto& c : cases) {
        auto data = payload(c.bytes, c.format);
        const QModelIndex target = c.target.isEmpty() ? QModelIndex() : tree.getIndex(c.target);
        EXPECT_FALSE(tree.dropMimeData(data.get(), Qt::CopyAction, -1, 0, target)) << c.label;
        EXPECT_EQ(rows(tree), before) << c.label;
        EXPECT_EQ(rows(list, {}, 2), listBefore) << c.label;
    }
    EXPECT_FALSE(tree.flags(tree.getIndex("kick")) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(tree.flags(tree.getIndex("Keys")) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(tree.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    auto ignored = payload("kick");
    EXPECT_TRUE(tree.dropMimeData(ignored.get(), Qt::IgnoreAction, -1, 0, QModelIndex()));
    EXPECT_EQ(rows(tree), before);
}

// A row takes drops by what its name stands for now: a group renamed to a former track's name,
// and a group made under the name of a removed track, after the model has answered for the
// old elements.
TEST_F(ElementModels, DropFlagsFollowWhatANameStandsForAfterRenamesAndRemovals)
{
    arrange();
    KTreeModel tree(&doc);
    const auto takesDrops = [&tree](const QString& name) {
        const QModelIndex index = tree.getIndex(name);
        EXPECT_TRUE(index.isValid()) << qPrintable(name);
        return bool(tree.flags(index) & Qt::ItemIsDropEnabled);
    };
    ASSERT_FALSE(takesDrops("kick"));
    ASSERT_TRUE(takesDrops("Keys"));
    ASSERT_FALSE(takesDrops("snare"));

    ASSERT_TRUE(doc.renameElt("kick", "beat"));
    ASSERT_TRUE(doc.renameElt("Keys", "kick"));
    EXPECT_TRUE(takesDrops("kick"));
    EXPECT_FALSE(takesDrops("beat"));

    ASSERT_TRUE(doc.removeElement("snare"));
    ASSERT_TRUE(doc.group("snare", {}));
    EXPECT_TRUE(takesDrops("snare"));
}

TEST_F(ElementModels, DropIntoAGroupAllowingNoPlayerOpensItToOne)
{
    arrange();
    ASSERT_TRUE(doc.setGroupMinMaxPlay("Keys", 0, 0));
    KTreeModel tree(&doc);
    auto data = payload("kick|bass");
    EXPECT_TRUE(tree.dropMimeData(data.get(), Qt::CopyAction, -1, 0, tree.getIndex("Keys")));
    EXPECT_EQ(doc.getGroupMinPlay("Keys"), 0);
    EXPECT_EQ(doc.getGroupMaxPlay("Keys"), 1);
    EXPECT_EQ(rows(tree), "Drums(snare),Keys(pad,kick,bass)");
}

TEST_F(ElementModels, DragDataCarriesNamesJoinedOnceEach)
{
    arrange();
    ASSERT_TRUE(doc.renameElt("snare", QString::fromUtf8("caisse claire é")));
    KTreeModel tree(&doc);
    KTracksModel trackList(&doc);
    const QString accented = QString::fromUtf8("caisse claire é");
    std::unique_ptr<QMimeData> fromTree(
        tree.mimeData({tree.getIndex("kick"), tree.getIndex(accented)}));
    EXPECT_EQ(fromTree->data(KModels::EltsDragDropMimeType), QString("kick|" + accented).toUtf8());
    EXPECT_EQ(KModels::namesFromMimeData(fromTree.get()), QStringList({"kick", accented}));
    std::unique_ptr<QMimeData> fromList(
        trackList.mimeData({trackList.index(0, 0), trackList.index(0, 1), trackList.index(0, 2)}));
    EXPECT_EQ(fromList->data(KModels::EltsDragDropMimeType), QByteArray("kick"));
    std::unique_ptr<QMimeData> none(trackList.mimeData({}));
    EXPECT_FALSE(none->hasFormat(KModels::EltsDragDropMimeType));
    // The accented name dragged from the tree drops back by its own name.
    EXPECT_TRUE(tree.dropMimeData(fromTree.get(), Qt::CopyAction, -1, 0, tree.getIndex("Keys")));
    EXPECT_EQ(rows(tree), "Drums,Keys(pad,kick," + accented + ")");
}

TEST_F(ElementModels, ListShowsFormatNameAndPlace)
{
    arrange();
    KListModel list(&doc);
    KTracksModel trackList(&doc);
    EXPECT_EQ(trackList.rowCount(), 4);
    EXPECT_EQ(trackList.columnCount(), 3);
    auto rowOf = [&](const QString& name) {
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, 1).data().toString() == name)
                return row;
        return -1;
    };
    const struct {
        const char* name;
        const char* place;
    } places[] = {{"kick", "(dans \"Drums\")"}, {"bass", ""}, {"Keys", "(à la racine)"}};
    for (const auto& p : places) {
        const int row = rowOf(p.name);
        ASSERT_GE(row, 0) << p.name;
        EXPECT_EQ(list.index(row, 2).data().toString(), QString::fromUtf8(p.place)) << p.name;
    }
    // In English through the library's own catalogue.
    QTranslator english;
    ASSERT_TRUE(english.load(":/TovraTr/document_en.qm"));
    QCoreApplication::installTranslator(&english);
    EXPECT_EQ(list.index(rowOf("kick"), 2).data().toString(), "(in \"Drums\")");
    EXPECT_EQ(list.index(rowOf("Keys"), 2).data().toString(), "(at the root)");
    EXPECT_EQ(KCtrlFile::tr("Suppression d'un groupe"), "Delete a group...");
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(list.index(rowOf("kick"), 0).data().toString(), "WAV");
    EXPECT_EQ(list.index(rowOf("Keys"), 0).data().toString(), "");
    // A 24-bit WAVE with the extensible header shows as the WAVE file it is.
    const QString wide = QString::fromStdString(
        fixtures::writeAudio(dir.file("wide.wav"), SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 44100, 1,
                             fixtures::sine(441, 44100, 440, 0.5)));
    ASSERT_EQ(doc.addTrack("wide", wide, nullptr), "wide");
    EXPECT_EQ(list.index(rowOf("wide"), 0).data().toString(), "WAV");
    EXPECT_FALSE(list.index(0, 0, list.index(0, 0)).isValid());
    EXPECT_FALSE(list.index(0, 3).isValid());
    EXPECT_FALSE(list.index(list.rowCount(), 0).isValid());
    // Item background: the element's colour, Tahoma, every column's text readable on it.
    list.setItemBackground(true);
    const QModelIndex kick = list.index(rowOf("kick"), 0);
    const auto luma = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    for (const QColor chosen : {QColor(200, 40, 40), QColor(Qt::black), QColor(250, 240, 120), QColor(254, 254, 254)}) {
        doc.setEltColor("kick", chosen, false);
        EXPECT_EQ(kick.data(Qt::BackgroundRole).value<QColor>(), chosen);
        for (int column = 0; column < 3; ++column) {
            const QColor text = list.index(rowOf("kick"), column).data(Qt::ForegroundRole).value<QColor>();
            EXPECT_GT(std::abs(luma(text) - luma(chosen)), 100.0) << chosen.name().toStdString() << " " << column;
        }
    }
    EXPECT_EQ(kick.data(Qt::FontRole).value<QFont>().family(), "Tahoma");
    EXPECT_TRUE(kick.data(Qt::FontRole).value<QFont>().bold());
    // Without a colour of its own the row keeps the view's (dark) background and text.
    EXPECT_FALSE(list.index(rowOf("Keys"), 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(list.index(rowOf("Keys"), 1).data(Qt::ForegroundRole).isValid());
}

// A track moved between groups announces its own row alone, in both lists, and the row shows
// its new place: views refit what changed, not every row.
TEST_F(ElementModels, AMoveAnnouncesOnlyTheMovedRow)
{
    arrange();
    KListModel list(&doc);
    KTracksModel trackList(&doc);
    QSignalSpy listChanges(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy trackChanges(&trackList, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(doc.removeEltFromGroup("Keys", "pad"));
    ASSERT_TRUE(doc.addEltInGroup("Drums", "pad"));
    for (auto [model, spy] : {std::pair<KListModel*, QSignalSpy*>{&list, &listChanges},
                              {&trackList, &trackChanges}}) {
        QStringList announced;
        for (const QList<QVariant>& change : *spy) {
            const QModelIndex from = change.at(0).toModelIndex();
            const QModelIndex to = change.at(1).toModelIndex();
            for (int row = from.row(); row <= to.row(); ++row)
                announced << model->index(row, 1).data().toString();
        }
        announced.removeDuplicates();
        EXPECT_EQ(announced, QStringList({"pad"}));
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 1).data().toString() == "pad") {
                EXPECT_EQ(model->index(row, 2).data().toString(),
                          QString::fromUtf8("(dans \"Drums\")"));
            }
        }
    }
}

// A new rule adds its own row to the element list and leaves every other row's place as it was;
// the lists and the tree end as models built afresh on the project do, and announce no other row.
TEST_F(ElementModels, ANewRuleAddsItsRowAndChangesNoPlace)
{
    TesterComplaints complaints;
    arrange();
    WatchedModels views(&doc);
    KTreeModel& tree = views.tree;
    KListModel& list = views.list;
    KTracksModel& trackList = views.trackList;
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
    auto table = [](const KListModel& model) {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row, 1).data().toString() + " " + model.index(row, 2).data().toString();
        return shown;
    };
    const QString exclusion = doc.createExclu({"kick", "bass"}, "one of them");
    ASSERT_FALSE(exclusion.isEmpty());
    const QString implication = doc.createImply("pad", {"snare"}, QString());
    ASSERT_FALSE(implication.isEmpty());
    const QString equivalence = doc.createEquiv("Same", {"kick", "pad"}, QString());
    ASSERT_FALSE(equivalence.isEmpty());
    const QStringList listed = table(list);
    for (const QString& rule : {exclusion, implication, equivalence})
        EXPECT_EQ(listed.filter(QRegularExpression("^" + QRegularExpression::escape(rule) + " ")).size(), 1)
            << rule.toStdString();
    EXPECT_EQ(listed, table(KListModel(&doc)));
    EXPECT_EQ(table(trackList), table(KTracksModel(&doc)));
    EXPECT_EQ(rows(tree), "Drums(kick,snare),Keys(pad)");
    EXPECT_EQ(rows(tree), rows(KTreeModel(&doc)));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(complaints.count(), 0);
}

// An always-on switch makes and deletes a hidden rule: the lists gain and lose its row with it.
TEST_F(ElementModels, AlwaysOnSwitchedOnAndOffEndsAsModelsBuiltAfresh)
{
    TesterComplaints complaints;
    arrange();
    KTreeModel tree(&doc);
    KListModel list(&doc);
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
    QAbstractItemModelTester t1(&list, mode), t2(&tree, mode);
    auto names = [](const KListModel& model) {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row, 1).data().toString();
        return shown;
    };
    for (const bool on : {true, true, false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(doc.setEltNotMute("kick", on));
        EXPECT_EQ(names(list).contains(KObjFile::NotMutePrefix + "kick"), on);
        EXPECT_EQ(names(list), names(KListModel(&doc)));
        EXPECT_EQ(rows(tree), rows(KTreeModel(&doc)));
    }
    EXPECT_EQ(complaints.count(), 0);
}

// Moves between groups change only the rows below the groups they touch: the tree and the lists
// follow each move without a reset and end as models built afresh on the project do, for groups
// nested, shown twice, brought to or from the top, and tracks leaving their last group or coming
// from the imported ones.
TEST_F(ElementModels, MovesBetweenGroupsEndAsModelsBuiltAfresh)
{
    arrange();
    ASSERT_TRUE(doc.group("Both", {"Keys"}));
    expectViewsFollow({
        {"a track to a group shown twice", [&] { return doc.moveEltToGroup("snare", "Keys"); },
         "Drums(kick),Both(Keys(pad,snare))"},
        {"a group into a group", [&] { return doc.moveEltToGroup("Drums", "Keys"); },
         "Both(Keys(pad,snare,Drums(kick)))"},
        {"a track out of a nested group", [&] { return doc.moveEltToGroup("kick", "Both"); },
         "Both(Keys(pad,snare,Drums),kick)"},
        {"an imported track into a group", [&] { return doc.moveEltToGroup("bass", "Drums"); },
         "Both(Keys(pad,snare,Drums(bass)),kick)"},
        {"a track leaving its last group", [&] { return doc.removeEltFromGroup("Drums", "bass"); },
         "Both(Keys(pad,snare,Drums),kick)"},
        {"a group to the top", [&] { return doc.removeEltFromGroup("Keys", "Drums"); },
         "Drums,Both(Keys(pad,snare),kick)"},
        {"a top group into a group", [&] { return doc.moveEltToGroup("Drums", "Both"); },
         "Both(Keys(pad,snare),kick,Drums)"},
    });
}

// The editor's delete: a rule, a track held by a rule, a nested group, a group with a member.
// The rows of what went leave, the rows left show their new place, and nothing is reset.
TEST_F(ElementModels, RemovalsEndAsModelsBuiltAfresh)
{
    arrange();
    ASSERT_TRUE(doc.group("Both", {"Keys"}));
    const QString kickPad = doc.createExclu({"kick", "pad"}, QString());
    const QString snareBass = doc.createExclu({"snare", "bass"}, QString());
    ASSERT_FALSE(kickPad.isEmpty());
    ASSERT_FALSE(snareBass.isEmpty());
    auto removal = [this](const QString& name) {
        return [this, name] { return doc.removeElement(name); };
    };
    expectViewsFollow({
        {"a rule", removal(kickPad), "Drums(kick,snare),Both(Keys(pad))"},
        // The project's last element takes the removed one's place among the top rows.
        {"a track held by a rule", removal("snare"), "Both(Keys(pad)),Drums(kick)"},
        // A member left without a group goes back among the imported tracks.
        {"a nested group", removal("Keys"), "Both,Drums(kick)"},
        {"a group with a member", removal("Drums"), "Both"},
    });
}

// Drums {kick, snare} and Keys {pad}, bass at the top; no track was imported.
void buildDrumsAndKeys(Document& d)
{
    for (const char* name : {"kick", "snare", "bass", "pad"})
        ASSERT_EQ(addBitstreamTrack(d.getKFile(), name, 0, nullptr, 44100, 0), 1);
    ASSERT_TRUE(d.KObjFile::createGroup("Drums", {"kick", "snare"}, 0, -1));
    ASSERT_TRUE(d.KObjFile::createGroup("Keys", {"pad"}, 0, -1));
}

// A project whose tracks were never imported has no import group until a track leaves its last
// group: the edit that makes it, whether it leaves the group empty or puts the track in it,
// inserts that group's row alone after the last one and announces the rows whose place changed
// and no other; nothing is reset, moved or laid out again, and the lists and the tree end as
// models built afresh on the project do.
TEST_F(ElementModels, AnEditMakingTheImportGroupAnnouncesOnlyTheRowsItChanges)
{
    struct Case {
        QString what;
        std::function<bool(Document&)> edit;
        QStringList listChanges;
        QStringList trackChanges;
    };
    const QString made = "+" + KObjFile::ImportAudioGrpName;
    const std::vector<Case> cases = {
        {"a track moved out of its last group (the import group left empty)",
         [](Document& d) { return d.moveEltToGroup("pad", "Drums"); },
         {made, "data pad"},
         {"data pad"}},
        {"a track taken out of its last group (into the import group)",
         [](Document& d) { return d.removeEltFromGroup("Keys", "pad"); },
         {made, "data pad"},
         {"data pad"}},
        {"a group removed with its only member",
         [](Document& d) { return d.removeElement("Keys"); },
         {"-5-5", made, "data pad"},
         {"data pad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        TesterComplaints complaints;
        Document d;
        ASSERT_NO_FATAL_FAILURE(buildDrumsAndKeys(d));
        ASSERT_FALSE(d.contains(KObjFile::ImportAudioGrpName));
        WatchedModels views(&d);
        KTreeModel& tree = views.tree;
        KListModel& list = views.list;
        KTracksModel& trackList = views.trackList;
        QStringList listLog, trackLog;
        recordNamedModelChanges(&list, &listLog);
        recordNamedModelChanges(&trackList, &trackLog);
        ASSERT_TRUE(c.edit(d));
        EXPECT_TRUE(d.contains(KObjFile::ImportAudioGrpName));
        EXPECT_EQ(listLog, c.listChanges);
        EXPECT_EQ(trackLog, c.trackChanges);
        EXPECT_EQ(listedRows(list), listedRows(KListModel(&d)));
        EXPECT_EQ(listedRows(trackList), listedRows(KTracksModel(&d)));
        EXPECT_EQ(rows(tree), rows(KTreeModel(&d)));
        EXPECT_EQ(complaints.count(), 0);
    }
}

// A group made as the group dialog makes it (one checked edit naming what it touches) or by the
// document's own group edits, and a track put into a group: the list appends the rows of the
// elements made and announces the rows whose place changed and no other; the tree inserts and
// removes the rows below the groups touched. Nothing is reset, and the lists and the tree end as
// models built afresh on the project do.
TEST_F(ElementModels, GroupEditsAnnounceOnlyTheRowsTheyAddOrChange)
{
    struct Case {
        QString what;
        std::function<bool(Document&)> edit;
        QStringList listChanges;
        QStringList treeChanges;
        QString after;
    };
    // The group dialog's edit: the group made with its members taken out of their groups, then
    // placed into `location` unless it stays on top.
    auto dialog = [](const QString& name, const QStringList& members, const QString& location) {
        return [=](Document& d) {
            QStringList reach{name};
            for (const QString& member : members)
                reach << member << d.getParent(member);
            if (!location.isEmpty())
                reach << location;
            return d.checkedEdits(
                KCtrlFile::ActCreateGroup,
                [&] {
                    return d.KObjFile::createGroupWithRemovingElements(name, members, 0, -1)
                           && (location.isEmpty() || d.KObjFile::addEltInGroup(location, name));
                },
                reach);
        };
    };
    const QString import = KObjFile::ImportAudioGrpName;
    const std::vector<Case> cases = {
        {"the dialog's group on top, a track from each group",
         dialog("New", {"snare", "pad"}, QString()),
         {"+" + import + ",New", "data snare", "data pad"},
         {"+3-3", "+0-0", "+1-1", "-1-1", "-0-0"},
         "bass,Drums(kick),Keys,New(snare,pad)"},
        {"the dialog's group inside a group",
         dialog("New", {"kick"}, "Keys"),
         {"+" + import + ",New", "data kick"},
         {"+1-1", "+0-0", "-0-0"},
         "bass,Drums(snare),Keys(pad,New(kick))"},
        {"the document's group made of members taken out of their groups",
         [](Document& d) { return d.createGroupWithRemovingElements("New", {"kick"}, 0, -1); },
         {"+" + import + ",New", "data kick"},
         {"+3-3", "+0-0", "-0-0"},
         "bass,Drums(snare),Keys(pad),New(kick)"},
        {"the document's group of a member kept where it was",
         [](Document& d) { return d.createGroup("New", {"pad"}, 0, -1); },
         {"+New"},
         {"+3-3", "+0-0"},
         "bass,Drums(kick,snare),Keys(pad),New(pad)"},
        {"a track put into a group",
         [](Document& d) { return d.addEltInGroup("Drums", "pad"); },
         {},
         {"+2-2"},
         "bass,Drums(kick,snare,pad),Keys(pad)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        TesterComplaints complaints;
        Document d;
        ASSERT_NO_FATAL_FAILURE(buildDrumsAndKeys(d));
        WatchedModels views(&d);
        KTreeModel& tree = views.tree;
        KListModel& list = views.list;
        KTracksModel& trackList = views.trackList;
        QStringList listLog, treeLog;
        recordNamedModelChanges(&list, &listLog);
        recordModelChanges(&tree, &treeLog);
        ASSERT_TRUE(c.edit(d));
        EXPECT_EQ(listLog, c.listChanges);
        EXPECT_EQ(treeLog, c.treeChanges);
        EXPECT_EQ(rows(tree), c.after);
        EXPECT_EQ(listedRows(list), listedRows(KListModel(&d)));
        EXPECT_EQ(listedRows(trackList), listedRows(KTracksModel(&d)));
        EXPECT_EQ(rows(tree), rows(KTreeModel(&d)));
        EXPECT_EQ(complaints.count(), 0);
    }
}

// Neighbouring rows changing place in one plain change of their group (no edit announced): each
// of their rows shows its new place.
TEST_F(ElementModels, NeighbouringRowsChangedTogetherAreEachAnnounced)
{
    arrange();
    expectViewsFollow({
        {"a track out of a group and the next one into it",
         [this] {
             if (!doc.KObjFile::removeEltFromGroup("Drums", "snare")
                 || !doc.KObjFile::addEltInGroup("Drums", "bass"))
                 return false;
             emit doc.modifiedElement("Drums");
             return true;
         },
         "Drums(kick,bass),Keys(pad)"},
    });
}

// A top group removed before others: the rows after it take its place and keep their members.
TEST_F(ElementModels, RemovingAFirstTopRowKeepsTheRowsAfterItInPlace)
{
    arrange();
    ASSERT_TRUE(doc.group("Both", {"Keys"}));
    expectViewsFollow({
        {"the first top group", [this] { return doc.removeElement("Drums"); }, "Both(Keys(pad))"},
    });
}

// Tracks added as an import adds them: each signal may come after the worker has added more
// (queued from its thread), so a signal lists every track made since the last one, as one
// insertion after the last row, and a later one finds nothing new. The lists end as lists built
// afresh, the tree shows no imported track, and nothing is reset, moved or removed; where the
// rows are no longer the project's first elements (a removal not yet announced) the lists are
// brought in line.
TEST_F(ElementModels, AddedTracksAppendTheirRowsAndEndAsModelsBuiltAfresh)
{
    TesterComplaints complaints;
    arrange();
    WatchedModels views(&doc);
    KTreeModel& tree = views.tree;
    KListModel& list = views.list;
    KTracksModel& trackList = views.trackList;
    const auto table = listedRows;
    const auto record = recordModelChanges;
    QStringList listLog, trackLog, treeLog;
    record(&list, &listLog);
    record(&trackList, &trackLog);
    record(&tree, &treeLog);
    const QString treeBefore = rows(tree);
    // Adds tracks with the document's signals held back, then sends the held signals in order,
    // as the worker's queued signals arrive.
    auto addHeld = [this](const QStringList& names, const std::function<void()>& meanwhile = {}) {
        doc.blockSignals(true);
        const QStringList added = addTracks(doc, dir, names);
        if (meanwhile)
            meanwhile();
        doc.blockSignals(false);
        for (const QString& name : added)
            emit doc.addedTrack(name);
        return added.size() == names.size();
    };
    struct Step
    {
        QString what;
        std::function<bool()> add;
        QStringList listChanges;
        QStringList trackChanges;
    };
    // The project starts with 4 tracks, the import group and 2 groups (7 elements).
    const std::vector<Step> steps = {
        {"one track", [&] { return addTracks(doc, dir, {"t1"}).size() == 1; }, {"+7-7"}, {"+4-4"}},
        {"three tracks before the first signal",
         [&] {
             return addHeld({"t2", "t3", "t4"});
         },
         {"+8-10"},
         {"+5-7"}},
        {"one more", [&] { return addHeld({"t5"}); }, {"+11-11"}, {"+8-8"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what.toStdString());
        listLog.clear();
        trackLog.clear();
        ASSERT_TRUE(step.add());
        EXPECT_EQ(listLog, step.listChanges);
        EXPECT_EQ(trackLog, step.trackChanges);
        EXPECT_EQ(table(list), table(KListModel(&doc)));
        EXPECT_EQ(table(trackList), table(KTracksModel(&doc)));
    }
    // A listed track removed unannounced before the tracks' signals: the lists are read again.
    ASSERT_TRUE(addHeld({"t6", "t7"}, [&] { ASSERT_TRUE(doc.KObjFile::removeElement("kick")); }));
    EXPECT_EQ(table(list), table(KListModel(&doc)));
    EXPECT_EQ(table(trackList), table(KTracksModel(&doc)));
    EXPECT_FALSE(listLog.contains("reset"));
    EXPECT_EQ(treeLog, QStringList());
    EXPECT_EQ(rows(tree), treeBefore);
    emit doc.removedElement("kick");
    EXPECT_EQ(rows(tree), rows(KTreeModel(&doc)));
    EXPECT_EQ(complaints.count(), 0);
}

// A move between groups is announced by several signals; a handler of the first may edit the
// project again before the others come. The views end showing both edits.
TEST_F(ElementModels, AMoveShowsWithAnEditMadeWhileItWasAnnounced)
{
    TesterComplaints complaints;
    arrange();
    KTreeModel tree(&doc);
    KListModel list(&doc);
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
    QAbstractItemModelTester t1(&tree, mode), t2(&list, mode);
    bool grouped = false;
    QObject::connect(&doc, &KCtrlFile::modifiedElement, &doc, [&] {
        if (!std::exchange(grouped, true)) {
            EXPECT_TRUE(doc.group("Low", {"bass"}));
        }
    });
    ASSERT_TRUE(doc.moveEltToGroup("snare", "Keys"));
    EXPECT_EQ(rows(tree), "Drums(kick),Keys(pad,snare),Low(bass)");
    QStringList places;
    for (int row = 0; row < list.rowCount(); ++row)
        places << list.index(row, 1).data().toString() + " " + list.index(row, 2).data().toString();
    EXPECT_TRUE(places.contains(QString::fromUtf8("snare (dans \"Keys\")"))) << places.join('|').toStdString();
    EXPECT_TRUE(places.contains(QString::fromUtf8("bass (dans \"Low\")"))) << places.join('|').toStdString();
    EXPECT_EQ(complaints.count(), 0);
}

TEST_F(ElementModels, SkinColoursByDepthAndPlayStatus)
{
    arrange();
    ASSERT_TRUE(doc.group("Top", {"Drums"}));
    KTreeModel tree(&doc);
    EXPECT_FALSE(tree.getIndex("kick").data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(tree.getIndex("kick").data(Qt::ForegroundRole).isValid());
    SItemSkinOptions skin;
    skin.color0 = QColor(1, 2, 3);
    skin.color1 = QColor(4, 5, 6);
    skin.color2 = QColor(10, 10, 10);
    skin.color6 = QColor(20, 0, 0);
    skin.text = "Ma musique";
    skin.color4 = QColor(7, 7, 7);
    tree.setSkinOptions(skin);
    const struct {
        const char* name;
        QColor background;
    } depths[] = {{"Top", QColor(10, 10, 10)}, {"Drums", QColor(30, 10, 10)}, {"kick", QColor(50, 10, 10)}};
    for (const auto& d : depths)
        EXPECT_EQ(tree.getIndex(d.name).data(Qt::BackgroundRole).value<QBrush>().color(),
                  d.background)
            << d.name;
    skin.color6 = QColor(200, 0, 0);
    tree.setSkinOptions(skin);
    EXPECT_EQ(tree.getIndex("kick").data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 10, 10));
    EXPECT_EQ(tree.headerData(0, Qt::Horizontal).toString(), "Ma musique");
    EXPECT_EQ(tree.headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(7, 7, 7));
    EXPECT_FALSE(tree.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(tree.getIndex("kick").data(Qt::ForegroundRole).value<QColor>(), QColor(4, 5, 6));
    EXPECT_FALSE(doc.setEltStatus("kick", true, true).isEmpty());
    EXPECT_EQ(tree.getIndex("kick").data(Qt::ForegroundRole).value<QColor>(), QColor(1, 2, 3));
}

TEST_F(ElementModels, ColourIconHasAOnePixelBlackFrame)
{
    const QImage icon = KTreeModel::getColorIcon(Qt::red).pixmap(16, 16).toImage();
    ASSERT_EQ(icon.size(), QSize(16, 16));
    const struct {
        int x, y;
        QColor colour;
    } pixels[] = {{0, 0, Qt::black}, {1, 1, Qt::red}, {14, 14, Qt::red}, {15, 15, Qt::black}, {15, 8, Qt::black}};
    for (const auto& p : pixels)
        EXPECT_EQ(QColor(icon.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
    arrange();
    KTreeModel tree(&doc);
    doc.setEltColor("Keys", QColor(0, 0, 255), false);
    EXPECT_FALSE(tree.getIndex("Keys").data(Qt::DecorationRole).isValid());
    tree.setColorSelection(true);
    EXPECT_EQ(tree.getIndex("Keys").data(Qt::DecorationRole).typeId(), QMetaType::QIcon);
    EXPECT_FALSE(tree.getIndex("pad").data(Qt::DecorationRole).isValid()) << "tracks get no square";
}

// A group without a colour of its own is stored with the engine's "none", which reads as white:
// its square and its rows take the view's own colours, while an author's colour (black or any
// other) shows as it is.
TEST_F(ElementModels, GroupWithoutColourShowsTheViewsBackgroundNotWhite)
{
    const QPalette previous = QGuiApplication::palette();
    QPalette dark = previous;
    dark.setColor(QPalette::Base, QColor(42, 45, 51));
    dark.setColor(QPalette::Mid, QColor(74, 79, 89));
    QGuiApplication::setPalette(dark);
    arrange();
    doc.setEltColor("Keys", QColor(0, 0, 0), false);
    KTreeModel tree(&doc);
    tree.setColorSelection(true);
    const auto square = [&](const QString& name) {
        return tree.getIndex(name).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    const QImage none = square("Drums");
    ASSERT_EQ(none.size(), QSize(16, 16));
    EXPECT_EQ(QColor(none.pixel(8, 8)), QColor(42, 45, 51));
    EXPECT_EQ(QColor(none.pixel(0, 0)), QColor(74, 79, 89));
    EXPECT_EQ(QColor(none.pixel(15, 8)), QColor(74, 79, 89));
    EXPECT_EQ(QColor(square("Keys").pixel(8, 8)), QColor(0, 0, 0)) << "an author's black stays black";
    tree.setColorSelection(false);
    tree.setItemBackground(true);
    EXPECT_FALSE(tree.getIndex("Drums").data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(tree.getIndex("Drums").data(Qt::DecorationRole).isValid());
    EXPECT_EQ(tree.getIndex("Keys").data(Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 0));
    QGuiApplication::setPalette(previous);
}

TEST_F(ElementModels, UnloadedBetweenReplacementAndReloadAndDeafToAnEarlierDocument)
{
    arrange();
    KTreeModel tree(&doc);
    KListModel list(&doc);
    tree.cleanAll();
    EXPECT_EQ(tree.rowCount(), 0);
    EXPECT_FALSE(tree.index(0, 0).isValid());
    tree.reloaded_slot();
    EXPECT_EQ(rows(tree), "Drums(kick,snare),Keys(pad)");
    EXPECT_FALSE(tree.index(0, 1).isValid());
    EXPECT_FALSE(tree.index(5, 0).isValid());
    // Both models are empty while the document swaps its project.
    QStringList seen;
    QObject::connect(&doc, &KCtrlFile::destroyKFile, &tree, [&] {
        seen << QString::number(tree.rowCount()) + "/" + QString::number(list.rowCount());
    });
    doc.copyElts();
    doc.resetElts();
    EXPECT_EQ(seen, QStringList({"0/0"}));
    EXPECT_EQ(rows(tree), "Drums(kick,snare),Keys(pad)");
    // Bound to another document, the model no longer follows the first one.
    Document other;
    tree.setKFile(&other);
    list.setKFile(&other);
    ASSERT_TRUE(doc.group("Late", {"bass"}));
    EXPECT_EQ(tree.rowCount(), 0);
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace
