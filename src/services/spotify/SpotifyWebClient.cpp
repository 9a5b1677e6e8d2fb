/*
 * Sends requests to Spotify's web APIs, each carrying this client's shared cancellation, so
 * cancelRequests and the destructor end all of them. sendWebRequest awaits the access token and
 * then the client token from the authenticator, builds a URL that must stay on the configured
 * web-API origin, and sends with both tokens in headers. A 401 earns one retry with a refreshed
 * access token. After each authenticator await a QPointer check throws CancelledError if this
 * object was destroyed meanwhile, before any member is touched.
 */
#include "services/spotify/SpotifyWebClient.h"

#include "model/MusicServiceError.h"
#include "platform/HttpCancellation.h"
#include "services/spotify/SpotifyInternalAuth.h"

#include <QPointer>

namespace {

// Sent with every sendWebRequest call; send() passes its request's headers unchanged.
const QByteArray userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 "
                             "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

// Thrown when the path cannot form a URL on the origin, before any request goes out.
MusicServiceError couldNotReach() {
    return MusicServiceError::sourceUnavailable(QStringLiteral("Couldn't reach Spotify."));
}

// The path's URL on `origin`, or nothing when the path would lead anywhere else.
std::optional<QUrl> webApiUrl(const QUrl& origin, const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QUrl url(origin.toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
    // StrictMode parsing plus the scheme, host and port comparison refuse any combined text that
    // does not parse back to the same origin.
    if (!url.isValid() || url.scheme() != origin.scheme() || url.host() != origin.host() ||
        url.port() != origin.port())
        return std::nullopt;
    return url;
}

} // namespace

SpotifyWebClient::SpotifyWebClient(SpotifyInternalAuth& auth, HttpClient& http,
                                   const SpotifyConfiguration& configuration)
    : m_auth(auth), m_http(http), m_configuration(configuration),
      m_requests(std::make_shared<HttpCancellation>()) {}

SpotifyWebClient::~SpotifyWebClient() {
    cancelRequests();
}

void SpotifyWebClient::cancelRequests() {
    m_requests->cancelNow();
}

QCoro::Task<HttpResponse> SpotifyWebClient::send(HttpRequest request) {
    // Overwrites any cancellation the caller set, so this request ends with the others.
    request.cancellation = m_requests;
    return m_http.send(std::move(request));
}

QCoro::Task<QByteArray> SpotifyWebClient::sendWebRequest(QString path, QByteArray method,
                                                         std::optional<QByteArray> body,
                                                         std::optional<QByteArray> contentType,
                                                         QByteArray accept,
                                                         std::optional<HttpLimits> limits) {
    // The token waits are the authenticator's and may outlast this object.
    QPointer<SpotifyWebClient> self(this);
    const QString accessToken = co_await m_auth.validAccessToken();
    // `this` may be gone once the await resumes; throwing here keeps the members from being read.
    if (!self)
        throw CancelledError();
    const QString clientToken = co_await m_auth.validClientToken();
    if (!self)
        throw CancelledError();
    // The URL is checked only after both tokens, so a bad path still waits for token refreshes
    // first.
    const std::optional<QUrl> url = webApiUrl(m_configuration.webApiOrigin, path);
    if (!url)
        throw couldNotReach();

    HttpRequest request;
    request.method = method;
    request.url = *url;
    // Authorization must stay the first header: the 401 retry rewrites headers[0] in place.
    request.headers = {
        {"Authorization", "Bearer " + accessToken.toUtf8()},
        {"client-token", clientToken.toUtf8()},
        {"User-Agent", userAgent},
        {"Accept", accept},
    };
    if (body) {
        request.body = *body;
        // A body without a content type is sent as protobuf.
        request.headers.append({"Content-Type", contentType.value_or("application/x-protobuf")});
    }
    request.limits = limits.value_or(m_configuration.limits.webApi);
    request.cancellation = m_requests;

    HttpResponse response = co_await m_http.send(request);
    // Only one retry: a second 401 falls through to the generic message with status 401.
    if (response.status == 401) {
        const QString renewed = co_await m_auth.refreshAccessToken();
        if (!self)
            throw CancelledError();
        request.headers[0].second = "Bearer " + renewed.toUtf8();
        response = co_await m_http.send(request);
    }

    if (response.status >= 200 && response.status <= 299)
        co_return response.body;
    // 403 gets its own message; every other non-2xx status names the code and the path.
    if (response.status == 403)
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Spotify refused that request (403) at %1. It may be a part of Spotify "
                           "that needs Premium.")
                .arg(path));
    throw MusicServiceError::sourceUnavailable(
        QStringLiteral("Spotify didn't accept that request (%1) at %2.")
            .arg(response.status)
            .arg(path));
}
