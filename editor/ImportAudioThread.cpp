/*
 * Adds a list of audio files to a project document one at a time on a worker thread, keeping the
 * track name returned for each accepted file and the path of each refused one. Both lists are
 * appended under the mutex the getters take, so the GUI thread can read them during the import.
 * After the loop, a stop, any refusal or full success each set their own message, final state and
 * signal. A refusal report examines each refused file again to give its cause.
 */
#include "ImportAudioThread.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include "KAudioFile.h"
#include "KCtrlFile.h"
#include "KObjProgress.h"
#include "ZazuzoziZadiviDU.h"

namespace {

// Null when no main window exists yet; the thread then refuses every file, because run adds
// nothing without a document.
KCtrlFile* mainWindowDocument()
{
    return ZazuzoziZadiviDU::hasInstance() ? ZazuzoziZadiviDU::getInstance()->getTovraFile()
                                           : nullptr;
}

// Whether the file starts as one of the audio containers the reader knows.
bool looksLikeAudio(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only 12 bytes are read; a shorter file fails any test that needs more bytes than it holds,
    // so an empty array gives false.
    const QByteArray head = file.read(12);
    return (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") || head.startsWith("fLaC")
           || head.startsWith("OggS") || head.startsWith("ID3") || head.startsWith("FORM")
           || head.startsWith(".snd") || head.startsWith("caff")
           || (head.size() >= 2 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0);
}

// Why the document could not add the file as a track.
QString refusalCause(const QString& path)
{
    // The checks run from the cheapest file-system test to the reader's own verdict, and the first
    // one that matches gives the cause, so a missing file is never opened.
    const QFileInfo info(path);
    if (!info.exists())
        return ImportAudioThread::tr("fichier introuvable");
    if (!info.isFile())
        return ImportAudioThread::tr("ce n'est pas un fichier");
    if (!info.isReadable())
        return ImportAudioThread::tr("lecture refusée");
    if (info.size() == 0)
        return ImportAudioThread::tr("fichier vide");
    if (!looksLikeAudio(path))
        return ImportAudioThread::tr("ce n'est pas un fichier audio");
    // The player's own reason, when its reader refuses the file (channels, rate, codec).
    char cause[200] = "";
    // The cause buffer starts empty, so a reader that refuses without writing a cause, or that
    // accepts the file, falls through to the general message below.
    if (!k_audioFilePlayable(QFile::encodeName(path).constData(), cause, sizeof(cause))
        && cause[0] != '\0')
        return QString::fromUtf8(cause);
    return ImportAudioThread::tr("données audio endommagées ou codage non pris en charge");
}

// One line per refused file: its name between double quotes and the cause.
QString refusedLines(const QStringList& paths)
{
    QStringList lines;
    for (const QString& path : paths)
        lines << "\"" + QFileInfo(path).fileName() + "\" : " + refusalCause(path);
    return lines.join('\n');
}

} // namespace

ImportAudioThread::ImportAudioThread(const QStringList& paths, QObject* parent)
    : ImportAudioThread(paths, mainWindowDocument(), parent)
{
}

ImportAudioThread::ImportAudioThread(const QStringList& paths, KCtrlFile* document, QObject* parent)
    : KObjThread(new KObjProgress, parent), m_paths(paths), m_document(document)
{
}

ImportAudioThread::~ImportAudioThread()
{
    // stopAndWait is called before progress is deleted, as run writes to that object.
    stopAndWait();
    delete progress;
}

QStringList ImportAudioThread::getTrackNames() const
{
    QMutexLocker lock(&m_mutex);
    return m_trackNames;
}

QStringList ImportAudioThread::getFailedPaths() const
{
    QMutexLocker lock(&m_mutex);
    return m_failedPaths;
}

void ImportAudioThread::run()
{
    const int n = m_paths.size();
    progress->setState(2);
    progress->setMsg(tr("Initialisation de l'import..."));
    int i = 0;
    for (; keepRunning && i < n; ++i) {
        const QString& path = m_paths.at(i);
        progress->setMsg(tr("Importer une piste") + " \"" + QFileInfo(path).fileName() + "\"...");
        // An empty name means the document refused the file; a null document gives the same
        // result.
        const QString name = m_document ? m_document->addTrack(QString(), path, nullptr)
                                        : QString();
        {
            QMutexLocker lock(&m_mutex);
            if (name.isEmpty())
                m_failedPaths << path;
            else
                m_trackNames << name;
        }
        // Example: with 4 files the bar reads 0.25, 0.5, 0.75 and 1.0; n is at least 1 whenever
        // the body runs, so nothing divides by zero.
        progress->setProg(double(i + 1) / n);
    }
    const QStringList failed = getFailedPaths();
    // i stays below n only when keepRunning ended the loop early; an empty list gives i and n both
    // 0 and ends as a success with no tracks.
    if (i < n) {
        progress->setMsg(tr("Import interrompu"));
        progress->setState(-2);
        emit failure();
    } else if (!failed.isEmpty()) {
        // One report: how many files went in, then each refused file with its cause.
        progress->setMsg(tr("%1 fichiers importés sur %2. Refusés :").arg(n - failed.size()).arg(n)
                         + "\n" + refusedLines(failed));
        progress->setState(-2);
        emit failure();
    } else {
        progress->setMsg(tr("Piste audio importée !"));
        progress->setState(3);
        emit success();
    }
}
