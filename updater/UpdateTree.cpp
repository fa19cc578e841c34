/*
 * Performs every change below the editor folder through descriptors. Each path is split below the
 * root, and each folder on the way is opened with O_NOFOLLOW starting from a duplicate of the root
 * descriptor, so a link on the way makes the call fail instead of leading elsewhere. Each
 * operation then acts on the last component relative to that parent descriptor with the *at system
 * calls, and a scope guard closes every descriptor opened. Only firstLink works on plain paths, by
 * asking each component in turn.
 */
#include "UpdateTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used for every folder below the root: O_DIRECTORY makes a file fail to open as a folder and
// O_NOFOLLOW makes a link fail, so a walk never leaves the tree.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd;
    explicit Fd(int value) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Not copyable, since two copies would close the same descriptor twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Removes name in folder: a folder with everything it holds, anything else itself.
bool removeAllAt(int folder, const QByteArray& name, int depth)
{
    struct stat info;
    // Looks at name itself, not at a link's target, so a link counts as a non-folder and is
    // unlinked, never descended into.
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
    // Past this depth a tree is not the updater's own.
    if (depth > 256)
        return false;
    const int inner = ::openat(folder, name.constData(), FolderFlags);
    if (inner < 0)
        return false;
    // On success fdopendir takes over inner, so the later closedir closes it; only on failure is
    // it closed here.
    DIR* listing = ::fdopendir(inner);
    if (!listing) {
        ::close(inner);
        return false;
    }
    // All names are gathered before any is removed, so the listing is never read while its folder
    // changes.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            names << entryName;
    }
    bool ok = true;
    // A failure does not stop the loop: every other entry is still tried, and ok stays false once
    // any entry failed.
    for (const QByteArray& entryName : names)
        ok = removeAllAt(::dirfd(listing), entryName, depth + 1) && ok;
    ::closedir(listing);
    // The folder goes last, once emptied; if an entry could not be removed, the folder is not
    // empty and its removal fails too.
    return ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && ok;
}

} // namespace

