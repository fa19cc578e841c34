// Groups, rules, reserved groups and play status under the rules.
#include <gtest/gtest.h>

#include "DocumentFixtures.h"
#include "KFile.h"
#include "KSolver.h"

namespace {

// Each test gets a fresh document in a temporary directory holding the four tracks a, b, c and d,
// all still in the import group, so tests share no state.
class Rules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers must not depend on the machine's load.
        k_setStatusSolverTimeLimit(5000);
        // addTracks returns the names it added; the assert stops the test before any rule is tried
        // on a partial set of tracks.
        tracks = addTracks(doc, dir, {"a", "b", "c", "d"});
        ASSERT_EQ(tracks, QStringList({"a", "b", "c", "d"}));
    }
    // The solver limit goes back to 0 so the 5000 set in SetUp does not carry into the next test.
    void TearDown() override { k_setStatusSolverTimeLimit(0); }

    // The engine query takes a C string, so the name is passed as UTF-8 bytes.
    bool visible(const QString& name) { return isVisible(doc.getKFile(), name.toUtf8().constData()); }

    fixtures::TempDir dir;
    KObjFile doc;
    QStringList tracks;
};

} // namespace

// Over three members: {1,2} is kept, a max of -1 becomes the member count 3, {5,2} is read back as
// {3,5}, {0,0} is kept, and {-4,9} is read back as {0,3}.
TEST_F(Rules, GroupBoundsFollowTheMemberCount)
{
    const struct {
        int min, max, wantMin, wantMax;
    } cases[] = {{1, 2, 1, 2}, {1, -1, 1, 3}, {5, 2, 3, 5}, {0, 0, 0, 0}, {-4, 9, 0, 3}};
    int n = 0;
    for (const auto& c : cases) {
        // A fresh name per case (G0 to G4), and the group is removed again, so each case starts
        // from the same document.
        const QString name = QString("G%1").arg(n++);
        ASSERT_TRUE(doc.createGroup(name, {"a", "b", "c"}, c.min, c.max));
        EXPECT_EQ(doc.getGroupMinPlay(name), c.wantMin) << c.min << "," << c.max;
        EXPECT_EQ(doc.getGroupMaxPlay(name), c.wantMax) << c.min << "," << c.max;
        ASSERT_TRUE(doc.removeGroup(name));
    }
}

TEST_F(Rules, CreateGroupRefusesATakenNameAndReportsMembersThatFailed)
{
    ASSERT_TRUE(doc.createGroup("G", {"a"}, 0, -1));
    EXPECT_FALSE(doc.createGroup("G", {"b"}, 0, -1));
    EXPECT_FALSE(doc.createGroup("a", {"b"}, 0, -1));
    EXPECT_TRUE(doc.isTrack("a"));
    // The call reports false because "nosuch" could not join, yet H is still made and holds b.
    EXPECT_FALSE(doc.createGroup("H", {"b", "nosuch"}, 0, -1));
    EXPECT_TRUE(doc.isFather("H", "b"));
    // A group may not hold its own ancestor.
    ASSERT_TRUE(doc.createGroup("Top", {"G"}, 0, -1));
    // Top already holds G, so putting Top inside G would make a cycle.
    EXPECT_FALSE(doc.addEltInGroup("G", "Top"));
}

TEST_F(Rules, PlacedTracksLeaveTheImportGroupAndComeBackHiddenAndWhite)
{
    ASSERT_TRUE(doc.createGroup("G", {"a"}, 0, -1));
    // G is coloured blue; after a leaves G, it reads back white rather than keeping that colour.
    doc.setEltColor("G", QColor(0, 0, 200), true);
    EXPECT_FALSE(doc.isParent(KObjFile::ImportAudioGrpName, "a"));
    EXPECT_TRUE(visible("a"));
    // Only the placed track and its group are listed; b, c and d, still in the import group, are
    // not.
    EXPECT_EQ(doc.getElementNames(), QStringList({"a", "G"}));
    EXPECT_TRUE(doc.getTopElement().contains("G"));
    EXPECT_FALSE(doc.getTopElement().contains("a"));

    ASSERT_TRUE(doc.removeEltFromGroup("G", "a"));
    EXPECT_TRUE(doc.isFather(KObjFile::ImportAudioGrpName, "a"));
    EXPECT_FALSE(visible("a"));
    EXPECT_EQ(doc.getEltColor("a"), QColor(Qt::white));

    // Putting a back on top takes it out of the import group again and makes it visible.
    ASSERT_TRUE(doc.setElementOnTop("a"));
    EXPECT_FALSE(doc.isParent(KObjFile::ImportAudioGrpName, "a"));
    EXPECT_TRUE(visible("a"));
    EXPECT_TRUE(doc.getTopElement().contains("a"));
}

