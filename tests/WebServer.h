// A real web server from the system (nginx, lighttpd or Apache) on 127.0.0.1 at a free port,
// serving a folder of its own with a configuration written here, into a temporary folder that also
// holds its pid, logs and temporary files. Started by the constructor, stopped by the destructor;
// a test process that dies takes its server with it.
#ifndef TOVRA_TESTS_WEB_SERVER_H
#define TOVRA_TESTS_WEB_SERVER_H

#include "PollUntil.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <unistd.h>

class WebServer
{
public:
    enum Kind { Nginx, Lighttpd, Apache };

    // extra: configuration added inside nginx's server block, or at the end of lighttpd's or
    // Apache's.
    WebServer(Kind kind, const QByteArray& extra = {}) : m_kind(kind)
    {
        const QString prefix = QDir::cleanPath(m_dir.path());
        // Apache's children run as nobody when the test runs as root: they must read the folder.
        QFile::setPermissions(prefix, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);
        QDir(prefix).mkpath(QStringLiteral("www"));
        QDir(prefix).mkpath(QStringLiteral("tmp"));
        m_port = freePort();
        const QByteArray p = prefix.toUtf8();
        const QByteArray port = QByteArray::number(m_port);
        QByteArray config;
        QStringList arguments;
        if (kind == Nginx) {
            // Its workers read the test's private folder: as root they stay root.
            config = QByteArray(geteuid() == 0 ? "user root;\n" : "") + "pid " + p
                     + "/nginx.pid;\nerror_log " + p
                     + "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log " + p
                     + "/access.log;\n  client_body_temp_path " + p
                     + "/tmp/body;\n  proxy_temp_path " + p + "/tmp/proxy;\n  fastcgi_temp_path "
                     + p + "/tmp/fastcgi;\n  uwsgi_temp_path " + p
                     + "/tmp/uwsgi;\n  scgi_temp_path " + p + "/tmp/scgi;\n"
                     + "  default_type application/octet-stream;\n  server {\n    listen 127.0.0.1:"
                     + port + ";\n    root " + p + "/www;\n" + extra + "\n  }\n}\n";
            arguments = {"-p", prefix, "-c", prefix + "/server.conf", "-g", "daemon off;"};
        } else if (kind == Apache) {
            config = apacheConfig(p, port, extra);
            arguments = {"-f", prefix + "/server.conf", "-DFOREGROUND"};
        } else {
            config = "server.document-root = \"" + p
                     + "/www\"\nserver.bind = \"127.0.0.1\"\nserver.port = " + port
                     + "\nserver.errorlog = \"" + p
                     + "/error.log\"\nserver.modules = (\"mod_redirect\", \"mod_setenv\")\n"
                     + "mimetype.assign = (\"\" => \"application/octet-stream\")\n" + extra + "\n";
            arguments = {"-D", "-f", prefix + "/server.conf"};
        }
        QFile file(prefix + "/server.conf");
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return;
        file.close();
        const QString program = QStandardPaths::findExecutable(
            kind == Nginx      ? "nginx"
            : kind == Lighttpd ? "lighttpd"
                               : "apache2",
            {"/usr/sbin", "/usr/local/sbin", "/usr/bin"});
        if (program.isEmpty())
            return;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The server is told to stop when the test process ends, even by a crash or a kill.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(program, arguments);
        if (!m_process.waitForStarted())
            return;
        // Ready once it accepts a connection; a server that ended on a bad configuration is not.
        m_ready = pollUntil([this] {
                      if (m_process.state() != QProcess::Running)
                          return true;
                      return accepts(m_port);
                  })
                  && m_process.state() == QProcess::Running;
    }
    ~WebServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kPollDeadlineMs))
            m_process.kill();
        m_process.waitForFinished();
    }
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool ready() const { return m_ready; }
    // What the server printed and logged: why it did not start.
    QString log()
    {
        QFile errors(m_dir.filePath("error.log"));
        errors.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(m_process.readAll() + errors.readAll());
    }
    quint16 port() const { return m_port; }
    QString name() const
    {
        return m_kind == Nginx      ? QStringLiteral("nginx")
               : m_kind == Lighttpd ? QStringLiteral("lighttpd")
                                    : QStringLiteral("apache");
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    // The file the server sends for path.
    bool put(const QString& path, const QByteArray& bytes) const
    {
        const QString target = m_dir.filePath("www" + path);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
               && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

private:
    // Apache with only the modules named here, its own pid, log and lock files, and the served
    // folder open to all. As root it serves as nobody, as the packaged server serves as www-data.
    static QByteArray apacheConfig(const QByteArray& p, const QByteArray& port,
                                   const QByteArray& extra)
    {
        QByteArray config = "ServerRoot \"" + p + "\"\nServerName 127.0.0.1\nListen 127.0.0.1:"
                            + port + "\nPidFile " + p + "/apache.pid\nErrorLog " + p
                            + "/error.log\nMutex file:" + p + "/tmp default\n";
        for (const char* module : {"mpm_event", "authz_core", "dir", "mime", "alias", "rewrite",
                                   "deflate", "filter", "setenvif", "env", "headers"}) {
            config += QByteArray("LoadModule ") + module + "_module /usr/lib/apache2/modules/mod_"
                      + module + ".so\n";
        }
        if (geteuid() == 0)
            config += "User nobody\nGroup nogroup\n";
        QFile types(QString::fromUtf8(p) + "/mime.types");
        if (types.open(QIODevice::WriteOnly))
            types.write("text/plain txt\napplication/xml xml\napplication/gzip gz\n");
        return config + "TypesConfig " + p + "/mime.types\nDocumentRoot " + p + "/www\n<Directory "
               + p + "/www>\n  Require all granted\n</Directory>\n" + extra + "\n";
    }

    // Plain sockets: the helper needs nothing of Qt Network, whatever the test links.
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    // A port of 127.0.0.1 free now, as the system chooses it.
    static quint16 freePort()
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        quint16 port = 0;
        if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0
            && getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        if (probe >= 0)
            close(probe);
        return port;
    }

    // True when something accepts a connection on the port of 127.0.0.1.
    static bool accepts(quint16 port)
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(port);
        const bool connected = probe >= 0
                               && ::connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                            sizeof address)
                                      == 0;
        if (probe >= 0)
            close(probe);
        return connected;
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};

#endif
