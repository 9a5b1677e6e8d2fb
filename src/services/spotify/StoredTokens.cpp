#include "services/spotify/StoredTokens.h"

#include "services/spotify/JsonFields.h"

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
    const std::optional<QJsonObject> object = JsonFields::parseObject(json);
    if (!object)
        return std::nullopt;
    const auto accessToken = JsonFields::text(*object, QStringLiteral("accessToken"));
    const auto refreshToken = JsonFields::text(*object, QStringLiteral("refreshToken"));
    const auto expiresAt = JsonFields::number(*object, QStringLiteral("expiresAt"));
    if (!accessToken || !*accessToken || !refreshToken || !*refreshToken || !expiresAt ||
        !*expiresAt || !std::isfinite(**expiresAt) || std::fabs(**expiresAt) > 1e13)
        return std::nullopt;
    const qint64 ms = referenceDateMs + static_cast<qint64>(std::llround(**expiresAt * 1000.0));
    return StoredTokens{**accessToken, **refreshToken, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)};
}
