/*
 * Drives one update run of the editor in its folder. The run locks the work folder, finishes or
 * sets aside an interrupted install journal, downloads the description, and reads it on a worker
 * thread. It then fetches each listed file one at a time through one downloader whose done signal
 * re-enters downloadAndInstall, unpacks archives on a worker, and plans and commits the
 * installation through UpdateInstaller on another worker. The flags m_ended, m_closing and
 * m_closed make late signals start nothing, and a cancel during reading or installing waits for
 * that worker. Clean-up removals run one at a time on a removal thread, and endRun waits for them
 * before it closes and releases the lock.
 */
#include "UpdateSonaricPro.h"

#include "ConnexionWindowUi.h"
#include "HTTPConnexion.h"
#include "QtComp.h"
#include "UpdateInstaller.h"
#include "UpdatePaths.h"
#include "UpdatePlatform.h"
#include "UpdateTree.h"
#include "UpdateWindowUi.h"
#include "UpdaterPrompt.h"
#include "UpdaterTheme.h"
#include "UpdaterTitle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

const QString UpdateSonaricPro::Title = updaterTitle();
// connexionRequest appends this path, or the test one when m_test is set, to serverAddress() to
// build the description address.
const QString UpdateSonaricPro::ReleaseDescriptionPath = QStringLiteral(
    "/beta/dld/files/update/sonaric-free/tvs-free-mac.update.xml");
const QString UpdateSonaricPro::TestDescriptionPath = QStringLiteral(
    "/beta/dld/files/update/test/tvs-free-mac.update.xml");

namespace {
// Writes one line to standard error in the local 8-bit encoding. It is used for causes that are
// logged but not shown in a window.
void diagnostic(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// A progress bar holds ints: large transfers are shown in KiB.
int barUnits(qint64 bytes, qint64 total)
{
    // The choice depends on total, not on bytes, so a transfer's value and its total share one
    // unit. Example: for a total of 3221225472 bytes (over 0x7fffffff), 1073741824 bytes done
    // shows as 1048576 and the total as 3145728. A total of 0 or one that fits an int passes bytes
    // unchanged.
    return int(total > 0x7fffffff ? bytes / 1024 : bytes);
}
} // namespace

UpdateSonaricPro* UpdateSonaricPro::getInstance()
{
    // The function-local static is built on the first call only, and every later call returns the
    // same object; this function never deletes it.
    static UpdateSonaricPro* instance = new UpdateSonaricPro;
    return instance;
}

QString UpdateSonaricPro::serverAddress()
{
    // A non-empty environment variable overrides the address compiled into the build; an unset or
    // empty one falls back to it.
    const QString configured = qEnvironmentVariable("TOVRA_UPDATE_SERVER");
    return configured.isEmpty() ? QStringLiteral(TOVRA_UPDATE_SERVER) : configured;
}

UpdateSonaricPro::UpdateSonaricPro(QWidget* parent)
    : QWidget(parent), m_editorFolder(QCoreApplication::applicationDirPath())
{
    UpdaterTheme::apply();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tovra Media"),
                       QStringLiteral("Tovra Sonaric Pro"));
    // When the key is missing this is an empty string; the description reader gets it as the
    // installed version to compare against.
    m_installedVersion = settings.value(QStringLiteral("CurrentVersion")).toString();
    init();
}

UpdateSonaricPro::~UpdateSonaricPro()
{
    // Unpacking is cancelled before the joins because its loop only stops on the cancel flag. The
    // read, install and removal threads are waited for because their code uses this object or its
    // window.
    stopUnpacking();
    for (QThread* worker : {m_readThread, m_installThread, m_removalThread}) {
        if (worker) {
            worker->wait();
            delete worker;
        }
    }
    releaseWorkFolder();
}

