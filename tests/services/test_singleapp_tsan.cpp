/*
 * Exercises KSingleApp, the listener that a first instance opens on a local TCP port, and
 * AppServices::getSingleApp, which a later instance calls to hand over its arguments. A later
 * instance sends its arguments joined by the separator and ended by a NUL byte, then waits for the
 * fixed Answer; it returns null once delivery succeeds, and the first instance emits newArguments
 * with the list. Each client runs on its own thread through Client while the GUI thread waits in
 * waitForSignal or waitUntil. Client's destructor waits for its thread, so the locals the job
 * captured outlive it. The remaining tests drive raw sockets to check time-outs, the connection
 * cap, which connection is dropped, and retries after a reset.
 */
#include "AppServices.h"
#include "KSingleApp.h"
#include "../PollUntil.h"
#include "QtAppEnvironment.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs a later instance, or a raw client, on its own thread; the GUI thread goes on serving
// until the client has finished.
class Client
{
public:
    // The thread starts in the initializer and may set m_done at once. This is sound because
    // m_done is declared before m_thread and so is already constructed.
    template <typename Job>
    explicit Client(Job job)
        : m_thread([this, job] {
              job();
              m_done = true;
          })
    {
    }
    // Waits up to 60 s for the job to finish, failing the test if it does not, and only then
    // joins. Joining straight away would block the GUI thread that has to serve the client.
    ~Client()
    {
        EXPECT_TRUE(waitUntil([this] { return m_done.load(); }, 60000));
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

class SingleApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port; clients read it back from `port`.
        first = std::make_unique<KSingleApp>(0);
        ASSERT_TRUE(first->isListening());
        port = first->port();
    }

    int port = 0;
    std::unique_ptr<KSingleApp> first;
};

} // namespace

TEST_F(SingleApp, ALaterInstanceHandsOverItsArgumentsIntact)
{
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    // Accented and CJK text, along with an empty argument, checks that the list arrives with its
    // UTF-8 text and its empty entries intact.
    const QStringList args{QString::fromUtf8("/home/é/Cœur d’été.tvprj"), "", "x", QString::fromUtf8("日本")};
    std::atomic<bool> returnedNull(false);
    {
        Client later([&] { returnedNull = AppServices::getSingleApp(port, args, nullptr) == nullptr; });
        ASSERT_TRUE(waitForSignal(spy));
    }
    EXPECT_TRUE(returnedNull);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toStringList(), args);
}

TEST_F(SingleApp, AnInstanceWithoutArgumentsMakesTheFirstEmitNothing)
{
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    std::atomic<bool> emptyDone(false);
    {
        Client later([&] {
            // The empty call still returns null, yet the first instance emits nothing for it. The
            // only signal seen is for "after", which was sent later.
            emptyDone = AppServices::getSingleApp(port, {}, nullptr) == nullptr;
            AppServices::getSingleApp(port, {"after"}, nullptr);
        });
        ASSERT_TRUE(waitForSignal(spy));
    }
    EXPECT_TRUE(emptyDone);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toStringList(), QStringList{"after"});
}

TEST_F(SingleApp, TheFirstInstanceAnswersWithItsFixedText)
{
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    QByteArray answer;
    {
        Client raw([&] {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", port);
            if (!socket.waitForConnected(5000))
                return;
            // ";" separates the fields and "\0" ends the message. The two separators around an
            // empty field give the three arguments checked at 370. Reading stops at 68 bytes, the
            // length of the fixed answer.
            socket.write(QByteArray("a;;b\0", 5));
            socket.waitForBytesWritten(5000);
            while (answer.size() < 68 && socket.waitForReadyRead(5000))
                answer += socket.readAll();
        });
        ASSERT_TRUE(waitForSignal(spy));
    }
    EXPECT_EQ(answer, "Tovra is the most powerful interactive music format in the world !!!");
    EXPECT_EQ(answer.size(), 68);
    EXPECT_EQ(spy[0][0].toStringList(), (QStringList{"a", "", "b"}));
}

