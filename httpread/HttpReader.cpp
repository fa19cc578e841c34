#include "HttpReader.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QSslSocket>
#include <QStorageInfo>
#include <QTcpSocket>

#include <zlib.h>

namespace {
// The port a scheme implies when an address names none.
int schemePort(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

// The port an address is reached at.
int portOf(const QUrl& url)
{
    return url.port(schemePort(url));
}

// The codings of a header's values (its lines combined, as one comma-separated list), lower case.
QList<QByteArray> codings(const QList<QByteArray>& values)
{
    QList<QByteArray> list;
    for (const QByteArray& value : values) {
        for (const QByteArray& part : value.split(',')) {
            const QByteArray coding = part.trimmed().toLower();
            if (!coding.isEmpty())
                list << coding;
        }
    }
    return list;
}

// Room for the file system's own bookkeeping beyond the bytes of the file.
constexpr qint64 DiskMargin = 1024 * 1024;
// Body bytes taken from the socket in one read: each pass of the reading stays short.
constexpr qint64 ReadPiece = 256 * 1024;
// Hexadecimal digits of a chunk size (leading zeros left out): 2^60 bytes, far beyond any cap,
// while a sum of sizes never overflows.
constexpr int MaxChunkDigits = 15;

// A decimal Content-Length: digits only, small enough to add to. -1 when it is none.
qint64 parseLength(const QByteArray& text)
{
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    return digits.toLongLong();
}

// A chunk-size line: hexadecimal digits, then an optional extension after ';'. -1 when it is
// none.
qint64 parseChunkSize(const QByteArray& line)
{
    QByteArray digits = line;
    const qsizetype extension = digits.indexOf(';');
    if (extension >= 0)
        digits.truncate(extension);
    digits = digits.trimmed();
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == '0')
        ++first;
    digits = digits.mid(first);
    if (digits.isEmpty() || digits.size() > MaxChunkDigits)
        return -1;
    qint64 size = 0;
    for (char c : digits) {
        const int value = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (value < 0)
            return -1;
        size = size * 16 + value;
    }
    return size;
}

// Bytes inflated per call of zlib.
constexpr int InflatePiece = 64 * 1024;
} // namespace

// A body sent with a gzip or deflate coding, inflated as it arrives.
struct HttpReader::Inflater {
    explicit Inflater(bool gzip) : gzip(gzip)
    {
        // gzip: its own header only; deflate: the zlib wrapper HTTP names so, or a gzip header.
        ok = inflateInit2(&stream, gzip ? 16 + MAX_WBITS : 32 + MAX_WBITS) == Z_OK;
        output.resize(InflatePiece);
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream stream = {};
    QByteArray output;
    bool gzip;
    bool ok = false;
    bool ended = false; // the compressed stream reached its end
};

HttpReader::HttpReader(QObject* parent) : QObject(parent)
{
}

HttpReader::~HttpReader()
{
    stop();
}

void HttpReader::start(const QUrl& url, QFileDevice* sink, qint64 maxSize,
                       const QByteArray& userAgent)
{
    stop();
    m_sink = sink;
    m_maxSize = maxSize;
    m_userAgent = userAgent;
    m_url = url;
    m_received = 0;
    m_bufferedPeak = 0;
    m_redirects = 0;
    m_status = 0;
    m_reason.clear();
    m_cause.clear();
    m_pastCap = false;
    m_running = true;
    request(url);
}

void HttpReader::stop()
{
    m_running = false;
    dropSocket();
    m_inflater.reset();
}

void HttpReader::fail(const QString& cause)
{
    if (!m_running)
        return;
    m_cause = cause;
    stop();
    emit failed();
}

// A body past the cap: the owner may say so in its own words.
void HttpReader::failPastCap(const QString& cause)
{
    m_pastCap = true;
    fail(cause);
}

// A status that is no download: the owner shows it, with its cause.
void HttpReader::refuse(int status, const QByteArray& reason)
{
    if (!m_running)
        return;
    m_status = status;
    m_reason = reason;
    m_cause = tr("the server answered with status %1").arg(status);
    stop();
    emit refused();
}

void HttpReader::succeed()
{
    if (m_inflater && !m_inflater->ended) {
        fail(tr("the server sent incomplete %1 data").arg(m_coding));
        return;
    }
    stop();
    emit succeeded();
}

// Asks for `address` on a connection of its own: each answer, a followed redirect's included, is
// read from its first byte, so its status, headers and size are its own.
void HttpReader::request(const QUrl& address)
{
    m_current = address;
    m_stage = Stage::Head;
    m_line.clear();
    m_length = -1;
    m_chunkLeft = 0;
    m_trailerBytes = 0;
    m_inflater.reset();
    m_written = 0;
    const bool secure = address.scheme() == QLatin1String("https");
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    socket->setReadBufferSize(ReadBufferSize);
    m_socket = socket;
    QString host = address.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    if (portOf(address) != schemePort(address))
        host += QLatin1Char(':') + QString::number(portOf(address));
    QByteArray path = address.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    if (address.hasQuery())
        path += '?' + address.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray message = "GET " + path + " HTTP/1.1\r\nHost: " + host.toUtf8()
                               + "\r\nUser-Agent: " + m_userAgent
                               + "\r\nAccept-Encoding: identity\r\n"
                                 "Connection: close\r\n\r\n";
    auto send = [this, socket, message] {
        if (socket == m_socket)
            socket->write(message);
    };
    connect(socket, &QTcpSocket::readyRead, this, &HttpReader::readSocket);
    connect(socket, &QTcpSocket::disconnected, this, &HttpReader::connectionEnded);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpReader::connectionEnded);
    if (secure) {
        auto* ssl = static_cast<QSslSocket*>(socket);
        connect(ssl, &QSslSocket::encrypted, this, send);
        ssl->connectToHostEncrypted(address.host(), quint16(portOf(address)));
    } else {
        connect(socket, &QTcpSocket::connected, this, send);
        socket->connectToHost(address.host(), quint16(portOf(address)));
    }
}

