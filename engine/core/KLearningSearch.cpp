/*
 * Decides whether a set of at-least-k constraints over boolean variables can all hold, by
 * conflict-driven search that learns clauses. A literal is twice its variable plus a sign bit,
 * where odd means negated; k==1 constraints are clauses propagated through two watched literals,
 * and larger ones through a count of their false literals the queue has passed. atLeast queues
 * constraints in pending_, settle applies them at level 0 and propagates, and solve then decides,
 * propagates, turns each failure into a learnt clause, backjumps, and restarts on a Luby schedule.
 * The trail, levelStarts_ and propagated_ are shared by all of these: propagate consumes the trail
 * from propagated_, and backtrack undoes the trail and the counts together.
 */
#include "KLearningSearch.h"

#include <algorithm>

namespace {

// Failures between restarts: this unit times the Luby sequence (1 1 2 1 1 2 4 ...).
enum { RESTART_UNIT = 100 };
// Learnt clauses kept before the least active half is dropped, at least; the limit grows by a
// tenth at each drop, so that a long proof keeps more of what it learnt.
enum { LEARNT_LIMIT = 2000 };

// Returns the index-th term, counting from 0, of the Luby sequence. The first loop finds the
// smallest complete block covering index, and the second descends into sub-blocks until index is
// the last term of one. For index 1, size grows to 3 with sequence 1, then drops to size 1,
// sequence 0 and index 0, giving 1; for index 2 the first block already ends there, giving 2.
unsigned long luby(unsigned long index)
{
    unsigned long size = 1;
    int sequence = 0;
    while (size < index + 1) {
        ++sequence;
        size = 2 * size + 1;
    }
    while (size - 1 != index) {
        size = (size - 1) >> 1;
        --sequence;
        index = index % size;
    }
    return 1ul << sequence;
}

int variableOf(int literal)
{
    // Literal 2v is v true and 2v+1 is v false, so the shift drops the sign.
    return literal >> 1;
}

int negated(int literal)
{
    // Flips the sign bit: 6 (v3 true) becomes 7 (v3 false).
    return literal ^ 1;
}

} // namespace

// Every variable starts open (value -1, no reason) and in the decision heap; literal-indexed
// tables get two slots per variable.
KLearningSearch::KLearningSearch(int variables)
    : variables_(variables), occurrences_(2 * static_cast<size_t>(variables)),
      watches_(2 * static_cast<size_t>(variables)), value_(static_cast<size_t>(variables), -1),
      level_(static_cast<size_t>(variables), 0), reason_(static_cast<size_t>(variables), -1),
      trailPosition_(static_cast<size_t>(variables), 0),
      activity_(static_cast<size_t>(variables), 0), preferred_(static_cast<size_t>(variables), 0),
      model_(static_cast<size_t>(variables), 0), heapIndex_(static_cast<size_t>(variables), -1),
      learntLimit_(LEARNT_LIMIT)
{
    for (int v = 0; v < variables; ++v)
        heapInsert(v);
}

int KLearningSearch::valueOf(int literal) const
{
    const int v = value_[static_cast<size_t>(variableOf(literal))];
    // value_ holds 1 for true; the low bit of a negated literal flips it, so literal 5 reads 0
    // when variable 2 is true, and an open variable reads -1.
    return v < 0 ? -1 : v ^ (literal & 1);
}

