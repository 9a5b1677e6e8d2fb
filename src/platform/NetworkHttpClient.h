#pragma once

#include "platform/HttpClient.h"

#include <QNetworkRequest>
#include <memory>

class QNetworkAccessManager;

// HttpClient over one QNetworkAccessManager. Use it on the thread that created it (the main
// thread). Besides the caller's headers, Qt adds what HTTP needs (Host, Content-Length,
// Connection) and, unless the caller sets them, User-Agent "Mozilla/5.0", Accept-Language from the
// system locale and Accept-Encoding with the codings Qt decodes (such replies arrive decoded).
// Qt cannot be told to leave these out. A header name given twice keeps only its last value.
// Cookies are neither stored nor sent. Qt sends a request again (a POST too) when a kept-alive
// connection closes before any byte of the reply arrives. Redirects are followed here, hop by
// hop, not by Qt: a 303, and a 301 or 302 to a POST, continue as a GET without the body.
class NetworkHttpClient final : public HttpClient {
public:
    NetworkHttpClient();
    // Ends every send still in flight (CancelledError) before the client goes.
    ~NetworkHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // The Qt request that send() issues for one hop of `request`.
    static QNetworkRequest networkRequest(const HttpRequest& request);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<bool> m_open; // false once the destructor runs; sends in flight read it
};
