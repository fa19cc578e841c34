// CPU hogs beside a benchmark: child processes that spin on the core the benchmark's thread runs
// on, both pinned there (as `taskset` pins them), so that the benchmark's work gets a share of
// that core as on a busy machine, the same share on every machine. The hogs are started paused and
// resumed only around the work measured beside them, so that one run alternates idle and loaded
// answers. Also the memory figures both runs report.
#ifndef CPU_HOG_H
#define CPU_HOG_H

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cpuhog {

class Hogs
{
public:
    // `count` hogs on the core this thread runs on now; this thread is pinned there until the hogs
    // are gone.
    explicit Hogs(int count)
    {
        sched_getaffinity(0, sizeof saved_, &saved_);
        core_ = sched_getcpu();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core_, &one);
        sched_setaffinity(0, sizeof one, &one);
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Inherits the pinned core; waits stopped until the first resume.
                raise(SIGSTOP);
                for (volatile unsigned long spin = 0;; spin = spin + 1) {}
            }
            if (pid > 0) {
                int status = 0;
                waitpid(pid, &status, WUNTRACED);
                pids_.push_back(pid);
            }
        }
    }
    ~Hogs()
    {
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        sched_setaffinity(0, sizeof saved_, &saved_);
    }
    Hogs(const Hogs &) = delete;
    Hogs &operator=(const Hogs &) = delete;

    int core() const { return core_; }
    bool started() const { return !pids_.empty(); }
    void resume()
    {
        for (pid_t pid : pids_)
            kill(pid, SIGCONT);
    }
    void pause()
    {
        for (pid_t pid : pids_) {
            kill(pid, SIGSTOP);
            int status = 0;
            waitpid(pid, &status, WUNTRACED);
        }
    }

private:
    cpu_set_t saved_;
    int core_ = 0;
    std::vector<pid_t> pids_;
};

// Runs `work` with the hogs spinning beside it.
template <typename Work> auto beside(Hogs &hogs, Work work)
{
    struct Resumed {
        Hogs &hogs;
        ~Resumed() { hogs.pause(); }
    } resumed{hogs};
    hogs.resume();
    return work();
}

// A resident-memory figure of this process from /proc/self/status ("VmRSS", "VmHWM"), in kB.
inline long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    return 0;
}

// Starts a measure of the memory some work takes: freed memory goes back to the system and the
// peak is reset to what the process holds now. Returns that.
inline long startMemoryKb()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS");
}

// The peak resident memory since startMemoryKb() above what it returned, in MB.
inline double peakAboveMb(long heldKb)
{
    const long peak = statusKb("VmHWM") - heldKb;
    return peak > 0 ? static_cast<double>(peak) / 1024.0 : 0.0;
}

} // namespace cpuhog

#endif
