// The conflict-learning search of the rule check: its states against an enumeration of every
// state on generated constraints, with assumptions and facts that change between searches on the
// same object (every clause it learns must hold in all states that meet the constraints and the
// facts), a proof it must learn its way through, its stop, the values preferred for open
// statuses, and the same states on two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "KLearningSearch.h"

namespace {

using L = KLearningSearch;

struct AtLeast {
    int k;
    std::vector<int> literals;
};

bool holds(int literal, uint32_t state)
{
    const bool playing = (state >> (literal / 2)) & 1u;
    return (literal & 1) ? !playing : playing;
}

bool meets(const std::vector<AtLeast> &constraints, const std::vector<int> &alsoTrue,
           uint32_t state)
{
    for (const AtLeast &c : constraints) {
        int count = 0;
        for (int literal : c.literals)
            count += holds(literal, state);
        if (count < c.k)
            return false;
    }
    for (int literal : alsoTrue)
        if (!holds(literal, state))
            return false;
    return true;
}

bool anyStateMeets(int variables, const std::vector<AtLeast> &constraints,
                   const std::vector<int> &alsoTrue)
{
    for (uint32_t state = 0; state < (1u << variables); ++state)
        if (meets(constraints, alsoTrue, state))
            return true;
    return false;
}

uint32_t stateFound(const L &search, int variables)
{
    uint32_t state = 0;
    for (int v = 0; v < variables; ++v)
        state |= search.value(v) ? 1u << v : 0u;
    return state;
}

// The states that meet `constraints` and `facts`.
std::vector<uint32_t> statesMeeting(int variables, const std::vector<AtLeast> &constraints,
                                    const std::vector<int> &facts)
{
    std::vector<uint32_t> states;
    for (uint32_t state = 0; state < (1u << variables); ++state)
        if (meets(constraints, facts, state))
            states.push_back(state);
    return states;
}

// Whether every clause `search` learnt holds in each of `states`.
bool learntClausesHold(const L &search, const std::vector<uint32_t> &states)
{
    for (const std::vector<int> &clause : search.learntClauses()) {
        // A state breaks the clause when each "playing" literal's status is 0 and each "silent"
        // one's is 1.
        uint32_t playing = 0, silent = 0;
        for (int literal : clause)
            ((literal & 1) ? silent : playing) |= 1u << (literal / 2);
        for (uint32_t state : states)
            if ((state & playing) == 0 && (~state & silent) == 0)
                return false;
    }
    return true;
}

// At least k of m+1 pigeons' holes: each of m+1 pigeons sits in one of m holes, at most one per
// hole. No state exists, and every proof by clauses alone is long.
void pigeons(L &search, int holes)
{
    const int birds = holes + 1;
    auto at = [holes](int bird, int hole) { return bird * holes + hole; };
    for (int b = 0; b < birds; ++b) {
        std::vector<int> somewhere;
        for (int h = 0; h < holes; ++h)
            somewhere.push_back(L::playing(at(b, h)));
        search.atLeast(1, somewhere);
    }
    for (int h = 0; h < holes; ++h) {
        std::vector<int> empty;
        for (int b = 0; b < birds; ++b)
            empty.push_back(L::silent(at(b, h)));
        search.atLeast(birds - 1, empty);
    }
}

TEST(LearningSearch, StatesAndProofsAgreeWithEnumerationAcrossSearches)
{
    std::mt19937 draw(7);
    int found = 0, none = 0;
    for (int instance = 0; instance < 400; ++instance) {
        const int variables = 6 + static_cast<int>(draw() % 9);
        std::vector<AtLeast> constraints;
        L search(variables);
        const int count = 4 + static_cast<int>(draw() % 14);
        for (int i = 0; i < count; ++i) {
            AtLeast c;
            const int size = 1 + static_cast<int>(draw() % 6);
            for (int j = 0; j < size; ++j) // a literal may come twice, and then counts twice
                c.literals.push_back(static_cast<int>(draw() % (2 * variables)));
            // Now and then one more than the literals: a constraint no state meets.
            c.k = static_cast<int>(draw() % (size + 1));
            c.k += draw() % 8 == 0 ? 1 : 0;
            constraints.push_back(c);
            search.atLeast(c.k, c.literals);
        }
        std::vector<int> facts;
        std::vector<uint32_t> meeting = statesMeeting(variables, constraints, facts);
        for (int query = 0; query < 6; ++query) {
            std::vector<int> assumed;
            for (int a = static_cast<int>(draw() % 3); a > 0; --a)
                assumed.push_back(static_cast<int>(draw() % (2 * variables)));
            if (query == 3) { // a fact between searches, kept for the later ones
                facts.push_back(static_cast<int>(draw() % (2 * variables)));
                search.fix(facts.back());
                meeting = statesMeeting(variables, constraints, facts);
            }
            std::vector<int> tryFirst;
            for (int t = static_cast<int>(draw() % 4); t > 0; --t)
                tryFirst.push_back(static_cast<int>(draw() % (2 * variables)));
            std::vector<int> alsoTrue = facts;
            alsoTrue.insert(alsoTrue.end(), assumed.begin(), assumed.end());
            const bool exists = anyStateMeets(variables, constraints, alsoTrue);
            const L::Result result = search.solve(assumed, nullptr, tryFirst);
            ASSERT_NE(L::STOPPED, result);
            // What it learnt holds without the assumptions: every learnt clause holds in every
            // state that meets the constraints and the facts.
            ASSERT_TRUE(learntClausesHold(search, meeting))
                << "instance " << instance << " query " << query;
            ASSERT_EQ(exists, result == L::FOUND) << "instance " << instance << " query " << query;
            if (result == L::FOUND) {
                ASSERT_TRUE(meets(constraints, alsoTrue, stateFound(search, variables)))
                    << "instance " << instance << " query " << query;
                ++found;
            } else {
                ++none;
            }
        }
    }
    // The instances cover both answers.
    EXPECT_GT(found, 300);
    EXPECT_GT(none, 300);
}

// The literals tried first hold in the state found where the constraints let them, in turn: a
// greedy choice, not the most of them.
TEST(LearningSearch, LiteralsTriedFirstHoldWhereTheyCan)
{
    L search(6);
    search.atLeast(5, {L::silent(0), L::silent(1), L::silent(2), L::silent(3), L::silent(4),
                       L::silent(5)});                // at most one status plays
    search.atLeast(1, {L::silent(4), L::playing(5)}); // 4 plays only with 5
    ASSERT_EQ(L::FOUND, search.solve({}, nullptr, {L::playing(4), L::playing(2)}));
    EXPECT_FALSE(search.value(4));
    EXPECT_TRUE(search.value(2));
    ASSERT_EQ(L::FOUND, search.solve({L::silent(2)}, nullptr, {L::playing(3), L::playing(1)}));
    EXPECT_TRUE(search.value(3));
    EXPECT_FALSE(search.value(1));
}

// Every status that the constraints leave open takes the value preferred for it, in each search:
// a search does not keep the values that an earlier one took.
TEST(LearningSearch, OpenStatusesTakeTheirPreferredValues)
{
    L search(5);
    search.atLeast(1, {L::silent(0), L::silent(1)}); // 0 and 1 do not both play
    for (int v = 0; v < 5; ++v)
        search.prefer(v, v != 2);
    ASSERT_EQ(L::FOUND, search.solve({L::silent(3), L::playing(2)}, nullptr));
    EXPECT_FALSE(search.value(3));
    EXPECT_TRUE(search.value(2));
    EXPECT_TRUE(search.value(4));
    ASSERT_EQ(L::FOUND, search.solve({}, nullptr));
    EXPECT_TRUE(search.value(3));
    EXPECT_FALSE(search.value(2));
    EXPECT_TRUE(search.value(4));
    EXPECT_NE(search.value(0), search.value(1));
}

TEST(LearningSearch, ProvesThatNoStateExistsByLearning)
{
    // Thousands of failures: the proof restarts, and drops learnt clauses on the way.
    L search(8 * 7);
    pigeons(search, 7);
    EXPECT_EQ(L::NONE, search.solve({}, nullptr));
    EXPECT_GT(search.failures(), 2000u);
    // Once proved, every later search answers at once.
    const unsigned long failures = search.failures();
    EXPECT_EQ(L::NONE, search.solve({L::playing(0)}, nullptr));
    EXPECT_EQ(failures, search.failures());
}

TEST(LearningSearch, StopsWhenAskedAndAnswersLater)
{
    L search(7 * 6);
    pigeons(search, 6);
    int asked = 0;
    EXPECT_EQ(L::STOPPED, search.solve({}, [&asked]() { return ++asked >= 2; }));
    EXPECT_EQ(2, asked);
    EXPECT_EQ(L::NONE, search.solve({}, nullptr));
}

TEST(LearningSearch, SameCallsFindTheSameStates)
{
    auto run = []() {
        std::mt19937 draw(11);
        const int variables = 60;
        L search(variables);
        for (int i = 0; i < 120; ++i) {
            std::vector<int> literals;
            for (int j = 0; j < 5; ++j)
                literals.push_back(static_cast<int>(draw() % (2 * variables)));
            search.atLeast(1 + static_cast<int>(draw() % 2), literals);
        }
        std::vector<std::vector<bool>> states;
        for (int v = 0; v < variables; v += 3) {
            if (search.solve({L::playing(v)}, nullptr) != L::FOUND)
                continue;
            std::vector<bool> state;
            for (int u = 0; u < variables; ++u)
                state.push_back(search.value(u));
            states.push_back(state);
        }
        return states;
    };
    const auto first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

} // namespace
