// The solver module's one exported name (built into libTovraSolver.so only, whose other names
// are hidden): the table of its functions, which libTovraLib's calls go through.
#include "KSolverModule.h"

extern "C" __attribute__((visibility("default"))) const KSolverModule *k_solverModule(void)
{
#define KSOLVER_MODULE_ADDRESS(name) &::name,
    static const KSolverModule table = {KSOLVER_MODULE_FUNCTIONS(KSOLVER_MODULE_ADDRESS)};
#undef KSOLVER_MODULE_ADDRESS
    return &table;
}
