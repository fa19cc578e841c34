/*
 * Runs the first instance's loopback server and turns each connection's NUL-ended message into a
 * newArguments signal. newConnection_slot takes connections one pass at a time. Each one is
 * registered in m_waiting under a fresh hearing number and given a read timer and a silence timer.
 * readMessage gathers bytes in a socket property until a NUL arrives, then emits the split text
 * and writes Answer. drop and dropSilentLongest take connections out of m_waiting. The destroyed
 * handler keeps m_waiting free of deleted sockets, whatever deletes them.
 */
#include "KSingleApp.h"

#include "AppServices.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

const QString KSingleApp::LocalAdress = QStringLiteral("127.0.0.1");
const QString KSingleApp::Separator = QStringLiteral(";");
const QByteArray KSingleApp::Answer = QByteArrayLiteral(
    "Tovra is the most powerful interactive music format in the world !!!");

namespace {
const char* const bufferProperty = "kSingleAppBuffer";
const char* const silenceProperty = "kSingleAppSilence";
}

KSingleApp::KSingleApp(int port, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_readTimeout(30000), m_silenceTimeout(5000)
{
    // A failed listen only warns: the object still exists, and isListening() reports false.
    if (!m_server->listen(QHostAddress(LocalAdress), static_cast<quint16>(port)))
        qWarning("KSingleApp: cannot listen on %s:%d: %s", qPrintable(LocalAdress), port,
                 qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, &KSingleApp::newConnection_slot);
}

KSingleApp::~KSingleApp()
{
    // Deleting the server here deletes the sockets it still parents, so their destroyed handlers
    // run while m_waiting still exists.
    delete m_server;
}

bool KSingleApp::isListening() const
{
    return m_server->isListening();
}

int KSingleApp::port() const
{
    return m_server->serverPort();
}

void KSingleApp::setReadTimeout(int milliseconds)
{
    m_readTimeout = milliseconds;
}

void KSingleApp::setSilenceTimeout(int milliseconds)
{
    m_silenceTimeout = milliseconds;
}

// One connection a pass: the event loop reads what the connections taken before have sent (a
// later instance writes its message at once) before the next one may take a place.
void KSingleApp::newConnection_slot()
{
    QTcpSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    // A zero timer takes the next pending connection in a later pass, after queued reads of
    // earlier ones.
    if (m_server->hasPendingConnections())
        QTimer::singleShot(0, this, &KSingleApp::newConnection_slot);
    // At 16 waiting connections one is evicted first, so m_waiting never holds more than
    // MaxClients.
    if (m_waiting.size() >= MaxClients)
        dropSilentLongest();
    // Pre-increment makes every hearing number unique and rising: the first connection gets 1.
    m_waiting.insert(socket, ++m_hearings);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_waiting.remove(socket); });
    // The socket goes with the connection's end, its time-outs or the server.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readMessage(socket); });
    // This timer is never restarted, so it bounds the connection's whole life, answered or not.
    // Parented to the socket, it dies with it.
    QTimer::singleShot(m_readTimeout, socket, [this, socket] { drop(socket); });
    // Named so that readMessage can find this timer and restart it on each read.
    auto* silence = new QTimer(socket);
    silence->setObjectName(silenceProperty);
    silence->setSingleShot(true);
    connect(silence, &QTimer::timeout, this, [this, socket] { drop(socket); });
    silence->start(m_silenceTimeout);
    // Bytes already buffered when the connection is taken are read now rather than waiting for a
    // readyRead.
    if (socket->bytesAvailable() > 0)
        readMessage(socket);
}

void KSingleApp::drop(QTcpSocket* socket)
{
    m_waiting.remove(socket);
    // abort discards unsent data, and deleteLater defers deletion, so a caller still holding the
    // pointer can return safely.
    socket->abort();
    socket->deleteLater();
}

void KSingleApp::dropSilentLongest()
{
    QTcpSocket* oldest = nullptr;
    qint64 heard = 0;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) {
        // The smallest hearing wins, and numbers are unique, so there are no ties: {a:3, b:7, c:5}
        // drops a. An empty table drops nothing.
        if (!oldest || it.value() < heard) {
            oldest = it.key();
            heard = it.value();
        }
    }
    if (oldest)
        drop(oldest);
}

void KSingleApp::readMessage(QTcpSocket* socket)
{
    if (auto* silence = socket->findChild<QTimer*>(silenceProperty, Qt::FindDirectChildrenOnly))
        silence->start(m_silenceTimeout);
    if (m_waiting.contains(socket))
        m_waiting[socket] = ++m_hearings;
    // Partial messages are kept between reads in a dynamic property on the socket itself.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\0');
    if (end < 0) {
        // With no NUL yet, 1,048,577 gathered bytes drop the connection, while 1,048,576 are kept.
        if (buffer.size() > MaxMessageBytes)
            drop(socket);
        else
            socket->setProperty(bufferProperty, buffer);
        return;
    }
    // One message per connection: what follows the end is ignored. The answered connection
    // waits no more: it leaves its place and goes with the client's close or its time-outs.
    m_waiting.remove(socket);
    socket->setProperty(bufferProperty, QByteArray());
    // Later bytes on this connection no longer call readMessage.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QString text = AppServices::KStringToQString(buffer.left(end).constData());
    // KeepEmptyParts keeps empty arguments: "a;;b" gives three, and an empty message gives one
    // empty string.
    emit newArguments(text.split(Separator, Qt::KeepEmptyParts));
    socket->write(Answer);
    socket->flush();
}