void UpdateSonaricPro::setApplicationDirPath(const QString& path)
{
    // Relative input is made absolute against the current directory and then cleaned, so the work
    // and download paths built from it hold no "." or ".." segments.
    m_editorFolder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString UpdateSonaricPro::workFolder() const
{
    // The trailing slash lets downloadFolder and descriptionFile append names directly.
    return m_editorFolder + QStringLiteral("/.tvrudttmp/");
}

QString UpdateSonaricPro::downloadFolder() const
{
    return workFolder() + QStringLiteral("TovraMedia/");
}

QString UpdateSonaricPro::descriptionFile() const
{
    return workFolder() + QStringLiteral("./tvs-pro.update.xml");
}

void UpdateSonaricPro::init()
{
    // The windows and both downloaders take this object as parent, so Qt deletes them with it.
    m_connexionWindow = new ConnexionWindowUi(this);
    m_updateWindow = new UpdateWindowUi(m_installedVersion, m_newVersion, this);
    m_updateWindow->hide();
    m_updateWindow->setOkEnabled(false);
    m_descriptionDownloader = new HTTPConnexion(this);
    // The description download gets a size cap and a deadline here; updateFiles checks the size
    // again before reading.
    m_descriptionDownloader->setMaxSize(MaxDescriptionSize);
    m_descriptionDownloader->setDeadline(DescriptionDeadline);
    m_fileDownloader = new HTTPConnexion(this);
    // The worker thread cannot touch widgets, so every 100 ms the GUI thread reads the atomic done
    // and total counters it updates and shows them.
    m_unpackProgress.setInterval(100);
    connect(&m_unpackProgress, &QTimer::timeout, this, [this] {
        if (m_unpackControl)
            updateDataReadProgress(m_unpackControl->done.load(), m_unpackControl->total.load());
    });
    // These two marks drive stall detection: the timeout handlers compare bytes seen now with
    // bytes seen at the previous expiry.
    m_lastProgress = 0;
    m_progressAtExpiry = 0;

    connect(m_connexionWindow, &ConnexionWindowUi::nextPressed, this,
            &UpdateSonaricPro::downloadRequest);
    connect(m_connexionWindow, &ConnexionWindowUi::cancelPressed, this,
            &UpdateSonaricPro::connexionCanceled);
    connect(m_updateWindow, &UpdateWindowUi::ok, this, &UpdateSonaricPro::finishOk);
    connect(m_updateWindow, &UpdateWindowUi::cancelled, this, &UpdateSonaricPro::connexionCanceled);
    // Closing either dialog also ends in connexionCanceled; the m_closing test there keeps the
    // repeated rejected() from acting twice.
    connect(m_updateWindow, &QDialog::rejected, this, &UpdateSonaricPro::connexionCanceled);
    connect(m_connexionWindow, &QDialog::rejected, this, &UpdateSonaricPro::connexionCanceled);
    connect(m_descriptionDownloader, &HTTPConnexion::done, this, &UpdateSonaricPro::connexionOK);
    // After the run has ended, errors of the cancelled description download are ignored so no
    // second failure prompt appears.
    connect(m_descriptionDownloader, &HTTPConnexion::errorRequest, this, [this] {
        if (!m_ended)
            connexionFailed(m_descriptionDownloader->failureCause());
    });
    connect(m_descriptionDownloader, &HTTPConnexion::dataReadProgress, this,
            &UpdateSonaricPro::updateDataReadProgressInit);
    // Each finished file download comes back to downloadAndInstall, which checks that file and
    // starts the next one, so files load one after another.
    connect(m_fileDownloader, &HTTPConnexion::done, this, &UpdateSonaricPro::downloadAndInstall);
    connect(m_fileDownloader, &HTTPConnexion::dataReadProgress, this,
            &UpdateSonaricPro::updateDataReadProgress);
    connect(m_fileDownloader, &HTTPConnexion::errorRequest, this, &UpdateSonaricPro::downloadNotOk);
    connect(m_descriptionDownloader, &HTTPConnexion::timeout, this,
            &UpdateSonaricPro::timeoutFinishedInit);
    connect(m_fileDownloader, &HTTPConnexion::timeout, this, &UpdateSonaricPro::timeoutFinished);
}

bool UpdateSonaricPro::start()
{
    QString refusal;
    // The lock is taken first, so two updaters never resume or rewrite the same journal at once.
    if (!takeWorkFolder(&refusal)) {
        m_ended = true;
        UpdaterPrompt::critical(this, Title, refusal);
        endRun();
        return false;
    }
    // An installation that was stopped half-way is finished before anything else.
    // A journal that can be neither finished nor undone is kept, and no new update starts over it.
    QStringList failures;
    bool refused = false;
    // The run goes on when resume leaves no journal, or when the journal was refused unchanged and
    // the user agreed to set it aside and that succeeded. Otherwise it ends; a declined or failed
    // set-aside has already been answered by offerToSetAside, so only a non-refused failure is
    // reported here.
    if (!UpdateInstaller::resume(workFolder(), &failures, &refused)
        && !(refused && offerToSetAside(failures))) {
        m_ended = true;
        if (!refused)
            UpdaterPrompt::critical(this, Title,
                                    tr("An earlier update could not be finished: ")
                                        + failures.join(QLatin1Char('\n')) + QLatin1Char('\n')
                                        + tr("Once the cause above is mended (a full disk, a "
                                             "link), start the update again to finish it."));
        endRun();
        return false;
    }
    // resume can return true and still list failures, for example when it rolled a journal back;
    // these are logged to standard error only.
    if (!failures.isEmpty())
        diagnostic(QStringLiteral("Unfinished installation: ")
                   + failures.join(QStringLiteral("; ")));
    // What an earlier run downloaded or unpacked is needed only until its installation is finished
    // or undone: a new run starts from an empty download folder. A link there is removed, never
    // followed.
    UpdateTree(m_editorFolder).removeAll(QDir::cleanPath(downloadFolder()));
    return connexionRequest();
}

bool UpdateSonaricPro::takeWorkFolder(QString* refusal)
{
    const QString work = QDir::cleanPath(workFolder());
    const UpdateTree tree(m_editorFolder);
    // A link in place of the work folder is removed and replaced by a real folder, and a missing
    // one is made. Any other kind is left for the check below, which refuses anything that is not
    // a folder.
    switch (tree.kind(work)) {
    case UpdateTree::Link:
        diagnostic(QStringLiteral("The link in place of the work folder is removed: ") + work);
        // If the link cannot be removed, the break leaves the kind as Link, so the folder check
        // below refuses it.
        if (!tree.removeFile(work))
            break;
        [[fallthrough]];
    case UpdateTree::Missing:
        tree.makeFolder(work);
        break;
    default:
        break;
    }
    if (tree.kind(work) != UpdateTree::Folder) {
        *refusal = tr("The work folder \"%1\" cannot be made or is not a folder.").arg(work);
        return false;
    }
    // The exclusive non-blocking flock is held on this descriptor until releaseWorkFolder closes
    // it. A second updater gets EWOULDBLOCK and is told another update is running.
    m_workLock = tree.openFolder(work);
    if (m_workLock < 0 || ::flock(m_workLock, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before releaseWorkFolder because close can change it.
        const bool held = m_workLock >= 0 && errno == EWOULDBLOCK;
        releaseWorkFolder();
        *refusal = held ? tr("Another update of this editor is running; this one ends.")
                        : tr("The work folder \"%1\" cannot be opened.").arg(work);
        return false;
    }
    return true;
}

void UpdateSonaricPro::releaseWorkFolder()
{
    // Idempotent: the descriptor is closed once and then set to -1, so the destructor and endRun
    // may both call this.
    if (m_workLock >= 0)
        ::close(m_workLock);
    m_workLock = -1;
}

bool UpdateSonaricPro::offerToSetAside(const QStringList& failures)
{
    // This is only asked when resume refused the journal before changing anything, which is why
    // the text says the editor folder was not changed.
    const QString question = tr("An earlier update could not be finished: ")
                             + failures.join(QLatin1Char('\n')) + QLatin1Char('\n')
                             + tr("The editor folder was not changed. Set the unfinished update "
                                  "aside (it stays in the work folder) "
                                  "and start a new update?");
    if (!UpdaterPrompt::question(this, Title, question))
        return false;
    QString error;
    if (!UpdateInstaller::setAside(workFolder(), &error)) {
        UpdaterPrompt::critical(this, Title, error);
        return false;
    }
    return true;
}

bool UpdateSonaricPro::connexionRequest()
{
    m_connexionWindow->addStatusConnexion(QString());
    m_connexionWindow->show();
    m_connexionWindow->activateWindow();
    // The address is built once per object and reused if the connection is requested again.
    if (m_descriptionAddress.isEmpty())
        m_descriptionAddress = serverAddress()
                               + (m_test ? TestDescriptionPath : ReleaseDescriptionPath);
    QDir().mkpath(workFolder());
    // Stall marks start from zero for each new transfer; otherwise a value left from an earlier
    // transfer would be compared.
    m_lastProgress = m_progressAtExpiry = 0;
    m_descriptionDownloader->initDownload(QUrl(m_descriptionAddress), descriptionFile());
    m_connexionWindow->addStatusConnexion(tr("Initialisation"));
    // Failing to start the request is handled as a cancel, which cleans up and ends the run.
    if (!m_descriptionDownloader->downloadFile(QIODevice::WriteOnly)) {
        connexionCanceled();
        return false;
    }
    return true;
}

void UpdateSonaricPro::updateDataReadProgressInit(qint64 done, qint64 total)
{
    m_lastProgress = done;
    // Passing total twice picks the unit for the total by the same rule as for the value.
    m_connexionWindow->setTotalOnBarFile(barUnits(total, total));
    m_connexionWindow->setValueProgressBar(barUnits(done, total));
}

void UpdateSonaricPro::updateDataReadProgress(qint64 done, qint64 total)
{
    m_lastProgress = done;
    m_updateWindow->setTotalOnBarFile(barUnits(total, total));
    m_updateWindow->setProgressOnBarFile(barUnits(done, total));
}

void UpdateSonaricPro::timeoutFinishedInit()
{
    if (m_ended)
        return;
    // Example: the first expiry sees 5000 bytes against 0, so the timer restarts; if the next
    // expiry still sees 5000, the transfer counts as stalled. A transfer that sends nothing is
    // stalled at its first expiry.
    const bool stalled = m_lastProgress == m_progressAtExpiry;
    m_progressAtExpiry = m_lastProgress;
    if (stalled) {
        m_descriptionDownloader->cancelDownload();
        connexionFailed(tr("the server stopped sending"));
    } else {
        m_descriptionDownloader->startTimer();
    }
}

void UpdateSonaricPro::timeoutFinished()
{
    if (m_ended)
        return;
    const bool stalled = m_lastProgress == m_progressAtExpiry;
    m_progressAtExpiry = m_lastProgress;
    // Same stall rule as for the description, but a stalled file download ends the whole run
    // through stopRun.
    if (stalled)
        stopRun(tr("the server stopped sending"));
    else
        m_fileDownloader->startTimer();
}

void UpdateSonaricPro::connexionOK()
{
    if (m_ended)
        return;
    // done may arrive with an error set. Only a clean download enables Next, and the run then
    // waits for the user, whose press calls downloadRequest.
    if (!m_descriptionDownloader->getError()) {
        m_connexionWindow->addStatusConnexion(tr("Connexion successful"));
        m_connexionWindow->setNextEnabled(true);
        m_descriptionDownloader->closeDialog();
        return;
    }
    connexionFailed(m_descriptionDownloader->failureCause());
}

void UpdateSonaricPro::connexionFailed(const QString& cause)
{
    if (m_ended)
        return;
    m_connexionWindow->addStatusConnexion(tr("Connexion failed..."));
    m_connexionWindow->lower();
    // Both flags are set before the prompt, so any signal handled while it is open finds the run
    // ended and does nothing.
    m_ended = true;
    m_closing = true;
    m_descriptionDownloader->cancelDownload();
    UpdaterPrompt::critical(this, Title,
                            tr("Error: Connexion failed!")
                                + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause));
    QFile::remove(descriptionFile());
    m_connexionWindow->close();
    m_descriptionDownloader->removeDownloadedFile(QStringList(), downloadFolder());
    m_descriptionDownloader->closeDialog();
    endRun();
}

void UpdateSonaricPro::downloadRequest()
{
    m_connexionWindow->hide();
    m_updateWindow->show();
    m_updateWindow->activateWindow();
    m_updateWindow->repaint();
    // The description is read on a worker thread, so a long one leaves the window answering;
    // until it ends the GUI thread leaves the content alone.
    m_readThread = QThread::create([this] { m_descriptionRead = updateFiles(); });
    connect(m_readThread, &QThread::finished, this, &UpdateSonaricPro::descriptionRead,
            Qt::QueuedConnection);
    m_readThread->start();
}

void UpdateSonaricPro::descriptionRead()
{
    // wait() makes sure the thread has fully finished before it is deleted.
    m_readThread->wait();
    delete m_readThread;
    m_readThread = nullptr;
    // The reader may report a version before it fails, so the window shows it even on failure or
    // cancel.
    if (!m_readVersion.isEmpty()) {
        m_newVersion = m_readVersion;
        m_updateWindow->setUpdateVersion(m_readVersion);
    }
    // A cancel pressed during reading was deferred; m_readThread is now null, so connexionCanceled
    // goes through.
    if (m_cancelWhenWorkerEnds) {
        connexionCanceled();
        return;
    }
    if (!m_descriptionRead) {
        m_updateWindow->addLine(tr("Download interrupted..."));
        m_updateWindow->addConnexionResult(tr("No files downloaded"));
        m_ended = true;
        m_closing = true;
        QFile::remove(descriptionFile());
        UpdaterPrompt::critical(m_updateWindow, Title,
                                tr("Error during udpate!") + QLatin1Char('\n')
                                    + m_descriptionError);
        m_updateWindow->close();
        endRun();
        return;
    }
    // keys() and values() of one map come out in the same order, so m_pendingNames[i] belongs to
    // m_pendingItems[i].
    m_pendingNames = m_content.items.keys();
    m_pendingItems = m_content.items.values();
    downloadAndInstall();
}

bool UpdateSonaricPro::updateFiles()
{
    QFile file(descriptionFile());
    if (!file.open(QIODevice::ReadOnly)) {
        m_descriptionError = tr("the description cannot be read");
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > MaxDescriptionSize) {
        m_descriptionError = tr("the description is too large");
        diagnostic(QStringLiteral("Update description too large"));
        return false;
    }
    const QByteArray text = file.readAll();
    file.close();
    QString error;
    const bool ok = UpdateDescription::read(
        text, m_installedVersion, m_content,
        [this](const QString& number) { m_readVersion = number; }, &error);
    if (!ok) {
        m_descriptionError = tr("the server sent an unusable description: ") + error;
        diagnostic(QStringLiteral("Update description refused: ") + error);
        return false;
    }
    // A file without an install folder would be downloaded and never installed, and the run end
    // in success with nothing done; only a single disk image goes nowhere but its mount folder.
    QStringList archives;
    for (const KDwnArchive& archive : m_content.archives)
        archives << archive.getName();
    // A disk image is exactly one item whose suffix is "dmg" in any letter case; only then may an
    // item lack an install folder.
    const bool diskImage = m_content.items.size() == 1
                           && QFileInfo(m_content.items.firstKey()).suffix().toLower()
                                  == QLatin1String("dmg");
    for (auto it = m_content.items.cbegin(); it != m_content.items.cend() && !diskImage; ++it) {
        // An item with no install folder must be one of the archives, since archives are installed
        // through their own install path.
        if (it->getInstallDirectory().isEmpty() && !archives.contains(it.key())) {
            m_descriptionError =
                tr("the server sent an unusable description: ")
                + QStringLiteral("file \"%1\" names no install folder").arg(it.key());
            // The content is cleared so no partly checked description remains in use.
            m_content = UpdateContent();
            return false;
        }
    }
    return true;
}

void UpdateSonaricPro::downloadAndInstall()
{
    if (m_ended)
        return;
    if (m_fileDownloader->getError()) {
        m_updateWindow->addLine(tr("Download failed...."));
        stopRun(m_fileDownloader->failureCause());
        return;
    }
    // An empty body never replaces a file that holds data: it is taken for a failed download.
    if (m_downloadedItems.contains(m_currentName)) {
        const PropertiesFile& item = m_downloadedItems.value(m_currentName);
        const QString installed = UpdatePaths::resolveInside(
            m_editorFolder, item.getInstallDirectory() + m_currentName);
        if (QFileInfo(downloadFolder() + m_currentName).size() == 0 && !installed.isEmpty()
            && QFileInfo(installed).isFile() && QFileInfo(installed).size() > 0) {
            m_updateWindow->addLine(tr("Download failed...."));
            stopRun(tr("the server sent an empty file for \"%1\", which holds data now")
                        .arg(m_currentName));
            return;
        }
    }
    if (!m_pendingNames.isEmpty() && !m_pendingItems.isEmpty()) {
        // Names and items are taken in pairs, so both lists shrink together and stay aligned.
        const QString name = m_pendingNames.takeFirst();
        const PropertiesFile item = m_pendingItems.takeFirst();
        m_currentName = name;
        // The item is recorded before its download starts, so the empty-body check finds it when
        // done arrives, and removeDownloads also removes a partly written file.
        m_downloadedItems.insert(name, item);
        if (!QDir().mkpath(downloadFolder())) {
            UpdaterPrompt::critical(m_updateWindow, Title,
                                    tr("Cannot create install directories!"));
            downloadNotOk();
            return;
        }
        m_lastProgress = m_progressAtExpiry = 0;
        m_updateWindow->setProgressOnBarFile(0);
        m_updateWindow->addLine(tr("Download: ") + name);
        // An address or target that cannot be prepared and a request that cannot start both end
        // the run with the downloader's error text.
        if (!m_fileDownloader->initDownload(QUrl(item.getUrl()), downloadFolder() + name)) {
            m_updateWindow->addLine(m_fileDownloader->obtainErrorType());
            stopRun(m_fileDownloader->obtainErrorType());
        } else if (!m_fileDownloader->downloadFile(QIODevice::WriteOnly)) {
            stopRun(m_fileDownloader->obtainErrorType());
        }
        return;
    }
    m_updateWindow->addConnexionResult(tr("Install downloaded files..."));
    m_fileDownloader->closeDialog();
    // All files are downloaded, so the description is no longer needed.
    QFile::remove(descriptionFile());
    downloadOk();
}

void UpdateSonaricPro::downloadOk()
{
    // The pending lists are refilled from the downloaded items for installOnWorker; they are still
    // paired by index.
    m_pendingNames = m_downloadedItems.keys();
    m_pendingItems = m_downloadedItems.values();
    // With one item, m_currentName is that item, so its suffix decides whether this is a disk
    // image.
    const bool diskImage = m_downloadedItems.size() == 1
                           && QFileInfo(m_currentName).suffix().toLower() == QLatin1String("dmg");
    if (diskImage) {
        // On failure the prompt has been shown and the run stays open; on success OK is enabled,
        // and finishOk starts the editor.
        if (!installDiskImage())
            return;
        m_updateWindow->addConnexionResult(tr("Update successful!"));
        m_updateWindow->setOkEnabled(true);
        return;
    }
    startUnpacking();
}

// The archives are unpacked on a worker thread; the window shows its progress and Cancel stops it.
void UpdateSonaricPro::startUnpacking()
{
    // Jobs are built on the GUI thread and copied into the worker, so the worker never reads
    // m_content. The ".unpacked" path matches the one installArchives and cleanDownloadFolder use.
    struct Job {
        QString name, file, unpacked;
        bool tar;
    };
    QList<Job> jobs;
    for (const KDwnArchive& archive : m_content.archives) {
        const QString name = archive.getName();
        m_updateWindow->addLine(tr("Decompress: ") + name);
        jobs << Job{name, downloadFolder() + name,
                    downloadFolder() + name + QStringLiteral(".unpacked"),
                    archive.getType() == KDwnArchive::DAT_targz};
    }
    m_unpackControl = std::make_unique<TarGz::Control>();
    m_unpackFailures.clear();
    TarGz::Control* control = m_unpackControl.get();
    QStringList* failures = &m_unpackFailures;
    // The worker stops at the first archive that fails, so later archives are not unpacked. Only
    // the worker writes failures until it ends; unpackingEnded reads them afterwards.
    m_unpackThread = QThread::create([jobs, control, failures] {
        for (const Job& job : jobs) {
            QString error;
            // Each output is capped at MaxUnpackedSize, and the plain compressed case watches the
            // same cancel flag as the tar case.
            const bool ok = job.tar
                                ? TarGz::unpack(job.file, job.unpacked, MaxUnpackedSize, control,
                                                &error)
                                : QtComp::uncompressFile(job.file, job.unpacked, MaxUnpackedSize,
                                                         &error, &control->cancel);
            if (!ok) {
                *failures << QCoreApplication::translate("UpdateSonaricPro",
                                                         "Cannot unpack \"%1\": %2")
                                 .arg(job.name, error);
                return;
            }
        }
    });
    connect(m_unpackThread, &QThread::finished, this, &UpdateSonaricPro::unpackingEnded,
            Qt::QueuedConnection);
    m_unpackProgress.start();
    m_unpackThread->start();
}

void UpdateSonaricPro::stopUnpacking()
{
    if (!m_unpackThread)
        return;
    // Setting cancel and then waiting joins the worker here. The queued unpackingEnded that still
    // arrives finds m_unpackThread null and returns.
    m_unpackControl->cancel.store(true);
    m_unpackThread->wait();
    delete m_unpackThread;
    m_unpackThread = nullptr;
    m_unpackProgress.stop();
}

void UpdateSonaricPro::unpackingEnded()
{
    if (!m_unpackThread)
        return; // stopped by a cancel, which tidied up
    m_unpackThread->wait();
    delete m_unpackThread;
    m_unpackThread = nullptr;
    m_unpackProgress.stop();
    // A run stopped while unpacking ran does not go on to install.
    if (m_ended)
        return;
    if (!m_unpackFailures.isEmpty()) {
        installationFailed(m_unpackFailures);
        return;
    }
    install();
}

// The plan and the commit run on a worker thread; each step's line reaches the window as it is done.
// Until the worker ends, the GUI thread leaves the downloaded items and the content alone.
void UpdateSonaricPro::install()
{
    // Both results are reset before the worker starts, because connexionCanceled reads m_installed
    // to decide what to tell the user.
    m_installed = false;
    m_installFailures.clear();
    m_updateWindow->setTotalOnBarFile(0);
    // The step log is made on the GUI thread with the window. The worker passes it each step, and
    // installEnded flushes what is still pending.
    m_stepLog = std::make_unique<UpdateStepLog>(m_updateWindow);
    // The worker writes m_installed and m_installFailures; the GUI thread reads them only in
    // installEnded, after wait().
    m_installThread = QThread::create([this] {
        QStringList failures;
        m_installed = installOnWorker(&failures);
        m_installFailures = failures;
    });
    connect(m_installThread, &QThread::finished, this, &UpdateSonaricPro::installEnded,
            Qt::QueuedConnection);
    m_installThread->start();
}

bool UpdateSonaricPro::installOnWorker(QStringList* out)
{
    UpdateInstaller installer(m_editorFolder, workFolder());
    QStringList failures;
    for (int i = 0; i < m_pendingNames.size(); ++i) {
        const QString& name = m_pendingNames[i];
        const PropertiesFile& item = m_pendingItems[i];
        const QString source = downloadFolder() + name;
        // Files with no install folder are archives, which installArchives plans from their
        // unpacked contents; files that were never downloaded are skipped.
        if (!QFile::exists(source) || item.getInstallDirectory().isEmpty())
            continue;
        QString error;
        if (!installer.addFile(source, item.getInstallDirectory() + name, name, item.getVersion(),
                               &error))
            failures << tr("Cannot install file") + QStringLiteral(" \"%1\": %2").arg(name, error);
    }
    // Each stage runs only when every earlier one planned without failure, and commit runs only
    // when all did, so a planning failure leaves the editor folder untouched.
    const bool planned = failures.isEmpty() && deleteFiles(installer, &failures)
                         && installArchives(installer, &failures);
    UpdateStepLog* log = m_stepLog.get();
    const bool installed = planned
                           && installer.commit(
                               [log](const UpdateInstaller::Step& step) { log->step(step); },
                               &failures);
    *out = failures;
    return installed;
}

void UpdateSonaricPro::installEnded()
{
    m_installThread->wait();
    delete m_installThread;
    m_installThread = nullptr;
    // Lines the worker logged but that have not reached the window yet are written out before the
    // result is shown.
    m_stepLog->flush();
    m_updateWindow->setTotalOnBarFile(1);
    m_updateWindow->setProgressOnBarFile(1);
    // A cancel pressed during installation was deferred until now. The user is told how the
    // install ended, and then the cancel runs.
    if (m_cancelWhenWorkerEnds) {
        // An install cannot be stopped half-way: Cancel waited for it, and says how it ended.
        if (m_installed)
            UpdaterPrompt::information(this, Title,
                                       tr("The update was installed before Cancel could stop it."));
        else
            UpdaterPrompt::critical(this, Title, m_installFailures.join(QLatin1Char('\n')));
        connexionCanceled();
        return;
    }
    if (!m_installed) {
        installationFailed(m_installFailures);
        return;
    }
    cleanDownloadFolder([this] {
        // A cancel that arrives during this clean-up has set m_closing, and the success line is
        // then not shown.
        if (m_closing)
            return;
        m_updateWindow->addConnexionResult(tr("Update successful!"));
        if (!m_updateWindow->okEnabled())
            m_updateWindow->setOkEnabled(true);
    });
}

bool UpdateSonaricPro::installDiskImage()
{
    const QString image = downloadFolder() + m_currentName;
    if (!QFile::exists(image))
        return true;
    UpdatePlatform& platform = UpdatePlatform::instance();
    // The image is mounted under the work folder; an empty package path means the mount failed,
    // and that ends like a failed start.
    const QString package = platform.mountDiskImage(image,
                                                    workFolder() + QStringLiteral("Volumes"));
    if (package.isEmpty() || !platform.startDetached(package, QStringList())) {
        UpdaterPrompt::critical(this, Title, tr("Cannot open tvspro-update Volume!"));
        return false;
    }
    return true;
}

bool UpdateSonaricPro::deleteFiles(UpdateInstaller& installer, QStringList* failures)
{
    for (int i = 0; i < m_content.deleteList.size(); ++i) {
        QString error;
        // QList::value returns an empty version when deleteVersions is shorter than deleteList.
        if (!installer.addDeletion(m_content.deleteList[i], m_content.deleteVersions.value(i),
                                   &error))
            *failures << tr("Cannot delete file \"%1\" !").arg(m_content.deleteList[i])
                             + QLatin1Char('\n') + error;
    }
    return failures->isEmpty();
}

// Plans the unpacked members of every archive.
bool UpdateSonaricPro::installArchives(UpdateInstaller& installer, QStringList* failures)
{
    for (const KDwnArchive& archive : m_content.archives) {
        const QString name = archive.getName();
        const QString unpacked = downloadFolder() + name + QStringLiteral(".unpacked");
        const QString version = m_downloadedItems.value(name).getVersion();
        QString error;
        if (archive.getType() == KDwnArchive::DAT_targz) {
            for (const QString& member : archive.getFiles()) {
                // The member is resolved inside the unpacked folder, so a member naming ".." or
                // passing through a link yields an empty path and is refused.
                const QString source = UpdatePaths::resolveInside(unpacked, member);
                // The member is flattened to its file name: "bin/tool" with install path "lib/"
                // becomes "lib/tool".
                const QString target = archive.getInstallDirPath() + QFileInfo(member).fileName();
                if (source.isEmpty() || !QFileInfo(source).isFile()) {
                    *failures << tr("Cannot copy file") + QStringLiteral(" \"%1\": ").arg(member)
                                     + tr("the archive does not hold it");
                    return false;
                }
                // This returns true after adding its own failure line, so the plan ends there.
                if (emptyOverData(source, target, member, failures))
                    return false;
                if (!installer.addFile(source, target, member, version, &error)) {
                    *failures
                        << tr("Cannot copy file")
                               + QStringLiteral(" \"%1\" to \"%2\": %3").arg(member, target, error);
                    return false;
                }
            }
        } else {
            const QString target = archive.getInstallDirPath()
                                   + QFileInfo(archive.getFiles().first()).fileName();
            if (emptyOverData(unpacked, target, target, failures))
                return false;
            if (!installer.addFile(unpacked, target, target, version, &error)) {
                *failures << tr("Cannot copy file")
                                 + QStringLiteral(" \"%1\" to \"%2\": %3").arg(name, target, error);
                return false;
            }
        }
    }
    return true;
}

// An empty file never replaces one that holds data: an archive that unpacks so is taken for a
// damaged one, as an empty download is.
bool UpdateSonaricPro::emptyOverData(const QString& source, const QString& target,
                                     const QString& label, QStringList* failures) const
{
    const QString installed = UpdatePaths::resolveInside(m_editorFolder, target);
    const QFileInfo now(installed);
    // This refuses only a 0-byte source when the target resolves safely and is a file that now
    // holds data. Example: an empty source over a 4 KB file is refused, but over a missing or
    // empty file it passes.
    if (QFileInfo(source).size() != 0 || installed.isEmpty() || !now.isFile() || now.size() == 0)
        return false;
    *failures << tr("Cannot copy file") + QStringLiteral(" \"%1\": ").arg(label)
                     + tr("the archive unpacks it empty, and \"%1\" holds data now").arg(target);
    return true;
}

void UpdateSonaricPro::installationFailed(const QStringList& failures)
{
    // The editor folder is as it was (or, when the installation could not be undone, finished by
    // the next start, which needs the prepared files: they stay with the journal).
    removeDownloads([this, failures] {
        m_updateWindow->addConnexionResult(tr("Update failed!"));
        UpdaterPrompt::critical(this, Title, failures.join(QLatin1Char('\n')));
    });
}

void UpdateSonaricPro::cleanDownloadFolder(std::function<void()> then)
{
    QStringList paths;
    // Both the downloaded archive and its unpacked folder are removed for each archive.
    for (const KDwnArchive& archive : m_content.archives)
        paths << downloadFolder() + archive.getName()
              << downloadFolder() + archive.getName() + QStringLiteral(".unpacked");
    // The download folder itself is handled after the listed paths are gone, and the callback runs
    // on the GUI thread.
    removeOffTheGuiThread(paths, [this, then] {
        UpdateTree(m_editorFolder).removeFolder(QDir::cleanPath(downloadFolder()));
        if (then)
            then();
    });
}

void UpdateSonaricPro::removeOffTheGuiThread(const QStringList& paths, std::function<void()> then)
{
    // Removals queue up, and only one removal thread runs at a time, in the order they were asked
    // for.
    m_removals.append({paths, std::move(then)});
    if (!m_removalThread)
        startNextRemoval();
}

void UpdateSonaricPro::startNextRemoval()
{
    if (m_removals.isEmpty())
        return;
    // Named copies rather than a structured binding: the lambdas below capture them.
    const QPair<QStringList, std::function<void()>> removal = m_removals.takeFirst();
    const QStringList paths = removal.first;
    const std::function<void()> then = removal.second;
    const QString editor = m_editorFolder;
    // The worker captures copies of the paths and the editor folder, not this object, so it
    // touches no member while it runs.
    m_removalThread = QThread::create([paths, editor] {
        const UpdateTree tree(editor);
        for (const QString& path : paths)
            tree.removeAll(QDir::cleanPath(path));
    });
    connect(
        m_removalThread, &QThread::finished, this,
        [this, then] {
            // The thread is cleared before the callback runs, so a callback that queues more work
            // sees no removal running. The next queued removal then starts, and a deferred endRun
            // is carried out once none remains.
            m_removalThread->wait();
            delete m_removalThread;
            m_removalThread = nullptr;
            m_updateWindow->setTotalOnBarFile(1);
            m_updateWindow->setProgressOnBarFile(1);
            if (then)
                then();
            startNextRemoval();
            if (!m_removalThread && m_endWhenRemoved)
                endRun();
        },
        Qt::QueuedConnection);
    // The bar total is set to 0 while files are removed and back to 1 of 1 when they are gone.
    m_updateWindow->setTotalOnBarFile(0);
    m_removalThread->start();
}

void UpdateSonaricPro::downloadNotOk()
{
    stopRun(m_fileDownloader->failureCause());
}

void UpdateSonaricPro::removeDownloads(std::function<void()> then)
{
    // With an unfinished journal, the downloaded and unpacked files are what resume needs, so they
    // are kept and only the callback runs.
    if (UpdateInstaller::hasUnfinishedJournal(workFolder())) {
        if (then)
            then();
        return;
    }
    QStringList names = m_downloadedItems.keys();
    // The file whose download was under way is included, since it may not have finished.
    names << m_currentName;
    QStringList paths;
    for (const QString& name : names) {
        // Names come from the network; only plain names are joined, so each removal stays a direct
        // child of the download folder.
        if (UpdatePaths::isPlainName(name))
            paths << downloadFolder() + name;
    }
    removeOffTheGuiThread(paths, nullptr);
    // This is queued after the first removal, so its callback runs once both removals have
    // finished.
    cleanDownloadFolder(std::move(then));
}

void UpdateSonaricPro::stopRun(const QString& cause)
{
    if (m_ended)
        return;
    // Setting the flags first turns any later done, error or timeout signal into a no-op.
    m_ended = true;
    m_closing = true;
    m_fileDownloader->cancelDownload();
    // Unpacking is joined before the downloads are removed, so nothing is still writing into the
    // folder being emptied.
    stopUnpacking();
    QFile::remove(descriptionFile());
    m_updateWindow->lower();
    removeDownloads([this, cause] {
        UpdaterPrompt::critical(this, Title,
                                tr("Impossible to update your Tovra Sonaric software! ")
                                    + tr("The update software will stop!")
                                    + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause));
        m_updateWindow->close();
        endRun();
    });
}