TEST_F(SingleApp, SilentOrHostileClientsNeverHoldUpTheGuiThread)
{
    // A 2 s read time-out drops the silent client well within its 10 s wait.
    first->setReadTimeout(2000);
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    std::atomic<bool> silentDropped(false);
    std::atomic<bool> floodDropped(false);
    {
        // Connects and sends nothing: dropped after the read time-out.
        Client silent([&] {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", port);
            if (socket.waitForConnected(5000))
                silentDropped = !socket.waitForReadyRead(10000) && socket.state() != QAbstractSocket::ConnectedState;
        });
        // Sends far more than a message without its end: dropped.
        Client flood([&] {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", port);
            if (!socket.waitForConnected(5000))
                return;
            // 64 KiB with no NUL byte, sent up to 64 times (4 MiB), so no message ever ends.
            const QByteArray garbage(64 * 1024, '\xff');
            for (int i = 0; i < 64 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
                socket.write(garbage);
                socket.waitForBytesWritten(2000);
            }
            // Counts as dropped if the server closed the socket or never answered within 5 s.
            floodDropped = socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(5000);
        });
        // Meanwhile a real instance still gets through.
        Client later([&] { AppServices::getSingleApp(port, {"real"}, nullptr); });
        ASSERT_TRUE(waitForSignal(spy));
    }
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toStringList(), QStringList{"real"});
    EXPECT_TRUE(silentDropped);
    EXPECT_TRUE(floodDropped);
}

// Each connection beyond the limit closes one that was waiting; the others stay until their
// time-outs.
TEST_F(SingleApp, ConcurrentClientsAreCapped)
{
    const int extra = 4;
    std::atomic<int> dropped(-1);
    {
        Client crowd([&] {
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            // Opens MaxClients + 4 connections. Each one past the cap closes a waiting one, so
            // exactly 4 should end up closed.
            for (int i = 0; i < KSingleApp::MaxClients + extra; ++i) {
                sockets.push_back(std::make_unique<QTcpSocket>());
                sockets.back()->connectToHost("127.0.0.1", port);
                if (!sockets.back()->waitForConnected(5000))
                    return;
            }
            auto count = [&] {
                int closed = 0;
                for (auto& socket : sockets) {
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->waitForReadyRead(20);
                    closed += socket->state() != QAbstractSocket::ConnectedState;
                }
                return closed;
            };
            int closed = 0;
            // Stops once at least 4 are closed; the EXPECT_EQ at 439 then checks that no more than
            // 4 were.
            pollUntil([&] { return (closed = count()) >= extra; });
            dropped = closed;
        });
    }
    EXPECT_EQ(dropped, extra);
}

// Hundreds of idle connections held open never keep a later instance from being answered.
TEST_F(SingleApp, IdleConnectionsHeldOpenLeaveRoomForALaterInstance)
{
    const int idle = 300;
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    std::atomic<int> opened(0);
    std::atomic<bool> answered(false);
    std::atomic<bool> release(false);
    QByteArray answer;
    {
        Client crowd([&] {
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = 0; i < idle; ++i) {
                sockets.push_back(std::make_unique<QTcpSocket>());
                sockets.back()->connectToHost("127.0.0.1", port);
                if (sockets.back()->waitForConnected(5000))
                    ++opened;
            }
            // Keeps every idle socket open until the GUI thread sets `release`, or for at most 60
            // s.
            pollUntil([&] { return release.load(); }, 60000);
        });
        const bool allOpen = waitUntil([&] { return opened.load() == idle; });
        // If not all sockets opened, releasing at once lets the crowd thread end, so Client's
        // destructor does not wait out the full poll.
        release = !allOpen;
        ASSERT_TRUE(allOpen);
        Client later([&] {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", port);
            if (socket.waitForConnected(5000)) {
                socket.write(QByteArray("real\0", 5));
                socket.waitForBytesWritten(5000);
                while (answer.size() < KSingleApp::Answer.size() && socket.waitForReadyRead(20000))
                    answer += socket.readAll();
            }
            answered = true;
        });
        const bool wasAnswered = waitUntil([&] { return answered.load(); }, 60000);
        // Released before the assertion, so the crowd thread returns even if the later instance
        // was never answered.
        release = true;
        ASSERT_TRUE(wasAnswered);
    }
    EXPECT_EQ(answer, KSingleApp::Answer);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toStringList(), QStringList{"real"});
}

