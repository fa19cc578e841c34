// Saves that never leave a half-written file: the data goes to a temporary file in the target's
// folder, and only a complete, flushed and synced file is renamed over the target. On any
// failure the temporary is removed and the previous target stays as it was. A save killed
// before its commit leaves its temporary behind; the next save of the same target removes it.
//
// Threads: any; a KSafeFile is used by one thread at a time. The test seam is process-wide.
#ifndef KSAFEFILE_H
#define KSAFEFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

typedef struct KSafeFile KSafeFile;
typedef struct KProgress KProgress;

// Creates the temporary file beside `target` (opened for reading and writing, binary). A target
// that is a symbolic link stands for the file it finally resolves to: that file is replaced and
// the link kept. Null, with a line on the standard error stream and errno set to the cause, when
// the temporary cannot be created or the link leads to no file.
KSafeFile *KSafeFile_open(const char *target);
// The temporary file's stream: write, seek and read it freely until commit or discard.
FILE *KSafeFile_stream(const KSafeFile *file);
const char *KSafeFile_tempPath(const KSafeFile *file);
// The temporary's descriptor, for writers that take one (write either through it or through the
// stream, not both); -1 for null.
int KSafeFile_fd(const KSafeFile *file);
// Writes every byte or returns false (and remembers the failure, so commit refuses). Writes
// through the stream are checked the same way: the errno of a write the disk refuses is kept.
bool KSafeFile_write(KSafeFile *file, const void *data, size_t length);
// Marks the file as failed: commit then discards it.
void KSafeFile_fail(KSafeFile *file);
// The errno of the first write (through the file or its stream) the disk refused; 0 when none.
int KSafeFile_error(const KSafeFile *file);
// Flushes, checks the stream's error flag, syncs, closes and renames the temporary over the
// target (keeping the old target's permissions). 1 on success; 0 on any failure, the temporary
// removed, the target untouched and errno set to the cause (that of the first refused write, or
// ECANCELED for a file marked failed). Frees the record and clears the caller's pointer.
int KSafeFile_commit(KSafeFile **file);
// The commit of a job's file, which a person may cancel while the data is synced (the longest
// step of a large file): after the sync, a cancelled job (its record stopped) writes nothing;
// otherwise the last stage takes its point of no return (KProgress_finishJob) and renames, and an
// earlier stage (whose file is a temporary for the next one) renames. 1 written; 0 failed, errno
// set to the cause; -1 cancelled, nothing written. Frees the record and clears the pointer.
int KSafeFile_commitJob(KSafeFile **file, KProgress *progress, bool lastStage);
// Closes and removes the temporary; the target stays as it was. Null is ignored.
void KSafeFile_discard(KSafeFile **file);

// A failure message naming its cause: "text (cause)", or the text alone when `error` is 0.
std::string KSafeFile_message(const char *text, int error);

// Test seam: files opened after this call fail every write once `bytes` bytes have been written
// to them (the write then reports ENOSPC, as a full disk would); their stream hands its writes on
// in small blocks, so a refused write shows where it happens. Writes to the descriptor are not
// counted. A negative value disarms it.
void KSafeFile_failWritesAfter(int64_t bytes);

#endif
