#include "fakes/FakeHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// A head larger than 64 KiB without its blank line is refused with 431.
constexpr qsizetype maxHeadSize = 64 * 1024;

// Matches case-insensitively and returns the first value. An absent header gives an empty array,
// so a header with an empty value also counts as absent.
QByteArray firstHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

struct RequestHead {
    RecordedRequest request;
    QByteArray version;
    qsizetype contentLength = 0;
};

// Parses the request line and header fields; nothing when they are not HTTP/1.x.
std::optional<RequestHead> parseHead(const QByteArray& head) {
    // The head excludes the final blank line, so every following line must be a header; trailing
    // \r is stripped below.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Needs exactly three single-space-separated parts, such as "GET /v1/me HTTP/1.1".
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return std::nullopt;
    RequestHead parsed;
    parsed.request.method = requestLine[0];
    parsed.request.target = requestLine[1];
    parsed.version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or one that starts with a colon, rejects the whole head.
        if (colon <= 0)
            return std::nullopt;
        parsed.request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    if (!firstHeader(parsed.request.headers, "Transfer-Encoding").isEmpty())
        return std::nullopt; // chunked request bodies are not needed by anything here
    const QByteArray length = firstHeader(parsed.request.headers, "Content-Length");
    if (!length.isEmpty()) {
        bool ok = false;
        // A non-numeric or negative length rejects the request.
        parsed.contentLength = length.toLongLong(&ok);
        if (!ok || parsed.contentLength < 0)
            return std::nullopt;
    }
    return parsed;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Unlisted codes get the generic phrase, for example "HTTP/1.1 431 Status".
        return "Status";
    }
}

QByteArray statusAndHeaders(const FakeHttpReply& reply) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    return out;
}

QByteArray serialize(const FakeHttpReply& reply) {
    QByteArray out = statusAndHeaders(reply);
    // 1xx, 204 and 304 replies carry no body: it is neither sent nor given a Content-Length.
    const bool bodyless = reply.status < 200 || reply.status == 204 || reply.status == 304;
    // A Content-Length set on the reply is kept as given, even when it differs from the body's
    // size.
    if (!bodyless && firstHeader(reply.headers, "Content-Length").isEmpty())
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "\r\n";
    if (!bodyless)
        out += reply.body;
    return out;
}

} // namespace

QByteArray RecordedRequest::path() const {
    const qsizetype query = target.indexOf('?');
    // The query is cut off so routes match on the path, for example "/v1/me?market=x" gives
    // "/v1/me".
    return query < 0 ? target : target.left(query);
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    return firstHeader(headers, name);
}

FakeHttpReply FakeHttpReply::answer(int status, QByteArray body, HttpHeaders headers) {
    FakeHttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

FakeHttpReply FakeHttpReply::drop() {
    FakeHttpReply reply;
    reply.kind = Kind::Drop;
    return reply;
}

FakeHttpReply FakeHttpReply::hang() {
    FakeHttpReply reply;
    reply.kind = Kind::Hang;
    return reply;
}

FakeHttpReply FakeHttpReply::stream(int status, QByteArray piece,
                                    std::chrono::milliseconds interval, HttpHeaders headers) {
    FakeHttpReply reply = answer(status, std::move(piece), std::move(headers));
    reply.kind = Kind::Stream;
    reply.interval = interval;
    return reply;
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    // Port 0 lets the system choose a free port; baseUrl() reads the real port.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fake HTTP server cannot listen on 127.0.0.1");
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

FakeHttpServer::~FakeHttpServer() {
    m_server->close();
    for (auto& [socket, connection] : m_connections) {
        // Disconnecting first keeps abort()'s disconnected signal from calling forget() while the
        // map is being iterated.
        socket->disconnect(this);
        socket->abort();
    }
}

QUrl FakeHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

QUrl FakeHttpServer::url(const QString& target) const {
    // The target is appended as text, so it needs its leading "/".
    return QUrl(baseUrl().toString() + target);
}

void FakeHttpServer::route(const QByteArray& method, const QByteArray& path,
                           QList<FakeHttpReply> replies, Predicate when) {
    if (replies.isEmpty())
        throw std::invalid_argument("a route needs at least one reply");
    m_routes.append(Route{method, path, std::move(when), std::move(replies), 0, {}});
}

void FakeHttpServer::route(const QByteArray& method, const QByteArray& path, FakeHttpReply reply,
                           Predicate when) {
    route(method, path, QList<FakeHttpReply>{std::move(reply)}, std::move(when));
}

void FakeHttpServer::routeTo(const QByteArray& method, const QByteArray& path, Handler handler) {
    m_routes.append(Route{method, path, {}, {}, 0, std::move(handler)});
}

void FakeHttpServer::accept() {
    // Drains every pending connection. serve() runs at once so bytes that arrived before the
    // signal connection are not left unread.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        m_connections[socket] = Connection{};
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        serve(socket);
    }
}

void FakeHttpServer::forget(QTcpSocket* socket) {
    // erase() returns 0 for a socket already removed by a Drop reply, so deleteLater() runs only
    // once for each socket.
    if (m_connections.erase(socket) > 0)
        socket->deleteLater();
}

void FakeHttpServer::serve(QTcpSocket* socket) {
    auto found = m_connections.find(socket);
    // Hung and held connections read nothing more; their bytes wait in the socket until
    // releaseHeld() calls serve() again.
    if (found == m_connections.end() || found->second.hung || found->second.held)
        return;
    Connection& connection = found->second;
    connection.buffer += socket->readAll();

    while (true) {
        // Loops so that several pipelined requests in one read are all handled.
        const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (connection.buffer.size() > maxHeadSize) {
                socket->write(serialize(FakeHttpReply::answer(431)));
                socket->disconnectFromHost();
            }
            return;
        }
        std::optional<RequestHead> head = parseHead(connection.buffer.left(headEnd));
        if (!head) {
            socket->write(serialize(FakeHttpReply::answer(400)));
            socket->disconnectFromHost();
            return;
        }
        const qsizetype bodyStart = headEnd + 4;
        // Waits for the whole body. For example, Content-Length 10 with only 6 bytes after the
        // head returns here and resumes on the next readyRead.
        if (connection.buffer.size() - bodyStart < head->contentLength)
            return;
        head->request.body = connection.buffer.mid(bodyStart, head->contentLength);
        connection.buffer.remove(0, bodyStart + head->contentLength);
        // Every complete request is recorded before routing, including ones that are held, dropped
        // or hung.
        m_requests.append(head->request);

        if (m_holding && m_holding(head->request)) {
            connection.held = head->request;
            connection.heldVersion = head->version;
            // The sequence number is shared by all connections, so releaseHeld() can restore
            // arrival order across sockets.
            connection.heldSequence = m_heldSequence++;
            return;
        }
        // respond() returns false when the connection closed, was dropped, hangs or streams, and
        // the buffer must not be read any further.
        if (!respond(socket, connection, head->request, head->version))
            return;
    }
}

