/*
 * Tests HTTPConnexion against a local HttpFixture server. Each test sets answers by path, starts a
 * download into the test's temporary folder and waits for done or errorRequest. It then checks the
 * saved file, the error flag, the result text and failureCause(). Tests that need neither signal
 * check the results of individual calls directly. The fixture's BoxRecorder catches every message
 * box, so tests can require that none was shown. The class-wide stall interval is put back around
 * each test because one test shortens it.
 */
#include "HTTPConnexion.h"
#include "../HttpFixture.h"
#include "UpdateFixtures.h"
#include "UpdaterTestApp.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

// "<missing>" for an unreadable file lets an expected empty download, as in /empty, fail visibly
// when no file exists instead of matching an empty read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class HttpConnexionTest : public ::testing::Test
{
protected:
    // setStallInterval is called on the class, so its value is shared by every HTTPConnexion;
    // restoring the default before and after each test keeps the 50 and 200 ms values of the stall
    // test from reaching other tests.
    void SetUp() override { HTTPConnexion::setStallInterval(HTTPConnexion::StallInterval); }
    void TearDown() override { HTTPConnexion::setStallInterval(HTTPConnexion::StallInterval); }
    // Every download in a test writes to this one path, so the checks that a failed or cancelled
    // download removed its file all look here.
    QString target() const { return dir.filePath(QStringLiteral("out.bin")); }

    QTemporaryDir dir;
    HttpFixture server;
    // Lives as long as the test, so a box from any HTTPConnexion in it is recorded, and every
    // question is answered no because answerYes stays false.
    BoxRecorder boxes;
};

// Records Qt's warnings while it lives.
class WarningRecorder
{
public:
    // The previous handler is kept and put back on destruction, so recorders must end in the
    // reverse order of their creation.
    WarningRecorder() { m_previous = qInstallMessageHandler(&WarningRecorder::record); }
    ~WarningRecorder() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        // A function-local static: record is a plain function pointer with no object, and this is
        // where it can still reach the list. The list outlives each recorder, so callers clear it
        // themselves.
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous = nullptr;
};