TEST_F(Rules, AutomaticRuleNamesAndKinds)
{
    const QString first = doc.createExclu({"a", "b"}, "x");
    const QString second = doc.createExclu({"c", "d"}, "");
    const QString imply = doc.createImply("a", {"c"}, "");
    const QString equiv = doc.createEquiv("E", {"a", "d"}, "");
    // Unnamed rules share one base name: the first gets it bare, later ones get _0, _1 and so on,
    // whatever their kind.
    EXPECT_EQ(first, "_cstt_auto_");
    EXPECT_EQ(second, "_cstt_auto__0");
    EXPECT_EQ(imply, "_cstt_auto__1");
    EXPECT_EQ(equiv, "E");
    const struct {
        QString name;
        KObjFile::EConst kind;
    } kinds[] = {{first, KObjFile::Exclusion}, {second, KObjFile::Exclusion},
                 {imply, KObjFile::Implication}, {equiv, KObjFile::OtherConst},
                 {"a", KObjFile::OtherConst}, {"nosuch", KObjFile::OtherConst}};
    for (const auto& k : kinds)
        EXPECT_EQ(doc.getConstraintType(k.name), k.kind) << k.name.toStdString();
    EXPECT_EQ(doc.getImplying(imply), "a");
    EXPECT_EQ(doc.getAllImplies("a"), QStringList({imply}));
    EXPECT_EQ(doc.getEltDesc(first), "x");
    // An implication from an unknown element is refused outright.
    EXPECT_EQ(doc.createImply("nosuch", {"c"}, ""), "");
    // Its data is another element's name, not a {min, max} block.
    EXPECT_FALSE(doc.setGroupMinMaxPlay(imply, 0, 1));
    // The refused min/max write leaves the implication's target intact.
    EXPECT_EQ(doc.getImplying(imply), "a");
}

// The implications an element implies, read from the element's own list: only hidden ones, in
// the order they were made, whatever the order of their links.
TEST_F(Rules, TheImplicationsOfAnElementComeInCreationOrder)
{
    const QString first = doc.createImply("a", {"b"}, "");
    const QString other = doc.createImply("b", {"c"}, "");
    const QString second = doc.createImply("a", {"d"}, "");
    // This one is made visible below, so it must not be listed among a's implications.
    const QString shown = doc.createImply("a", {"c"}, "");
    ASSERT_FALSE(first.isEmpty() || other.isEmpty() || second.isEmpty() || shown.isEmpty());
    doc.show(shown);
    // The first one's link on "a" taken out and put back last.
    KElement* a = giveElt(doc.getKFile(), "a");
    KElement* firstRule = giveElt(doc.getKFile(), first.toUtf8().constData());
    // a's impliedBy queue now holds first after second, yet the expected answer keeps creation
    // order.
    g_queue_remove(&a->impliedBy, firstRule);
    g_queue_push_tail(&a->impliedBy, firstRule);
    EXPECT_EQ(doc.getAllImplies("a"), QStringList({first, second}));
    EXPECT_EQ(doc.getAllImplies("b"), QStringList({other}));
    // c is only ever a target, so it implies nothing itself.
    EXPECT_EQ(doc.getAllImplies("c"), QStringList());
    EXPECT_EQ(doc.getAllImplies("nosuch"), QStringList());
}

