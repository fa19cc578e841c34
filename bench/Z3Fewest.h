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
    std::vector<z3::expr> on;
    for (KElement *e : all)
        on.push_back(c.bool_const(("s" + std::to_string(e->id)).c_str()));
    auto status = [&](const KElement *e) { return on[static_cast<size_t>(e->id)]; };
    for (KElement *e : all) {
        KGroupData *g = solvercheck::rule(e);
        if (!g)
            continue;
        const std::vector<KElement *> ms = solvercheck::members(f, g);
        if (ms.empty()) {
            if (e != requested)
                opt.add(!status(e));
            continue;
        }
        z3::expr_vector vs(c);
        for (KElement *m : ms)
            vs.push_back(status(m));
        opt.add(status(e) == z3::mk_or(vs));
        const int n = static_cast<int>(ms.size());
        if (g->kind == KCONST_GROUP || g->kind == KCONST_ALL || g->kind == KCONST_ONE) {
            if (const int *b = static_cast<const int *>(g->kindData)) {
                const int lo = std::clamp(b[0], 0, n + 1), hi = std::clamp(b[1], -1, n);
                if (lo > n || hi < 0 || lo > hi) {
                    opt.add(c.bool_val(false));
                    continue;
                }
                if (lo > 0)
                    opt.add(z3::atleast(vs, static_cast<unsigned>(lo)));
                if (hi < n)
                    opt.add(z3::atmost(vs, static_cast<unsigned>(hi)));
            }
        } else if (g->kind == KCONST_IMPLY && g->kindData) {
            KElement *imp = giveElt(f, static_cast<const char *>(g->kindData));
            if (solvercheck::numbered(f, imp))
                for (KElement *m : ms)
                    opt.add(z3::implies(status(imp), status(m)));
        }
    }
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

} // namespace z3fewest

#endif
