#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "fakes/InMemorySecretStore.h"
#include "fakes/RecordingWorkspace.h"
#include "platform/NetworkHttpClient.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/StoredTokens.h"
#include "support/TaskRunner.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

// Counts the requests as they are handed to the client, before anything reaches the network, so
// a test can tell at once that nothing was sent.
class CountingHttpClient final : public HttpClient {
public:
    explicit CountingHttpClient(HttpClient& inner) : m_inner(inner) {}
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        sent.append(request.url.path());
        return m_inner.send(std::move(request));
    }
    int count(const QString& path) const { return sent.count(path); }
    QStringList sent;

private:
    HttpClient& m_inner;
};

// How long a test waits on real sockets (milliseconds), loaded machine and sanitizers included.
constexpr int socketWait = 10000;

inline QByteArray tokenReply(const QString& access, std::optional<QString> refresh,
                             qint64 expiresIn = 3600) {
    QByteArray json =
        "{\"access_token\":\"" + access.toUtf8() +
        "\",\"token_type\":\"Bearer\",\"expires_in\":" + QByteArray::number(expiresIn);
    if (refresh)
        json += ",\"refresh_token\":\"" + refresh->toUtf8() + "\"";
    return json + "}";
}

inline QByteArray clientTokenReply(const QString& token, std::optional<qint64> expires) {
    QByteArray granted = "{\"token\":\"" + token.toUtf8() + "\"";
    if (expires)
        granted += ",\"expires_after_seconds\":" + QByteArray::number(*expires);
    return "{\"response_type\":\"RESPONSE_GRANTED_TOKEN_RESPONSE\",\"granted_token\":" + granted +
           "}}";
}

// The authenticator's world: virtual time, the fake Spotify services on 127.0.0.1, in-memory
// secrets and defaults, a workspace that records what it opens.
struct SpotifyTestRig {
    VirtualScheduler scheduler;
    FakeHttpServer server;
    NetworkHttpClient network;
    CountingHttpClient http{network};
    InMemorySecretStore secrets;
    InMemoryDefaultsStore defaults;
    RecordingWorkspace workspace;
    std::unique_ptr<SpotifyInternalAuth> auth;
    SpotifyRequestLimits limits; // of the objects made after it is set

    SpotifyTestRig() {
        scheduler.setCurrentDateTime(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    }

    SpotifyConfiguration configuration() const {
        SpotifyConfiguration configuration;
        configuration.accountsOrigin = server.baseUrl();
        configuration.clientTokenOrigin = server.baseUrl();
        configuration.webApiOrigin = server.baseUrl();
        configuration.partnerApiOrigin = server.baseUrl();
        configuration.imageOrigin = server.baseUrl();
        configuration.limits = limits;
        return configuration;
    }

    StoredTokens tokensExpiringIn(qint64 seconds, QString access = QStringLiteral("old-access"),
                                  QString refresh = QStringLiteral("old-refresh")) const {
        return {access, refresh, scheduler.currentDateTime().addSecs(seconds)};
    }

    // Stores `tokens` (if any) where a previous run would have left them, then creates the auth.
    SpotifyInternalAuth& start(std::optional<StoredTokens> tokens = std::nullopt) {
        if (tokens)
            secrets.secrets.insert(SpotifyInternalAuth::tokensAccount, tokens->toJson());
        auth = std::make_unique<SpotifyInternalAuth>(http, secrets, defaults, workspace, scheduler,
                                                     configuration());
        return *auth;
    }

    std::optional<StoredTokens> storedTokens() const {
        const auto found = secrets.secrets.constFind(SpotifyInternalAuth::tokensAccount);
        if (found == secrets.secrets.cend())
            return std::nullopt;
        return StoredTokens::fromJson(*found);
    }

    QList<RecordedRequest> requestsTo(const QByteArray& path) const {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests())
            if (request.path() == path)
                found.append(request);
        return found;
    }
};