bool FakeHttpServer::respond(QTcpSocket* socket, Connection& connection,
                             const RecordedRequest& request, const QByteArray& version) {
    const FakeHttpReply reply = replyFor(request);
    switch (reply.kind) {
    case FakeHttpReply::Kind::Drop:
        // Unhooked before abort() so forget() is not called, and erased here, which leaves
        // `connection` dangling; returning false stops the caller from touching it.
        socket->disconnect(this);
        m_connections.erase(socket);
        socket->abort();
        socket->deleteLater();
        return false;
    case FakeHttpReply::Kind::Hang:
        connection.hung = true;
        return false;
    case FakeHttpReply::Kind::Stream: {
        // Marked hung so no further requests are read. The timer belongs to the socket and dies
        // with it, and it rewrites the same piece every interval. No Content-Length is sent, so
        // the body never ends.
        connection.hung = true;
        socket->write(statusAndHeaders(reply) + "\r\n" + reply.body);
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [socket, piece = reply.body] { socket->write(piece); });
        timer->start(reply.interval);
        return false;
    }
    case FakeHttpReply::Kind::Answer:
        socket->write(serialize(reply));
        break;
    }
    // HTTP/1.0, or "Connection: close" in the request or the reply, closes the connection after
    // the answer; otherwise it stays open and serve() keeps reading.
    const bool closes = version == "HTTP/1.0" ||
                        request.header("Connection").toLower() == "close" ||
                        firstHeader(reply.headers, "Connection").toLower() == "close";
    if (closes) {
        socket->disconnectFromHost();
        return false;
    }
    return true;
}

void FakeHttpServer::hold(Predicate which) {
    // Applies to requests completed from now on; requests already answered are not affected.
    m_holding = std::move(which);
}

qsizetype FakeHttpServer::heldCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(),
                         [](const auto& entry) { return entry.second.held.has_value(); });
}

void FakeHttpServer::releaseHeld() {
    // Cleared first, so requests read while resuming are answered instead of being parked again.
    m_holding = {};
    std::vector<std::pair<quint64, QTcpSocket*>> parked;
    for (const auto& [socket, connection] : m_connections) {
        if (connection.held)
            parked.emplace_back(connection.heldSequence, socket);
    }
    // Sorting by sequence answers parked requests in the order they arrived.
    std::sort(parked.begin(), parked.end());
    for (const auto& [sequence, socket] : parked) {
        auto found = m_connections.find(socket);
        // Sockets that are no longer tracked are skipped.
        if (found == m_connections.end())
            continue;
        const RecordedRequest request = *found->second.held;
        found->second.held.reset();
        // When the connection is still open, serve() goes on with the bytes that waited during the
        // hold.
        if (respond(socket, found->second, request, found->second.heldVersion))
            serve(socket);
    }
}

FakeHttpReply FakeHttpServer::replyFor(const RecordedRequest& request) {
    // Routes are searched newest first, so a later route for the same method and path overrides an
    // earlier one.
    for (auto route = m_routes.rbegin(); route != m_routes.rend(); ++route) {
        if (route->method != request.method || route->path != request.path())
            continue;
        // A predicate that rejects the request lets older routes try it.
        if (route->when && !route->when(request))
            continue;
        if (route->handler)
            return route->handler(request);
        // Replies are used in order and the last one repeats: with [A, B], successive requests get
        // A, B, B, B.
        const qsizetype index = std::min(route->used, route->replies.size() - 1);
        ++route->used;
        return route->replies[index];
    }
    // Without a matching route the fallback handler answers, or 404 when there is none.
    return m_handler ? m_handler(request) : FakeHttpReply::answer(404);
}
