// Peak memory and the longest block of the main thread while the Spotify service meets a server
// that answers every cover, Canvas and metadata request with a 100 MB body. The server runs on a
// thread of its own and streams its bodies, so what is measured is the program's side.
//
//   flock /work/bench.lock taskset -c 0,1 build/bench/bench/http_reply_bench [--megabytes N]
//
// 100 MB is past every limit; 4 MB is within all of them but the Canvas reply's.

#include "base/QtScheduler.h"
#include "fakes/FakeSpotifyDesktop.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "fakes/InMemorySecretStore.h"
#include "fakes/RecordingWorkspace.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"
#include "platform/NetworkHttpClient.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/SpotifyInternalService.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Answers the client-token request properly and every other request with `bodySize` bytes.
class HugeReplyServer final : public QObject {
public:
    // Each reply body is sent as slices of m_chunk, one mebibyte of 'x' reused for every write, so
    // the server never builds a body of bodySize bytes.
    explicit HugeReplyServer(qint64 bodySize) : m_bodySize(bodySize), m_chunk(1 << 20, 'x') {}

    // Port 0 lets the system pick a free localhost port, which is returned. main runs this on the
    // server's thread, so the QTcpServer and every accepted socket live and get their signals
    // there.
    quint16 listen() {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    // Per-connection state, held by a shared_ptr that both the readyRead and bytesWritten lambdas
    // capture. It lives until the socket is deleted and its connections go with it.
    struct Exchange {
        QByteArray received;
        qint64 left = -1; // body bytes still to send; -1 before the request is read
    };

    void serve(QTcpSocket* socket) {
        auto exchange = std::make_shared<Exchange>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Input accumulates until the blank line that ends the headers. Once a reply has started
        // (left >= 0), later input is ignored.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange] {
            exchange->received += socket->readAll();
            const qsizetype end = exchange->received.indexOf("\r\n\r\n");
            if (exchange->left >= 0 || end < 0)
                return;
            const QByteArray head = exchange->received.left(end);
            // Offsets found in the lowercased copy match the original head. The 15 skips
            // "content-length:". With no such header, the body length counts as 0.
            const qsizetype lengthAt = head.toLower().indexOf("content-length:");
            const qint64 bodyLength =
                lengthAt < 0
                    ? 0
                    : head.mid(lengthAt + 15, head.indexOf("\r\n", lengthAt) - lengthAt - 15)
                          .trimmed()
                          .toLongLong();
            // Waits for the whole request body. For example, headers ending at 200 and a length of
            // 50 need 254 bytes received.
            if (exchange->received.size() < end + 4 + bodyLength)
                return;
            // Only the client-token request gets a small, real JSON reply, so that authentication
            // can proceed. Every other path gets the huge body.
            if (head.contains("/v1/clienttoken")) {
                const QByteArray token =
                    R"({"granted_token":{"token":"bench","expires_after_seconds":86400}})";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\nContent-Length: " +
                              QByteArray::number(token.size()) + "\r\n\r\n" + token);
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(m_bodySize) + "\r\n\r\n");
            // Setting left marks the request as answered, before pump starts the body.
            exchange->left = m_bodySize;
            pump(socket, *exchange);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket,
                [this, socket, exchange] { pump(socket, *exchange); });
    }

    // Keeps a few chunks queued, so the server never holds a whole body.
    void pump(QTcpSocket* socket, Exchange& exchange) {
        // Refills only while fewer than four chunks are queued. Each bytesWritten calls pump
        // again, so 100 MB goes out as 100 writes of 1 MiB, the last one possibly shorter.
        while (exchange.left > 0 && socket->bytesToWrite() < 4 * m_chunk.size()) {
            const qint64 size = std::min<qint64>(exchange.left, m_chunk.size());
            socket->write(m_chunk.constData(), size);
            exchange.left -= size;
        }
        // Disconnects only after the last byte is both queued and flushed. A later bytesWritten
        // reaches this point when the final chunk drains.
        if (exchange.left == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    const qint64 m_bodySize;
    const QByteArray m_chunk;
    QTcpServer* m_server = nullptr;
};

// The longest gap between two ticks of a 1 ms timer on the main thread.
class MainThreadWatch final : public QObject {
public:
    // Each tick stores the time since the previous tick. A gap well over 1 ms means the main
    // thread was busy and could not run the timer.
    MainThreadWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

long peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is a peak and
    // never drops.
    return usage.ru_maxrss / 1024;
}

// Any exception is swallowed, so a failed request still counts as ended. done rises exactly once
// per task.
template <typename T> QCoro::Task<> countWhenDone(QCoro::Task<T> task, int* done) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
    ++*done;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption megabytes(QStringLiteral("megabytes"),
                                       QStringLiteral("Body size of each reply (100)."),
                                       QStringLiteral("count"), QStringLiteral("100"));
    parser.addOption(megabytes);
    parser.process(app);
    // With the default of 100, each body is 104857600 bytes.
    const qint64 bodySize = parser.value(megabytes).toLongLong() * 1024 * 1024;

    QThread serverThread;
    auto* server = new HugeReplyServer(bodySize);
    // The server moves to its thread before listen, so its sockets belong to that thread. Deletion
    // is tied to the thread's finished signal.
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();
    quint16 port = 0;
    // The blocking call ensures that port is set before origin is built from it.
    QMetaObject::invokeMethod(
        server, [&] { port = server->listen(); }, Qt::BlockingQueuedConnection);
    const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(port));

    QtScheduler scheduler;
    NetworkHttpClient http;
    InMemorySecretStore secrets;
    InMemoryDefaultsStore defaults;
    RecordingWorkspace workspace;
    // Stored tokens that expire a day from now.
    secrets.secrets.insert(SpotifyInternalAuth::tokensAccount,
                           StoredTokens{QStringLiteral("access"), QStringLiteral("refresh"),
                                        QDateTime::currentDateTimeUtc().addDays(1)}
                               .toJson());
    // Every origin points to the local server, so each request of the service goes to it.
    SpotifyConfiguration configuration;
    configuration.accountsOrigin = origin;
    configuration.clientTokenOrigin = origin;
    configuration.webApiOrigin = origin;
    configuration.partnerApiOrigin = origin;
    configuration.imageOrigin = origin;
    SpotifyInternalAuth auth(http, secrets, defaults, workspace, scheduler, configuration);
    GestureSwitch gestureSwitch;
    SettingsStore settings(defaults, gestureSwitch);
    FakeSpotifyDesktop desktop;
    QRandomGenerator random(1);
    SpotifyInternalService service(auth, http, configuration,
                                   SpotifyServiceContext{settings, defaults, scheduler, desktop,
                                                         random, QStringLiteral("bench")});

    // The nine covers around the centre card, the Canvas of the centre album and its tracks.
    constexpr int coverCount = 9;
    // Nine covers plus the Canvas request plus the tracks request gives 11.
    const int expected = coverCount + 2;
    int done = 0;
    MainThreadWatch watch;
    QElapsedTimer wall;
    wall.start();
    // The peak before any request is made, printed next to the final peak.
    const long startMegabytes = peakResidentMegabytes();
    for (int i = 0; i < coverCount; ++i) {
        Album album;
        album.id = QStringLiteral("album%1").arg(i);
        album.artworkURL = QUrl(origin.toString() + QStringLiteral("/image/%1").arg(i));
        // The returned task is not kept: completion is seen only through done.
        countWhenDone(service.loadArtwork(album, 600), &done);
    }
    Album centre;
    centre.id = QStringLiteral("4aawyAB9vmqN3uQ7FjRGTy");
    countWhenDone(service.loadCanvasURLs(centre, {QStringLiteral("3n3Ppam7vgaVa1iaRUc9Lp")}),
                  &done);
    countWhenDone(service.loadTracks(centre), &done);

    QTimer giveUp;
    giveUp.setSingleShot(true);
    // After three minutes, the loop exits with status 1 even if some requests have not ended.
    QObject::connect(&giveUp, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
    giveUp.start(std::chrono::minutes(3));
    QTimer poll;
    // Polling every 5 ms, the loop exits with 0 once all 11 requests have ended, successfully or
    // not.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (done == expected)
            QCoreApplication::exit(0);
    });
    poll.start(5);
    const int status = app.exec();

    std::printf("replies of %lld MB: %d of %d requests ended in %.1f s\n",
                static_cast<long long>(bodySize >> 20), done, expected, wall.elapsed() / 1000.0);
    std::printf("peak resident memory: %ld MB (%ld MB before the requests)\n",
                peakResidentMegabytes(), startMegabytes);
    std::printf("longest main-thread block: %lld ms\n", static_cast<long long>(watch.longestMs()));
    // quit emits finished, which queues the server's deletion. wait makes sure the thread has
    // ended before the QThread object is destroyed.
    serverThread.quit();
    serverThread.wait();
    return status;
}
