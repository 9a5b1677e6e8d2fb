#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>
#include <utility>

class HttpCancellation;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers; // sent in this order, names and values as given
    QByteArray body;     // sent byte for byte; empty means no body
    // Gives up when nothing moves for this long (connecting, sending or receiving).
    std::chrono::milliseconds timeout{60000};
    std::shared_ptr<HttpCancellation> cancellation; // optional
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers; // as received, in order
    QByteArray body;

    // The value of the first header with this name, compared case-insensitively; empty if none.
    QByteArray header(const QByteArray& name) const;
};

// URL loading. Any reply that carries an HTTP status is a response, whatever the status; only a
// request that got no complete reply throws (NetworkError), and a cancelled one throws
// CancelledError.
class HttpClient {
public:
    virtual ~HttpClient();
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};
