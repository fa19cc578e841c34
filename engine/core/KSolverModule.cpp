// The solvers' functions as libTovraLib defines them: each opens the solver module on first use
// and calls the module's own function.
#include "KSolverModule.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace {

// The module beside this library (the bundle's lib/, or the build's), whatever the program's
// own search path.
std::string modulePath()
{
    // Finds the path of the library holding this code by asking dladdr about KSolverModule_get's
    // address, then puts the module's file name in the same directory: for "/a/lib/libTovraLib.so"
    // the slash at index 6 gives "/a/lib/libTovraSolver.so". When dladdr fails or the name has no
    // slash, the bare file name is returned, and dlopen then searches its usual places.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void *>(&KSolverModule_get), &self) && self.dli_fname) {
        const std::string library = self.dli_fname;
        const std::string::size_type slash = library.rfind('/');
        if (slash != std::string::npos)
            return library.substr(0, slash + 1) + KSOLVER_MODULE_FILE;
    }
    return KSOLVER_MODULE_FILE;
}

// Used for both failures of open(); why may be null when dlerror has no message, hence the
// fallback text.
[[noreturn]] void cannotOpen(const std::string &path, const char *why)
{
    std::fprintf(stderr, "Cannot open the solver module %s: %s\n", path.c_str(),
                 why ? why : "unknown reason");
    std::abort();
}

const KSolverModule *open()
{
    // The module is opened once per run by KSolverModule_get and never closed.
    const std::string path = modulePath();
    // Kept open for the rest of the run: spaces and lists made by it may outlive any owner.
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes a module with unresolved symbols fail here rather than in the middle of a
    // solve. dlerror is read at once, before any other dl call can replace its message.
    if (!module)
        cannotOpen(path, dlerror());
    // The single exported name is looked up, and its void pointer is cast to the entry's function
    // type.
    const auto entry = reinterpret_cast<KSolverModuleEntry>(dlsym(module, KSOLVER_MODULE_ENTRY));
    if (!entry)
        cannotOpen(path, "it has no " KSOLVER_MODULE_ENTRY);
    // The table returned is a static inside the module, and it stays valid because the module is
    // never unloaded.
    return entry();
}

} // namespace

const KSolverModule &KSolverModule_get(void)
{
    // A function-local static is initialised once even when several threads make the first call
    // together. The others wait, and later calls only read the pointer. When opening fails,
    // cannotOpen aborts and nothing is returned.
    static const KSolverModule *const module = open();
    return *module;
}

// Each wrapper below forwards its arguments unchanged through the table. A new solver function
// needs a name in KSOLVER_MODULE_FUNCTIONS, which fills both the table's fields and the module's
// entry, plus a wrapper here.
void k_setStatusSolverTimeLimit(unsigned long ms)
{
    KSolverModule_get().k_setStatusSolverTimeLimit(ms);
}

unsigned long k_getStatusSolverTimeLimit(void)
{
    return KSolverModule_get().k_getStatusSolverTimeLimit();
}

long k_statusSolverLimitHits(void)
{
    return KSolverModule_get().k_statusSolverLimitHits();
}

void k_setStatusSolverClockStep(unsigned long msPerLook)
{
    KSolverModule_get().k_setStatusSolverClockStep(msPerLook);
}

unsigned long k_statusSolverSteps(void)
{
    return KSolverModule_get().k_statusSolverSteps();
}

GSList *changeEltStatusWithCnsttControl(KFile *file, const char *name, int control)
{
    return KSolverModule_get().changeEltStatusWithCnsttControl(file, name, control);
}

GSList *changeEltsStatusWithCnsttControl(KFile *file, const char *const *names, int count, int play,
                                         int control)
{
    return KSolverModule_get().changeEltsStatusWithCnsttControl(file, names, count, play, control);
}

GSList *playEltsAndFirstMembers(KFile *file, const char *const *names, int count)
{
    return KSolverModule_get().playEltsAndFirstMembers(file, names, count);
}

