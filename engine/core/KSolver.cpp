// Play-status solver: the rule checker over the current statuses and the constraint model that
// finds, for one switched element, the state that breaks no rule and keeps the most other tracks.
#include "KSolver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gecode/int.hh>
#include <gecode/minimodel.hh>
#include <gecode/search.hh>

#include "KElement.h"
#include "KProjectLock.h"
#include "KSolverModel.h"

using namespace Gecode;
using namespace ksolver;

namespace {

std::atomic<unsigned long> statusTimeLimit{KSOLVER_STATUS_TIME_LIMIT_MS};

// Weight of a track's kept-status indicator in the objective.
enum { WEIGHT_TRACK = 1 };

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

} // namespace

// --- Model ---------------------------------------------------------------------------------------

namespace ksolver {

KElement *implyingOf(KFile *file, KGroupData *group)
{
    if (group->kind != KCONST_IMPLY || !group->kindData)
        return nullptr;
    KElement *implying = giveElt(file, static_cast<const char *>(group->kindData));
    return isNumbered(file, implying) ? implying : nullptr;
}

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

} // namespace ksolver

namespace {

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

} // namespace

namespace ksolver {

void boundCopies(Search::Options &options, int variables, unsigned int distance,
                 unsigned int adaptive)
{
    const unsigned int bounded = static_cast<unsigned int>(variables / PATH_COPIES);
    options.c_d = std::max(distance, bounded);
    // Adaptive recomputation would put a copy halfway up every recomputation, and those stay on
    // the path: after many failures nearly every level holds one.
    options.a_d = bounded > distance ? options.c_d : adaptive;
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

} // namespace ksolver

namespace {

Search::Options boundedSearchOptions(Search::Stop *stop, int variables)
{
    Search::Options options = searchOptions(stop);
    boundCopies(options, variables, options.c_d, options.a_d);
    return options;
}

std::atomic<long> limitHits{0};

// The give-up test of the random selection running on this thread (null when none).
thread_local int (*t_cancel)(void) = nullptr;

// Milliseconds a step of a clock stands for, instead of the real time (0: real time).
std::atomic<unsigned long> msPerLook_{0};

// Steps of work the searches took on this thread (k_statusSolverSteps).
thread_local unsigned long t_steps = 0;

} // namespace

namespace ksolver {

bool cancelled()
{
    return t_cancel && t_cancel();
}

unsigned long safetyLimitMs()
{
    return std::max(1000ul, 4 * k_getStatusSolverTimeLimit());
}

RequestClock::RequestClock(unsigned long limitMs)
    : start_(std::chrono::steady_clock::now()),
      searchMs_(static_cast<double>(limitMs) - std::min(1.0, limitMs / 8.0)),
      safetyMs_(safetyLimitMs())
{
}

void RequestClock::spent(unsigned long steps)
{
    steps_ += steps;
    t_steps += steps;
}

double RequestClock::elapsedMs()
{
    ++steps_;
    ++t_steps;
    if (const unsigned long step = msPerLook_.load())
        return static_cast<double>(steps_ * step);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
}

} // namespace ksolver

namespace {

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

} // namespace

namespace ksolver {

OSpace *anyState(OSpace &space, RequestClock &clock, bool *stopped, unsigned long floor, bool learn,
                 bool fewCopies, const std::shared_ptr<const std::vector<char>> &phase, bool take)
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
    if (fewCopies)
        boundCopies(options, space.statusVars.size(), CHECK_COPY_DISTANCE, CHECK_ADAPTIVE_DISTANCE);
    else
        boundCopies(options, space.statusVars.size(), options.c_d, options.a_d);
    options.clone = !take;
    RBS<OSpace, DFS> engine(&space, options);
    OSpace *state = engine.next();
    if (stopped)
        *stopped = engine.stopped();
    return state;
}

} // namespace ksolver