// literals is taken by value and may be sorted; k of zero or less always holds, so nothing is
// stored.
void KLearningSearch::atLeast(int k, std::vector<int> literals)
{
    if (k <= 0)
        return;
    // Only clauses drop repeated literals; a count constraint keeps them, and each copy is counted
    // separately.
    if (k == 1) {
        std::sort(literals.begin(), literals.end());
        literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    }
    // Fewer literals than k can never hold, so the whole problem fails from here on.
    if (static_cast<int>(literals.size()) < k) {
        contradicted_ = true;
        return;
    }
    // A one-literal clause becomes a level-0 fact rather than a constraint.
    if (k == 1 && literals.size() == 1) {
        fix(literals[0]);
        return;
    }
    const int index = static_cast<int>(constraints_.size());
    Constraint constraint{k, std::move(literals)};
    // Clauses get their watches in settle; only count constraints are listed under each literal,
    // so propagate can count them when it is made false.
    if (k > 1) {
        for (int literal : constraint.literals) {
            occurrences_[static_cast<size_t>(literal)].push_back(index);
            // Facts already passed by the queue are counted now; later ones as it passes them.
            const size_t v = static_cast<size_t>(variableOf(literal));
            if (valueOf(literal) == 0 && static_cast<size_t>(trailPosition_[v]) < propagated_)
                ++constraint.falsified;
        }
    }
    constraints_.push_back(std::move(constraint));
    pending_.push_back(index);
}

// Expects at least two literals; each of the first two is watched with the other as its blocker,
// in the list propagate reads when that literal becomes false.
void KLearningSearch::watch(int clause)
{
    const std::vector<int> &literals = constraints_[static_cast<size_t>(clause)].literals;
    watches_[static_cast<size_t>(literals[0])].push_back({clause, literals[1]});
    watches_[static_cast<size_t>(literals[1])].push_back({clause, literals[0]});
}

// Facts live at level 0, so any search levels are undone first; a fact already false sets the
// lasting contradiction, one already true adds nothing, and its propagation waits for settle.
void KLearningSearch::fix(int literal)
{
    backtrack(0);
    const int v = valueOf(literal);
    if (v == 0)
        contradicted_ = true;
    else if (v < 0)
        assign(literal, -1);
}

// Reason -1 marks a decision or a fact, a constraint index marks what forced it; the trail
// position lets analyze and the count checks tell which false literals came earlier.
void KLearningSearch::assign(int literal, int reason)
{
    const size_t v = static_cast<size_t>(variableOf(literal));
    value_[v] = static_cast<signed char>((literal & 1) ? 0 : 1);
    level_[v] = decisionLevel();
    reason_[v] = reason;
    trailPosition_[v] = static_cast<int>(trail_.size());
    trail_.push_back(literal);
}

// Slack is how many more literals may still fail. Example: 5 literals, k 2 and 3 counted false
// give slack 0, so every open literal is forced with this constraint as reason; 4 false give -1, a
// conflict.
bool KLearningSearch::forceIfTight(int c)
{
    const Constraint &constraint = constraints_[static_cast<size_t>(c)];
    const int slack = static_cast<int>(constraint.literals.size()) - constraint.falsified -
                      constraint.k;
    if (slack == 0)
        for (int literal : constraint.literals)
            if (valueOf(literal) < 0)
                assign(literal, c);
    return slack >= 0;
}

