#pragma once

#include "base/Scheduler.h"
#include "services/spotify/SharedFlight.h"
#include "services/spotify/SpotifyConfiguration.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DefaultsStore;
class HttpCancellation;
class HttpClient;

// The client token that Spotify's web APIs want beside the access token, asked of the
// client-token service for this installation's device identifier. It needs no login. Main
// thread only.
class SpotifyClientToken final : public QObject {
    Q_OBJECT
public:
    static const QString deviceIDKey; // "spotifyInternalDeviceID"

    // Its requests carry `requests`.
    SpotifyClientToken(HttpClient& http, DefaultsStore& defaults, Scheduler& scheduler,
                       const SpotifyConfiguration& configuration,
                       std::shared_ptr<HttpCancellation> requests, QObject* parent = nullptr);

    // The client token, requested anew when less than an hour is left; callers that ask while
    // one request runs share it.
    QCoro::Task<QString> validClientToken();
    // Forgets the token and aborts its request in flight.
    void forget();
    // This installation's 40-hex-digit identifier for the client-token request.
    QString internalDeviceID();

private:
    QCoro::Task<QString> runClientTokenRequest(std::shared_ptr<SharedFlight<QString>> flight);

    HttpClient& m_http;
    DefaultsStore& m_defaults;
    Scheduler& m_scheduler;
    const SpotifyConfiguration& m_configuration;
    const std::shared_ptr<HttpCancellation> m_requests;
    std::optional<QString> m_cachedClientToken;
    std::optional<Milliseconds> m_clientTokenExpiresAt; // on the scheduler's monotonic clock
    std::shared_ptr<SharedFlight<QString>> m_inFlightClientToken;
};
