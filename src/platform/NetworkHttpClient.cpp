#include "platform/NetworkHttpClient.h"

#include "base/Error.h"
#include "platform/HttpCancellation.h"
#include "platform/NetworkError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Most errors that come with a status are Qt's reading of that status, or a redirect it did not
// follow: the reply is complete. These mean the exchange broke off after the status line arrived
// (a body cut short or garbled): such a reply must not pass for the server's answer.
bool brokeOff(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return false;
    default:
        return error <= QNetworkReply::UnknownNetworkError ||
               error == QNetworkReply::ProtocolFailure;
    }
}

HttpResponse responseOf(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Nothing but the transfer time-out aborts a reply whose send was not cancelled.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw NetworkError(QStringLiteral("The request timed out."));
    if (!status.isValid() || brokeOff(error))
        throw NetworkError(reply.errorString());
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers.append({name, value});
    response.body = reply.readAll();
    return response;
}

} // namespace

NetworkHttpClient::NetworkHttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_open(std::make_shared<bool>(true)) {
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkHttpClient::~NetworkHttpClient() {
    // Every send still waiting ends with CancelledError rather than waiting forever.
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
                        QNetworkRequest::NoLessSafeRedirectPolicy);
    result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    result.setTransferTimeout(static_cast<int>(request.timeout.count()));
    return result;
}

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
    if (!isWebUrl(request.url))
        throw NetworkError(QStringLiteral("Only http and https addresses can be loaded."));
    const std::shared_ptr<HttpCancellation> cancellation = std::move(request.cancellation);
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();
    const std::shared_ptr<const bool> clientOpen = m_open;

    const QNetworkRequest networkRequest = NetworkHttpClient::networkRequest(request);
    QNetworkReply* reply =
        request.body.isEmpty()
            ? m_manager->sendCustomRequest(networkRequest, request.method)
            : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    const std::unique_ptr<QNetworkReply, DeleteLater> owned(reply);
    if (cancellation) {
        // Queued, so that cancel() never runs the caller's continuation inside itself.
        QObject::connect(cancellation.get(), &HttpCancellation::cancelled, reply,
                         &QNetworkReply::abort, Qt::QueuedConnection);
    }

    co_await reply;
    // This client may be gone by now: only the reply and the locals are used from here on.
    if (!*clientOpen || (cancellation && cancellation->isCancelled()))
        throw CancelledError();
    co_return responseOf(*reply);
}