TEST_F(HttpConnexionTest, OutcomeOfEachKindOfAnswer)
{
    // The third value is where the 302 points; the table expects this relative one to end at
    // /real's content.
    HttpFixture::Response redirect{302, "<html>moved</html>", "/real"};
    HttpFixture::Response bareRedirect{302, "moved"};
    HttpFixture::Response elsewhere{302, "moved", "http://localhost:1/real"};
    // Announces 4000 bytes but sends 1000 and closes, which the table expects reported as "ended
    // after 1000 of the 4000 bytes announced".
    HttpFixture::Response cut{200, QByteArray(4000, 'c')};
    cut.stopAfter = 1000;
    cut.cutShort = true;
    HttpFixture::Response unannounced{200, QByteArray(4027, 'u')};
    // Without Content-Length the download fails even when every byte arrives, the same as the cut
    // copy below.
    unannounced.declareLength = false;
    HttpFixture::Response unannouncedCut = unannounced;
    unannouncedCut.stopAfter = 2013;
    unannouncedCut.cutShort = true;
    HttpFixture::Response endless;
    endless.endless = true;
    HttpFixture::Response huge;
    // Announces 2^40 bytes, far above setMaxSize(300000), so it fails as "larger than allowed",
    // unlike /endless, which fails as "more than allowed".
    huge.streamBytes = qint64(1) << 40;
    HttpFixture::Response drip{200, QByteArray(1000, 'd')};
    // Paced by dripMs, this body fails only because the loop below gives this path a 1500 ms
    // deadline.
    drip.dripMs = 200;
    server.set("/ok", QByteArray("payload bytes"));
    server.set("/real", QByteArray("the real file"));
    server.set("/redirect", redirect);
    server.set("/bare-redirect", bareRedirect);
    server.set("/elsewhere", elsewhere);
    server.set("/server-error", HttpFixture::Response{500, "oops"});
    server.set("/cut", cut);
    server.set("/empty", QByteArray());
    server.set("/unannounced", unannounced);
    server.set("/unannounced-cut", unannouncedCut);
    server.set("/endless", endless);
    server.set("/huge", huge);
    server.set("/drip", drip);
    // Chunked bodies written byte for byte: only one that ends with its zero-size last chunk is
    // a download. A chunk size past 64 bits once read as the last chunk.
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // With close false the connection stays open after the bytes, so the outcome must come from
    // the bytes alone and not from the end of the connection.
    auto chunked = [&](const char* path, const QByteArray& body, bool close = true) {
        HttpFixture::Response r;
        r.raw = chunkedHead + body;
        r.rawThenClose = close;
        server.set(path, r);
    };
    // The chunk extension ";note=x" and the trailer "X-Sum: 1" are dropped, leaving the 5 and 6
    // bytes "hello world".
    chunked("/chunked", "5\r\nhello\r\n6;note=x\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n");
    chunked("/chunk-16f", "ffffffffffffffff\r\n", false);
    chunked("/chunk-2p64", "10000000000000000\r\n", false);
    chunked("/chunk-2p63", "8000000000000000\r\nabc", false);
    chunked("/chunk-27f", QByteArray(27, 'f') + "\r\n", false);
    chunked("/chunk-2p63-1", "7fffffffffffffff\r\n" + QByteArray(1000, 'x'), false);
    // 0x493e1 is 300001, one byte past the 300000 cap, so this fails as "more than allowed" rather
    // than as a malformed size.
    chunked("/chunk-past-cap", "493e1\r\n", false);
    chunked("/chunk-not-hex", "5x\r\nhello\r\n0\r\n\r\n");
    chunked("/chunk-no-last", "5\r\nhello\r\n");
    // The chunk announces 0xa = 10 bytes but only 5 come before the close.
    chunked("/chunk-cut", "a\r\nhello");
    // After the 5 bytes of "hello" come "XY" where CR LF must follow.
    chunked("/chunk-bad-end", "5\r\nhelloXY0\r\n\r\n");
    // 100000 size digits with no line end, failed against the 4096-byte line limit the table
    // expects.
    chunked("/chunk-endless-line", QByteArray(100000, '0'), false);
    // Answers in a coding: inflated when gzip or deflate, refused by name otherwise. Header lines
    // of one name are one list: two Transfer-Encoding lines are "gzip, chunked".
    const QByteArray text = QByteArray("the editor's library ").repeated(200);
    // text is 21 bytes repeated 200 times, 4200 bytes, and gz is its gzip form.
    const QByteArray gz = compressed(text);
    // Writes the answer exactly as given: status and header lines, a blank line, then the body,
    // then a close.
    auto raw = [&](const char* path, const QByteArray& head, const QByteArray& body) {
        HttpFixture::Response r;
        r.raw = "HTTP/1.1 " + head + "\r\n\r\n" + body;
        r.rawThenClose = true;
        server.set(path, r);
    };
    // The Content-Length counts the bytes sent, the compressed ones, never text's 4200.
    auto sized = [](const QByteArray& body) {
        return "\r\nContent-Length: " + QByteArray::number(body.size());
    };
    raw("/gzip", "200 OK\r\nContent-Encoding: gzip" + sized(gz), gz);
    // Two gzip members in a row are one gzip body and inflate to text twice.
    raw("/gzip-twice", "200 OK\r\nContent-Encoding: gzip" + sized(gz + gz), gz + gz);
    raw("/deflate", "200 OK\r\nContent-Encoding: deflate" + sized(compressed(text, false)),
        compressed(text, false));
    raw("/br", "200 OK\r\nContent-Encoding: br" + sized(gz), gz);
    raw("/gzip-gzip", "200 OK\r\nContent-Encoding: gzip, gzip" + sized(gz), gz);
    QByteArray damaged = gz;
    // XOR with 0x55 changes one byte in the middle so inflating fails as "damaged gzip data".
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    raw("/identity", "200 OK\r\nContent-Encoding: identity" + sized(text), text);
    raw("/x-gzip", "200 OK\r\nContent-Encoding: x-gzip" + sized(gz), gz);
    // A deflate body holds one stream: anything after it is damage, not a second member.
    const QByteArray deflated = compressed(text, false);
    raw("/deflate-twice", "200 OK\r\nContent-Encoding: deflate" + sized(deflated + deflated),
        deflated + deflated);
    raw("/gzip-damaged", "200 OK\r\nContent-Encoding: gzip" + sized(damaged), damaged);
    // Dropping the last 6 bytes cuts into gzip's 8-byte trailer, which the table expects as
    // "incomplete gzip data".
    raw("/gzip-short", "200 OK\r\nContent-Encoding: gzip" + sized(gz.left(gz.size() - 6)),
        gz.left(gz.size() - 6));
    // One chunk holding all of gz, with its size in hex, then the last chunk.
    const QByteArray gzChunks = QByteArray::number(gz.size(), 16) + "\r\n" + gz + "\r\n0\r\n\r\n";
    raw("/two-transfer-lines", "200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked",
        gzChunks);
    // gzip as the only transfer coding is refused, though the same coding is accepted as a
    // Content-Encoding.
    raw("/transfer-gzip", "200 OK\r\nTransfer-Encoding: gzip" + sized(gz), gz);
    // Only a 200 is the whole file.
    raw("/partial", "206 Partial Content\r\nContent-Range: bytes 0-4/10\r\nContent-Length: 5",
        "hello");
    raw("/no-content", "204 No Content", "");
    // A length of 19 digits is none, never another number.
    raw("/length-19-digits", "200 OK\r\nContent-Length: 1000000000000000000", "");
    // Two different lengths, 5 and 6, as one list or as two lines, are both expected as a
    // malformed length.
    raw("/length-list", "200 OK\r\nContent-Length: 5, 6", "hello!");
    raw("/length-lines", "200 OK\r\nContent-Length: 5\r\nContent-Length: 6", "hello!");
    // The 103 and 102 answers come before the 200 whose body is saved.
    raw("/interim",
        "103 Early Hints\r\nLink: </x>\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK"
        "\r\nContent-Length: 5",
        "hello");
    // A server that keeps the connection open after the body, whatever the request asked: the
    // download ends at the announced length or the last chunk, never waiting for a close.
    HttpFixture::Response keptOpen;
    // No close follows the 5 bytes, so the download must end at the announced length.
    keptOpen.raw = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nKeep-Alive: timeout=65\r\n"
                   "Content-Length: 5\r\n\r\nhello";
    server.set("/kept-open", keptOpen);
    chunked("/chunked-kept-open", "5\r\nhello\r\n0\r\n\r\n", false);
    // The same answer one byte at a time: a size line, a chunk's end or the head split anywhere.
    HttpFixture::Response trickle;
    trickle.raw = chunkedHead + "5\r\nhello\r\n0\r\n\r\n";
    // One byte at a time, so each read can end inside the head, a size line or a chunk's CR LF.
    trickle.dripMs = 2;
    server.set("/chunked-byte-by-byte", trickle);
    // Lines end with CR LF: a bare LF is no line end, in the head or in the chunks.
    raw("/bare-lf-head", "200 OK\nContent-Length: 5\n", "hello");
    chunked("/bare-lf-chunk", "5\nhello\r\n0\r\n\r\n");
    // A redirect keeps its query; a move to https on the same host is followed over TLS (here to
    // a port where nothing listens, so the connection itself fails).
    server.set("/query-redirect", HttpFixture::Response{302, "moved", "/real?sig=abc%2F1"});
    // The fixture's key includes the query, so this content is served only when the redirect's
    // query is sent unchanged.
    server.set("/real?sig=abc%2F1", QByteArray("the signed file"));
    // One port above the fixture's, where nothing listens.
    const QByteArray toTls = "https://127.0.0.1:"
                             + QByteArray::number(QUrl(server.url("/")).port() + 1) + "/real";
    server.set("/to-https", HttpFixture::Response{302, "moved", toTls});
    HttpFixture::Response endlessHeader;
    // The header line never ends; the table expects the 65536-byte line limit to stop it.
    endlessHeader.raw = "HTTP/1.1 200 OK\r\nX-A: " + QByteArray(200000, 'a');
    server.set("/endless-header", endlessHeader);
    // Chains of redirects on the same host: five are followed, a sixth is refused.
    for (int i = 1; i <= 6; ++i) {
        const QString next = i == 5 ? QStringLiteral("/real") : QStringLiteral("/five%1").arg(i + 1);
        server.set(QStringLiteral("/five%1").arg(i), HttpFixture::Response{302, "moved", next.toUtf8()});
        const QString after = i == 6 ? QStringLiteral("/real") : QStringLiteral("/six%1").arg(i + 1);
        server.set(QStringLiteral("/six%1").arg(i), HttpFixture::Response{302, "moved", after.toUtf8()});
    }
    // The same host on another port is another server.
    const QByteArray otherPort = "http://127.0.0.1:" + QByteArray::number(QUrl(server.url("/")).port() + 1) + "/real";
    // Same address, port one higher: refused as "another host".
    server.set("/other-port", HttpFixture::Response{302, "moved", otherPort});
    struct Case {
        const char* path;
        bool refused;        // errorRequest(), no box (the owner shows it) and no done()
        bool failed;         // done() with the error flag
        QByteArray content;  // when neither: the saved file
        const char* cause = ""; // part of failureCause()
        bool causeShown(const QString& text) const { return text.contains(QLatin1String(cause)); }
    } const cases[] = {
        {"/ok", false, false, "payload bytes"},
        {"/redirect", false, false, "the real file"},
        {"/five1", false, false, "the real file"},
        {"/six1", false, true, {}, "too many times"},
        {"/other-port", false, true, {}, "another host"},
        {"/empty", false, false, ""},
        {"/missing", true, false, {}, "status 404"},
        {"/server-error", true, false, {}, "status 500"},
        {"/bare-redirect", true, false, {}, "status 302"},
        {"/cut", false, true, {}, "the download ended after 1000 of the 4000 bytes announced"},
        {"/elsewhere", false, true, {}, "another host"},
        {"/unannounced", false, true, {}, "did not announce the size"},
        {"/unannounced-cut", false, true, {}, "did not announce the size"},
        {"/endless", false, true, {}, "more than allowed"},
        {"/huge", false, true, {}, "larger than allowed"},
        {"/drip", false, true, {}, "did not end in time"},
        {"/chunked", false, false, "hello world"},
        {"/chunk-16f", false, true, {}, "malformed chunk size"},
        {"/chunk-2p64", false, true, {}, "malformed chunk size"},
        {"/chunk-2p63", false, true, {}, "malformed chunk size"},
        {"/chunk-27f", false, true, {}, "malformed chunk size"},
        {"/chunk-2p63-1", false, true, {}, "malformed chunk size"},
        {"/chunk-past-cap", false, true, {}, "more than allowed"},
        {"/chunk-not-hex", false, true, {}, "malformed chunk size"},
        {"/chunk-no-last", false, true, {}, "ended before its last chunk"},
        {"/chunk-cut", false, true, {}, "ended before its last chunk"},
        {"/chunk-bad-end", false, true, {}, "malformed chunk"},
        {"/chunk-endless-line", false, true, {}, "a line longer than 4096 bytes"},
        {"/endless-header", false, true, {}, "a line longer than 65536 bytes"},
        {"/gzip", false, false, text},
        {"/gzip-twice", false, false, text + text},
        {"/deflate", false, false, text},
        {"/br", false, true, {}, "an encoding not understood (br)"},
        {"/gzip-gzip", false, true, {}, "an encoding not understood (gzip, gzip)"},
        {"/identity", false, false, text},
        {"/x-gzip", false, false, text},
        {"/deflate-twice", false, true, {}, "damaged deflate data"},
        {"/gzip-damaged", false, true, {}, "damaged gzip data"},
        {"/gzip-short", false, true, {}, "incomplete gzip data"},
        {"/two-transfer-lines", false, false, text},
        {"/transfer-gzip", false, true, {}, "an encoding not understood (gzip)"},
        {"/partial", true, false, {}, "status 206"},
        {"/no-content", true, false, {}, "status 204"},
        {"/length-19-digits", false, true, {}, "malformed answer (its length)"},
        {"/length-list", false, true, {}, "malformed answer (its length)"},
        {"/length-lines", false, true, {}, "malformed answer (its length)"},
        {"/interim", false, false, "hello"},
        {"/kept-open", false, false, "hello"},
        {"/chunked-kept-open", false, false, "hello"},
        {"/chunked-byte-by-byte", false, false, "hello"},
        {"/bare-lf-head", false, true, {}, "a line not ended by CR LF"},
        {"/bare-lf-chunk", false, true, {}, "a line not ended by CR LF"},
        {"/query-redirect", false, false, "the signed file"},
        {"/to-https", false, true, {}, "the connection failed"},
    };
    // One recorder spans every case; its lines are cleared at the start of each case.
    WarningRecorder warnings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each reply is failed once at most. A refused status is checked apart: there the client
        // itself may report the server's error status twice, whatever this code does.
        WarningRecorder::lines().clear();
        // Only the drip, which would take minutes, meets a short deadline.
        HTTPConnexion::setDeadlineLimit(QByteArray(c.path) == "/drip" ? 1500 : 0);
        boxes.texts.clear();
        // A new object per case, with spies connected before the download starts so no early
        // signal is missed.
        HTTPConnexion http;
        // The 300000-byte cap that /endless, /huge and /chunk-past-cap exceed.
        http.setMaxSize(300000);
        QSignalSpy done(&http, &HTTPConnexion::done);
        QSignalSpy refused(&http, &HTTPConnexion::errorRequest);
        ASSERT_TRUE(http.initDownload(QUrl(server.url(c.path)), target()));
        ASSERT_TRUE(http.downloadFile(QIODevice::WriteOnly));
        if (c.refused) {
            ASSERT_TRUE(waitForSignal(refused));
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            // Polled, so removing the target may happen after errorRequest is emitted.
            ASSERT_TRUE(waitUntil([&] { return !QFile::exists(target()); }));
            EXPECT_EQ(done.count(), 0);
            EXPECT_TRUE(http.getError());
            EXPECT_TRUE(c.causeShown(http.failureCause())) << http.failureCause().toStdString();
            continue;
        }
        // Up to 60 s, well above the drip's 1500 ms deadline.
        ASSERT_TRUE(waitForSignal(done, 60000));
        EXPECT_EQ(refused.count(), 0);
        EXPECT_EQ(http.getError(), c.failed);
        if (c.failed) {
            // A failed download leaves no partial file behind.
            EXPECT_FALSE(QFile::exists(target()));
            EXPECT_EQ(http.obtainResultRequest(), QStringLiteral("Download failed!"));
            EXPECT_TRUE(c.causeShown(http.failureCause())) << http.failureCause().toStdString();
        } else {
            EXPECT_EQ(readAll(target()), c.content);
            EXPECT_EQ(http.obtainResultRequest(), QStringLiteral("Download successful!"));
            EXPECT_TRUE(http.failureCause().isEmpty()) << http.failureCause().toStdString();
        }
        EXPECT_TRUE(boxes.texts.isEmpty());
        // This Qt warning in the recorded lines would mean one reply was finished or failed twice.
        EXPECT_FALSE(WarningRecorder::lines().join('\n').contains("must only be called once"))
            << WarningRecorder::lines().join('\n').toStdString();
    }
    // Put back so later tests do not keep the deadline of the last case.
    HTTPConnexion::setDeadlineLimit(0);
    // Only /redirect and /five1 reach /real; /six1 stops one short, and /elsewhere and /other-port
    // are refused.
    EXPECT_EQ(server.requested().count("/real"), 2) << "only redirects on the same host, five at most, are followed";
}

