// Reads one web address with a GET and streams the body into a file. Speaks HTTP/1.1 itself over
// one socket per answer, so that every byte of the answer is checked: the body ends exactly at
// its announced length or at its zero-size last chunk, anything else fails. Interim (1xx) answers
// are skipped; header lines of one name are read as one list; only a 200 answer is the file; a
// gzip or deflate body is inflated (any other coding is refused by name); redirects are followed
// only on the same host and port, query included, or from http to https on the same host (over
// TLS). The body is refused past its size cap, while the bytes arrive. The socket holds at most
// ReadBufferSize bytes unread, whatever the server sends. One thread only.
#ifndef TOVRA_HTTP_READER_H
#define TOVRA_HTTP_READER_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QFileDevice;
class QTcpSocket;

class HttpReader : public QObject
{
    Q_OBJECT

public:
    // Bytes the socket holds unread before it stops reading from the network.
    static constexpr qint64 ReadBufferSize = 1024 * 1024;
    // Bounds of an answer's head (status line and header lines) and of one chunk-size line.
    static constexpr int MaxHeadBytes = 64 * 1024;
    static constexpr int MaxLineBytes = 4096;
    // Redirects followed for one download before it is refused.
    static constexpr int MaxRedirects = 5;

    explicit HttpReader(QObject* parent = nullptr);
    ~HttpReader() override;

    // Asks for url and writes the body to sink, open for writing (its folder is checked for room).
    // Ends with exactly one of succeeded(), failed() or refused(), unless stopped first.
    void start(const QUrl& url, QFileDevice* sink, qint64 maxSize, const QByteArray& userAgent);
    // Ends the transfer at once, without a signal.
    void stop();
    bool running() const { return m_running; }
    // Whether a body without a length or chunks, ended by the server closing the connection, is
    // taken whole (for a text that is checked after it arrives); refused otherwise, the default.
    void setCloseEndsBody(bool allowed) { m_closeEnds = allowed; }

    // Why the transfer failed or was refused, in words for the user.
    QString cause() const { return m_cause; }
    // True when the transfer failed because the body passed the size cap.
    bool pastCap() const { return m_pastCap; }
    // The refused answer's status and the server's reason phrase.
    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    // The most bytes the connection has held unread at once during the transfer.
    qint64 bufferedPeak() const { return m_bufferedPeak; }

signals:
    // Bytes of the body received and the announced length (0 when none was).
    void progress(qint64 received, qint64 total);
    void succeeded();
    void failed();
    // An answer that is no file (any status but 200 that is not a followed redirect).
    void refused();

private:
    enum class Stage { Head, Body, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailer };
    struct Inflater;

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
    void fail(const QString& cause);
    void failPastCap(const QString& cause);
    void refuse(int status, const QByteArray& reason);
    void succeed();
    void dropSocket();

    QFileDevice* m_sink = nullptr;
    QByteArray m_userAgent;
    qint64 m_maxSize = 0;
    qint64 m_received = 0;  // body bytes as sent
    qint64 m_written = 0;   // bytes of the file written (inflated when the body is)
    qint64 m_length = -1;   // the announced Content-Length, -1 when chunked
    qint64 m_chunkLeft = 0; // bytes of the current chunk still to read
    qint64 m_bufferedPeak = 0;
    int m_redirects = 0;
    int m_trailerBytes = 0;
    int m_status = 0;
    QByteArray m_reason;
    QString m_cause;
    QString m_coding; // the body's coding, for the causes
    std::unique_ptr<Inflater> m_inflater;
    QUrl m_url;     // the address asked for
    QUrl m_current; // the address of the answer being read (after redirects)
    QPointer<QTcpSocket> m_socket;
    QByteArray m_line; // the head read so far
    Stage m_stage = Stage::Head;
    bool m_running = false;
    bool m_pastCap = false;
    bool m_closeEnds = false;
};

#endif
