// Export preparation: marking elements as left out of the distributable file, and writing that
// file from a prepared clone of the project.
#include "KObjFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "EngineText.h"
#include "KContainer.h"
#include "KFile.h"
#include "KPlayer.h"
#include "KMix.h"
#include "KAudioFile.h"
#include "KObjProgress.h"
#include "KProjectLock.h"

using EngineText::key;

namespace {

// Name of the mix that applyDefaultMix creates in a clone that has no stored mix.
const char* const DefaultMixName = "Default Mix";
// Major-format values compared and set under KAUDIOFMT_MAJOR_MASK in prepareClone; the sub-format
// bits are kept when one is swapped for the other.
const int RawMajor = 0x40000;
const int AuMajor = 0x30000;

// Applies the default-mix policy to a clone without a stored mix; false when it fails.
bool applyDefaultMix(KFile* clone, KObjFile::EDefMix policy)
{
    // Each mix-creating policy tries its preferred builder first and falls back to the other one.
    // A builder counts as successful when it returns 1 or more. DefMixNone leaves the clone
    // without any mix and still succeeds.
    switch (policy) {
    case KObjFile::DefMixAllTracks:
        return createDefaultSlctWithAllTracks(clone, DefaultMixName) >= 1
               || createDefaultSlct(clone, DefaultMixName) >= 1;
    case KObjFile::DefMixPlain:
        return createDefaultSlct(clone, DefaultMixName) >= 1
               || createDefaultSlctWithAllTracks(clone, DefaultMixName) >= 1;
    case KObjFile::DefMixNone:
        return true;
    }
    // Reached only for a value outside the enum, and that fails the export.
    return false;
}

// Prepares the clone: the import group's members and the group go, the default mix policy is
// applied, every track defers to the project's format (with its channel count, or the one given
// for it), the caller's format becomes the project's, hidden-from-export elements are hidden and
// the mix-rule groups and the hidden-from-export group go.
bool prepareClone(KFile* clone, KStreamFormat* format, KObjFile::EDefMix policy,
                  const QHash<QString, int>& channels)
{
    // Tracks among the import group's members are removed from the clone outright, while other
    // members are only detached; then the group itself is deleted. The member names are copied
    // into a QStringList before the loop starts.
    const QByteArray importKey = key(KObjFile::ImportAudioGrpName);
    if (giveElt(clone, importKey.constData())) {
        int count = 0;
        const QStringList members = EngineText::takeNames(
            subEltName(clone, importKey.constData(), &count), count);
        for (const QString& member : members) {
            const QByteArray memberKey = key(member);
            if (isATrack(clone, memberKey.constData()) == 1)
                removeTrack(clone, memberKey.constData());
            else
                delSubElt(clone, importKey.constData(), memberKey.constData());
        }
        deleteElt(clone, importKey.constData());
    }
    // The policy runs only when the clone holds no stored mix. A failing policy aborts the
    // preparation before any track is touched.
    if (MixManager_getMixNbr(clone->mixes) < 1 && !applyDefaultMix(clone, policy))
        return false;

    int trackCount = 0;
    // A name that resolves to no track is skipped. A track without a format record gets a new one,
    // and failing to allocate it aborts. Only names present in the hash get a channel count, e.g.
    // {"Bass": 1} makes just Bass mono in the clone.
    for (const QString& track : EngineText::takeNames(tracksName(clone, &trackCount), trackCount)) {
        KTrack* kTrack = giveTrack(clone, key(track).constData());
        if (!kTrack)
            continue;
        if (!kTrack->format && !(kTrack->format = KStreamFormat_new()))
            return false;
        kTrack->format->code = 0;
        kTrack->format->bits = -1;
        kTrack->format->rate = -1.0;
        if (channels.contains(track))
            kTrack->format->channels = channels.value(track);
    }

    // This changes the caller's own record before it is copied into the clone, so the caller sees
    // the AU code afterwards. The sub-format bits survive the change.
    if ((format->code & KAUDIOFMT_MAJOR_MASK) == RawMajor)
        format->code = AuMajor | (format->code & KAUDIOFMT_SUB_MASK);
    if (!KStreamFormat_copy(clone->format, format))
        return false;

    // The full element list is taken before anything is hidden or deleted, and the rule groups are
    // looked up in that snapshot.
    int eltCount = 0;
    const QStringList all = EngineText::takeNames(allEltsNames(clone, &eltCount), eltCount);
    const QByteArray unvisibleKey = key(KObjFile::UnvisibleGrpName);
    const bool hasUnvisible = giveElt(clone, unvisibleKey.constData()) != nullptr;
    if (hasUnvisible) {
        int count = 0;
        for (const QString& member :
             EngineText::takeNames(subEltName(clone, unvisibleKey.constData(), &count), count))
            if (KElement* elt = giveElt(clone, key(member).constData()))
                _hideEltRec(elt);
    }
    // "__UnusefullGrp__" is 16 characters long, so left(16) compares exactly the prefix.
    for (const QString& name : all)
        if (name.left(16) == KObjFile::RuleGroupPrefix)
            deleteElt(clone, key(name).constData());
    // This group goes last, after its members were hidden, so those members stay in the clone in
    // the hidden state.
    if (hasUnvisible)
        deleteElt(clone, unvisibleKey.constData());
    return true;
}

} // namespace

bool KObjFile::isVisibleToExport(const QString& name) const
{
    // Visible unless isParent reports the hidden-from-export group for this name.
    return !isParent(UnvisibleGrpName, name);
}

