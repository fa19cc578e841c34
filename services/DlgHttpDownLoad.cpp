/*
 * Runs one HTTP download in a modal window. downloadFile opens a QSaveFile for the target and
 * starts an HttpReader writing into it, with two single-shot timers: a stall timer restarted by
 * every piece of the body and a deadline for the whole transfer. The reader's succeeded signal
 * commits the file. Its failed and refused signals and either timer go through failWithMessage,
 * which the m_cancelled flag lets act only once and which discards the partial file. finish stops
 * the timers, marks the transfer over and hides the window; the static download wraps this and
 * returns the name only after a commit.
 */
#include "DlgHttpDownLoad.h"

#include "AppServices.h"
#include "HttpReader.h"
#include "KPrompt.h"
#include "ui_DlgHttpDownLoad.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {
int& stallTimeoutMs()
{
    // A function-local static shared by every dialog, read whenever a transfer starts or a piece
    // of the body arrives.
    static int milliseconds = 15000;
    return milliseconds;
}

// The longest part of the server's reason phrase that a message shows.
constexpr int MaxReasonShown = 80;

int& totalTimeoutMs()
{
    // Read once, when a transfer starts.
    static int milliseconds = 120000;
    return milliseconds;
}
} // namespace

DlgHttpDownLoad::DlgHttpDownLoad(const QString& serverName, QWidget* parent)
    : QDialog(parent), ui(new Ui::DlgHttpDownLoad), m_reader(new HttpReader(this)), m_file(nullptr),
      m_deadline(new QTimer(this)), m_stall(new QTimer(this)), m_cancelled(false),
      m_finished(false), m_success(false), m_parent(parent), m_serverName(serverName),
      m_maxBytes(DefaultMaxBytes)
{
    ui->setupUi(this);
    if (parent)
        AppServices::setFontParent(this, parent->font());
    ui->cancelButton->setText(tr("Annuler"));
    ui->label->setText(tr("Veuillez patienter pendant la connexion au serveur..."));
    connect(ui->cancelButton, &QPushButton::released, this, &DlgHttpDownLoad::cancelAction);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        failWithMessage(tr("le serveur n'a pas tout envoyé dans le temps imparti"));
    });
    // The description is read whole and checked before use: one that ends with the connection
    // (an HTTP/1.0 server) is taken, its size held by the cap.
    m_reader->setCloseEndsBody(true);
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this,
            [this] { failWithMessage(tr("le serveur ne répond plus")); });
    // Each piece of the body gives the server another stall time.
    connect(m_reader, &HttpReader::progress, this, [this] { m_stall->start(stallTimeoutMs()); });
    connect(m_reader, &HttpReader::succeeded, this, [this] { ended(true); });
    // A body that went past the cap reports the size limit instead of the reader's own cause.
    connect(m_reader, &HttpReader::failed, this,
            [this] { failWithMessage(m_reader->pastCap() ? tooLarge() : m_reader->cause()); });
    connect(m_reader, &HttpReader::refused, this, [this] {
        // The server's own words, on one line and cut short.
        QString reason = QString::fromLatin1(m_reader->reason()).simplified();
        if (reason.size() > MaxReasonShown)
            reason = reason.left(MaxReasonShown) + QStringLiteral("...");
        // Traced: status 404 with reason "Not Found" reads "le serveur a répondu 404 Not Found";
        // with no reason, trimmed drops the trailing blank and leaves "404".
        failWithMessage(tr("le serveur a répondu %1")
                            .arg(QString("%1 %2").arg(m_reader->status()).arg(reason).trimmed()));
    });
    setWindowTitle(tr("Connexion au serveur"));
    setWindowFlags(Qt::Tool);
}

DlgHttpDownLoad::~DlgHttpDownLoad()
{
    // The reader was handed m_file at start, so it is stopped before the file is deleted.
    m_reader->stop();
    delete m_file; // an uncommitted QSaveFile leaves nothing behind
    delete ui;
}

void DlgHttpDownLoad::setMaxBytes(qint64 maxBytes)
{
    m_maxBytes = maxBytes;
}

void DlgHttpDownLoad::setStallTimeout(int milliseconds)
{
    stallTimeoutMs() = milliseconds;
}

int DlgHttpDownLoad::stallTimeout()
{
    return stallTimeoutMs();
}

void DlgHttpDownLoad::setTotalTimeout(int milliseconds)
{
    totalTimeoutMs() = milliseconds;
}

int DlgHttpDownLoad::totalTimeout()
{
    return totalTimeoutMs();
}

bool DlgHttpDownLoad::isFinished() const
{
    return m_finished;
}

