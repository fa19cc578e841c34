// The play-status solver on the requests a person makes: the first switch of a session, from
// everything stopped (so that every rule with a minimum is broken at once), and the later switches
// from a state that breaks no rule, counted apart. Five shapes of rules at 128 and 256 elements;
// each request is answered by this solver and by earlier ones (each built from its own commit in
// this program: the previous solver, TOVRA_BENCH_PREVIOUS_SOLVER, and those of
// TOVRA_BENCH_EARLIER_SOLVERS), in turn, each on its own copy of the project at the default time
// limit. Counters of the previous solver are named "*_prev_*", those of the others by their
// commit; a table at the end gives every solver's changes above the fewest per shape and size.
//
// Per solver and kind of request: median and p99 time, the share of requests that reached the time
// limit, and the changes above the best known answer in total, with the worst single answer. The
// best known answer is one that a search proved (it ended before its limit) or else the fewest
// changes of every answer seen, a long run of this solver included.
//
// BM_LargeGameRuleCheck and BM_LargeGameRuleCheckAfterEdits: the rule check after a structural
// edit on a large game's project, fresh and after a walk of rule edits, beside the previous one.
//
// A large game's shape (GameProject.h) at 500 to 5,000 elements with 100 and 200 rules, and at 500
// to 10,000 elements with 400 rules, is asked the same way, with the CPU time of each answer beside
// its wall time and the memory it took at its peak (resident memory above what the process held
// before the request).
//
// The fewest changes of a request are proven by z3's optimiser on the solver's own model
// (Z3Fewest.h): *_above_fewest is the changes above them in total, *_worst_fewest the worst single
// answer, *_fewest_known the requests z3 proved. BM_FewestCrossCheck checks z3's figure against an
// enumeration of every state (and this solver's proven answers) on small projects of each shape.
//
// BM_DenseRuleCheck: the rule check on dense projects where one component holds nearly every
// track, fresh and after each of 40 structural edits (edit_check_*: those after an edit alone).
// Every tenth check is compared with one model of the whole project, which takes minutes on the
// tight 1,000/400 row at some seeds: --compare_every=K compares every K-th check (0: none).
// --z3_check=1 also answers every check with z3's own search (Z3Fewest.h, playableAnswer), in
// turn with ours, and reports its CPU time (check_z3_*) and the answers that differ from ours;
// --z3_check=2 does so with z3 learning count constraints (cutting planes) instead of clauses.
//
// Beside a CPU hog: every row that reports CPU also answers each request once more, or runs its
// checks once more, with --hogs=H processes spinning on the same core, both pinned there (H 1 by
// default, 0: none). A request's hog answer is asked on a copy of the state its idle answer was
// asked in, right after it; a row's checks are run again in the same order. Counters *_hog_*:
// the answers that differ from the idle run's, those that ended past their safety limit (1 s, or
// four time limits when longer) and the furthest past it, the changes above the fewest (z3) of
// the requests answered past it, the answers 10 or more above the fewest where the idle answer
// was the fewest, and time, CPU and peak memory per request or check.
//
// Usage: bench_status_requests [--seeds=N] [--game_seeds=G] [--reference_ms=M] [--seed_base=B]
//   [--fewest=F] [--limit_ms=L] [--earlier=C,...] [--hogs=H] [Google Benchmark flags]: N projects per shape
//   and size (default 8; 40 for the full comparison), G per large game's size (default 4; 20 for the full comparison), M the long
//   run's limit (default 1000), B added to every project's seed (default 0): seeds never tuned on,
//   F the requests z3's optimum is proven for (0 none, 1 the first of each project: the default,
//   2 every one), L the time limit of every request (default: the solver's own), for a slower or
//   a faster machine, C the commits of the earlier solvers that answer too (default: every one
//   built).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <functional>
#include <map>
#include <numeric>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KSolver.h"
#include "../tests/engine/GameProject.h"
#include "../tests/engine/SolverChecker.h"
#include "ComparedSolvers.h"
#include "CpuHog.h"
#include "Z3Fewest.h"

// The previous solver's rule check, built beside this one under prefixed names.
int previous_checkConstraintsWF(KFile *file, GHFunc test, int expected);
void previous_notOrphanCanPlay(gpointer name, gpointer elt, gpointer data);

