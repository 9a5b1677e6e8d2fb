#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A successful reply of the client-token endpoint.
struct ClientTokenResponse {
    struct GrantedToken {
        QString token;
        std::optional<qint64> expiresAfterSeconds;
    };
    std::optional<GrantedToken> grantedToken;

    // Nothing when a member read here has another type, or "granted_token" lacks its "token".
    static std::optional<ClientTokenResponse> fromJson(const QByteArray& json);
};
