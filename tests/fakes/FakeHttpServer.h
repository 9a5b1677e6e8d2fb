#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;

// One request as it arrived on the wire.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;   // the request target exactly as sent, query included
    HttpHeaders headers; // names as sent, in the order sent
    QByteArray body;

    QByteArray path() const;                         // the target without its query
    QByteArray header(const QByteArray& name) const; // first value, name case-insensitive
};

// What the server does with a request that a route matched.
struct FakeHttpReply {
    enum class Kind { Answer, Drop, Hang, Stream };
    Kind kind = Kind::Answer;
    int status = 200;
    // Sent in order; Content-Length is added unless given here; "Connection: close" closes the
    // connection after the reply (with a short body: a reply cut off).
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds interval{0}; // Stream: between two pieces of the body

    static FakeHttpReply answer(int status, QByteArray body = {}, HttpHeaders headers = {});
    static FakeHttpReply drop(); // closes the connection without a word
    static FakeHttpReply hang(); // keeps the connection open and never answers
    // Sends the status line and `headers` (no Content-Length is added), then `piece` at once and
    // again every `interval`, without end: a body that trickles, or one that never stops.
    static FakeHttpReply stream(int status, QByteArray piece, std::chrono::milliseconds interval,
                                HttpHeaders headers = {});
};

// An HTTP/1.1 server on 127.0.0.1 (port chosen by the system) with scripted routes. It records
// every request, keeps connections alive, reads Content-Length bodies and answers 404 to requests
// no route matches. It listens from construction until destruction.
class FakeHttpServer final : public QObject {
    Q_OBJECT
public:
    using Predicate = std::function<bool(const RecordedRequest&)>;
    using Handler = std::function<FakeHttpReply(const RecordedRequest&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    QUrl baseUrl() const;                  // "http://127.0.0.1:<port>"
    QUrl url(const QString& target) const; // baseUrl() followed by `target` ("/path?query")

    // Answers requests with this method and path (and, when given, for which `when` holds) with
    // `replies` in turn, one per request; the last one answers every request after them. The
    // route added last is tried first.
    void route(const QByteArray& method, const QByteArray& path, QList<FakeHttpReply> replies,
               Predicate when = {});
    void route(const QByteArray& method, const QByteArray& path, FakeHttpReply reply,
               Predicate when = {});

    // Answers every request with this method and path with what `handler` makes of it; tried
    // in turn with the routes above.
    void routeTo(const QByteArray& method, const QByteArray& path, Handler handler);

    // Answers the requests that no route matches (instead of 404).
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Parks every later request for which `which` holds, unanswered, until releaseHeld(); a
    // parked connection reads nothing more until then. Requests are recorded when they arrive.
    void hold(Predicate which);
    // Answers the parked requests in arrival order and stops parking.
    void releaseHeld();
    qsizetype heldCount() const;

    const QList<RecordedRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connectionCount; }

private:
    struct Route {
        QByteArray method;
        QByteArray path;
        Predicate when;
        QList<FakeHttpReply> replies;
        qsizetype used = 0;
        Handler handler;
    };
    struct Connection {
        QByteArray buffer;
        bool hung = false;
        std::optional<RecordedRequest> held; // parked by hold(), with its HTTP version
        QByteArray heldVersion;
        quint64 heldSequence = 0;
    };

    void accept();
    void serve(QTcpSocket* socket);
    // Writes the reply to one request; false when the connection is gone or waits.
    bool respond(QTcpSocket* socket, Connection& connection, const RecordedRequest& request,
                 const QByteArray& version);
    FakeHttpReply replyFor(const RecordedRequest& request);
    void forget(QTcpSocket* socket);

    QTcpServer* m_server;
    QList<Route> m_routes;
    Handler m_handler;
    Predicate m_holding;
    quint64 m_heldSequence = 0;
    QList<RecordedRequest> m_requests;
    std::map<QTcpSocket*, Connection> m_connections;
    int m_connectionCount = 0;
};
