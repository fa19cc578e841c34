// Changes to the editor folder made through opened folder handles. Every path is a clean absolute
// path below the root; each folder on its way is opened with O_NOFOLLOW, so a link anywhere below
// the root is refused at the moment of use, not only when a plan was checked. The root itself is
// opened once and may be reached through a link.
#ifndef UPDATE_TREE_H
#define UPDATE_TREE_H

#include <QByteArray>
#include <QString>

class UpdateTree
{
public:
    // Missing: nothing there (or a folder on the way missing). Unreachable: a link, a file or an
    // unreadable folder stands on the way, or path is not below the root.
    enum Kind { Missing, File, Folder, Link, Other, Unreachable };

    explicit UpdateTree(const QString& root);
    ~UpdateTree();
    UpdateTree(const UpdateTree&) = delete;
    UpdateTree& operator=(const UpdateTree&) = delete;

    bool isOpen() const { return m_root >= 0; }
    const QString& root() const { return m_rootPath; }

    // What path is, the last component not followed.
    Kind kind(const QString& path) const;
    // Moves from to to; refused when to exists.
    bool move(const QString& from, const QString& to) const;
    bool makeFolder(const QString& path) const;
    // Removes an empty folder.
    bool removeFolder(const QString& path) const;
    // Removes a file or link (never what it leads to).
    bool removeFile(const QString& path) const;
    // Removes path whatever it is: a folder with all it holds, each link itself, never followed.
    bool removeAll(const QString& path) const;
    // Creates (or empties) the file path and writes data into it.
    bool writeFile(const QString& path, const QByteArray& data) const;
    // The content of the file path, or false when it is larger than limit or not a plain file.
    bool readFile(const QString& path, qint64 limit, QByteArray* data) const;

    // A handle on the folder path, opened without following a link, that the caller closes; -1
    // when it cannot be opened so.
    int openFolder(const QString& path) const;

    // The first component of path, from the root down, that is a link; empty when none.
    static QString firstLink(const QString& root, const QString& path);

private:
    // A handle on the folder holding path and its last component; -1 with errno set when a folder
    // on the way cannot be opened without following a link.
    int openParent(const QString& path, QByteArray* name) const;

    int m_root = -1;
    QString m_rootPath;
};

#endif
