// The project lock (see KProjectLock.h).
#include "KProjectLock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Recursive so one thread may nest k_lockProject calls; t_depth counts them.
std::recursive_mutex g_lock;
thread_local int t_depth = 0; // how many times this thread holds the lock
thread_local std::chrono::steady_clock::time_point t_since; // this thread's outermost lock
std::atomic<int64_t> g_longestHold{0};
std::atomic<const _KFile *> g_shared{nullptr};

} // namespace

void k_lockProject(void)
{
    g_lock.lock();
    // Only the outermost lock is timed, so lock, lock, unlock, unlock gives one hold measured from
    // the first lock to the last unlock.
    if (t_depth++ == 0)
        t_since = std::chrono::steady_clock::now();
}

void k_unlockProject(void)
{
    if (--t_depth == 0) {
        const int64_t held = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - t_since)
                                 .count();
        int64_t longest = g_longestHold.load(std::memory_order_relaxed);
        // A failed compare_exchange_weak reloads `longest`; the loop ends once the stored value is
        // at least `held`, so the maximum over all threads is kept.
        while (held > longest &&
               !g_longestHold.compare_exchange_weak(longest, held, std::memory_order_relaxed)) {}
    }
    g_lock.unlock();
}

int64_t k_projectLockLongestHoldNs(void)
{
    return g_longestHold.load();
}

void k_projectLockResetLongestHold(void)
{
    g_longestHold.store(0);
}

void k_checkProjectLockFree(const char *where)
{
#ifndef NDEBUG
    // Debug builds only; in release builds this check does nothing.
    if (t_depth > 0) {
        std::fprintf(stderr, "*** ERROR %s : started while the project lock is held ***\n",
                     where ? where : "");
        std::abort();
    }
#else
    (void)where;
#endif
}

int k_projectLockHeld(void)
{
    return t_depth > 0 ? 1 : 0;
}

void k_setSharedProject(_KFile *file)
{
    g_shared.store(file);
}

_KFile *k_sharedProject(void)
{
    return const_cast<_KFile *>(g_shared.load());
}

void k_checkProjectLock(const _KFile *file, const char *where)
{
#ifndef NDEBUG
    // Aborts only when `file` is the registered shared project and the calling thread holds no
    // project lock.
    if (file && file == g_shared.load() && t_depth == 0) {
        std::fprintf(stderr, "*** ERROR %s : the playing project is used without its lock ***\n",
                     where ? where : "");
        std::abort();
    }
#else
    (void)file;
    (void)where;
#endif
}
