#include "KSafeFile.h"

#include "KTypes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

struct KSafeFile {
    std::string target; // the file written: for a symbolic link, the file it resolves to
    std::string temp;
    FILE *stream = nullptr;
    int fd = -1;
    bool failed = false;
    int error = 0; // errno of the first failure, 0 while none
    // Test seam: bytes this file may still take, -1 when unlimited.
    int64_t allowance = -1;
    // Bytes written through the stream and not yet handed to the descriptor, up to bufferLimit.
    std::vector<char> buffer;
    size_t bufferLimit = 0;
};

namespace {

std::atomic<int64_t> g_failAfter{-1};

// Large writes in few system calls: exports write hundreds of megabytes in small pieces. With the
// test seam armed, small writes: a refused write shows where it happens, not at the commit.
constexpr size_t k_bufferSize = size_t(1) << 20;
constexpr size_t k_seamBufferSize = size_t(4) << 10;

void noteFailure(KSafeFile *file, int error)
{
    file->failed = true;
    if (file->error == 0)
        file->error = error != 0 ? error : EIO;
}

// Writes to the descriptor, the test seam's allowance included; false with the cause noted.
bool writeOut(KSafeFile *file, const char *data, size_t length)
{
    while (length > 0) {
        size_t chunk = length;
        if (file->allowance >= 0)
            chunk = std::min<size_t>(chunk, static_cast<size_t>(file->allowance));
        if (chunk == 0) {
            noteFailure(file, ENOSPC);
            return false;
        }
        const ssize_t written = ::write(file->fd, data, chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            noteFailure(file, written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
        if (file->allowance >= 0)
            file->allowance -= written;
    }
    return true;
}

bool flushBuffer(KSafeFile *file)
{
    const bool ok = writeOut(file, file->buffer.data(), file->buffer.size());
    file->buffer.clear();
    return ok;
}

// The stream's functions: the record buffers the writes itself, so that the errno of a write
// the disk refuses is kept with the file. A failed write returns 0, never -1: the C library
// adds a negative count to what it has left to write, then copies past the caller's buffer.
ssize_t streamWrite(void *cookie, const char *data, size_t length)
{
    KSafeFile *file = static_cast<KSafeFile *>(cookie);
    bool ok = file->error == 0;
    if (ok && file->buffer.size() + length > file->bufferLimit)
        ok = flushBuffer(file);
    if (ok && length >= file->bufferLimit)
        ok = writeOut(file, data, length);
    else if (ok)
        file->buffer.insert(file->buffer.end(), data, data + length);
    if (!ok) {
        errno = file->error;
        return 0;
    }
    return static_cast<ssize_t>(length);
}

ssize_t streamRead(void *cookie, char *data, size_t length)
{
    KSafeFile *file = static_cast<KSafeFile *>(cookie);
    if (!flushBuffer(file))
        return -1;
    return ::read(file->fd, data, length);
}

int streamSeek(void *cookie, off64_t *offset, int whence)
{
    KSafeFile *file = static_cast<KSafeFile *>(cookie);
    // The position alone (ftell) needs no write.
    if (whence == SEEK_CUR && *offset == 0) {
        const off_t here = lseek(file->fd, 0, SEEK_CUR);
        if (here < 0)
            return -1;
        *offset = here + static_cast<off_t>(file->buffer.size());
        return 0;
    }
    if (!flushBuffer(file))
        return -1;
    const off_t result = lseek(file->fd, *offset, whence);
    if (result < 0)
        return -1;
    *offset = result;
    return 0;
}

int streamClose(void *)
{
    return 0; // the descriptor is closed by the record
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes the temporaries that killed saves of `target` left behind: "<target>.tmp-<pid>-<n>"
// whose process is gone and whose lock (held by every live save) is free.
void removeDeadTemporaries(const std::string &target)
{
    const std::string folder = folderOf(target);
    const size_t slash = target.rfind('/');
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) +
                               ".tmp-";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        char *end = nullptr;
        const long pid = std::strtol(name + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || pid == getpid())
            continue;
        std::strtoul(end + 1, &end, 10);
        if (*end != '\0' || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

void release(KSafeFile *file, bool removeTemp)
{
    if (file->stream)
        std::fclose(file->stream);
    if (file->fd >= 0)
        close(file->fd);
    if (removeTemp && !file->temp.empty())
        unlink(file->temp.c_str());
    delete file;
}

// The file a save of `target` writes: the target itself, or the file a symbolic link (through
// any chain of links) resolves to. False with errno set for a dangling link or a loop of links.
bool resolveTarget(const char *target, std::string *resolved)
{
    struct stat info;
    if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) {
        *resolved = target;
        return true;
    }
    char *real = realpath(target, nullptr);
    if (!real)
        return false;
    *resolved = real;
    std::free(real);
    return true;
}

} // namespace

KSafeFile *KSafeFile_open(const char *target)
{
    if (!target || !*target) {
        std::fprintf(stderr, "*** ERROR KSafeFile_open : no target file\n");
        errno = EINVAL;
        return nullptr;
    }
    std::string resolved;
    if (!resolveTarget(target, &resolved)) {
        const int cause = errno;
        std::fprintf(stderr, "*** ERROR KSafeFile_open : the link \"%s\" leads to no file (%s)\n",
                     target, std::strerror(cause));
        errno = cause;
        return nullptr;
    }
    static std::atomic<unsigned> counter{0};
    removeDeadTemporaries(resolved);
    KSafeFile *file = new KSafeFile;
    file->target = resolved;
    for (int attempt = 0; attempt < 100 && file->fd < 0; ++attempt) {
        file->temp = file->target + ".tmp-" + std::to_string(getpid()) + "-" +
                     std::to_string(counter.fetch_add(1));
        file->fd = open(file->temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file->fd < 0 && errno != EEXIST)
            break;
    }
    // Held until the record is released: a later save never takes this file for debris.
    if (file->fd >= 0)
        flock(file->fd, LOCK_EX | LOCK_NB);
    if (file->fd < 0) {
        const int cause = errno;
        std::fprintf(stderr, "*** ERROR KSafeFile_open : cannot write beside \"%s\" (%s)\n",
                     file->target.c_str(), std::strerror(cause));
        file->temp.clear();
        release(file, false);
        errno = cause;
        return nullptr;
    }
    file->allowance = g_failAfter.load();
    file->bufferLimit = file->allowance >= 0 ? k_seamBufferSize : k_bufferSize;
    file->buffer.reserve(file->bufferLimit);
    // The stream itself is unbuffered: the record's buffer stands in for the C library's.
    cookie_io_functions_t functions = {streamRead, streamWrite, streamSeek, streamClose};
    file->stream = fopencookie(file, "w+", functions);
    if (file->stream)
        setvbuf(file->stream, nullptr, _IONBF, 0);
    if (!file->stream) {
        const int cause = errno;
        std::fprintf(stderr, "*** ERROR KSafeFile_open : cannot open a stream on \"%s\" (%s)\n",
                     file->temp.c_str(), std::strerror(cause));
        release(file, true);
        errno = cause;
        return nullptr;
    }
    return file;
}

FILE *KSafeFile_stream(const KSafeFile *file)
{
    return file ? file->stream : nullptr;
}

const char *KSafeFile_tempPath(const KSafeFile *file)
{
    return file ? file->temp.c_str() : nullptr;
}

int KSafeFile_fd(const KSafeFile *file)
{
    return file ? file->fd : -1;
}

bool KSafeFile_write(KSafeFile *file, const void *data, size_t length)
{
    if (!file || file->failed || (!data && length > 0))
        return false;
    if (length > 0 && std::fwrite(data, 1, length, file->stream) != length)
        noteFailure(file, file->error != 0 ? file->error : errno);
    return !file->failed;
}

void KSafeFile_fail(KSafeFile *file)
{
    if (file)
        file->failed = true;
}

int KSafeFile_error(const KSafeFile *file)
{
    return file ? file->error : 0;
}

int KSafeFile_commit(KSafeFile **pointer)
{
    if (!pointer || !*pointer) {
        errno = EINVAL;
        return 0;
    }
    KSafeFile *file = *pointer;
    *pointer = nullptr;
    const char *step = nullptr;
    if (file->failed) {
        step = "an earlier write failed";
        if (file->error == 0)
            file->error = ECANCELED;
    } else if (std::fflush(file->stream) != 0 || !flushBuffer(file) || std::ferror(file->stream)) {
        step = "write";
    } else if (fsync(file->fd) != 0) {
        step = "sync";
    }
    if (!step) {
        const int closed = std::fclose(file->stream);
        file->stream = nullptr;
        if (closed != 0)
            step = "close";
    }
    if (!step) {
        // A replaced file keeps its permissions.
        struct stat old;
        if (stat(file->target.c_str(), &old) == 0)
            fchmod(file->fd, old.st_mode & 07777);
        if (close(file->fd) != 0)
            step = "close";
        file->fd = -1;
    }
    if (!step && rename(file->temp.c_str(), file->target.c_str()) != 0)
        step = "rename";
    if (step) {
        noteFailure(file, errno);
        const int cause = file->error;
        std::fprintf(stderr, "*** ERROR KSafeFile_commit : cannot write \"%s\" (%s: %s)\n",
                     file->target.c_str(), step, std::strerror(cause));
        release(file, true);
        errno = cause;
        return 0;
    }
    // The rename itself reaches the disk with the folder.
    const int folder = open(folderOf(file->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    release(file, false);
    return 1;
}

int KSafeFile_commitJob(KSafeFile **pointer, KProgress *progress, bool lastStage)
{
    if (!pointer || !*pointer) {
        errno = EINVAL;
        return 0;
    }
    KSafeFile *file = *pointer;
    KProgress_holdPoint(progress, "finalize");
    // The slow part first, while a cancel can still be honoured; the commit's own sync then
    // finds nothing left to write.
    if (!file->failed) {
        if (std::fflush(file->stream) != 0 || !flushBuffer(file) || std::ferror(file->stream))
            noteFailure(file, errno);
        else if (fsync(file->fd) != 0)
            noteFailure(file, errno);
    }
    if (!file->failed) {
        const bool cancelled = lastStage ? KProgress_finishJob(progress) == 0
                                         : KProgress_getState(progress) == KPROGRESS_STOPPED;
        if (cancelled) {
            KSafeFile_discard(pointer);
            errno = ECANCELED;
            return -1;
        }
    }
    return KSafeFile_commit(pointer);
}

void KSafeFile_discard(KSafeFile **pointer)
{
    if (!pointer || !*pointer)
        return;
    release(*pointer, true);
    *pointer = nullptr;
}

std::string KSafeFile_message(const char *text, int error)
{
    std::string message = text ? text : "";
    if (error != 0)
        message += std::string(" (") + std::strerror(error) + ")";
    return message;
}

void KSafeFile_failWritesAfter(int64_t bytes)
{
    g_failAfter.store(bytes < 0 ? -1 : bytes);
}
