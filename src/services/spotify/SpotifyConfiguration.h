#pragma once

#include "platform/HttpClient.h"

#include <QString>
#include <QUrl>

class DefaultsStore;

// How much each kind of request of the Spotify service may take.
struct SpotifyRequestLimits {
    HttpLimits cover{8 * 1024 * 1024, std::chrono::seconds(60)};
    HttpLimits canvas{1024 * 1024, std::chrono::seconds(60)};
    // The protobuf and JSON replies of the other web APIs.
    HttpLimits webApi{4 * 1024 * 1024, std::chrono::seconds(120)};
    // The token, client-token and username replies.
    HttpLimits accounts{1024 * 1024, std::chrono::seconds(60)};
};

// The fixed values of the Spotify service: client identifiers, the fallback Connect device, the
// origins of Spotify's services, the desktop client's start command and the limits of its
// requests. Each but the limits has a default here that the user defaults may override (keys in
// SpotifyConfiguration.cpp); read once, when the service objects are made.
struct SpotifyConfiguration {
    QString oauthClientID = QStringLiteral("1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c");
    QString clientTokenClientID = QStringLiteral("4c6e8a0b2d4f6a8c0e2b4d6f8a0c2e4b");
    QString fallbackConnectDeviceID = QStringLiteral("9d1b3f5a7c9e1d3b5f7a9c1e3d5b7f9a1c3e5d7b");
    QUrl accountsOrigin{QStringLiteral("https://accounts.spotify.com")};
    QUrl clientTokenOrigin{QStringLiteral("https://clienttoken.spotify.com")};
    QUrl webApiOrigin{QStringLiteral("https://spclient.wg.spotify.com")};
    QUrl partnerApiOrigin{QStringLiteral("https://api-partner.spotify.com")};
    QUrl imageOrigin{QStringLiteral("https://i.scdn.co")};
    // How the Spotify desktop client is started when a play needs it.
    QString desktopCommand = QStringLiteral("spotify");
    SpotifyRequestLimits limits;

    // The defaults above with the overrides found in `defaults`. An override that doesn't have
    // the value's form is ignored, and so is an origin that isn't HTTPS (plain HTTP only to
    // 127.0.0.1), so tokens never travel in the clear.
    static SpotifyConfiguration fromDefaults(const DefaultsStore& defaults);
};
