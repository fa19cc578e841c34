// Fetches one web address with a GET and streams the body straight into one local file. Speaks
// HTTP/1.1 itself over one socket per answer, so that every byte of the answer is checked: the
// body ends exactly at its announced length or at its zero-size last chunk, anything else fails.
// Header lines of one name are read as one list. Takes only a 200 answer as the file, inflates a
// gzip or deflate body (refusing any other coding by name), follows redirects only on the same
// host and port, query included (or from http to https on the same host, over TLS), and runs a
// single-shot stall timer from the start of the request, which its owner uses to detect a
// transfer that stopped moving. A download also fails when it passes its size cap
// (while the bytes arrive), does not end by its deadline, or ends with another size than the
// server announced; failureCause() then names why. The socket holds at most ReadBufferSize bytes
// unread, whatever the server sends. GUI thread only.
#ifndef HTTP_CONNEXION_H
#define HTTP_CONNEXION_H

#include <QFile>
#include <QObject>
#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

class QTcpSocket;

class HTTPConnexion : public QObject
{
    Q_OBJECT

public:
    static constexpr int StallInterval = 10000;
    static constexpr qint64 DefaultMaxSize = qint64(2) << 30;
    static constexpr int DefaultDeadline = 60 * 60 * 1000;
    // Bytes the socket holds unread before it stops reading from the network.
    static constexpr qint64 ReadBufferSize = 1024 * 1024;
    // Bounds of an answer's head (status line and header lines) and of one chunk-size line.
    static constexpr int MaxHeadBytes = 64 * 1024;
    static constexpr int MaxLineBytes = 4096;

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
    qint64 bufferedPeak() const { return m_bufferedPeak; }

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
    // Where the answer being read stands.
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

    void request(const QUrl& address);
    void readSocket();
    bool readHead();
    bool takeHead(const QByteArray& head);
    bool readBody();
    bool readChunked();
    bool readLine(QByteArray* line);
    bool store(const char* data, qint64 size);
    bool write(const char* data, qint64 size);
    void connectionEnded();
    void followRedirect(const QByteArray& location);
    void refuse(int status);
    void fail(const QString& cause);
    void succeed();
    void closeSocket();
    void dropSocket();
    void finishFile(bool keep);
    void emitLater(void (HTTPConnexion::*signal)());

    bool m_error = false;
    QFile m_file;
    QString m_errorText;
    QString m_resultText;
    QTimer m_timer;
    QTimer m_deadlineTimer;
    qint64 m_maxSize = DefaultMaxSize;
    qint64 m_received = 0;
    qint64 m_length = -1;         // the announced Content-Length, -1 when chunked
    qint64 m_chunkLeft = 0;       // bytes of the current chunk still to read
    qint64 m_bufferedPeak = 0;
    int m_redirects = 0;          // redirects followed for this download
    int m_deadline = DefaultDeadline;
    int m_trailerBytes = 0;
    quint64 m_transfer = 0;       // counts transfers: a late signal of an ended one is dropped
    QString m_cause;
    QUrl m_url;                   // the address asked for
    QUrl m_current;               // the address of the answer being read (after redirects)
    QPointer<QTcpSocket> m_socket;
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater; // set while a gzip or deflate body is read
    QString m_coding;                     // the name of that coding, for the causes
    qint64 m_written = 0;                 // bytes of the file written (inflated when the body is)
    QByteArray m_line;            // the head, or a chunk-size line, read so far
    Stage m_stage = Stage::Head;
    bool m_running = false;
    bool m_aborted = false;
};

#endif