namespace {

int seeds = 8;
int gameSeeds = 4;
unsigned long referenceMs = 1000;
unsigned seedBase = 0;
// BM_DenseRuleCheck compares every compareEvery-th check with one model of the whole project.
int compareEvery = 10;
// BM_DenseRuleCheck also asks z3's search every check, in turn with ours: --z3_check=1 with
// clauses learnt, 2 with count constraints learnt (cutting planes), 0 (the default) not at all.
int z3Check = 0;
// The time limit every solver answers the shapes' requests at (0: the default), standing for a
// slower machine below the default and a faster one above it.
unsigned long limitMs = 0;
// Which requests z3's optimum is computed for: 0 none, 1 the first of each project, 2 every one.
int fewestWith = 1;

// Later requests per project, after its first.
enum { LATER_REQUESTS = 16 };

using Rng = std::mt19937;

int draw(Rng &rng, int n)
{
    return static_cast<int>(rng() % static_cast<unsigned>(n));
}

std::string trackName(int i)
{
    return "T" + std::to_string(i);
}

// A project of `tracks` tracks and nothing else.
KFile *tracksOnly(int tracks)
{
    KFile *f = newZark("Bench", 2.0);
    for (int i = 0; i < tracks; ++i)
        addTrack(f, createTrack(0, nullptr, 44100), trackName(i).c_str());
    return f;
}

void rule(KFile *f, int kind, const std::string &name, void *data, bool hidden,
          const std::vector<std::string> &members)
{
    createElt(f, kind, name.c_str(), data);
    if (hidden)
        hideElt(f, name.c_str());
    for (const std::string &m : members)
        addSubElt(f, name.c_str(), m.c_str());
}

std::vector<std::string> randomTracks(Rng &rng, int tracks, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(trackName(draw(rng, tracks)));
    return out;
}

// Groups of groups, four levels deep: tracks in leaf groups of four (a third of them with a
// minimum of 1, a maximum of 1 to 3), four groups under each group above (a minimum of 0 or 1, a
// maximum of 2 to 4).
KFile *deepNesting(int n, Rng &rng)
{
    const int tracks = 3 * n / 4;
    KFile *f = tracksOnly(tracks);
    std::vector<std::string> level;
    for (int i = 0; i < tracks; ++i)
        level.push_back(trackName(i));
    int made = 0;
    while (level.size() > 1) {
        std::vector<std::string> up;
        for (size_t i = 0; i < level.size(); i += 4) {
            const std::string name = "N" + std::to_string(made++);
            const std::vector<std::string> members(
                level.begin() + static_cast<long>(i),
                level.begin() + static_cast<long>(std::min(level.size(), i + 4)));
            const bool leaf = made <= (tracks + 3) / 4;
            const int min = leaf ? draw(rng, 3) == 0 : draw(rng, 2);
            const int max = leaf ? 1 + draw(rng, 3) : 2 + draw(rng, 3);
            rule(f, KCONST_GROUP, name, createDataGrp(min, max), false, members);
            up.push_back(name);
        }
        level = up;
    }
    return f;
}

// Visible groups of `size` consecutive tracks (the last may be smaller), each letting `min` to
// `max` of them play.
void consecutiveGroups(KFile *f, int tracks, int size, int min, int max)
{
    for (int g = 0; g * size < tracks; ++g) {
        std::vector<std::string> members;
        for (int i = g * size; i < std::min(tracks, g * size + size); ++i)
            members.push_back(trackName(i));
        rule(f, KCONST_GROUP, "G" + std::to_string(g), createDataGrp(min, max), false, members);
    }
}

// Tracks in visible groups of three with a minimum of 1, under as many hidden exclusions of 2 to
// 4 random tracks (at most one plays).
KFile *denseExclusions(int n, Rng &rng)
{
    const int tracks = n / 2;
    KFile *f = tracksOnly(tracks);
    consecutiveGroups(f, tracks, 3, 1, 3);
    for (int r = 0; r < n / 3; ++r)
        rule(f, KCONST_ONE, "X" + std::to_string(r), createDataGrp(0, 1), true,
             randomTracks(rng, tracks, 2 + draw(rng, 3)));
    return f;
}

// Groups of 5 to 9 random tracks, each with a minimum of 0 to 2 and a maximum 1 to 3 above it.
KFile *overlappingMinMax(int n, Rng &rng)
{
    const int tracks = 3 * n / 4;
    KFile *f = tracksOnly(tracks);
    for (int g = 0; g < n / 4; ++g) {
        const int min = draw(rng, 3);
        rule(f, KCONST_GROUP, "G" + std::to_string(g), createDataGrp(min, min + 1 + draw(rng, 3)),
             false, randomTracks(rng, tracks, 5 + draw(rng, 5)));
    }
    return f;
}

// Chains of implications (each track of a chain implies the next) over groups of four tracks
// with a minimum of 1 and a maximum of 2.
KFile *implicationChains(int n, Rng &rng)
{
    const int tracks = n / 2;
    KFile *f = tracksOnly(tracks);
    consecutiveGroups(f, tracks, 4, 1, 2);
    std::vector<int> order(static_cast<size_t>(tracks));
    for (int i = 0; i < tracks; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    int made = 0;
    for (size_t start = 0; start + 1 < order.size(); start += 6) {
        for (size_t i = start; i + 1 < std::min(order.size(), start + 6); ++i) {
            const std::string implying = trackName(order[i]);
            rule(f, KCONST_IMPLY, "I" + std::to_string(made++),
                 const_cast<char *>(implying.c_str()), true, {trackName(order[i + 1])});
        }
    }
    return f;
}

// Visible groups with minimums and maximums, exclusions, implications and equivalences together.
KFile *mixed(int n, Rng &rng)
{
    const int tracks = n / 2;
    KFile *f = tracksOnly(tracks);
    for (int g = 0; g < n / 8; ++g) {
        const int min = draw(rng, 2);
        rule(f, KCONST_GROUP, "G" + std::to_string(g), createDataGrp(min, min + 1 + draw(rng, 2)),
             false, randomTracks(rng, tracks, 3 + draw(rng, 4)));
    }
    for (int r = 0; r < n / 8; ++r) {
        if (r % 2) {
            const std::string implying = trackName(draw(rng, tracks));
            rule(f, KCONST_IMPLY, "I" + std::to_string(r), const_cast<char *>(implying.c_str()),
                 true, randomTracks(rng, tracks, 1 + draw(rng, 2)));
        } else {
            rule(f, KCONST_ONE, "X" + std::to_string(r), createDataGrp(0, 1), true,
                 randomTracks(rng, tracks, 2 + draw(rng, 2)));
        }
    }
    for (int e = 0; e < n / 16; ++e)
        rule(f, KCONST_EQUIV, "Q" + std::to_string(e), nullptr, true, randomTracks(rng, tracks, 2));
    return f;
}

// CPU time of this thread, in milliseconds: what a request costs whatever else the machine runs.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentileOf(std::vector<double> &v, int p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(p) / 100)];
}

// Per figure of the large games (its name, then the rule count): CPU or memory by element count,
// for the growth exponents printed at the end.
std::map<std::pair<std::string, int>, std::map<int, double>> growth;

// The exponent of a power law through the figures of the three largest sizes (least squares on
// the logarithms): how a figure grows with the element count.
double growthExponent(const std::map<int, double> &bySize)
{
    std::vector<std::pair<double, double>> points;
    for (auto it = bySize.rbegin(); it != bySize.rend() && points.size() < 3; ++it)
        if (it->second > 0)
            points.emplace_back(std::log(it->first), std::log(it->second));
    if (points.size() < 3)
        return NAN;
    double mx = 0, my = 0;
    for (const auto &p : points) {
        mx += p.first / 3;
        my += p.second / 3;
    }
    double sxy = 0, sxx = 0;
    for (const auto &p : points) {
        sxy += (p.first - mx) * (p.second - my);
        sxx += (p.first - mx) * (p.first - mx);
    }
    return sxy / sxx;
}

void printGrowth()
{
    for (const auto &figure : growth) {
        if (figure.second.size() < 3)
            continue;
        std::printf("growth %-22s %3d rules: exponent %.2f over the three largest sizes (",
                    figure.first.first.c_str(), figure.first.second, growthExponent(figure.second));
        for (const auto &point : figure.second)
            std::printf(" %d:%.2f", point.first, point.second);
        std::printf(" )\n");
    }
}

// One solver's answers to one kind of request.
struct Figures {
    std::vector<double> ms, cpuMs, memMb;
    int proven = 0;
    int atLimit = 0;
    int refused = 0;
    int invalid = 0;
    long aboveBest = 0;
    int worstAbove = 0;
    // Against z3's proven optimum: changes above it in total, the worst, the requests it proved.
    long aboveFewest = 0;
    int worstAboveFewest = 0;
    int fewestKnown = 0;
    int tenAboveFewest = 0; // answers 10 or more above it
    void add(double time, double cpu, double mem, bool limit)
    {
        ms.push_back(time);
        cpuMs.push_back(cpu);
        memMb.push_back(mem);
        atLimit += limit;
    }
};

// One request answered by one solver on its project: changed tracks (-1 refused), time, limit,
// and the changed names in the order answered.
struct Answer {
    int changes = -1;
    double ms = 0, cpuMs = 0, memMb = 0;
    bool limit = false;
    std::string names;
};

struct Solver {
    GSList *(*request)(KFile *, const char *);
    void (*setLimit)(unsigned long);
    long (*limitHits)(void);
};

const Solver current{checkStatus, k_setStatusSolverTimeLimit, k_statusSolverLimitHits};

// The earlier solvers that answer the requests too, the previous first: every one built beside
// this one, or those that --earlier names.
std::vector<comparedsolvers::Entry> earlier;

Solver solverOf(const comparedsolvers::Entry &e)
{
    return {e.ask, e.limit, e.hits};
}

Answer ask(const Solver &solver, KFile *f, const std::string &name, unsigned long limitMs,
           Figures *invalidCount)
{
    solver.setLimit(limitMs);
    const long before = solver.limitHits();
    const long heldKb = cpuhog::startMemoryKb();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    GSList *changed = solver.request(f, name.c_str());
    Answer a;
    a.cpuMs = threadCpuMs() - cpuStart;
    a.memMb = cpuhog::peakAboveMb(heldKb);
    a.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    a.limit = solver.limitHits() != before;
    solver.setLimit(0);
    if (!changed)
        return a;
    a.changes = 0;
    for (GSList *l = changed; l; l = l->next) {
        a.changes += isATrack(f, static_cast<const char *>(l->data)) == 1;
        a.names += static_cast<const char *>(l->data);
        a.names += '\n';
    }
    g_slist_free(changed);
    if (invalidCount && !solvercheck::statusViolations(f).empty())
        ++invalidCount->invalid;
    return a;
}

// The CPU hogs beside the hog runs (null when none), started by main.
int hogCount = 1;
cpuhog::Hogs *hogs = nullptr;

// The safety limit of this solver's requests at the time limit they are asked at, and of a rule
// check.
double safetyMs()
{
    return std::max(1000.0, 4.0 * (limitMs ? limitMs : k_getStatusSolverTimeLimit()));
}

// Answers beside the hogs against the idle ones: the same request asked on a copy of the same
// state, or the same check in the same order; and the answers past their safety limit in either.
struct HogFigures {
    std::vector<double> ms, cpuMs, memMb;
    std::vector<int> idleAnswers; // a check's, for its run beside the hogs
    size_t nextIdle = 0;
    int differ = 0;
    int idlePast = 0, hogPast = 0;
    double idleMostPastMs = 0, hogMostPastMs = 0;
    // Of the requests answered past the limit beside the hogs: their changes above the fewest
    // (z3), and how many z3 proved.
    long pastAboveFewest = 0;
    int pastFewestKnown = 0;
    int tenAboveWhereIdleFewest = 0;

