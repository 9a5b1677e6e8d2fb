/*
 * Keeps the Spotify access and refresh tokens in memory, mirrored to the secret store, and hands
 * out valid access tokens. The constructor starts one read of the stored tokens, and
 * storedTokensRead lets callers wait for it through a shared flight. validAccessToken returns the
 * held token while more than a minute of it is left; otherwise a refresh runs through a flight
 * held in m_inFlightRefresh. save and forget mark the tokens known, so a stored read that finishes
 * later cannot overwrite them.
 */
#include "services/spotify/SpotifyTokenStore.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/MusicServiceError.h"
#include "platform/HttpClient.h"
#include "platform/SecretStore.h"
#include "services/spotify/AccountsRequest.h"
#include "services/spotify/ReplyDecodingError.h"
#include "services/spotify/TokenResponse.h"

#include <functional>

using namespace std::chrono_literals;

const QString SpotifyTokenStore::tokensAccount = QStringLiteral("spotify-internal-tokens");

namespace {

// A token within 60 seconds of its expiry counts as expired and is refreshed rather than handed
// out.
constexpr auto accessTokenMargin = 60s;

} // namespace

SpotifyTokenStore::SpotifyTokenStore(HttpClient& http, SecretStore& secrets, Scheduler& scheduler,
                                     const SpotifyConfiguration& configuration,
                                     std::shared_ptr<HttpCancellation> requests, QObject* parent)
    : QObject(parent), m_http(http), m_secrets(secrets), m_scheduler(scheduler),
      m_configuration(configuration), m_requests(std::move(requests)),
      m_storedTokensRead(std::make_shared<SharedFlight<bool>>()) {
    startDetached(this, QStringLiteral("Stored Spotify token read"),
                  std::bind(&SpotifyTokenStore::readStoredTokens, this));
}

// The store is read this once: afterwards the tokens in memory are the truth, so a removal the
// keyring failed to carry out can't bring back the tokens of a logout.
QCoro::Task<> SpotifyTokenStore::readStoredTokens() {
    QCoro::Task<std::optional<QByteArray>> reading = m_secrets.read(tokensAccount);
    const std::shared_ptr<SharedFlight<bool>> flight = m_storedTokensRead;
    QPointer<SpotifyTokenStore> self(this);
    const std::optional<QByteArray> data = co_await std::move(reading);
    if (!self)
        co_return;
    // A login or logout while the read was pending has the last word.
    if (!m_tokensKnown && data)
        m_tokens = StoredTokens::fromJson(*data);
    m_tokensKnown = true;
    Q_EMIT tokensChanged();
    flight->finish(true, nullptr);
}

QCoro::Task<> SpotifyTokenStore::storedTokensRead() {
    // The tokens are known after the read, a save or a forget, and then there is nothing to wait
    // for.
    if (m_tokensKnown)
        co_return;
    QCoro::Task<bool> read = SharedFlight<bool>::result(m_storedTokensRead);
    co_await std::move(read);
}

void SpotifyTokenStore::save(const StoredTokens& tokens) {
    m_tokensKnown = true;
    m_tokens = tokens;
    // The write is not awaited, because the tokens in memory count at once.
    m_secrets.write(tokensAccount, tokens.toJson());
    Q_EMIT tokensChanged();
}

void SpotifyTokenStore::forget() {
    m_tokensKnown = true;
    m_tokens.reset();
    m_secrets.remove(tokensAccount);
    // Cancelling the pending refresh makes runRefresh throw CancelledError once its reply arrives,
    // instead of saving.
    if (m_inFlightRefresh)
        m_inFlightRefresh->cancel();
    m_inFlightRefresh.reset();
    Q_EMIT tokensChanged();
}

QCoro::Task<QString> SpotifyTokenStore::validAccessToken() {
    QCoro::Task<> read = storedTokensRead();
    co_await std::move(read);
    // With expiresAt at now plus 45 seconds, 45 is not beyond the 60-second margin, so this
    // refreshes instead.
    if (const std::optional<StoredTokens> tokens = m_tokens;
        tokens && tokens->expiresAt > m_scheduler.currentDateTime().addSecs(
                                          std::chrono::seconds(accessTokenMargin).count()))
        co_return tokens->accessToken;
    co_return co_await refreshAccessToken();
}

QCoro::Task<QString> SpotifyTokenStore::refreshAccessToken() {
    // The flight is kept in m_inFlightRefresh, the same member that forget cancels and clears.
    return shareFlight(this, &SpotifyTokenStore::m_inFlightRefresh, &SpotifyTokenStore::runRefresh,
                       *m_requests);
}

QCoro::Task<QString> SpotifyTokenStore::runRefresh(std::shared_ptr<SharedFlight<QString>> flight) {
    QCoro::Task<> read = storedTokensRead();
    co_await std::move(read);
    const std::optional<StoredTokens> stored = m_tokens;
    if (!stored)
        throw MusicServiceError::spotifyNotAuthorized();
    const HttpRequest request =
        accountsFormPost(accountsTokenEndpoint(m_configuration),
                         {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                          {QStringLiteral("refresh_token"), stored->refreshToken},
                          {QStringLiteral("client_id"), m_configuration.oauthClientID}},
                         m_configuration.limits.accounts, flight->cancellation());
    QPointer<SpotifyTokenStore> self(this);
    const HttpResponse response = co_await m_http.send(request);
    // A reply that arrives after a logout must not log the user in again.
    if (!self || flight->isCancelled())
        throw CancelledError();
    if (isSuccessStatus(response.status)) {
        const std::optional<TokenResponse> tokens = TokenResponse::fromJson(response.body);
        if (!tokens)
            throw ReplyDecodingError();
        // A reply without a new refresh token keeps the old one, and the expiry becomes now plus
        // expires_in seconds.
        save({tokens->accessToken, tokens->refreshToken.value_or(stored->refreshToken),
              m_scheduler.currentDateTime().addSecs(tokens->expiresIn)});
        co_return tokens->accessToken;
    }
    // Only 400 and 401 emit refreshRefused; other failures, such as 500, throw the same error
    // without it.
    if (response.status == 400 || response.status == 401)
        Q_EMIT refreshRefused();
    throw MusicServiceError::spotifyNotAuthorized();
}
