// Counting semaphores over SDL.
#include "KSemaphore.h"

#include <SDL.h>

#include "KThread.h"
#include "tvr_utils.h"

struct KSemaphore {
    SDL_sem *sem;
};

KSemaphore *KSemaphore_create(int initial)
{
    // A negative count is refused here, because the cast to Uint32 below would turn it into a huge
    // count.
    if (initial < 0)
        return nullptr;
    KSemaphore *s = static_cast<KSemaphore *>(tvr_malloc(sizeof(KSemaphore)));
    if (!s)
        return nullptr;
    s->sem = SDL_CreateSemaphore(static_cast<Uint32>(initial));
    // If SDL cannot make the semaphore, the record is freed again, so a failed create returns null
    // and holds nothing.
    if (!s->sem) {
        tvr_free(s);
        return nullptr;
    }
    return s;
}

void _KSemaphore_destroy(KSemaphore *semaphore)
{
    if (!semaphore)
        return;
    SDL_DestroySemaphore(semaphore->sem);
    tvr_free(semaphore);
}

int KSemaphore_wait(KSemaphore *semaphore, const char *file, int line)
{
    if (!semaphore)
        return 0;
    // The thread's name and id and the caller's file:line are logged before the wait blocks, so a
    // stuck wait shows where it was made.
    tvr_debug("KSemaphore_wait %s %lu %s:%d", KThread_GetCurrentThreadName(),
              KThread_GetCurrentThreadId(), file, line);
    // SDL returns 0 on success; that becomes 1, and any error becomes 0, the same as a null
    // semaphore.
    return SDL_SemWait(semaphore->sem) == 0 ? 1 : 0;
}

int KSemaphore_post(KSemaphore *semaphore)
{
    if (!semaphore)
        return 0;
    return SDL_SemPost(semaphore->sem) == 0 ? 1 : 0;
}

int KSemaphore_value(KSemaphore *semaphore)
{
    if (!semaphore)
        return 0;
    return static_cast<int>(SDL_SemValue(semaphore->sem));
}
