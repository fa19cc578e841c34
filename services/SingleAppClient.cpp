// The later instance's side of the single-instance guard (KSingleApp.h).
#include "AppServices.h"
#include "KSingleApp.h"

#include <QTcpSocket>

KSingleApp* AppServices::getSingleApp(int port, const QStringList& args, QObject* parent)
{
    QByteArray message = args.join(KSingleApp::Separator).toUtf8();
    message.append('\0');
    // A connection closed or reset before the answer came did not deliver: the first instance
    // may have dropped it among many others. It is tried again, and when it never gets through
    // this instance opens its own window rather than lose its arguments.
    for (int attempt = 0; attempt < DeliveryAttempts; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(KSingleApp::LocalAdress, static_cast<quint16>(port));
        if (!socket.waitForConnected(1000))
            return new KSingleApp(port, parent);
        if (args.isEmpty())
            return nullptr;
        socket.write(message);
        socket.waitForBytesWritten(30000);
        QByteArray answer;
        while (answer.size() < KSingleApp::Answer.size() && socket.waitForReadyRead(30000))
            answer += socket.readAll();
        if (answer.startsWith(KSingleApp::Answer))
            return nullptr;
    }
    return new KSingleApp(port, parent);
}
