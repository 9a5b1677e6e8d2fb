#include "services/spotify/SpotifyInternalAuth.h"

#include "base/Detached.h"
#include "model/MusicServiceError.h"
#include "platform/DefaultsStore.h"
#include "platform/HttpClient.h"
#include "platform/SecretStore.h"
#include "platform/Workspace.h"
#include "services/spotify/AuthorizeUrl.h"
#include "services/spotify/ClientTokenResponse.h"
#include "services/spotify/FormEncoding.h"
#include "services/spotify/LoopbackConnection.h"
#include "services/spotify/LoopbackListener.h"
#include "services/spotify/LoopbackRedirect.h"
#include "services/spotify/Pkce.h"
#include "services/spotify/ReplyDecodingError.h"
#include "services/spotify/TokenResponse.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <functional>

using namespace std::chrono_literals;

const QString SpotifyInternalAuth::tokensAccount = QStringLiteral("spotify-internal-tokens");
const QString SpotifyInternalAuth::deviceIDKey = QStringLiteral("spotifyInternalDeviceID");

namespace {

constexpr auto listenerLifetime = 300s;
constexpr auto accessTokenMargin = 60s;
constexpr auto clientTokenMargin = 3600s;
constexpr auto clientTokenDefaultLifetime = 1209600s; // 14 days

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

HttpRequest formPost(const QUrl& url, const FormFields& fields, const HttpLimits& limits,
                     std::shared_ptr<HttpCancellation> cancellation) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formUrlEncoded(fields);
    request.limits = limits;
    request.cancellation = std::move(cancellation);
    return request;
}

} // namespace

SpotifyInternalAuth::SpotifyInternalAuth(HttpClient& http, SecretStore& secrets,
                                         DefaultsStore& defaults, Workspace& workspace,
                                         Scheduler& scheduler, SpotifyConfiguration configuration,
                                         QObject* parent)
    : MusicServiceLogin(parent), m_http(http), m_requests(std::make_shared<HttpCancellation>()),
      m_secrets(secrets), m_defaults(defaults), m_workspace(workspace), m_scheduler(scheduler),
      m_configuration(std::move(configuration)),
      m_storedTokensRead(std::make_shared<SharedFlight<bool>>()) {
    startDetached(this, std::bind(&SpotifyInternalAuth::readStoredTokens, this));
}

SpotifyInternalAuth::~SpotifyInternalAuth() {
    // Whatever resumes now finds this object whole; later it would find it gone.
    m_requests->cancelNow();
}

// The store is read this once: afterwards the tokens in memory are the truth, so a removal the
// keyring failed to carry out can't bring back the tokens of a logout.
QCoro::Task<> SpotifyInternalAuth::readStoredTokens() {
    QCoro::Task<std::optional<QByteArray>> reading = m_secrets.read(tokensAccount);
    const std::shared_ptr<SharedFlight<bool>> flight = m_storedTokensRead;
    QPointer<SpotifyInternalAuth> self(this);
    const std::optional<QByteArray> data = co_await std::move(reading);
    if (!self)
        co_return;
    // A login or logout while the read was pending has the last word.
    if (!m_tokensKnown && data)
        m_cachedTokens = StoredTokens::fromJson(*data);
    m_tokensKnown = true;
    setLoggedIn(m_cachedTokens.has_value());
    flight->finish(true, nullptr);
}

QCoro::Task<> SpotifyInternalAuth::storedTokensRead() {
    if (m_tokensKnown)
        co_return;
    QCoro::Task<bool> read = SharedFlight<bool>::result(m_storedTokensRead);
    co_await std::move(read);
}

