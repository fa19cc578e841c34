/*
 * Downloads one URL into a file through an HttpReader. initDownload checks the URL and names the
 * file, downloadFile opens it and starts the reader with a stall timer and an overall deadline,
 * and the reader's succeeded, failed and refused signals end the transfer, keeping or removing the
 * file. Results go out as done or errorRequest through emitLater, tagged with a transfer counter
 * so the signal of a cancelled or superseded transfer is dropped. The static setters change the
 * stall interval and deadline cap for timers started afterwards, in every instance.
 */
#include "HTTPConnexion.h"

#include "UpdateInstaller.h"
#include "UpdatePaths.h"
#include "UpdaterPrompt.h"
#include "UpdaterTitle.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QWidget>

namespace {
int& stallInterval()
{
    // One value shared by all instances, read each time a stall timer starts.
    static int interval = HTTPConnexion::StallInterval;
    return interval;
}

int& deadlineLimit()
{
    // Zero means no cap: downloadFile then uses m_deadline alone.
    static int limit = 0;
    return limit;
}

} // namespace

void HTTPConnexion::setStallInterval(int milliseconds)
{
    stallInterval() = milliseconds;
}

void HTTPConnexion::setDeadlineLimit(int milliseconds)
{
    deadlineLimit() = milliseconds;
}

HTTPConnexion::HTTPConnexion(QObject* parent) : QObject(parent), m_reader(new HttpReader(this))
{
    connect(m_reader, &HttpReader::progress, this, &HTTPConnexion::dataReadProgress);
    connect(m_reader, &HttpReader::succeeded, this, &HTTPConnexion::succeed);
    connect(m_reader, &HttpReader::failed, this, [this] { fail(m_reader->cause()); });
    connect(m_reader, &HttpReader::refused, this, &HTTPConnexion::refuse);
    m_timer.setSingleShot(true);
    m_timer.setInterval(stallInterval());
    connect(&m_timer, &QTimer::timeout, this, &HTTPConnexion::timeout);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this,
            [this] { fail(tr("the download did not end in time")); });
}

HTTPConnexion::~HTTPConnexion()
{
    // Nothing partial stays behind an unfinished download.
    if (m_running) {
        closeSocket();
        finishFile(false);
    }
}

bool HTTPConnexion::initDownload(const QUrl& url, const QString& fileName)
{
    m_url = url;
    QString problem;
    // The checks run in order and the first failing one sets the text; m_url is already replaced
    // even when a check fails.
    if (!url.isValid())
        problem = tr("Error : Invalid URL");
    else if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        problem = tr("Error : You must use HTTP protocol");
    else if (url.path().isEmpty())
        problem = tr("Error : This URL is empty");
    if (!problem.isEmpty()) {
        m_errorText = problem;
        m_error = true;
        return false;
    }
    m_aborted = false;
    m_file.setFileName(fileName);
    return true;
}

bool HTTPConnexion::downloadFile(QIODevice::OpenMode mode)
{
    if (!m_file.open(mode)) {
        m_errorText = tr("Error : Cannot open file ") + m_file.fileName();
        m_error = true;
        // The parent is cast to a widget for the box; the cast yields null when the parent is not
        // a widget.
        UpdaterPrompt::critical(qobject_cast<QWidget*>(parent()), updaterTitle(), m_errorText);
        return false;
    }
    // A new number here makes any signal still queued from the previous transfer stale.
    ++m_transfer;
    m_running = true;
    m_aborted = false;
    m_cause.clear();
    QUrl address = m_url;
    address.setQuery(QString());
    m_reader->start(address, &m_file, m_maxSize, "SonaricUpdate");
    m_timer.start(stallInterval());
    // With a cap of 5000 and m_deadline of 30000, the deadline is 5000; with no cap it is 30000.
    m_deadlineTimer.start(deadlineLimit() > 0 ? qMin(deadlineLimit(), m_deadline) : m_deadline);
    return true;
}