bool KObjFile::setVisibleToExport(const QString& name, bool visible)
{
    // The lock covers the whole check-then-change. The group is created when needed, and a request
    // for the current state returns true without any change.
    const KProjectLock lock;
    if (!contains(name))
        return false;
    createUnvisibleGroup();
    const bool hidden = isParent(UnvisibleGrpName, name);
    if (hidden != visible)
        return true;
    const QByteArray groupKey = key(UnvisibleGrpName);
    const int changed = visible ? delSubElt(m_file, groupKey.constData(), key(name).constData())
                                : addSubElt(m_file, groupKey.constData(), key(name).constData());
    if (changed <= 0)
        return false;
    // After each change the play range becomes 0..member count, e.g. 0..3 with three members, so
    // any number of them, none included, may play.
    return setGroupMinMaxPlay(UnvisibleGrpName, 0, getSubEltNbr(UnvisibleGrpName));
}

bool KObjFile::exportToTovraFile(const QString& path, KStreamFormat* format, KObjProgress* progress,
                                 EDefMix policy)
{
    return exportToTovraFile(path, format, progress, policy, {});
}

// Why a track's audio file cannot be read; empty when it can.
static QString audioFileProblem(const QString& path)
{
    // The checks run in order: existence and readability, then a folder, then opening the file as
    // audio. When access succeeds although Qt found the file unreadable, ENOENT is reported
    // instead. The audio file is opened only to test it and is closed at once.
    const QByteArray kPath = QFile::encodeName(path);
    if (!QFileInfo::exists(path) || !QFileInfo(path).isReadable()) {
        const int error = ::access(kPath.constData(), R_OK) != 0 ? errno : ENOENT;
        return QString::fromLocal8Bit(std::strerror(error));
    }
    if (QFileInfo(path).isDir())
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    int frames = 0;
    KAudioFile* audio = openKAudioFile(kPath.constData(), nullptr, &frames);
    if (!audio)
        return KObjFile::tr("ce n'est pas un fichier audio lisible");
    closeKAudioReading(&audio);
    return QString();
}

// Why nothing can be written at `target`: a folder in its place, a missing or closed folder.
static QString targetProblem(const QString& target)
{
    // A folder at the target is reported first, then a parent folder that access finds unwritable,
    // then an existing file that cannot be written. An empty result lets exportFailureCause fall
    // back to the engine's message.
    const QFileInfo info(target);
    if (info.isDir())
        return KObjFile::tr("un dossier porte ce nom");
    const QString folder = info.absolutePath();
    const QByteArray kFolder = QFile::encodeName(folder);
    if (::access(kFolder.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (info.exists() && !info.isWritable())
        return QString::fromLocal8Bit(std::strerror(EACCES));
    return QString();
}

QString KObjFile::exportFailureCause(_KFile* project, const QString& target,
                                     const QString& engineMessage)
{
    // A null project skips the track check. Tracks are checked in engine order under the lock, and
    // only the first unreadable one is named. Tracks with no path, or with the KTRACK_IGNORE_AUDIO
    // path, are passed over.
    if (project) {
        int count = 0;
        const KProjectLock lock;
        for (const QString& track : EngineText::takeNames(tracksName(project, &count), count)) {
            const KTrack* kTrack = giveTrack(project, key(track).constData());
            const QString path = kTrack && kTrack->path ? QFile::decodeName(kTrack->path)
                                                        : QString();
            if (path.isEmpty() || path == QLatin1String(KTRACK_IGNORE_AUDIO))
                continue;
            const QString problem = audioFileProblem(path);
            if (!problem.isEmpty())
                return tr("Impossible de lire le fichier audio \"%1\" de la piste \"%2\" : %3")
                    .arg(QDir::toNativeSeparators(path), track, problem);
        }
    }
    const QString problem = targetProblem(target);
    if (!problem.isEmpty())
        return tr("Impossible d'écrire \"%1\" : %2").arg(QDir::toNativeSeparators(target), problem);
    // An empty engine message is replaced by a generic unknown-error text.
    return tr("L'écriture de \"%1\" a échoué : %2")
        .arg(QDir::toNativeSeparators(target),
             engineMessage.isEmpty() ? tr("erreur inconnue") : engineMessage);
}

void KObjFile::reportExportFailure(_KFile* project, const QString& target, KObjProgress* progress)
{
    // A cancel is no failure; the cause goes where the progress dialog reads it.
    if (!progress || progress->getState() == -1)
        return;
    // The engine's message already in the record is read, then replaced by the full cause.
    progress->setMsg(exportFailureCause(project, target, progress->getMsg()));
    progress->setState(-2);
}

bool KObjFile::exportToTovraFile(const QString& path, KStreamFormat* format, KObjProgress* progress,
                                 EDefMix policy, const QHash<QString, int>& channels)
{
    // These early refusals leave the progress record untouched.
    if (!m_file || !format || path.isEmpty())
        return false;
    KFile* clone;
    {
        // The export runs on a worker: the clone is taken while no edit is half made.
        const KProjectLock lock;
        // The lock is held only for cloning and is released before the preparation and the long
        // write, which both work on the clone.
        clone = KFile_clone(m_file);
    }
    if (!clone)
        return false;
    bool written = false;
    if (prepareClone(clone, format, policy, channels))
        written = exportToTovraPrg(QFile::encodeName(path).constData(), clone, format,
                                   progress ? progress->getKProg() : nullptr)
                  > 0;
    // A failed preparation or write is explained from the clone's track paths. The clone is freed
    // on every path once it exists.
    if (!written)
        reportExportFailure(clone, path, progress);
    _freeZark(clone);
    return written;
}