// Whatever the server sends and however long the GUI thread is busy, the connection holds at
// most its read buffer unread: memory stays small under a fast server and a slow reader.
TEST_F(HttpConnexionTest, TheConnectionHoldsAtMostItsReadBufferWhileTheReaderIsBusy)
{
    // The server runs on a thread of its own, so it keeps sending while this one is busy.
    HttpFixture fast(HttpFixture::OwnThread);
    // 64 MiB streamed from the fixture's own thread.
    HttpFixture::Response big;
    big.streamBytes = qint64(64) << 20;
    fast.set("/big", big);
    HTTPConnexion http;
    // A 1 GiB cap so the size is never what stops this download.
    http.setMaxSize(qint64(1) << 30);
    QSignalSpy done(&http, &HTTPConnexion::done);
    int pauses = 0;
    QObject::connect(&http, &HTTPConnexion::dataReadProgress, [&](qint64 received, qint64) {
        // Busy now and then: the network keeps sending meanwhile.
        if (received > (qint64(pauses + 1) << 23) && pauses < 4) {
            ++pauses;
            QThread::msleep(200);
        }
    });
    ASSERT_TRUE(http.initDownload(QUrl(fast.url("/big")), target()));
    ASSERT_TRUE(http.downloadFile(QIODevice::WriteOnly));
    ASSERT_TRUE(waitForSignal(done, 120000));
    EXPECT_FALSE(http.getError()) << http.failureCause().toStdString();
    EXPECT_EQ(QFileInfo(target()).size(), qint64(64) << 20);
    // A positive peak shows the buffer was measured at all; the next check bounds it by
    // ReadBufferSize.
    EXPECT_GT(http.bufferedPeak(), 0);
    EXPECT_LE(http.bufferedPeak(), HTTPConnexion::ReadBufferSize);
}