// Returns the index of a failing constraint, or -1 once every trail literal has been passed; after
// a conflict propagated_ stays just past the literal whose pass found it.
int KLearningSearch::propagate()
{
    int conflict = -1;
    while (propagated_ < trail_.size()) {
        const int falsified = negated(trail_[propagated_++]);
        // The clauses that watch the literal watch another one that is not false, force their
        // other watched literal, or fail.
        std::vector<Watch> &watching = watches_[static_cast<size_t>(falsified)];
        // Watches that move to another literal drop out of this list as the kept ones are
        // compacted to the front.
        size_t kept = 0;
        for (size_t i = 0; i < watching.size(); ++i) {
            const Watch w = watching[i];
            // A true blocker (the other literal of a two-literal clause) keeps the clause met
            // without reading it.
            if (conflict >= 0 || valueOf(w.blocker) == 1) {
                watching[kept++] = w;
                continue;
            }
            std::vector<int> &literals = constraints_[static_cast<size_t>(w.constraint)].literals;
            // Keeps the false watched literal in slot 1, so slot 0 holds the other watched one.
            if (literals[0] == falsified)
                std::swap(literals[0], literals[1]);
            const int first = literals[0];
            if (first != w.blocker && valueOf(first) == 1) {
                watching[kept++] = {w.constraint, first};
                continue;
            }
            // A replacement is any unwatched literal that is open or true; it takes slot 1 and the
            // clause joins its watch list.
            auto other = std::find_if(literals.begin() + 2, literals.end(),
                                      [this](int literal) { return valueOf(literal) != 0; });
            if (other != literals.end()) {
                std::swap(literals[1], *other);
                watches_[static_cast<size_t>(literals[1])].push_back({w.constraint, first});
                continue;
            }
            // With no replacement the clause stays here, failing if its other watched literal is
            // false and forcing it otherwise; that literal cannot be true here, since a true
            // blocker or a true first were handled above.
            watching[kept++] = {w.constraint, first};
            if (valueOf(first) == 0)
                conflict = w.constraint;
            else
                assign(first, w.constraint);
        }
        watching.resize(kept);
        // Every count constraint of the literal counts it, also past a conflict: backtracking
        // takes back exactly what the queue counted.
        for (int c : occurrences_[static_cast<size_t>(falsified)]) {
            Constraint &constraint = constraints_[static_cast<size_t>(c)];
            ++constraint.falsified;
            if (conflict >= 0)
                continue;
            if (!forceIfTight(c))
                conflict = c;
        }
        if (conflict >= 0)
            return conflict;
    }
    return -1;
}

// levelStarts_[level] is where level+1 began on the trail, so backtrack(0) keeps only facts. Each
// undone variable goes back in the heap, and counts are taken back only for literals below
// propagated_, the ones propagate counted.
void KLearningSearch::backtrack(int level)
{
    if (decisionLevel() <= level)
        return;
    const size_t start = static_cast<size_t>(levelStarts_[static_cast<size_t>(level)]);
    for (size_t i = trail_.size(); i-- > start;) {
        const int literal = trail_[i];
        const size_t v = static_cast<size_t>(variableOf(literal));
        if (i < propagated_)
            for (int c : occurrences_[static_cast<size_t>(negated(literal))])
                --constraints_[static_cast<size_t>(c)].falsified;
        value_[v] = -1;
        reason_[v] = -1;
        heapInsert(static_cast<int>(v));
    }
    trail_.resize(start);
    levelStarts_.resize(static_cast<size_t>(level));
    // Every literal below the current level went through the queue before the next decision.
    propagated_ = trail_.size();
}

