// A checked edit that ends refused (the author aborts at the question, a contradiction, or the
// edit itself fails) gives the project back exactly as it was, whichever checkpoint it took: the
// project file's text is the same byte for byte, and so are the fields the file leaves out (ids,
// creation order, statuses, mute and solo, counts); the element views end as views built afresh.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "ElementTestEnv.h"
#include "KFile.h"
#include "KListModel.h"
#include "KProjectLock.h"
#include "KTreeModel.h"
#include "KZarkXml.h"
#include "ModelChangeLog.h"

namespace {

// Opens the two checkpoint queries to the tests, so they can check what kind of checkpoint a
// checked edit took and that none is left once the edit ends.
class Document : public KCtrlFile
{
public:
    using KCtrlFile::checkpointIsRecord;
    using KCtrlFile::hasCheckpoint;
};

// Joins the names of the queued elements from head to tail with commas; an empty queue gives an
// empty text, so "parents[]" shows an element without parents.
QString names(const GQueue& list)
{
    QStringList shown;
    for (const GList* l = list.head; l; l = l->next)
        shown << static_cast<const KElement*>(l->data)->name;
    return shown.join(',');
}

// The project as its file writes it, then every element in creation order with what the file
// leaves out, then the elements by id.
std::string projectState(const KObjFile& doc)
{
    KFile* f = doc.getKFile();
    std::string text;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void, and this one returns the text.
    EXPECT_TRUE(appendXmlDescText(f, 0, &text));
    QString more = QString("\ncount %1 groups %2 solo %3 ranks %4\n")
                       .arg(f->eltCount)
                       .arg(f->groupCount)
                       .arg(f->soloCount)
                       .arg(f->createdRanks);
    // Walking the creation chain rather than the file's order means a restore that rebuilds the
    // elements in another order changes this text even when the written file stays the same.
    for (const KElement* e = f->firstCreated; e; e = e->nextCreated) {
        more += QString("%1 #%2 t%3 s%4 m%5 o%6 v%7 c%8 p%9 l%10 g%11 rank%12 parents[%13]")
                    .arg(e->name)
                    .arg(e->id)
                    .arg(e->type)
                    .arg(e->status)
                    .arg(e->mute)
                    .arg(e->solo)
                    .arg(e->visible)
                    .arg(e->color)
                    .arg(e->pan)
                    .arg(e->levels->level)
                    .arg(e->levels->gain)
                    .arg(e->createdRank)
                    .arg(names(e->parents));
        more += QString(" impliedBy[%1] comment[%2]")
                    .arg(names(e->impliedBy))
                    .arg(e->comment ? e->comment : "");
        if (e->type == KELT_GROUP) {
            const auto* g = static_cast<const KGroupData*>(e->data);
            more += QString(" kind%1 n%2 playing%3 members[%4]")
                        .arg(g->kind)
                        .arg(g->memberCount)
                        .arg(g->playCount)
                        .arg(names(g->members));
            // An implication group's kindData is read as the name of what implies; any other kind
            // that has kindData is read as two ints, printed as its bounds.
            if (g->kind == KCONST_IMPLY)
                more += QString(" implying %1").arg(static_cast<const char*>(g->kindData));
            else if (g->kindData)
                more += QString(" bounds %1 %2")
                            .arg(static_cast<const int*>(g->kindData)[0])
                            .arg(static_cast<const int*>(g->kindData)[1]);
        }
        more += '\n';
    }
    // Lists the names at ids 0 to eltCount-1, so the same elements given back under other ids
    // compare as different.
    for (int id = 0; id < f->eltCount; ++id)
        more += QString("%1 ").arg(f->eltsById[id]->name);
    // Each mix's level table, which the file writes only for what the mix plays.
    QList<const KMix*> mixes{f->mixes->current};
    // The current mix comes first, then the stored mixes in their queue order.
    for (const GList* l = f->mixes->order.head; l; l = l->next)
        mixes << static_cast<const KMix*>(l->data);
    for (const KMix* mix : mixes) {
        QStringList levels;
        GHashTableIter it;
        gpointer name, gain;
        // A hash table's iteration order is not fixed, so the entries are sorted below before
        // being joined; otherwise two equal tables could print differently.
        g_hash_table_iter_init(&it, mix->levels);
        while (g_hash_table_iter_next(&it, &name, &gain))
            levels << QString("%1=%2")
                          .arg(static_cast<const char*>(name))
                          .arg(*static_cast<double*>(gain));
        levels.sort();
        more += QString("\nmix %1: %2").arg(mix->name, levels.join(' '));
    }
    return text + more.toStdString();
}

// Tracks a..h and x; groups Drums {a, b, x}, Keys {c, Inner {d, e}}, Closed {} letting nothing
// play, Solo {g}; h imported, f at the top; an exclusion, two implications, an equivalence, two
// always-on rules, a hidden group Pick {a, f} letting one play as a game's rules do (the rule
// kinds a project file holds), two stored mixes, some tracks playing, a level moved, a mute and a
// solo. x can never play (an exclusion with the always-on g), so every check warns.
void build(Document& doc)
{
    // Each track is added under its own lock, which is released at the end of the iteration;
    // addBitstreamTrack reports success as 1.
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h", "x"}) {
        const KProjectLock lock;
        ASSERT_EQ(addBitstreamTrack(doc.getKFile(), t, 0, nullptr, 44100, 0), 1);
    }
    // Qualified calls reach the base class's edits directly, not the checked ones the refusal
    // cases go through.
    ASSERT_TRUE(doc.KObjFile::createGroup("Drums", {"a", "b", "x"}, 0, 3));
    ASSERT_TRUE(doc.KObjFile::createGroup("Inner", {"d", "e"}, 0, 2));
    // Inner must exist before Keys, which names it as a member.
    ASSERT_TRUE(doc.KObjFile::createGroup("Keys", {"c", "Inner"}, 0, 2));
    ASSERT_TRUE(doc.KObjFile::createGroup("Closed", {}, 0, 0));
    ASSERT_TRUE(doc.KObjFile::createGroup("Solo", {"g"}, 0, 1));
    // h goes into the import group and is then hidden, so a restore must also give back
    // visibility.
    doc.createImportGroup();
    ASSERT_TRUE(doc.KObjFile::addEltInGroup(KObjFile::ImportAudioGrpName, "h"));
    doc.hide("h");
    ASSERT_FALSE(doc.KObjFile::createExclu({"a", "c"}, "not together").isEmpty());
    ASSERT_FALSE(doc.KObjFile::createImply("b", {"d"}, QString()).isEmpty());
    ASSERT_FALSE(doc.KObjFile::createImply("b", {"e"}, QString()).isEmpty());
    ASSERT_FALSE(doc.KObjFile::createEquiv("Same", {"e", "f"}, QString()).isEmpty());
    ASSERT_TRUE(doc.KObjFile::setEltNotMute("g", true));
    ASSERT_TRUE(doc.KObjFile::setEltNotMute("h", true));
    // With g always on, this exclusion means x can never play, and that is why every later check
    // raises a question.
    ASSERT_FALSE(doc.KObjFile::createExclu({"g", "x"}, QString()).isEmpty());
    {
        const KProjectLock lock;
        // Pick is built with the lower-level calls under one lock; createDataGrp(0, 1) sets the
        // bounds that let at most one of a and f play.
        ASSERT_EQ(createElt(doc.getKFile(), KCONST_GROUP, "Pick", createDataGrp(0, 1)), 1);
        hideElt(doc.getKFile(), "Pick");
        ASSERT_EQ(addSubElt(doc.getKFile(), "Pick", "a"), 1);
        ASSERT_EQ(addSubElt(doc.getKFile(), "Pick", "f"), 1);
    }
    // a and g are playing when Mix A is stored; c is added and its level moved before Mix B, so
    // the two stored mixes differ.
    doc.setEltStatus("a", true, false);
    doc.setEltStatus("g", true, false);
    ASSERT_TRUE(doc.saveCurrentMix("Mix A"));
    doc.setEltStatus("c", true, false);
    ASSERT_TRUE(doc.setElementLevel("c", 20, TMS_PLAYING_BUT_MOVED, false));
    ASSERT_TRUE(doc.saveCurrentMix("Mix B"));
    doc.setEltMute("b", true);
    doc.setEltSolo("Keys", true);
    // Gains stored for the rules too, as an older file may hold them.
    for (KMix* mix : {doc.getKFile()->mixes->current, findASlct(doc.getKFile(), "Mix A")})
        for (const char* rule : {"_cstt_auto_", "_cstt_auto__0", "Pick"})
            ASSERT_EQ(KMix_addLevelToElt(mix, rule, 0.5), 1);
}

