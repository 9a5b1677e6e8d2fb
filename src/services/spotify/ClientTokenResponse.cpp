#include "services/spotify/ClientTokenResponse.h"

#include "services/spotify/JsonFields.h"

std::optional<ClientTokenResponse> ClientTokenResponse::fromJson(const QByteArray& json) {
    const std::optional<QJsonObject> object = JsonFields::parseObject(json);
    if (!object)
        return std::nullopt;
    const auto granted = JsonFields::object(*object, QStringLiteral("granted_token"));
    if (!granted || !JsonFields::text(*object, QStringLiteral("response_type")))
        return std::nullopt;
    ClientTokenResponse response;
    if (*granted) {
        const auto token = JsonFields::text(**granted, QStringLiteral("token"));
        const auto expires =
            JsonFields::integer(**granted, QStringLiteral("expires_after_seconds"));
        if (!token || !*token || !expires)
            return std::nullopt;
        response.grantedToken = GrantedToken{**token, *expires};
    }
    return response;
}
