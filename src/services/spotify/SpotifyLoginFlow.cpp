#include "services/spotify/SpotifyLoginFlow.h"

#include "base/Detached.h"
#include "model/MusicServiceError.h"
#include "platform/HttpClient.h"
#include "platform/Workspace.h"
#include "services/spotify/AccountsRequest.h"
#include "services/spotify/AuthorizeUrl.h"
#include "services/spotify/LoopbackConnection.h"
#include "services/spotify/LoopbackListener.h"
#include "services/spotify/LoopbackRedirect.h"
#include "services/spotify/Pkce.h"
#include "services/spotify/ReplyDecodingError.h"
#include "services/spotify/SpotifyTokenStore.h"
#include "services/spotify/TokenResponse.h"

#include <QTcpSocket>

using namespace std::chrono_literals;

namespace {

// Counted from start: after this long the scheduled task stops whichever listener is current.
constexpr auto listenerLifetime = 300s;

} // namespace

SpotifyLoginFlow::SpotifyLoginFlow(HttpClient& http, Workspace& workspace, Scheduler& scheduler,
                                   const SpotifyConfiguration& configuration,
                                   SpotifyTokenStore& tokens,
                                   std::shared_ptr<HttpCancellation> requests, QObject* parent)
    : QObject(parent), m_http(http), m_workspace(workspace), m_scheduler(scheduler),
      m_configuration(configuration), m_tokens(tokens), m_requests(std::move(requests)) {}

void SpotifyLoginFlow::start() {
    // A fresh verifier and state on each start replace any earlier attempt's, so a redirect from
    // that attempt fails the state check.
    m_codeVerifier = randomURLSafeString(32);
    const QString challenge = codeChallenge(*m_codeVerifier);
    const QString state = randomURLSafeString(16);
    m_expectedState = state;

    // Only one listener exists at a time; an earlier attempt's listener is closed here.
    stopLoopbackListener();

    auto* listener = new LoopbackListener(this);
    // When listening fails, no page is opened and no stop is scheduled.
    if (!listener->listen()) {
        delete listener;
        return;
    }
    m_listener = listener;
    connect(listener, &LoopbackListener::connectionAccepted, this,
            &SpotifyLoginFlow::acceptLoopbackConnection);

    // Listening starts at once, so the listener is ready here.
    openAuthorizePage(QStringLiteral("http://127.0.0.1:%1/login").arg(listener->port()), challenge,
                      state);
    // Stops whatever listener is current by then; never withdrawn.
    m_scheduler.after(listenerLifetime, this, [this] { stopLoopbackListener(); });
}

void SpotifyLoginFlow::openAuthorizePage(const QString& redirectURI, const QString& challenge,
                                         const QString& state) {
    // Kept because the token exchange must send the same redirect URI that the authorize page was
    // given.
    m_pendingRedirectURI = redirectURI;
    const QUrl url = authorizeUrl(m_configuration.accountsOrigin, m_configuration.oauthClientID,
                                  redirectURI, challenge, state);
    // An invalid URL opens nothing; the listener still waits until the scheduled stop.
    if (url.isValid())
        m_workspace.openUrl(url);
}

void SpotifyLoginFlow::stopLoopbackListener() {
    // The listener is held through a QPointer, so this also copes with a listener that is already
    // gone.
    delete m_listener.data();
    m_listener = nullptr;
}

void SpotifyLoginFlow::acceptLoopbackConnection(QTcpSocket* socket) {
    new LoopbackConnection(
        socket,
        [this](LoopbackConnection* connection, std::optional<QByteArray> bytes) {
            handleLoopbackRequest(connection, std::move(bytes));
        },
        this);
}

void SpotifyLoginFlow::handleLoopbackRequest(LoopbackConnection* connection,
                                             std::optional<QByteArray> bytes) {
    // The redirect counts as accepted only when its state matches the expected one.
    const LoopbackRedirect redirect = readLoopbackRedirect(bytes, m_expectedState);
    const bool exchanging = redirect.accepted && redirect.code && m_codeVerifier;
    // Stopped on every outcome, so one request ends the attempt's listening.
    stopLoopbackListener();
    if (!exchanging) {
        connection->replyAndClose(loopbackReply(LoopbackOutcome::notCompleted));
        return;
    }
    const QString code = *redirect.code;
    const QString verifier = *m_codeVerifier;
    // Cleared before the exchange starts, so a second request finds no verifier and gets the
    // not-completed reply.
    m_expectedState.reset();
    m_codeVerifier.reset();
    // The browser waits for the exchange's outcome; the request's own time-out bounds the wait.
    const QPointer<LoopbackConnection> browser(connection);
    startDetached(
        this, QStringLiteral("Spotify login"), [this, browser, code, verifier]() -> QCoro::Task<> {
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

QCoro::Task<> SpotifyLoginFlow::exchangeAuthorizationCode(QString code, QString verifier) {
    // Without a pending redirect URI there is nothing to pair with the code, so the login counts
    // as not authorized.
    if (!m_pendingRedirectURI)
        throw MusicServiceError::spotifyNotAuthorized();
    const QString redirectURI = *std::exchange(m_pendingRedirectURI, std::nullopt);
    const HttpRequest request =
        accountsFormPost(accountsTokenEndpoint(m_configuration),
                         {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                          {QStringLiteral("code"), code},
                          {QStringLiteral("redirect_uri"), redirectURI},
                          {QStringLiteral("client_id"), m_configuration.oauthClientID},
                          {QStringLiteral("code_verifier"), verifier}},
                         m_configuration.limits.accounts, m_requests);
    QPointer<SpotifyLoginFlow> self(this);
    const HttpResponse response = co_await m_http.send(request);
    if (!self)
        throw CancelledError();
    // A failed status and a reply without a refresh token are both treated as not authorized,
    // while an unreadable body throws ReplyDecodingError.
    if (!isSuccessStatus(response.status))
        throw MusicServiceError::spotifyNotAuthorized();
    const std::optional<TokenResponse> tokens = TokenResponse::fromJson(response.body);
    if (!tokens)
        throw ReplyDecodingError();
    if (!tokens->refreshToken)
        throw MusicServiceError::spotifyNotAuthorized();
    // The expiry is the scheduler's current time plus expiresIn seconds; for example 3600 gives
    // one hour from now.
    m_tokens.save({tokens->accessToken, *tokens->refreshToken,
                   m_scheduler.currentDateTime().addSecs(tokens->expiresIn)});
}