    void idle(double wallMs)
    {
        if (wallMs > safetyMs()) {
            ++idlePast;
            idleMostPastMs = std::max(idleMostPastMs, wallMs - safetyMs());
        }
    }
    void hog(double wallMs, double cpu, double mem, bool differs)
    {
        ms.push_back(wallMs);
        cpuMs.push_back(cpu);
        memMb.push_back(mem);
        differ += differs;
        if (wallMs > safetyMs()) {
            ++hogPast;
            hogMostPastMs = std::max(hogMostPastMs, wallMs - safetyMs());
        }
    }
    void put(benchmark::State &state, const std::string &p)
    {
        if (ms.empty())
            return;
        state.counters[p + "_differ"] = differ;
        state.counters[p + "_past_limit"] = hogPast;
        state.counters[p + "_most_past_ms"] = hogMostPastMs;
        state.counters[p + "_idle_past_limit"] = idlePast;
        state.counters[p + "_idle_most_past_ms"] = idleMostPastMs;
        state.counters[p + "_p50_ms"] = percentileOf(ms, 50);
        state.counters[p + "_max_ms"] = percentileOf(ms, 100);
        state.counters[p + "_cpu_p50_ms"] = percentileOf(cpuMs, 50);
        state.counters[p + "_cpu_max_ms"] = percentileOf(cpuMs, 100);
        state.counters[p + "_mem_max_mb"] = percentileOf(memMb, 100);
        if (pastFewestKnown > 0)
            state.counters[p + "_past_above_fewest"] = static_cast<double>(pastAboveFewest);
        state.counters[p + "_10_above_where_idle_fewest"] = tenAboveWhereIdleFewest;
    }
};

// Both solvers' answers to the same request, each on its own copy of the session (the first
// request finds both copies stopped alike; later ones find each where its own answers left it),
// and this solver's beside the hogs.
struct Side {
    Figures first, later;
    HogFigures firstHog, laterHog;
};

// Per benchmark and solver ("this" or an earlier solver's commit): its figures, for the table of
// changes above the fewest printed at the end.
struct SummaryRow {
    std::string benchmark, solver;
    Figures first, later;
};
std::vector<SummaryRow> summary;

void printSummary()
{
    if (summary.empty())
        return;
    std::printf("\nChanges above the fewest proven (first requests; later ones with --fewest=2), "
                "per solver:\n");
    std::printf("%-26s %-8s %11s %6s %5s %5s %7s %11s %6s %5s %5s\n", "benchmark", "solver",
                "first_above", "worst", "10+", "known", "limit%", "later_above", "worst", "10+",
                "known");
    for (const SummaryRow &row : summary) {
        const double limitPct = row.first.ms.empty()
                                    ? 0
                                    : 100.0 * row.first.atLimit
                                          / static_cast<double>(row.first.ms.size());
        std::printf("%-26s %-8s %11ld %6d %5d %5d %7.0f %11ld %6d %5d %5d\n", row.benchmark.c_str(),
                    row.solver.c_str(), row.first.aboveFewest, row.first.worstAboveFewest,
                    row.first.tenAboveFewest, row.first.fewestKnown, limitPct,
                    row.later.aboveFewest, row.later.worstAboveFewest, row.later.tenAboveFewest,
                    row.later.fewestKnown);
    }
}

// The best known answer for a request on `before` (a copy of the state it was asked in), given
// the answers made there: a search that ended before its limit proved its answer; otherwise the
// fewest changes seen, a long run of this solver included.
int bestKnown(KFile *before, const std::string &name, std::vector<Answer> answers, bool *proven)
{
    *proven = false;
    for (const Answer &a : answers)
        if (a.changes >= 0 && !a.limit) {
            *proven = true;
            return a.changes;
        }
    if (before)
        answers.push_back(ask(current, before, name, referenceMs, nullptr));
    int best = -1;
    for (const Answer &a : answers)
        if (a.changes >= 0 && (best < 0 || a.changes < best))
            best = a.changes;
    return best;
}

void score(Figures &f, const Answer &a, int best, bool proven)
{
    f.add(a.ms, a.cpuMs, a.memMb, a.limit);
    f.proven += proven;
    f.refused += a.changes < 0;
    if (a.changes < 0 || best < 0)
        return;
    f.aboveBest += a.changes - best;
    f.worstAbove = std::max(f.worstAbove, a.changes - best);
}

// z3's optimum for the request on `before`, the state it was asked in; -1 when not proven.
int fewestOf(KFile *before, const std::string &name)
{
    bool optimal = false;
    const int fewest = z3fewest::fewestChanges(before, name, 60000, &optimal);
    return optimal ? fewest : -1; // also -1 when no state exists: nothing to score
}

void scoreFewest(Figures &f, const Answer &a, int fewest)
{
    if (fewest < 0 || a.changes < 0)
        return;
    ++f.fewestKnown;
    f.aboveFewest += a.changes - fewest;
    f.worstAboveFewest = std::max(f.worstAboveFewest, a.changes - fewest);
    f.tenAboveFewest += a.changes - fewest >= 10;
}

// The request answered idle as `idle` on a copy of `before`, the state it was asked in, asked
// again on another copy beside the hogs; z3 proves the fewest changes of the answers that differ
// from the idle one or end past the safety limit.
void besideHogs(KFile *before, const std::string &name, const Answer &idle, HogFigures &figures)
{
    figures.idle(idle.ms);
    KFile *copy = KFile_clone(before);
    const Answer loaded = cpuhog::beside(
        *hogs, [&] { return ask(current, copy, name, limitMs, nullptr); });
    _freeZark(copy);
    const bool differs = loaded.names != idle.names;
    figures.hog(loaded.ms, loaded.cpuMs, loaded.memMb, differs);
    const bool past = loaded.ms > safetyMs();
    if (!past && !differs)
        return;
    const int fewest = fewestOf(before, name);
    if (fewest < 0 || loaded.changes < 0)
        return;
    if (past) {
        figures.pastAboveFewest += loaded.changes - fewest;
        ++figures.pastFewestKnown;
    }
    figures.tenAboveWhereIdleFewest += idle.changes == fewest && loaded.changes >= fewest + 10;
}

// The request answered by this solver on `ours` and by each earlier one on its own copy in
// `theirs` (the first request finds every copy stopped alike; later ones find each where its own
// answers left it), scored in `now` and `before` (one per earlier solver, the previous first).
void compare(KFile *ours, const std::vector<KFile *> &theirs, const std::string &name, Side &now,
             std::vector<Side> &before, bool first, int *worseByMoreThan2, int *worstVsPrevious)
{
    KFile *oursBefore = KFile_clone(ours);
    std::vector<KFile *> theirsBefore;
    for (KFile *f : theirs)
        theirsBefore.push_back(first ? nullptr : KFile_clone(f));
    const Answer a = ask(current, ours, name, limitMs, first ? &now.first : &now.later);
    if (hogs)
        besideHogs(oursBefore, name, a, first ? now.firstHog : now.laterHog);
    std::vector<Answer> b;
    for (size_t i = 0; i < earlier.size(); ++i)
        b.push_back(ask(solverOf(earlier[i]), theirs[i], name, limitMs,
                        first ? &before[i].first : &before[i].later));
    // z3's optimum first: the long run of bestKnown moves the copy it asks.
    if (first && fewestWith >= 1) {
        const int fewest = fewestOf(oursBefore, name); // every copy was stopped alike
        scoreFewest(now.first, a, fewest);
        for (size_t i = 0; i < b.size(); ++i)
            scoreFewest(before[i].first, b[i], fewest);
    } else if (!first && fewestWith >= 2) {
        scoreFewest(now.later, a, fewestOf(oursBefore, name));
        for (size_t i = 0; i < b.size(); ++i)
            scoreFewest(before[i].later, b[i], fewestOf(theirsBefore[i], name));
    }
    bool proven = false;
    if (first) {
        std::vector<Answer> all{a};
        all.insert(all.end(), b.begin(), b.end());
        const int best = bestKnown(oursBefore, name, all, &proven);
        score(now.first, a, best, proven);
        for (size_t i = 0; i < b.size(); ++i)
            score(before[i].first, b[i], best, proven);
        // Against the previous solver, when it answers.
        if (!b.empty() && earlier[0].rank == 0 && a.changes >= 0 && b[0].changes >= 0) {
            *worseByMoreThan2 += a.changes > b[0].changes + 2;
            *worstVsPrevious = std::max(*worstVsPrevious, a.changes - b[0].changes);
        }
    } else {
        const int bestOurs = bestKnown(oursBefore, name, {a}, &proven);
        score(now.later, a, bestOurs, proven);
        for (size_t i = 0; i < b.size(); ++i) {
            const int bestTheirs = bestKnown(theirsBefore[i], name, {b[i]}, &proven);
            score(before[i].later, b[i], bestTheirs, proven);
        }
    }
    _freeZark(oursBefore);
    for (KFile *copy : theirsBefore)
        if (copy)
            _freeZark(copy);
}

void putFigures(benchmark::State &state, const char *prefix, Figures &f)
{
    const std::string p = prefix;
    state.counters[p + "_p50_ms"] = percentileOf(f.ms, 50);
    state.counters[p + "_p99_ms"] = percentileOf(f.ms, 99);
    state.counters[p + "_cpu_p50_ms"] = percentileOf(f.cpuMs, 50);
    state.counters[p + "_cpu_p99_ms"] = percentileOf(f.cpuMs, 99);
    state.counters[p + "_cpu_max_ms"] = percentileOf(f.cpuMs, 100);
    state.counters[p + "_mem_p50_mb"] = percentileOf(f.memMb, 50);
    state.counters[p + "_mem_max_mb"] = percentileOf(f.memMb, 100);
    state.counters[p + "_proven"] = f.proven;
    state.counters[p + "_limit_pct"] = f.ms.empty()
                                           ? 0
                                           : 100.0 * f.atLimit / static_cast<double>(f.ms.size());
    state.counters[p + "_above_best"] = static_cast<double>(f.aboveBest);
    state.counters[p + "_worst"] = f.worstAbove;
    if (f.fewestKnown > 0) {
        state.counters[p + "_above_fewest"] = static_cast<double>(f.aboveFewest);
        state.counters[p + "_worst_fewest"] = f.worstAboveFewest;
        state.counters[p + "_fewest_known"] = f.fewestKnown;
        state.counters[p + "_10_above_fewest"] = f.tenAboveFewest;
    }
    state.counters[p + "_refused"] = f.refused;
    state.counters[p + "_invalid"] = f.invalid;
}

// `seeds` projects of one shape and size: the first request from everything stopped, then
// LATER_REQUESTS more, every one answered by both solvers.
void requests(benchmark::State &state, const char *shape,
              const std::function<KFile *(int, Rng &)> &make, int projects = seeds,
              int rulesOfGame = 0)
{
    const int n = static_cast<int>(state.range(0));
    Side now;
    std::vector<Side> before(earlier.size());
    int worseByMoreThan2 = 0, worstVsPrevious = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= projects; ++seed) {
            Rng rng(static_cast<unsigned>(seed * 7919 + n) + seedBase);
            KFile *ours = make(n, rng);
            std::vector<KFile *> theirs;
            for (size_t i = 0; i < earlier.size(); ++i)
                theirs.push_back(KFile_clone(ours));
            const int tracks = tracksNbr(ours);
            for (int r = 0; r <= LATER_REQUESTS; ++r) {
                const std::string name = trackName(draw(rng, tracks));
                compare(ours, theirs, name, now, before, r == 0, &worseByMoreThan2,
                        &worstVsPrevious);
            }
            _freeZark(ours);
            for (KFile *f : theirs)
                _freeZark(f);
        }
    }
    // The previous solver's figures are named "prev", the others' by their commit.
    std::vector<std::string> labels;
    for (size_t i = 0; i < earlier.size(); ++i)
        labels.push_back(earlier[i].rank == 0 ? std::string("prev") : earlier[i].label);
    putFigures(state, "first", now.first);
    putFigures(state, "later", now.later);
    now.firstHog.put(state, "first_hog");
    now.laterHog.put(state, "later_hog");
    for (size_t i = 0; i < earlier.size(); ++i) {
        putFigures(state, ("first_" + labels[i]).c_str(), before[i].first);
        putFigures(state, ("later_" + labels[i]).c_str(), before[i].later);
    }
    std::vector<std::pair<std::string, Side *>> sides{{"this", &now}};
    for (size_t i = 0; i < earlier.size(); ++i)
        sides.emplace_back(earlier[i].label, &before[i]);
    for (const auto &side : sides)
        summary.push_back({shape + ("/" + std::to_string(n))
                               + (rulesOfGame > 0 ? "/" + std::to_string(rulesOfGame) : ""),
                           side.first, side.second->first, side.second->later});
    if (rulesOfGame > 0) {
        for (size_t i = 0; i <= earlier.size(); ++i) {
            const std::string p = i == 0 ? std::string() : "_" + labels[i - 1];
            Side &side = i == 0 ? now : before[i - 1];
            growth[{"first" + p + "_cpu_p50_ms", rulesOfGame}][n] = percentileOf(side.first.cpuMs,
                                                                                 50);
            growth[{"later" + p + "_cpu_p50_ms", rulesOfGame}][n] = percentileOf(side.later.cpuMs,
                                                                                 50);
            growth[{"first" + p + "_mem_max_mb", rulesOfGame}][n] = percentileOf(side.first.memMb,
                                                                                 100);
            growth[{"later" + p + "_mem_max_mb", rulesOfGame}][n] = percentileOf(side.later.memMb,
                                                                                 100);
        }
    }
    state.counters["first_worse_by_3"] = worseByMoreThan2;
    state.counters["first_most_vs_prev"] = worstVsPrevious;
    state.counters["projects"] = projects;
}

