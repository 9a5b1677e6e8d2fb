#pragma once

#include <QByteArray>
#include <QJsonValue>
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

// A token's lifetime: whole seconds within 2^53 either way (some 285 million years), so that now
// plus the lifetime, counted in milliseconds, still fits 64 bits.
std::optional<qint64> tokenLifetimeSeconds(const QJsonValue& value);
