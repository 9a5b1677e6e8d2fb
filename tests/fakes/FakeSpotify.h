#pragma once

#include "fakes/FakeHttpServer.h"
#include "fakes/FakeSpotifyCatalogue.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>

// Spotify's accounts, client-token, web-API, partner and image services on one loopback port,
// serving a FakeSpotifyCatalogue to one user. It checks what the real services check: the
// client identifiers, the PKCE verifier of the code, the redirect URI, both tokens on every
// web-API request, and the request bodies' forms. Every request is recorded.
//
// Controls, on the same port under "/fake/": GET "/fake/log" (every request so far, as JSON),
// POST "/fake/hold" (park every later service request unanswered), "/fake/release" (answer them),
// "/fake/revoke" (refresh tokens are refused from now on) and "/fake/expire" (the access tokens
// given so far stop working).
class FakeSpotify final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString oauthClientID = QStringLiteral("1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c");
        QString clientTokenClientID = QStringLiteral("4c6e8a0b2d4f6a8c0e2b4d6f8a0c2e4b");
        QString username = QStringLiteral("murrelow-tester");
        QString deviceName = QStringLiteral("Test Desktop");
        QString deviceID = QStringLiteral("5b1e0c7a9d3f2e4b6a8c0d2f4e6a8b0c1d3e5f7a");
        int albumCount = 6;
        int accessTokenLifetimeSeconds = 3600;
    };

    explicit FakeSpotify(Options options, QObject* parent = nullptr);

    QUrl baseUrl() const { return m_http.baseUrl(); }
    const FakeSpotifyCatalogue& catalogue() const { return m_catalogue; }
    const Options& options() const { return m_options; }
    FakeHttpServer& http() { return m_http; }

    void holdReplies();
    void releaseReplies();
    void revokeRefreshTokens();
    void expireAccessTokens();
    // Every request so far: method, target, headers, and the body as text (or base 64).
    QByteArray requestLogJson() const;

private:
    struct PendingCode {
        QString redirectUri;
        QString challenge;
    };

    FakeHttpReply handle(const RecordedRequest& request);
    FakeHttpReply route(const RecordedRequest& request);
    FakeHttpReply control(const RecordedRequest& request);
    FakeHttpReply authorize(const RecordedRequest& request);
    FakeHttpReply token(const RecordedRequest& request);
    FakeHttpReply clientToken(const RecordedRequest& request);
    FakeHttpReply pathfinder(const RecordedRequest& request);
    FakeHttpReply image(const QString& hex) const;
    FakeHttpReply canvasVideo(const QString& name) const;
    // The services that need both tokens; nothing when the tokens pass.
    std::optional<FakeHttpReply> refuseTokens(const RecordedRequest& request) const;
    FakeHttpReply web(const RecordedRequest& request);
    FakeHttpReply collectionPage(const RecordedRequest& request) const;
    FakeHttpReply rootlist(const QString& user) const;
    FakeHttpReply playlist(const QString& id) const;
    FakeHttpReply extendedMetadata(const RecordedRequest& request) const;
    FakeHttpReply canvases(const RecordedRequest& request) const;
    FakeHttpReply cluster() const;
    FakeHttpReply transfer(const QString& from, const QString& to, const RecordedRequest& request);
    FakeHttpReply playCommand(const QString& from, const QString& to,
                              const RecordedRequest& request);
    QString issueAccessToken();
    QString canvasUrl() const;

    const Options m_options;
    const FakeSpotifyCatalogue m_catalogue;
    FakeHttpServer m_http;
    QHash<QString, PendingCode> m_codes;
    QHash<QString, QDateTime> m_accessTokens; // token -> expiry
    QSet<QString> m_refreshTokens;
    QSet<QString> m_clientTokens;
    bool m_refreshRevoked = false;
    QString m_activeDevice;
};
