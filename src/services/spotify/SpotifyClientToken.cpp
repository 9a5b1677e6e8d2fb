/*
 * Obtains and caches the client token that Spotify's web APIs want. A cached token is returned
 * while more than an hour of its lifetime remains. Otherwise callers that ask at the same time
 * share one request through shareFlight and m_inFlightClientToken. The request posts this
 * installation's device identifier, which is kept in the defaults store, and stores the token with
 * its expiry on the scheduler's clock. forget clears the cache and cancels the shared request,
 * whose result is then thrown away.
 */
#include "services/spotify/SpotifyClientToken.h"

#include "model/MusicServiceError.h"
#include "platform/DefaultsStore.h"
#include "platform/HttpClient.h"
#include "services/spotify/AccountsRequest.h"
#include "services/spotify/ClientTokenResponse.h"
#include "services/spotify/Pkce.h"
#include "services/spotify/ReplyDecodingError.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

const QString SpotifyClientToken::deviceIDKey = QStringLiteral("spotifyInternalDeviceID");

namespace {

// Renewal margin: a token with a 7200 s lifetime is reused for about 3600 s and then requested
// anew.
constexpr auto clientTokenMargin = 3600s;
// Used when the reply gives no expiry.
constexpr auto clientTokenDefaultLifetime = 1209600s; // 14 days

} // namespace

SpotifyClientToken::SpotifyClientToken(HttpClient& http, DefaultsStore& defaults,
                                       Scheduler& scheduler,
                                       const SpotifyConfiguration& configuration,
                                       std::shared_ptr<HttpCancellation> requests, QObject* parent)
    : QObject(parent), m_http(http), m_defaults(defaults), m_scheduler(scheduler),
      m_configuration(configuration), m_requests(std::move(requests)) {}

void SpotifyClientToken::forget() {
    m_cachedClientToken.reset();
    m_clientTokenExpiresAt.reset();
    if (m_inFlightClientToken)
        m_inFlightClientToken->cancel();
    m_inFlightClientToken.reset();
}

QCoro::Task<QString> SpotifyClientToken::validClientToken() {
    // All three must hold, so a token without a recorded expiry is never reused.
    if (m_cachedClientToken && m_clientTokenExpiresAt &&
        *m_clientTokenExpiresAt > m_scheduler.now() + clientTokenMargin) {
        // A copy: QCoro moves from what co_return names, and the token is used again.
        QString token = *m_cachedClientToken;
        co_return token;
    }
    co_return co_await shareFlight(this, &SpotifyClientToken::m_inFlightClientToken,
                                   &SpotifyClientToken::runClientTokenRequest, *m_requests);
}

QCoro::Task<QString>
SpotifyClientToken::runClientTokenRequest(std::shared_ptr<SharedFlight<QString>> flight) {
    const QJsonObject sdkData{
        {QStringLiteral("device_brand"), QStringLiteral("unknown")},
        {QStringLiteral("device_model"), QStringLiteral("unknown")},
        {QStringLiteral("os"), QStringLiteral("unknown")},
        {QStringLiteral("os_version"), QStringLiteral("unknown")},
        {QStringLiteral("device_id"), internalDeviceID()},
        {QStringLiteral("device_type"), QStringLiteral("computer")},
    };
    const QJsonObject clientData{
        {QStringLiteral("client_version"), QStringLiteral("1.2.61.443")},
        {QStringLiteral("client_id"), m_configuration.clientTokenClientID},
        {QStringLiteral("js_sdk_data"), sdkData},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = m_configuration.clientTokenOrigin;
    request.url.setPath(QStringLiteral("/v1/clienttoken"));
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("client_data"), clientData}})
                       .toJson(QJsonDocument::Compact);
    request.limits = m_configuration.limits.accounts;
    request.cancellation = flight->cancellation();

    // The object may be destroyed while the request is awaited; the QPointer turns null then, and
    // no member is touched afterward.
    QPointer<SpotifyClientToken> self(this);
    const HttpResponse response = co_await m_http.send(request);
    // Checked before the cache is written, so a request cancelled by forget cannot bring back a
    // token asked for before it.
    if (!self || flight->isCancelled())
        throw CancelledError();
    // A non-success status becomes sourceUnavailable with the status number in its message; a body
    // that doesn't decode as a ClientTokenResponse becomes ReplyDecodingError.
    if (!isSuccessStatus(response.status))
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't get a Spotify client token (%1).").arg(response.status));
    const std::optional<ClientTokenResponse> reply = ClientTokenResponse::fromJson(response.body);
    if (!reply)
        throw ReplyDecodingError();
    // A granted token that is missing or empty counts as no token at all.
    if (!reply->grantedToken || reply->grantedToken->token.isEmpty())
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Spotify didn't return a client token."));
    const std::chrono::seconds lifetime =
        reply->grantedToken->expiresAfterSeconds
            ? std::chrono::seconds(*reply->grantedToken->expiresAfterSeconds)
            : std::chrono::seconds(clientTokenDefaultLifetime);
    m_cachedClientToken = reply->grantedToken->token;
    // The expiry counts from when the reply arrives, not from when the request was sent.
    m_clientTokenExpiresAt = m_scheduler.now() + lifetime;
    co_return reply->grantedToken->token;
}

QString SpotifyClientToken::internalDeviceID() {
    // A stored value is reused only when it has exactly 40 characters; its characters themselves
    // are not checked. Anything else, including a missing value, is replaced.
    if (const std::optional<QString> stored = m_defaults.text(deviceIDKey);
        stored && stored->size() == 40)
        return *stored;
    // Twenty random bytes give forty hex characters, the length the check above expects.
    const QString identifier = QString::fromLatin1(secureRandomBytes(20).toHex());
    m_defaults.setValue(deviceIDKey, identifier);
    return identifier;
}
