// Names of an earlier status solver, built beside the current one in the solver benchmark: every
// name it defines outside its own file gets a prefix (TOVRA_SOLVER_PREFIX, "previous_" unless
// the build names another), so that several solvers link into one program.
#pragma once

#ifndef TOVRA_SOLVER_PREFIX
#define TOVRA_SOLVER_PREFIX previous_
#endif
#define TOVRA_SOLVER_PASTE(a, b) a##b
#define TOVRA_SOLVER_JOIN(a, b) TOVRA_SOLVER_PASTE(a, b)
#define TOVRA_SOLVER_NAME(name) TOVRA_SOLVER_JOIN(TOVRA_SOLVER_PREFIX, name)

#define OSpace TOVRA_SOLVER_NAME(OSpace)
#define ZarkWorkSpace TOVRA_SOLVER_NAME(ZarkWorkSpace)
#define checkStatus TOVRA_SOLVER_NAME(checkStatus)
#define changeEltStatusWithCnsttControl TOVRA_SOLVER_NAME(changeEltStatusWithCnsttControl)
#define changeEltsStatusWithCnsttControl TOVRA_SOLVER_NAME(changeEltsStatusWithCnsttControl)
#define k_setStatusSolverTimeLimit TOVRA_SOLVER_NAME(k_setStatusSolverTimeLimit)
#define k_getStatusSolverTimeLimit TOVRA_SOLVER_NAME(k_getStatusSolverTimeLimit)
#define k_statusSolverLimitHits TOVRA_SOLVER_NAME(k_statusSolverLimitHits)
#define canPlay TOVRA_SOLVER_NAME(canPlay)
#define notOrphanCanPlay TOVRA_SOLVER_NAME(notOrphanCanPlay)
#define checkConstraintsWF TOVRA_SOLVER_NAME(checkConstraintsWF)
#define randomSlct TOVRA_SOLVER_NAME(randomSlct)
#define randomSlctWithCancel TOVRA_SOLVER_NAME(randomSlctWithCancel)
#define statusIsOk TOVRA_SOLVER_NAME(statusIsOk)
#define solutionChecking TOVRA_SOLVER_NAME(solutionChecking)
#define controlStatus TOVRA_SOLVER_NAME(controlStatus)
#define OSpace_create TOVRA_SOLVER_NAME(OSpace_create)
#define OSpace_destroy TOVRA_SOLVER_NAME(OSpace_destroy)
#define addConstraints2 TOVRA_SOLVER_NAME(addConstraints2)
#define addConstraints TOVRA_SOLVER_NAME(addConstraints)
#define seeSpace TOVRA_SOLVER_NAME(seeSpace)
#define seeOS TOVRA_SOLVER_NAME(seeOS)
#define k_setStatusSolverClockStep TOVRA_SOLVER_NAME(k_setStatusSolverClockStep)
#define k_countPlayableTracksOneModel TOVRA_SOLVER_NAME(k_countPlayableTracksOneModel)
#define playEltsAndFirstMembers TOVRA_SOLVER_NAME(playEltsAndFirstMembers)