TEST_F(Rules, CreateEquivReplacesOnlyAnOlderEquivalence)
{
    ASSERT_EQ(doc.createEquiv("E", {"a"}, ""), "E");
    // Same name, same kind: the members are replaced, and a, left out, stays a track.
    ASSERT_EQ(doc.createEquiv("E", {"b", "c"}, ""), "E");
    EXPECT_EQ(doc.getSubElt("E"), QStringList({"b", "c"}));
    EXPECT_TRUE(doc.isTrack("a"));
    ASSERT_TRUE(doc.createGroup("G", {"d"}, 0, -1));
    // A name already taken by a group or a track is refused with an empty name, and neither is
    // changed.
    EXPECT_EQ(doc.createEquiv("G", {"a"}, ""), "");
    EXPECT_EQ(doc.createEquiv("a", {"b"}, ""), "");
    EXPECT_TRUE(doc.isGroup("G"));
    EXPECT_TRUE(doc.isTrack("a"));
    EXPECT_TRUE(doc.isTrack("d"));
}

TEST_F(Rules, RemovingAnElementRemovesTheRulesThatNeedIt)
{
    const QString exclu = doc.createExclu({"a", "b", "c"}, "");
    const QString imply = doc.createImply("d", {"b"}, "");
    // This makes the rule named __NotMute__d, checked below to go away with d.
    ASSERT_TRUE(doc.setEltNotMute("d", true));
    // a is a member of the exclusion, so removing a removes the whole rule; b and c stay tracks.
    ASSERT_TRUE(doc.removeElement("a"));
    EXPECT_FALSE(doc.contains(exclu));
    EXPECT_TRUE(doc.isTrack("b"));
    EXPECT_TRUE(doc.isTrack("c"));
    ASSERT_TRUE(doc.removeElement("d"));
    EXPECT_FALSE(doc.contains(imply));
    EXPECT_FALSE(doc.contains("__NotMute__d"));
    EXPECT_FALSE(doc.isNotMute("d"));
    EXPECT_EQ(doc.getTrackNames(), QStringList({"b", "c"}));
    EXPECT_FALSE(doc.removeElement("nosuch"));
}

TEST_F(Rules, RemovingAGroupKeepsASubgroupThatAnotherGroupHolds)
{
    ASSERT_TRUE(doc.createGroup("Shared", {"a"}, 0, -1));
    ASSERT_TRUE(doc.createGroup("Own", {"b"}, 0, -1));
    ASSERT_TRUE(doc.createGroup("G", {"Shared", "Own", "c"}, 0, -1));
    ASSERT_TRUE(doc.createGroup("H", {"Shared"}, 0, -1));
    // Own is held only by G and goes with it; Shared is also held by H, so it survives with its
    // track.
    ASSERT_TRUE(doc.removeGroup("G"));
    EXPECT_FALSE(doc.contains("G"));
    EXPECT_FALSE(doc.contains("Own"));
    EXPECT_TRUE(doc.isFather("H", "Shared"));
    EXPECT_TRUE(doc.isFather("Shared", "a"));
    // The tracks of deleted groups wait in the import group.
    for (const QString& t : {QString("b"), QString("c")})
        EXPECT_TRUE(doc.isFather(KObjFile::ImportAudioGrpName, t)) << t.toStdString();
    // a is a track, not a group.
    EXPECT_FALSE(doc.removeGroup("a"));
}

TEST_F(Rules, AlwaysOnRuleIsMadeOnce)
{
    EXPECT_TRUE(doc.setEltNotMute("a", true));
    // A second request finds the rule already there and still succeeds without making a copy.
    EXPECT_TRUE(doc.setEltNotMute("a", true));
    EXPECT_EQ(doc.contraintNames().count("__NotMute__a"), 1);
    EXPECT_TRUE(doc.isNotMute("a"));
    // The always-on rule is a group of one whose bounds are 1 and 1.
    EXPECT_EQ(doc.getGroupMinPlay("__NotMute__a"), 1);
    EXPECT_EQ(doc.getGroupMaxPlay("__NotMute__a"), 1);
    EXPECT_TRUE(doc.setEltNotMute("a", false));
    EXPECT_FALSE(doc.isNotMute("a"));
    // Nothing is left to remove, so the call reports false.
    EXPECT_FALSE(doc.setEltNotMute("a", false));
}

