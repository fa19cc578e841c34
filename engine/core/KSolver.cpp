// Play-status solver: the rule checker over the current statuses and the constraint model that
// finds, for one switched element, the state that breaks no rule and keeps the most other tracks.
#include "KSolver.h"

#include "KLearningSearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <new>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gecode/int.hh>
#include <gecode/minimodel.hh>
#include <gecode/search.hh>

#include "KElement.h"
#include "KProjectLock.h"

using namespace Gecode;

namespace {

std::atomic<unsigned long> statusTimeLimit{KSOLVER_STATUS_TIME_LIMIT_MS};

// Weight of a track's kept-status indicator in the objective.
enum { WEIGHT_TRACK = 1 };

bool isNumbered(const KFile *file, const KElement *elt)
{
    return elt && elt->id >= 0 && elt->id < file->eltCount && file->eltsById[elt->id] == elt;
}

bool plays(const KElement *elt)
{
    return elt->status > 0;
}

// The group data of a numbered group/rule element (type 5); null for anything else.
KGroupData *ruleOf(KElement *elt)
{
    return elt && elt->type == KELT_GROUP ? KElement_groupData(elt) : nullptr;
}

bool hasMinMax(int kind)
{
    return kind == KCONST_GROUP || kind == KCONST_ALL || kind == KCONST_ONE;
}

// The implying element of an implication when it exists and is numbered.
KElement *implyingOf(KFile *file, KGroupData *group)
{
    if (group->kind != KCONST_IMPLY || !group->kindData)
        return nullptr;
    KElement *implying = giveElt(file, static_cast<const char *>(group->kindData));
    return isNumbered(file, implying) ? implying : nullptr;
}

// The numbered members of a rule, in the rule's own order (working elements have no variable).
std::vector<KElement *> membersOf(KFile *file, KGroupData *group)
{
    std::vector<KElement *> members;
    for (GList *l = group->members.head; l; l = l->next) {
        KElement *member = static_cast<KElement *>(l->data);
        if (isNumbered(file, member))
            members.push_back(member);
    }
    return members;
}

// Every element filed in the project, in creation order (the fixed order of every walk here).
template <typename Fn> void forEachElt(KFile *file, Fn fn)
{
    for (KElement *e = file->firstCreated; e; e = e->nextCreated)
        fn(e);
}

// Statuses and playing counts of every element, to put back after a check.
class StatusSnapshot {
public:
    explicit StatusSnapshot(KFile *file)
    {
        saved_.reserve(static_cast<size_t>(file->eltCount));
        forEachElt(file, [this](KElement *e) {
            KGroupData *group = KElement_groupData(e);
            saved_.push_back({e, e->status, group ? group->playCount : 0});
        });
    }
    void restore() const
    {
        for (const Saved &s : saved_) {
            s.elt->status = s.status;
            if (KGroupData *group = KElement_groupData(s.elt))
                group->playCount = s.playCount;
        }
    }

private:
    struct Saved {
        KElement *elt;
        int status;
        int playCount;
    };
    std::vector<Saved> saved_;
};

// Violations of one element's rule in the current statuses, written to `stream` when given.
int checkElt(KFile *file, KElement *elt, FILE *stream)
{
    if (elt->type == KELT_TRACK)
        return 0;
    KGroupData *group = ruleOf(elt);
    if (!group) {
        if (stream)
            std::fprintf(stream,
                         " !!! ERROR solutionChecking::checkElt : unknown element type \"%d\" of "
                         "element \"%s\"!!!\n",
                         elt->type, elt->name);
        return 1;
    }
    std::vector<KElement *> members = membersOf(file, group);
    int playing = static_cast<int>(std::count_if(members.begin(), members.end(), plays));
    int violations = 0;
    if ((playing == 0) == plays(elt)) {
        ++violations;
        if (stream)
            std::fprintf(stream, "checkElt - 1 (%s) : %d (%d)\n", elt->name, elt->status, playing);
    }
    if (hasMinMax(group->kind)) {
        const int *bounds = static_cast<const int *>(group->kindData);
        if (bounds && (playing < bounds[0] || playing > bounds[1])) {
            ++violations;
            if (stream)
                std::fprintf(stream, "checkElt - 2 (%s) : %d [%d,%d]\n", elt->name, playing,
                             bounds[0], bounds[1]);
        }
    } else if (group->kind == KCONST_IMPLY) {
        KElement *implying = implyingOf(file, group);
        if (implying && plays(implying)) {
            for (KElement *member : members) {
                if (plays(member))
                    continue;
                ++violations;
                if (stream)
                    std::fprintf(stream, "checkElt - 3 (%s) : %d > %d\n", elt->name, elt->status,
                                 member->status);
            }
        }
    } else if (group->kind != KCONST_EQUIV) {
        ++violations;
        if (stream)
            std::fprintf(stream,
                         " !!! ERROR solutionChecking::checkElt : unknown constraint type \"%d\" "
                         "of element \"%s\"!!!\n",
                         group->kind, elt->name);
    }
    return violations;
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

} // namespace

// --- Model ---------------------------------------------------------------------------------------

// One search node: the objective, a 0/1 status per searched element, the playing count of every
// searched rule with members, and the kept-status indicators that the search branches on.
class OSpace : public Space {
public:
    IntVar cost;
    BoolVarArray statusVars;
    IntVarArray counts;
    BoolVarArray indicators;

