// The updater's downloads from the web servers a maker really uses, started here on 127.0.0.1:
// plain files, gzip-encoded files, chunked output and same-host redirects on a port that is not
// the default one, built from the Host header the updater sends; whole updates installed from
// them, with the connections kept alive by the server.
#include "../WebServer.h"
#include "HTTPConnexion.h"
#include "UpdateFixtures.h"
#include "UpdatePlatform.h"
#include "UpdateSonaricPro.h"
#include "UpdateWindowUi.h"
#include "UpdaterTestApp.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// What one download ended with: the file's bytes, or the cause of its failure.
struct Outcome {
    bool ok = false;
    QByteArray bytes;
    QString cause;
};

Outcome download(const QString& url, const QString& target)
{
    HTTPConnexion http;
    QSignalSpy done(&http, &HTTPConnexion::done);
    QSignalSpy refused(&http, &HTTPConnexion::errorRequest);
    Outcome outcome;
    if (!http.initDownload(QUrl(url), target) || !http.downloadFile(QIODevice::WriteOnly))
        return outcome;
    if (!waitUntil([&] { return !done.isEmpty() || !refused.isEmpty(); }))
        return Outcome{false, {}, QStringLiteral("no answer")};
    outcome.ok = !done.isEmpty() && !http.getError();
    outcome.cause = http.failureCause();
    QFile file(target);
    if (outcome.ok && file.open(QIODevice::ReadOnly))
        outcome.bytes = file.readAll();
    return outcome;
}

struct Row {
    const char* path;
    QByteArray expected; // the file's bytes; empty: refused with cause
    const char* cause = "";
};

void checkRows(WebServer& server, const QList<Row>& rows)
{
    ASSERT_TRUE(server.ready()) << server.log().toStdString();
    QTemporaryDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(server.name().toStdString() + " " + row.path);
        const Outcome outcome = download(server.url(row.path), dir.filePath("out.bin"));
        if (row.expected.isEmpty()) {
            EXPECT_FALSE(outcome.ok);
            EXPECT_TRUE(outcome.cause.contains(QLatin1String(row.cause)))
                << outcome.cause.toStdString();
            EXPECT_FALSE(QFile::exists(dir.filePath("out.bin")));
        } else {
            EXPECT_TRUE(outcome.ok) << outcome.cause.toStdString();
            // Byte for byte, without printing a megabyte when it differs.
            EXPECT_EQ(outcome.bytes.size(), row.expected.size());
            EXPECT_TRUE(outcome.bytes == row.expected);
        }
    }
}

// The head of the server's answer to the request the updater sends: what the server really does
// with the row's configuration (its coding, its framing).
QByteArray answerHead(const WebServer& server, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket.waitForConnected(kPollDeadlineMs))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
                 + "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(kPollDeadlineMs))
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n\r\n") + 2).toLower();
}

const QByteArray library = randomBytes(1500000);
const QByteArray text =
    QByteArray("a line of the editor's notes, served as it is\n").repeated(20000);

} // namespace

TEST(WebServers, NginxServesPlainGzipChunkedAndRedirectedFilesByteForByte)
{
    // gzip_static always sends the stored .gz with Content-Encoding gzip, whatever was asked; the
    // server-side includes send the body chunked; the redirects are built from the Host header.
    WebServer server(WebServer::Nginx,
                     "    location /gz/ { gzip_static always; }\n"
                     "    location /zip/ { gzip on; gzip_types *; gzip_min_length 0; }\n"
                     "    location /ssi/ { ssi on; ssi_types *; }\n"
                     "    location = /moved { return 301 /lib/libA.so; }\n"
                     "    location = /host-moved { return 302 http://$http_host/signed?sig=abc; }\n"
                     "    location = /signed { if ($arg_sig != \"abc\") { return 403; } rewrite ^ "
                     "/lib/libA.so last; }\n"
                     "    location = /part { return 206 \"half\"; }\n");
    ASSERT_TRUE(server.put("/lib/libA.so", library));
    ASSERT_TRUE(server.put("/gz/libB.so.gz", compressed(library)));
    ASSERT_TRUE(server.put("/gz/notes.txt.gz", compressed(text)));
    ASSERT_TRUE(server.put("/zip/notes.txt", text));
    ASSERT_TRUE(server.put("/ssi/notes.txt", text));
    checkRows(server, {
                          {"/lib/libA.so", library},
                          {"/gz/libB.so", library},
                          {"/gz/notes.txt", text},
                          {"/zip/notes.txt", text},
                          {"/ssi/notes.txt", text},
                          {"/moved", library},
                          {"/host-moved", library},
                          {"/part", {}, "status 206"},
                          {"/missing", {}, "status 404"},
                      });
}