void BM_DeepNesting(benchmark::State &state)
{
    requests(state, "DeepNesting", deepNesting);
}
void BM_DenseExclusions(benchmark::State &state)
{
    requests(state, "DenseExclusions", denseExclusions);
}
void BM_OverlappingMinMax(benchmark::State &state)
{
    requests(state, "OverlappingMinMax", overlappingMinMax);
}
void BM_ImplicationChains(benchmark::State &state)
{
    requests(state, "ImplicationChains", implicationChains);
}
void BM_Mixed(benchmark::State &state)
{
    requests(state, "Mixed", mixed);
}

// z3's optimum beside an enumeration of every state and this solver's proven answers, on small
// projects of each shape (range(0) elements, few enough tracks to enumerate): the requests whose
// figures differ, which must be none for z3's figure to be the fewest changes.
void BM_FewestCrossCheck(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::function<KFile *(int, Rng &)> shapes[] = {
        deepNesting, denseExclusions, overlappingMinMax, implicationChains, mixed};
    int asked = 0, z3Differs = 0, solverDiffers = 0, solverProven = 0, feasible = 0;
    for (auto _ : state) {
        for (const auto &make : shapes) {
            for (int seed = 1; seed <= seeds; ++seed) {
                Rng rng(static_cast<unsigned>(seed * 7919 + n) + seedBase);
                KFile *f = make(n, rng);
                const int tracks = tracksNbr(f);
                for (int r = 0; r <= LATER_REQUESTS; ++r) {
                    const std::string name = trackName(draw(rng, tracks));
                    KElement *requested = giveElt(f, name.c_str());
                    const solvercheck::PlayState before = solvercheck::currentPlay(f);
                    const solvercheck::PlayOptimum best = solvercheck::bestPlay(
                        f, requested, requested->status <= 0, before);
                    const int enumerated = best.feasible ? tracks - best.kept : -1;
                    bool optimal = false;
                    const int z3 = z3fewest::fewestChanges(f, name, 60000, &optimal);
                    const Answer a = ask(current, f, name, 60000, nullptr);
                    ++asked;
                    feasible += best.feasible;
                    z3Differs += !optimal || z3 != enumerated;
                    if (!a.limit) {
                        ++solverProven;
                        solverDiffers += a.changes != enumerated;
                    }
                }
                _freeZark(f);
            }
        }
    }
    state.counters["requests"] = asked;
    state.counters["feasible"] = feasible;
    state.counters["z3_differs"] = z3Differs;
    state.counters["solver_proven"] = solverProven;
    state.counters["solver_differs"] = solverDiffers;
}

