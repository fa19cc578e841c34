// The play-status solver's constraint model and clocks, shared by its requests (KSolver.cpp) and
// its rule check (KRuleCheck.cpp): a 0/1 status variable per searched element, a playing count per
// rule, every rule posted hard, and the clock that bounds a request's or a check's searches.
// Internal to the solver; callers use KSolver.h.
#ifndef KSOLVERMODEL_H
#define KSOLVERMODEL_H

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <gecode/int.hh>
#include <gecode/search.hh>

#include "KElement.h"
#include "KFile.h"

namespace ksolver {

inline bool isNumbered(const KFile *file, const KElement *elt)
{
    return elt && elt->id >= 0 && elt->id < file->eltCount && file->eltsById[elt->id] == elt;
}

inline bool plays(const KElement *elt)
{
    return elt->status > 0;
}

// The group data of a numbered group/rule element (type 5); null for anything else.
inline KGroupData *ruleOf(KElement *elt)
{
    return elt && elt->type == KELT_GROUP ? KElement_groupData(elt) : nullptr;
}

inline bool hasMinMax(int kind)
{
    return kind == KCONST_GROUP || kind == KCONST_ALL || kind == KCONST_ONE;
}

// The implying element of an implication when it exists and is numbered.
KElement *implyingOf(KFile *file, KGroupData *group);

// The numbered members of a rule, in the rule's own order (working elements have no variable).
std::vector<KElement *> membersOf(KFile *file, KGroupData *group);

// Every element filed in the project, in creation order (the fixed order of every walk here).
template <typename Fn> void forEachElt(KFile *file, Fn fn)
{
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        fn(e);
}

// Union-find over element ids: the elements that rules tie together form one component.
class Components {
public:
    explicit Components(int n) : parent_(static_cast<size_t>(n))
    {
        for (int i = 0; i < n; ++i)
            parent_[static_cast<size_t>(i)] = i;
    }
    int find(int i)
    {
        while (parent_[static_cast<size_t>(i)] != i) {
            int up = parent_[static_cast<size_t>(parent_[static_cast<size_t>(i)])];
            parent_[static_cast<size_t>(i)] = up;
            i = up;
        }
        return i;
    }
    void join(int a, int b) { parent_[static_cast<size_t>(find(a))] = find(b); }

private:
    std::vector<int> parent_;
};

} // namespace ksolver

// One search node: the objective, a 0/1 status per searched element, the playing count of every
// searched rule with members, and the kept-status indicators that the search branches on.
class OSpace : public Gecode::Space {
public:
    Gecode::IntVar cost;
    Gecode::BoolVarArray statusVars;
    Gecode::IntVarArray counts;
    Gecode::BoolVarArray indicators;

    OSpace(int elements, int rules)
        : cost(*this, 0, 0), statusVars(*this, elements, 0, 1),
          counts(*this, rules, 0, std::max(elements, 0))
    {
    }
    OSpace(OSpace &other) : Gecode::Space(other)
    {
        cost.update(*this, other.cost);
        statusVars.update(*this, other.statusVars);
        counts.update(*this, other.counts);
        indicators.update(*this, other.indicators);
    }
    Gecode::Space *copy() override { return new OSpace(*this); }
    // Strictly better only: equal-cost solutions are not delivered again, so the kept answer is
    // the first best one in search order, whatever the machine's speed.
    void constrain(const Gecode::Space &best) override
    {
        Gecode::rel(*this, cost, Gecode::IRT_GR, static_cast<const OSpace &>(best).cost.val());
    }
};

// Everything one request builds: the project, the status variable of each searched element, the
// next free count slot, the root space, and the indicators with their weights in the order posted.
// Elements outside the searched components keep their state and get no variable.
class ZarkWorkSpace {
public:
    ZarkWorkSpace(KFile *file, const std::vector<char> &searched)
        : file(file), varOf(static_cast<size_t>(file->eltCount), -1)
    {
        for (KElement *e = file->firstCreated; e; e = e->nextCreated)
            if (ksolver::isNumbered(file, e) && searched[static_cast<size_t>(e->id)])
                order.push_back(e);
        number();
    }
    // Searches the given numbered elements, which are in creation order.
    ZarkWorkSpace(KFile *file, std::vector<KElement *> searched)
        : file(file), varOf(static_cast<size_t>(file->eltCount), -1), order(std::move(searched)),
          wholeProject(false)
    {
        number();
    }
    ~ZarkWorkSpace() { delete root; }
    ZarkWorkSpace(const ZarkWorkSpace &) = delete;
    ZarkWorkSpace &operator=(const ZarkWorkSpace &) = delete;

    // `kept`: the value of `b` that keeps the track as it is (1 but with statusIndicators).
    void addIndicator(Gecode::BoolVar b, int weight, KElement *track, int kept = 1)
    {
        indicators << b;
        weights << weight;
        indicatorElts.push_back(track);
        keptValues.push_back(kept);
    }

    // The status variable of a searched element.
    Gecode::BoolVar statusOf(const KElement *elt) const
    {
        return root->statusVars[varOf[static_cast<size_t>(elt->id)]];
    }
    bool searched(const KElement *elt) const { return varOf[static_cast<size_t>(elt->id)] >= 0; }