UpdateTree::UpdateTree(const QString& root) : m_rootPath(QDir::cleanPath(root))
{
    // Opened without O_NOFOLLOW, so the root may be a link; every later open starts from this
    // descriptor, not from the path.
    m_root = ::open(QFile::encodeName(m_rootPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

UpdateTree::~UpdateTree()
{
    if (m_root >= 0)
        ::close(m_root);
}

int UpdateTree::openParent(const QString& path, QByteArray* name) const
{
    // Only a clean path strictly below the root is taken: the root itself, a path with "..", a
    // doubled or trailing slash, or one outside the root fails with EINVAL.
    if (m_root < 0 || QDir::cleanPath(path) != path
        || !path.startsWith(m_rootPath + QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    // With root /opt/ed and path /opt/ed/lib/a.so the parts are lib and a.so; the loop opens lib
    // from the root and returns it with name a.so.
    const QStringList parts = path.mid(m_rootPath.size() + 1).split(QLatin1Char('/'));
    // A duplicate, so that closing the walk's descriptors never closes m_root.
    int folder = ::dup(m_root);
    for (int i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int inner = ::openat(folder, QFile::encodeName(parts[i]).constData(), FolderFlags);
        // The errno of openat is kept across close, so the caller sees why the open failed.
        const int error = errno;
        ::close(folder);
        folder = inner;
        errno = error;
    }
    *name = QFile::encodeName(parts.last());
    return folder;
}

UpdateTree::Kind UpdateTree::kind(const QString& path) const
{
    // A name too long for the file system cannot be there.
    const auto absent = [] { return errno == ENOENT || errno == ENAMETOOLONG; };
    QByteArray name;
    const Fd folder(openParent(path, &name));
    if (folder.fd < 0)
        return absent() ? Missing : Unreachable;
    struct stat info;
    if (::fstatat(folder.fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return absent() ? Missing : Unreachable;
    if (S_ISREG(info.st_mode))
        return File;
    if (S_ISDIR(info.st_mode))
        return Folder;
    return S_ISLNK(info.st_mode) ? Link : Other;
}

bool UpdateTree::move(const QString& from, const QString& to) const
{
    QByteArray fromName, toName;
    const Fd fromFolder(openParent(from, &fromName));
    const Fd toFolder(openParent(to, &toName));
    if (fromFolder.fd < 0 || toFolder.fd < 0)
        return false;
    // RENAME_NOREPLACE refuses in one step when to exists.
    if (::renameat2(fromFolder.fd, fromName.constData(), toFolder.fd, toName.constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    // EINVAL here stands for a file system without RENAME_NOREPLACE; any other error is final.
    if (errno != EINVAL)
        return false;
    // A file system without the no-replace rename: check, then rename.
    struct stat info;
    // Only a clear ENOENT lets the plain rename go on; an existing target or a stat that fails
    // otherwise refuses.
    if (::fstatat(toFolder.fd, toName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        || errno != ENOENT)
        return false;
    return ::renameat(fromFolder.fd, fromName.constData(), toFolder.fd, toName.constData()) == 0;
}

bool UpdateTree::makeFolder(const QString& path) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    return folder.fd >= 0 && ::mkdirat(folder.fd, name.constData(), 0755) == 0;
}

bool UpdateTree::removeFolder(const QString& path) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    return folder.fd >= 0 && ::unlinkat(folder.fd, name.constData(), AT_REMOVEDIR) == 0;
}

bool UpdateTree::removeFile(const QString& path) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    return folder.fd >= 0 && ::unlinkat(folder.fd, name.constData(), 0) == 0;
}

bool UpdateTree::removeAll(const QString& path) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    // A missing folder on the way counts as done, as when the name itself is missing.
    if (folder.fd < 0)
        return errno == ENOENT;
    return removeAllAt(folder.fd, name, 0);
}

bool UpdateTree::writeFile(const QString& path, const QByteArray& data) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    if (folder.fd < 0)
        return false;
    // O_NOFOLLOW makes a link in place of the file fail instead of writing to its target; O_TRUNC
    // drops the old content.
    const Fd file(::openat(folder.fd, name.constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.fd < 0)
        return false;
    qint64 written = 0;
    // Loops because write may take only part of the data; a zero or failed write returns false
    // with the file part-written.
    while (written < data.size()) {
        const ssize_t n = ::write(file.fd, data.constData() + written,
                                  size_t(data.size() - written));
        if (n <= 0)
            return false;
        written += n;
    }
    // The data must reach the disk before success is reported.
    return ::fsync(file.fd) == 0;
}

bool UpdateTree::readFile(const QString& path, qint64 limit, QByteArray* data) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    if (folder.fd < 0)
        return false;
    const Fd file(::openat(folder.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    // The type and size come from the opened descriptor, so they describe the file actually read.
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > limit)
        return false;
    // A QFile opened on a descriptor does not close it by default; the Fd guard does.
    QFile reader;
    if (!reader.open(file.fd, QIODevice::ReadOnly))
        return false;
    *data = reader.read(limit + 1);
    return data->size() <= limit;
}

int UpdateTree::openFolder(const QString& path) const
{
    QByteArray name;
    const Fd folder(openParent(path, &name));
    // The returned descriptor belongs to the caller; only the parent's is closed here.
    return folder.fd < 0 ? -1 : ::openat(folder.fd, name.constData(), FolderFlags);
}

QString UpdateTree::firstLink(const QString& root, const QString& path)
{
    // Works on paths without the open root and does not check the root itself; with root /a and
    // path /a/b/c it asks /a/b, then /a/b/c.
    const QString base = QDir::cleanPath(root);
    if (!path.startsWith(base + QLatin1Char('/')))
        return QString();
    QString walk = base;
    for (const QString& part : path.mid(base.size() + 1).split(QLatin1Char('/'))) {
        walk += QLatin1Char('/') + part;
        if (QFileInfo(walk).isSymLink())
            return walk;
    }
    return QString();
}
