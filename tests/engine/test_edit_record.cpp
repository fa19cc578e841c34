// The edit record taken back: graph edits made with the engine's own calls while a record runs
// leave, once undone, the project exactly as it was (names, ids, creation order and its arrays,
// links in order on both sides, implications, counts and bounds, comments, every mix's track list
// and gains); once released instead, the edit stays as it would have without a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KEditRecord.h"
#include "KLevels.h"
#include "KMix.h"
#include "ProjectBuilder.h"

namespace {

std::string names(const GQueue &list)
{
    std::string out;
    for (const GList *l = list.head; l; l = l->next)
        out += std::string(static_cast<const KElement *>(l->data)->name) + ",";
    return out;
}

std::string mixState(const KMix *mix)
{
    std::string out = std::string(mix->name) + " n" + std::to_string(mix->trackCount) + " [";
    for (GSList *l = mix->tracks; l; l = l->next)
        out += std::string(static_cast<KTrack *>(l->data)->elt->name) + ",";
    std::vector<std::string> levels;
    GHashTableIter it;
    gpointer name, gain;
    g_hash_table_iter_init(&it, mix->levels);
    while (g_hash_table_iter_next(&it, &name, &gain))
        levels.push_back(std::string(static_cast<const char *>(name)) + "=" +
                         std::to_string(*static_cast<double *>(gain)));
    std::sort(levels.begin(), levels.end());
    out += "] {";
    for (const std::string &l : levels)
        out += l + " ";
    return out + "}\n";
}

// Everything an edit may touch, in an order that shows any difference.
std::string state(KFile *f)
{
    std::string out = "count " + std::to_string(f->eltCount) + " groups " +
                      std::to_string(f->groupCount) + " solo " + std::to_string(f->soloCount) +
                      " ranks " + std::to_string(f->createdRanks) + "\n";
    for (KElement *e = f->firstCreated; e; e = e->nextCreated) {
        out += std::string(e->name) + " #" + std::to_string(e->id) + " rank" +
               std::to_string(e->createdRank) + " s" + std::to_string(e->status) + " m" +
               std::to_string(e->mute) + " o" + std::to_string(e->solo) + " v" +
               std::to_string(e->visible) + " comment[" + (e->comment ? e->comment : "") +
               "] parents[" + names(e->parents) + "] impliedBy[" + names(e->impliedBy) + "]";
        if (e->type == KELT_GROUP) {
            const auto *g = static_cast<const KGroupData *>(e->data);
            out += " kind" + std::to_string(g->kind) + " n" + std::to_string(g->memberCount) +
                   " playing" + std::to_string(g->playCount) + " members[" + names(g->members) +
                   "]";
            if (g->kind == KCONST_IMPLY)
                out += std::string(" implying ") + static_cast<const char *>(g->kindData);
            else if (g->kindData)
                out += " bounds " + std::to_string(static_cast<const int *>(g->kindData)[0]) + " " +
                       std::to_string(static_cast<const int *>(g->kindData)[1]);
        }
        out += "\n";
    }
    for (int id = 0; id < f->eltCount; ++id)
        out += std::string(f->eltsById[id]->name) + " ";
    out += "\ncaches " + std::to_string(f->orderCacheValid) + ": ";
    if (f->orderCacheValid) {
        for (int i = 0; i < f->orderCacheLen; ++i)
            out += std::string(f->orderCache[i]->name) + " ";
        out += "| ";
        for (int i = 0; i < f->trackCacheLen; ++i)
            out += std::string(f->trackCache[i]->name) + " ";
    }
    out += "\n" + mixState(f->mixes->current);
    for (GList *l = f->mixes->order.head; l; l = l->next)
        out += mixState(static_cast<KMix *>(l->data));
    return out;
}

// Tracks a..d; Outer {Mid, c}, Mid {a, b} also held by Other {a, Mid}; the implication Const_3 of
// a over c (commented), the rule Const_4 {b, d}: five groups, so the name of a deleted group goes
// to Const_4. Mixes: the current one lists c, a, b, the stored "M" lists a, d with gains for Mid and
// the rules; a and c play, b is soloed.
void build(ProjectBuilder &p)
{
    p.track("a").track("b").track("c").track("d");
    p.group("Mid", {"a", "b"}).group("Outer", {"Mid", "c"}).group("Other", {"a", "Mid"});
    p.rule(KCONST_IMPLY, "Const_3", {"c"}, "a").rule(KCONST_GROUP, "Const_4", {"b", "d"});
    KFile *f = p.file();
    ASSERT_EQ(1, setEltComment(f, "Const_3", "why"));
    for (const char *t : {"a", "c"})
        g_slist_free(moveStatusWithReturn(nullptr, giveElt(f, t)));
    k_setSolo(f, "b", 1);
    KMix *current = f->mixes->current;
    for (const char *t : {"c", "a", "b"})
        ASSERT_EQ(1, KMix_addTrack(current, giveTrack(f, t)));
    ASSERT_EQ(1, KMix_addLevelToElt(current, "Mid", 0.5));
    KMix *stored = KMix_create("M");
    for (const char *t : {"a", "d"})
        ASSERT_EQ(1, KMix_addTrack(stored, giveTrack(f, t)));
    for (const char *e : {"Mid", "Const_3", "Const_4"})
        ASSERT_EQ(1, KMix_addLevelToElt(stored, e, 0.25));
    ASSERT_EQ(1, addSlct(f, stored, 0));
}

struct Edit {
    const char *what;
    std::function<void(KFile *)> edit;
};

void PrintTo(const Edit &e, std::ostream *out)
{
    *out << e.what;
}

class RecordedEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(RecordedEdit, IsTakenBackExactly)
{
    ProjectBuilder p;
    ASSERT_NO_FATAL_FAILURE(build(p));
    const std::string before = state(p.file());
    KEditRecord *record = KEditRecord_begin(p.file());
    ASSERT_NE(record, nullptr);
    GetParam().edit(p.file());
    ASSERT_NE(state(p.file()), before) << "the edit changed nothing";
    EXPECT_TRUE(KEditRecord_covers(record));
    EXPECT_EQ(KEditRecord_undo(record), 1);
    KEditRecord_free(record);
    EXPECT_EQ(state(p.file()), before);
    EXPECT_EQ(isValid(p.file()), 1);
}

TEST_P(RecordedEdit, StaysAsWithoutARecordOnceReleased)
{
    ProjectBuilder plain, recorded;
    ASSERT_NO_FATAL_FAILURE(build(plain));
    ASSERT_NO_FATAL_FAILURE(build(recorded));
    GetParam().edit(plain.file());
    KEditRecord *record = KEditRecord_begin(recorded.file());
    GetParam().edit(recorded.file());
    KEditRecord_free(record);
    EXPECT_EQ(state(recorded.file()), state(plain.file()));
    EXPECT_EQ(isValid(recorded.file()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, RecordedEdit,
    ::testing::Values(Edit{"group deleted while held by two parents and holding two members",
                           [](KFile *f) { EXPECT_EQ(deleteElt(f, "Mid"), 1); }},
                      Edit{"implying track deleted while grouped and listed in the mixes",
                           [](KFile *f) { EXPECT_EQ(deleteElt(f, "a"), 1); }},
                      Edit{"numbered rule deleted, the last one taking its name",
                           [](KFile *f) { EXPECT_EQ(deleteElt(f, "Const_3"), 1); }},
                      Edit{"group taken out of every mix with its members",
                           [](KFile *f) { EXPECT_EQ(removeEltFromAllMix(f, "Mid"), 1); }},
                      Edit{"comments replaced and cleared",
                           [](KFile *f) {
                               EXPECT_EQ(setEltComment(f, "b", "new"), 1);
                               EXPECT_EQ(setEltComment(f, "Const_3", nullptr), 1);
                           }},
                      Edit{"implying track renamed",
                           [](KFile *f) { EXPECT_EQ(changeEltName(f, "a", "z"), 1); }},
                      Edit{"deleted track's name taken by a new group, then linked", [](KFile *f) {
                               EXPECT_EQ(delSubElt(f, "Outer", "c"), 1);
                               EXPECT_EQ(deleteElt(f, "Other"), 1);
                               EXPECT_EQ(deleteElt(f, "d"), 1);
                               EXPECT_EQ(createElt(f, KCONST_GROUP, "d", createDataGrp(0, 1)), 1);
                               EXPECT_EQ(addSubElt(f, "d", "c"), 1);
                           }}));

// A new track brings its audio into the project: beyond the record, which then refuses to undo
// and leaves the project as the edit made it.
TEST(RecordedEdit, ATrackAddedIsBeyondTheRecord)
{
    ProjectBuilder p;
    ASSERT_NO_FATAL_FAILURE(build(p));
    KEditRecord *record = KEditRecord_begin(p.file());
    EXPECT_EQ(deleteElt(p.file(), "Mid"), 1);
    p.track("e");
    const std::string edited = state(p.file());
    EXPECT_FALSE(KEditRecord_covers(record));
    EXPECT_EQ(KEditRecord_undo(record), 0);
    KEditRecord_free(record);
    EXPECT_EQ(state(p.file()), edited);
}

} // namespace