// The socket goes at once: nothing it still reports reaches this object.
void HttpReader::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void HttpReader::followRedirect(const QByteArray& location)
{
    const QUrl url = m_current.resolved(QUrl::fromEncoded(location.trimmed()));
    const bool sameName = url.host().compare(m_url.host(), Qt::CaseInsensitive) == 0;
    const bool sameScheme = url.scheme() == m_current.scheme();
    // The same host is the same name and port; a move from http to https on the same name is
    // followed over TLS, whose certificate then proves the host.
    const bool toTls = m_current.scheme() == QLatin1String("http")
                       && url.scheme() == QLatin1String("https");
    if (!url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        fail(tr("the server redirected the download to an address that is not HTTP"));
        return;
    }
    if (sameName && !sameScheme && !toTls) {
        fail(tr("the server redirected the download from HTTPS to plain HTTP"));
        return;
    }
    if (!sameName || (sameScheme && portOf(url) != portOf(m_current))) {
        fail(tr("the server redirected the download to another host"));
        return;
    }
    if (++m_redirects > MaxRedirects) {
        fail(tr("the server redirected the download too many times"));
        return;
    }
    // Nothing of the redirect was written: its own body is never read; its address is followed
    // whole, query included.
    dropSocket();
    m_received = 0;
    request(url);
}

void HttpReader::readSocket()
{
    if (!m_running || !m_socket)
        return;
    m_bufferedPeak = qMax(m_bufferedPeak, m_socket->bytesAvailable());
    const qint64 before = m_received;
    bool more = true;
    while (more && m_running) {
        switch (m_stage) {
        case Stage::Head:
            more = readHead();
            break;
        case Stage::Body:
        case Stage::UntilClose:
            more = readBody();
            break;
        default:
            more = readChunked();
            break;
        }
    }
    if (m_received != before)
        emit progress(m_received, qMax<qint64>(m_length, 0));
}

// One line ended by CR LF, at most limit bytes: true with it in line; false when it has not all
// arrived yet, or it is too long or not ended by CR LF (the download then failed).
bool HttpReader::readLine(QByteArray* line)
{
    const int limit = m_stage == Stage::Head ? MaxHeadBytes : MaxLineBytes;
    if (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > limit)
            fail(tr("the server sent a malformed answer (a line longer than %1 bytes)").arg(limit));
        return false;
    }
    *line = m_socket->readLine(limit + 2);
    if (!line->endsWith("\r\n")) {
        fail(line->endsWith('\n')
                 ? tr("the server sent a malformed answer (a line not ended by CR LF)")
                 : tr("the server sent a malformed answer (a line longer than %1 bytes)")
                       .arg(limit));
        return false;
    }
    line->chop(2);
    return true;
}

bool HttpReader::readHead()
{
    QByteArray line;
    if (!readLine(&line))
        return false;
    if (m_line.size() + line.size() + 2 > MaxHeadBytes) {
        fail(tr("the server sent a header larger than %1 bytes").arg(MaxHeadBytes));
        return false;
    }
    if (!line.isEmpty()) {
        m_line += line + "\r\n";
        return true;
    }
    const QByteArray head = m_line;
    m_line.clear();
    return takeHead(head);
}

