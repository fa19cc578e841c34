// Why the last refused engine call on this thread failed, in words a person can read, kept beside
// the call's int code as errno is kept beside a C library call's -1. A function that refuses sets
// the cause before it returns its code; the caller that shows the refusal takes the cause on the
// same thread. A job the engine runs on a thread of its own (a render, a player start) carries its
// cause back to the thread that waits for it.
//
// Threads: any thread; each thread keeps its own cause. No lock.
#ifndef KERRORCAUSE_H
#define KERRORCAUSE_H

// Keeps the cause of a refusal made by the function named (a printf format) and writes it to the
// standard error as "*** ERROR function : cause".
void k_refuse(const char *function, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Keeps a cause as it is, without writing it (a cause carried back from another thread, or one
// already written).
void k_setErrorCause(const char *cause);
// The cause kept by the last refusal on this thread; "" when none was kept since the last clear.
// Valid until the next refusal or clear on this thread.
const char *k_errorCause(void);
// Forgets the kept cause: a caller clears it before a call whose refusal it will show, so that a
// refusal that names no cause is not shown with an older one.
void k_clearErrorCause(void);

#endif
