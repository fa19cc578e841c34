// The play-status solver's rule check against references, through tables of generated projects:
// an enumeration of every state, one model of the whole project, a request per track. Every
// search runs on the clock seam at a step of work per millisecond, with a time limit of 20 s: no
// verdict depends on the machine's speed or load, and the tables take what their searches take.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GameProject.h"
#include "KSolver.h"
#include "ProjectBuilder.h"
#include "SolverChecker.h"

namespace {

class StatusSolverTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        k_setStatusSolverTimeLimit(20000);
        k_setStatusSolverClockStep(1);
    }
    void TearDown() override
    {
        k_setStatusSolverClockStep(0);
        k_setStatusSolverTimeLimit(0);
    }
};

} // namespace

// The rule check keeps each component's verdict from one check to the next: through random edits
// of game-shaped projects beside small groups (rules made and deleted, members added and taken
// out, bounds changed, closed and exactly-one groups that make contradictions), each check
// counts what one model of the whole project counts, with and without the tracks outside every
// group.
TEST_F(StatusSolverTableTest, RuleCheckThroughEditsAgreesWithOneModel)
{
    int changes = 0, contradictions = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const int tracks = 40;
        KFile *f = gameproject::make(tracks + 12, 12, rng);
        // Beside the game's tangle, small groups of their own: components that edits join.
        const int spare = 20;
        auto track = [&](int i) {
            return i < tracks ? gameproject::trackName(i) : "S" + std::to_string(i - tracks);
        };
        for (int i = tracks; i < tracks + spare; ++i) {
            addTrack(f, createTrack(0, nullptr, 44100), track(i).c_str());
            const std::string group = "G" + std::to_string((i - tracks) / 4);
            if ((i - tracks) % 4 == 0)
                createElt(f, KCONST_GROUP, group.c_str(), createDataGrp(0, 2));
            addSubElt(f, group.c_str(), track(i).c_str());
        }
        auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        auto someRule = [&]() -> KElement * {
            std::vector<KElement *> rules;
            for (KElement *e : solvercheck::elements(f))
                if (solvercheck::rule(e))
                    rules.push_back(e);
            return rules.empty() ? nullptr : rules[static_cast<size_t>(draw(int(rules.size())))];
        };
        int last = -1;
        for (int step = 0; step < 40; ++step) {
            const std::string name = "E" + std::to_string(step);
            const std::string a = track(draw(tracks + spare));
            const std::string b = track(draw(tracks + spare));
            KElement *rule = someRule();
            switch (draw(7)) {
            case 0:
                createElt(f, KCONST_ONE, name.c_str(), createDataGrp(0, 1));
                addSubElt(f, name.c_str(), a.c_str());
                addSubElt(f, name.c_str(), b.c_str());
                break;
            case 1:
                if (rule)
                    deleteElt(f, std::string(rule->name).c_str());
                break;
            case 2:
                if (rule)
                    addSubElt(f, rule->name, a.c_str());
                break;
            case 3:
                if (rule && rule->type == KELT_GROUP && solvercheck::rule(rule)->members.head) {
                    auto *member = static_cast<KElement *>(
                        solvercheck::rule(rule)->members.head->data);
                    delSubElt(f, rule->name, std::string(member->name).c_str());
                }
                break;
            case 4:
                if (rule && solvercheck::rule(rule)->kind == KCONST_GROUP) {
                    int *bounds = static_cast<int *>(solvercheck::rule(rule)->kindData);
                    bounds[0] = draw(3);
                    bounds[1] = bounds[0] + draw(3);
                }
                break;
            case 5:
                createElt(f, KCONST_GROUP, name.c_str(), createDataGrp(0, 0));
                addSubElt(f, name.c_str(), a.c_str());
                break;
            default:
                createElt(f, KCONST_ONE, name.c_str(), createDataGrp(1, 1));
                addSubElt(f, name.c_str(), a.c_str());
                addSubElt(f, name.c_str(), b.c_str());
                break;
            }
            for (int orphans : {0, 1}) {
                const int whole = k_countPlayableTracksOneModel(f, orphans);
                ASSERT_GE(whole, 0);
                EXPECT_EQ(0, checkConstraintsWF(f, orphans ? canPlay : notOrphanCanPlay, whole))
                    << "step " << step << ", " << whole << " tracks playable"
                    << (orphans ? "" : " with a parent");
                if (!orphans) {
                    changes += whole != last;
                    contradictions += whole == 0;
                    last = whole;
                }
            }
            if (HasFailure()) {
                _freeZark(f);
                return;
            }
        }
        _freeZark(f);
    }
    EXPECT_GE(changes, 30);
    EXPECT_GE(contradictions, 3);
}