// A large game's project: range(0) elements, range(1) of them rules.
void BM_LargeGame(benchmark::State &state)
{
    const int rules = static_cast<int>(state.range(1));
    requests(
        state, "LargeGame", [rules](int n, Rng &rng) { return gameproject::make(n, rules, rng); },
        gameSeeds, rules);
}

// The runs of a row of rule checks: idle, then beside the hogs when there are.
int checkPasses()
{
    return hogs ? 2 : 1;
}

// Two checks of a small project of its own before a run of a row's checks: the run's first check
// finds no verdict and no state that the run before kept, as the idle run's did not.
void forgetEarlierChecks()
{
    KFile *other = tracksOnly(20);
    createElt(other, KCONST_GROUP, "Other", createDataGrp(1, 1));
    for (int i = 0; i < 20; ++i)
        addSubElt(other, "Other", trackName(i).c_str());
    for (int i = 0; i < 2; ++i)
        (void)checkConstraintsWF(other, notOrphanCanPlay, 20);
    _freeZark(other);
}

// This solver's rule check of `f` against the `expected` tracks in run `pass` (0 idle, 1 beside
// the hogs), its time, CPU and peak memory kept in `figures` (beside the hogs, against the idle
// run's answer to the same check): its answer, and its CPU time in `cpuMs`.
int timedCheck(KFile *f, int expected, int pass, HogFigures &figures, double &cpuMs)
{
    const long heldKb = cpuhog::startMemoryKb();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    const int answer = pass == 0 ? checkConstraintsWF(f, notOrphanCanPlay, expected)
                                 : cpuhog::beside(*hogs, [&] {
                                       return checkConstraintsWF(f, notOrphanCanPlay, expected);
                                   });
    cpuMs = threadCpuMs() - cpuStart;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (pass == 0) {
        figures.idle(ms);
        figures.idleAnswers.push_back(answer);
    } else {
        const size_t at = figures.nextIdle++;
        figures.hog(ms, cpuMs, cpuhog::peakAboveMb(heldKb),
                    at >= figures.idleAnswers.size() || figures.idleAnswers[at] != answer);
    }
    return answer;
}