TEST_F(HttpConnexionTest, RequestDoneEndsTheTransferWithItsFlag)
{
    for (bool error : {false, true}) {
        SCOPED_TRACE(error);
        HTTPConnexion http;
        QSignalSpy done(&http, &HTTPConnexion::done);
        ASSERT_TRUE(http.initDownload(QUrl(server.url("/x")), target()));
        // Without downloadFile, requestDone alone emits done at once, so the count is 1 right
        // after the call.
        http.requestDone(error);
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(http.getError(), error);
        EXPECT_EQ(http.obtainResultRequest(),
                  error ? QStringLiteral("Download failed!") : "File downloaded: " + target());
    }
}

TEST_F(HttpConnexionTest, AddressesAreCheckedBeforeAnythingIsSent)
{
    const struct {
        const char* url;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"ftp://127.0.0.1/x", "Error : You must use HTTP protocol"},
        {"file:///etc/passwd", "Error : You must use HTTP protocol"},
        {"http://127.0.0.1", "Error : This URL is empty"},
        {"http://[::1", "Error : Invalid URL"},
        {"https://127.0.0.1/x", nullptr},
        {"http://127.0.0.1/x", nullptr},
    };
    for (const auto& c : cases) {
        HTTPConnexion http;
        EXPECT_EQ(http.initDownload(QUrl(QString::fromLatin1(c.url)), target()), c.error == nullptr) << c.url;
        if (c.error) {
            EXPECT_EQ(http.obtainErrorType(), QString::fromLatin1(c.error));
            EXPECT_TRUE(http.getError());
        }
    }
    // Even accepted addresses send nothing, because downloadFile is never called.
    EXPECT_TRUE(server.requested().isEmpty());
}

