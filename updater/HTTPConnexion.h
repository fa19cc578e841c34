// Fetches one web address into one local file through the shared HTTP reading (HttpReader): a
// GET whose every byte is checked. Runs a single-shot stall timer from the start of the request,
// which its owner uses to detect a transfer that stopped moving. A download also fails when it
// passes its size cap (while the bytes arrive), does not end by its deadline, or ends with
// another size than the server announced; failureCause() then names why. GUI thread only.
#ifndef HTTP_CONNEXION_H
#define HTTP_CONNEXION_H

#include "HttpReader.h"
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class HTTPConnexion : public QObject
{
    Q_OBJECT

public:
    static constexpr int StallInterval = 10000;
    static constexpr qint64 DefaultMaxSize = qint64(2) << 30;
    static constexpr int DefaultDeadline = 60 * 60 * 1000;
    static constexpr qint64 ReadBufferSize = HttpReader::ReadBufferSize;

    explicit HTTPConnexion(QObject* parent = nullptr);
    ~HTTPConnexion() override;

    bool initDownload(const QUrl& url, const QString& fileName);
    bool downloadFile(QIODevice::OpenMode mode);
    void cancelDownload();
    void closeDialog();
    void startTimer();

    // The largest body accepted and the time the whole download may take, from its request on.
    void setMaxSize(qint64 bytes) { m_maxSize = bytes; }
    void setDeadline(int milliseconds) { m_deadline = milliseconds; }

    bool getError() const { return m_error; }
    // Why the last transfer failed, in words for the user; empty after a success.
    QString failureCause() const { return m_cause; }
    QString obtainErrorType() const { return m_errorText; }
    QString obtainResultRequest() const { return m_resultText; }
    // The most bytes the connection has held unread at once since the download started.
    qint64 bufferedPeak() const { return m_reader->bufferedPeak(); }

    // Removes each named file of downloadFolder, the folder when empty, and the target file; the
    // named files stay while the work folder holding downloadFolder keeps an install journal.
    bool removeDownloadedFile(QStringList names, const QString& downloadFolder);

    // Tests shorten the stall interval of every downloader made afterwards.
    static void setStallInterval(int milliseconds);
    // Tests cap the deadline of every download started afterwards (0: no cap).
    static void setDeadlineLimit(int milliseconds);

public slots:
    // Ends the transfer as the client reported it: stores the flag, sets the result text, closes
    // the file and emits done().
    void requestDone(bool error);

signals:
    void done();
    void dataReadProgress(qint64 done, qint64 total);
    void errorRequest();
    void timeout();

private:
    void fail(const QString& cause);
    void refuse();
    void succeed();
    void closeSocket();
    void finishFile(bool keep);
    void emitLater(void (HTTPConnexion::*signal)());

    bool m_error = false;
    QFile m_file;
    QString m_errorText;
    QString m_resultText;
    QTimer m_timer;
    QTimer m_deadlineTimer;
    qint64 m_maxSize = DefaultMaxSize;
    int m_deadline = DefaultDeadline;
    quint64 m_transfer = 0; // counts transfers: a late signal of an ended one is dropped
    QString m_cause;
    QUrl m_url; // the address asked for
    HttpReader* m_reader;
    bool m_running = false;
    bool m_aborted = false;
};

#endif
