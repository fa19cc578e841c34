// The fewest changes a status request can make, proven by z3's optimiser: the yardstick of the
// status requests' benchmark. The model is the status solver's own (KSolver.cpp, postRule and
// iniatializeConst): a 0/1 status per numbered element; for each rule with members, its playing
// count is the sum of its members' statuses, the rule plays exactly when that count is above 0,
// a group/all-together/at-most-one rule keeps the count within its bounds and an implication's
// implying element plays only when every member plays; a rule without members plays only when it
// is the requested element. The requested element takes the other side; every other track that
// keeps its status is a soft constraint of weight 1, so the optimum is the fewest other tracks
// switched. The figure returned counts the changed tracks as the benchmark counts an answer's
// (the requested one included when it is a track).
#ifndef Z3_FEWEST_H
#define Z3_FEWEST_H

#include <algorithm>
#include <string>
#include <vector>

#include <z3++.h>

#include "KSolver.h"
#include "../tests/engine/SolverChecker.h"

namespace z3fewest {

// Adds the rules of `f` to `sink` (a z3::optimize or a z3::solver), over one 0/1 status per
// numbered element (`on`, by element id); `requested` (or null) is the element asked for, the only
// rule without members that may play.
template <typename Sink>
void addRules(z3::context &c, Sink &sink, KFile *f, const std::vector<KElement *> &all,
              const std::vector<z3::expr> &on, const KElement *requested)
{
    auto status = [&](const KElement *e) { return on[static_cast<size_t>(e->id)]; };
    for (KElement *e : all) {
        KGroupData *g = solvercheck::rule(e);
        if (!g)
            continue;
        const std::vector<KElement *> ms = solvercheck::members(f, g);
        if (ms.empty()) {
            if (e != requested)
                sink.add(!status(e));
            continue;
        }
        z3::expr_vector vs(c);
        for (KElement *m : ms)
            vs.push_back(status(m));
        sink.add(status(e) == z3::mk_or(vs));
        const int n = static_cast<int>(ms.size());
        if (g->kind == KCONST_GROUP || g->kind == KCONST_ALL || g->kind == KCONST_ONE) {
            if (const int *b = static_cast<const int *>(g->kindData)) {
                const int lo = std::clamp(b[0], 0, n + 1), hi = std::clamp(b[1], -1, n);
                if (lo > n || hi < 0 || lo > hi) {
                    sink.add(c.bool_val(false));
                    continue;
                }
                if (lo > 0)
                    sink.add(z3::atleast(vs, static_cast<unsigned>(lo)));
                if (hi < n)
                    sink.add(z3::atmost(vs, static_cast<unsigned>(hi)));
            }
        } else if (g->kind == KCONST_IMPLY && g->kindData) {
            KElement *imp = giveElt(f, static_cast<const char *>(g->kindData));
            if (solvercheck::numbered(f, imp))
                for (KElement *m : ms)
                    sink.add(z3::implies(status(imp), status(m)));
        }
    }
}

// One 0/1 status per numbered element of `f`, by element id.
inline std::vector<z3::expr> statuses(z3::context &c, const std::vector<KElement *> &all)
{
    std::vector<z3::expr> on;
    for (KElement *e : all)
        on.push_back(c.bool_const(("s" + std::to_string(e->id)).c_str()));
    return on;
}

// -1 when no state exists or z3 gave up (within `timeoutMs`, 0 for none); `optimal` says
// whether the figure is proven (the optimum, or -1 for no state).
inline int fewestChanges(KFile *f, const std::string &name, unsigned timeoutMs = 0,
                         bool *optimal = nullptr)
{
    if (optimal)
        *optimal = false;
    KElement *requested = giveElt(f, name.c_str());
    if (!solvercheck::numbered(f, requested))
        return -1;
    z3::context c;
    z3::optimize opt(c);
    if (timeoutMs) {
        z3::params p(c);
        p.set("timeout", timeoutMs);
        opt.set(p);
    }
    const std::vector<KElement *> all = solvercheck::elements(f);
    const std::vector<z3::expr> on = statuses(c, all);
    auto status = [&](const KElement *e) { return on[static_cast<size_t>(e->id)]; };
    addRules(c, opt, f, all, on, requested);
    const bool wanted = requested->status <= 0;
    opt.add(wanted ? status(requested) : !status(requested));
    for (KElement *e : all)
        if (e->type == KELT_TRACK && e != requested)
            opt.add_soft(e->status > 0 ? status(e) : !status(e), 1);
    const z3::check_result result = opt.check();
    if (result != z3::sat) {
        if (optimal)
            *optimal = result == z3::unsat; // proven: no state exists
        return -1;
    }
    const z3::model m = opt.get_model();
    int changes = 0;
    for (KElement *e : all)
        if (e->type == KELT_TRACK && m.eval(status(e), true).is_true() != (e->status > 0))
            ++changes;
    // z3 answers sat only at its optimum; stopped by its timeout it answers unknown.
    if (optimal)
        *optimal = true;
    return changes;
}

// The rule check's answer for the tracks that have a parent, found by z3's own search (its SAT
// core with native cardinality constraints, "QF_FD"): 0 when each of them plays in some state
// that keeps every rule, 1 when some do and some never can, 2 when none can (also when no state
// exists). Each search asks for a state where one of the tracks not yet seen playing plays; the
// first that has none proves all of those silent at once. With `cuttingPlanes`, z3 learns from
// each failure by adding and rounding the count constraints ("rounding", lemmas kept as counts)
// instead of resolving clauses.
inline int playableAnswer(KFile *f, bool cuttingPlanes = false)
{
    z3::context c;
    z3::solver s(c, "QF_FD");
    if (cuttingPlanes) {
        z3::params p(c);
        p.set("pb.resolve", c.str_symbol("rounding"));
        p.set("pb.lemma_format", c.str_symbol("pb"));
        s.set(p);
    }
    const std::vector<KElement *> all = solvercheck::elements(f);
    const std::vector<z3::expr> on = statuses(c, all);
    addRules(c, s, f, all, on, nullptr);
    std::vector<const KElement *> open;
    for (KElement *e : all)
        if (e->type == KELT_TRACK && e->parents.head)
            open.push_back(e);
    const size_t grouped = open.size();
    for (int round = 0; !open.empty(); ++round) {
        z3::expr_vector anyOpen(c);
        for (const KElement *e : open)
            anyOpen.push_back(on[static_cast<size_t>(e->id)]);
        const z3::expr guard = c.bool_const(("open" + std::to_string(round)).c_str());
        s.add(z3::implies(guard, z3::mk_or(anyOpen)));
        z3::expr_vector assumed(c);
        assumed.push_back(guard);
        if (s.check(assumed) != z3::sat)
            break;
        const z3::model m = s.get_model();
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](const KElement *e) {
                                      return m.eval(on[static_cast<size_t>(e->id)], true).is_true();
                                  }),
                   open.end());
    }
    return open.empty() ? 0 : open.size() < grouped ? 1 : 2;
}

} // namespace z3fewest

#endif
