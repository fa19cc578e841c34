// Recursive mutexes over SDL (SDL2's mutexes are recursive on every platform).
#include "KMutex.h"

#include <SDL.h>

#include "KErrorCause.h"
#include "KThread.h"
#include "tvr_utils.h"

struct KMutex {
    SDL_mutex *mutex;
};

KMutex *KMutex_create(void)
{
    KMutex *m = static_cast<KMutex *>(tvr_malloc(sizeof(KMutex)));
    if (!m)
        return nullptr;
    m->mutex = SDL_CreateMutex();
    if (!m->mutex) {
        k_refuse("KMutex_create", "%s", SDL_GetError());
        tvr_free(m);
        return nullptr;
    }
    return m;
}

void _KMutex_destroy(KMutex *mutex)
{
    if (!mutex)
        return;
    SDL_DestroyMutex(mutex->mutex);
    tvr_free(mutex);
}

namespace {

// A missing mutex is never taken as locked: the caller is refused, with the place that asked.
int missingMutex(const char *what, const char *file, int line)
{
    k_refuse(what, "no mutex (%s:%d)", file ? file : "", line);
    return 0;
}

} // namespace

int _KMutex_lock(KMutex *mutex, const char *file, int line)
{
    if (!mutex)
        return missingMutex("KMutex_lock", file, line);
    tvr_debug("KMutex_lock %s %lu %s:%d", KThread_GetCurrentThreadName(),
              KThread_GetCurrentThreadId(), file, line);
    return SDL_LockMutex(mutex->mutex) == 0 ? 1 : 0;
}

int _KMutex_unlock(KMutex *mutex, const char *file, int line)
{
    if (!mutex)
        return missingMutex("KMutex_unlock", file, line);
    tvr_debug("KMutex_unlock %s %lu %s:%d", KThread_GetCurrentThreadName(),
              KThread_GetCurrentThreadId(), file, line);
    return SDL_UnlockMutex(mutex->mutex) == 0 ? 1 : 0;
}
