#pragma once

#include "base/Scheduler.h"
#include "model/MusicServiceLogin.h"
#include "services/spotify/SpotifyClientToken.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/SpotifyLoginFlow.h"
#include "services/spotify/SpotifyTokenStore.h"

#include <memory>
#include <qcoro/qcorotask.h>

class DefaultsStore;
class HttpCancellation;
class HttpClient;
class SecretStore;
class Workspace;

// The user's Spotify authorization as the service and the settings page use it: the browser
// login (SpotifyLoginFlow), the stored tokens with their refresh (SpotifyTokenStore), and the
// client token with the device identifier (SpotifyClientToken). One instance for the program's
// life; main thread only.
class SpotifyInternalAuth final : public MusicServiceLogin {
    Q_OBJECT
public:
    static inline const QString& tokensAccount = SpotifyTokenStore::tokensAccount;
    static inline const QString& deviceIDKey = SpotifyClientToken::deviceIDKey;

    // Starts reading the stored tokens from `secrets`; the operations that need them wait for
    // that read.
    SpotifyInternalAuth(HttpClient& http, SecretStore& secrets, DefaultsStore& defaults,
                        Workspace& workspace, Scheduler& scheduler,
                        SpotifyConfiguration configuration, QObject* parent = nullptr);
    // Ends its requests in flight first: their callers see CancelledError.
    ~SpotifyInternalAuth() override;

    // False until the stored tokens have been read.
    [[nodiscard]] bool isLoggedIn() const override { return m_isLoggedIn; }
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
    // For the program's end: the requests in flight end now, their callers resuming with
    // CancelledError before this returns, and later ones fail the same way.
    void cancelRequests();

private:
    void setLoggedIn(bool loggedIn);

    const SpotifyConfiguration m_configuration;
    // Carried by every request of the parts, so that none outlives this object.
    const std::shared_ptr<HttpCancellation> m_requests;
    SpotifyTokenStore m_tokens;
    SpotifyClientToken m_clientToken;
    SpotifyLoginFlow m_login;
    bool m_isLoggedIn = false;
};