// The rule check after a structural edit on a large game's project (every grouped track asked
// whether some state lets it play), by this solver and the previous one, alternating: CPU time
// per check and the checks whose answers differ.
void BM_LargeGameRuleCheck(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int rules = static_cast<int>(state.range(1));
    std::vector<double> ours, theirs;
    int differ = 0, answers[3] = {0, 0, 0};
    HogFigures hog;
    for (auto _ : state) {
        for (int pass = 0; pass < checkPasses(); ++pass) {
            forgetEarlierChecks();
            for (int seed = 1; seed <= gameSeeds; ++seed) {
                Rng rng(static_cast<unsigned>(seed * 7919 + n + rules) + seedBase);
                KFile *f = gameproject::make(n, rules, rng);
                const int grouped = notOrphanTracksNbr(f);
                double cpu = 0;
                const int a = timedCheck(f, grouped, pass, hog, cpu);
                if (pass == 0) {
                    ours.push_back(cpu);
                    const double start = threadCpuMs();
                    const int b = previous_checkConstraintsWF(f, previous_notOrphanCanPlay,
                                                              grouped);
                    theirs.push_back(threadCpuMs() - start);
                    differ += a != b;
                    ++answers[std::clamp(a, 0, 2)];
                }
                _freeZark(f);
            }
        }
    }
    hog.put(state, "check_hog");
    growth[{"check_cpu_p50_ms", rules}][n] = percentileOf(ours, 50);
    growth[{"check_prev_cpu_p50_ms", rules}][n] = percentileOf(theirs, 50);
    state.counters["check_cpu_p50_ms"] = percentileOf(ours, 50);
    state.counters["check_cpu_max_ms"] = percentileOf(ours, 100);
    state.counters["check_prev_cpu_p50_ms"] = percentileOf(theirs, 50);
    state.counters["check_prev_cpu_max_ms"] = percentileOf(theirs, 100);
    state.counters["check_answers_differ"] = differ;
    // How the checks answered: every grouped track playable, some, none.
    state.counters["check_all"] = answers[0];
    state.counters["check_some"] = answers[1];
    state.counters["check_none"] = answers[2];
    state.counters["projects"] = gameSeeds;
}