bool DlgHttpDownLoad::isSuccessful() const
{
    return m_success;
}

QString DlgHttpDownLoad::localFileName() const
{
    return m_localName;
}

void DlgHttpDownLoad::downloadFile(const QString& url, const QString& localFile)
{
    const QUrl address(url);
    m_localName = localFile.isEmpty() ? address.fileName() : localFile;
    m_success = false;
    m_finished = false;
    // The old file is removed before anything else, so any failure below leaves no file under that
    // name.
    if (!m_localName.isEmpty() && QFile::exists(m_localName))
        QFile::remove(m_localName);

    if (isPlaceholderAddress(url)) {
        // finish runs before the message, so isFinished is already true and download skips exec.
        finish();
        showFailure(
            tr("%1 est une adresse d'exemple, aucun serveur n'y répond : le serveur de mise à jour "
               "se règle à la construction")
                .arg(address.host()));
        return;
    }

    // The body goes to a temporary file beside the target, renamed over it only when complete.
    delete m_file;
    // A URL without a file name leaves the name empty, which takes the failure branch with no file
    // made.
    m_file = m_localName.isEmpty() ? nullptr : new QSaveFile(m_localName);
    if (!m_file || !m_file->open(QIODevice::WriteOnly)) {
        delete m_file;
        m_file = nullptr;
        finish();
        showFailure(
            tr("le fichier %1 ne peut pas être écrit").arg(QDir::toNativeSeparators(m_localName)));
        return;
    }

    // Cleared only when the transfer really starts, so failures from now on are reported.
    m_cancelled = false;
    m_reader->start(address, m_file, m_maxBytes, "Sonaric");
    // Both timers start after the reader and count from the request.
    m_stall->start(stallTimeoutMs());
    m_deadline->start(totalTimeoutMs());
}

// The connection window goes first, so that nothing stays behind the message naming the cause.
void DlgHttpDownLoad::showFailure(const QString& cause)
{
    hide();
    const QString server = m_serverName.isEmpty() ? tr("serveur") : m_serverName;
    // The cause may hold words the server chose: shown as written, never as markup.
    KPrompt::criticalPlain(
        m_parent, tr("Recherche de nouvelles versions..."),
        tr("Impossible de rechercher de nouvelles versions sur %1 : %2").arg(server, cause));
}

// Stops the transfer and tells the user once.
void DlgHttpDownLoad::failWithMessage(const QString& cause)
{
    // The stall timer, the deadline and the reader can each report, but only the first is shown,
    // and none once the user has cancelled.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_reader->stop();
    ended(false);
    showFailure(cause);
}

void DlgHttpDownLoad::ended(bool ok)
{
    if (m_file) {
        // m_success is set only by a commit that worked; a failed rename leaves it false.
        if (ok)
            m_success = m_file->commit();
        else
            m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
    finish();
}

QString DlgHttpDownLoad::tooLarge() const
{
    // With the default cap this reads "la réponse dépasse 268435456 octets".
    return tr("la réponse dépasse %1 octets").arg(m_maxBytes);
}

void DlgHttpDownLoad::finish()
{
    // Both timers stop so that neither fires on a finished transfer; hiding the dialog also ends a
    // running exec.
    m_deadline->stop();
    m_stall->stop();
    m_finished = true;
    hide();
}

void DlgHttpDownLoad::cancelAction()
{
    // Set first, so failure signals that arrive after the cancel show no message.
    m_cancelled = true;
    m_reader->stop();
    ended(false);
    setResult(QDialog::Rejected);
    reject();
    hide();
}

QString DlgHttpDownLoad::download(const QString& url, const QString& localFile,
                                  const QString& serverName, QWidget* parent, qint64 maxBytes)
{
    DlgHttpDownLoad dialog(serverName, parent);
    dialog.setMaxBytes(maxBytes);
    dialog.setModal(true);
    dialog.setVisible(true);
    dialog.downloadFile(url, localFile);
    // A transfer that ended inside downloadFile, such as a placeholder address or an unwritable
    // file, is already finished, so no event loop runs.
    if (!dialog.isFinished())
        dialog.exec();
    return dialog.isSuccessful() ? dialog.localFileName() : QString();
}

bool DlgHttpDownLoad::isPlaceholderAddress(const QString& url)
{
    const QString host = QUrl(url).host().toLower();
    for (const char* domain : {"example", "invalid", "test", "localhost"}) {
        const QLatin1String name(domain);
        if (host.endsWith(QLatin1Char('.') + name)
            || (host == name && host != QLatin1String("localhost")))
            return true;
    }
    return false;
}