    KFile *file;
    std::vector<int> varOf;        // status variable of each element id, -1 not searched
    std::vector<KElement *> order; // the searched elements in creation order
    bool wholeProject = true;      // made from a flag per element of the whole project
    OSpace *root;
    int nextSlot = 0;
    Gecode::BoolVarArgs indicators;
    Gecode::IntArgs weights;
    std::vector<KElement *> indicatorElts; // the track of each indicator
    // Set before posting: each track's status variable stands for its kept-status indicator,
    // kept when it equals the track's value in keptValues, so that a silent track gets no
    // variable and no propagator of its own. The branching then decides the same states in the
    // same order on a space about half the size, which every copy and every propagation pays.
    bool statusIndicators = false;
    std::vector<int> keptValues; // per indicator: the value that keeps its track

private:
    void number()
    {
        int vars = 0, rules = 0;
        for (KElement *e : order) {
            varOf[static_cast<size_t>(e->id)] = vars++;
            if (e->type == KELT_GROUP)
                ++rules;
        }
        root = new OSpace(vars, rules);
    }
};

namespace ksolver {

// Posts one rule element's rule: its playing count, its own status (playing while a member plays)
// and its bounds or implication. A rule without members plays only when it is `requested`.
void postRule(ZarkWorkSpace &ws, KElement *elt, const KElement *requested);

// Whether the random selection running on this thread gives up (never on other threads).
bool cancelled();

// The options every search starts from: one thread, a copy every few levels.
Gecode::Search::Options searchOptions(Gecode::Search::Stop *stop);

// Copies a depth-first search over `variables` status variables keeps along its path at most:
// each is a copy of the whole space, so a search as deep as there are tracks with a copy every
// few levels would hold thousands of them on a large project. A failure then recomputes from
// further up, which costs a few commits per level instead; which states are found in which order
// does not change.
enum { PATH_COPIES = 16 };

// Sets `options` to a copy every `distance` commits and a new one `adaptive` commits from a
// failure, or further apart where that would keep more than PATH_COPIES copies along the path.
void boundCopies(Gecode::Search::Options &options, int variables, unsigned int distance,
                 unsigned int adaptive);

// The long safety limit of a request or a rule check, well past the optimising search's limit.
unsigned long safetyLimitMs();

// The clock of one request or one rule check: its time limit and its safety limit both run from
// its start, so that every search of it together stays within one safety limit. The searches stop
// a little before the time limit (a millisecond, an eighth of a shorter limit): the last search
// step and writing the answer take that, so that the whole request ends within its limit.
// Each look at the clock is a step of work (a search node, a decision of the learning search, a
// track ranked); work done between looks is told with spent(). Under the clock seam
// (k_setStatusSolverClockStep) the clock reads those steps instead of the time.
class RequestClock {
public:
    explicit RequestClock(unsigned long limitMs);
    bool pastLimit() { return elapsedMs() >= searchMs_; }
    bool pastSafety() { return elapsedMs() >= static_cast<double>(safetyMs_); }
    // Steps of work done since the last look without looking: the learning search's propagations.
    void spent(unsigned long steps);

private:
    double elapsedMs();

    std::chrono::steady_clock::time_point start_;
    double searchMs_;
    unsigned long safetyMs_;
    unsigned long steps_ = 0;
};

// Stops a search after `fails` failures, at the clock's safety limit when given one, or when the
// thread gives up.
class FailStop : public Gecode::Search::Stop {
public:
    FailStop(unsigned long fails, RequestClock &clock) : fails_(fails), clock_(&clock) {}
    // Without a clock: the failures alone (or the thread giving up) stop it.
    explicit FailStop(unsigned long fails) : fails_(fails) {}
    bool stop(const Gecode::Search::Statistics &s, const Gecode::Search::Options &) override
    {
        return s.fail > fails_ || (clock_ && clock_->pastSafety()) || cancelled();
    }

private:
    unsigned long fails_;
    RequestClock *clock_ = nullptr;
};

// Commits between the copies that a rule check's search for any state keeps along its path, and
// the distance from a failure at which it makes a new one: on a model of a whole dense project a
// copy costs more than recomputing these few commits, and which states are found in which order
// does not change.
enum { CHECK_COPY_DISTANCE = 32, CHECK_ADAPTIVE_DISTANCE = 8 };

// Any state of `space` that meets every rule: a depth-first search on the statuses, the most
// constrained first, restarted on a growing failure limit. Refuses only when no state exists, or
// at the clock's safety limit once `floor` failures are spent (`stopped` then says so). With
// `learn`, each restart keeps the failures of the ones before as no-goods; which state is found
// may then differ, whether one exists does not. `fewCopies` spaces the copies as a rule check's
// searches do. Each status is tried silent first, or with `phase` (a value per status variable) as
// it says. With `take`, the search takes `space` (made for it alone, on the heap) instead of a
// copy, and deletes it.
OSpace *anyState(OSpace &space, RequestClock &clock, bool *stopped = nullptr,
                 unsigned long floor = 0, bool learn = false, bool fewCopies = false,
                 const std::shared_ptr<const std::vector<char>> &phase = nullptr,
                 bool take = false);

} // namespace ksolver

#endif
