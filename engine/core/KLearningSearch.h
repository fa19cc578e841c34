// A search for 0/1 statuses that meet "at least k of these literals hold" constraints, which
// learns a clause from each failure (conflict-driven clause learning): the rule check's searches
// for a state where a track plays, and its proofs that none exists. A depth-first search fails
// again on every branch that repeats a contradiction among a few overlapping count rules; a
// learnt clause rules the contradiction out once, for every later branch and for every later
// search on the same rules.
//
// A literal is 2·v for "status v is 1" and 2·v + 1 for "status v is 0". The search is
// deterministic: the same constraints, facts and calls give the same states on any machine,
// unless a stop ends a search.
//
// Why not a solver library. Gecode, which holds the rules' model and answers the requests, has no
// clause learning: its depth-first search meets the same small contradiction among overlapping
// count rules on branch after branch, and its no-goods keep only the branches of the last
// restarts. z3's SAT core (clause learning, with count constraints kept native), asked the same
// checks, took 34 to 10,562 times this search's median CPU per check on the tight dense rows of
// 1,000 elements and 400 rules at 23 seed bases, its worst check 929 ms to 52 s per base against
// 245 ms here at worst, with the same answers on all 943 checks; learning count constraints
// instead (cutting planes) made it no faster:
//   bench_status_requests --compare_every=0 --z3_check=1 --game_seeds=1 --seed_base=B
//     --benchmark_filter='BM_DenseRuleCheck/1000/400/1/'   (--z3_check=2: cutting planes)
// Part of the gap is what a library asked afresh does not keep: this object keeps its clauses for
// every track of a check, and the check keeps its states for the next; yet on the checks that are
// whole proofs this search's worst was still a thirteenth of z3's or less. A clause-only solver
// such as CaDiCaL keeps clauses across incremental calls too, but sees a count rule only through
// a clause encoding that grows with its members times its bound, and would be one more library
// for one search.
//
// Threads: one object per thread; it takes no lock.
#ifndef KLEARNINGSEARCH_H
#define KLEARNINGSEARCH_H

#include <functional>
#include <vector>

class KLearningSearch {
public:
    enum Result { FOUND, NONE, STOPPED };
    // Past these failures, the literals tried first seldom hold together: deciding them again
    // after each failure would search the same places again.
    enum { TRY_FIRST_FAILURES = 8 };

    explicit KLearningSearch(int variables);

    static int playing(int variable) { return 2 * variable; }
    static int silent(int variable) { return 2 * variable + 1; }

    // At least `k` of `literals` hold (a literal listed twice counts twice). A constraint that
    // cannot hold makes every later search answer NONE.
    void atLeast(int k, std::vector<int> literals);
    // A literal that holds in every state: a fact of the rules, kept for every later search.
    void fix(int literal);
    // The value a status is decided with, in every later search. A search does not keep the
    // values it last took (phase saving): on tight count rules, going back to values that failed
    // nearby costs more failures than the caller's choice: the last state found, or a kept state
    // to mend, with the tracks to answer playing.
    void prefer(int variable, bool value) { preferred_[static_cast<size_t>(variable)] = value; }
    // A state where every `assumed` literal holds (FOUND; its statuses by value()), none (NONE),
    // or STOPPED when `stop`, asked before each decision and after each failure, said so. Clauses learnt here hold
    // without the assumptions and serve every later search. Each of `tryFirst` is decided first,
    // in turn, where it is still open, until the search has met TRY_FIRST_FAILURES failures:
    // the state found then holds as many of them as a greedy choice keeps.
    Result solve(const std::vector<int> &assumed, const std::function<bool()> &stop,
                 const std::vector<int> &tryFirst = {});
    // The statuses that `literal` leaves open once the facts, the constraints and the clauses
    // learnt so far have propagated it, or -1 when they contradict it. Searches nothing.
    int openAfter(int literal);
    // A status of the state found by the last solve() that answered FOUND.
    bool value(int variable) const { return model_[static_cast<size_t>(variable)] != 0; }
    unsigned long failures() const { return failures_; }
    // The clauses learnt so far and kept (each a list of literals of which one holds): every one
    // holds in every state that meets the constraints and the facts.
    std::vector<std::vector<int>> learntClauses() const;
    // The propagations run so far, each after a decision or a failure of a search or for an
    // openAfter(): the work done, in steps that a caller's clock counts.
    unsigned long steps() const { return steps_; }

private:
    struct Constraint {
        int k;
        std::vector<int> literals;
        // A count constraint's literals made false, counted as the queue passes them.
        int falsified = 0;
        bool learnt = false;
        double activity = 0;
    };
    // Takes in the constraints added since the last call and propagates the facts, at level 0;
    // false when they contradict each other.
    bool settle();
    // -1 unknown, 0 false, 1 true.
    int valueOf(int literal) const;
    void assign(int literal, int reason);
    // The constraint left with too few literals that can hold, or -1.
    int propagate();
    // Makes every open literal of count constraint `c` hold when it needs them all; false when
    // too few of its literals can hold.
    bool forceIfTight(int c);
    void backtrack(int level);
    int decisionLevel() const { return static_cast<int>(levelStarts_.size()); }
    // The learnt clause (asserting literal first) and the level to go back to.
    int analyze(int conflict, std::vector<int> &learnt);
    void addLearnt(std::vector<int> &learnt);
    // Whether false `literal` follows, reason by reason, from the literals marked seen (those of
    // the clause being learnt, and those found to follow from them).
    bool implied(int literal);
    // Makes a clause watch its first two literals.
    void watch(int clause);
    // Drops the least active half of the learnt clauses, at level 0 only.
    void reduceLearnt();
    void bumpVariable(int variable);
    void bumpConstraint(int constraint);
    // The unassigned status of highest activity, or -1.
    int nextDecision();
    void heapInsert(int variable);
    void heapUp(size_t at);
    void heapDown(size_t at);
    bool before(int a, int b) const;

    int variables_;
    bool contradicted_ = false;
    std::vector<Constraint> constraints_;
    std::vector<int> pending_; // constraints added since the last search
    // A clause that watches a literal, and one of its other literals: while that one holds, the
    // clause is met and need not be read.
    struct Watch {
        int constraint;
        int blocker;
    };
    // Per literal: the count constraints (k > 1) that hold it, and the clauses that watch it.
    std::vector<std::vector<int>> occurrences_;
    std::vector<std::vector<Watch>> watches_;
    std::vector<signed char> value_;
    std::vector<int> level_, reason_, trailPosition_;
    std::vector<int> trail_, levelStarts_;
    size_t propagated_ = 0;
    std::vector<double> activity_;
    double variableIncrement_ = 1, constraintIncrement_ = 1;
    std::vector<char> preferred_, model_, seen_;
    // The walk of implied(), and the statuses it marked seen.
    std::vector<int> stack_, marked_;
    std::vector<int> heap_, heapIndex_;
    size_t learntCount_ = 0, learntLimit_;
    unsigned long failures_ = 0;
    unsigned long steps_ = 0;
};

#endif
