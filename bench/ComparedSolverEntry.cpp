// Lists one earlier status solver among those the status requests' benchmark compares with. The
// build copies this file once per solver and compiles each copy with that solver's prefixed names
// (TOVRA_SOLVER_PREFIX), its commit (TOVRA_SOLVER_LABEL) and its place (TOVRA_SOLVER_RANK).
#include "ComparedSolvers.h"
#include "KSolver.h"

namespace {

[[maybe_unused]] const bool listed = comparedsolvers::add({TOVRA_SOLVER_LABEL, TOVRA_SOLVER_RANK,
                                                           checkStatus, k_setStatusSolverTimeLimit,
                                                           k_statusSolverLimitHits});

} // namespace