// A verdict that the solver's clock decided (every search given up at once) is not kept: the
// next check with time to finish counts what one model of the whole project counts.
// The rule check on small projects of a large game's shape, some tracks in closed groups or
// implying them: the count of tracks that some state lets play is the one found by enumerating
// every state.
TEST_F(StatusSolverTableTest, RuleCheckOnGameProjectsAgreesWithEnumeration)
{
    int partly = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        KFile *f = gameproject::make(22, 8, rng);
        for (int c = 0; c < 2; ++c) {
            const std::string closed = "Closed" + std::to_string(c);
            const std::string target = gameproject::trackName(static_cast<int>(rng() % 14));
            createElt(f, KCONST_GROUP, closed.c_str(), createDataGrp(0, 0));
            addSubElt(f, closed.c_str(), target.c_str());
        }
        // One enumeration: the tracks that play in some state that breaks no rule.
        const auto [playableAll, grouped, playable] = solvercheck::enumeratePlayable(f);
        partly += playable > 0 && playable < grouped;
        if (playable > 0) {
            EXPECT_EQ(0, checkConstraintsWF(f, notOrphanCanPlay, playable));
        }
        EXPECT_NE(0, checkConstraintsWF(f, notOrphanCanPlay, playable + 1));
        if (playableAll > 0) {
            EXPECT_EQ(0, checkConstraintsWF(f, canPlay, playableAll));
        }
        _freeZark(f);
        if (HasFailure())
            return;
    }
    EXPECT_GE(partly, 3); // the projects have tracks that no state lets play
}

// The rule check on game projects made dense as an author's later rules make them (exclusions
// chained over random tracks, implications, one-of pairs), where the search for a state letting
// a track play, trying to let every other track play too, meets failures and falls back to a
// complete search: the count of tracks some state lets play is the one an enumeration finds.
TEST_F(StatusSolverTableTest, RuleCheckOnDenseGameProjectsAgreesWithEnumeration)
{
    struct Density {
        int exclusions, implications, oneOfs;
    };
    const Density densities[] = {{6, 0, 0}, {0, 6, 2},  {5, 5, 3},
                                 {8, 4, 4}, {12, 6, 4}, {4, 10, 4}};
    int partly = 0;
    for (const Density &d : densities) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(d.exclusions) +
                         " exclusions");
            std::mt19937 rng(seed * 101);
            const int tracks = 14;
            KFile *f = gameproject::make(tracks + 6, 6, rng);
            auto some = [&] { return gameproject::trackName(static_cast<int>(rng() % tracks)); };
            int r = 0;
            auto rule = [&](int kind, void *data, const std::vector<std::string> &members) {
                const std::string name = "D" + std::to_string(r++);
                createElt(f, kind, name.c_str(), data);
                for (const std::string &m : members)
                    addSubElt(f, name.c_str(), m.c_str());
            };
            std::string last = some();
            for (int i = 0; i < d.exclusions; ++i) {
                const std::string next = some();
                rule(KCONST_ONE, createDataGrp(0, 1), {last, next});
                last = next;
            }
            std::vector<std::string> implying;
            for (int i = 0; i < d.implications; ++i) {
                implying.push_back(some());
                rule(KCONST_IMPLY, const_cast<char *>(implying.back().c_str()), {some(), some()});
            }
            for (int i = 0; i < d.oneOfs; ++i)
                rule(KCONST_ONE, createDataGrp(1, 1), {some(), some()});
            const auto [playableAll, grouped, playable] = solvercheck::enumeratePlayable(f);
            partly += playable > 0 && playable < grouped;
            EXPECT_EQ(playable, k_countPlayableTracksOneModel(f, 0));
            if (playable > 0) {
                EXPECT_EQ(0, checkConstraintsWF(f, notOrphanCanPlay, playable));
            }
            EXPECT_NE(0, checkConstraintsWF(f, notOrphanCanPlay, playable + 1));
            // Against the grouped tracks' count, as an edit's check asks.
            const int verdict = playable == grouped ? 0 : playable > 0 ? 1 : 2;
            EXPECT_EQ(verdict, checkConstraintsWF(f, notOrphanCanPlay, grouped));
            _freeZark(f);
            if (HasFailure())
                return;
        }
    }
    EXPECT_GE(partly, 8); // tracks that no state lets play, beside tracks that play
}