// Answers the questions from a queue of buttons (Abort, then Ok to an error, once it is empty),
// and notes whether the document's checkpoint was an edit record when each was asked.
struct Answers {
    // The handler captures this and doc, so an Answers must stay where it is and outlive every
    // question; its destructor puts back the handler it replaced.
    Answers(QList<QMessageBox::StandardButton> queued, const Document& doc)
        : queued(std::move(queued))
    {
        previous = KPrompt::setHandler([this, &doc](const KPrompt::Request& request) {
            asked << request.title;
            recorded << doc.checkpointIsRecord();
            KPrompt::Answer answer;
            // With the queue {Ignore}, the first question is answered Ignore, the next one Abort
            // if it offers Abort, and any later one that does not offer it Ok.
            answer.button = !this->queued.isEmpty()                  ? this->queued.takeFirst()
                            : (request.buttons & QMessageBox::Abort) ? QMessageBox::Abort
                                                                     : QMessageBox::Ok;
            return answer;
        });
    }
    ~Answers() { KPrompt::setHandler(previous); }
    QList<QMessageBox::StandardButton> queued;
    QStringList asked;
    QList<bool> recorded;
    KPrompt::Handler previous;
};

struct Refusal {
    const char* what;
    std::function<bool(Document&)> edit;
    // Answers taken from the front of the queue before the handler falls back to Abort.
    QList<QMessageBox::StandardButton> answers; // before the final Abort
    bool asks;                                  // false: the edit itself fails, nothing is asked
};

