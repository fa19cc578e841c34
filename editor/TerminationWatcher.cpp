#include "TerminationWatcher.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The socket pair lives as long as the process once made: a handler already running on another
// thread when a watcher goes may still write, and a closed descriptor could by then name another
// file. The handler writes into writeEnd while it is not -1; readEnd is read on the GUI thread.
std::atomic<int> writeEnd{-1};
int readEnd = -1;
int pairWriteEnd = -1;
bool watching = false;
static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler needs a lock-free descriptor");

void drain()
{
    char bytes[16];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {}
}
} // namespace

TerminationWatcher::TerminationWatcher(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), action(std::move(onTerminate))
{
    if (watching)
        return;
    if (readEnd < 0) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
            return;
        pairWriteEnd = pair[0];
        readEnd = pair[1];
    }
    // Bytes of signals taken while no watcher lived are no request to this one.
    drain();
    writeEnd.store(pairWriteEnd);
    struct sigaction handler {
    };
    handler.sa_handler = &TerminationWatcher::handleSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    const bool term = ::sigaction(SIGTERM, &handler, &previousTerm) == 0;
    const bool interrupt = term && ::sigaction(SIGINT, &handler, &previousInt) == 0;
    if (!interrupt) {
        if (term)
            ::sigaction(SIGTERM, &previousTerm, nullptr);
        writeEnd.store(-1);
        return;
    }
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);
    watching = true;
    active = true;
}

TerminationWatcher::~TerminationWatcher()
{
    if (!active)
        return;
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    writeEnd.store(-1);
    delete notifier;
    watching = false;
}

// Async-signal-safe: one send, errno kept for the interrupted code. MSG_NOSIGNAL: a write can
// never raise SIGPIPE here.
void TerminationWatcher::handleSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    const int fd = writeEnd.load();
    if (fd >= 0) [[maybe_unused]]
        const ssize_t written = ::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    errno = saved;
}

void TerminationWatcher::readSignal()
{
    // Several signals before the loop ran are one request.
    drain();
    if (action)
        action();
}
