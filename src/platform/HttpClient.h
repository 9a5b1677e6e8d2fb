#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <utility>

class HttpCancellation;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// How much one request may take. Past either limit its reply is aborted and the send fails with
// a NetworkError.
struct HttpLimits {
    // The longest body taken, counted as it arrives (decoded).
    qint64 maxBodySize = 4 * 1024 * 1024;
    // The whole exchange, redirects included, however steadily bytes arrive.
    std::chrono::milliseconds deadline{120000};
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers; // sent in this order, names and values as given
    QByteArray body;     // sent byte for byte; empty means no body
    // Gives up when nothing moves for this long (connecting, sending or receiving).
    std::chrono::milliseconds timeout{60000};
    HttpLimits limits;
    // Whether a redirect to this address is followed, asked at each hop. Without it a redirect
    // is followed only within the origin of `url` (scheme, host and port), as a request that
    // carries credentials must be.
    std::function<bool(const QUrl&)> mayRedirectTo;
    std::shared_ptr<HttpCancellation> cancellation; // optional
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers; // as received, in order
    QByteArray body;

    // The value of the first header with this name, compared case-insensitively; empty if none.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

// Whether `a` and `b` have the same scheme, host and port.
bool sameOrigin(const QUrl& a, const QUrl& b);

// URL loading. Any reply that carries an HTTP status is a response, whatever the status; only a
// request that got no complete reply, or one past its limits, throws (NetworkError), and a
// cancelled one throws CancelledError. A redirect that may not be followed, or one past
// maxRedirects hops, is the response itself (its 3xx status and headers).
class HttpClient {
public:
    static constexpr int maxRedirects = 5;

    virtual ~HttpClient();
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};