// Lets gtest name each case by its text in failure messages instead of dumping the struct's bytes.
void PrintTo(const Refusal& r, std::ostream* out)
{
    *out << r.what;
}

class RefusedEdit : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(RefusedEdit, GivesTheProjectBackExactlyAndTheViewsAsBuiltAfresh)
{
    const Refusal& row = GetParam();
    Document doc;
    ASSERT_NO_FATAL_FAILURE(build(doc));
    // Made before the two testers, so any complaint they log while checking the models is counted
    // and reported as a failure.
    TesterComplaints complaints;
    KTreeModel tree(&doc);
    KListModel list(&doc);
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
    QAbstractItemModelTester treeTester(&tree, mode), listTester(&list, mode);
    // The snapshot is taken after the models and testers are built and before the edit, so the
    // edit is the only change between the two snapshots.
    const std::string before = projectState(doc);
    QSignalSpy reloads(&doc, &KCtrlFile::reloaded);
    QSignalSpy drops(&doc, &KCtrlFile::destroyKFile);

    Answers answers(row.answers, doc);
    // Every case must end refused: the checked edit reports failure whether the author aborted or
    // the edit itself failed.
    EXPECT_FALSE(row.edit(doc));
    // A case with asks false fails before any question; one with asks true must have asked at
    // least once.
    EXPECT_EQ(!answers.asked.isEmpty(), row.asks);
    // Every checked edit keeps a record of what it changes rather than a copy of the project.
    EXPECT_FALSE(answers.recorded.contains(false));

    EXPECT_EQ(projectState(doc), before);
    EXPECT_FALSE(doc.hasCheckpoint());
    // Giving the project back drops the current project at least once, and the views are told
    // through exactly one reload.
    EXPECT_GE(drops.count(), 1);
    EXPECT_EQ(reloads.count(), 1);
    // Views built afresh on the restored document are the reference that the long-lived models
    // must match.
    EXPECT_EQ(rows(tree), rows(KTreeModel(&doc)));
    EXPECT_EQ(listedRows(list), listedRows(KListModel(&doc)));
    EXPECT_EQ(complaints.count(), 0);
}

