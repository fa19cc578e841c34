// SDL2, opened the first time the engine needs it (a thread, a mutex, the sound card) rather
// than by the program loader: the library and the sound, window and input back-ends it brings
// are then never loaded by a program, or before a moment, that plays nothing. The functions
// keep SDL's own signatures; call them as `KSdl_get()->CreateMutex()`.
#ifndef KSDL_H
#define KSDL_H

#include <SDL.h>

// One list of names, laid out by hand: the formatter does not settle on one layout of it.
// clang-format off
#define KSDL_FUNCTIONS(X)                                                                          \
    X(CreateMutex) X(DestroyMutex) X(LockMutex) X(UnlockMutex) X(GetError) X(CreateSemaphore)      \
    X(DestroySemaphore) X(SemWait) X(SemPost) X(SemValue) X(CreateThread) X(WaitThread)             \
    X(GetThreadID) X(SetHint) X(InitSubSystem) X(OpenAudioDevice) X(PauseAudioDevice)               \
    X(CloseAudioDevice) X(GetTicks) X(Delay)
// clang-format on

struct KSdl {
#define KSDL_FIELD(name) decltype(&::SDL_##name) name;
    KSDL_FUNCTIONS(KSDL_FIELD)
#undef KSDL_FIELD
};

// The functions, the library opened on the first call (from any thread); null when it cannot be
// opened or lacks one of them, the reason then written once on the error output.
const KSdl *KSdl_get(void);
// Why the library could not be opened, for the author ("" while it is open or not yet asked for).
const char *KSdl_failure(void);
// Test seam: the library's file name, taken by the first KSdl_get only.
void KSdl_useLibraryForTest(const char *name);

#endif
