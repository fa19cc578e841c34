/*
 * Static helpers around engine calls for the project file and for audio conversion. Before each
 * engine call, texts become UTF-8 or engine bytes and paths become the local file-name encoding;
 * engine results come back as QStrings. A write counts as done only when the engine returns a
 * positive value. convertStereoToMono writes to a free temporary file beside the target when
 * source and destination are one file, then renames that file over the source. fileStamp and
 * causeText wrap system calls and share no state.
 */
#include "TovraOLib.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "AppServices.h"
#include "EngineText.h"
#include "KAudioConvert.h"
#include "KContainer.h"
#include "KTypes.h"

bool TovraOLib::writeStreamInFile(const QString& text, const QString& path)
{
    // An empty path fails before the engine is called.
    if (path.isEmpty())
        return false;
    // The text's own UTF-8 bytes, not a copy of them in an engine string.
    const QByteArray bytes = text.toUtf8();
    // constData points into kPath, so the array must outlive the engine call.
    const QByteArray kPath = QFile::encodeName(path);
    // An empty text still writes a container, with an empty description.
    return MeskToOgg5(nullptr, kPath.constData(), nullptr, bytes.constData(), nullptr) > 0;
}

bool TovraOLib::writeEngineTextInFile(std::string text, const QString& path, QString* cause)
{
    if (path.isEmpty()) {
        if (cause)
            *cause = causeText(ENOENT);
        return false;
    }
    // text is this function's own copy, so converting it never alters the caller's string.
    AppServices::engineTextToUtf8(text);
    // errno is cleared so that a failure which sets no errno reads "unknown error" through
    // causeText(0), not a stale reason.
    errno = 0;
    const bool written = MeskToOgg5(nullptr, QFile::encodeName(path).constData(), nullptr,
                                    text.c_str(), nullptr)
                         > 0;
    if (!written && cause)
        *cause = causeText(errno);
    return written;
}

QString TovraOLib::fileStamp(const QString& path)
{
    struct stat info;
    // stat follows links, so the stamp describes the file a link leads to; an empty path or a
    // failed stat gives a null string.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    // Device 2049, inode 12, size 4096, change times 5 s 250 ns and 7 s 0 ns give
    // "2049:12:4096:5.250:7.0"; nanoseconds are not padded, so the text is only for comparing.
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(info.st_dev)
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(info.st_ctim.tv_sec)
        .arg(info.st_ctim.tv_nsec);
}

QString TovraOLib::causeText(int error)
{
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                      : QStringLiteral("unknown error");
}

QString TovraOLib::readStreamFromFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    char* text = extractXmlDescFromOgg(QFile::encodeName(path).constData());
    // The engine gives null when it finds no description, and the result then stays null.
    QString result = text ? EngineText::fromEngine(text) : QString();
    EngineText::release(text);
    // A null result becomes an empty, non-null string, so callers never see isNull().
    return result.isNull() ? QString("") : result;
}

QString TovraOLib::getMsgError(EReturn code)
{
    return EngineText::fromEngine(getStrTvrError(code));
}

// "<complete base>.<n>.tmp.<suffix>" in the folder of `path`, the first n that is free.
static QString freeTemporaryPath(const QFileInfo& target)
{
    // For "/music/song.take.wav" the first candidate is "/music/song.take.0.tmp.wav".
    const QString stem = target.absolutePath() + '/' + target.completeBaseName() + '.';
    for (int n = 0;; ++n) {
        const QString candidate = stem + QString::number(n) + ".tmp." + target.suffix();
        // exists() follows links and is false for a dangling one, so isSymLink also rejects names
        // taken by such links; the loop has no upper bound.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

bool TovraOLib::convertStereoToMono(const QString& source, const QString& destination,
                                    QString* cause)
{
    // Cleared first so that a success leaves an empty cause.
    if (cause)
        cause->clear();
    if (source.isEmpty() || destination.isEmpty()) {
        if (cause)
            *cause = QStringLiteral("no file named");
        return false;
    }
    const QFileInfo sourceInfo(source);
    const QFileInfo destinationInfo(destination);
    // The exists() test stops a missing destination, whose canonical path is empty, from matching
    // a missing source.
    const bool inPlace = source == destination
                         || (destinationInfo.exists()
                             && sourceInfo.canonicalFilePath()
                                    == destinationInfo.canonicalFilePath());
    const QString output = inPlace ? freeTemporaryPath(destinationInfo) : destination;
    const QByteArray kSource = QFile::encodeName(source);
    const QByteArray kOutput = QFile::encodeName(output);
    // Starts empty so the cause stays empty if the engine writes no reason.
    char engineCause[1024] = "";
    if (k_convertStereoToMonoWithCause(kSource.constData(), kOutput.constData(), engineCause,
                                       sizeof(engineCause))
        == 0) {
        // The engine wrote only to the temporary file, so removing it leaves the source as it was.
        if (inPlace)
            QFile::remove(output);
        if (cause)
            *cause = QString::fromLocal8Bit(engineCause);
        return false;
    }
    if (!inPlace)
        return true;
    // rename(2) replaces the source atomically: the source is never removed before the mono
    // file stands in its place.
    const QByteArray kTarget = QFile::encodeName(sourceInfo.canonicalFilePath());
    if (std::rename(kOutput.constData(), kTarget.constData()) != 0) {
        // Saved before QFile::remove can change errno.
        const int error = errno;
        QFile::remove(output);
        if (cause)
            *cause = QString("cannot replace \"%1\" (%2)")
                         .arg(source, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}