namespace {

// The shapes of one component holding every track. Loose groups leave most tracks free; tight
// ones (a maximum one above the minimum, more of them over more tracks) leave few states, so that
// finding one takes the check's searches many failures and most tracks cannot play.
struct DenseShape {
    const char *name;
    int tracks;
    int rules;      // at least; up to 7 more
    int aboveMin;   // the maximum is 0 to aboveMin - 1 above the minimum, 1 when 0
    int maxMembers; // each group has 4 to maxMembers members
};
const DenseShape denseShapes[] = {{"loose", 14, 4, 3, 6}, {"tight", 16, 10, 0, 7}};

// Overlapping groups of random tracks with a minimum of 0 to 2, and implications chaining them.
KFile *denseComponent(const DenseShape &shape, unsigned seed, std::mt19937 &rng)
{
    auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int tracks = shape.tracks;
    KFile *f = newZark("Dense", 2.0);
    for (int t = 0; t < tracks; ++t)
        addTrack(f, createTrack(0, nullptr, 44100), gameproject::trackName(t).c_str());
    const int rules = shape.rules + static_cast<int>(seed % 8);
    for (int r = 0; r < rules; ++r) {
        const std::string name = "R" + std::to_string(r);
        if (r % 4 == 3) {
            const std::string implying = gameproject::trackName(draw(tracks));
            createElt(f, KCONST_IMPLY, name.c_str(), const_cast<char *>(implying.c_str()));
            addSubElt(f, name.c_str(), gameproject::trackName(draw(tracks)).c_str());
            continue;
        }
        const int min = draw(3);
        const int max = min + (shape.aboveMin > 0 ? draw(shape.aboveMin) : 1);
        createElt(f, KCONST_GROUP, name.c_str(), createDataGrp(min, max));
        for (int m = 4 + draw(shape.maxMembers - 3); m > 0; --m)
            addSubElt(f, name.c_str(), gameproject::trackName(draw(tracks)).c_str());
    }
    return f;
}

// The check against the grouped tracks' count (every one plays, some do, none does), the exact
// count's check and the count of one model of the whole project, against an enumeration of every
// state. Returns the answer expected against the grouped tracks' count.
int expectChecksAgreeWithEnumeration(KFile *f)
{
    const auto [playableAll, grouped, playable] = solvercheck::enumeratePlayable(f);
    const int expected = playable == grouped ? 0 : playable > 0 ? 1 : 2;
    EXPECT_EQ(expected, checkConstraintsWF(f, notOrphanCanPlay, grouped));
    EXPECT_EQ(playable, k_countPlayableTracksOneModel(f, 0));
    if (playable > 0) {
        EXPECT_EQ(0, checkConstraintsWF(f, notOrphanCanPlay, playable));
    }
    return expected;
}

} // namespace