// Builds the first-unique-implication clause in learnt and returns the level to jump back to. open
// counts marked current-level variables not yet reached walking back along the trail; when it
// falls to zero, the literal just reached alone explains the conflict at this level.
int KLearningSearch::analyze(int conflict, std::vector<int> &learnt)
{
    seen_.assign(static_cast<size_t>(variables_), 0);
    marked_.clear();
    // Slot 0 is kept for the asserting literal, found last.
    learnt.assign(1, -1);
    int open = 0, literal = -1, constraint = conflict, before = -1;
    size_t at = trail_.size();
    for (;;) {
        bumpConstraint(constraint);
        // The constraint's false literals (those before `before` on the trail, when it forced
        // one) explain the conflict or the forced literal.
        for (int l : constraints_[static_cast<size_t>(constraint)].literals) {
            const size_t v = static_cast<size_t>(variableOf(l));
            // True literals, including the one this reason forced, level-0 facts and variables
            // already marked are skipped.
            if (valueOf(l) != 0 || seen_[v] || level_[v] == 0 ||
                (before >= 0 && trailPosition_[v] >= before))
                continue;
            seen_[v] = 1;
            bumpVariable(static_cast<int>(v));
            if (level_[v] >= decisionLevel())
                ++open;
            else
                learnt.push_back(l);
        }
        // Walks the trail back to the latest marked variable; current-level marks are cleared as
        // they are reached, while lower-level ones stay set for implied.
        while (!seen_[static_cast<size_t>(variableOf(trail_[--at]))]) {}
        literal = trail_[at];
        const size_t v = static_cast<size_t>(variableOf(literal));
        seen_[v] = 0;
        if (--open <= 0)
            break;
        // With open still above zero the reached literal is not the level's decision, so its
        // reason explains it next, limited to literals made false before it.
        constraint = reason_[v];
        before = trailPosition_[v];
    }
    learnt[0] = negated(literal);
    // A literal whose reason's false literals are all in the clause, or follow from it reason by
    // reason, adds nothing: the clause is learnt without it, shorter.
    size_t kept = 1;
    // Decisions are always kept; other literals only if implied cannot derive them from the
    // clause.
    for (size_t i = 1; i < learnt.size(); ++i)
        if (reason_[static_cast<size_t>(variableOf(learnt[i]))] < 0 || !implied(learnt[i]))
            learnt[kept++] = learnt[i];
    learnt.resize(kept);
    // The backjump level is the highest level among the other literals, 0 for a one-literal
    // clause; there every literal but learnt[0] stays false, so learnt[0] is forced. Example:
    // others at levels 2 and 5 give 5.
    int level = 0;
    for (size_t i = 1; i < learnt.size(); ++i)
        level = std::max(level, level_[static_cast<size_t>(variableOf(learnt[i]))]);
    return level;
}

// Depth-first walk through reasons from a learnt literal that has a reason; a reason literal is
// explained when it is a level-0 fact or already marked, in the clause or shown implied before.
// Marks of a successful walk stay so later literals reuse them, while a failed walk clears only
// its own, from index marked of marked_.
bool KLearningSearch::implied(int literal)
{
    stack_.assign(1, literal);
    const size_t marked = marked_.size();
    while (!stack_.empty()) {
        const size_t v = static_cast<size_t>(variableOf(stack_.back()));
        stack_.pop_back();
        // The reason's literals made false before this one explain it.
        const int before = trailPosition_[v];
        for (int l : constraints_[static_cast<size_t>(reason_[v])].literals) {
            const size_t u = static_cast<size_t>(variableOf(l));
            if (valueOf(l) != 0 || trailPosition_[u] >= before || seen_[u] || level_[u] == 0)
                continue;
            if (reason_[u] < 0) {
                // A decision outside the clause: undo the marks of this literal's walk.
                for (size_t i = marked; i < marked_.size(); ++i)
                    seen_[static_cast<size_t>(marked_[i])] = 0;
                marked_.resize(marked);
                return false;
            }
            seen_[u] = 1;
            marked_.push_back(static_cast<int>(u));
            stack_.push_back(l);
        }
    }
    return true;
}

// Called right after the backjump, when every literal but learnt[0] is false; learnt[0] is
// assigned with the new clause as its reason, for the next propagate to follow.
void KLearningSearch::addLearnt(std::vector<int> &learnt)
{
    if (learnt.size() == 1) {
        assign(learnt[0], -1); // at level 0: a fact
        return;
    }
    // Every literal but the first is false: the clause watches the first and the one made
    // false last, so that it wakes again only once that one is taken back.
    auto last = std::max_element(learnt.begin() + 1, learnt.end(), [this](int a, int b) {
        return level_[static_cast<size_t>(variableOf(a))] <
               level_[static_cast<size_t>(variableOf(b))];
    });
    std::swap(learnt[1], *last);
    const int index = static_cast<int>(constraints_.size());
    // The clause copies learnt; its activity starts at the current increment, as if bumped once.
    Constraint clause{1, learnt};
    clause.learnt = true;
    clause.activity = constraintIncrement_;
    constraints_.push_back(std::move(clause));
    watch(index);
    // Counts every learnt clause but units, which are facts.
    ++learntCount_;
    assign(learnt[0], index);
}