namespace {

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

// Failures the first search of fewestChanges, and then its deepening in all, may meet before
// branch and bound takes over: counts, never a time, so that the answer at that effort is the same
// on a fast or a slow machine. A failure recomputes the statuses from the nearest copy along the
// search's path, which lies further up on a larger model (boundedSearchOptions): it costs about
// the searched elements times that distance. The budget is DEEPENING_FAIL_LIMIT failures up to
// FLOOR_ELEMENTS searched elements (about half the time limit on a desktop machine) and the same
// work above: a few tens of milliseconds at any size, well within the safety limit on a busy
// machine too.
enum { DEEPENING_FAIL_LIMIT = 6000, FLOOR_ELEMENTS = 512 };

unsigned long fewestFailFloor(int searched)
{
    auto work = [](int elements) {
        Search::Options options;
        boundCopies(options, elements, 8, 8);
        return static_cast<double>(elements) * options.c_d;
    };
    const double share = work(FLOOR_ELEMENTS) / work(std::max(searched, int(FLOOR_ELEMENTS)));
    return std::max(1ul, static_cast<unsigned long>(DEEPENING_FAIL_LIMIT * share));
}

// The failures the deepening levels have left (of `floor` in all), or the thread giving up.
class DeepeningStop : public Search::Stop {
public:
    explicit DeepeningStop(unsigned long floor) : floor_(floor) {}
    bool stop(const Search::Statistics &s, const Search::Options &) override
    {
        if (cancelled())
            return gaveUp_ = true;
        return spent_ + s.fail > floor_;
    }
    // After a level: its failures count against the next ones.
    void levelDone(const Search::Statistics &s) { spent_ += s.fail; }
    bool gaveUp() const { return gaveUp_; }

private:
    unsigned long floor_;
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
    const unsigned long floor = fewestFailFloor(variables);
    {
        // Held by failures, not by the time limit, as the deepening is: which state bounds the
        // answer does not depend on the machine's speed.
        FailStop firstStop(floor);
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
        DeepeningStop deepening(floor);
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

// The data that the branchings of one request's search read: it outlives every space searched.
struct RequestBranching {
    std::unique_ptr<Neighbourhood> neighbourhood;
    KeepOrder keepOrder;
    RepairModel repair;
};

// Posts the request on `ws` and searches the state that keeps the most tracks as they are: in
// creation order, each track kept first (`inOrder`: a request that repairs broken rules, whose
// answer often needs many changes), or else by the rules that keeping everything breaks. Returns
// the best state found (null when none: `stopped` then says whether a search gave up before
// knowing) and the value the requested element takes in `wanted`.
std::unique_ptr<OSpace> searchRequest(ZarkWorkSpace &ws, KElement *requested, bool inOrder,
                                      RequestBranching &branching, RequestClock &clock,
                                      bool &stopped, int &wanted)
{
    OSpace &root = *ws.root;
    ws.statusIndicators = inOrder;
    wanted = postRequest(ws, requested);
    KeepOrder &keepOrder = branching.keepOrder;
    RepairModel &repair = branching.repair;
    bool repairs = false;
    if (ws.indicators.size() > 0 && inOrder) {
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
        branching.neighbourhood = std::make_unique<Neighbourhood>(ws);
        TouchedBrancher::post(root, branching.neighbourhood.get());
    }
    // Every status is decided, whatever the indicators leave open (the order above ends so).
    if (!repairs)
        branch(root, root.statusVars, BOOL_VAR_NONE(), BOOL_VAL_MIN());
    stopped = false;
    return repairs ? fewestChangesInOrder(root, repair, clock, &stopped)
                   : fewestChanges(ws, clock, &stopped);
}

// `noneBroken`: the caller knows that the current statuses break no rule, so only the requested
// element's component can need a change and the rest of the project is not looked at.
GSList *solveStatus(KFile *file, KElement *requested, bool noneBroken)
{
    RequestClock clock(k_getStatusSolverTimeLimit());
    // Declared before the work spaces: their spaces' branchings read them.
    RequestBranching branching, inOrderBranching;
    auto workSpace = [&]() {
        return noneBroken ? std::make_unique<ZarkWorkSpace>(file, componentOf(file, requested))
                          : std::make_unique<ZarkWorkSpace>(file, activeElements(file, requested));
    };
    std::unique_ptr<ZarkWorkSpace> ws = workSpace();
    // A request that also repairs rules broken before it (the first of a session, from
    // everything stopped) often needs many changes: the search in creation order answers it.
    const bool repairs = breaksRule(*ws);
    bool stopped = false;
    int wanted = 0;
    std::unique_ptr<OSpace> best = searchRequest(*ws, requested, repairs, branching, clock, stopped,
                                                 wanted);
    if (stopped)
        limitHits.fetch_add(1);
    if (!best && stopped && !repairs && !cancelled()) {
        // The first search by broken rules gave up at its floor of failures: the search in
        // creation order finds a greedy repair within a floor of its own, an answer that keeps
        // what it can.
        ws = workSpace();
        best = searchRequest(*ws, requested, true, inOrderBranching, clock, stopped, wanted);
    }
    if (!best && stopped && !cancelled())
        best.reset(firstSolution(file, ws->order, requested, clock));
    if (cancelled() || !best)
        return nullptr;
    BoolVar s = best->statusVars[ws->varOf[static_cast<size_t>(requested->id)]];
    if (!s.assigned() || s.val() != wanted)
        return nullptr;
    return applyStatuses(*ws, *best, requested);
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

unsigned long k_statusSolverSteps(void)
{
    return t_steps;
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
