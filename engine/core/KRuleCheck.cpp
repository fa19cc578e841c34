// The rule check: whether some state meeting every rule lets each grouped track play, on one model
// per component of the rule graph, the components' verdicts and the states found kept for the
// checks after it.
#include "KRuleCheck.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "KLearningSearch.h"
#include "KProjectLock.h"
#include "KSolver.h"
#include "KSolverModel.h"

using namespace Gecode;
using namespace ksolver;

namespace {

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
    // Its propagations are steps of work the clock counts.
    unsigned long counted = learning.steps();
    const L::Result result = learning.solve(
        assumed,
        [&]() {
            clock.spent(learning.steps() - counted);
            counted = learning.steps();
            return clock.pastSafety() || cancelled();
        },
        tryFirst);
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

// The first state of a depth-first search of `space` (branchings posted; made for this search
// alone, which takes it instead of a copy) through at most `fails` failures on `clock`, a copy
// every `distance` commits (adaptive: `adaptive`), at most PATH_COPIES along its path; `stopped`
// says whether it gave up before knowing.
std::unique_ptr<OSpace> firstOf(std::unique_ptr<OSpace> space, unsigned long fails,
                                RequestClock &clock, unsigned int distance, unsigned int adaptive,
                                bool &stopped)
{
    FailStop stop(fails, clock);
    Search::Options options = searchOptions(&stop);
    boundCopies(options, space->statusVars.size(), distance, adaptive);
    options.clone = false;
    DFS<OSpace> search(space.release(), options);
    std::unique_ptr<OSpace> state(search.next());
    stopped = search.stopped();
    return state;
}

// What a search of the playable tracks learnt besides them.
struct PlayableFlags {
    bool gaveUp = false;        // a track was left silent because a search stopped before knowing
    bool cutShort = false;      // the searches ended once some track played and another did not
    bool unsatisfiable = false; // no state meets the rules: no track plays
};

// A rule check's setting for its searches: one clock shared by all of them, the states the
// checks before it found, and whether the searches may end once some asked track is known to
// play and another not (enough to know that some but not all of them play).
struct CheckSetting {
    RequestClock &clock;
    LastStates &last;
    bool cutShort;
};

// The tracks that some state meeting every rule lets play, asked for `asked`, on one model of the
// whole project or of one component (`ws`, every rule posted, nothing requested). Every asked
// track that plays in a state found is answered by it. For each track not yet known to play, a
// greedy search for a state where it plays tries to play every other unanswered track too, so a
// few states answer most tracks.
//
// Without a check's setting (one model of the whole project, the reference that comparisons
// trust), each track's searches have a clock of their own, as a request does: when the greedy
// search gives up without proving that no state exists, a second one tries again the most
// constrained status first, and then a complete search answers the track.
//
// A rule check's searches share its clock: together they stop at one safety limit, and the tracks
// left then are not known to play (`gaveUp`); a clock per search would let a check of many tracks
// whose searches each reach the limit run for that limit once per track. The states the last
// check kept are tried first. Once a greedy search has failed (the rules are hard to meet), a
// first look finds whether any state meets the rules at all and a track that propagation alone
// keeps silent, and ranks the others: the tracks the last check proved silent first, then those
// whose playing leaves the fewest statuses open, whose searches, short, prove soonest that one
// cannot play. Each later track gets one search of the learning search (KLearningSearch, one for
// the whole check), greedy for its first failures, then complete, deciding with the values of a
// kept state that let it play where one is left: what one proof learns shortens every later one.
class PlayableSearch {
public:
    PlayableSearch(ZarkWorkSpace &ws, const std::vector<KElement *> &asked, PlayableFlags &flags,
                   CheckSetting *check)
        : ws_(ws), asked_(asked), flags_(flags), check_(check),
          last_(check ? &check->last : nullptr), playable_(ws.varOf.size(), 0),
          phase_(std::make_shared<std::vector<char>>(ws.order.size(), 0)), order_(asked)
    {
    }

    // A flag per element id: some state lets it play.
    std::vector<char> run();

private:
    int indexOf(const KElement *track) const { return ws_.varOf[static_cast<size_t>(track->id)]; }
    BoolVar statusOf(OSpace &space, const KElement *track) const
    {
        return space.statusVars[indexOf(track)];
    }
    bool answered(const KElement *track) const
    {
        return playable_[static_cast<size_t>(track->id)] != 0;
    }
    std::unique_ptr<OSpace> withPlaying(const KElement *track) const;
    // The clock of the searches for one track: the check's, or one of their own.
    RequestClock &clockForTrack();

