#include "KSdl.h"

#include <cstdio>
#include <string>

#include <dlfcn.h>

namespace {

// The run-time name of SDL2 (its soname), the one the program loader would have looked for.
const char *LibraryName = "libSDL2-2.0.so.0";
// Set once by the first KSdl_get, read after it.
std::string g_failure;

bool load(KSdl &api)
{
    // Kept open for the rest of the run: threads and devices made through it may outlive any owner.
    void *library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *why = dlerror();
        g_failure = std::string("Cannot open the sound library ") + LibraryName + ": " +
                    (why ? why : "not found");
        std::fprintf(stderr, "%s\n", g_failure.c_str());
        return false;
    }
#define KSDL_RESOLVE(name)                                                                         \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "SDL_" #name));                 \
    if (!api.name) {                                                                               \
        g_failure = std::string("The sound library ") + LibraryName + " has no SDL_" #name;        \
        std::fprintf(stderr, "%s\n", g_failure.c_str());                                           \
        return false;                                                                              \
    }
    KSDL_FUNCTIONS(KSDL_RESOLVE)
#undef KSDL_RESOLVE
    return true;
}

} // namespace

const KSdl *KSdl_get(void)
{
    static KSdl api;
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}

const char *KSdl_failure(void)
{
    return KSdl_get() ? "" : g_failure.c_str();
}

void KSdl_useLibraryForTest(const char *name)
{
    LibraryName = name;
}
