// The updater's downloads from the web servers a maker really uses, started here on 127.0.0.1:
// plain files, gzip-encoded files, chunked output and same-host redirects on a port that is not
// the default one, built from the Host header the updater sends.
#include "../WebServer.h"
#include "HTTPConnexion.h"
#include "UpdateFixtures.h"
#include "UpdatePlatform.h"
#include "UpdateSonaricPro.h"
#include "UpdateWindowUi.h"
#include "UpdaterTestApp.h"

#include <QSettings>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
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
struct Outcome
{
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

struct Row
{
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
} // namespace

// A whole update from nginx: the description, a gzip-encoded program, a redirected library, a
// chunked text and a tar.gz archive, installed byte for byte with "Update successful!".
TEST(WebServers, AWholeUpdateFromNginxInstallsByteForByte)
{
    WebServer server(WebServer::Nginx,
                     "    location /gz/ { gzip_static always; }\n"
                     "    location /ssi/ { ssi on; ssi_types *; }\n"
                     "    location = /moved-libA { return 302 /files/libA.so?sig=1; }\n");
    ASSERT_TRUE(server.ready()) << server.log().toStdString();
    const QByteArray program = randomBytes(700000);
    ASSERT_TRUE(server.put("/gz/Sonaric.gz", compressed(program)));
    ASSERT_TRUE(server.put("/files/libA.so", library));
    ASSERT_TRUE(server.put("/ssi/notes.txt", text));
    ASSERT_TRUE(
        server.put("/pack.tar.gz", makeTarGz({{"x/", {}, '5'}, {"x/y.so", library.left(90000)}})));
    QByteArray description = "<TOVRA_UPDATE><version number='1.2'><file "
                             "name='Sonaric'><u>URL/gz/Sonaric</u><d>./</d></file>"
                             "<file name='libA.so'><u>URL/moved-libA</u><d>lib/</d></file>"
                             "<file name='notes.txt'><u>URL/ssi/notes.txt</u><d>doc/</d></file>"
                             "<archive "
                             "type='tar.gz'><install>lib/</install><file>x/y.so</file><url>URL/"
                             "pack.tar.gz</url></archive>"
                             "</version></TOVRA_UPDATE>";
    ASSERT_TRUE(server.put("/desc.xml", description.replace("URL", server.url("").toUtf8())));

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
        controller.setDescriptionAddress(server.url("/desc.xml"));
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