// One component holding every track: the rule check's answers are those an enumeration of every
// state finds.
TEST_F(StatusSolverTableTest, RuleCheckOnOneDenseComponentAgreesWithEnumeration)
{
    for (const DenseShape &shape : denseShapes) {
        int answers[3] = {0, 0, 0};
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(shape.name) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed * 7 + 3);
            KFile *f = denseComponent(shape, seed, rng);
            ++answers[expectChecksAgreeWithEnumeration(f)];
            _freeZark(f);
            if (HasFailure())
                return;
        }
        SCOPED_TRACE(shape.name);
        // Each answer is met.
        EXPECT_GT(answers[0], 0);
        EXPECT_GT(answers[1], 0);
        EXPECT_GT(answers[2], 0);
    }
}

// The checks after each of a walk of edits on one dense component, each on the project as the
// edit left it, as an author's edits are checked one after the other: a state that met the rules
// before an edit may meet them no longer (a member added to a full group, a one-of pair, an
// implication, a group's bounds raised), and the answers are still an enumeration's.
TEST_F(StatusSolverTableTest, RuleChecksAfterEachEditAgreeWithEnumeration)
{
    for (const DenseShape &shape : denseShapes) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            std::mt19937 rng(seed * 13 + 5);
            auto draw = [&rng](int n) {
                return static_cast<int>(rng() % static_cast<unsigned>(n));
            };
            KFile *f = denseComponent(shape, seed, rng);
            for (int step = 0; step <= 12; ++step) {
                SCOPED_TRACE(std::string(shape.name) + " seed " + std::to_string(seed) + " step " +
                             std::to_string(step));
                if (step > 0) {
                    const std::string name = "E" + std::to_string(step);
                    const std::string a = gameproject::trackName(draw(shape.tracks));
                    const std::string b = gameproject::trackName(draw(shape.tracks));
                    std::vector<KElement *> rules;
                    for (KElement *e : solvercheck::elements(f))
                        if (solvercheck::rule(e))
                            rules.push_back(e);
                    KElement *rule =
                        rules.empty()
                            ? nullptr
                            : rules[static_cast<size_t>(draw(static_cast<int>(rules.size())))];
                    switch (draw(5)) {
                    case 0:
                        if (rule)
                            addSubElt(f, rule->name, a.c_str());
                        break;
                    case 1:
                        createElt(f, KCONST_ONE, name.c_str(), createDataGrp(draw(2), 1));
                        addSubElt(f, name.c_str(), a.c_str());
                        addSubElt(f, name.c_str(), b.c_str());
                        break;
                    case 2:
                        createElt(f, KCONST_IMPLY, name.c_str(), const_cast<char *>(a.c_str()));
                        addSubElt(f, name.c_str(), b.c_str());
                        break;
                    case 3:
                        if (rule && solvercheck::rule(rule)->kind == KCONST_GROUP) {
                            int *bounds = static_cast<int *>(solvercheck::rule(rule)->kindData);
                            bounds[0] = std::min(bounds[1], bounds[0] + 1);
                        }
                        break;
                    default:
                        if (rule)
                            deleteElt(f, std::string(rule->name).c_str());
                        break;
                    }
                }
                expectChecksAgreeWithEnumeration(f);
                if (HasFailure()) {
                    _freeZark(f);
                    return;
                }
            }
            _freeZark(f);
        }
    }
}