// Copies the literals of every learnt clause still kept, in constraint order.
std::vector<std::vector<int>> KLearningSearch::learntClauses() const
{
    std::vector<std::vector<int>> clauses;
    for (const Constraint &c : constraints_)
        if (c.learnt)
            clauses.push_back(c.literals);
    return clauses;
}

// solve calls this right after backtrack(0). Learnt clauses of two literals are never dropped;
// longer ones below the median activity are. Example: activities 1, 3, 5, 7 put 5 at the median,
// so the 1 and 3 clauses go; every tie with the median stays.
void KLearningSearch::reduceLearnt()
{
    std::vector<double> activities;
    for (const Constraint &c : constraints_)
        if (c.learnt && c.literals.size() > 2)
            activities.push_back(c.activity);
    if (activities.empty())
        return;
    // nth_element places the median of the copied activities at middle without a full sort.
    auto middle = activities.begin() + static_cast<long>(activities.size() / 2);
    std::nth_element(activities.begin(), middle, activities.end());
    const double keepFrom = *middle;
    std::vector<Constraint> kept;
    kept.reserve(constraints_.size());
    learntCount_ = 0;
    for (Constraint &c : constraints_) {
        if (c.learnt && c.literals.size() > 2 && c.activity < keepFrom)
            continue;
        learntCount_ += c.learnt;
        kept.push_back(std::move(c));
    }
    constraints_ = std::move(kept);
    // At level 0 no reason is read again: the indices may move. Each clause keeps watching
    // the literals it watched.
    for (std::vector<int> &list : occurrences_)
        list.clear();
    for (std::vector<Watch> &list : watches_)
        list.clear();
    for (size_t i = 0; i < constraints_.size(); ++i) {
        Constraint &c = constraints_[i];
        if (c.k == 1) {
            watch(static_cast<int>(i));
            continue;
        }
        // Count constraints are recounted from the facts the queue has passed, as atLeast counts
        // them.
        c.falsified = 0;
        for (int literal : c.literals) {
            occurrences_[static_cast<size_t>(literal)].push_back(static_cast<int>(i));
            const size_t v = static_cast<size_t>(variableOf(literal));
            if (valueOf(literal) == 0 && static_cast<size_t>(trailPosition_[v]) < propagated_)
                ++c.falsified;
        }
    }
    // Level-0 reasons point at old indices; clearing them is harmless since analyze and implied
    // skip level 0.
    for (int literal : trail_)
        reason_[static_cast<size_t>(variableOf(literal))] = -1;
    // 2000 grows to 2200, then 2420.
    learntLimit_ += learntLimit_ / 10;
}

// The increment grows each failure, so recent conflicts weigh more; past 1e100 every activity and
// the increment shrink together, keeping the order. An activity only rises, so moving it up keeps
// the heap ordered.
void KLearningSearch::bumpVariable(int variable)
{
    double &a = activity_[static_cast<size_t>(variable)];
    a += variableIncrement_;
    if (a > 1e100) {
        for (double &each : activity_)
            each *= 1e-100;
        variableIncrement_ *= 1e-100;
    }
    if (heapIndex_[static_cast<size_t>(variable)] >= 0)
        heapUp(static_cast<size_t>(heapIndex_[static_cast<size_t>(variable)]));
}

// Only learnt clauses gain activity; past 1e20 every constraint's activity and the increment are
// scaled down together.
void KLearningSearch::bumpConstraint(int constraint)
{
    Constraint &c = constraints_[static_cast<size_t>(constraint)];
    if (!c.learnt)
        return;
    c.activity += constraintIncrement_;
    if (c.activity > 1e20) {
        for (Constraint &each : constraints_)
            each.activity *= 1e-20;
        constraintIncrement_ *= 1e-20;
    }
}