// The rule check after each of 60 rule edits on a large game's project (a one-of pair, an
// exclusion pair or an implication created, a rule removed, a track added to a rule, a layer's
// minimum changed, drawn at random), by this solver and the previous one: CPU time per check and
// the checks whose answers differ.
void BM_LargeGameRuleCheckAfterEdits(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int rules = static_cast<int>(state.range(1));
    const int tracks = std::max(2, n - rules);
    std::vector<double> ours, theirs;
    int differ = 0;
    HogFigures hog;
    for (auto _ : state) {
        for (int pass = 0; pass < checkPasses(); ++pass) {
            forgetEarlierChecks();
            for (int seed = 1; seed <= gameSeeds; ++seed) {
                Rng rng(static_cast<unsigned>(seed * 31 + n) + seedBase);
                KFile *f = gameproject::make(n, rules, rng);
                for (int step = 0; step < 60; ++step) {
                    const std::string name = "E" + std::to_string(step);
                    const std::string a = trackName(draw(rng, tracks));
                    const std::string b = trackName(draw(rng, tracks));
                    std::vector<KElement *> all;
                    for (KElement *e : solvercheck::elements(f))
                        if (solvercheck::rule(e))
                            all.push_back(e);
                    KElement *rule =
                        all[static_cast<size_t>(draw(rng, static_cast<int>(all.size())))];
                    switch (draw(rng, 6)) {
                    case 0:
                    case 4:
                        createElt(f, KCONST_ONE, name.c_str(), createDataGrp(step % 2, 1));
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
                    default:
                        if (solvercheck::rule(rule)->kind == KCONST_GROUP)
                            static_cast<int *>(solvercheck::rule(rule)->kindData)[0] = draw(rng, 2);
                        break;
                    }
                    const int grouped = notOrphanTracksNbr(f);
                    double cpu = 0;
                    const int a1 = timedCheck(f, grouped, pass, hog, cpu);
                    if (pass > 0)
                        continue;
                    ours.push_back(cpu);
                    const double start = threadCpuMs();
                    const int b1 = previous_checkConstraintsWF(f, previous_notOrphanCanPlay,
                                                               grouped);
                    theirs.push_back(threadCpuMs() - start);
                    differ += a1 != b1;
                }
                _freeZark(f);
            }
        }
    }
    hog.put(state, "check_hog");
    state.counters["check_cpu_p50_ms"] = percentileOf(ours, 50);
    state.counters["check_cpu_p99_ms"] = percentileOf(ours, 99);
    state.counters["check_cpu_max_ms"] = percentileOf(ours, 100);
    state.counters["check_prev_cpu_p50_ms"] = percentileOf(theirs, 50);
    state.counters["check_prev_cpu_max_ms"] = percentileOf(theirs, 100);
    state.counters["check_answers_differ"] = differ;
    state.counters["checks"] = static_cast<double>(ours.size());
}

// A dense project where one component holds nearly every track: range(0) elements, range(1) of
// them rules over the other tracks, in turn groups of 5 to 9 random tracks with a minimum of 0
// to 2 and a maximum 1 to 3 above it (range(2) 1: a maximum 1 above it), and implications of a
// track by another that chain the groups together.
KFile *denseLinked(int n, int rules, int tight, Rng &rng)
{
    const int tracks = std::max(2, n - rules);
    KFile *f = tracksOnly(tracks);
    for (int r = 0; r < rules; ++r) {
        if (r % 4 == 3) {
            const std::string implying = trackName(draw(rng, tracks));
            rule(f, KCONST_IMPLY, "I" + std::to_string(r), const_cast<char *>(implying.c_str()),
                 true, {trackName(draw(rng, tracks))});
            continue;
        }
        const int min = draw(rng, 3);
        rule(f, KCONST_GROUP, "G" + std::to_string(r),
             createDataGrp(min, min + 1 + (tight ? 0 : draw(rng, 3))), false,
             randomTracks(rng, tracks, 5 + draw(rng, 5)));
    }
    return f;
}