    OSpace(int elements, int rules)
        : cost(*this, 0, 0), statusVars(*this, elements, 0, 1),
          counts(*this, rules, 0, std::max(elements, 0))
    {
    }
    OSpace(OSpace &other) : Space(other)
    {
        cost.update(*this, other.cost);
        statusVars.update(*this, other.statusVars);
        counts.update(*this, other.counts);
        indicators.update(*this, other.indicators);
    }
    Space *copy() override { return new OSpace(*this); }
    // Strictly better only: equal-cost solutions are not delivered again, so the kept answer is
    // the first best one in search order, whatever the machine's speed.
    void constrain(const Space &best) override
    {
        rel(*this, cost, IRT_GR, static_cast<const OSpace &>(best).cost.val());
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
            if (isNumbered(file, e) && searched[static_cast<size_t>(e->id)])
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
    void addIndicator(BoolVar b, int weight, KElement *track, int kept = 1)
    {
        indicators << b;
        weights << weight;
        indicatorElts.push_back(track);
        keptValues.push_back(kept);
    }

    // The status variable of a searched element.
    BoolVar statusOf(const KElement *elt) const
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
    BoolVarArgs indicators;
    IntArgs weights;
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

namespace {

// Posts one rule element's rule: its playing count, its own status (playing while a member plays)
// and its bounds or implication. A rule without members plays only when it is `requested`.
void postRule(ZarkWorkSpace &ws, KElement *elt, const KElement *requested)
{
    OSpace &home = *ws.root;
    KFile *file = ws.file;
    KGroupData *group = ruleOf(elt);
    if (!group) {
        std::fprintf(stderr, "Error iniatializeConst : Unknown element type (%d)\n", elt->type);
        return;
    }
    std::vector<KElement *> members = membersOf(file, group);
    if (members.empty()) {
        // A rule element without members plays only when it is the one asked for.
        if (elt != requested)
            rel(home, ws.statusOf(elt), IRT_EQ, 0);
        return;
    }
    IntVar count = home.counts[ws.nextSlot++];
    BoolVarArgs memberStatus;
    for (KElement *member : members)
        memberStatus << ws.statusOf(member);
    linear(home, memberStatus, IRT_EQ, count);
    rel(home, count, IRT_GR, 0, ws.statusOf(elt));
    int n = static_cast<int>(members.size());
    if (hasMinMax(group->kind)) {
        const int *bounds = static_cast<const int *>(group->kindData);
        if (bounds) {
            // Bounds come from files: clamp them so that any value posts (an impossible one
            // still fails).
            rel(home, count, IRT_GQ, std::clamp(bounds[0], 0, n + 1));
            rel(home, count, IRT_LQ, std::clamp(bounds[1], -1, n));
        }
    } else if (group->kind == KCONST_IMPLY) {
        if (KElement *implying = implyingOf(file, group))
            for (KElement *member : members)
                rel(home, ws.statusOf(implying), IRT_LQ, ws.statusOf(member));
    } else if (group->kind != KCONST_EQUIV) {
        // An equivalence (a mixing rule's) is a known kind that needs nothing more than the
        // group-state link above.
        std::fprintf(stderr, "Error iniatializeConst : Unknown constraint type (%d)\n",
                     group->kind);
    }
}

// Posts the rules of one element. A rule's indicators would always be 1 (every rule is also
// posted hard), so only the tracks' kept-status indicators are posted: they alone rank states.
void iniatializeConst(ZarkWorkSpace &ws, KElement *elt, const KElement *requested)
{
    OSpace &home = *ws.root;
    if (elt->type == KELT_TRACK) {
        if (elt == requested)
            return; // fixed by a hard constraint
        BoolVar s = ws.statusOf(elt);
        if (plays(elt)) {
            ws.addIndicator(s, WEIGHT_TRACK, elt);
        } else if (ws.statusIndicators) {
            ws.addIndicator(s, WEIGHT_TRACK, elt, 0);
        } else {
            BoolVar kept(home, 0, 1);
            rel(home, kept, IRT_NQ, s);
            ws.addIndicator(kept, WEIGHT_TRACK, elt);
        }
        return;
    }
    postRule(ws, elt, requested);
}

// Ids whose component (elements tied by memberships and implications) must be searched: the
// requested element's, and every component that breaks a rule now. The others keep their state.
std::vector<char> activeElements(KFile *file, KElement *requested)
{
    int n = file->eltCount;
    Components components(n);
    std::vector<KElement *> broken;
    forEachElt(file, [&](KElement *e) {
        KGroupData *group = ruleOf(e);
        if (!isNumbered(file, e) || !group)
            return;
        for (KElement *member : membersOf(file, group))
            components.join(member->id, e->id);
        if (KElement *implying = implyingOf(file, group))
            components.join(implying->id, e->id);
        if (checkElt(file, e, nullptr) > 0)
            broken.push_back(e);
    });
    std::vector<char> activeRoot(static_cast<size_t>(n), 0);
    activeRoot[static_cast<size_t>(components.find(requested->id))] = 1;
    for (KElement *e : broken)
        activeRoot[static_cast<size_t>(components.find(e->id))] = 1;
    std::vector<char> active(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        active[static_cast<size_t>(i)] = activeRoot[static_cast<size_t>(components.find(i))];
    return active;
}

// The requested element's component alone, in creation order: the elements reached from it
// through the links activeElements joins (a rule to its members and implying element, an element
// to the rules holding it and the implications it implies). Enough when no rule is broken now.
std::vector<KElement *> componentOf(KFile *file, KElement *requested)
{
    std::vector<KElement *> reached{requested};
    VisitedSet seen;
    seen.add(requested);
    auto reach = [&](KElement *e) {
        if (isNumbered(file, e) && seen.add(e))
            reached.push_back(e);
    };
    for (size_t i = 0; i < reached.size(); ++i) {
        KElement *e = reached[i];
        if (KGroupData *group = ruleOf(e)) {
            for (GList *l = group->members.head; l; l = l->next)
                reach(static_cast<KElement *>(l->data));
            if (KElement *implying = implyingOf(file, group))
                reach(implying);
        }
        for (GList *l = e->parents.head; l; l = l->next)
            if (ruleOf(static_cast<KElement *>(l->data)))
                reach(static_cast<KElement *>(l->data));
        for (GList *l = e->impliedBy.head; l; l = l->next) {
            KElement *rule = static_cast<KElement *>(l->data);
            KGroupData *group = ruleOf(rule);
            if (group && implyingOf(file, group) == e)
                reach(rule);
        }
    }
    std::sort(reached.begin(), reached.end(),
              [](const KElement *a, const KElement *b) { return a->createdRank < b->createdRank; });
    return reached;
}

// Writes the solution's statuses and playing counts; returns the changed names, requested first.
GSList *applyStatuses(const ZarkWorkSpace &ws, const OSpace &solution, KElement *requested)
{
    GSList *changed = nullptr;
    for (KElement *e : ws.order) {
        BoolVar s = solution.statusVars[ws.varOf[static_cast<size_t>(e->id)]];
        if (!s.assigned() || (s.val() == 1) == plays(e))
            continue;
        bool on = s.val() == 1;
        e->status = on ? KSTATUS_ON : KSTATUS_OFF;
        for (GList *l = e->parents.head; l; l = l->next) {
            KGroupData *group = KElement_groupData(static_cast<KElement *>(l->data));
            if (!group)
                continue;
            if (on)
                ++group->playCount;
            else if (group->playCount > 0)
                --group->playCount;
        }
        if (e != requested)
            changed = g_slist_prepend(changed, e->name);
    }
    return g_slist_prepend(g_slist_reverse(changed), requested->name);
}

// Posts the model of one request on the work space's root: every rule of the searched elements
// and the requested element's new state. Returns the requested value.
int postRequest(ZarkWorkSpace &ws, KElement *requested)
{
    KFile *file = ws.file;
    OSpace &root = *ws.root;
    if (!ws.wholeProject) {
        for (KElement *e : ws.order)
            iniatializeConst(ws, e, requested);
        int wanted = plays(requested) ? 0 : 1;
        rel(root, ws.statusOf(requested), IRT_EQ, wanted);
        return wanted;
    }
    forEachElt(file, [&](KElement *e) {
        if (!isNumbered(file, e)) {
            if (!ruleOf(e) && e->type != KELT_TRACK)
                std::fprintf(stderr, "Error iniatializeConst : Unknown element type (%d)\n",
                             e->type);
            return;
        }
        if (ws.searched(e))
            iniatializeConst(ws, e, requested);
    });
    int wanted = plays(requested) ? 0 : 1;
    rel(root, ws.statusOf(requested), IRT_EQ, wanted);
    return wanted;
}

Search::Options searchOptions(Search::Stop *stop)
{
    // Every search starts here: the playback threads would wait for the whole search.
    k_checkProjectLockFree("solver search");
    Search::Options options;
    options.c_d = 8;
    options.a_d = 2;
    options.threads = 1;
    options.stop = stop;
    return options;
}

// Copies a depth-first search over `variables` status variables keeps along its path at most:
// each is a copy of the whole space, so a search as deep as there are tracks with a copy every
// few levels would hold thousands of them on a large project. A failure then recomputes from
// further up, which costs a few commits per level instead; which states are found in which order
// does not change.
enum { PATH_COPIES = 16 };

Search::Options boundedSearchOptions(Search::Stop *stop, int variables)
{
    Search::Options options = searchOptions(stop);
    options.c_d = std::max(options.c_d, static_cast<unsigned int>(variables / PATH_COPIES));
    // Adaptive recomputation would put a copy halfway up every recomputation, and those stay on
    // the path: after many failures nearly every level holds one.
    options.a_d = options.c_d;
    return options;
}

std::atomic<long> limitHits{0};

// The give-up test of the random selection running on this thread (null when none).
thread_local int (*t_cancel)(void) = nullptr;

bool cancelled()
{
    return t_cancel && t_cancel();
}

// The long safety limit of a request, well past the optimising search's limit.
unsigned long safetyLimitMs()
{
    return std::max(1000ul, 4 * k_getStatusSolverTimeLimit());
}

// Milliseconds a look at a request's clock stands for, instead of the real time (0: real time).
std::atomic<unsigned long> msPerLook_{0};

// The clock of one request: its time limit and its safety limit both run from its start, so
// that every search of the request together stays within one safety limit. The searches stop a
// little before the time limit (a millisecond, an eighth of a shorter limit): the last search
// step and writing the answer take that, so that the whole request ends within its limit.
class RequestClock {
public:
    explicit RequestClock(unsigned long limitMs)
        : start_(std::chrono::steady_clock::now()),
          searchMs_(static_cast<double>(limitMs) - std::min(1.0, limitMs / 8.0)),
          safetyMs_(safetyLimitMs())
    {
    }
    bool pastLimit() { return elapsedMs() >= searchMs_; }
    bool pastSafety() { return elapsedMs() >= static_cast<double>(safetyMs_); }

private:
    double elapsedMs()
    {
        if (const unsigned long step = msPerLook_.load())
            return static_cast<double>(++looks_ * step);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
            .count();
    }

    std::chrono::steady_clock::time_point start_;
    double searchMs_;
    unsigned long safetyMs_;
    unsigned long looks_ = 0;
};

// A search stopped at the request's time limit (or with `safety` at its safety limit), or when
// the thread gives up.
class RequestStop : public Search::Stop {
public:
    explicit RequestStop(RequestClock &clock, bool safety = false) : clock_(clock), safety_(safety)
    {
    }
    bool stop(const Search::Statistics &, const Search::Options &) override
    {
        return (safety_ ? clock_.pastSafety() : clock_.pastLimit()) || cancelled();
    }

private:
    RequestClock &clock_;
    bool safety_;
};

// Stops a search for any state at the request's safety limit once it has met `floor` failures,
// or when the thread gives up: before its floor, only failures count, so that whether a request
// is answered does not depend on the machine's speed.
class FloorThenSafetyStop : public Search::Stop {
public:
    FloorThenSafetyStop(unsigned long floor, RequestClock &clock) : floor_(floor), clock_(clock) {}
    bool stop(const Search::Statistics &s, const Search::Options &) override
    {
        return cancelled() || (s.fail >= floor_ && clock_.pastSafety());
    }

private:
    unsigned long floor_;
    RequestClock &clock_;
};

// Choices a restart of anyState may keep as no-goods (with `learn`): each later search avoids
// the branches where the ones before it failed. Where no state exists, on rules that chain every
// track together, a proof then takes a few restarts instead of seconds of the same failures.
enum { ANY_STATE_NOGOODS = 256 };

// Commits between the copies that a rule check's search for any state keeps along its path, and
// the distance from a failure at which it makes a new one: on a model of a whole dense project a
// copy costs more than recomputing these few commits, and which states are found in which order
// does not change.
enum { CHECK_COPY_DISTANCE = 32, CHECK_ADAPTIVE_DISTANCE = 8 };

// Any state of `space` that meets every rule, for a request whose optimising search gave up before
// finding one: a depth-first search on the statuses, the most constrained first, restarted on a
// growing failure limit. Refuses only when no state exists, or at the request's safety limit once
// `floor` failures are spent (`stopped` then says so). With `learn`, each restart keeps the
// failures of the ones before as no-goods; which state is found may then differ, whether one
// exists does not. `fewCopies` spaces the copies as a rule check's searches do. Each status is
// tried silent first, or with `phase` (a value per status variable) as it says. With `take`, the
// search takes `space` (made for it alone, on the heap) instead of a copy, and deletes it.
OSpace *anyState(OSpace &space, RequestClock &clock, bool *stopped = nullptr,
                 unsigned long floor = 0, bool learn = false, bool fewCopies = false,
                 const std::shared_ptr<const std::vector<char>> &phase = nullptr, bool take = false)
{
    FloorThenSafetyStop stop(floor, clock);
    if (phase)
        branch(space, space.statusVars, BOOL_VAR_AFC_MAX(0.99),
               BOOL_VAL([phase](const Space &, BoolVar, int i) {
                   return static_cast<int>((*phase)[static_cast<size_t>(i)]);
               }));
    else
        branch(space, space.statusVars, BOOL_VAR_AFC_MAX(0.99), BOOL_VAL_MIN());
    Search::Options options = searchOptions(&stop);
    options.cutoff = Search::Cutoff::luby(64);
    if (learn)
        options.nogoods_limit = ANY_STATE_NOGOODS;
    if (fewCopies) {
        options.c_d = CHECK_COPY_DISTANCE;
        options.a_d = CHECK_ADAPTIVE_DISTANCE;
    }
    options.clone = !take;
    RBS<OSpace, DFS> engine(&space, options);
    OSpace *state = engine.next();
    if (stopped)
        *stopped = engine.stopped();
    return state;
}

// The rules of `ws`'s elements as postRule posts them (no element requested), as at-least
// constraints on the same status variables: a rule plays while a member plays, its playing count
// keeps its bounds, an implying element that plays makes every member play, and a rule without
// members stays silent.
std::unique_ptr<KLearningSearch> learningModel(const ZarkWorkSpace &ws)
{
    using L = KLearningSearch;
    auto search = std::make_unique<L>(static_cast<int>(ws.order.size()));
    for (KElement *elt : ws.order) {
        KGroupData *group = ruleOf(elt);
        if (!group)
            continue;
        const int self = ws.varOf[static_cast<size_t>(elt->id)];
        std::vector<int> members;
        for (KElement *member : membersOf(ws.file, group))
            members.push_back(ws.varOf[static_cast<size_t>(member->id)]);
        if (members.empty()) {
            search->fix(L::silent(self));
            continue;
        }
        std::vector<int> someMember{L::silent(self)}, playing, silent;
        for (int m : members) {
            search->atLeast(1, {L::silent(m), L::playing(self)});
            someMember.push_back(L::playing(m));
            playing.push_back(L::playing(m));
            silent.push_back(L::silent(m));
        }
        search->atLeast(1, std::move(someMember));
        const int n = static_cast<int>(members.size());
        if (hasMinMax(group->kind)) {
            if (const int *bounds = static_cast<const int *>(group->kindData)) {
                search->atLeast(std::clamp(bounds[0], 0, n + 1), std::move(playing));
                search->atLeast(n - std::clamp(bounds[1], -1, n), std::move(silent));
            }
        } else if (group->kind == KCONST_IMPLY) {
            if (KElement *implying = implyingOf(ws.file, group)) {
                const int i = ws.varOf[static_cast<size_t>(implying->id)];
                for (int m : members)
                    search->atLeast(1, {L::silent(i), L::playing(m)});
            }
        }
    }
    return search;
}

// Gives `learning` the statuses that `root` holds: facts of the rules, and of the proofs so far.
void giveFacts(OSpace &root, KLearningSearch &learning)
{
    for (int i = 0; i < root.statusVars.size(); ++i) {
        BoolVar status = root.statusVars[i];
        if (status.assigned())
            learning.fix(status.val() ? KLearningSearch::playing(i) : KLearningSearch::silent(i));
    }
}

// A state that meets every rule of `ws` (with `track` playing, when given), found by `learning`
// (made by learningModel on the same work space, given the root's facts) and checked on the
// root's model, or null when none exists or the search stopped at the safety limit (`stopped`
// then says so). The statuses `tryFirst` are decided playing first, in turn, and preferred
// playing after; every other status is decided with its `phase`.
std::unique_ptr<OSpace> learnedState(ZarkWorkSpace &ws, KLearningSearch &learning,
                                     const KElement *track, RequestClock &clock, bool &stopped,
                                     const std::vector<char> &phase,
                                     const std::vector<int> &tryFirst = {})
{
    using L = KLearningSearch;
    OSpace &root = *ws.root;
    for (int i = 0; i < root.statusVars.size(); ++i)
        learning.prefer(i, phase[static_cast<size_t>(i)] != 0);
    for (int literal : tryFirst)
        learning.prefer(literal / 2, literal % 2 == 0);
    std::vector<int> assumed;
    if (track)
        assumed.push_back(L::playing(ws.varOf[static_cast<size_t>(track->id)]));
    const L::Result result = learning.solve(
        assumed, [&clock]() { return clock.pastSafety() || cancelled(); }, tryFirst);
    stopped = result == L::STOPPED;
    if (result != L::FOUND)
        return nullptr;
    std::unique_ptr<OSpace> state(static_cast<OSpace *>(root.clone()));
    for (int i = 0; i < state->statusVars.size(); ++i)
        rel(*state, state->statusVars[i], IRT_EQ, learning.value(i) ? 1 : 0);
    if (state->status() != SS_FAILED)
        return state;
    // The two models disagree: the rules' own model decides.
    state.reset(static_cast<OSpace *>(root.clone()));
    if (track)
        rel(*state, state->statusVars[ws.varOf[static_cast<size_t>(track->id)]], IRT_EQ, 1);
    return std::unique_ptr<OSpace>(
        anyState(*state.release(), clock, &stopped, 0, true, true, nullptr, true));
}

unsigned long inOrderFailFloor(int searched);

// Any state that meets every rule with the requested element switched; `searched` as the
// request's work space numbers them. Its floor of failures is the search in creation order's:
// the same effort on any machine before the clock may refuse it.
OSpace *firstSolution(KFile *file, const std::vector<KElement *> &searched, KElement *requested,
                      RequestClock &clock)
{
    ZarkWorkSpace ws(file, searched);
    postRequest(ws, requested);
    return anyState(*ws.root, clock, nullptr, inOrderFailFloor(static_cast<int>(searched.size())));
}

// Stops a search after `fails` failures, at the request's safety limit when given its clock, or
// when the thread gives up.
class FailStop : public Search::Stop {
public:
    FailStop(unsigned long fails, RequestClock &clock) : fails_(fails), clock_(&clock) {}
    // Without a clock: the failures alone (or the thread giving up) stop it.
    explicit FailStop(unsigned long fails) : fails_(fails) {}
    bool stop(const Search::Statistics &s, const Search::Options &) override
    {
        return s.fail > fails_ || (clock_ && clock_->pastSafety()) || cancelled();
    }

private:
    unsigned long fails_;
    RequestClock *clock_ = nullptr;
};

// The states that the rule checks on this thread found lately, each a status per element name.
// An edit seldom moves the states that meet the rules far from those before it. A check first
// tries again each state that the check before it kept: one that still meets every rule answers
// its playing tracks without a search. Its searches then try the last state's values first: where
// that state still meets every rule, they find it without a failure. Both change which states are
// found, never whether one exists.
struct LastStates {
    // Statuses by column: 0 silent, 1 playing, UNKNOWN for an element the state had no status for.
    enum { UNKNOWN = 2 };
    // The column of each element name seen.
    std::unordered_map<std::string, int> column;
    // The last status found of each element, by column.
    std::vector<char> latest;
    // The states that answered tracks in the check before this one, and in this one.
    std::vector<std::vector<char>> kept, found;
    // The tracks that no state let play, by column: those of the last check that proved any,
    // and those of this one.
    std::vector<char> silentBefore, silentNow;

    int columnOf(const std::string &name)
    {
        auto at = column.emplace(name, static_cast<int>(column.size())).first;
        if (latest.size() < column.size())
            latest.resize(column.size(), UNKNOWN);
        return at->second;
    }
    // A new check keeps the states of the last check that found any. The names of elements
    // removed since, or of other projects, are let go now and then, with every state.
    void beginCheck(size_t elements)
    {
        if (!found.empty())
            kept = std::move(found);
        found.clear();
        if (std::find(silentNow.begin(), silentNow.end(), 1) != silentNow.end())
            silentBefore = std::move(silentNow);
        silentNow.clear();
        if (column.size() > 2 * elements + 1024) {
            column.clear();
            latest.clear();
            kept.clear();
            silentBefore.clear();
        }
    }
};
thread_local LastStates t_lastStates;

// Failures a greedy search for a state may meet before the complete search takes over. The
// greedy search keeps no copy along its path, so each failure recomputes it from the root: on a
// project where one component holds every track, a greedy search that has met a few failures
// seldom finds a state, and the complete search (restarted, most constrained first) answers the
// track for less than the failures it would still meet.
enum { GREEDY_FAIL_LIMIT = 8 };

// Failures the second greedy search, the most constrained status first, may meet before the
// complete search takes over.
enum { COVER_FAIL_LIMIT = 8 };

// The states a check keeps for the next one (each answered a track no state before it did), the
// elements a component needs for its states to be kept (a smaller one costs a search less than
// trying its states again, and would leave no room for a large one's), and the elements a kept
// state may have no status for and still be tried again: those an edit added, whose statuses a
// short search finds.
enum {
    KEPT_STATES = 64,
    KEPT_STATE_MIN_ELEMENTS = 16,
    KEPT_STATE_NEW_ELEMENTS = 16,
    KEPT_STATE_FAIL_LIMIT = 8
};

// Branches on `space`'s statuses in the order of their failure counts when the branching is
// posted, the most constrained first, each tried first with its `value` (by status index). Unlike
// AFC-max, which looks over every status at each choice, this costs a step per choice: on a
// model of a whole dense project, the choices made anew at each choice took a third of a rule
// check. A search that must prove that no state exists keeps AFC-max, which learns as it fails.
void branchMostConstrainedFirst(OSpace &space, const std::shared_ptr<std::vector<char>> &value)
{
    const int n = space.statusVars.size();
    std::vector<std::pair<double, int>> byFailures;
    byFailures.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!space.statusVars[i].assigned())
            byFailures.emplace_back(space.statusVars[i].afc(), i);
    std::stable_sort(byFailures.begin(), byFailures.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    BoolVarArgs ordered;
    auto orderedValue = std::make_shared<std::vector<char>>();
    orderedValue->reserve(byFailures.size());
    for (const auto &[failures, i] : byFailures) {
        ordered << space.statusVars[i];
        orderedValue->push_back((*value)[static_cast<size_t>(i)]);
    }
    if (ordered.size() > 0)
        branch(space, ordered, BOOL_VAR_NONE(),
               BOOL_VAL([orderedValue](const Space &, BoolVar, int i) {
                   return static_cast<int>((*orderedValue)[static_cast<size_t>(i)]);
               }));
}

// The tracks that some state meeting every rule lets play, asked for `asked`, on one model of the
// whole project (`ws`, every rule posted, nothing requested). Every asked track that plays in a
// state found is answered by it; the states the last check kept (`last`) are tried first. For
// each track not yet known to play, a search for a state where it plays tries to play every other
// unanswered track too, so a few states answer most tracks; when that greedy search gives up
// without proving that no state exists, a second one tries again the most constrained status
// first, and then a complete search answers the track. Returns a flag per element id.
// `gaveUp`, when given, tells whether a track was left silent because a search stopped before
// knowing. `cutShort`, when given, ends the searches once some asked track is known to play and
// another is left silent (and then says so): enough to know that some but not all of them play.
// Then, once a greedy search has failed (the rules are hard to meet), a first look finds whether
// any state meets the rules at all (when none does, `unsatisfiable` says so and no track plays)
// and a track that propagation alone keeps silent, and otherwise puts first the tracks whose
// playing leaves the fewest statuses open: their searches, short, prove soonest that one cannot
// play.
// With `learn`, the first look follows the first greedy search that fails, counted or not, and
// propagates on the learning search's model (KLearningSearch, one for the whole check); each
// later track gets one learning search instead of the others, greedy for its first failures,
// then complete, and deciding with the values of a kept state that let it play where one is
// left: what one proof learns shortens every later one. The tracks the last check proved silent
// are searched first.
std::vector<char> playableTracks(ZarkWorkSpace &ws, const std::vector<KElement *> &asked,
                                 bool *gaveUp = nullptr, bool *cutShort = nullptr,
                                 bool *unsatisfiable = nullptr, LastStates *last = nullptr,
                                 bool learn = false, RequestClock *checkClock = nullptr)
{
    // With `checkClock`, every search of the check runs on it: together they stop at one safety
    // limit, and the tracks left then are not known to play (`gaveUp`). A clock per search would
    // let a check of many tracks whose searches each reach the limit run for that limit once per
    // track. Without it (one model of the whole project, the reference that comparisons trust),
    // each search has a clock of its own, as a request does.
    std::optional<RequestClock> ownClock;
    auto clockFor = [&]() -> RequestClock & {
        if (checkClock)
            return *checkClock;
        ownClock.emplace(k_getStatusSolverTimeLimit());
        return *ownClock;
    };
    std::vector<char> playable(ws.varOf.size(), 0);
    if (ws.root->status() == SS_FAILED)
        return playable;
    // The value each complete search tries first per status variable (ws.order's element of the
    // same index): the last state found, on this check or, before it finds one, on the last
    // (silent where none is known).
    auto phase = std::make_shared<std::vector<char>>(ws.order.size(), 0);
    // The column of each element of ws.order in the states kept.
    std::vector<int> column(last ? ws.order.size() : 0);
    for (size_t i = 0; i < column.size(); ++i) {
        column[i] = last->columnOf(ws.order[i]->name);
        const char known = last->latest[static_cast<size_t>(column[i])];
        if (known != LastStates::UNKNOWN)
            (*phase)[i] = known;
    }
    auto indexOf = [&ws](const KElement *track) {
        return ws.varOf[static_cast<size_t>(track->id)];
    };
    auto withPlaying = [&](KElement *track) {
        OSpace *space = static_cast<OSpace *>(ws.root->clone());
        rel(*space, space->statusVars[indexOf(track)], IRT_EQ, 1);
        return std::unique_ptr<OSpace>(space);
    };
    auto statusOf = [&](OSpace &space, const KElement *track) {
        return space.statusVars[indexOf(track)];
    };
    bool anyPlays = false, anySilent = false, looked = false, found = false;
    auto mark = [&](const OSpace &state) {
        found = true;
        for (size_t i = 0; i < ws.order.size(); ++i) {
            BoolVar s = state.statusVars[static_cast<int>(i)];
            if (s.assigned())
                (*phase)[i] = static_cast<char>(s.val());
        }
        bool answers = false;
        for (KElement *track : asked) {
            BoolVar s = state.statusVars[indexOf(track)];
            if (s.assigned() && s.val() == 1) {
                answers = answers || !playable[static_cast<size_t>(track->id)];
                playable[static_cast<size_t>(track->id)] = 1;
                anyPlays = true;
            }
        }
        // Kept for the next check when it answered a track: the states kept then answer every
        // track that the states found here did.
        if (last && answers && ws.order.size() >= KEPT_STATE_MIN_ELEMENTS &&
            last->found.size() < KEPT_STATES) {
            std::vector<char> kept(last->column.size(), LastStates::UNKNOWN);
            for (size_t i = 0; i < ws.order.size(); ++i)
                kept[static_cast<size_t>(column[i])] = (*phase)[i];
            last->found.push_back(std::move(kept));
        }
    };
    // The last state found, for the next check's searches.
    auto remember = [&]() {
        if (last && found)
            for (size_t i = 0; i < ws.order.size(); ++i)
                last->latest[static_cast<size_t>(column[i])] = (*phase)[i];
    };
    // Each state the last check kept that still meets every rule answers its playing tracks. A
    // state is tried when it has a status for all but a few of the elements (new ones, whose
    // statuses a short search finds), and only while it may answer a track. Those that no longer
    // meet the rules are kept aside, a status per status variable: the search for a track that
    // one of them lets play tries its statuses first, and so answers its other tracks again.
    std::vector<std::shared_ptr<std::vector<char>>> nearStates;
    if (last) {
        for (const std::vector<char> &state : last->kept) {
            if (cancelled() || std::all_of(asked.begin(), asked.end(), [&](KElement *e) {
                    return playable[static_cast<size_t>(e->id)];
                }))
                break;
            size_t unknown = 0;
            for (int c : column)
                unknown += static_cast<size_t>(c) >= state.size() ||
                           state[static_cast<size_t>(c)] == LastStates::UNKNOWN;
            bool answersMore = false;
            for (KElement *track : asked) {
                const size_t c = static_cast<size_t>(column[static_cast<size_t>(indexOf(track))]);
                answersMore = answersMore || (c < state.size() && state[c] == 1 &&
                                              !playable[static_cast<size_t>(track->id)]);
            }
            if (unknown > KEPT_STATE_NEW_ELEMENTS || !answersMore)
                continue;
            // Silent where the state has no status.
            auto value = std::make_shared<std::vector<char>>(ws.order.size(), 0);
            std::unique_ptr<OSpace> space(static_cast<OSpace *>(ws.root->clone()));
            for (size_t i = 0; i < column.size(); ++i) {
                const size_t c = static_cast<size_t>(column[i]);
                if (c < state.size() && state[c] != LastStates::UNKNOWN) {
                    (*value)[i] = state[c];
                    rel(*space, space->statusVars[static_cast<int>(i)], IRT_EQ, state[c]);
                }
            }
            if (space->status() != SS_FAILED) {
                if (unknown == 0) {
                    mark(*space);
                    continue;
                }
                branch(*space, space->statusVars, BOOL_VAR_NONE(), BOOL_VAL_MIN());
                FailStop stop(KEPT_STATE_FAIL_LIMIT);
                Search::Options options = searchOptions(&stop);
                options.clone = false;
                DFS<OSpace> completing(space.release(), options);
                if (std::unique_ptr<OSpace> completed{completing.next()}) {
                    mark(*completed);
                    continue;
                }
            }
            nearStates.push_back(std::move(value));
        }
    }
    // The first of the kept states aside that let `track` play, taken out of them (each serves
    // one search), or null.
    auto takeNearState = [&](const KElement *track) {
        std::shared_ptr<std::vector<char>> value;
        auto near = std::find_if(nearStates.begin(), nearStates.end(), [&](const auto &state) {
            return (*state)[static_cast<size_t>(indexOf(track))] == 1;
        });
        if (near != nearStates.end()) {
            value = std::move(*near);
            nearStates.erase(near);
        }
        return value;
    };
    // A short search for a state where `track` plays, the most constrained statuses first, each
    // tried first with its `value`: at most COVER_FAIL_LIMIT failures (`stopped` then says so).
    auto searchPlayingNear = [&](KElement *track, const std::shared_ptr<std::vector<char>> &value,
                                 RequestClock &clock, bool &stopped) {
        std::unique_ptr<OSpace> space = withPlaying(track);
        branchMostConstrainedFirst(*space, value);
        FailStop stop(COVER_FAIL_LIMIT, clock);
        Search::Options options = searchOptions(&stop);
        options.c_d = CHECK_COPY_DISTANCE;
        options.a_d = CHECK_ADAPTIVE_DISTANCE;
        // The space was made for this search alone: the search takes it instead of a copy.
        options.clone = false;
        DFS<OSpace> search(space.release(), options);
        std::unique_ptr<OSpace> state(search.next());
        stopped = search.stopped();
        return state;
    };
    // The complete search: a state where `track` plays (any state, without one), or a proof
    // that none exists; null also when it stopped at the safety limit (`stopped` then says so).
    // With `learn`, the learning search, whose clauses serve each later track of the check.
    std::unique_ptr<KLearningSearch> learning;
    auto learned = [&]() -> KLearningSearch & {
        if (!learning)
            learning = learningModel(ws);
        giveFacts(*ws.root, *learning);
        return *learning;
    };
    auto completeSearch = [&](KElement *track, RequestClock &clock, bool &stopped) {
        if (learn)
            return learnedState(ws, learned(), track, clock, stopped, *phase);
        std::unique_ptr<OSpace> space = track ? withPlaying(track)
                                              : std::unique_ptr<OSpace>(
                                                    static_cast<OSpace *>(ws.root->clone()));
        return std::unique_ptr<OSpace>(
            anyState(*space.release(), clock, &stopped, 0, true, true, phase, true));
    };
    // Whether the last check found no state where `track` plays. An edit seldom lets such a
    // track play again: its search, a proof, comes first, and a check that needs only to know
    // that some track cannot play ends after it, without searching states for the others.
    auto silentBefore = [&](const KElement *track) {
        if (!last)
            return false;
        const size_t c = static_cast<size_t>(column[static_cast<size_t>(indexOf(track))]);
        return c < last->silentBefore.size() && last->silentBefore[c] != 0;
    };
    auto provenSilent = [&](const KElement *track) {
        if (!last)
            return;
        const size_t c = static_cast<size_t>(column[static_cast<size_t>(indexOf(track))]);
        if (last->silentNow.size() <= c)
            last->silentNow.resize(c + 1, 0);
        last->silentNow[c] = 1;
    };
    // The tracks in the order they are answered: creation order, until a look reorders the rest.
    std::vector<KElement *> order(asked);
    // The first look of a count cut short, over the tracks from order[from]; false when the root
    // fails meanwhile.
    auto look = [&](size_t from) {
        looked = true;
        // Rules that no state meets decide the check at once, whatever the tracks: one search
        // proves it, instead of one search per track that each prove it again. A state found
        // already (one the last check kept) shows that some state meets them.
        if (!found) {
            RequestClock &clock = clockFor();
            bool stopped = true;
            std::unique_ptr<OSpace> state = completeSearch(nullptr, clock, stopped);
            if (!state && !stopped) {
                if (unsatisfiable)
                    *unsatisfiable = true;
                return false;
            }
            if (state)
                mark(*state);
        }
        // A track that the rules' propagation alone keeps silent once it plays is found without
        // a search: the first such one is all that a count cut short needs. Each unanswered track
        // that plays there is ranked by the statuses its playing leaves open.
        // With `learn`, the learning search propagates (with what its proofs learnt) instead of
        // a copy of the model per track.
        std::vector<int> openLeft(ws.varOf.size(), INT_MAX);
        KLearningSearch *probe = learn ? &learned() : nullptr;
        for (size_t i = from; i < order.size(); ++i) {
            KElement *track = order[i];
            if (playable[static_cast<size_t>(track->id)])
                continue;
            BoolVar status = statusOf(*ws.root, track);
            if (status.zero()) {
                anySilent = true;
                break;
            }
            int left = 0;
            if (probe) {
                left = probe->openAfter(KLearningSearch::playing(indexOf(track)));
            } else {
                std::unique_ptr<OSpace> space = withPlaying(track);
                if (space->status() == SS_FAILED)
                    left = -1;
                else
                    for (BoolVar v : space->statusVars)
                        left += v.assigned() ? 0 : 1;
            }
            if (left < 0) {
                rel(*ws.root, status, IRT_EQ, 0);
                provenSilent(track);
                anySilent = true;
                break;
            }
            openLeft[static_cast<size_t>(track->id)] = left;
        }
        std::stable_sort(order.begin() + static_cast<long>(from), order.end(),
                         [&](const KElement *a, const KElement *b) {
                             const bool aSilent = silentBefore(a), bSilent = silentBefore(b);
                             if (aSilent != bSilent)
                                 return aSilent;
                             return openLeft[static_cast<size_t>(a->id)] <
                                    openLeft[static_cast<size_t>(b->id)];
                         });
        return ws.root->status() != SS_FAILED;
    };
    for (size_t next = 0; next < order.size(); ++next) {
        KElement *track = order[next];
        if (cutShort && anyPlays && anySilent) {
            *cutShort = true;
            break;
        }
        if (playable[static_cast<size_t>(track->id)] || cancelled())
            continue;
        // The check's time is spent: the tracks left are not known to play.
        if (checkClock && checkClock->pastSafety()) {
            anySilent = true;
            if (gaveUp)
                *gaveUp = true;
            break;
        }
        // The rules alone (with the tracks found silent in every state so far) keep it silent.
        if (statusOf(*ws.root, track).zero()) {
            anySilent = true;
            continue;
        }
        std::unique_ptr<OSpace> state;
        bool proven = false;
        if (learn && looked) {
            // Once a greedy search has failed and the first look has been taken, each track gets
            // one learning search, which tries the other unanswered tracks playing first: its
            // state answers as many of them as a greedy search's would, and its proofs learn for
            // the next.
            std::vector<int> others;
            for (KElement *other : asked)
                if (!playable[static_cast<size_t>(other->id)] && other != track)
                    others.push_back(KLearningSearch::playing(indexOf(other)));
            // A state the last check kept that let the track play, and no longer meets the
            // rules, gives the values the search decides with: it mends that state, which
            // answered other tracks too, where it would otherwise look for a new one.
            std::shared_ptr<std::vector<char>> values = takeNearState(track);
            if (!values)
                values = phase;
            RequestClock &clock = clockFor();
            bool stopped = true;
            state = learnedState(ws, learned(), track, clock, stopped, *values, others);
            proven = !state && !stopped;
        } else {
            std::unique_ptr<OSpace> space = withPlaying(track);
            BoolVarArgs unanswered;
            for (KElement *other : asked)
                if (!playable[static_cast<size_t>(other->id)] && other != track)
                    unanswered << space->statusVars[indexOf(other)];
            if (unanswered.size() > 0)
                branch(*space, unanswered, BOOL_VAR_NONE(), BOOL_VAL_MAX());
            branch(*space, space->statusVars, BOOL_VAR_NONE(), BOOL_VAL_MIN());
            RequestClock &clock = clockFor();
            FailStop greedyStop(GREEDY_FAIL_LIMIT, clock);
            // The greedy search goes as deep as there are tracks and seldom fails: a copy of the
            // whole space every few levels would make it cost a step per track per track. Fewer
            // copies only change how far a failure recomputes, never which state is found.
            Search::Options greedyOptions = searchOptions(&greedyStop);
            greedyOptions.c_d = 2048;
            greedyOptions.a_d = 2048;
            // The space was made for this search alone: the search takes it instead of a copy.
            greedyOptions.clone = false;
            DFS<OSpace> greedy(space.release(), greedyOptions);
            state.reset(greedy.next());
            proven = !state && !greedy.stopped();
            if (!state && greedy.stopped() && (cutShort || learn) && !looked && !cancelled()) {
                if (!look(next)) {
                    remember();
                    return std::vector<char>(ws.varOf.size(), 0);
                }
                // The look may have answered every track it needs, or put another track first: this
                // place is taken again (the loop's increment undoes the decrement, also from 0).
                --next;
                continue;
            }
            if (!state && greedy.stopped() && !cancelled()) {
                // A kept state that let the track play and no longer meets the rules: a short
                // search where the track plays tries its statuses first.
                if (std::shared_ptr<std::vector<char>> value = takeNearState(track)) {
                    bool stopped = true;
                    state = searchPlayingNear(track, value, clock, stopped);
                }
            }
            if (!state && greedy.stopped() && !cancelled()) {
                // A second greedy search, the most constrained status first: the unanswered tracks
                // tried playing, the others as in the last state found. Where the first one, in
                // creation order, met failures, this one seldom does, and its state answers many
                // tracks at once instead of the few that a complete search's would.
                auto cover = std::make_shared<std::vector<char>>(*phase);
                for (KElement *other : asked)
                    if (!playable[static_cast<size_t>(other->id)])
                        (*cover)[static_cast<size_t>(indexOf(other))] = 1;
                bool stopped = true;
                state = searchPlayingNear(track, cover, clock, stopped);
                proven = !state && !stopped;
            }
            if (!state && !proven && greedy.stopped() && !cancelled()) {
                bool stopped = true;
                state = completeSearch(track, clock, stopped);
                proven = !state && !stopped;
            }
        }
        if (!state) {
            anySilent = true;
            if (gaveUp && !proven)
                *gaveUp = true;
            // No state lets it play: the root says so, which every later search propagates, so
            // the tracks that would need it are found silent without a search of their own.
            if (proven) {
                provenSilent(track);
                rel(*ws.root, statusOf(*ws.root, track), IRT_EQ, 0);
                if (ws.root->status() == SS_FAILED)
                    break;
            }
            continue;
        }
        mark(*state);
    }
    remember();
    return playable;
}

// How many tracks of the project (only those with a parent unless `orphans`) some state meeting
// every rule lets play, on one model of the whole project.
int countPlayableTracksOneModel(KFile *file, bool orphans)
{
    ZarkWorkSpace ws(file, std::vector<char>(static_cast<size_t>(file->eltCount), 1));
    std::vector<KElement *> asked;
    forEachElt(file, [&](KElement *e) {
        if (!isNumbered(file, e))
            return;
        if (e->type != KELT_TRACK)
            postRule(ws, e, nullptr);
        else if (orphans || e->parents.head)
            asked.push_back(e);
    });
    const std::vector<char> playable = playableTracks(ws, asked);
    return static_cast<int>(std::count_if(asked.begin(), asked.end(), [&](KElement *e) {
        return playable[static_cast<size_t>(e->id)] != 0;
    }));
}

// What one component of the rule graph (elements tied by memberships and implications) answers:
// how many of its asked tracks some state meeting its rules lets play, and whether any state
// meets them at all. `keep` is false when a search gave up before knowing.
struct ComponentVerdict {
    int playable = 0; // with `exact` false: at least 1, and fewer than the asked tracks
    bool exact = true;
    bool satisfiable = true;
    bool keep = true;
};

// The verdicts of the components of the projects checked lately on this thread, keyed by each
// component's shape. A component's verdict depends on its shape alone, so a check after an edit
// searches only the components the edit changed, and components of the same shape share one
// search. The components of the last two checks are kept (the second for a refused edit's
// restored project).
struct VerdictCache {
    std::unordered_map<std::string, ComponentVerdict> recent, older;
};
thread_local VerdictCache t_verdicts;

void appendInt(std::string &key, int value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The shape of a component (its elements in creation order): each element's type; for a track
// whether it is asked; for a rule its kind, its bounds and the positions in the component of its
// numbered members and of its implying element. Everything the component's model is made of and
// nothing else (no names, no statuses).
std::string shapeOf(KFile *file, KElement *const *elts, int count, std::vector<int> &position,
                    bool orphans)
{
    for (int i = 0; i < count; ++i)
        position[static_cast<size_t>(elts[i]->id)] = i;
    std::string key;
    key.reserve(static_cast<size_t>(count) * 12);
    for (int i = 0; i < count; ++i) {
        KElement *e = elts[i];
        appendInt(key, e->type);
        if (e->type == KELT_TRACK) {
            appendInt(key, orphans || e->parents.head ? 1 : 0);
            continue;
        }
        KGroupData *group = ruleOf(e);
        if (!group)
            continue;
        appendInt(key, group->kind);
        if (hasMinMax(group->kind) && group->kindData) {
            const int *bounds = static_cast<const int *>(group->kindData);
            appendInt(key, 1);
            appendInt(key, bounds[0]);
            appendInt(key, bounds[1]);
        } else {
            appendInt(key, 0);
        }
        const std::vector<KElement *> members = membersOf(file, group);
        appendInt(key, static_cast<int>(members.size()));
        for (KElement *member : members)
            appendInt(key, position[static_cast<size_t>(member->id)]);
        KElement *implying = implyingOf(file, group);
        appendInt(key, implying ? position[static_cast<size_t>(implying->id)] : -1);
    }
    return key;
}

// The verdict of one component, on a model of its elements alone (in creation order), its
// searches on the check's `clock`. Unless `exact`, its searches end once some asked track is known
// to play and another not.
ComponentVerdict solveComponent(KFile *file, std::vector<KElement *> elts, bool orphans, bool exact,
                                RequestClock &clock)
{
    ZarkWorkSpace ws(file, std::move(elts));
    std::vector<KElement *> asked;
    for (KElement *e : ws.order) {
        if (e->type != KELT_TRACK)
            postRule(ws, e, nullptr);
        else if (orphans || e->parents.head)
            asked.push_back(e);
    }
    ComponentVerdict verdict;
    bool gaveUp = false, cut = false, unsatisfiable = false;
    const std::vector<char> playable = playableTracks(ws, asked, &gaveUp, exact ? nullptr : &cut,
                                                      &unsatisfiable, &t_lastStates, true, &clock);
    if (unsatisfiable) {
        verdict.satisfiable = false;
        return verdict;
    }
    verdict.exact = !cut;
    // A verdict that a time limit decided is not kept: a later check may have more time.
    verdict.keep = !gaveUp && !cancelled();
    verdict.playable = static_cast<int>(std::count_if(asked.begin(), asked.end(), [&](KElement *e) {
        return playable[static_cast<size_t>(e->id)] != 0;
    }));
    if (verdict.playable > 0)
        return verdict;
    // No asked track plays: whether any state meets the rules decides whether the other
    // components' tracks may play.
    if (ws.root->status() == SS_FAILED) {
        verdict.satisfiable = false;
        return verdict;
    }
    OSpace *probe = static_cast<OSpace *>(ws.root->clone());
    bool stopped = true;
    std::unique_ptr<OSpace> state(anyState(*probe, clock, &stopped, 0, true, true, nullptr, true));
    // A search stopped before knowing proves nothing: the other components' tracks still count.
    verdict.satisfiable = state != nullptr || stopped;
    verdict.keep = verdict.keep && (state || !stopped);
    return verdict;
}

// What one rule posts, by the names of the elements it ties: its kind, its bounds, its implying
// element and its members (in name order: their order posts nothing). Two rules of the same
// signature post the same constraints on the statuses of the same names, in any project.
std::string ruleSignature(KFile *file, KElement *e)
{
    KGroupData *group = ruleOf(e);
    std::string signature(e->name);
    signature += '\0';
    appendInt(signature, group->kind);
    if (hasMinMax(group->kind) && group->kindData) {
        const int *bounds = static_cast<const int *>(group->kindData);
        appendInt(signature, bounds[0]);
        appendInt(signature, bounds[1]);
    }
    if (KElement *implying = implyingOf(file, group))
        signature.append(implying->name);
    signature += '\0';
    std::vector<std::string> members;
    for (KElement *member : membersOf(file, group))
        members.emplace_back(member->name);
    std::sort(members.begin(), members.end());
    for (const std::string &member : members) {
        signature += member;
        signature += '\0';
    }
    return signature;
}

// The rules of the last component that no state met, found on this thread, by signature. Every
// constraint of the model is one rule's, on the statuses of the elements it names: a project
// holding each of these rules unchanged (beside any others) holds every constraint that no state
// met, and no state meets its rules either. An author's edit that breaks every state is checked
// after each try to mend it; the tries that only add rules are answered without a search.
thread_local std::vector<std::string> t_unsatisfiableRules;

bool holdsUnsatisfiableRules(KFile *file)
{
    for (const std::string &signature : t_unsatisfiableRules) {
        KElement *e = giveElt(file, signature.c_str());
        if (!isNumbered(file, e) || !ruleOf(e) || ruleSignature(file, e) != signature)
            return false;
    }
    return !t_unsatisfiableRules.empty();
}

// How many tracks of the project (only those with a parent unless `orphans`) some state meeting
// every rule lets play: the sum over the components of the rule graph when every component has
// a state meeting its rules, else none. The same answer as one model of the whole project when
// `exact`; otherwise, where some asked tracks play and others do not, a count between 1 and the
// asked tracks less one (all that a check against the asked tracks' count needs). `undecided`
// says whether the check's time ran out before the count was known: then it counts the tracks
// known to play, and nothing proved that the rules contradict each other.
int countPlayableTracks(KFile *file, bool orphans, bool exact, bool &undecided)
{
    undecided = false;
    if (!t_unsatisfiableRules.empty()) {
        if (holdsUnsatisfiableRules(file))
            return 0;
        t_unsatisfiableRules.clear();
    }
    const int n = file->eltCount;
    Components components(n);
    std::vector<KElement *> numbered;
    numbered.reserve(static_cast<size_t>(n));
    forEachElt(file, [&](KElement *e) {
        if (!isNumbered(file, e))
            return;
        numbered.push_back(e);
        KGroupData *group = ruleOf(e);
        if (!group)
            return;
        for (GList *l = group->members.head; l; l = l->next) {
            KElement *member = static_cast<KElement *>(l->data);
            if (isNumbered(file, member))
                components.join(member->id, e->id);
        }
        if (KElement *implying = implyingOf(file, group))
            components.join(implying->id, e->id);
    });
    // The elements of each component side by side, each component in creation order.
    std::vector<int> start(static_cast<size_t>(n) + 1, 0);
    std::vector<int> rootOf(numbered.size());
    for (size_t i = 0; i < numbered.size(); ++i) {
        rootOf[i] = components.find(numbered[i]->id);
        ++start[static_cast<size_t>(rootOf[i]) + 1];
    }
    for (int r = 0; r < n; ++r)
        start[static_cast<size_t>(r) + 1] += start[static_cast<size_t>(r)];
    std::vector<KElement *> grouped(numbered.size());
    {
        std::vector<int> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < numbered.size(); ++i)
            grouped[static_cast<size_t>(next[static_cast<size_t>(rootOf[i])]++)] = numbered[i];
    }
    VerdictCache &cache = t_verdicts;
    t_lastStates.beginCheck(static_cast<size_t>(n));
    std::unordered_map<std::string, ComponentVerdict> now;
    std::vector<int> position(static_cast<size_t>(n), -1);
    int playable = 0;
    bool satisfiable = true;
    // One safety limit for the whole check, over every component searched.
    RequestClock clock(k_getStatusSolverTimeLimit());
    for (int r = 0; r < n; ++r) {
        const int first = start[static_cast<size_t>(r)];
        const int count = start[static_cast<size_t>(r) + 1] - first;
        if (count == 0)
            continue;
        KElement *const *elts = grouped.data() + first;
        std::string key = shapeOf(file, elts, count, position, orphans);
        ComponentVerdict verdict;
        bool known = false;
        auto found = now.find(key);
        if (found != now.end()) {
            verdict = found->second;
        } else {
            const ComponentVerdict *kept = nullptr;
            for (const auto *map : {&cache.recent, &cache.older}) {
                auto at = map->find(key);
                if (!kept && at != map->end())
                    kept = &at->second;
            }
            // A verdict cut short answers only a check that needs no exact count.
            if (kept && (kept->exact || !exact)) {
                verdict = *kept;
                known = true;
            }
            if (!known) {
                verdict = solveComponent(file, std::vector<KElement *>(elts, elts + count), orphans,
                                         exact, clock);
                if (!verdict.satisfiable && verdict.keep) {
                    t_unsatisfiableRules.clear();
                    for (int i = 0; i < count; ++i)
                        if (ruleOf(elts[i]))
                            t_unsatisfiableRules.push_back(ruleSignature(file, elts[i]));
                }
            }
            if (verdict.keep)
                now.emplace(std::move(key), verdict);
            // Not kept: the clock stopped a search before the verdict was known.
            undecided = undecided || !verdict.keep;
        }
        playable += verdict.playable;
        satisfiable = satisfiable && verdict.satisfiable;
        // Without an exact count, a component that no state meets ends the check: none plays.
        if (!exact && !satisfiable)
            break;
    }
    cache.older = std::move(cache.recent);
    cache.recent = std::move(now);
    undecided = undecided && satisfiable;
    return satisfiable ? playable : 0;
}

// The rules of a request's model as the search's branching sees them: for each rule its own
// status variable, its members' and its implying element's status variables with the state each
// had before the request, and its bounds; for each indicator the rules of its track (the groups
// holding it and the implications it implies).
class Neighbourhood {
public:
    explicit Neighbourhood(const ZarkWorkSpace &ws)
    {
        KFile *file = ws.file;
        std::vector<int> ruleOfElt(ws.varOf.size(), -1);
        auto var = [&ws](const KElement *e) { return ws.varOf[static_cast<size_t>(e->id)]; };
        for (KElement *e : ws.order) {
            KGroupData *group = ruleOf(e);
            if (!group)
                continue;
            Rule rule;
            rule.self = var(e);
            rule.firstMember = static_cast<int>(memberVar_.size());
            for (KElement *member : membersOf(file, group)) {
                if (!ws.searched(member))
                    continue;
                memberVar_.push_back(var(member));
                memberWas_.push_back(plays(member) ? 1 : 0);
            }
            rule.endMember = static_cast<int>(memberVar_.size());
            if (hasMinMax(group->kind) && group->kindData) {
                const int *bounds = static_cast<const int *>(group->kindData);
                rule.min = bounds[0];
                rule.max = bounds[1];
            }
            if (KElement *implying = implyingOf(file, group)) {
                if (ws.searched(implying)) {
                    rule.implying = var(implying);
                    rule.implyingWas = plays(implying) ? 1 : 0;
                }
            }
            ruleOfElt[static_cast<size_t>(e->id)] = static_cast<int>(rules_.size());
            rules_.push_back(rule);
        }
        indicatorsOf_.resize(rules_.size());
        seen_.assign(rules_.size(), 0);
        count_.assign(ws.indicatorElts.size(), 0);
        was_.resize(ws.order.size());
        watchers_.resize(ws.order.size());
        for (size_t r = 0; r < rules_.size(); ++r) {
            const Rule &rule = rules_[r];
            auto watched = [&](int v) {
                watchers_[static_cast<size_t>(v)].push_back(static_cast<int>(r));
            };
            watched(rule.self);
            for (int m = rule.firstMember; m < rule.endMember; ++m)
                watched(memberVar_[static_cast<size_t>(m)]);
            if (rule.implying >= 0)
                watched(rule.implying);
        }
        for (KElement *e : ws.order) {
            was_[static_cast<size_t>(var(e))] = plays(e) ? 1 : 0;
            const int r = ruleOfElt[static_cast<size_t>(e->id)];
            if (r >= 0 && checkElt(file, e, nullptr) > 0)
                brokenBefore_.push_back(r);
        }
        for (size_t i = 0; i < ws.indicatorElts.size(); ++i) {
            KElement *track = ws.indicatorElts[i];
            const int indicator = static_cast<int>(i);
            auto add = [&](KElement *rule) {
                const int r = ruleOfElt[static_cast<size_t>(rule->id)];
                if (r >= 0)
                    indicatorsOf_[static_cast<size_t>(r)].push_back(indicator);
            };
            for (GList *l = track->parents.head; l; l = l->next) {
                KElement *parent = static_cast<KElement *>(l->data);
                if (isNumbered(file, parent))
                    add(parent);
            }
            for (GList *l = track->impliedBy.head; l; l = l->next) {
                KElement *rule = static_cast<KElement *>(l->data);
                KGroupData *group = ruleOf(rule);
                if (isNumbered(file, rule) && group && implyingOf(file, group) == track)
                    add(rule);
            }
        }
    }

    // The indicator to branch on in `space`: among the undecided ones from `from` on, the one
    // whose track is in the most rules that keeping every undecided element as it was breaks
    // (the earliest among equals); `from` itself when no rule is broken so, and then `quiet` is
    // set. Only a rule that broke before the request or watches an element decided away from its
    // state can break so.
    int pick(const OSpace &space, int from, bool *quiet) const
    {
        ++stamp_;
        std::vector<int> &candidates = candidates_;
        candidates.clear();
        auto consider = [&](int r) {
            if (seen_[static_cast<size_t>(r)] == stamp_)
                return;
            seen_[static_cast<size_t>(r)] = stamp_;
            if (!brokenIfKept(space, rules_[static_cast<size_t>(r)]))
                return;
            for (int i : indicatorsOf_[static_cast<size_t>(r)])
                if (i >= from && !space.indicators[i].assigned() &&
                    count_[static_cast<size_t>(i)]++ == 0)
                    candidates.push_back(i);
        };
        for (int r : brokenBefore_)
            consider(r);
        for (int v = 0; v < space.statusVars.size(); ++v) {
            const BoolVar &x = space.statusVars[v];
            if (x.assigned() && x.val() != was_[static_cast<size_t>(v)])
                for (int r : watchers_[static_cast<size_t>(v)])
                    consider(r);
        }
        *quiet = candidates.empty();
        int best = from, bestCount = 0;
        for (int i : candidates) {
            const int count = count_[static_cast<size_t>(i)];
            count_[static_cast<size_t>(i)] = 0;
            if (count > bestCount || (count == bestCount && i < best)) {
                best = i;
                bestCount = count;
            }
        }
        return best;
    }

private:
    struct Rule {
        int self = -1;
        int firstMember = 0, endMember = 0;
        int min = 0, max = INT_MAX;
        int implying = -1, implyingWas = 0;
    };

    static int valueIfKept(const OSpace &space, int var, int was)
    {
        const BoolVar &v = space.statusVars[var];
        return v.assigned() ? v.val() : was;
    }

    // Whether the rule breaks when every undecided element keeps its state (a rule's own
    // undecided status follows its members and is not looked at).
    bool brokenIfKept(const OSpace &space, const Rule &rule) const
    {
        int count = 0;
        bool memberSilent = false;
        for (int m = rule.firstMember; m < rule.endMember; ++m) {
            const int on = valueIfKept(space, memberVar_[static_cast<size_t>(m)],
                                       memberWas_[static_cast<size_t>(m)]);
            count += on;
            memberSilent = memberSilent || on == 0;
        }
        if (count < rule.min || count > rule.max)
            return true;
        const BoolVar &self = space.statusVars[rule.self];
        if (self.assigned() && (self.val() == 1) != (count > 0))
            return true;
        return rule.implying >= 0 && memberSilent &&
               valueIfKept(space, rule.implying, rule.implyingWas) == 1;
    }

    std::vector<Rule> rules_;
    std::vector<int> memberVar_, memberWas_;     // members of every rule, rule after rule
    std::vector<int> was_;                       // per status variable: state before
    std::vector<std::vector<int>> watchers_;     // per status variable: rules watching it
    std::vector<std::vector<int>> indicatorsOf_; // per rule: indicators of its tracks
    std::vector<int> brokenBefore_;              // rules broken before the request
    // Scratch of pick(), which one search thread calls at a time.
    mutable std::vector<unsigned> seen_;          // per rule: last pick that looked at it
    mutable std::vector<int> count_, candidates_; // per indicator: broken rules counted
    mutable unsigned stamp_ = 0;
};

// Branches on the kept-status indicators, keeping a track as it is first: the track chosen is
// one in the most rules that keeping everything else would break, so the search repairs what the
// request and the broken rules disturb instead of trying changes where none is needed. When
// keeping everything undecided breaks no rule, a first alternative keeps every undecided track at
// once: that state is found in one step instead of one per track. It is followed by keeping and
// by changing the first undecided track, which cover every state below, so that nothing is lost
// where the first alternative fails.
class TouchedBrancher : public Brancher {
public:
    static void post(Home home, const Neighbourhood *neighbourhood)
    {
        (void)new (home) TouchedBrancher(home, neighbourhood);
    }
    bool status(const Space &home) const override
    {
        const BoolVarArray &indicators = static_cast<const OSpace &>(home).indicators;
        for (; start_ < indicators.size(); ++start_)
            if (!indicators[start_].assigned())
                return true;
        return false;
    }
    const Choice *choice(Space &home) override
    {
        bool quiet = false;
        const int at = neighbourhood_->pick(static_cast<const OSpace &>(home), start_, &quiet);
        return new Pick(*this, at, quiet);
    }
    const Choice *choice(const Space &, Archive &e) override
    {
        int at, quiet;
        e >> at >> quiet;
        return new Pick(*this, at, quiet != 0);
    }
    ExecStatus commit(Space &home, const Choice &c, unsigned int a) override
    {
        const Pick &pick = static_cast<const Pick &>(c);
        BoolVarArray &indicators = static_cast<OSpace &>(home).indicators;
        if (pick.quiet) {
            if (a == 0) {
                for (int i = pick.at; i < indicators.size(); ++i)
                    if (!indicators[i].assigned() &&
                        me_failed(Int::BoolView(indicators[i]).one(home)))
                        return ES_FAILED;
                return ES_OK;
            }
            --a;
        }
        Int::BoolView indicator(indicators[pick.at]);
        return me_failed(indicator.eq(home, a == 0 ? 1 : 0)) ? ES_FAILED : ES_OK;
    }
    Actor *copy(Space &home) override { return new (home) TouchedBrancher(home, *this); }
    size_t dispose(Space &home) override
    {
        (void)Brancher::dispose(home);
        return sizeof(*this);
    }

private:
    struct Pick : public Choice {
        Pick(const Brancher &b, int at, bool quiet) : Choice(b, quiet ? 3 : 2), at(at), quiet(quiet)
        {
        }
        void archive(Archive &e) const override
        {
            Choice::archive(e);
            e << at << (quiet ? 1 : 0);
        }
        int at;
        bool quiet; // nothing breaks when every undecided track is kept
    };

    TouchedBrancher(Home home, const Neighbourhood *neighbourhood)
        : Brancher(home), neighbourhood_(neighbourhood)
    {
    }
    TouchedBrancher(Space &home, TouchedBrancher &other)
        : Brancher(home, other), neighbourhood_(other.neighbourhood_), start_(other.start_)
    {
    }

    const Neighbourhood *neighbourhood_; // outlives every space searched with it
    mutable int start_ = 0;              // indicators before it are all decided
};

// The order of the search in creation order: each track's status variable with the value that
// keeps it, then every status variable at 0.
struct KeepOrder {
    std::vector<int> vars, values; // per step: status variable and its first value
};

// Branches on the status variables in the order given, the first value first: the same choices
// as a Gecode branching over the tracks (keeping each first) followed by one over every status
// (0 first), but without arrays of its own, which every copy of a space would copy in full.
class KeepOrderBrancher : public Brancher {
public:
    static void post(Home home, const KeepOrder *order)
    {
        (void)new (home) KeepOrderBrancher(home, order);
    }
    bool status(const Space &home) const override
    {
        const BoolVarArray &statusVars = static_cast<const OSpace &>(home).statusVars;
        const int steps = static_cast<int>(order_->vars.size());
        for (; start_ < steps; ++start_)
            if (!statusVars[order_->vars[static_cast<size_t>(start_)]].assigned())
                return true;
        return false;
    }
    const Choice *choice(Space &) override { return new Step(*this, start_); }
    const Choice *choice(const Space &, Archive &e) override
    {
        int at;
        e >> at;
        return new Step(*this, at);
    }
    ExecStatus commit(Space &home, const Choice &c, unsigned int a) override
    {
        const size_t at = static_cast<size_t>(static_cast<const Step &>(c).at);
        Int::BoolView x(static_cast<OSpace &>(home).statusVars[order_->vars[at]]);
        const int value = a == 0 ? order_->values[at] : 1 - order_->values[at];
        return me_failed(x.eq(home, value)) ? ES_FAILED : ES_OK;
    }
    Actor *copy(Space &home) override { return new (home) KeepOrderBrancher(home, *this); }
    size_t dispose(Space &home) override
    {
        (void)Brancher::dispose(home);
        return sizeof(*this);
    }

private:
    struct Step : public Choice {
        Step(const Brancher &b, int at) : Choice(b, 2), at(at) {}
        void archive(Archive &e) const override
        {
            Choice::archive(e);
            e << at;
        }
        int at;
    };

    KeepOrderBrancher(Home home, const KeepOrder *order) : Brancher(home), order_(order) {}
    KeepOrderBrancher(Space &home, KeepOrderBrancher &other)
        : Brancher(home, other), order_(other.order_), start_(other.start_)
    {
    }

    const KeepOrder *order_; // outlives every space searched with it
    mutable int start_ = 0;  // steps before it are all decided
};

// Failures the deepening of fewestChanges may meet in all before branch and bound takes over: a
// count, not a time, so that which search answers does not depend on the machine's speed. About
// half the time limit on a desktop machine.
enum { DEEPENING_FAIL_LIMIT = 6000 };

// The failures the deepening levels have left, or the request's safety limit: on any machine
// where the failures fit in that limit (every desktop, by far), its answer is the same on a slow
// or a fast one; the safety limit only keeps a request from running on where they do not.
class DeepeningStop : public Search::Stop {
public:
    explicit DeepeningStop(RequestClock &clock) : clock_(clock) {}
    bool stop(const Search::Statistics &s, const Search::Options &) override
    {
        if (cancelled() || clock_.pastSafety())
            return gaveUp_ = true;
        return spent_ + s.fail > DEEPENING_FAIL_LIMIT;
    }
    // After a level: its failures count against the next ones.
    void levelDone(const Search::Statistics &s) { spent_ += s.fail; }
    bool gaveUp() const { return gaveUp_; }

private:
    RequestClock &clock_;
    unsigned long spent_ = 0;
    bool gaveUp_ = false;
};

// Failures the search in creation order meets at least on a request that repairs broken rules,
// whatever the time limit: a count, so that the answer is never worse than the state these
// failures reach, on a fast or a slow machine. A failure costs about a step per searched element,
// so the floor is a budget of such steps: 2,500 failures up to 1,024 searched elements, fewer
// above (at most about two thirds of the time limit on a desktop machine at any size), never
// under 100.
enum { IN_ORDER_FAIL_FLOOR = 2500, IN_ORDER_FLOOR_ELEMENTS = 1024, IN_ORDER_FAIL_FLOOR_MIN = 100 };

unsigned long inOrderFailFloor(int searched)
{
    const long budget = static_cast<long>(IN_ORDER_FAIL_FLOOR) * IN_ORDER_FLOOR_ELEMENTS;
    return static_cast<unsigned long>(std::clamp(budget / std::max(searched, 1),
                                                 static_cast<long>(IN_ORDER_FAIL_FLOOR_MIN),
                                                 static_cast<long>(IN_ORDER_FAIL_FLOOR)));
}

// Stops the search in creation order, or when the thread gives up. Until it has found a state,
// only its floor of failures stops it: its first state, a greedy repair that keeps what it can in
// creation order, is then an answer on a starved CPU too. Then it goes on through its floor of
// failures whatever the clock says, so that the answer at the floor is the same on any machine,
// and stops there: going on in the same order seldom improves that state, the search of its
// neighbourhoods that follows often does.
class InOrderStop : public Search::Stop {
public:
    explicit InOrderStop(unsigned long floor) : floor_(floor) {}
    bool stop(const Search::Statistics &s, const Search::Options &) override
    {
        if (cancelled())
            return true;
        return s.fail > floor_;
    }

private:
    unsigned long floor_;
};

// What the search of a request that repairs broken rules needs besides its model: the model
// before any branching (to search again in another order) and the state of each status variable
// before the request (its first value there).
struct RepairModel {
    std::unique_ptr<OSpace> unbranched;
    std::vector<int> was;
    std::vector<int> trackVars; // the status variable of each track, in creation order
    // The tracks of each rule and the rules of each track, as indexes into trackVars and into
    // rulesTracks: the tracks that a rule ties together.
    std::vector<std::vector<int>> rulesTracks, tracksRules;
};

// Fills the repair's tracks of each rule and rules of each track, for the searched rules with
// members.
void tieTracksByRules(const ZarkWorkSpace &ws, RepairModel &repair)
{
    std::vector<int> trackOf(ws.varOf.size(), -1);
    for (size_t t = 0; t < ws.indicatorElts.size(); ++t)
        trackOf[static_cast<size_t>(ws.indicatorElts[t]->id)] = static_cast<int>(t);
    repair.tracksRules.assign(ws.indicatorElts.size(), {});
    for (KElement *e : ws.order) {
        KGroupData *group = ruleOf(e);
        if (!group)
            continue;
        std::vector<int> tied;
        auto tie = [&](const KElement *member) {
            const int t = trackOf[static_cast<size_t>(member->id)];
            if (t >= 0)
                tied.push_back(t);
        };
        for (KElement *member : membersOf(ws.file, group))
            tie(member);
        if (KElement *implying = implyingOf(ws.file, group))
            tie(implying);
        if (tied.size() < 2)
            continue;
        const int r = static_cast<int>(repair.rulesTracks.size());
        for (int t : tied)
            repair.tracksRules[static_cast<size_t>(t)].push_back(r);
        repair.rulesTracks.push_back(std::move(tied));
    }
}

// Neighbourhoods past the floor of the search in creation order: each frees this share of the
// tracks (drawn by drawNeighbourhood), keeps every other track as the best state has it and
// looks for a better state among the freed ones through at most a count of failures. After this
// many neighbourhoods in a row without a better state, the share freed grows by a quarter.
enum { NEIGHBOURHOOD_PERCENT = 20, NEIGHBOURHOOD_FAILS = 200, NEIGHBOURHOOD_STALE = 20 };

// Stops the search of one neighbourhood after its failures, at the request's time limit, or when
// the thread gives up.
class NeighbourhoodStop : public Search::Stop {
public:
    explicit NeighbourhoodStop(RequestClock &clock) : clock_(clock) {}
    bool stop(const Search::Statistics &s, const Search::Options &) override
    {
        return s.fail > NEIGHBOURHOOD_FAILS || clock_.pastLimit() || cancelled();
    }

private:
    RequestClock &clock_;
};

// Marks `count` tracks of `repair` free, drawn by `draw`: the tracks of the rules around one
// track drawn from all (its rules' tracks, then theirs, and so on), so that the freed tracks
// share rules and can trade their changes, which tracks drawn one by one from the whole project
// seldom can; another track drawn starts the walk again when the rules reached run out.
void drawNeighbourhood(const RepairModel &repair, std::mt19937 &draw, int count,
                       std::vector<char> &free)
{
    const size_t tracks = repair.trackVars.size();
    std::fill(free.begin(), free.end(), 0);
    std::vector<char> ruleSeen(repair.rulesTracks.size(), 0);
    std::vector<int> reached;
    // No more than there are tracks: the walk ends once every track is free.
    int left = std::min(count, static_cast<int>(tracks));
    while (left > 0) {
        const int start = static_cast<int>(draw() % tracks);
        if (!free[static_cast<size_t>(start)]) {
            free[static_cast<size_t>(start)] = 1;
            --left;
        }
        reached.assign(1, start);
        for (size_t at = 0; at < reached.size() && left > 0; ++at) {
            for (int r : repair.tracksRules[static_cast<size_t>(reached[at])]) {
                if (ruleSeen[static_cast<size_t>(r)])
                    continue;
                ruleSeen[static_cast<size_t>(r)] = 1;
                for (int t : repair.rulesTracks[static_cast<size_t>(r)]) {
                    if (left == 0 || free[static_cast<size_t>(t)])
                        continue;
                    free[static_cast<size_t>(t)] = 1;
                    --left;
                    reached.push_back(t);
                }
            }
        }
    }
}

// Improves `best` (a state of the repair's model) until the time limit by searching around it:
// a state that needs many changes differs from the fewest in tracks spread over the whole
// project, which a search that branches from the root in any order seldom reaches again once
// its first choices are made; a neighbourhood reaches them a few at a time. The tracks freed are
// drawn from a generator seeded the same on every request, so that the neighbourhoods come in
// the same order on any machine: a faster one only searches more of them, and each keeps the
// best state unless it finds a strictly better one.
std::unique_ptr<OSpace> improveAround(std::unique_ptr<OSpace> best, const RepairModel &repair,
                                      RequestClock &clock)
{
    const std::vector<int> &tracks = repair.trackVars;
    if (tracks.empty())
        return best;
    std::mt19937 draw(1);
    int freed = std::max(4, static_cast<int>(tracks.size()) * NEIGHBOURHOOD_PERCENT / 100);
    int stale = 0;
    std::vector<char> free(tracks.size());
    while (!cancelled() && !clock.pastLimit()) {
        std::unique_ptr<OSpace> space(static_cast<OSpace *>(repair.unbranched->clone()));
        rel(*space, space->cost, IRT_GR, best->cost.val());
        drawNeighbourhood(repair, draw, freed, free);
        for (size_t t = 0; t < tracks.size(); ++t)
            if (!free[t])
                rel(*space, space->statusVars[tracks[t]], IRT_EQ,
                    best->statusVars[tracks[t]].val());
        bool better = false;
        if (space->status() != SS_FAILED) {
            branch(*space, space->statusVars, BOOL_VAR_AFC_MAX(0.99),
                   BOOL_VAL([&was = repair.was](const Space &, BoolVar, int i) {
                       return was[static_cast<size_t>(i)];
                   }));
            NeighbourhoodStop stop(clock);
            BAB<OSpace> engine(space.get(), searchOptions(&stop));
            while (OSpace *solution = engine.next()) {
                best.reset(solution);
                better = true;
            }
        }
        stale = better ? 0 : stale + 1;
        if (stale >= NEIGHBOURHOOD_STALE) {
            freed = std::min(static_cast<int>(tracks.size()), freed + freed / 4 + 1);
            stale = 0;
        }
    }
    return best;
}

// The state of `model` (branched on the tracks in creation order, keeping each first) that keeps
// the most tracks as they are, by branch and bound: its first state is a greedy repair that keeps
// what it can in creation order, and each next one changes fewer. On a request that repairs many
// broken rules this reaches few changes sooner than the branching on broken rules. Past its floor
// of failures, the best state is improved by searching its neighbourhoods in the time left
// (improveAround). Null when no state exists or none was found before the search stopped
// (`stopped` then says so).
std::unique_ptr<OSpace> fewestChangesInOrder(OSpace &model, const RepairModel &repair,
                                             RequestClock &clock, bool *stopped)
{
    InOrderStop stop(inOrderFailFloor(model.statusVars.size()));
    Search::Options options = searchOptions(&stop);
    // The first state lies as deep as there are tracks, and is found with few failures: a copy of
    // the whole space every few levels would make it cost a step per track per track. A failure
    // recomputes from further up instead, and copies are made where recomputing goes far.
    options.c_d = 1024;
    std::unique_ptr<OSpace> best;
    {
        BAB<OSpace> engine(&model, options);
        while (OSpace *solution = engine.next()) {
            best.reset(solution);
        }
        *stopped = engine.stopped();
    }
    if (!best || !*stopped || !repair.unbranched || cancelled() || clock.pastLimit())
        return best;
    // The neighbourhoods end at the time limit: the search is left unfinished.
    return improveAround(std::move(best), repair, clock);
}

// The state of the work space's model (branchings posted) that keeps the most tracks as they are,
// the first such in search order; null when none exists or none was found (`stopped` then says
// the first search gave up: out of failures or cancelled). A first state from a depth-first
// search bounds the answer; then states
// that change at most k tracks are searched for k = 0, 1, ...: with few changes allowed, every
// other track is fixed as soon as they are spent, so these searches are small, and the first
// state found is optimal. When the changes needed are many, the deepening gives up after a
// number of failures and branch and bound improves on the first state in the time left.
std::unique_ptr<OSpace> fewestChanges(ZarkWorkSpace &ws, RequestClock &clock, bool *stopped)
{
    RequestStop stop(clock);
    OSpace &root = *ws.root;
    *stopped = false;
    if (root.status() == SS_FAILED)
        return nullptr; // the rules and the request contradict each other
    const int variables = root.statusVars.size();
    Search::Options options = boundedSearchOptions(&stop, variables);
    std::unique_ptr<OSpace> first;
    {
        // Held by failures, not by the time limit, as the deepening is: which state bounds the
        // answer does not depend on the machine's speed. The safety limit still ends it.
        FailStop firstStop(DEEPENING_FAIL_LIMIT, clock);
        DFS<OSpace> engine(&root, boundedSearchOptions(&firstStop, variables));
        first.reset(engine.next());
        if (!first) {
            *stopped = engine.stopped();
            return nullptr;
        }
    }
    int total = 0;
    for (int w : ws.weights)
        total += w;
    const int firstCost = first->cost.val();
    // The changes that the rules force at once (kept-status indicators fixed to 0 at the root):
    // no state changes fewer, and a first state with no more is already one of the fewest. The
    // first search finds the state of exactly these changes whenever one exists: its leftmost
    // path keeps every track that is not forced (each choice keeps first, and the choice that
    // keeps every undecided track at once keeps them too), and a path to a state never fails.
    // So the deepening starts one change above them.
    const int forced = total - root.cost.max();
    if (total - firstCost <= forced)
        return first;
    {
        DeepeningStop deepening(clock);
        Search::Options levelOptions = boundedSearchOptions(&deepening, variables);
        int k = forced + 1;
        for (; total - k > firstCost; ++k) {
            std::unique_ptr<OSpace> probe(static_cast<OSpace *>(root.clone()));
            rel(*probe, probe->cost, IRT_GQ, total - k);
            DFS<OSpace> engine(probe.get(), levelOptions);
            std::unique_ptr<OSpace> found(engine.next());
            if (found)
                return found;
            if (deepening.gaveUp()) {
                *stopped = true;
                return first;
            }
            if (engine.stopped())
                break; // out of failures
            deepening.levelDone(engine.statistics());
        }
        if (total - k <= firstCost)
            return first; // every state with fewer changes is ruled out
    }
    // Branch and bound from the first state, in the time that is left.
    std::unique_ptr<OSpace> bounded(static_cast<OSpace *>(root.clone()));
    rel(*bounded, bounded->cost, IRT_GR, firstCost);
    BAB<OSpace> engine(bounded.get(), options);
    std::unique_ptr<OSpace> best = std::move(first);
    while (OSpace *solution = engine.next())
        best.reset(solution);
    *stopped = engine.stopped();
    return best;
}

// Whether the current statuses break a rule among the searched elements.
bool breaksRule(const ZarkWorkSpace &ws)
{
    return std::any_of(ws.order.begin(), ws.order.end(), [&ws](KElement *e) {
        return ruleOf(e) && checkElt(ws.file, e, nullptr) > 0;
    });
}

// `noneBroken`: the caller knows that the current statuses break no rule, so only the requested
// element's component can need a change and the rest of the project is not looked at.
GSList *solveStatus(KFile *file, KElement *requested, bool noneBroken)
{
    RequestClock clock(k_getStatusSolverTimeLimit());
    ZarkWorkSpace ws = noneBroken ? ZarkWorkSpace(file, componentOf(file, requested))
                                  : ZarkWorkSpace(file, activeElements(file, requested));
    OSpace &root = *ws.root;
    // A request that also repairs rules broken before it (the first of a session, from
    // everything stopped) often needs many changes: the search in creation order answers it.
    ws.statusIndicators = breaksRule(ws);
    const int wanted = postRequest(ws, requested);
    std::unique_ptr<Neighbourhood> neighbourhood; // read by every space's branching
    KeepOrder keepOrder;                          // read by every space's branching
    RepairModel repair;
    bool repairs = false;
    if (ws.indicators.size() > 0 && ws.statusIndicators) {
        // Each track kept first, in creation order: its status is tried at the value it has.
        repairs = true;
        IntArgs coefficients;
        int silent = 0;
        for (int i = 0; i < ws.weights.size(); ++i) {
            const bool keptPlaying = ws.keptValues[static_cast<size_t>(i)] == 1;
            coefficients << (keptPlaying ? ws.weights[i] : -ws.weights[i]);
            silent += keptPlaying ? 0 : ws.weights[i];
        }
        root.cost = expr(root, sum(coefficients, ws.indicators) + silent);
        for (size_t i = 0; i < ws.indicatorElts.size(); ++i) {
            keepOrder.vars.push_back(ws.varOf[static_cast<size_t>(ws.indicatorElts[i]->id)]);
            keepOrder.values.push_back(ws.keptValues[i]);
            repair.trackVars.push_back(keepOrder.vars.back());
        }
        for (int v = 0; v < root.statusVars.size(); ++v) {
            keepOrder.vars.push_back(v);
            keepOrder.values.push_back(0);
        }
        if (root.status() != SS_FAILED)
            repair.unbranched.reset(static_cast<OSpace *>(root.clone()));
        for (KElement *e : ws.order)
            repair.was.push_back(plays(e) ? 1 : 0);
        tieTracksByRules(ws, repair);
        KeepOrderBrancher::post(root, &keepOrder);
    } else if (ws.indicators.size() > 0) {
        root.indicators = BoolVarArray(root, ws.indicators);
        root.cost = expr(root, sum(ws.weights, ws.indicators));
        neighbourhood = std::make_unique<Neighbourhood>(ws);
        TouchedBrancher::post(root, neighbourhood.get());
    }
    // Every status is decided, whatever the indicators leave open (the order above ends so).
    if (!repairs)
        branch(root, root.statusVars, BOOL_VAR_NONE(), BOOL_VAL_MIN());
    bool stopped = false;
    std::unique_ptr<OSpace> best = repairs ? fewestChangesInOrder(root, repair, clock, &stopped)
                                           : fewestChanges(ws, clock, &stopped);
    if (stopped)
        limitHits.fetch_add(1);
    if (!best && stopped && !cancelled())
        best.reset(firstSolution(file, ws.order, requested, clock));
    if (cancelled())
        return nullptr;
    if (!best)
        return nullptr;
    BoolVar s = best->statusVars[ws.varOf[static_cast<size_t>(requested->id)]];
    if (!s.assigned() || s.val() != wanted)
        return nullptr;
    return applyStatuses(ws, *best, requested);
}

// Puts every track of the list that plays at its default level and in the current mix; takes
// every silent one out of the current mix.
// The tracks whose place in the current mix a run of switches has decided, in order, each with
// whether it played at that moment.
struct MixFollow {
    std::vector<KTrack *> tracks;
    std::vector<char> playing;

    void applyTo(KFile *file) const
    {
        KMix *current = file->mixes ? file->mixes->current : nullptr;
        if (tracks.empty() || !current)
            return;
        // One pass over the mix's list for all of them.
        KMix_followTracks(current, tracks.data(), playing.data(), static_cast<int>(tracks.size()));
        MixManager_outOfMix(file->mixes);
    }
};

// With `later`, the mix part is only noted there, for the caller to apply once at the end.
void followInMix(KFile *file, GSList *names, MixFollow *later = nullptr)
{
    MixFollow now;
    MixFollow &follow = later ? *later : now;
    std::vector<KTrack *> &tracks = follow.tracks;
    std::vector<char> &playing = follow.playing;
    for (GSList *l = names; l; l = l->next) {
        KElement *elt = giveElt(file, static_cast<const char *>(l->data));
        KTrack *track = KElement_track(elt);
        if (!track)
            continue;
        if (plays(elt) && elt->levels)
            changeLevel(elt, elt->levels->defaultLevel - elt->levels->level);
        tracks.push_back(track);
        playing.push_back(plays(elt) ? 1 : 0);
    }
    if (!later)
        now.applyTo(file);
}

// Rule violations among the rules a switch can have touched: the changed elements' own rules,
// the groups holding them and the implications they imply. With no violation before the switch,
// this is the violation count of the whole project after it.
int touchedViolations(KFile *file, GSList *changed)
{
    VisitedSet seen;
    int violations = 0;
    auto check = [&](KElement *rule) {
        if (seen.add(rule))
            violations += checkElt(file, rule, nullptr);
    };
    for (GSList *l = changed; l; l = l->next) {
        KElement *e = giveElt(file, static_cast<const char *>(l->data));
        if (!e)
            continue;
        check(e);
        for (GList *p = e->parents.head; p; p = p->next)
            check(static_cast<KElement *>(p->data));
        for (GList *r = e->impliedBy.head; r; r = r->next)
            check(static_cast<KElement *>(r->data));
    }
    return violations;
}

} // namespace

long k_statusSolverLimitHits(void)
{
    return limitHits.load();
}

void k_setStatusSolverTimeLimit(unsigned long ms)
{
    statusTimeLimit = ms ? ms : static_cast<unsigned long>(KSOLVER_STATUS_TIME_LIMIT_MS);
}

void k_setStatusSolverClockStep(unsigned long msPerLook)
{
    msPerLook_.store(msPerLook);
}

unsigned long k_getStatusSolverTimeLimit(void)
{
    return statusTimeLimit;
}

namespace {

GSList *checkStatusIn(KFile *file, const char *name, bool noneBroken = false)
{
    KElement *requested = giveElt(file, name);
    if (!isNumbered(file, requested))
        return nullptr;
    try {
        return solveStatus(file, requested, noneBroken);
    } catch (const Exception &e) {
        std::fprintf(stderr, "!!! ERROR checkStatus (%s) : %s\n", name, e.what());
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "!!! ERROR checkStatus (%s) : out of memory\n", name);
    }
    return nullptr;
}

// Switches `elt` directly and, under `control`, hands a switch that breaks a rule to the solver.
// `sound`, when given, says whether the statuses broke no rule before the call (then only the
// rules the switch touched need checking) and receives whether they break none after it (false
// when not known).
GSList *switchElement(KFile *file, KElement *elt, int control, bool *sound,
                      MixFollow *later = nullptr)
{
    // Only what the switch writes is saved: its elements and the groups above them.
    std::vector<KStatusSave> undo;
    GSList *changed = KElement_moveStatus(nullptr, elt, &undo);
    if (control) {
        const int violations = (sound && *sound)
                                   ? touchedViolations(file, changed)
                                   : solutionChecking(file, changed, elt->name, nullptr);
        const bool wasSound = sound && *sound;
        if (sound)
            *sound = violations == 0;
        if (violations != 0) {
            // Back to the state before the switch, which broke no rule when known to be sound.
            g_slist_free(changed);
            KElement_restoreStatus(undo);
            changed = checkStatusIn(file, elt->name, wasSound);
            // A refusal leaves the state before the switch; an answer differs from it only in
            // the changed elements, so their rules tell whether it still breaks none.
            if (sound)
                *sound = wasSound && (!changed || touchedViolations(file, changed) == 0);
            if (!changed)
                return nullptr;
        }
    } else if (sound) {
        *sound = false;
    }
    followInMix(file, changed, later);
    return changed;
}

GSList *changeStatusIn(KFile *file, const char *name, int control)
{
    KElement *elt = giveElt(file, name);
    if (!elt)
        return nullptr;
    return switchElement(file, elt, control, nullptr);
}

// The switches of changeEltsStatusWithCnsttControl on one project: each changed name once, in
// order of first change. The rules are checked in full until a state is known to break none;
// from then on each switch checks only the rules it touched.
// With `firstMembers`, each group switched is followed by its first member when that is not yet
// on the wanted side.
GSList *changeStatusesIn(KFile *file, const std::vector<std::string> &names, bool play, int control,
                         bool firstMembers = false)
{
    bool sound = false;
    VisitedSet listed;
    GSList *all = nullptr;
    MixFollow mix;
    auto switchOne = [&](KElement *elt) {
        GSList *changed = switchElement(file, elt, control, &sound, &mix);
        for (GSList *l = changed; l; l = l->next)
            if (listed.add(l->data))
                all = g_slist_prepend(all, l->data);
        g_slist_free(changed);
    };
    for (const std::string &name : names) {
        KElement *elt = giveElt(file, name.c_str());
        if (!elt || plays(elt) == play)
            continue;
        switchOne(elt);
        KGroupData *group = firstMembers ? ruleOf(elt) : nullptr;
        KElement *first = group && group->members.head
                              ? static_cast<KElement *>(group->members.head->data)
                              : nullptr;
        if (first && plays(first) != play)
            switchOne(first);
    }
    mix.applyTo(file);
    return g_slist_reverse(all);
}

int randomSlctIn(KFile *file)
{
    if (file->eltCount <= 0)
        return 1;
    int count = file->eltCount;
    // rand() / RAND_MAX can be exactly 1.0: every derived index is clamped.
    auto draw = [count]() {
        return std::min(static_cast<int>(std::rand() / 2147483647.0 * count), count - 1);
    };
    int target = static_cast<int>(std::rand() / 2147483647.0 * count) + 5;
    int successes = 0;
    for (int tries = 0; tries < 100 && successes < target && !cancelled(); ++tries) {
        KElement *elt = file->eltsById[draw()];
        // A rule element without members would play against its rule: a failed try.
        KGroupData *group = ruleOf(elt);
        if (group && membersOf(file, group).empty())
            continue;
        GSList *changed = changeStatusIn(file, elt->name, 1);
        if (changed)
            ++successes;
        g_slist_free(changed);
    }
    return 1;
}

// A request on the playing project: it is answered on a copy taken under the project lock, so
// the lock is never held during a search, and the answer is written back under the lock.
class PlayingSnapshot {
public:
    explicit PlayingSnapshot(KFile *file) : file_(file)
    {
        KProjectLock lock;
        copy_ = KFile_clone(file);
        if (copy_)
            before_ = playState(copy_);
    }
    ~PlayingSnapshot() { _freeZark(copy_); }
    PlayingSnapshot(const PlayingSnapshot &) = delete;
    PlayingSnapshot &operator=(const PlayingSnapshot &) = delete;

    KFile *copy() const { return copy_; }

    // With the project lock held: true when the project still has the copy's elements under the
    // same ids and names, playing as they did when the copy was taken.
    bool stillCurrent() const
    {
        if (!copy_ || file_->eltCount != copy_->eltCount)
            return false;
        for (int id = 0; id < file_->eltCount; ++id) {
            const KElement *e = file_->eltsById[id];
            if (std::strcmp(e->name, copy_->eltsById[id]->name) != 0 ||
                plays(e) != (before_[static_cast<size_t>(id)] != 0))
                return false;
        }
        return true;
    }

    // With the project lock held: writes the copy's statuses into the project, recounts the
    // playing members, and lets every track whose playing state changed follow in the current
    // mix. Returns the project's own names for `names` (the copy's), in order.
    GSList *apply(GSList *names) const
    {
        GSList *moved = nullptr;
        for (int id = 0; id < file_->eltCount; ++id) {
            KElement *e = file_->eltsById[id];
            const KElement *c = copy_->eltsById[id];
            if (plays(c) == plays(e))
                continue;
            e->status = c->status;
            moved = g_slist_prepend(moved, e->name);
        }
        for (int id = 0; id < file_->eltCount; ++id) {
            KGroupData *group = KElement_groupData(file_->eltsById[id]);
            if (!group)
                continue;
            group->playCount = 0;
            for (GList *l = group->members.head; l; l = l->next)
                group->playCount += plays(static_cast<KElement *>(l->data)) ? 1 : 0;
        }
        followInMix(file_, moved);
        g_slist_free(moved);
        GSList *own = nullptr;
        for (GSList *l = names; l; l = l->next) {
            KElement *e = giveElt(file_, static_cast<const char *>(l->data));
            if (e)
                own = g_slist_prepend(own, e->name);
        }
        return g_slist_reverse(own);
    }

private:
    static std::vector<char> playState(KFile *file)
    {
        std::vector<char> state(static_cast<size_t>(file->eltCount));
        for (int id = 0; id < file->eltCount; ++id)
            state[static_cast<size_t>(id)] = plays(file->eltsById[id]) ? 1 : 0;
        return state;
    }

    KFile *file_;
    KFile *copy_ = nullptr;
    std::vector<char> before_;
};

// Runs `request` on the project itself when no other thread reads it, else on a copy (a few
// tries when the project moved meanwhile); an answer is a list of the project's own names.
template <typename Request> GSList *onProject(KFile *file, Request request)
{
    if (file != k_sharedProject())
        return request(file); // no other thread reads it
    for (int attempt = 0; attempt < 3; ++attempt) {
        PlayingSnapshot snapshot(file);
        if (!snapshot.copy())
            return nullptr;
        GSList *answer = request(snapshot.copy());
        if (!answer)
            return nullptr;
        KProjectLock lock;
        if (snapshot.stillCurrent()) {
            GSList *own = snapshot.apply(answer);
            g_slist_free(answer);
            return own;
        }
        g_slist_free(answer);
    }
    return nullptr;
}

} // namespace

GSList *checkStatus(KFile *file, const char *name)
{
    if (!file || !name)
        return nullptr;
    return onProject(file, [name](KFile *f) { return checkStatusIn(f, name); });
}

GSList *changeEltStatusWithCnsttControl(KFile *file, const char *name, int control)
{
    if (!file || !name)
        return nullptr;
    return onProject(file, [name, control](KFile *f) { return changeStatusIn(f, name, control); });
}

namespace {

// The engine's own copy of the caller's names (null entries passed over); false when out of memory.
bool copyNames(const char *const *names, int count, std::vector<std::string> &out)
{
    try {
        for (int i = 0; i < count; ++i)
            if (names[i])
                out.emplace_back(names[i]);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace

GSList *changeEltsStatusWithCnsttControl(KFile *file, const char *const *names, int count, int play,
                                         int control)
{
    if (!file || count <= 0 || !names)
        return nullptr;
    std::vector<std::string> wanted;
    if (!copyNames(names, count, wanted))
        return nullptr;
    return onProject(file, [&wanted, play, control](KFile *f) {
        return changeStatusesIn(f, wanted, play != 0, control);
    });
}

GSList *playEltsAndFirstMembers(KFile *file, const char *const *names, int count)
{
    if (!file || count <= 0 || !names)
        return nullptr;
    std::vector<std::string> wanted;
    if (!copyNames(names, count, wanted))
        return nullptr;
    return onProject(file,
                     [&wanted](KFile *f) { return changeStatusesIn(f, wanted, true, 0, true); });
}

void canPlay(gpointer name, gpointer elt, gpointer data)
{
    KElement *e = static_cast<KElement *>(elt);
    KCheckWFData *check = static_cast<KCheckWFData *>(data);
    if (!e || !check || e->type != KELT_TRACK)
        return;
    setAllStatusStop(check->file);
    GSList *changed = checkStatus(check->file, static_cast<const char *>(name));
    if (changed)
        ++check->counter;
    g_slist_free(changed);
}

void notOrphanCanPlay(gpointer name, gpointer elt, gpointer data)
{
    KElement *e = static_cast<KElement *>(elt);
    if (e && e->parents.head)
        canPlay(name, elt, data);
}

int checkConstraintsWF(KFile *file, GHFunc test, int expected)
{
    if (!file || !test)
        return 2;
    const bool playTests = test == canPlay || test == notOrphanCanPlay;
    // A check is a question: the author's selection (and what the player plays meanwhile) stays
    // as it is. The play tests only read the project, so a project no other thread reads is
    // asked directly; otherwise the check works on a copy taken under the lock.
    KFile *copy = nullptr;
    if (!playTests || file == k_sharedProject()) {
        KProjectLock lock;
        copy = KFile_clone(file);
        if (!copy) {
            std::fprintf(stderr, "!!! ERROR checkConstraintsWF : cannot copy the project\n");
            return 2;
        }
    }
    KFile *asked = copy ? copy : file;
    KCheckWFData data{asked, 0};
    bool undecided = false;
    if (playTests) {
        // The play tests are answered together on one model: the same answers as asking for
        // each track in turn, without a model and a search per track.
        try {
            // Compared with the count of the asked tracks, some playing and others not answers
            // alike whatever their exact count: the searches may stop as soon as that is known.
            const bool orphans = test == canPlay;
            int askedTracks = 0;
            forEachElt(asked, [&](KElement *e) {
                askedTracks += isNumbered(asked, e) && e->type == KELT_TRACK &&
                               (orphans || e->parents.head);
            });
            data.counter = countPlayableTracks(asked, orphans, expected != askedTracks, undecided);
        } catch (const Exception &e) {
            std::fprintf(stderr, "!!! ERROR checkConstraintsWF : %s\n", e.what());
            data.counter = -1;
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "!!! ERROR checkConstraintsWF : out of memory\n");
            data.counter = -1;
        }
    } else {
        // The copy is this thread's alone: its requests need no lock.
        forEachElt(copy, [&](KElement *e) { test(e->name, e, &data); });
    }
    if (copy)
        _freeZark(copy);
    if (data.counter < 0)
        return 2;
    if (data.counter == expected)
        return 0;
    // A check whose time ran out before it knew every track proved no contradiction: the tracks
    // it could not show playing are reported as such, never as rules that no state meets.
    if (undecided && data.counter < expected)
        return 1;
    return data.counter > 0 && data.counter < expected ? 1 : 2;
}

int k_countPlayableTracksOneModel(KFile *file, int orphans)
{
    if (!file)
        return -1;
    try {
        return countPlayableTracksOneModel(file, orphans != 0);
    } catch (const Exception &) {
        return -1;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int randomSlct(KFile *file)
{
    if (!file)
        return 1;
    // The answer is the whole new selection: a marker list, so that it is written back.
    static char selected[] = "";
    g_slist_free(onProject(file, [](KFile *f) {
        randomSlctIn(f);
        return cancelled() ? nullptr : g_slist_prepend(nullptr, selected);
    }));
    return 1;
}

int randomSlctWithCancel(KFile *file, int (*cancel)(void))
{
    int (*outer)(void) = t_cancel;
    t_cancel = cancel;
    const int result = randomSlct(file);
    t_cancel = outer;
    return result;
}

int statusIsOk(KFile *file, FILE *stream)
{
    if (!file)
        return 0;
    KProjectLock lock;
    int violations = 0;
    forEachElt(file, [&](KElement *e) { violations += checkElt(file, e, stream); });
    return violations;
}

int solutionChecking(KFile *file, GSList *list, const char *name, FILE *stream)
{
    if (!list)
        return 0;
    bool listed = false;
    for (GSList *l = list; l && name && !listed; l = l->next)
        listed = l->data && std::strcmp(static_cast<const char *>(l->data), name) == 0;
    if (!listed)
        return -1;
    return statusIsOk(file, stream);
}

int controlStatus(KFile *file, const char **names, int count)
{
    if (!file || count < 0 || (!names && count > 0))
        return 0;
    KProjectLock lock;
    setAllStatusStop(file);
    for (int i = 0; i < count; ++i) {
        KElement *elt = giveElt(file, names[i]);
        if (!elt)
            return 0;
        if (plays(elt))
            continue;
        elt->status = KSTATUS_BY_MEMBER;
        KElement_raiseParents(elt);
    }
    return statusIsOk(file, nullptr) == 0 ? 1 : 0;
}

void seeOS(OSpace *space)
{
    if (!space) {
        std::printf(" : KNULL\n");
        return;
    }
    for (int i = 0; i < space->statusVars.size(); ++i) {
        BoolVar s = space->statusVars[i];
        if (s.assigned())
            std::printf(" S[%d] = %d\n", i, s.val());
        else
            std::printf(" S[%d] = [0; 1]\n", i);
    }
}

void seeSpace(OSpace *space)
{
    seeOS(space);
    if (space)
        for (int i = 0; i < space->counts.size(); ++i) {
            IntVar n = space->counts[i];
            std::printf(" N[%d] = [%d; %d]\n", i, n.min(), n.max());
        }
    std::printf("+++++\n");
}

// --- Spaces over the whole project ---------------------------------------------------------------
OSpace *OSpace_create(KFile *file)
{
    if (!file)
        return nullptr;
    return new OSpace(file->eltCount, file->groupCount);
}

void OSpace_destroy(OSpace **space)
{
    if (!space)
        return;
    delete *space;
    *space = nullptr;
}

int addConstraints2(OSpace *space, KFile *file)
{
    if (!space || !file || space->failed())
        return 0;
    const int n = std::min(file->eltCount, space->statusVars.size());
    for (int id = 0; id < n; ++id) {
        KElement *e = file->eltsById[id];
        if (!e || !KElement_track(e) || space->statusVars[id].assigned())
            continue;
        rel(*space, space->statusVars[id], IRT_EQ, plays(e) ? 1 : 0);
        return 1;
    }
    return 0;
}

int addConstraints(OSpace *space, KFile *file)
{
    if (!space || !file || space->failed())
        return 0;
    const int n = std::min(file->eltCount, space->statusVars.size());
    const auto inSpace = [&](const KElement *e) { return isNumbered(file, e) && e->id < n; };
    int posted = 0;
    for (int id = 0; id < n; ++id) {
        KGroupData *group = ruleOf(file->eltsById[id]);
        if (!group ||
            (group->kind != KCONST_GROUP && group->kind != KCONST_ALL &&
             group->kind != KCONST_ONE) ||
            !group->kindData)
            continue;
        const int *bounds = static_cast<const int *>(group->kindData);
        int count = 0;
        const KElement *firstFree = nullptr;
        for (GList *l = group->members.head; l; l = l->next) {
            const KElement *member = static_cast<const KElement *>(l->data);
            if (!member)
                continue;
            if (member->type != KELT_TRACK && member->type != KELT_GROUP) {
                std::fprintf(stderr, "Error addConstraints : element type \"%d\" not correct.\n",
                             member->type);
                continue;
            }
            if (inSpace(member) && space->statusVars[member->id].assigned()) {
                count += space->statusVars[member->id].val();
                continue;
            }
            if (!firstFree && inSpace(member))
                firstFree = member;
            count += plays(member) ? 1 : 0;
        }
        if (!firstFree || (count >= bounds[0] && count <= bounds[1]))
            continue;
        rel(*space, space->statusVars[firstFree->id], IRT_EQ, count < bounds[0] ? 1 : 0);
        ++posted;
    }
    return posted;
}