// A check whose first search for a state gives up: with T0 playing, the search that tries every
// other track playing plays A, which leaves the group Need two of three pairwise exclusive
// tracks to find; no propagation sees that before the twelve free tracks created between them
// are decided, so the search meets their 2^12 combinations. Every track still plays in some
// state (A with T0 silent); U, when added, plays in none (it silences both Q and Q2, which again
// takes a search to see), and only U.
TEST_F(StatusSolverTableTest, RuleCheckPastAGivingUpSearchAnswersEveryTrack)
{
    struct Case {
        const char *name;
        bool silentU;
        int expected; // against the grouped tracks' count: every one plays, some do
    };
    for (const Case &c : {Case{"every track plays", false, 0}, Case{"U cannot play", true, 1}}) {
        SCOPED_TRACE(c.name);
        ProjectBuilder p;
        p.track("T0").track("A");
        for (int i = 1; i <= 12; ++i)
            p.track(("X" + std::to_string(i)).c_str());
        p.track("Q").track("Q2").track("P1").track("P2").track("P3");
        p.group("Free",
                {"A", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10", "X11", "X12"}, 0,
                100);
        p.group("AQ", {"A", "Q"}, 0, 1).group("TQ", {"T0", "Q2"}, 0, 1);
        p.group("Need", {"P1", "P2", "P3", "Q", "Q2"}, 2, 5);
        p.group("P12", {"P1", "P2"}, 0, 1).group("P13", {"P1", "P3"}, 0, 1);
        p.group("P23", {"P2", "P3"}, 0, 1);
        if (c.silentU)
            p.track("U").group("UQ", {"U", "Q", "Q2"}, 0, 1);
        const int grouped = c.silentU ? 20 : 19;
        const int playable = 19;
        EXPECT_EQ(c.expected, checkConstraintsWF(p.file(), notOrphanCanPlay, grouped));
        EXPECT_EQ(playable, k_countPlayableTracksOneModel(p.file(), 0));
        EXPECT_EQ(0, checkConstraintsWF(p.file(), notOrphanCanPlay, playable));
    }
}

// On a game project after a walk of rule edits (rules created, removed, grown, one-of pairs
// and implications added), large enough that the check's search for a state letting a track
// play with every other track meets failures far from their cause: the count of tracks some state
// lets play is the one that asking for each track alone on a copy of the project finds.
TEST_F(StatusSolverTableTest, RuleCheckAfterRuleEditsAgreesWithARequestPerTrack)
{
    std::mt19937 rng(28 * 31 + 150);
    KFile *f = gameproject::make(150, 60, rng);
    const int tracks = 90;
    auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 30; ++step) {
        const std::string name = "E" + std::to_string(step);
        const std::string a = gameproject::trackName(draw(tracks));
        const std::string b = gameproject::trackName(draw(tracks));
        std::vector<KElement *> rules;
        for (KElement *e : solvercheck::elements(f))
            if (solvercheck::rule(e))
                rules.push_back(e);
        KElement *rule = rules[static_cast<size_t>(draw(static_cast<int>(rules.size())))];
        switch (draw(6)) {
        case 0:
            createElt(f, KCONST_ONE, name.c_str(), createDataGrp(0, 1));
            addSubElt(f, name.c_str(), a.c_str());
            addSubElt(f, name.c_str(), b.c_str());
            break;
        case 1:
            deleteElt(f, std::string(rule->name).c_str());
            break;
        case 2:
            addSubElt(f, rule->name, a.c_str());
            break;
        case 3:
            createElt(f, KCONST_IMPLY, name.c_str(), const_cast<char *>(a.c_str()));
            addSubElt(f, name.c_str(), b.c_str());
            break;
        case 4:
            createElt(f, KCONST_ONE, name.c_str(), createDataGrp(1, 1));
            addSubElt(f, name.c_str(), a.c_str());
            addSubElt(f, name.c_str(), b.c_str());
            break;
        default:
            if (solvercheck::rule(rule)->kind == KCONST_GROUP)
                static_cast<int *>(solvercheck::rule(rule)->kindData)[0] = draw(2);
            break;
        }
    }
    // Each track asked alone, as a person's request for it, on a copy.
    KFile *copy = KFile_clone(f);
    ASSERT_NE(nullptr, copy);
    KCheckWFData alone{copy, 0};
    for (KElement *e : solvercheck::elements(copy))
        notOrphanCanPlay(e->name, e, &alone);
    _freeZark(copy);
    ASSERT_GT(alone.counter, 0);
    EXPECT_EQ(alone.counter, k_countPlayableTracksOneModel(f, 0));
    EXPECT_EQ(0, checkConstraintsWF(f, notOrphanCanPlay, alone.counter));
    _freeZark(f);
}
