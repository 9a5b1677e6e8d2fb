/*
 * Builds the Spotify configuration from compiled-in defaults. A field is replaced by its
 * user-defaults override only when the override has the right form: lowercase hex of a fixed
 * length for identifiers, a bare origin for service URLs, and non-blank text for the desktop
 * command.
 */
#include "services/spotify/SpotifyConfiguration.h"

#include "platform/DefaultsStore.h"

#include <QRegularExpression>

namespace {

bool isLowercaseHex(const QString& text, qsizetype length) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    // The length check carries the rule, since the pattern alone also matches an empty string;
    // uppercase hex digits are refused.
    return text.size() == length && hex.match(text).hasMatch();
}

bool isSafeOrigin(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
}

void overrideHex(const DefaultsStore& defaults, const QString& key, qsizetype length,
                 QString& value) {
    if (const std::optional<QString> text = defaults.text(key);
        text && isLowercaseHex(*text, length))
        value = *text;
}

void overrideOrigin(const DefaultsStore& defaults, const QString& key, QUrl& value) {
    if (const std::optional<QString> text = defaults.text(key)) {
        // Strict parsing refuses text that tolerant mode would repair.
        const QUrl url(*text, QUrl::StrictMode);
        if (isSafeOrigin(url))
            value = url;
    }
}

} // namespace

SpotifyConfiguration SpotifyConfiguration::fromDefaults(const DefaultsStore& defaults) {
    SpotifyConfiguration configuration;
    overrideHex(defaults, QStringLiteral("spotifyOAuthClientID"), 32, configuration.oauthClientID);
    overrideHex(defaults, QStringLiteral("spotifyClientTokenClientID"), 32,
                configuration.clientTokenClientID);
    overrideHex(defaults, QStringLiteral("spotifyFallbackConnectDeviceID"), 40,
                configuration.fallbackConnectDeviceID);
    overrideOrigin(defaults, QStringLiteral("spotifyAccountsOrigin"), configuration.accountsOrigin);
    overrideOrigin(defaults, QStringLiteral("spotifyClientTokenOrigin"),
                   configuration.clientTokenOrigin);
    overrideOrigin(defaults, QStringLiteral("spotifyWebApiOrigin"), configuration.webApiOrigin);
    overrideOrigin(defaults, QStringLiteral("spotifyPartnerApiOrigin"),
                   configuration.partnerApiOrigin);
    overrideOrigin(defaults, QStringLiteral("spotifyImageOrigin"), configuration.imageOrigin);
    if (const std::optional<QString> command =
            defaults.text(QStringLiteral("spotifyDesktopCommand"));
        command && !command->trimmed().isEmpty())
        configuration.desktopCommand = *command;
    return configuration;
}