// A connection reset before the answer delivered nothing: the later instance tries again, and
// when it never gets an answer it goes on as an instance of its own instead of quitting.
TEST(SingleAppDelivery, AResetBeforeTheAnswerIsNoDelivery)
{
    // With 1 reset, a retry gets through. With DeliveryAttempts resets, every attempt fails and
    // the later instance goes on alone.
    for (int resets : {1, AppServices::DeliveryAttempts}) {
        SCOPED_TRACE(resets);
        // Stands for a first instance that drops the first connections once they have sent.
        QTcpServer fake;
        ASSERT_TRUE(fake.listen(QHostAddress(KSingleApp::LocalAdress), 0));
        int connections = 0;
        QStringList delivered;
        QObject::connect(&fake, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = fake.nextPendingConnection()) {
                const bool reset = ++connections <= resets;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [&delivered, socket, reset] {
                    // Acts only once the whole message up to its NUL has arrived. peek leaves the
                    // bytes in place for readAll.
                    if (!socket->peek(1 << 20).contains('\0'))
                        return;
                    if (reset) {
                        socket->abort();
                        return;
                    }
                    // chopped(1) drops the terminating NUL.
                    delivered << QString::fromUtf8(socket->readAll()).chopped(1);
                    socket->write(KSingleApp::Answer);
                });
            }
        });
        std::atomic<bool> finished(false);
        // Non-null only when getSingleApp gives up and returns an instance of its own; it is
        // deleted at 529 in either case.
        KSingleApp* guard = nullptr;
        {
            Client later([&] {
                guard = AppServices::getSingleApp(fake.serverPort(), {"song.tvprj"}, nullptr);
                finished = true;
            });
            ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
        }
        if (resets < AppServices::DeliveryAttempts) {
            EXPECT_EQ(guard, nullptr);
            EXPECT_EQ(delivered, QStringList{"song.tvprj"});
        } else {
            ASSERT_NE(guard, nullptr) << "nothing was delivered: this start goes on by itself";
            // The fake server still holds the port, so the instance that goes on alone is not
            // listening.
            EXPECT_FALSE(guard->isListening());
            EXPECT_TRUE(delivered.isEmpty());
            EXPECT_EQ(connections, AppServices::DeliveryAttempts);
        }
        delete guard;
    }
}