// Higher activity first; equal activities fall back to the lower index, so the order is strict.
bool KLearningSearch::before(int a, int b) const
{
    const double x = activity_[static_cast<size_t>(a)], y = activity_[static_cast<size_t>(b)];
    return x > y || (x == y && a < b);
}

// A variable already in the heap is not added twice, which backtrack relies on when it reinserts
// every undone variable.
void KLearningSearch::heapInsert(int variable)
{
    if (heapIndex_[static_cast<size_t>(variable)] >= 0)
        return;
    heap_.push_back(variable);
    heapUp(heap_.size() - 1);
}

// Parents that rank below v move down until v's slot is found, with heapIndex_ following each
// move.
void KLearningSearch::heapUp(size_t at)
{
    const int v = heap_[at];
    while (at > 0) {
        const size_t parent = (at - 1) / 2;
        if (!before(v, heap_[parent]))
            break;
        heap_[at] = heap_[parent];
        heapIndex_[static_cast<size_t>(heap_[at])] = static_cast<int>(at);
        at = parent;
    }
    heap_[at] = v;
    heapIndex_[static_cast<size_t>(v)] = static_cast<int>(at);
}

// v trades places with its better child while that child ranks before it.
void KLearningSearch::heapDown(size_t at)
{
    const int v = heap_[at];
    for (;;) {
        size_t child = 2 * at + 1;
        if (child >= heap_.size())
            break;
        if (child + 1 < heap_.size() && before(heap_[child + 1], heap_[child]))
            ++child;
        if (!before(heap_[child], v))
            break;
        heap_[at] = heap_[child];
        heapIndex_[static_cast<size_t>(heap_[at])] = static_cast<int>(at);
        at = child;
    }
    heap_[at] = v;
    heapIndex_[static_cast<size_t>(v)] = static_cast<int>(at);
}

// Pops the top variable, moving the last one to the root; variables assigned since they entered
// the heap are discarded here, and -1 means every variable is assigned.
int KLearningSearch::nextDecision()
{
    while (!heap_.empty()) {
        const int v = heap_[0];
        heapIndex_[static_cast<size_t>(v)] = -1;
        const int last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) {
            heap_[0] = last;
            heapIndex_[static_cast<size_t>(last)] = 0;
            heapDown(0);
        }
        if (value_[static_cast<size_t>(v)] < 0)
            return v;
    }
    return -1;
}

// Returns false, and keeps doing so on every later call, once the facts fail; otherwise leaves
// level 0 propagated with every pending constraint watched or checked.
bool KLearningSearch::settle()
{
    backtrack(0);
    // Constraints added since the last search that facts already force or contradict.
    for (int c : pending_) {
        Constraint &constraint = constraints_[static_cast<size_t>(c)];
        if (constraint.k == 1) {
            // A clause watches two of its literals that the facts so far leave open or true,
            // where it can.
            std::vector<int> &literals = constraint.literals;
            // Non-false literals move to the front in order, so slots 0 and 1 are the best pair to
            // watch.
            std::stable_partition(literals.begin(), literals.end(),
                                  [this](int literal) { return valueOf(literal) != 0; });
            watch(c);
            // Slot 0 false means every literal is false.
            if (valueOf(literals[0]) == 0)
                contradicted_ = true;
            else if (valueOf(literals[1]) == 0 && valueOf(literals[0]) < 0)
                assign(literals[0], c);
            continue;
        }
        if (!forceIfTight(c))
            contradicted_ = true;
    }
    pending_.clear();
    if (contradicted_ || propagate() >= 0)
        contradicted_ = true;
    return !contradicted_;
}

// Counts the variables still open after taking literal as a level-1 decision and propagating, then
// undoes it; returns -1 if the facts fail, the literal is false or it leads to a conflict. Nothing
// is learnt from the trial.
int KLearningSearch::openAfter(int literal)
{
    ++steps_;
    if (!settle() || valueOf(literal) == 0)
        return -1;
    // A literal already true adds no level; settle has already propagated it.
    if (valueOf(literal) < 0) {
        levelStarts_.push_back(static_cast<int>(trail_.size()));
        assign(literal, -1);
    }
    const bool failed = propagate() >= 0;
    const int open = variables_ - static_cast<int>(trail_.size());
    backtrack(0);
    return failed ? -1 : open;
}

