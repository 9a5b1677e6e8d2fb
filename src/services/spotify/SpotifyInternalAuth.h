#pragma once

#include "base/Scheduler.h"
#include "model/MusicServiceLogin.h"
#include "services/spotify/SharedFlight.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/StoredTokens.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DefaultsStore;
class HttpClient;
class LoopbackConnection;
class LoopbackListener;
class QTcpSocket;
class SecretStore;
class Workspace;

// The user's Spotify authorization: the browser login (authorization code with PKCE, redirect to
// a one-shot loopback listener), the stored tokens with their refresh, the client token and the
// device identifier. One instance for the program's life; main thread only.
class SpotifyInternalAuth final : public MusicServiceLogin {
    Q_OBJECT
public:
    static const QString tokensAccount; // "spotify-internal-tokens"
    static const QString deviceIDKey;   // "spotifyInternalDeviceID"

    // Starts reading the stored tokens from `secrets`; the operations that need them wait for
    // that read.
    SpotifyInternalAuth(HttpClient& http, SecretStore& secrets, DefaultsStore& defaults,
                        Workspace& workspace, Scheduler& scheduler,
                        SpotifyConfiguration configuration, QObject* parent = nullptr);
    // Ends its requests in flight first: their callers see CancelledError.
    ~SpotifyInternalAuth() override;

    // False until the stored tokens have been read.
    bool isLoggedIn() const override { return m_isLoggedIn; }
    // Ends once the tokens a previous run stored have been read (or a login or logout has
    // replaced them meanwhile).
    QCoro::Task<> storedTokensRead();

    void startLogin() override;
    // Forgets the tokens and the client token and aborts their requests in flight.
    void logout() override;

    // The access token, refreshed first when it expires within a minute.
    QCoro::Task<QString> validAccessToken();
    // A new access token; callers that ask while one refresh runs share it.
    QCoro::Task<QString> refreshAccessToken();
    // The client token, requested anew when less than an hour is left.
    QCoro::Task<QString> validClientToken();
    // This installation's 40-hex-digit identifier for the client-token request.
    QString internalDeviceID();

private:
    std::optional<StoredTokens> loadStoredTokens() const { return m_cachedTokens; }
    QCoro::Task<> readStoredTokens();
    void saveTokens(const StoredTokens& tokens);
    void deleteStoredTokens();
    void setLoggedIn(bool loggedIn);

    void openAuthorizePage(const QString& redirectURI, const QString& challenge,
                           const QString& state);
    void stopLoopbackListener();
    void acceptLoopbackConnection(QTcpSocket* socket);
    void handleLoopbackRequest(LoopbackConnection* connection, std::optional<QByteArray> bytes);
    QCoro::Task<> exchangeAuthorizationCode(QString code, QString verifier);

    using FlightSlot = std::shared_ptr<SharedFlight<QString>> SpotifyInternalAuth::*;
    using FlightRun =
        QCoro::Task<QString> (SpotifyInternalAuth::*)(std::shared_ptr<SharedFlight<QString>>);
    // Joins the flight held in `slot`, or starts one with `run` that later callers join.
    QCoro::Task<QString> shareFlight(FlightSlot slot, FlightRun run);
    QCoro::Task<QString> runRefresh(std::shared_ptr<SharedFlight<QString>> flight);
    QCoro::Task<QString> runClientTokenRequest(std::shared_ptr<SharedFlight<QString>> flight);
    QUrl accountsTokenEndpoint() const;

    HttpClient& m_http;
    // Carried by every request of this object, so that none outlives it.
    const std::shared_ptr<HttpCancellation> m_requests;
    SecretStore& m_secrets;
    DefaultsStore& m_defaults;
    Workspace& m_workspace;
    Scheduler& m_scheduler;
    const SpotifyConfiguration m_configuration;

    bool m_isLoggedIn = false;
    std::optional<QString> m_codeVerifier;
    std::optional<QString> m_expectedState;
    std::optional<QString> m_pendingRedirectURI;
    QPointer<LoopbackListener> m_listener;
    bool m_loopbackReadyCalled = false;
    std::optional<QString> m_cachedClientToken;
    std::optional<Milliseconds> m_clientTokenExpiresAt; // on the scheduler's monotonic clock
    std::shared_ptr<SharedFlight<QString>> m_inFlightRefresh;
    std::shared_ptr<SharedFlight<QString>> m_inFlightClientToken;
    std::optional<StoredTokens> m_cachedTokens;
    // Set once the stored tokens have been read, or a login or logout has decided them first.
    bool m_tokensKnown = false;
    std::shared_ptr<SharedFlight<bool>> m_storedTokensRead;
};