void SpotifyInternalAuth::setLoggedIn(bool loggedIn) {
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

void SpotifyInternalAuth::saveTokens(const StoredTokens& tokens) {
    m_tokensKnown = true;
    m_cachedTokens = tokens;
    m_secrets.write(tokensAccount, tokens.toJson());
}

void SpotifyInternalAuth::deleteStoredTokens() {
    m_tokensKnown = true;
    m_cachedTokens.reset();
    m_secrets.remove(tokensAccount);
}

QUrl SpotifyInternalAuth::accountsTokenEndpoint() const {
    QUrl url = m_configuration.accountsOrigin;
    url.setPath(QStringLiteral("/api/token"));
    return url;
}

// Login ----------------------------------------------------------------------------------------

void SpotifyInternalAuth::startLogin() {
    m_codeVerifier = randomURLSafeString(32);
    const QString challenge = codeChallenge(*m_codeVerifier);
    const QString state = randomURLSafeString(16);
    m_expectedState = state;

    stopLoopbackListener();
    m_loopbackReadyCalled = false;

    auto* listener = new LoopbackListener(this);
    if (!listener->listen()) {
        delete listener;
        return;
    }
    m_listener = listener;
    connect(listener, &LoopbackListener::connectionAccepted, this,
            &SpotifyInternalAuth::acceptLoopbackConnection);

    // Listening starts at once, so the listener is ready here.
    m_loopbackReadyCalled = true;
    openAuthorizePage(QStringLiteral("http://127.0.0.1:%1/login").arg(listener->port()), challenge,
                      state);
    // Stops whatever listener is current by then; never withdrawn.
    m_scheduler.after(listenerLifetime, this, [this] { stopLoopbackListener(); });
}

void SpotifyInternalAuth::openAuthorizePage(const QString& redirectURI, const QString& challenge,
                                            const QString& state) {
    m_pendingRedirectURI = redirectURI;
    const QUrl url = authorizeUrl(m_configuration.accountsOrigin, m_configuration.oauthClientID,
                                  redirectURI, challenge, state);
    if (url.isValid())
        m_workspace.openUrl(url);
}

void SpotifyInternalAuth::stopLoopbackListener() {
    delete m_listener.data();
    m_listener = nullptr;
}

void SpotifyInternalAuth::acceptLoopbackConnection(QTcpSocket* socket) {
    new LoopbackConnection(
        socket,
        [this](LoopbackConnection* connection, std::optional<QByteArray> bytes) {
            handleLoopbackRequest(connection, std::move(bytes));
        },
        this);
}

void SpotifyInternalAuth::handleLoopbackRequest(LoopbackConnection* connection,
                                                std::optional<QByteArray> bytes) {
    const LoopbackRedirect redirect = readLoopbackRedirect(bytes, m_expectedState);
    const bool exchanging = redirect.accepted && redirect.code && m_codeVerifier;
    stopLoopbackListener();
    if (!exchanging) {
        connection->replyAndClose(loopbackReply(LoopbackOutcome::notCompleted));
        return;
    }
    const QString code = *redirect.code;
    const QString verifier = *m_codeVerifier;
    m_expectedState.reset();
    m_codeVerifier.reset();
    // The browser waits for the exchange's outcome; the request's own time-out bounds the wait.
    const QPointer<LoopbackConnection> browser(connection);
    startDetached(this, [this, browser, code, verifier]() -> QCoro::Task<> {
        bool loggedIn = false;
        try {
            QCoro::Task<> exchange = exchangeAuthorizationCode(code, verifier);
            co_await std::move(exchange);
            loggedIn = true;
        } catch (...) {
            // Any failure ends the login; the page tells the user to try again.
        }
        if (browser)
            browser->replyAndClose(loopbackReply(loggedIn ? LoopbackOutcome::loggedIn
                                                          : LoopbackOutcome::notCompleted));
    });
}

QCoro::Task<> SpotifyInternalAuth::exchangeAuthorizationCode(QString code, QString verifier) {
    if (!m_pendingRedirectURI)
        throw MusicServiceError::spotifyNotAuthorized();
    const QString redirectURI = *std::exchange(m_pendingRedirectURI, std::nullopt);
    const HttpRequest request =
        formPost(accountsTokenEndpoint(),
                 {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("redirect_uri"), redirectURI},
                  {QStringLiteral("client_id"), m_configuration.oauthClientID},
                  {QStringLiteral("code_verifier"), verifier}},
                 m_configuration.limits.accounts, m_requests);
    QPointer<SpotifyInternalAuth> self(this);
    const HttpResponse response = co_await m_http.send(request);
    if (!self)
        throw CancelledError();
    if (!isSuccess(response.status))
        throw MusicServiceError::spotifyNotAuthorized();
    const std::optional<TokenResponse> tokens = TokenResponse::fromJson(response.body);
    if (!tokens)
        throw ReplyDecodingError();
    if (!tokens->refreshToken)
        throw MusicServiceError::spotifyNotAuthorized();
    saveTokens({tokens->accessToken, *tokens->refreshToken,
                m_scheduler.currentDateTime().addSecs(tokens->expiresIn)});
    setLoggedIn(true);
}

void SpotifyInternalAuth::logout() {
    deleteStoredTokens();
    m_cachedClientToken.reset();
    m_clientTokenExpiresAt.reset();
    for (auto* flight : {&m_inFlightRefresh, &m_inFlightClientToken}) {
        if (*flight)
            (*flight)->cancel();
        flight->reset();
    }
    setLoggedIn(false);
}

// Access token ----------------------------------------------------------------------------------

QCoro::Task<QString> SpotifyInternalAuth::validAccessToken() {
    QCoro::Task<> read = storedTokensRead();
    co_await std::move(read);
    if (const std::optional<StoredTokens> tokens = loadStoredTokens();
        tokens && tokens->expiresAt > m_scheduler.currentDateTime().addSecs(
                                          std::chrono::seconds(accessTokenMargin).count()))
        co_return tokens->accessToken;
    co_return co_await refreshAccessToken();
}

