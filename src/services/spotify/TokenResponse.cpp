#include "services/spotify/TokenResponse.h"

#include "services/spotify/JsonFields.h"

std::optional<TokenResponse> TokenResponse::fromJson(const QByteArray& json) {
    const std::optional<QJsonObject> object = JsonFields::parseObject(json);
    if (!object)
        return std::nullopt;
    const auto accessToken = JsonFields::text(*object, QStringLiteral("access_token"));
    const auto refreshToken = JsonFields::text(*object, QStringLiteral("refresh_token"));
    const auto expiresIn = JsonFields::integer(*object, QStringLiteral("expires_in"));
    if (!accessToken || !*accessToken || !refreshToken || !expiresIn || !*expiresIn)
        return std::nullopt;
    return TokenResponse{**accessToken, *refreshToken, **expiresIn};
}
