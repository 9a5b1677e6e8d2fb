/*
 * Parses a client-token reply, accepting it only when every member read has the expected type and
 * a present granted token has its text.
 */
#include "services/spotify/ClientTokenResponse.h"

#include "base/JsonFieldReader.h"
#include "services/spotify/TokenResponse.h"

std::optional<ClientTokenResponse> ClientTokenResponse::fromJson(const QByteArray& json) {
    const std::optional<QJsonObject> object = parseJsonObject(json);
    if (!object)
        return std::nullopt;
    JsonFieldReader reader(*object);
    const std::optional<QJsonObject> granted =
        reader.optionalObject(QLatin1String("granted_token"));
    // Not used, but a reply where it is no text is not one we know.
    reader.optionalString(QLatin1String("response_type"));
    ClientTokenResponse response;
    // A reply without "granted_token" is still accepted and yields a response with no token.
    if (granted) {
        JsonFieldReader grantedReader(*granted);
        response.grantedToken = GrantedToken{
            grantedReader.requiredString(QLatin1String("token")),
            grantedReader.optional(QLatin1String("expires_after_seconds"), tokenLifetimeSeconds),
        };
        // The inner reader keeps its own failures, so it is checked apart from the outer one.
        if (!grantedReader.ok())
            return std::nullopt;
    }
    // The outer check catches a "granted_token" that is no object, or a "response_type" that is no
    // text.
    if (!reader.ok())
        return std::nullopt;
    return response;
}
