#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The logged-in user's tokens, as kept in memory and in the secret store.
struct StoredTokens {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt; // when the access token stops being valid (wall clock)

    // Compact JSON with the field names as keys; expiresAt in seconds (with fraction) since
    // 2001-01-01 00:00:00 UTC, the form earlier versions stored.
    [[nodiscard]] QByteArray toJson() const;
    static std::optional<StoredTokens> fromJson(const QByteArray& json);

    bool operator==(const StoredTokens&) const = default;
};