TEST(WebServers, LighttpdServesPlainGzipAndRedirectedFilesByteForByte)
{
    // Files stored gzip-compressed under /gz/ go out with Content-Encoding gzip whatever was asked,
    // as a maker who compresses them once and sets the header does.
    WebServer server(
        WebServer::Lighttpd,
        "url.redirect = (\"^/moved$\" => \"/lib/libA.so?sig=1\",\n"
        "                \"^/host-moved$\" => \"http://${url.authority}/lib/libA.so?sig=2\",\n"
        "                \"^/gz-moved$\" => \"/gz/libB.so\")\n"
        "$HTTP[\"url\"] =~ \"^/gz/\" {\n"
        "  setenv.set-response-header = (\"Content-Encoding\" => \"gzip\")\n"
        "}\n");
    ASSERT_TRUE(server.put("/lib/libA.so", library));
    ASSERT_TRUE(server.put("/notes.txt", text));
    ASSERT_TRUE(server.put("/gz/libB.so", compressed(library)));
    ASSERT_TRUE(server.put("/gz/notes.txt", compressed(text)));
    checkRows(server, {
                          {"/lib/libA.so", library},
                          {"/notes.txt", text},
                          {"/gz/libB.so", library},
                          {"/gz/notes.txt", text},
                          {"/moved", library},
                          {"/host-moved", library},
                          {"/gz-moved", library},
                          {"/missing", {}, "status 404"},
                      });
}

// A move from http to https on the same host is followed over TLS, where the certificate proves
// the host: one the updater trusts gives the file byte for byte, one it does not is refused naming
// the certificate. The certificate is made here by openssl for 127.0.0.1.
TEST(WebServers, NginxMovingToHttpsOnTheSameHostIsFollowedOverTls)
{
    QTemporaryDir keys;
    const QString cert = keys.filePath("cert.pem"), key = keys.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", key, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(kPollDeadlineMs) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QByteArray tlsPort = QByteArray::number(probe.serverPort());
    probe.close();
    WebServer server(WebServer::Nginx,
                     "    listen 127.0.0.1:" + tlsPort + " ssl;\n    ssl_certificate "
                         + cert.toUtf8() + ";\n    ssl_certificate_key " + key.toUtf8()
                         + ";\n    location = /to-tls { return 301 https://127.0.0.1:" + tlsPort
                         + "/lib/libA.so; }\n");
    ASSERT_TRUE(server.put("/lib/libA.so", library));
    checkRows(server, {{"/to-tls", {}, "certificate"}});

    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(cert);
    QSslConfiguration::setDefaultConfiguration(trusting);
    checkRows(server, {{"/to-tls", library}});
    QSslConfiguration::setDefaultConfiguration(before);
}

