#include "UpdateInstaller.h"

#include "UpdatePaths.h"
#include "UpdateTree.h"

#include "VersionRule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QStorageInfo>
#include <QUrl>

#include <cstdio>

namespace {

constexpr QFileDevice::Permissions ReadAndExecute = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadUser | QFileDevice::ExeUser
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther;

const QByteArray JournalMagic = QByteArrayLiteral("tovra-install 2");

std::function<void(int)>& stepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// The folder holding a clean absolute path, cut at its last separator: always shorter, so every
// walk up the parents ends (the file system layer gives an overlong path back as its own parent).
QString parentOf(const QString& path)
{
    return path.left(qMax(0, path.lastIndexOf(QLatin1Char('/'))));
}

// The path itself or its nearest existing parent.
QString nearestExisting(QString path)
{
    while (!path.isEmpty() && !QFileInfo::exists(path))
        path = parentOf(path);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QByteArray encode(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

QString decode(const QByteArray& text)
{
    return QUrl::fromPercentEncoding(text);
}

QString checksumPath(const QString& workFolder)
{
    return UpdateInstaller::journalPath(workFolder) + QStringLiteral(".sum");
}

QString rollbackPath(const QString& workFolder)
{
    return QDir::cleanPath(workFolder) + QStringLiteral("/install.rollback");
}

QString backupFolder(const QString& workFolder)
{
    return QDir::cleanPath(workFolder) + QStringLiteral("/backup");
}

QByteArray checksum(const QByteArray& journal)
{
    return QCryptographicHash::hash(journal, QCryptographicHash::Sha256).toHex();
}

// path is a clean absolute path strictly below root.
bool isBelow(const QString& path, const QString& root)
{
    return QDir::cleanPath(path) == path && path.startsWith(root + QLatin1Char('/'));
}

bool sameAsOrBelow(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// A path the installer may change: inside the editor folder, outside the work folder, reached
// without passing through a link.
bool isInstallPath(const QString& path, const QString& editor, const QString& work)
{
    return isBelow(path, editor) && !sameAsOrBelow(path, work)
           && UpdatePaths::resolveInside(editor, path.mid(editor.size() + 1)) == path;
}

// A path in the editor folder (the work folder included) that is reached without passing
// through a link: a link anywhere on the way, even inside the work folder, could lead a move out.
bool isReachedWithoutLinks(const QString& path, const QString& editor)
{
    return isBelow(path, editor)
           && UpdatePaths::resolveInside(editor, path.mid(editor.size() + 1)) == path;
}

// Counts the changes of one commit or resume for the test hook.
struct Progress {
    int changes = 0;
    void changed()
    {
        if (stepHook())
            stepHook()(changes);
        ++changes;
    }
};

// The editor folder's changes of one commit or resume, each made through opened folders.
struct Changes {
    const UpdateTree& tree;
    Progress progress;

    UpdateTree::Kind kind(const QString& path) const { return tree.kind(path); }
    bool present(const QString& path) const { return tree.kind(path) != UpdateTree::Missing; }
    bool move(const QString& from, const QString& to)
    {
        if (!tree.move(from, to))
            return false;
        progress.changed();
        return true;
    }
};

// Carries a step out; running it again after an interruption leaves the same result.
bool forward(const UpdateInstaller::Step& step, Changes& changes, QStringList* failures)
{
    using Step = UpdateInstaller::Step;
    const UpdateTree::Kind target = changes.kind(step.target);
    switch (step.kind) {
    case Step::DeleteFolder:
        if (target == UpdateTree::Folder && changes.tree.removeFolder(step.target))
            changes.progress.changed();
        return true;
    case Step::Delete:
        if (target == UpdateTree::Missing)
            return true;
        if (changes.present(step.backup) || target != UpdateTree::File
            || !changes.move(step.target, step.backup)) {
            *failures << QStringLiteral("Cannot delete file \"%1\"")
                             .arg(QFileInfo(step.target).fileName());
            return false;
        }
        return true;
    case Step::Put:
        break;
    }
    const UpdateTree::Kind staged = changes.kind(step.staged);
    if (staged == UpdateTree::Missing) {
        // Already moved by an earlier, interrupted run: the new file is in place and, when it
        // replaces one, the old file waits in the backup folder.
        if (target == UpdateTree::File
            && (!step.replaces || changes.kind(step.backup) == UpdateTree::File))
            return true;
        *failures << QStringLiteral("Cannot install file \"%1\": its download is missing")
                         .arg(step.target);
        return false;
    }
    if (target != UpdateTree::Missing) {
        if (target == UpdateTree::Unreachable) {
            *failures << QStringLiteral(
                             "Cannot install file \"%1\": a file or link stands on its way")
                             .arg(step.target);
            return false;
        }
        if (target != UpdateTree::File) {
            *failures << QStringLiteral(
                             "Cannot install file \"%1\": a folder or link stands in its place")
                             .arg(step.target);
            return false;
        }
        if (!changes.move(step.target, step.backup)) {
            *failures << QStringLiteral("Cannot set aside the old file \"%1\"").arg(step.target);
            return false;
        }
    }
    for (const QString& folder : step.created) {
        if (changes.kind(folder) != UpdateTree::Folder) {
            if (!changes.tree.makeFolder(folder)) {
                *failures << QStringLiteral("Cannot make the folder \"%1\"").arg(folder);
                return false;
            }
            changes.progress.changed();
        }
    }
    if (!changes.move(step.staged, step.target)) {
        *failures << QStringLiteral("Cannot install file \"%1\" in \"%2\"")
                         .arg(QFileInfo(step.staged).fileName(), step.target);
        return false;
    }
    return true;
}

// Undoes what the journal shows of a step as done, and nothing else; running it again after an
// interruption leaves the same result. A path that cannot be reached without a link fails.
bool backward(const UpdateInstaller::Step& step, Changes& changes, QStringList* failures)
{
    using Step = UpdateInstaller::Step;
    const UpdateTree::Kind target = changes.kind(step.target);
    const UpdateTree::Kind backup = step.kind == Step::DeleteFolder ? UpdateTree::Missing
                                                                    : changes.kind(step.backup);
    const UpdateTree::Kind staged = step.kind == Step::Put ? changes.kind(step.staged)
                                                           : UpdateTree::Missing;
    // A step that shows nothing done has nothing to undo, whatever stands on the way of its
    // target: its download still waits in the work folder and nothing was set aside for it.
    const bool untouched = step.kind == Step::Put
                               ? staged == UpdateTree::File && backup == UpdateTree::Missing
                               : step.kind == Step::Delete && backup == UpdateTree::Missing;
    if (untouched && target == UpdateTree::Unreachable)
        return true;
    if (target == UpdateTree::Unreachable || backup == UpdateTree::Unreachable
        || staged == UpdateTree::Unreachable) {
        *failures << QStringLiteral("Cannot restore file \"%1\": a file or link stands on its way")
                         .arg(step.target);
        return false;
    }
    switch (step.kind) {
    case Step::DeleteFolder:
        if (target == UpdateTree::Missing) {
            if (!changes.tree.makeFolder(step.target)) {
                *failures << QStringLiteral("Cannot restore the folder \"%1\"").arg(step.target);
                return false;
            }
            changes.progress.changed();
        }
        return true;
    case Step::Delete:
        if (backup != UpdateTree::Missing
            && (target != UpdateTree::Missing || !changes.move(step.backup, step.target))) {
            *failures << QStringLiteral("Cannot restore file \"%1\"").arg(step.target);
            return false;
        }
        return true;
    case Step::Put:
        break;
    }
    // The new file is in place only when its download left the work folder and, for a file that
    // replaces another, the old one was set aside first: then it goes back to the work folder.
    const bool done = staged == UpdateTree::Missing && target == UpdateTree::File
                      && (!step.replaces || backup == UpdateTree::File);
    if (done && !changes.move(step.target, step.staged)) {
        *failures << QStringLiteral("Cannot take back file \"%1\"").arg(step.target);
        return false;
    }
    if (backup != UpdateTree::Missing) {
        if (changes.present(step.target) || !changes.move(step.backup, step.target)) {
            *failures << QStringLiteral("Cannot restore file \"%1\"").arg(step.target);
            return false;
        }
    }
    for (auto it = step.created.crbegin(); it != step.created.crend(); ++it) {
        if (changes.kind(*it) == UpdateTree::Folder && changes.tree.removeFolder(*it))
            changes.progress.changed();
    }
    return true;
}

bool applyAll(const QList<UpdateInstaller::Step>& steps, Changes& changes,
              const std::function<void(const UpdateInstaller::Step&)>& log, QStringList* failures)
{
    for (const UpdateInstaller::Step& step : steps) {
        if (!forward(step, changes, failures))
            return false;
        if (log)
            log(step);
    }
    return true;
}

bool rollBackAll(const QList<UpdateInstaller::Step>& steps, Changes& changes, QStringList* failures)
{
    bool ok = true;
    for (auto it = steps.crbegin(); it != steps.crend(); ++it)
        ok = backward(*it, changes, failures) && ok;
    return ok;
}

// Removes the journal and then what only it needed: from here on nothing is unfinished.
void finish(const UpdateTree& tree, const QString& workFolder)
{
    tree.removeFile(UpdateInstaller::journalPath(workFolder));
    tree.removeFile(checksumPath(workFolder));
    tree.removeAll(rollbackPath(workFolder));
    tree.removeAll(backupFolder(workFolder));
}

const QString NotUndone = QStringLiteral(
    "The installation could not be undone; it is finished at the next start");

// Applies the journal forward, or rolls it back when a step fails or a roll-back was under way.
// The journal stays while neither direction could be completed.
bool carryOut(const UpdateTree& tree, const QList<UpdateInstaller::Step>& steps,
              const QString& workFolder,
              const std::function<void(const UpdateInstaller::Step&)>& log, QStringList* failures)
{
    Changes changes{tree, {}};
    const QString marker = rollbackPath(workFolder);
    if (!changes.present(marker)) {
        if (applyAll(steps, changes, log, failures)) {
            finish(tree, workFolder);
            return true;
        }
        if (!tree.writeFile(marker, QByteArray())) {
            *failures << QStringLiteral("Cannot write \"%1\"").arg(marker) << NotUndone;
            return false;
        }
    }
    if (!rollBackAll(steps, changes, failures)) {
        *failures << NotUndone;
        return false;
    }
    finish(tree, workFolder);
    *failures << QStringLiteral("The installation was undone; the editor is unchanged");
    return false;
}

QByteArray listOf(const QStringList& paths)
{
    QByteArrayList encoded;
    for (const QString& path : paths)
        encoded << encode(path);
    return encoded.join(';');
}

QStringList pathsOf(const QByteArray& field)
{
    QStringList paths;
    if (field.isEmpty())
        return paths;
    for (const QByteArray& item : field.split(';'))
        paths << decode(item);
    return paths;
}

QByteArray kindName(const UpdateInstaller::Step& step)
{
    switch (step.kind) {
    case UpdateInstaller::Step::Put:
        return step.replaces ? "rep" : "put";
    case UpdateInstaller::Step::Delete:
        return "del";
    case UpdateInstaller::Step::DeleteFolder:
        return "rmd";
    }
    return "?";
}

// The steps of journal text, each checked: false, with a reason, when one names a path that the
// installer never writes.
bool parseJournal(const QByteArray& text, const QString& workFolder,
                  QList<UpdateInstaller::Step>* steps, QString* error)
{
    using Step = UpdateInstaller::Step;
    const QString work = QDir::cleanPath(workFolder);
    const QString editor = QFileInfo(work).path();
    const QString backups = backupFolder(work);
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QList<QByteArray> head = lines.value(0).split('\t');
    if (head.size() != 3 || head[0] != JournalMagic || decode(head[1]) != editor
        || decode(head[2]) != work) {
        *error = QStringLiteral("the install journal was not written for this folder");
        return false;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() != 6) {
            *error = QStringLiteral("the install journal is damaged");
            return false;
        }
        Step step;
        step.kind = f[0] == "put" || f[0] == "rep" ? Step::Put
                    : f[0] == "del"                ? Step::Delete
                                                   : Step::DeleteFolder;
        step.replaces = f[0] == "rep";
        step.staged = decode(f[1]);
        step.target = decode(f[2]);
        step.backup = decode(f[3]);
        step.label = decode(f[4]);
        step.created = pathsOf(f[5]);
        bool safe = (f[0] == "put" || f[0] == "rep" || f[0] == "del" || f[0] == "rmd")
                    && isInstallPath(step.target, editor, work);
        if (step.kind == Step::Put)
            safe = safe && isBelow(step.staged, work) && !sameAsOrBelow(step.staged, backups)
                   && step.staged != UpdateInstaller::journalPath(work)
                   && step.staged != checksumPath(work) && step.staged != rollbackPath(work);
        if (step.kind == Step::Put)
            safe = safe && isReachedWithoutLinks(step.staged, editor);
        if (step.kind != Step::DeleteFolder)
            safe = safe && isBelow(step.backup, backups)
                   && isReachedWithoutLinks(step.backup, editor);
        for (const QString& folder : step.created)
            safe = safe && isInstallPath(folder, editor, work)
                   && step.target.startsWith(folder + QLatin1Char('/'));
        if (!safe) {
            *error = QStringLiteral("the install journal names a path outside the editor folder or "
                                    "through a link: \"%1\"")
                         .arg(step.target);
            return false;
        }
        *steps << step;
    }
    return true;
}

// The work folder is a folder of its own directly in the editor folder, never a link: whatever
// is done there would otherwise happen where the link leads.
bool isOwnWorkFolder(const UpdateTree& tree, const QString& work, QString* error)
{
    if (!tree.isOpen() || QFileInfo(work).path() != tree.root()) {
        *error = QStringLiteral("The work folder \"%1\" cannot be opened").arg(work);
        return false;
    }
    const UpdateTree::Kind kind = tree.kind(work);
    if (kind != UpdateTree::Folder) {
        *error = kind == UpdateTree::Link
                     ? QStringLiteral(
                           "The work folder \"%1\" is a link; remove it and start the update again")
                           .arg(work)
                     : QStringLiteral("The work folder \"%1\" is not a folder").arg(work);
        return false;
    }
    return true;
}

} // namespace

UpdateInstaller::UpdateInstaller(const QString& editorFolder, const QString& workFolder)
    : m_editorFolder(QDir::cleanPath(editorFolder)), m_workFolder(QDir::cleanPath(workFolder))
{
}

QString UpdateInstaller::journalPath(const QString& workFolder)
{
    return QDir::cleanPath(workFolder) + QStringLiteral("/install.journal");
}

bool UpdateInstaller::hasUnfinishedJournal(const QString& workFolder)
{
    const QFileInfo journal(journalPath(workFolder));
    return journal.exists() || journal.isSymLink();
}

void UpdateInstaller::setStepHook(std::function<void(int)> hook)
{
    stepHook() = std::move(hook);
}

bool UpdateInstaller::addFile(const QString& staged, const QString& relative, const QString& label,
                              const QString& version, QString* error)
{
    const QString target = UpdatePaths::resolveInside(m_editorFolder, relative);
    const QFileInfo source(staged);
    if (!isSafeTarget(target, relative, error))
        return false;
    if (!source.isFile() || source.isSymLink()
        || !QDir::cleanPath(source.absoluteFilePath())
                .startsWith(m_workFolder + QLatin1Char('/'))) {
        *error = QStringLiteral("\"%1\" is not a downloaded file").arg(staged);
        return false;
    }
    // A rename replaces a file at once only within one file system.
    if (QStorageInfo(nearestExisting(target)).device() != QStorageInfo(m_workFolder).device()) {
        *error = QStringLiteral("\"%1\" is on another file system").arg(target);
        return false;
    }
    QFile::setPermissions(staged, ReadAndExecute);
    m_steps << Step{Step::Put, QDir::cleanPath(source.absoluteFilePath()), target, label, version};
    return true;
}

bool UpdateInstaller::isSafeTarget(const QString& target, const QString& relative,
                                   QString* error) const
{
    if (!target.isEmpty() && !sameAsOrBelow(target, m_workFolder))
        return true;
    // A path that stays inside but meets a link of the editor folder itself: the cause is local.
    const QString inside = QDir::cleanPath(m_editorFolder + QLatin1Char('/') + relative);
    const QString link = UpdatePaths::isSafeRelative(relative)
                                 && !sameAsOrBelow(inside, m_workFolder)
                             ? UpdateTree::firstLink(m_editorFolder, inside)
                             : QString();
    if (!link.isEmpty())
        *error = QStringLiteral(
                     "the editor folder holds a link on the way to \"%1\": \"%2\" (links are never "
                     "followed; replace it by the folder or file it stands for and update again)")
                     .arg(relative, link);
    else
        *error = QStringLiteral("the server sent an unsafe path: \"%1\" is not inside \"%2\"")
                     .arg(relative, m_editorFolder);
    return false;
}

bool UpdateInstaller::addDeletion(const QString& relative, const QString& version, QString* error)
{
    const QString target = UpdatePaths::resolveInside(m_editorFolder, relative);
    if (!isSafeTarget(target, relative, error))
        return false;
    m_steps << Step{Step::Delete, QString(), target, relative, version};
    return true;
}

bool UpdateInstaller::commit(const std::function<void(const Step&)>& log, QStringList* failures)
{
    if (hasUnfinishedJournal(m_workFolder)) {
        *failures << QStringLiteral("An earlier installation is unfinished");
        return false;
    }
    // Deletions first, then installations, each kept only when no later version overrides it.
    QList<Step> ordered;
    auto overridden = [this](const Step& step, Step::Kind by, bool strictlyLater) {
        for (const Step& other : m_steps) {
            if (other.kind != by || other.target != step.target)
                continue;
            const bool later = VersionRule::isNewer(other.version, step.version);
            const bool same = !later && !VersionRule::isNewer(step.version, other.version);
            if (later || (!strictlyLater && same))
                return true;
        }
        return false;
    };
    const QString backups = backupFolder(m_workFolder);
    auto nextBackup = [&backups, &ordered] {
        return backups + QLatin1Char('/') + QString::number(ordered.size());
    };
    for (const Step& step : m_steps) {
        if (step.kind != Step::Delete || overridden(step, Step::Put, false))
            continue;
        const QFileInfo target(step.target);
        Step planned = step;
        if (target.isDir() && !target.isSymLink())
            planned.kind = Step::DeleteFolder;
        else if (target.isFile() && !target.isSymLink())
            planned.backup = nextBackup();
        else
            continue; // nothing there, or a link that is never followed
        ordered << planned;
    }
    for (const Step& step : m_steps) {
        if (step.kind != Step::Put || overridden(step, Step::Delete, true))
            continue;
        Step planned = step;
        planned.backup = nextBackup();
        const QFileInfo target(step.target);
        planned.replaces = target.isFile() && !target.isSymLink();
        for (QString folder = parentOf(step.target);
             folder.size() > m_editorFolder.size() && !QFileInfo::exists(folder);
             folder = parentOf(folder))
            planned.created.prepend(folder);
        ordered << planned;
    }
    // Earlier leftovers of a finished run.
    const UpdateTree tree(m_editorFolder);
    QString refusal;
    if (!isOwnWorkFolder(tree, m_workFolder, &refusal)) {
        *failures << refusal;
        return false;
    }
    finish(tree, m_workFolder);
    tree.removeAll(journalPath(m_workFolder) + QStringLiteral(".new"));
    if (!tree.makeFolder(backups)) {
        *failures << QStringLiteral("Cannot make \"%1\"").arg(backups);
        return false;
    }
    QByteArray text = JournalMagic + '\t' + encode(m_editorFolder) + '\t' + encode(m_workFolder)
                      + '\n';
    for (const Step& step : ordered)
        text += kindName(step) + '\t' + encode(step.staged) + '\t' + encode(step.target) + '\t'
                + encode(step.backup) + '\t' + encode(step.label) + '\t' + listOf(step.created)
                + '\n';
    // The checksum first: a journal is never there without it. The journal appears whole, by a
    // rename of its written copy.
    const QString written = journalPath(m_workFolder) + QStringLiteral(".new");
    if (!tree.writeFile(checksumPath(m_workFolder), checksum(text))
        || !tree.writeFile(written, text) || !tree.move(written, journalPath(m_workFolder))) {
        tree.removeFile(written);
        tree.removeFile(checksumPath(m_workFolder));
        tree.removeAll(backups);
        *failures << QStringLiteral("Cannot write \"%1\"").arg(journalPath(m_workFolder));
        return false;
    }
    return carryOut(tree, ordered, m_workFolder, log, failures);
}

bool UpdateInstaller::resume(const QString& workFolder, QStringList* failures, bool* refused)
{
    if (refused)
        *refused = false;
    if (!hasUnfinishedJournal(workFolder))
        return true;
    const QString work = QDir::cleanPath(workFolder);
    const UpdateTree tree(QFileInfo(work).path());
    auto refuse = [failures, refused](const QString& cause) {
        *failures << cause;
        if (refused)
            *refused = true;
        return false;
    };
    QString error;
    if (!isOwnWorkFolder(tree, work, &error))
        return refuse(error);
    // A real journal is small; anything else is not the updater's own.
    QByteArray text, sum;
    if (!tree.readFile(journalPath(work), 64 * 1024 * 1024, &text)
        || !tree.readFile(checksumPath(work), 128, &sum))
        return refuse(QStringLiteral("The install journal cannot be read"));
    if (sum != checksum(text))
        return refuse(QStringLiteral("The install journal does not match its checksum"));
    QList<Step> steps;
    if (!parseJournal(text, work, &steps, &error))
        return refuse(error);
    if (carryOut(tree, steps, work, nullptr, failures)) {
        failures->clear();
        return true;
    }
    // Undone completely: nothing is left unfinished.
    return !hasUnfinishedJournal(work);
}

bool UpdateInstaller::setAside(const QString& workFolder, QString* error)
{
    const QString work = QDir::cleanPath(workFolder);
    const UpdateTree tree(QFileInfo(work).path());
    if (!isOwnWorkFolder(tree, work, error))
        return false;
    // Kept, not deleted: the backups may hold the only copy of an old file.
    const QString aside = work + QStringLiteral("/set-aside-")
                          + QDateTime::currentDateTimeUtc().toString(
                              QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    bool ok = tree.makeFolder(aside);
    for (const QString& path :
         {checksumPath(work), rollbackPath(work), backupFolder(work), journalPath(work)}) {
        if (ok && tree.kind(path) != UpdateTree::Missing)
            ok = tree.move(path, aside + QLatin1Char('/') + QFileInfo(path).fileName());
    }
    if (!ok)
        *error = QStringLiteral("Cannot move the unfinished installation to \"%1\"").arg(aside);
    return ok;
}