void UpdateSonaricPro::finishOk()
{
    m_ended = true;
    UpdatePlatform::instance().startDetached(
        QFileInfo(m_editorFolder + QStringLiteral("/./Sonaric")).absoluteFilePath(), QStringList());
    endRun();
}

void UpdateSonaricPro::connexionCanceled()
{
    // The end is under way already (closing a window raises its rejected() once more).
    if (m_closing)
        return;
    // An installation under way is its own point of no return: the cancel waits for its end, as
    // it does for the reading of the description.
    if (m_installThread || m_readThread) {
        m_cancelWhenWorkerEnds = true;
        return;
    }
    // Past the install only its clean-up is left to stop: the new version is in place.
    if (m_installed && !m_cancelWhenWorkerEnds)
        UpdaterPrompt::information(this, Title,
                                   tr("The update was installed before Cancel could stop it."));
    m_closing = true;
    m_descriptionDownloader->cancelDownload();
    // The file download is cancelled only while the run is still going; after an end it is already
    // stopped.
    if (!m_ended)
        m_fileDownloader->cancelDownload();
    // Nothing that arrives while the downloads are removed starts anything again.
    m_ended = true;
    stopUnpacking();
    m_descriptionDownloader->removeDownloadedFile(m_downloadedItems.keys() << m_currentName,
                                                  downloadFolder());
    QFile::remove(descriptionFile());
    m_descriptionDownloader->closeDialog();
    // The connection window closes and the run ends only after the queued removals are done.
    removeDownloads([this] {
        m_connexionWindow->close();
        endRun();
    });
}

void UpdateSonaricPro::quitUpdate()
{
    endRun();
}

void UpdateSonaricPro::endRun()
{
    // m_closed makes later calls no-ops, so the several paths that end a run close it once.
    if (m_closed)
        return;
    m_ended = true;
    m_closing = true;
    // The run ends once every clean-up under way or waiting is done: nothing of it shows after
    // its end, and nothing it removes is left half-way.
    if (m_removalThread || !m_removals.isEmpty()) {
        m_endWhenRemoved = true;
        return;
    }
    m_closed = true;
    // The lock is released only now, so another updater cannot start while this run's clean-up is
    // still under way.
    releaseWorkFolder();
    close();
    emit closed();
}