// Decides on a whole head: an interim answer is skipped, a redirect followed, a refused status
// refused; an accepted one names how its body ends.
bool HttpReader::takeHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    bool ok = false;
    const int code = status.value(1).toInt(&ok);
    if (!status.value(0).startsWith("HTTP/1.") || !ok || code < 100 || code > 999) {
        fail(tr("the server sent a malformed answer"));
        return false;
    }
    if (code / 100 == 1)
        return true; // an interim answer: the real one follows
    // Header lines of one name are one list, in the order they came.
    QMap<QByteArray, QList<QByteArray>> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        fields[lines[i].left(colon).trimmed().toLower()] << lines[i].mid(colon + 1).trimmed();
    }
    const QByteArray location = fields.value("location").value(0);
    qint64 length = -1;
    bool lengthGiven = false;
    for (const QByteArray& value : fields.value("content-length")) {
        for (const QByteArray& part : value.split(',')) {
            const qint64 given = parseLength(part);
            if (given < 0 || (lengthGiven && given != length)) {
                fail(tr("the server sent a malformed answer (its length)"));
                return false;
            }
            length = given;
            lengthGiven = true;
        }
    }
    if (code / 100 == 3 && !location.isEmpty()) {
        followRedirect(location);
        return false;
    }
    // Only a whole answer is a download: a part (206), an empty answer (204) and the rest are not.
    if (code != 200) {
        refuse(code, status.mid(2).join(' '));
        return false;
    }
    QList<QByteArray> transfer = codings(fields.value("transfer-encoding"));
    const bool chunked = !transfer.isEmpty() && transfer.last() == "chunked";
    if (chunked)
        transfer.removeLast();
    QList<QByteArray> content = codings(fields.value("content-encoding"));
    content.removeAll("identity");
    const QList<QByteArray> applied = content + transfer;
    if (!fields.value("transfer-encoding").isEmpty() && !chunked) {
        fail(tr("the server sent the download in an encoding not understood (%1)")
                 .arg(QString::fromLatin1(codings(fields.value("transfer-encoding")).join(", "))));
        return false;
    }
    if (applied.size() > 1
        || (applied.size() == 1 && applied[0] != "gzip" && applied[0] != "x-gzip"
            && applied[0] != "deflate")) {
        fail(tr("the server sent the download in an encoding not understood (%1)")
                 .arg(QString::fromLatin1(applied.join(", "))));
        return false;
    }
    if (!applied.isEmpty()) {
        m_coding = QString::fromLatin1(applied[0]);
        m_inflater = std::make_unique<Inflater>(applied[0] != "deflate");
        if (!m_inflater->ok) {
            fail(tr("cannot decode the download's %1 data").arg(m_coding));
            return false;
        }
    }
    if (chunked) {
        m_stage = Stage::ChunkSize;
        return true;
    }
    if (!lengthGiven && m_closeEnds) {
        m_stage = Stage::UntilClose;
        return true;
    }
    if (!lengthGiven) {
        fail(tr("the server did not announce the size of the download, which ends when it closes "
                "the connection: a download cut short could not be told from a whole one"));
        return false;
    }
    // The announced size is checked before any byte is written.
    if (length > m_maxSize) {
        failPastCap(tr("the download is larger than allowed (%1 bytes)").arg(length));
        return false;
    }
    if (QStorageInfo(QFileInfo(m_sink->fileName()).absolutePath()).bytesAvailable()
        < length + DiskMargin) {
        fail(tr("not enough disk space"));
        return false;
    }
    m_length = length;
    m_stage = Stage::Body;
    if (length == 0) {
        succeed();
        return false;
    }
    return true;
}

// Writes size body bytes to the file; false when they pass the cap or cannot be written (the
// download then failed).
bool HttpReader::store(const char* data, qint64 size)
{
    m_received += size;
    if (m_received > m_maxSize) {
        failPastCap(tr("the server sent more than allowed (%1 bytes)").arg(m_maxSize));
        return false;
    }
    if (!m_inflater)
        return write(data, size);
    Inflater& z = *m_inflater;
    z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.stream.avail_in = uInt(size);
    while (z.stream.avail_in > 0) {
        if (z.ended) {
            // A gzip body may hold more members one after the other; nothing follows a deflate one.
            if (!z.gzip || inflateReset(&z.stream) != Z_OK) {
                fail(tr("the server sent damaged %1 data").arg(m_coding));
                return false;
            }
            z.ended = false;
        }
        z.stream.next_out = reinterpret_cast<Bytef*>(z.output.data());
        z.stream.avail_out = uInt(z.output.size());
        const int result = inflate(&z.stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            fail(tr("the server sent damaged %1 data").arg(m_coding));
            return false;
        }
        z.ended = result == Z_STREAM_END;
        const qint64 produced = z.output.size() - qint64(z.stream.avail_out);
        if (produced > 0 && !write(z.output.constData(), produced))
            return false;
        if (result == Z_BUF_ERROR && produced == 0)
            break;
    }
    return true;
}

