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
// connection closes before any byte of the reply arrives.
class NetworkHttpClient final : public HttpClient {
public:
    NetworkHttpClient();
    ~NetworkHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // The Qt request that send() issues for `request`.
    static QNetworkRequest networkRequest(const HttpRequest& request);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<bool> m_open; // false once the destructor runs; sends in flight read it
};
