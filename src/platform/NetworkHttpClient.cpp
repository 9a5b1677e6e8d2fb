#include "platform/NetworkHttpClient.h"

#include "base/Error.h"
#include "platform/HttpCancellation.h"
#include "platform/NetworkError.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Most errors that come with a status are Qt's reading of that status: the reply is complete.
// These mean the exchange broke off after the status line arrived (a body cut short or
// garbled): such a reply must not pass for the server's answer.
bool brokeOff(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError &&
           (error <= QNetworkReply::UnknownNetworkError || error == QNetworkReply::ProtocolFailure);
}

NetworkError timedOut() {
    return NetworkError(QStringLiteral("The request timed out."));
}

NetworkError tooLarge(qint64 limit) {
    return NetworkError(
        QStringLiteral("The server's reply was larger than %1.")
            .arg(QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeTraditionalFormat)));
}

// One send, shared with the handlers of its replies: the hop in flight, the body it has brought
// so far and why the send was stopped, if it was.
struct Exchange {
    enum class Stop { none, tooLarge, pastDeadline };

    explicit Exchange(qint64 maxBodySize) : maxBodySize(maxBodySize) {}

    void follow(QNetworkReply* next) {
        reply = next;
        body.clear();
    }
    void stop(Stop why) {
        stopped = why;
        if (reply)
            reply->abort();
    }
    // Moves what has arrived into `body`; a body past the limit stops the send. Reads only what
    // is there: a read asks for room for all it may take. An aborted reply (Qt's own time-out)
    // is closed and has nothing to give.
    void take(QNetworkReply& from) {
        if (!from.isOpen())
            return;
        body += from.read(std::min(from.bytesAvailable(), maxBodySize + 1 - body.size()));
        if (body.size() > maxBodySize)
            stop(Stop::tooLarge);
    }

    const qint64 maxBodySize;
    QPointer<QNetworkReply> reply;
    QByteArray body;
    Stop stopped = Stop::none;
};

// Reads the body as it arrives, so that an oversized one is cut off at once rather than held.
void watchBody(QNetworkReply* reply, const std::shared_ptr<Exchange>& exchange) {
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, exchange] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > exchange->maxBodySize)
            exchange->stop(Exchange::Stop::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, exchange] { exchange->take(*reply); });
}

HttpResponse responseOf(QNetworkReply& reply, Exchange& exchange) {
    if (exchange.stopped == Exchange::Stop::none)
        exchange.take(reply); // what came with the end
    switch (exchange.stopped) {
    case Exchange::Stop::tooLarge:
        throw tooLarge(exchange.maxBodySize);
    case Exchange::Stop::pastDeadline:
        throw timedOut();
    case Exchange::Stop::none:
        break;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Of the aborts of a send that was not cancelled, only the transfer time-out is Qt's own.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw timedOut();
    if (!status.isValid() || brokeOff(error))
        throw NetworkError(reply.errorString());
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers.append({name, value});
    response.body = std::move(exchange.body);
    return response;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The next hop when `response` redirects `request` to where it may go; nothing when the response
// is the answer. `origin` is the address the send began with.
std::optional<HttpRequest> redirection(const HttpRequest& request, const HttpResponse& response,
                                       const QUrl& origin) {
    const QByteArray location = response.header("Location");
    if (!isRedirect(response.status) || location.isEmpty())
        return std::nullopt;
    const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
    if (!isWebUrl(target) || !target.userInfo().isEmpty())
        return std::nullopt;
    if (request.mayRedirectTo ? !request.mayRedirectTo(target) : !sameOrigin(target, origin))
        return std::nullopt;
    HttpRequest next = request;
    next.url = target;
    const bool asGet =
        (response.status == 303 && request.method != "HEAD") ||
        ((response.status == 301 || response.status == 302) && request.method == "POST");
    if (asGet) {
        next.method = "GET";
        next.body.clear();
        next.headers.removeIf([](const auto& header) {
            return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        });
    }
    return next;
}

} // namespace

NetworkHttpClient::NetworkHttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_open(std::make_shared<bool>(true)) {
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkHttpClient::~NetworkHttpClient() {
    *m_open = false;
    const auto replies = m_manager->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

QNetworkRequest NetworkHttpClient::networkRequest(const HttpRequest& request) {
    QNetworkRequest result(request.url);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
    result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    result.setTransferTimeout(static_cast<int>(request.timeout.count()));
    return result;
}

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
    if (!isWebUrl(request.url))
        throw NetworkError(QStringLiteral("Only http and https addresses can be loaded."));
    const std::shared_ptr<HttpCancellation> cancellation = std::move(request.cancellation);
    if (!*m_open || (cancellation && cancellation->isCancelled()))
        throw CancelledError();
    // This client may be gone when a hop ends: from the first wait on, only these are used, and
    // the manager only while the client is open.
    const std::shared_ptr<const bool> clientOpen = m_open;
    QNetworkAccessManager* const manager = m_manager.get();

    const auto exchange = std::make_shared<Exchange>(request.limits.maxBodySize);
    // On the real clock, like Qt's own transfer time-out: virtual time must not cut off a real
    // socket. Deleted later, as the send may end inside its signal.
    const std::unique_ptr<QTimer, DeleteLater> deadline(new QTimer);
    deadline->setSingleShot(true);
    QObject::connect(deadline.get(), &QTimer::timeout, deadline.get(),
                     [exchange] { exchange->stop(Exchange::Stop::pastDeadline); });
    deadline->start(request.limits.deadline);
    const QUrl origin = request.url;

    for (int hop = 0;; ++hop) {
        const QNetworkRequest networkRequest = NetworkHttpClient::networkRequest(request);
        QNetworkReply* reply =
            request.body.isEmpty()
                ? manager->sendCustomRequest(networkRequest, request.method)
                : manager->sendCustomRequest(networkRequest, request.method, request.body);
        const std::unique_ptr<QNetworkReply, DeleteLater> owned(reply);
        exchange->follow(reply);
        watchBody(reply, exchange);
        if (cancellation) {
            // Queued, so that cancel() never runs the caller's continuation inside itself.
            QObject::connect(cancellation.get(), &HttpCancellation::cancelled, reply,
                             &QNetworkReply::abort, Qt::QueuedConnection);
            QObject::connect(cancellation.get(), &HttpCancellation::cancelledNow, reply,
                             &QNetworkReply::abort);
        }

        co_await reply;
        if (!*clientOpen || (cancellation && cancellation->isCancelled()))
            throw CancelledError();
        HttpResponse response = responseOf(*reply, *exchange);
        std::optional<HttpRequest> next =
            hop < maxRedirects ? redirection(request, response, origin) : std::nullopt;
        if (!next)
            co_return response;
        request = std::move(*next);
    }
}