QCoro::Task<QString> SpotifyInternalAuth::refreshAccessToken() {
    return shareFlight(&SpotifyInternalAuth::m_inFlightRefresh, &SpotifyInternalAuth::runRefresh);
}

QCoro::Task<QString> SpotifyInternalAuth::shareFlight(FlightSlot slot, FlightRun run) {
    if (this->*slot)
        co_return co_await SharedFlight<QString>::result(this->*slot);
    auto flight = std::make_shared<SharedFlight<QString>>(*m_requests);
    this->*slot = flight;
    QPointer<SpotifyInternalAuth> self(this);
    std::optional<QString> token;
    std::exception_ptr error;
    try {
        token = co_await (this->*run)(flight);
    } catch (...) {
        error = std::current_exception();
    }
    // Only the flight this call started is cleared: a logout may have dropped it already and a
    // newer request may have taken its place.
    if (self && this->*slot == flight)
        (this->*slot).reset();
    flight->finish(token, error);
    if (error)
        std::rethrow_exception(error);
    co_return *token;
}

QCoro::Task<QString>
SpotifyInternalAuth::runRefresh(std::shared_ptr<SharedFlight<QString>> flight) {
    QCoro::Task<> read = storedTokensRead();
    co_await std::move(read);
    const std::optional<StoredTokens> stored = loadStoredTokens();
    if (!stored)
        throw MusicServiceError::spotifyNotAuthorized();
    const HttpRequest request =
        formPost(accountsTokenEndpoint(),
                 {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("refresh_token"), stored->refreshToken},
                  {QStringLiteral("client_id"), m_configuration.oauthClientID}},
                 m_configuration.limits.accounts, flight->cancellation());
    QPointer<SpotifyInternalAuth> self(this);
    const HttpResponse response = co_await m_http.send(request);
    // A reply that arrives after a logout must not log the user in again.
    if (!self || flight->isCancelled())
        throw CancelledError();
    if (isSuccess(response.status)) {
        const std::optional<TokenResponse> tokens = TokenResponse::fromJson(response.body);
        if (!tokens)
            throw ReplyDecodingError();
        saveTokens({tokens->accessToken, tokens->refreshToken.value_or(stored->refreshToken),
                    m_scheduler.currentDateTime().addSecs(tokens->expiresIn)});
        setLoggedIn(true);
        co_return tokens->accessToken;
    }
    if (response.status == 400 || response.status == 401)
        logout();
    throw MusicServiceError::spotifyNotAuthorized();
}

// Client token ---------------------------------------------------------------------------------

QCoro::Task<QString> SpotifyInternalAuth::validClientToken() {
    if (m_cachedClientToken && m_clientTokenExpiresAt &&
        *m_clientTokenExpiresAt > m_scheduler.now() + clientTokenMargin) {
        // A copy: QCoro moves from what co_return names, and the token is used again.
        QString token = *m_cachedClientToken;
        co_return token;
    }
    co_return co_await shareFlight(&SpotifyInternalAuth::m_inFlightClientToken,
                                   &SpotifyInternalAuth::runClientTokenRequest);
}

QCoro::Task<QString>
SpotifyInternalAuth::runClientTokenRequest(std::shared_ptr<SharedFlight<QString>> flight) {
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

    QPointer<SpotifyInternalAuth> self(this);
    const HttpResponse response = co_await m_http.send(request);
    if (!self || flight->isCancelled())
        throw CancelledError();
    if (!isSuccess(response.status))
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't get a Spotify client token (%1).").arg(response.status));
    const std::optional<ClientTokenResponse> reply = ClientTokenResponse::fromJson(response.body);
    if (!reply)
        throw ReplyDecodingError();
    if (!reply->grantedToken || reply->grantedToken->token.isEmpty())
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Spotify didn't return a client token."));
    const std::chrono::seconds lifetime =
        reply->grantedToken->expiresAfterSeconds
            ? std::chrono::seconds(*reply->grantedToken->expiresAfterSeconds)
            : std::chrono::seconds(clientTokenDefaultLifetime);
    m_cachedClientToken = reply->grantedToken->token;
    m_clientTokenExpiresAt = m_scheduler.now() + lifetime;
    co_return reply->grantedToken->token;
}

// Device identifier ----------------------------------------------------------------------------

QString SpotifyInternalAuth::internalDeviceID() {
    if (const std::optional<QString> stored = m_defaults.text(deviceIDKey);
        stored && stored->size() == 40)
        return *stored;
    const QString identifier = QString::fromLatin1(secureRandomBytes(20).toHex());
    m_defaults.setValue(deviceIDKey, identifier);
    return identifier;
}
