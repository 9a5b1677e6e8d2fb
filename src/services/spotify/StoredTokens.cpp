/*
 * Converts StoredTokens to and from the compact JSON kept in the secret store, writing expiresAt
 * as fractional seconds since 2001-01-01 UTC and refusing unreadable or out-of-range input on the
 * way back.
 */
#include "services/spotify/StoredTokens.h"

#include "base/JsonFieldReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMs = 978307200000;
} // namespace

QByteArray StoredTokens::toJson() const {
    const QJsonObject object{
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("expiresAt"), (expiresAt.toMSecsSinceEpoch() - referenceDateMs) / 1000.0},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<StoredTokens> StoredTokens::fromJson(const QByteArray& json) {
    const std::optional<QJsonObject> object = parseJsonObject(json);
    if (!object)
        return std::nullopt;
    JsonFieldReader reader(*object);
    StoredTokens tokens;
    tokens.accessToken = reader.requiredString(QLatin1String("accessToken"));
    tokens.refreshToken = reader.requiredString(QLatin1String("refreshToken"));
    const double expiresAt = reader.requiredNumber(QLatin1String("expiresAt"));
    // Capping at 1e13 seconds keeps expiresAt * 1000 (at most 1e16 ms) well inside qint64 before
    // the cast; NaN and infinity are refused outright.
    if (!reader.ok() || !std::isfinite(expiresAt) || std::fabs(expiresAt) > 1e13)
        return std::nullopt;
    // llround rounds to the nearest millisecond, so 60.5004 becomes 60500 ms past the reference.
    const qint64 ms = referenceDateMs + static_cast<qint64>(std::llround(expiresAt * 1000.0));
    tokens.expiresAt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return tokens;
}