// At the cap, the connection dropped is the one heard from the longest ago: not the oldest, not
// the newest. The first connection speaks (part of a message) after the others came.
TEST_F(SingleApp, AtTheCapTheConnectionHeardFromLongestAgoIsDropped)
{
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    std::atomic<int> droppedIndex(-2);
    std::atomic<int> droppedCount(-1);
    {
        Client crowd([&] {
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            auto open = [&] {
                sockets.push_back(std::make_unique<QTcpSocket>());
                sockets.back()->connectToHost("127.0.0.1", port);
                return sockets.back()->waitForConnected(kPollDeadlineMs);
            };
            // One place is left for the barrier below.
            for (int i = 0; i < KSingleApp::MaxClients - 1; ++i) {
                if (!open())
                    return;
            }
            // A partial message with no NUL makes the first connection the most recently heard
            // from among those opened so far.
            sockets[0]->write("par");
            sockets[0]->waitForBytesWritten(kPollDeadlineMs);
            // Answered once the server has read what was sent before it: the first connection's
            // bytes included. Its place is free again once answered.
            QTcpSocket barrier;
            barrier.connectToHost("127.0.0.1", port);
            if (!barrier.waitForConnected(kPollDeadlineMs))
                return;
            barrier.write(QByteArray("barrier\0", 8));
            QByteArray answer;
            while (answer.size() < KSingleApp::Answer.size() && barrier.waitForReadyRead(kPollDeadlineMs))
                answer += barrier.readAll();
            if (answer != KSingleApp::Answer)
                return;
            // The last free place, then one connection over the cap.
            if (!open() || !open())
                return;
            // Returns the indexes of sockets the server has closed; the short read lets each
            // socket notice a close.
            auto closed = [&] {
                std::vector<int> indexes;
                for (size_t i = 0; i < sockets.size(); ++i) {
                    if (sockets[i]->state() == QAbstractSocket::ConnectedState)
                        sockets[i]->waitForReadyRead(10);
                    if (sockets[i]->state() != QAbstractSocket::ConnectedState)
                        indexes.push_back(int(i));
                }
                return indexes;
            };
            std::vector<int> indexes;
            pollUntil([&] { return !(indexes = closed()).empty(); }, kPollDeadlineMs);
            droppedCount = int(indexes.size());
            droppedIndex = indexes.empty() ? -1 : indexes.front();
        });
        ASSERT_TRUE(waitForSignal(spy));
    }
    EXPECT_EQ(droppedCount, 1);
    // Socket 0 spoke after the others connected, and the barrier's slot was freed once it was
    // answered. That leaves socket 1, opened second and silent since, as the one heard from
    // longest ago.
    EXPECT_EQ(droppedIndex, 1) << "the second connection has been silent the longest";
}

// Bytes from a slow client restart its silence time-out: it outlives a silent connection opened
// after it, and its message still arrives once it is complete.
TEST_F(SingleApp, ASlowClientThatKeepsSendingIsNotDroppedForSilence)
{
    // A 2 s silence time-out keeps the loop below short.
    first->setSilenceTimeout(2000);
    QSignalSpy spy(first.get(), &KSingleApp::newArguments);
    std::atomic<bool> silentDropped(false);
    {
        Client clients([&] {
            QTcpSocket slow;
            slow.connectToHost("127.0.0.1", port);
            if (!slow.waitForConnected(kPollDeadlineMs))
                return;
            slow.write("s");
            slow.waitForBytesWritten(kPollDeadlineMs);
            QTcpSocket silent;
            silent.connectToHost("127.0.0.1", port);
            if (!silent.waitForConnected(kPollDeadlineMs))
                return;
            // One byte at a time until the silent one is dropped, which marks that a whole
            // silence time-out has passed since it came.
            while (slow.state() == QAbstractSocket::ConnectedState) {
                slow.write("l");
                slow.waitForBytesWritten(kPollDeadlineMs);
                // The silent socket closing shows that a full silence time-out has passed, during
                // which the slow one, which kept sending, stayed open.
                if (!silent.waitForReadyRead(50) && silent.state() != QAbstractSocket::ConnectedState) {
                    silentDropped = true;
                    break;
                }
            }
            // Ends the message. It reads "s", then one "l" per loop pass, then "ow", which is why
            // only its start and end are checked.
            slow.write(QByteArray("ow\0", 3));
            slow.waitForBytesWritten(kPollDeadlineMs);
            slow.waitForReadyRead(kPollDeadlineMs);
        });
        ASSERT_TRUE(waitForSignal(spy));
    }
    EXPECT_TRUE(silentDropped);
    // value(0) gives an empty string if the list is empty, and that empty string fails the check
    // below.
    const QString message = spy[0][0].toStringList().value(0);
    EXPECT_TRUE(message.startsWith("sl") && message.endsWith("low")) << message.toStdString();
}

TEST(SingleAppPort, APortHeldByAnotherProgramIsReported)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress(KSingleApp::LocalAdress), 0));
    // The port is already taken by `other`, so this guard cannot listen.
    KSingleApp guard(other.serverPort());
    EXPECT_FALSE(guard.isListening());
    EXPECT_EQ(KSingleApp::LocalAdress, "127.0.0.1");
    EXPECT_EQ(KSingleApp::Separator, ";");
}
