#pragma once

#include "platform/HttpClient.h"
#include "services/spotify/SpotifyConfiguration.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpCancellation;
class SpotifyInternalAuth;

// The door to Spotify's web services for the parts of the Spotify service: the web-API requests
// with both tokens, and plain requests. Every request carries this object's cancellation, so
// none outlives it. Main thread only.
class SpotifyWebClient final : public QObject {
    Q_OBJECT
public:
    SpotifyWebClient(SpotifyInternalAuth& auth, HttpClient& http,
                     const SpotifyConfiguration& configuration);
    // Ends its requests in flight first: their callers see CancelledError or no result.
    ~SpotifyWebClient() override;

    // Ends every request in flight now; whatever resumes meanwhile finds its owner whole.
    void cancelRequests();

    // One request to Spotify's web APIs with both tokens: `path` (with its query) on the web-API
    // origin. Renews the access token once after a 401. Gives the body of a 2xx reply; fails
    // with the token failures, the network's own failure, or sourceUnavailable naming the path.
    // `limits` replaces the web-API limits of the configuration.
    QCoro::Task<QByteArray> sendWebRequest(QString path, QByteArray method,
                                           std::optional<QByteArray> body,
                                           std::optional<QByteArray> contentType, QByteArray accept,
                                           std::optional<HttpLimits> limits = std::nullopt);
    // `request` as it is, ended with the others of this object.
    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    SpotifyInternalAuth& m_auth;
    HttpClient& m_http;
    const SpotifyConfiguration& m_configuration;
    const std::shared_ptr<HttpCancellation> m_requests;
};