TEST_F(HttpConnexionTest, OnlyThePathIsRequestedAndProgressIsReported)
{
    server.set("/file.bin", HttpFixture::Response{200, QByteArray(100000, 'p')});
    HTTPConnexion http;
    QSignalSpy done(&http, &HTTPConnexion::done);
    QSignalSpy progress(&http, &HTTPConnexion::dataReadProgress);
    // The query of the starting address is not sent: only "/file.bin" is requested.
    ASSERT_TRUE(http.initDownload(QUrl(server.url("/file.bin?sig=abc")), target()));
    ASSERT_TRUE(http.downloadFile(QIODevice::WriteOnly));
    ASSERT_TRUE(waitForSignal(done));
    EXPECT_FALSE(http.getError());
    EXPECT_EQ(server.requested(), QStringList{"/file.bin"});
    ASSERT_FALSE(progress.isEmpty());
    // The last progress report gives received and total, both the full 100000 bytes.
    EXPECT_EQ(progress.last().at(0).toLongLong(), 100000);
    EXPECT_EQ(progress.last().at(1).toLongLong(), 100000);
}

TEST_F(HttpConnexionTest, StallTimerFiresOnceUnlessRestartedAndStopsWithTheTransfer)
{
    HTTPConnexion::setStallInterval(50);
    HttpFixture::Response hang;
    hang.hang = true;
    server.set("/hang", hang);
    server.set("/ok", QByteArray("x"));
    {
        HTTPConnexion http;
        QSignalSpy timeouts(&http, &HTTPConnexion::timeout);
        ASSERT_TRUE(http.initDownload(QUrl(server.url("/hang")), target()));
        ASSERT_TRUE(http.downloadFile(QIODevice::WriteOnly));
        // The timer fires once on the hung request; startTimer arms it for exactly one more
        // expiry.
        ASSERT_TRUE(waitForSignal(timeouts));
        http.startTimer();
        ASSERT_TRUE(waitForSignal(timeouts));
        // Not restarted: a further wait sees no third expiry.
        EXPECT_FALSE(waitForSignal(timeouts, 300));
        EXPECT_EQ(timeouts.count(), 2);
        QSignalSpy done(&http, &HTTPConnexion::done);
        // Cancelling removes the target and emits no done.
        http.cancelDownload();
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(target()); }));
        EXPECT_EQ(done.count(), 0);
    }
    HTTPConnexion::setStallInterval(200);
    HTTPConnexion http;
    QSignalSpy timeouts(&http, &HTTPConnexion::timeout);
    QSignalSpy done(&http, &HTTPConnexion::done);
    ASSERT_TRUE(http.initDownload(QUrl(server.url("/ok")), target()));
    ASSERT_TRUE(http.downloadFile(QIODevice::WriteOnly));
    ASSERT_TRUE(waitForSignal(done));
    // With 200 ms and a fast download, no expiry within 400 ms shows the end of the transfer stops
    // the timer.
    EXPECT_FALSE(waitForSignal(timeouts, 400));
}

