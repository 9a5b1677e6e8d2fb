#pragma once

#include "services/spotify/SharedFlight.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/StoredTokens.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpCancellation;
class HttpClient;
class Scheduler;
class SecretStore;

// The user's access and refresh tokens: in memory, kept in the keyring, and refreshed through
// Spotify's accounts service, one refresh at a time for every caller. The keyring is read once,
// at creation; afterwards the tokens in memory are the truth. Main thread only.
class SpotifyTokenStore final : public QObject {
    Q_OBJECT
public:
    static const QString tokensAccount; // "spotify-internal-tokens"

    // Starts reading the stored tokens from `secrets`. Its requests carry `requests`.
    SpotifyTokenStore(HttpClient& http, SecretStore& secrets, Scheduler& scheduler,
                      const SpotifyConfiguration& configuration,
                      std::shared_ptr<HttpCancellation> requests, QObject* parent = nullptr);

    [[nodiscard]] bool hasTokens() const { return m_tokens.has_value(); }
    // Ends once the tokens a previous run stored have been read (or a login or logout has
    // replaced them meanwhile).
    QCoro::Task<> storedTokensRead();
    // The access token, refreshed first when it expires within a minute.
    QCoro::Task<QString> validAccessToken();
    // A new access token; callers that ask while one refresh runs share it.
    QCoro::Task<QString> refreshAccessToken();

    // Keeps the tokens of a login.
    void save(const StoredTokens& tokens);
    // Forgets the tokens and aborts the refresh in flight.
    void forget();

Q_SIGNALS:
    // The tokens were read, saved or forgotten.
    void tokensChanged();
    // The accounts service refused the refresh token: the login is over.
    void refreshRefused();

private:
    QCoro::Task<> readStoredTokens();
    QCoro::Task<QString> runRefresh(std::shared_ptr<SharedFlight<QString>> flight);

    HttpClient& m_http;
    SecretStore& m_secrets;
    Scheduler& m_scheduler;
    const SpotifyConfiguration& m_configuration;
    const std::shared_ptr<HttpCancellation> m_requests;
    std::optional<StoredTokens> m_tokens;
    // Set once the stored tokens have been read, or a login or logout has decided them first.
    bool m_tokensKnown = false;
    std::shared_ptr<SharedFlight<bool>> m_storedTokensRead;
    std::shared_ptr<SharedFlight<QString>> m_inFlightRefresh;
};