GSList *checkStatus(KFile *file, const char *name)
{
    return KSolverModule_get().checkStatus(file, name);
}

// This wrapper's own address is what callers pass to checkConstraintsWF as a GHFunc. It is swapped
// there for the module's canPlay.
void canPlay(gpointer name, gpointer elt, gpointer data)
{
    KSolverModule_get().canPlay(name, elt, data);
}

void notOrphanCanPlay(gpointer name, gpointer elt, gpointer data)
{
    KSolverModule_get().notOrphanCanPlay(name, elt, data);
}

int checkConstraintsWF(KFile *file, GHFunc test, int expected)
{
    const KSolverModule &module = KSolverModule_get();
    // The module knows its two tests by their address, and counts with its model for them:
    // the callers' addresses are these functions here.
    if (test == canPlay)
        test = module.canPlay;
    else if (test == notOrphanCanPlay)
        test = module.notOrphanCanPlay;
    // Any other test function reaches the module unchanged.
    return module.checkConstraintsWF(file, test, expected);
}

int k_countPlayableTracksOneModel(KFile *file, int orphans)
{
    return KSolverModule_get().k_countPlayableTracksOneModel(file, orphans);
}

int randomSlct(KFile *file)
{
    return KSolverModule_get().randomSlct(file);
}

int randomSlctWithCancel(KFile *file, int (*cancel)(void))
{
    return KSolverModule_get().randomSlctWithCancel(file, cancel);
}

int statusIsOk(KFile *file, FILE *stream)
{
    return KSolverModule_get().statusIsOk(file, stream);
}

int solutionChecking(KFile *file, GSList *list, const char *name, FILE *stream)
{
    return KSolverModule_get().solutionChecking(file, list, name, stream);
}

int controlStatus(KFile *file, const char **names, int count)
{
    return KSolverModule_get().controlStatus(file, names, count);
}

OSpace *OSpace_create(KFile *file)
{
    return KSolverModule_get().OSpace_create(file);
}

void OSpace_destroy(OSpace **space)
{
    KSolverModule_get().OSpace_destroy(space);
}

int addConstraints2(OSpace *space, KFile *file)
{
    return KSolverModule_get().addConstraints2(space, file);
}

int addConstraints(OSpace *space, KFile *file)
{
    return KSolverModule_get().addConstraints(space, file);
}

void seeSpace(OSpace *space)
{
    KSolverModule_get().seeSpace(space);
}

void seeOS(OSpace *space)
{
    KSolverModule_get().seeOS(space);
}

void k_setLevelSolverTimeLimit(unsigned long ms)
{
    KSolverModule_get().k_setLevelSolverTimeLimit(ms);
}

unsigned long k_getLevelSolverTimeLimit(void)
{
    return KSolverModule_get().k_getLevelSolverTimeLimit();
}

int levelToInt(int level)
{
    return KSolverModule_get().levelToInt(level);
}

int intToLevel(int value)
{
    return KSolverModule_get().intToLevel(value);
}

GSList *moveLevelParams(KFile *file, const char *name, int level, TypeMixSolver type, int outOfMix)
{
    return KSolverModule_get().moveLevelParams(file, name, level, type, outOfMix);
}

GSList *checkLevel(KFile *file, const char *name, int level, TypeMixSolver type)
{
    return KSolverModule_get().checkLevel(file, name, level, type);
}

int checkLevelLaws(KFile *file, GSList *names, const char *name, double gain)
{
    return KSolverModule_get().checkLevelLaws(file, names, name, gain);
}

void seeOMSpace(KFile *file, OMSpace *space, int movedId)
{
    KSolverModule_get().seeOMSpace(file, space, movedId);
}

void seeOMSpaceForeach(KFile *file, OMSpace *space, KElement *elt, int movedId)
{
    KSolverModule_get().seeOMSpaceForeach(file, space, elt, movedId);
}

void initLevelInt_ab(void)
{
    KSolverModule_get().initLevelInt_ab();
}