TEST_F(Rules, EquivalencesByParent)
{
    ASSERT_TRUE(doc.createGroup("P", {"a", "b"}, 0, -1));
    // An empty parent name stands for the root, giving __EquivConst__ROOT; making it twice is
    // refused.
    EXPECT_TRUE(doc.createEquivConst(""));
    EXPECT_FALSE(doc.createEquivConst(""));
    EXPECT_TRUE(doc.contains("__EquivConst__ROOT"));
    EXPECT_TRUE(doc.addToEquivConst("a", "P"));
    EXPECT_TRUE(doc.addToEquivConst("b", "P"));
    EXPECT_EQ(doc.getSubElt("__EquivConst__P"), QStringList({"a", "b"}));
    // An empty parent name asks whether a is under any such rule, true here through P's rule.
    EXPECT_TRUE(doc.isUnderEquivConst("a", ""));
    EXPECT_TRUE(doc.isUnderEquivConst("a", "P"));
    EXPECT_FALSE(doc.isUnderEquivConst("a", "Q"));
    EXPECT_FALSE(doc.isUnderEquivConst("c", ""));
    EXPECT_TRUE(doc.removeFromEquivConst("a", "P"));
    // Once a leaves P's rule, no rule holds it, so the query over all parents is false.
    EXPECT_FALSE(doc.isUnderEquivConst("a", ""));
    EXPECT_TRUE(doc.removeEquivConst("P"));
    EXPECT_FALSE(doc.contains("__EquivConst__P"));
}

TEST_F(Rules, MixRuleGroupsFollowTheirMemberCount)
{
    const QString rule = KObjFile::RuleGroupPrefix + "r";
    EXPECT_EQ(doc.createRuleGroup(rule, {"a"}, "desc"), rule);
    // Creating a rule group under an existing name returns that name and keeps the first
    // description.
    EXPECT_EQ(doc.createRuleGroup(rule, {"b"}, ""), rule);
    EXPECT_EQ(doc.rulesNames(), QStringList({rule}));
    EXPECT_EQ(doc.getEltDesc(rule), "desc");
    EXPECT_TRUE(doc.addToRuleGroup("b", rule));
    // The max follows the member count: a and b give 2, and after a leaves, 1.
    EXPECT_EQ(doc.getGroupMaxPlay(rule), 2);
    EXPECT_TRUE(doc.removeFromRuleGroup("a", rule));
    EXPECT_EQ(doc.getGroupMaxPlay(rule), 1);
    // An empty rule name is refused; a new prefixed name is created on demand.
    EXPECT_FALSE(doc.addToRuleGroup("a", ""));
    EXPECT_TRUE(doc.addToRuleGroup("c", KObjFile::RuleGroupPrefix + "new"));
    EXPECT_TRUE(doc.isFather(KObjFile::RuleGroupPrefix + "new", "c"));
}

TEST_F(Rules, SwitchingUnderAnExclusionStopsTheOtherMember)
{
    ASSERT_TRUE(doc.createGroup("G", {"a", "b"}, 0, -1));
    ASSERT_FALSE(doc.createExclu({"a", "b"}, "").isEmpty());
    ASSERT_FALSE(doc.setEltStatus("a", true, true).isEmpty());
    ASSERT_TRUE(doc.isPlay("a"));
    const QStringList changed = doc.setEltStatus("b", true, true);
    ASSERT_FALSE(changed.isEmpty());
    // The list of changed elements starts with the requested one and then holds those the rules
    // switched off, here a.
    EXPECT_EQ(changed.first(), "b");
    EXPECT_TRUE(changed.contains("a"));
    EXPECT_FALSE(doc.isPlay("a"));
    EXPECT_TRUE(doc.isPlay("b"));
    // Already in the wanted state, or unknown: nothing to do.
    EXPECT_TRUE(doc.setEltStatus("b", true, true).isEmpty());
    EXPECT_TRUE(doc.setEltStatus("nosuch", true, true).isEmpty());
    doc.resetElementsStatus();
    EXPECT_TRUE(doc.getPlayedTracks().isEmpty());
}

TEST_F(Rules, ARefusedSwitchChangesNothing)
{
    // A max of 0 forbids c from ever playing, so switching c on must fail.
    ASSERT_TRUE(doc.createGroup("Silent", {"c"}, 0, 0));
    ASSERT_FALSE(doc.setEltStatus("a", true, true).isEmpty());
    const QStringList before = doc.getPlayedTracks();
    EXPECT_TRUE(doc.setEltStatus("c", true, true).isEmpty());
    // The refusal is all or nothing: the set of playing tracks is the same as before.
    EXPECT_EQ(doc.getPlayedTracks(), before);
    EXPECT_FALSE(doc.isPlay("c"));
}
