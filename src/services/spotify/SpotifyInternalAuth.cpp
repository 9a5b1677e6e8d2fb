/*
 * Wires the login flow, token store and client token together and mirrors the token state into the
 * logged-in flag. All three parts share one HttpCancellation, so cancelRequests and the destructor
 * end every request any of them has in flight. Token changes set the login flag, and a refused
 * refresh logs out, which forgets the client token and the tokens.
 */
#include "services/spotify/SpotifyInternalAuth.h"

#include "platform/HttpCancellation.h"

// Members are initialized in declaration order, so m_configuration and m_requests exist before the
// parts that are given them.
SpotifyInternalAuth::SpotifyInternalAuth(HttpClient& http, SecretStore& secrets,
                                         DefaultsStore& defaults, Workspace& workspace,
                                         Scheduler& scheduler, SpotifyConfiguration configuration,
                                         QObject* parent)
    : MusicServiceLogin(parent), m_configuration(std::move(configuration)),
      m_requests(std::make_shared<HttpCancellation>()),
      m_tokens(http, secrets, scheduler, m_configuration, m_requests),
      m_clientToken(http, defaults, scheduler, m_configuration, m_requests),
      m_login(http, workspace, scheduler, m_configuration, m_tokens, m_requests) {
    connect(&m_tokens, &SpotifyTokenStore::tokensChanged, this,
            [this] { setLoggedIn(m_tokens.hasTokens()); });
    // A refused refresh routes into logout, clearing both kinds of token.
    connect(&m_tokens, &SpotifyTokenStore::refreshRefused, this, &SpotifyInternalAuth::logout);
    // The stored tokens may have been read already.
    setLoggedIn(m_tokens.hasTokens());
}

SpotifyInternalAuth::~SpotifyInternalAuth() {
    // Whatever resumes now finds every part whole; later it would find them gone.
    cancelRequests();
}

void SpotifyInternalAuth::cancelRequests() {
    m_requests->cancelNow();
}

// Emits only on a real change, so repeated tokensChanged signals with the same state stay silent.
void SpotifyInternalAuth::setLoggedIn(bool loggedIn) {
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    Q_EMIT isLoggedInChanged();
}

QCoro::Task<> SpotifyInternalAuth::storedTokensRead() {
    return m_tokens.storedTokensRead();
}

void SpotifyInternalAuth::startLogin() {
    m_login.start();
}

void SpotifyInternalAuth::logout() {
    // The client token is forgotten first, then the tokens.
    m_clientToken.forget();
    m_tokens.forget();
}

QCoro::Task<QString> SpotifyInternalAuth::validAccessToken() {
    return m_tokens.validAccessToken();
}

QCoro::Task<QString> SpotifyInternalAuth::refreshAccessToken() {
    return m_tokens.refreshAccessToken();
}

QCoro::Task<QString> SpotifyInternalAuth::validClientToken() {
    return m_clientToken.validClientToken();
}

QString SpotifyInternalAuth::internalDeviceID() {
    return m_clientToken.internalDeviceID();
}
