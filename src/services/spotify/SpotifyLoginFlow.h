#pragma once

#include "base/Scheduler.h"
#include "services/spotify/SpotifyConfiguration.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpCancellation;
class HttpClient;
class LoopbackConnection;
class LoopbackListener;
class QTcpSocket;
class SpotifyTokenStore;
class Workspace;

// The browser login: an authorization code with PKCE, redirected to a one-shot loopback listener
// that lives five minutes, then exchanged for the tokens, which go to the token store. The
// browser's page is answered once the exchange has ended. Main thread only.
class SpotifyLoginFlow final : public QObject {
    Q_OBJECT
public:
    // Its requests carry `requests`.
    SpotifyLoginFlow(HttpClient& http, Workspace& workspace, Scheduler& scheduler,
                     const SpotifyConfiguration& configuration, SpotifyTokenStore& tokens,
                     std::shared_ptr<HttpCancellation> requests, QObject* parent = nullptr);

    // Opens the authorize page in the browser, ending a login begun before.
    void start();

private:
    void openAuthorizePage(const QString& redirectURI, const QString& challenge,
                           const QString& state);
    void stopLoopbackListener();
    void acceptLoopbackConnection(QTcpSocket* socket);
    void handleLoopbackRequest(LoopbackConnection* connection, std::optional<QByteArray> bytes);
    QCoro::Task<> exchangeAuthorizationCode(QString code, QString verifier);

    HttpClient& m_http;
    Workspace& m_workspace;
    Scheduler& m_scheduler;
    const SpotifyConfiguration& m_configuration;
    SpotifyTokenStore& m_tokens;
    const std::shared_ptr<HttpCancellation> m_requests;
    std::optional<QString> m_codeVerifier;
    std::optional<QString> m_expectedState;
    std::optional<QString> m_pendingRedirectURI;
    QPointer<LoopbackListener> m_listener;
};