namespace {
// Starts nothing: the run never restarts an editor here.
class NoStart : public UpdatePlatform
{
public:
    bool startDetached(const QString&, const QStringList&) override { return true; }
};

const QByteArray program = randomBytes(700000);
const QByteArray packed = makeTarGz({{"x/", {}, '5'}, {"x/y.so", library.left(90000)}});

// Where the server sends each file of a whole update from: the program, the library, a text and
// a tar.gz archive, the server holding them (under the paths or behind them) already, and the
// description's place.
struct UpdatePaths {
    const char* program;
    const char* library;
    const char* notes;
    const char* archive;
    const char* description = "/desc.xml";
};

// A whole update from server: the description and its files installed byte for byte with
// "Update successful!".
void installWholeUpdate(WebServer& server, const UpdatePaths& paths)
{
    ASSERT_TRUE(server.ready()) << server.log().toStdString();
    SCOPED_TRACE(server.name().toStdString());
    QByteArray description = "<TOVRA_UPDATE><version number='1.2'><file name='Sonaric'><u>URL"
                             + QByteArray(paths.program)
                             + "</u><d>./</d></file><file name='libA.so'><u>URL" + paths.library
                             + "</u><d>lib/</d></file><file name='notes.txt'><u>URL" + paths.notes
                             + "</u><d>doc/</d></file><archive type='tar.gz'><install>lib/"
                               "</install><file>x/y.so</file><url>URL"
                             + paths.archive + "</url></archive></version></TOVRA_UPDATE>";
    ASSERT_TRUE(server.put(paths.description, description.replace("URL", server.url("").toUtf8())));

    QTemporaryDir root;
    const QString editor = QDir::cleanPath(root.path()) + "/app";
    writeFile(editor + "/Sonaric", "old program");
    writeFile(editor + "/lib/libA.so", "old A");
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovra Media", "Tovra Sonaric Pro")
        .setValue("CurrentVersion", "1.1");
    NoStart platform;
    UpdatePlatform::setInstance(&platform);
    BoxRecorder boxes;
    {
        UpdateSonaricPro controller;
        controller.setApplicationDirPath(editor);
        controller.setDescriptionAddress(server.url(paths.description));
        ASSERT_TRUE(controller.start());
        EXPECT_TRUE(waitUntil(
            [&] { return controller.hasEnded() || controller.updateWindow()->okEnabled(); },
            300000));
        EXPECT_EQ(controller.updateWindow()->resultLine(), QStringLiteral("Update successful!"))
            << boxes.texts.join('\n').toStdString();
    }
    UpdatePlatform::setInstance(nullptr);
    EXPECT_TRUE(readFile(editor + "/Sonaric") == program);
    EXPECT_TRUE(readFile(editor + "/lib/libA.so") == library);
    EXPECT_TRUE(readFile(editor + "/doc/notes.txt") == text);
    EXPECT_TRUE(readFile(editor + "/lib/y.so") == library.left(90000));
}
} // namespace

// A whole update from nginx, which keeps its connections alive: a gzip-encoded program, a
// redirected library, a chunked text and a tar.gz archive.
TEST(WebServers, AWholeUpdateFromNginxInstallsByteForByte)
{
    WebServer server(WebServer::Nginx,
                     "    keepalive_timeout 65;\n    keepalive_requests 1000;\n"
                     "    location /gz/ { gzip_static always; }\n"
                     "    location /ssi/ { ssi on; ssi_types *; }\n"
                     "    location = /moved-libA { return 302 /files/libA.so?sig=1; }\n");
    ASSERT_TRUE(server.put("/gz/Sonaric.gz", compressed(program)));
    ASSERT_TRUE(server.put("/files/libA.so", library));
    ASSERT_TRUE(server.put("/ssi/notes.txt", text));
    ASSERT_TRUE(server.put("/pack.tar.gz", packed));
    installWholeUpdate(server, {"/gz/Sonaric", "/moved-libA", "/ssi/notes.txt", "/pack.tar.gz"});
}