TEST_F(HttpConnexionTest, ATargetThatCannotBeOpenedSendsNothing)
{
    HTTPConnexion http;
    const QString bad = dir.filePath(QStringLiteral("no/folder/x"));
    ASSERT_TRUE(http.initDownload(QUrl(server.url("/ok")), bad));
    // The target's folder does not exist, so opening fails before any request is sent and one box
    // names the file.
    EXPECT_FALSE(http.downloadFile(QIODevice::WriteOnly));
    EXPECT_TRUE(http.getError());
    EXPECT_EQ(boxes.texts, QStringList{"Error : Cannot open file " + bad});
    EXPECT_TRUE(server.requested().isEmpty());
}

TEST_F(HttpConnexionTest, RemoveDownloadedFileStaysInItsFolder)
{
    const QString folder = dir.filePath(QStringLiteral("dl"));
    QDir().mkpath(folder);
    QFile(folder + "/a").open(QIODevice::WriteOnly);
    QFile(dir.filePath("keep")).open(QIODevice::WriteOnly);
    HTTPConnexion http;
    ASSERT_TRUE(http.initDownload(QUrl(server.url("/x")), dir.filePath("partial")));
    QFile(dir.filePath("partial")).open(QIODevice::WriteOnly);
    // "a" is removed, "../keep" is left because it leads out of folder, and folder itself goes
    // once it is empty. The download target "partial" is removed as well.
    EXPECT_TRUE(http.removeDownloadedFile({"a", "../keep"}, folder));
    EXPECT_FALSE(QFile::exists(folder + "/a"));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_FALSE(QFile::exists(dir.filePath("partial")));
    EXPECT_TRUE(QFile::exists(dir.filePath("keep")));
}

} // namespace