    // The last state found on the checks before, as the first values of the searches.
    void startFromLastState();
    // Answers the tracks of `state`, and keeps it for the next check when it answered one.
    void mark(const OSpace &state);
    // The last state found, for the next check's searches.
    void remember();
    // The states the last check kept: each that still meets every rule answers its playing tracks;
    // those that no longer do are set aside for the searches of the tracks they let play.
    void tryKeptStates();
    std::shared_ptr<std::vector<char>> takeNearState(const KElement *track);
    bool silentBefore(const KElement *track) const;
    void provenSilent(const KElement *track);

    // The search stages for one track, each null when it found no state (`stopped`: it gave up
    // before knowing).
    std::unique_ptr<OSpace> greedy(KElement *track, RequestClock &clock, bool &stopped);
    std::unique_ptr<OSpace> mostConstrainedFirst(KElement *track, RequestClock &clock,
                                                 bool &stopped);
    std::unique_ptr<OSpace> complete(KElement *track, RequestClock &clock, bool &stopped);
    std::unique_ptr<OSpace> learned(KElement *track, bool &stopped);
    KLearningSearch &learning();
    // The first look of a check, over the tracks from order_[from]; false when the root fails
    // meanwhile (no state meets the rules).
    bool look(size_t from);

    ZarkWorkSpace &ws_;
    const std::vector<KElement *> &asked_;
    PlayableFlags &flags_;
    CheckSetting *check_;
    LastStates *last_;
    std::optional<RequestClock> ownClock_;
    std::vector<char> playable_;
    // The value each search tries first per status variable (ws.order's element of the same
    // index): the last state found, on this check or, before it finds one, on the last (silent
    // where none is known).
    std::shared_ptr<std::vector<char>> phase_;
    // The column of each element of ws.order in the states kept.
    std::vector<int> column_;
    // The kept states that no longer meet the rules, a status per status variable.
    std::vector<std::shared_ptr<std::vector<char>>> nearStates_;
    std::unique_ptr<KLearningSearch> learning_;
    // The tracks in the order they are answered: creation order, until a look reorders the rest.
    std::vector<KElement *> order_;
    bool anyPlays_ = false, anySilent_ = false, looked_ = false, found_ = false;
};

std::unique_ptr<OSpace> PlayableSearch::withPlaying(const KElement *track) const
{
    OSpace *space = static_cast<OSpace *>(ws_.root->clone());
    rel(*space, space->statusVars[indexOf(track)], IRT_EQ, 1);
    return std::unique_ptr<OSpace>(space);
}

RequestClock &PlayableSearch::clockForTrack()
{
    if (check_)
        return check_->clock;
    ownClock_.emplace(k_getStatusSolverTimeLimit());
    return *ownClock_;
}

void PlayableSearch::startFromLastState()
{
    if (!last_)
        return;
    column_.resize(ws_.order.size());
    for (size_t i = 0; i < column_.size(); ++i) {
        column_[i] = last_->columnOf(ws_.order[i]->name);
        const char known = last_->latest[static_cast<size_t>(column_[i])];
        if (known != LastStates::UNKNOWN)
            (*phase_)[i] = known;
    }
}

void PlayableSearch::mark(const OSpace &state)
{
    found_ = true;
    for (size_t i = 0; i < ws_.order.size(); ++i) {
        BoolVar s = state.statusVars[static_cast<int>(i)];
        if (s.assigned())
            (*phase_)[i] = static_cast<char>(s.val());
    }
    bool answers = false;
    for (KElement *track : asked_) {
        BoolVar s = state.statusVars[indexOf(track)];
        if (s.assigned() && s.val() == 1) {
            answers = answers || !answered(track);
            playable_[static_cast<size_t>(track->id)] = 1;
            anyPlays_ = true;
        }
    }
    // Kept for the next check when it answered a track: the states kept then answer every track
    // that the states found here did.
    if (last_ && answers && ws_.order.size() >= KEPT_STATE_MIN_ELEMENTS &&
        last_->found.size() < KEPT_STATES) {
        std::vector<char> kept(last_->column.size(), LastStates::UNKNOWN);
        for (size_t i = 0; i < ws_.order.size(); ++i)
            kept[static_cast<size_t>(column_[i])] = (*phase_)[i];
        last_->found.push_back(std::move(kept));
    }
}

void PlayableSearch::remember()
{
    if (last_ && found_)
        for (size_t i = 0; i < ws_.order.size(); ++i)
            last_->latest[static_cast<size_t>(column_[i])] = (*phase_)[i];
}

// A state is tried when it has a status for all but a few of the elements (new ones, whose
// statuses a short search finds), and only while it may answer a track.
void PlayableSearch::tryKeptStates()
{
    if (!last_)
        return;
    for (const std::vector<char> &state : last_->kept) {
        if (cancelled() ||
            std::all_of(asked_.begin(), asked_.end(), [&](KElement *e) { return answered(e); }))
            break;
        size_t unknown = 0;
        for (int c : column_)
            unknown += static_cast<size_t>(c) >= state.size() ||
                       state[static_cast<size_t>(c)] == LastStates::UNKNOWN;
        bool answersMore = false;
        for (KElement *track : asked_) {
            const size_t c = static_cast<size_t>(column_[static_cast<size_t>(indexOf(track))]);
            answersMore = answersMore || (c < state.size() && state[c] == 1 && !answered(track));
        }
        if (unknown > KEPT_STATE_NEW_ELEMENTS || !answersMore)
            continue;
        if (check_->clock.pastSafety())
            break;
        // Silent where the state has no status.
        auto value = std::make_shared<std::vector<char>>(ws_.order.size(), 0);
        std::unique_ptr<OSpace> space(static_cast<OSpace *>(ws_.root->clone()));
        for (size_t i = 0; i < column_.size(); ++i) {
            const size_t c = static_cast<size_t>(column_[i]);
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
            FailStop stop(KEPT_STATE_FAIL_LIMIT, check_->clock);
            Search::Options options = searchOptions(&stop);
            options.clone = false;
            DFS<OSpace> completing(space.release(), options);
            if (std::unique_ptr<OSpace> completed{completing.next()}) {
                mark(*completed);
                continue;
            }
        }
        nearStates_.push_back(std::move(value));
    }
}

// The first of the kept states set aside that let `track` play, taken out of them (each serves
// one search), or null.
std::shared_ptr<std::vector<char>> PlayableSearch::takeNearState(const KElement *track)
{
    std::shared_ptr<std::vector<char>> value;
    auto near = std::find_if(nearStates_.begin(), nearStates_.end(), [&](const auto &state) {
        return (*state)[static_cast<size_t>(indexOf(track))] == 1;
    });
    if (near != nearStates_.end()) {
        value = std::move(*near);
        nearStates_.erase(near);
    }
    return value;
}

// Whether the last check found no state where `track` plays. An edit seldom lets such a track
// play again: its search, a proof, comes first, and a check that needs only to know that some
// track cannot play ends after it, without searching states for the others.
bool PlayableSearch::silentBefore(const KElement *track) const
{
    if (!last_)
        return false;
    const size_t c = static_cast<size_t>(column_[static_cast<size_t>(indexOf(track))]);
    return c < last_->silentBefore.size() && last_->silentBefore[c] != 0;
}

void PlayableSearch::provenSilent(const KElement *track)
{
    if (!last_)
        return;
    const size_t c = static_cast<size_t>(column_[static_cast<size_t>(indexOf(track))]);
    if (last_->silentNow.size() <= c)
        last_->silentNow.resize(c + 1, 0);
    last_->silentNow[c] = 1;
}

// A search for a state where `track` plays that tries every other unanswered track playing
// first, then every status silent, through at most GREEDY_FAIL_LIMIT failures.
std::unique_ptr<OSpace> PlayableSearch::greedy(KElement *track, RequestClock &clock, bool &stopped)
{
    std::unique_ptr<OSpace> space = withPlaying(track);
    BoolVarArgs unanswered;
    for (KElement *other : asked_)
        if (!answered(other) && other != track)
            unanswered << space->statusVars[indexOf(other)];
    if (unanswered.size() > 0)
        branch(*space, unanswered, BOOL_VAR_NONE(), BOOL_VAL_MAX());
    branch(*space, space->statusVars, BOOL_VAR_NONE(), BOOL_VAL_MIN());
    // The greedy search goes as deep as there are tracks and seldom fails: a copy of the whole
    // space every few levels would make it cost a step per track per track. Fewer copies only
    // change how far a failure recomputes, never which state is found.
    return firstOf(std::move(space), GREEDY_FAIL_LIMIT, clock, 2048, 2048, stopped);
}

// A second greedy search, the most constrained status first: the unanswered tracks tried
// playing, the others as in the last state found. Where the first one, in creation order, met
// failures, this one seldom does, and its state answers many tracks at once instead of the few
// that a complete search's would. At most COVER_FAIL_LIMIT failures.
std::unique_ptr<OSpace> PlayableSearch::mostConstrainedFirst(KElement *track, RequestClock &clock,
                                                             bool &stopped)
{
    auto cover = std::make_shared<std::vector<char>>(*phase_);
    for (KElement *other : asked_)
        if (!answered(other))
            (*cover)[static_cast<size_t>(indexOf(other))] = 1;
    std::unique_ptr<OSpace> space = withPlaying(track);
    branchMostConstrainedFirst(*space, cover);
    return firstOf(std::move(space), COVER_FAIL_LIMIT, clock, CHECK_COPY_DISTANCE,
                   CHECK_ADAPTIVE_DISTANCE, stopped);
}

// The complete search without learning: a state where `track` plays, or a proof that none
// exists; null also when it stopped at the safety limit (`stopped` then says so).
std::unique_ptr<OSpace> PlayableSearch::complete(KElement *track, RequestClock &clock,
                                                 bool &stopped)
{
    return std::unique_ptr<OSpace>(
        anyState(*withPlaying(track).release(), clock, &stopped, 0, true, true, phase_, true));
}

KLearningSearch &PlayableSearch::learning()
{
    if (!learning_)
        learning_ = learningModel(ws_);
    giveFacts(*ws_.root, *learning_);
    return *learning_;
}

// The learning search for a state where `track` plays (any state, without one), which tries the
// other unanswered tracks playing first: its state answers as many of them as a greedy search's
// would, and its proofs learn for the next. A state the last check kept that let the track play,
// and no longer meets the rules, gives the values the search decides with: it mends that state,
// which answered other tracks too, where it would otherwise look for a new one.
std::unique_ptr<OSpace> PlayableSearch::learned(KElement *track, bool &stopped)
{
    std::vector<int> others;
    std::shared_ptr<std::vector<char>> values = phase_;
    if (track) {
        for (KElement *other : asked_)
            if (!answered(other) && other != track)
                others.push_back(KLearningSearch::playing(indexOf(other)));
        if (std::shared_ptr<std::vector<char>> near = takeNearState(track))
            values = std::move(near);
    }
    return learnedState(ws_, learning(), track, clockForTrack(), stopped, *values, others);
}

bool PlayableSearch::look(size_t from)
{
    looked_ = true;
    // Rules that no state meets decide the check at once, whatever the tracks: one search proves
    // it, instead of one search per track that each prove it again. A state found already (one
    // the last check kept) shows that some state meets them.
    if (!found_) {
        bool stopped = true;
        std::unique_ptr<OSpace> state = learned(nullptr, stopped);
        if (!state && !stopped) {
            flags_.unsatisfiable = true;
            return false;
        }
        if (state)
            mark(*state);
    }
    // A track that the rules' propagation alone (with what the learning search's proofs learnt)
    // keeps silent once it plays is found without a search: the first such one is all that a
    // count cut short needs. Each unanswered track that plays there is ranked by the statuses its
    // playing leaves open.
    std::vector<int> openLeft(ws_.varOf.size(), INT_MAX);
    KLearningSearch &probe = learning();
    RequestClock &clock = check_->clock;
    unsigned long counted = probe.steps();
    for (size_t i = from; i < order_.size(); ++i) {
        KElement *track = order_[i];
        if (answered(track))
            continue;
        // A track at a time: on a large component the look at every track outlasts the check's
        // limit, whose track loop then gives up on the tracks left.
        clock.spent(probe.steps() - counted);
        counted = probe.steps();
        if (clock.pastSafety())
            break;
        BoolVar status = statusOf(*ws_.root, track);
        if (status.zero()) {
            anySilent_ = true;
            break;
        }
        const int left = probe.openAfter(KLearningSearch::playing(indexOf(track)));
        if (left < 0) {
            rel(*ws_.root, status, IRT_EQ, 0);
            provenSilent(track);
            anySilent_ = true;
            break;
        }
        openLeft[static_cast<size_t>(track->id)] = left;
    }
    std::stable_sort(order_.begin() + static_cast<long>(from), order_.end(),
                     [&](const KElement *a, const KElement *b) {
                         const bool aSilent = silentBefore(a), bSilent = silentBefore(b);
                         if (aSilent != bSilent)
                             return aSilent;
                         return openLeft[static_cast<size_t>(a->id)] <
                                openLeft[static_cast<size_t>(b->id)];
                     });
    return ws_.root->status() != SS_FAILED;
}

std::vector<char> PlayableSearch::run()
{
    if (ws_.root->status() == SS_FAILED)
        return playable_;
    startFromLastState();
    tryKeptStates();
    for (size_t next = 0; next < order_.size(); ++next) {
        KElement *track = order_[next];
        if (check_ && check_->cutShort && anyPlays_ && anySilent_) {
            flags_.cutShort = true;
            break;
        }
        if (answered(track) || cancelled())
            continue;
        // The check's time is spent: the tracks left are not known to play.
        if (check_ && check_->clock.pastSafety()) {
            anySilent_ = true;
            flags_.gaveUp = true;
            break;
        }
        // The rules alone (with the tracks found silent in every state so far) keep it silent.
        if (statusOf(*ws_.root, track).zero()) {
            anySilent_ = true;
            continue;
        }
        std::unique_ptr<OSpace> state;
        bool stopped = true;
        if (check_ && looked_) {
            state = learned(track, stopped);
        } else {
            RequestClock &clock = clockForTrack();
            state = greedy(track, clock, stopped);
            if (!state && stopped && !cancelled()) {
                if (check_) {
                    if (!look(next)) {
                        remember();
                        return std::vector<char>(ws_.varOf.size(), 0);
                    }
                    // The look may have answered every track it needs, or put another track
                    // first: this place is taken again (the loop's increment undoes the
                    // decrement, also from 0).
                    --next;
                    continue;
                }
                state = mostConstrainedFirst(track, clock, stopped);
                if (!state && stopped && !cancelled())
                    state = complete(track, clock, stopped);
            }
        }
        if (!state) {
            const bool proven = !stopped;
            anySilent_ = true;
            flags_.gaveUp = flags_.gaveUp || !proven;
            // No state lets it play: the root says so, which every later search propagates, so
            // the tracks that would need it are found silent without a search of their own.
            if (proven) {
                provenSilent(track);
                rel(*ws_.root, statusOf(*ws_.root, track), IRT_EQ, 0);
                if (ws_.root->status() == SS_FAILED)
                    break;
            }
            continue;
        }
        mark(*state);
    }
    remember();
    return playable_;
}

std::vector<char> playableTracks(ZarkWorkSpace &ws, const std::vector<KElement *> &asked,
                                 PlayableFlags &flags, CheckSetting *check = nullptr)
{
    return PlayableSearch(ws, asked, flags, check).run();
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
    PlayableFlags flags;
    const std::vector<char> playable = playableTracks(ws, asked, flags);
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
    PlayableFlags flags;
    CheckSetting check{clock, t_lastStates, !exact};
    const std::vector<char> playable = playableTracks(ws, asked, flags, &check);
    if (flags.unsatisfiable) {
        verdict.satisfiable = false;
        return verdict;
    }
    verdict.exact = !flags.cutShort;
    // A verdict that a time limit decided is not kept: a later check may have more time.
    verdict.keep = !flags.gaveUp && !cancelled();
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
int countPlayableTracks(KFile *file, bool orphans, bool exact, RequestClock &clock, bool &undecided)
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
    bool satisfiable = true, timeUp = false;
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
            // Once the check's time is spent, no component is searched (its tracks are not known
            // to play) and the clock is not asked again.
            timeUp = timeUp || (!known && clock.pastSafety());
            if (!known && timeUp) {
                verdict.keep = false;
            } else if (!known) {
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

} // namespace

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
    // One safety limit for the whole check, from its start: every search of every component runs
    // on this clock.
    RequestClock clock(k_getStatusSolverTimeLimit());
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
            data.counter = countPlayableTracks(asked, orphans, expected != askedTracks, clock,
                                               undecided);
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