// Apache as installed, connections kept alive: plain files, and same-host redirects of every
// kind (301, 302, 307, 308, from mod_alias and mod_rewrite, one built from the Host header) on a
// port that is not the default one, whose query reaches the server; then a whole update.
TEST(WebServers, ApacheServesPlainAndRedirectedFilesAndAWholeUpdate)
{
    WebServer server(WebServer::Apache,
                     "KeepAlive On\nMaxKeepAliveRequests 1000\nKeepAliveTimeout 65\n"
                     "Redirect 301 /moved /files/libA.so\n"
                     "RedirectMatch 302 ^/query-moved$ /signed?sig=abc\n"
                     "RewriteEngine On\n"
                     "RewriteRule ^/host-moved$ http://%{HTTP_HOST}/signed?sig=abc [R=307,L]\n"
                     "RewriteRule ^/perm-moved$ /signed?sig=abc [R=308,L]\n"
                     "RewriteCond %{QUERY_STRING} !^sig=abc$\n"
                     "RewriteRule ^/signed$ - [F]\n"
                     "RewriteRule ^/signed$ /files/libA.so [PT,L]\n");
    ASSERT_TRUE(server.put("/files/libA.so", library));
    ASSERT_TRUE(server.put("/files/notes.txt", text));
    ASSERT_TRUE(server.put("/files/Sonaric", program));
    ASSERT_TRUE(server.put("/pack.tar.gz", packed));
    checkRows(server, {
                          {"/files/libA.so", library},
                          {"/files/notes.txt", text},
                          {"/moved", library},
                          {"/query-moved", library},
                          {"/host-moved", library},
                          {"/perm-moved", library},
                          {"/signed", {}, "status 403"},
                          {"/missing", {}, "status 404"},
                      });
    // The address moved to is built whole by the server, with its port and query.
    EXPECT_TRUE(answerHead(server, "/query-moved")
                    .contains("location: http://127.0.0.1:" + QByteArray::number(server.port())
                              + "/signed?sig=abc"));
    installWholeUpdate(server,
                       {"/files/Sonaric", "/query-moved", "/files/notes.txt", "/pack.tar.gz"});
}

// Apache compressing what it sends with mod_deflate, even to a client that asked for identity:
// texts by their type, with their length; a folder's every file, a large one chunked as it is
// compressed (a tar.gz compressed once more); a redirect built from the Host header; then a whole
// update.
TEST(WebServers, ApacheDeflatingEveryAnswerServesFilesAndAWholeUpdate)
{
    WebServer server(WebServer::Apache,
                     "SetEnv force-gzip 1\n"
                     "AddOutputFilterByType DEFLATE text/plain application/xml\n"
                     "<Location /all/>\n  SetOutputFilter DEFLATE\n</Location>\n"
                     "RewriteEngine On\n"
                     "RewriteRule ^/host-moved$ http://%{HTTP_HOST}/all/libA.so?sig=1 "
                     "[R=302,L]\n");
    ASSERT_TRUE(server.put("/notes.txt", text));
    ASSERT_TRUE(server.put("/all/libA.so", library));
    ASSERT_TRUE(server.put("/all/Sonaric", program));
    ASSERT_TRUE(server.put("/all/pack.tar.gz", packed));
    const QByteArray textHead = answerHead(server, "/notes.txt");
    EXPECT_TRUE(textHead.contains("content-encoding: gzip")) << textHead.toStdString();
    const QByteArray chunkedHead = answerHead(server, "/all/libA.so");
    EXPECT_TRUE(chunkedHead.contains("content-encoding: gzip")
                && chunkedHead.contains("transfer-encoding: chunked"))
        << chunkedHead.toStdString();
    checkRows(server, {
                          {"/notes.txt", text},
                          {"/all/libA.so", library},
                          {"/all/pack.tar.gz", packed},
                          {"/host-moved", library},
                          {"/all/missing", {}, "status 404"},
                      });
    installWholeUpdate(server, {"/all/Sonaric", "/host-moved", "/notes.txt", "/all/pack.tar.gz"});
}