// The creating calls return the new element's name, empty when nothing was made, so this turns
// that into the bool a Refusal's edit returns.
bool named(const QString& name)
{
    return !name.isEmpty();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, RefusedEdit,
    ::testing::Values(
        Refusal{"exclusion",
                [](Document& d) {
                    // a and e are not yet excluded, so the edit changes the project and runs the
                    // check, which warns because of x and gets Abort.
                    return named(d.createExclu({"a", "e"}, "why"));
                },
                {},
                true},
        Refusal{"implication",
                [](Document& d) {
                    // With no answers queued, the first question gets Abort.
                    return named(d.createImply("c", {"f", "a"}, "so"));
                },
                {},
                true},
        Refusal{"equivalence",
                [](Document& d) {
                    // Pair is a new name; the next case reuses Same, which build already made.
                    return named(d.createEquiv("Pair", {"b", "c"}, QString()));
                },
                {},
                true},
        Refusal{"equivalence replacing one",
                [](Document& d) { return named(d.createEquiv("Same", {"b"}, QString())); },
                {},
                true},
        Refusal{"group of an imported and a top track",
                [](Document& d) {
                    // f sits at the top and h in the import group, so the restore must give both
                    // back to their old parents.
                    return d.createGroup("New", {"f", "h"}, 0, 1);
                },
                {},
                true},
        Refusal{"group taking members from groups",
                [](Document& d) {
                    // a is taken from Drums and d from Inner, a nested group, so both parents must
                    // get their member back.
                    return d.createGroupWithRemovingElements("Taken", {"a", "d"}, 0, 2);
                },
                {},
                true},
        Refusal{
            "bounds", [](Document& d) { return d.setGroupMinMaxPlay("Drums", 1, 1); }, {}, true},
        Refusal{"member added", [](Document& d) { return d.addEltInGroup("Keys", "f"); }, {}, true},
        Refusal{"member added to a closed group, refused when opened",
                [](Document& d) { return d.addEltInGroup("Closed", "f"); },
                {},
                true},
        Refusal{"member added to a closed group, refused once added",
                [](Document& d) { return d.addEltInGroup("Closed", "f"); },
                {QMessageBox::Ignore},
                true},
        Refusal{"move between groups",
                [](Document& d) { return d.moveEltToGroup("a", "Keys"); },
                {},
                true},
        Refusal{"move into a nested group",
                [](Document& d) { return d.moveEltToGroup("b", "Inner"); },
                {},
                true},
        Refusal{"move of a group into a group",
                [](Document& d) { return d.moveEltToGroup("Inner", "Drums"); },
                {},
                true},
        Refusal{"move of a top track into a closed group",
                [](Document& d) { return d.moveEltToGroup("f", "Closed"); },
                {},
                true},
        Refusal{"move failing (a group into its own member)",
                [](Document& d) { return d.moveEltToGroup("Keys", "Inner"); },
                {},
                false},
        Refusal{"last member taken out of its group",
                [](Document& d) { return d.removeEltFromGroup("Solo", "g"); },
                {},
                true},
        Refusal{"member taken out of a nested group",
                [](Document& d) { return d.removeEltFromGroup("Inner", "d"); },
                {},
                true},
        Refusal{"always-on rule", [](Document& d) { return d.setEltNotMute("f", true); }, {}, true},
        Refusal{"always-on rule cleared",
                [](Document& d) { return d.setEltNotMute("h", false); },
                {},
                true},
        Refusal{"creation failing on an unknown member",
                [](Document& d) {
                    // nosuch names no element, so creation fails before any check and nothing is
                    // asked.
                    return named(d.createExclu({"a", "nosuch"}, QString()));
                },
                {},
                false},
        Refusal{
            "rule removed", [](Document& d) { return d.removeElement("_cstt_auto_"); }, {}, true},
        Refusal{"implication removed",
                [](Document& d) { return d.removeElement("_cstt_auto__0"); },
                {},
                true},
        Refusal{"track removed", [](Document& d) { return d.removeElement("b"); }, {}, true},
        Refusal{
            "nested group removed", [](Document& d) { return d.removeGroup("Keys"); }, {}, true},
        Refusal{"hidden rule group removed (its tracks taken out of every parent)",
                [](Document& d) { return d.removeElement("Pick"); },
                {},
                true},
        Refusal{"playing track removed (listed in every mix)",
                [](Document& d) { return d.removeElement("a"); },
                {},
                true},
        Refusal{"equivalence removed",
                [](Document& d) { return d.removeConstraint("Same"); },
                {},
                true},
        Refusal{"several edits as one, the group renamed last",
                [](Document& d) {
                    // checkedEdits runs the lambda as one action; && stops at the first base edit
                    // that fails, and the whole is then checked and refused once.
                    return d.checkedEdits(KCtrlFile::ActModifyGroup, [&d] {
                        // The rename comes last, so the restore must give back the group under its
                        // old name Drums with f taken out again.
                        return d.KObjFile::addEltInGroup("Drums", "f")
                               && d.KObjFile::setEltNotMute("h", false)
                               && d.KObjFile::renameElt("Drums", "Beat");
                    });
                },
                {},
                true},
        Refusal{"several edits as one, the always-on rule moved to another track",
                [](Document& d) {
                    // Clearing g's always-on rule and setting one on x moves the rule, and the
                    // restore must put it back on g.
                    return d.checkedEdits(KCtrlFile::ActCreateNotMute, [&d] {
                        // x is excluded with g, so the edit leaves a contradiction the check warns
                        // about.
                        return d.KObjFile::setEltNotMute("g", false)
                               && d.KObjFile::setEltNotMute("x", true);
                    });
                },
                {},
                true},
        Refusal{"several edits as one",
                [](Document& d) {
                    // Adding f before the bounds are set to 2 and 2 means the bounds cover a
                    // membership that itself must be undone.
                    return d.checkedEdits(KCtrlFile::ActModifyGroup, [&d] {
                        // Here the second base edit changes bounds on the group the first one just
                        // grew.
                        return d.KObjFile::addEltInGroup("Drums", "f")
                               && d.KObjFile::setGroupMinMaxPlay("Drums", 2, 2);
                    });
                },
                {},
                true}));

