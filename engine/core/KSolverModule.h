// The two constraint solvers (KSolver.h, KMixSolver.h) live in a module of their own,
// libTovraSolver.so beside libTovraLib, opened the first time one of their functions is called:
// the Gecode libraries they need are then never loaded by a program, or before a moment, that
// solves nothing (the editor's start-up among them). libTovraLib defines every function of the
// two headers as a call through the module's table, so that callers see no difference.
#ifndef KSOLVERMODULE_H
#define KSOLVERMODULE_H

#include "KMixSolver.h"
#include "KSolver.h"

// One list of names, laid out by hand: the formatter does not settle on one layout of it.
// clang-format off
#define KSOLVER_MODULE_FUNCTIONS(X)                                                                \
    X(k_setStatusSolverTimeLimit) X(k_getStatusSolverTimeLimit) X(k_statusSolverLimitHits)          \
    X(k_setStatusSolverClockStep) X(k_statusSolverSteps) X(changeEltStatusWithCnsttControl)         \
    X(changeEltsStatusWithCnsttControl) X(playEltsAndFirstMembers) X(checkStatus) X(canPlay)        \
    X(notOrphanCanPlay) X(checkConstraintsWF) X(k_countPlayableTracksOneModel) X(randomSlct)        \
    X(randomSlctWithCancel) X(statusIsOk) X(solutionChecking) X(controlStatus) X(OSpace_create)     \
    X(OSpace_destroy) X(addConstraints2) X(addConstraints) X(seeSpace) X(seeOS)                     \
    X(k_setLevelSolverTimeLimit) X(k_getLevelSolverTimeLimit) X(levelToInt) X(intToLevel)           \
    X(moveLevelParams) X(checkLevel) X(checkLevelLaws) X(seeOMSpace) X(seeOMSpaceForeach)           \
    X(initLevelInt_ab)
// clang-format on

// The module's functions, as the module itself defines them.
struct KSolverModule {
#define KSOLVER_MODULE_FIELD(name) decltype(&::name) name;
    KSOLVER_MODULE_FUNCTIONS(KSOLVER_MODULE_FIELD)
#undef KSOLVER_MODULE_FIELD
};

// The module's file name, and the one name it exports: a function that returns its table.
#define KSOLVER_MODULE_FILE "libTovraSolver.so"
#define KSOLVER_MODULE_ENTRY "k_solverModule"
typedef const KSolverModule *(*KSolverModuleEntry)(void);

// The module's table, the module opened on the first call (from any thread). A module that
// cannot be opened is a broken installation: the reason is written on the error output and the
// program ends, as it would had the program loader not found a library.
const KSolverModule &KSolverModule_get(void);

#endif