// The rule check on dense projects of one component (denseLinked), fresh and after each of 40
// structural edits drawn at random (a track added to a rule, an element removed, a one-of or an
// implication created, a group created): CPU time per check, the checks whose answer differs
// from one model of the whole project (every tenth check), and how the checks answered.
void BM_DenseRuleCheck(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int rules = static_cast<int>(state.range(1));
    const int tight = static_cast<int>(state.range(2));
    const int tracks = std::max(2, n - rules);
    // Every check's CPU, and those of the checks after an edit alone: the editor checks a
    // project as it opens it, and then after each of the author's edits.
    std::vector<double> cpu, afterEdit, z3Cpu;
    int differ = 0, compared = 0, z3Differ = 0, answers[3] = {0, 0, 0};
    HogFigures hog;
    for (auto _ : state) {
        for (int pass = 0; pass < checkPasses(); ++pass) {
            forgetEarlierChecks();
            for (int seed = 1; seed <= gameSeeds; ++seed) {
                Rng rng(static_cast<unsigned>(seed * 104729 + n + rules + tight) + seedBase);
                KFile *f = denseLinked(n, rules, tight, rng);
                for (int step = 0; step <= 40; ++step) {
                    if (step > 0) {
                        const std::string name = "E" + std::to_string(step);
                        const std::string a = trackName(draw(rng, tracks));
                        const std::string b = trackName(draw(rng, tracks));
                        std::vector<KElement *> all, ruleElts;
                        for (KElement *e : solvercheck::elements(f)) {
                            all.push_back(e);
                            if (solvercheck::rule(e))
                                ruleElts.push_back(e);
                        }
                        switch (draw(rng, 5)) {
                        case 0:
                            if (!ruleElts.empty())
                                addSubElt(f,
                                          ruleElts[static_cast<size_t>(draw(
                                                       rng, static_cast<int>(ruleElts.size())))]
                                              ->name,
                                          a.c_str());
                            break;
                        case 1:
                            deleteElt(f, std::string(all[static_cast<size_t>(draw(
                                                             rng, static_cast<int>(all.size())))]
                                                         ->name)
                                             .c_str());
                            break;
                        case 2:
                            createElt(f, KCONST_ONE, name.c_str(), createDataGrp(step % 2, 1));
                            addSubElt(f, name.c_str(), a.c_str());
                            addSubElt(f, name.c_str(), b.c_str());
                            break;
                        case 3:
                            createElt(f, KCONST_IMPLY, name.c_str(), const_cast<char *>(a.c_str()));
                            addSubElt(f, name.c_str(), b.c_str());
                            break;
                        default:
                            createElt(f, KCONST_GROUP, name.c_str(), createDataGrp(1, 2));
                            for (const std::string &m : randomTracks(rng, tracks, 5))
                                addSubElt(f, name.c_str(), m.c_str());
                            break;
                        }
                    }
                    const int grouped = notOrphanTracksNbr(f);
                    double checkCpu = 0;
                    const int a1 = timedCheck(f, grouped, pass, hog, checkCpu);
                    if (pass > 0)
                        continue;
                    cpu.push_back(checkCpu);
                    if (step > 0)
                        afterEdit.push_back(cpu.back());
                    // One model of the whole project takes seconds here: every tenth check.
                    if (compareEvery > 0 && step % compareEvery == 0) {
                        const int whole = k_countPlayableTracksOneModel(f, 0);
                        const int b1 = whole < 0 ? 2 : whole == grouped ? 0 : whole > 0 ? 1 : 2;
                        differ += a1 != b1;
                        ++compared;
                    }
                    if (z3Check) {
                        const double z3Start = threadCpuMs();
                        z3Differ += z3fewest::playableAnswer(f, z3Check == 2) != a1;
                        z3Cpu.push_back(threadCpuMs() - z3Start);
                    }
                    ++answers[std::clamp(a1, 0, 2)];
                }
                _freeZark(f);
            }
        }
    }
    hog.put(state, "check_hog");
    state.counters["check_cpu_p50_ms"] = percentileOf(cpu, 50);
    state.counters["check_cpu_p99_ms"] = percentileOf(cpu, 99);
    state.counters["check_cpu_max_ms"] = percentileOf(cpu, 100);
    state.counters["check_cpu_mean_ms"] = cpu.empty() ? 0
                                                      : std::accumulate(cpu.begin(), cpu.end(), 0.0)
                                                            / static_cast<double>(cpu.size());
    state.counters["edit_check_cpu_p99_ms"] = percentileOf(afterEdit, 99);
    state.counters["edit_check_cpu_max_ms"] = percentileOf(afterEdit, 100);
    state.counters["check_answers_differ"] = differ;
    state.counters["checks_compared"] = compared;
    if (z3Check) {
        state.counters["check_z3_cpu_p50_ms"] = percentileOf(z3Cpu, 50);
        state.counters["check_z3_cpu_p99_ms"] = percentileOf(z3Cpu, 99);
        state.counters["check_z3_cpu_max_ms"] = percentileOf(z3Cpu, 100);
        state.counters["check_z3_cpu_mean_ms"] = std::accumulate(z3Cpu.begin(), z3Cpu.end(), 0.0)
                                                 / static_cast<double>(z3Cpu.size());
        state.counters["check_z3_answers_differ"] = z3Differ;
    }
    state.counters["check_all"] = answers[0];
    state.counters["check_some"] = answers[1];
    state.counters["check_none"] = answers[2];
    state.counters["checks"] = static_cast<double>(cpu.size());
}

} // namespace

#define REQUEST_SIZES(bm)                                                                          \
    BENCHMARK(bm)->Arg(128)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)
REQUEST_SIZES(BM_DeepNesting);
REQUEST_SIZES(BM_DenseExclusions);
REQUEST_SIZES(BM_OverlappingMinMax);
REQUEST_SIZES(BM_ImplicationChains);
REQUEST_SIZES(BM_Mixed);
BENCHMARK(BM_FewestCrossCheck)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeGameRuleCheck)
    ->ArgsProduct({{400, 500, 1000, 2000, 5000}, {100, 200}})
    ->ArgsProduct({{500, 1000, 2000, 5000, 10000}, {400}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseRuleCheck)
    ->ArgsProduct({{400, 500}, {200}, {0, 1}})
    ->ArgsProduct({{1000, 2000, 10000}, {400}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeGameRuleCheckAfterEdits)
    ->ArgsProduct({{400, 500, 1000}, {200}})
    ->ArgsProduct({{1000, 2000, 5000, 10000}, {400}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeGame)
    ->ArgsProduct({{500, 1000, 2000, 5000}, {100, 200}})
    ->ArgsProduct({{500, 1000, 2000, 5000, 10000}, {400}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The model builders name every equivalence on the error stream; keep the report readable.
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    std::vector<char *> rest;
    std::string named; // the earlier solvers asked, by commit, between commas; empty: every one
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seeds=", 8) == 0)
            seeds = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--game_seeds=", 13) == 0)
            gameSeeds = std::max(1, std::atoi(argv[i] + 13));
        else if (std::strncmp(argv[i], "--seed_base=", 12) == 0)
            seedBase = static_cast<unsigned>(std::atoi(argv[i] + 12));
        else if (std::strncmp(argv[i], "--compare_every=", 16) == 0)
            compareEvery = std::max(0, std::atoi(argv[i] + 16));
        else if (std::strncmp(argv[i], "--z3_check=", 11) == 0)
            z3Check = std::clamp(std::atoi(argv[i] + 11), 0, 2);
        else if (std::strncmp(argv[i], "--earlier=", 10) == 0)
            named = "," + std::string(argv[i] + 10) + ",";
        else if (std::strncmp(argv[i], "--limit_ms=", 11) == 0)
            limitMs = static_cast<unsigned long>(std::max(0, std::atoi(argv[i] + 11)));
        else if (std::strncmp(argv[i], "--fewest=", 9) == 0)
            fewestWith = std::clamp(std::atoi(argv[i] + 9), 0, 2);
        else if (std::strncmp(argv[i], "--hogs=", 7) == 0)
            hogCount = std::max(0, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--reference_ms=", 15) == 0)
            referenceMs = static_cast<unsigned long>(std::max(1, std::atoi(argv[i] + 15)));
        else
            rest.push_back(argv[i]);
    }
    for (const comparedsolvers::Entry &e : comparedsolvers::entries())
        if (named.empty() || named.find("," + e.label + ",") != std::string::npos)
            earlier.push_back(e);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    // Started before any project is made, while the process is small.
    std::unique_ptr<cpuhog::Hogs> started;
    if (hogCount > 0) {
        started = std::make_unique<cpuhog::Hogs>(hogCount);
        hogs = started.get();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGrowth();
    printSummary();
    return 0;
}