// The same refusal as a person makes it: no handler, the real question box shows and the author
// clicks its Abort button.
TEST(RefusedEditInTheQuestionBox, GivesTheMovedTrackBackToItsPlace)
{
    Document doc;
    ASSERT_NO_FATAL_FAILURE(build(doc));
    KTreeModel tree(&doc);
    const std::string before = projectState(doc);
    const QString treeBefore = rows(tree);
    // An empty handler makes the document show its real question box; the old handler is kept to
    // be put back after the edit.
    const KPrompt::Handler previous = KPrompt::setHandler({});
    QString title;
    QTimer poll;
    // The timer's ticks run inside the event loop the modal box keeps while moveEltToGroup waits
    // on it, which is how the click reaches the box.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be shown yet, so the tick just waits for the next one.
        if (!box || !box->isVisible())
            return;
        // Stopping before the click keeps a later tick from acting on another box.
        poll.stop();
        title = box->windowTitle();
        grabScreen(*box, "checked_edit_refused_question");
        QTest::mouseClick(box->button(QMessageBox::Abort), Qt::LeftButton);
    });
    poll.start(10);
    EXPECT_FALSE(doc.moveEltToGroup("a", "Keys"));
    KPrompt::setHandler(previous);
    // A move between groups is asked about under the title of a group modification.
    EXPECT_EQ(title, KCtrlFile::getMsgTitle(KCtrlFile::ActModifyGroup));
    EXPECT_EQ(projectState(doc), before);
    EXPECT_EQ(rows(tree), treeBefore);
    // The long-lived tree must both match its earlier rows and match a tree built afresh.
    EXPECT_EQ(rows(tree), rows(KTreeModel(&doc)));
}

} // namespace