// Searches for a model where every assumed literal holds, deciding tryFirst literals before heap
// variables. NONE means an assumption is refuted or the facts fail, and only the latter sets
// contradicted_; FOUND fills model_. Every return leaves the search at level 0.
KLearningSearch::Result KLearningSearch::solve(const std::vector<int> &assumed,
                                               const std::function<bool()> &stop,
                                               const std::vector<int> &tryFirst)
{
    // The first of `tryFirst` that may still be open; every one before it is decided.
    size_t firstOpen = 0;
    unsigned long failed = 0;
    if (!settle())
        return NONE;
    // Restart budgets in failures run 100, 100, 200, 100, 100, 200, 400 and so on.
    unsigned long restarts = 0, budget = RESTART_UNIT * luby(0);
    std::vector<int> learnt;
    for (;;) {
        // Before each decision and after each failure, as a search of the rules' own model looks
        // at its stop before each node: the same clock ends both.
        if (stop && stop()) {
            backtrack(0);
            return STOPPED;
        }
        ++steps_;
        const int conflict = propagate();
        if (conflict >= 0) {
            ++failures_;
            // A conflict without decisions follows from the facts alone, so no model exists.
            if (decisionLevel() == 0) {
                contradicted_ = true;
                return NONE;
            }
            backtrack(analyze(conflict, learnt));
            addLearnt(learnt);
            // Each failure rescans tryFirst from its start until TRY_FIRST_FAILURES failures,
            // after which tryFirst is skipped for the rest of the call.
            firstOpen = ++failed < TRY_FIRST_FAILURES ? 0 : tryFirst.size();
            // Growing the increments ranks like decaying every activity, without touching them
            // all.
            variableIncrement_ /= 0.95;
            constraintIncrement_ /= 0.999;
            // Restarts and reduction happen only at level 0, where no reason index is in use.
            if (--budget == 0) {
                backtrack(0);
                budget = RESTART_UNIT * luby(++restarts);
                if (learntCount_ > learntLimit_)
                    reduceLearnt();
            }
            continue;
        }
        int decision = -1;
        // Level i holds assumed[i]: an assumption already true gets an empty level, so the next
        // one's index still matches the level.
        while (decision < 0 && static_cast<size_t>(decisionLevel()) < assumed.size()) {
            const int literal = assumed[static_cast<size_t>(decisionLevel())];
            const int v = valueOf(literal);
            // A false assumption is refuted under the earlier ones; contradicted_ stays unset
            // since the facts may still have models.
            if (v == 0) {
                backtrack(0);
                return NONE;
            }
            if (v == 1)
                levelStarts_.push_back(static_cast<int>(trail_.size())); // holds already
            else
                decision = literal;
        }
        // firstOpen moves past each literal looked at, the chosen one too.
        for (; decision < 0 && firstOpen < tryFirst.size(); ++firstOpen)
            if (valueOf(tryFirst[firstOpen]) < 0)
                decision = tryFirst[firstOpen];
        if (decision < 0) {
            const int v = nextDecision();
            if (v < 0) {
                // No open variable is left, so each value is 0 or 1 when copied into model_,
                // before the trail is undone.
                for (size_t i = 0; i < value_.size(); ++i)
                    model_[i] = static_cast<char>(value_[i]);
                backtrack(0);
                return FOUND;
            }
            decision = preferred_[static_cast<size_t>(v)] ? playing(v) : silent(v);
        }
        // Each decision opens a level at the current trail end, and the next pass of the loop
        // propagates it.
        levelStarts_.push_back(static_cast<int>(trail_.size()));
        assign(decision, -1);
    }
}