void HTTPConnexion::cancelDownload()
{
    // Cancelling when nothing runs changes nothing, not even the error flag.
    if (!m_running)
        return;
    // A cancelled download ends quietly: no signal, nothing left on disk.
    ++m_transfer;
    m_aborted = true;
    m_error = true;
    closeSocket();
    finishFile(false);
}

// The transfer ends: its timers stop and its socket goes.
void HTTPConnexion::closeSocket()
{
    // Clearing m_running first turns any later fail, such as a deadline firing afterwards, into a
    // no-op.
    m_running = false;
    m_timer.stop();
    m_deadlineTimer.stop();
    m_reader->stop();
}

void HTTPConnexion::finishFile(bool keep)
{
    if (keep) {
        m_file.close();
        return;
    }
    m_file.close();
    if (m_file.exists())
        m_file.remove();
}

// Signals go out from the event loop, never from inside the socket's own: the owner may start
// the next download on them. One of an ended or cancelled transfer is dropped.
void HTTPConnexion::emitLater(void (HTTPConnexion::*signal)())
{
    const quint64 transfer = m_transfer;
    QMetaObject::invokeMethod(
        this,
        [this, transfer, signal] {
            // A transfer captured as 3 whose download was cancelled, which moved the counter to 4,
            // has its signal dropped here.
            if (transfer == m_transfer)
                (this->*signal)();
        },
        Qt::QueuedConnection);
}

void HTTPConnexion::fail(const QString& cause)
{
    // Only the first ending of a running transfer counts; a failure after success, cancel or
    // another failure is ignored.
    if (!m_running)
        return;
    m_cause = cause;
    m_error = true;
    m_resultText = tr("Download failed!");
    closeSocket();
    finishFile(false);
    emitLater(&HTTPConnexion::done);
}

void HTTPConnexion::succeed()
{
    // m_running is still true here, so a failed flush goes through fail and the partial file is
    // removed.
    if (!m_file.flush()) {
        fail(tr("cannot write the download: ") + m_file.errorString());
        return;
    }
    closeSocket();
    finishFile(true);
    m_error = false;
    m_resultText = tr("Download successful!");
    emitLater(&HTTPConnexion::done);
}

// A refused status: the owner shows the one box of it, with its cause.
void HTTPConnexion::refuse()
{
    m_resultText = QStringLiteral("failure...");
    m_cause = m_reader->cause();
    m_aborted = true;
    m_error = true;
    closeSocket();
    finishFile(false);
    emitLater(&HTTPConnexion::errorRequest);
}

void HTTPConnexion::closeDialog()
{
    // Each answer has a connection of its own, closed with it: no connection is kept.
}

void HTTPConnexion::startTimer()
{
    m_timer.setSingleShot(true);
    m_timer.start(stallInterval());
}

void HTTPConnexion::requestDone(bool error)
{
    m_error = error;
    // An empty m_cause falls back to the generic text.
    if (error)
        m_resultText = m_cause.isEmpty() ? tr("Download failed!") : m_cause;
    else
        m_resultText = tr("File downloaded: ") + m_file.fileName();
    m_file.close();
    // Unlike the other endings, this emits done directly, not through emitLater.
    emit done();
}

bool HTTPConnexion::removeDownloadedFile(QStringList names, const QString& downloadFolder)
{
    // A kept install journal still needs what was downloaded: the next start finishes it.
    if (UpdateInstaller::hasUnfinishedJournal(QFileInfo(QDir::cleanPath(downloadFolder)).path()))
        names.clear();
    for (const QString& name : names) {
        const QString path = UpdatePaths::resolveInside(downloadFolder, name);
        // An empty path from resolveInside means the name is skipped.
        if (!path.isEmpty())
            QFile::remove(path);
    }
    // rmdir only removes an empty folder, so it fails when files remain.
    QDir().rmdir(downloadFolder);
    if (m_file.exists())
        return m_file.remove();
    return false;
}