// Writes size bytes of the file's content; false when they pass the cap or cannot be written.
bool HttpReader::write(const char* data, qint64 size)
{
    m_written += size;
    if (m_written > m_maxSize) {
        failPastCap(tr("the server sent more than allowed (%1 bytes)").arg(m_maxSize));
        return false;
    }
    if (m_sink->write(data, size) != size) {
        const qint64 room =
            QStorageInfo(QFileInfo(m_sink->fileName()).absolutePath()).bytesAvailable();
        fail(room < size + DiskMargin ? tr("not enough disk space")
                                      : tr("cannot write the download: ") + m_sink->errorString());
        return false;
    }
    return true;
}

bool HttpReader::readBody()
{
    char buffer[ReadPiece];
    const qint64 wanted = m_stage == Stage::UntilClose ? ReadPiece
                                                       : qMin(ReadPiece, m_length - m_received);
    const qint64 got = m_socket->read(buffer, wanted);
    if (got <= 0 || !store(buffer, got))
        return false;
    // Bytes after the announced length are not part of the download.
    if (m_received == m_length) {
        succeed();
        return false;
    }
    return true;
}

// The chunked body, read strictly: a size line, its bytes, CR LF, until the zero-size last chunk
// and the trailer's empty line. A body that ends any other way is no download.
bool HttpReader::readChunked()
{
    QByteArray line;
    switch (m_stage) {
    case Stage::ChunkSize: {
        if (!readLine(&line))
            return false;
        const qint64 size = parseChunkSize(line);
        if (size < 0) {
            fail(tr("the server sent a malformed chunk size"));
            return false;
        }
        if (size > m_maxSize - m_received) {
            failPastCap(tr("the server sent more than allowed (%1 bytes)").arg(m_maxSize));
            return false;
        }
        m_chunkLeft = size;
        m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
        return true;
    }
    case Stage::ChunkData: {
        char buffer[ReadPiece];
        const qint64 got = m_socket->read(buffer, qMin(ReadPiece, m_chunkLeft));
        if (got <= 0 || !store(buffer, got))
            return false;
        m_chunkLeft -= got;
        if (m_chunkLeft == 0)
            m_stage = Stage::ChunkEnd;
        return true;
    }
    case Stage::ChunkEnd: {
        if (m_socket->bytesAvailable() < 2)
            return false;
        char end[2];
        if (m_socket->read(end, 2) != 2 || end[0] != '\r' || end[1] != '\n') {
            fail(tr("the server sent a malformed chunk"));
            return false;
        }
        m_stage = Stage::ChunkSize;
        return true;
    }
    case Stage::Trailer:
        if (!readLine(&line))
            return false;
        if (line.isEmpty()) {
            succeed();
            return false;
        }
        m_trailerBytes += int(line.size()) + 2;
        if (m_trailerBytes > MaxHeadBytes) {
            fail(tr("the server sent a header larger than %1 bytes").arg(MaxHeadBytes));
            return false;
        }
        return true;
    default:
        return false;
    }
}

// The connection closed or failed: what it still holds is read, and a download that has not
// ended by then ended short.
void HttpReader::connectionEnded()
{
    if (!m_running || !m_socket || sender() != m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    const QString errorText = m_socket->errorString();
    readSocket();
    if (!m_running)
        return;
    if (error != QAbstractSocket::RemoteHostClosedError
        && error != QAbstractSocket::UnknownSocketError)
        fail(tr("the connection failed: ") + errorText);
    else if (m_stage == Stage::Head)
        fail(tr("the connection failed: ")
             + tr("the server closed the connection before its answer"));
    else if (m_stage == Stage::UntilClose)
        succeed();
    else if (m_stage == Stage::Body)
        fail(tr("the download ended after %1 of the %2 bytes announced")
                 .arg(m_received)
                 .arg(m_length));
    else
        fail(tr("the download ended before its last chunk (after %1 bytes)").arg(m_received));
}
