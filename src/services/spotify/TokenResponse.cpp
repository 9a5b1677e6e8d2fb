/*
 * Parses a token endpoint reply into a TokenResponse: access_token and expires_in are required,
 * refresh_token may be absent, and expires_in must be an integer within 2^53 either way.
 */
#include "services/spotify/TokenResponse.h"

#include "base/JsonFieldReader.h"

#include <cstdlib>

std::optional<qint64> tokenLifetimeSeconds(const QJsonValue& value) {
    constexpr qint64 limit = qint64(1) << 53;
    const std::optional<qint64> seconds = jsonInteger(value);
    if (!seconds || std::llabs(*seconds) > limit)
        return std::nullopt;
    return seconds;
}

std::optional<TokenResponse> TokenResponse::fromJson(const QByteArray& json) {
    const std::optional<QJsonObject> object = parseJsonObject(json);
    if (!object)
        return std::nullopt;
    JsonFieldReader reader(*object);
    TokenResponse response{
        reader.requiredString(QLatin1String("access_token")),
        reader.optionalString(QLatin1String("refresh_token")),
        reader.required(QLatin1String("expires_in"), tokenLifetimeSeconds),
    };
    // Any missing required member or wrong type leaves the reader not ok, and the whole reply is
    // refused rather than partly used.
    if (!reader.ok())
        return std::nullopt;
    return response;
}
