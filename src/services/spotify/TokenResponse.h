#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A successful reply of the accounts service's token endpoint.
struct TokenResponse {
    QString accessToken;
    std::optional<QString> refreshToken;
    qint64 expiresIn = 0; // seconds

    // Nothing when "access_token" or "expires_in" is missing or a member has another type.
    static std::optional<TokenResponse> fromJson(const QByteArray& json);
};
