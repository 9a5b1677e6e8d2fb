/*
 * Builds the request body for the username query and turns its reply into a username or a
 * MusicServiceError. A non-2xx status, a GraphQL error with a string message, and a missing or
 * empty username each throw sourceUnavailable, with any detail added to the same sentence. Server
 * text in those messages is cut to 200 characters first.
 */
#include "services/spotify/SpotifyUsername.h"

#include "base/ServerText.h"
#include "model/MusicServiceError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qsizetype longestServerText = 200;

// The detail goes right after "username", so callers pass it with a leading space and parentheses;
// the empty default leaves the bare sentence.
MusicServiceError couldNotRead(const QString& detail = {}) {
    return MusicServiceError::sourceUnavailable(
        QStringLiteral("Couldn't read your Spotify username%1.").arg(detail));
}

} // namespace

// Sends only the operation name, empty variables and the stored query's hash, never the query
// text, as compact JSON.
QByteArray usernameQueryBody() {
    const QJsonObject persistedQuery{
        {QStringLiteral("version"), 1},
        {QStringLiteral("sha256Hash"),
         QStringLiteral("08ffb4730af3746e04a8301396f20875dbbce10c75243803091a9274eacc8ac0")},
    };
    const QJsonObject body{
        {QStringLiteral("variables"), QJsonObject()},
        {QStringLiteral("operationName"), QStringLiteral("profileAttributes")},
        {QStringLiteral("extensions"),
         QJsonObject{{QStringLiteral("persistedQuery"), persistedQuery}}},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString tokenFingerprint(const QString& accessToken) {
    // A token shorter than 16 characters comes back whole.
    return accessToken.left(16);
}

QString readUsernameReply(int status, const QByteArray& body) {
    if (status < 200 || status > 299) {
        // The body is quoted only when it is valid UTF-8; otherwise a 500 reads " (Pathfinder 500:
        // )".
        const QString text = QByteArrayView(body).isValidUtf8()
                                 ? cutServerText(QString::fromUtf8(body), longestServerText)
                                 : QString();
        throw couldNotRead(QStringLiteral(" (Pathfinder %1: %2)").arg(status).arg(text));
    }
    // A body that is not JSON, or not an object, gives an empty object here and ends at the
    // missing-username throw.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject top = document.object();
    const QJsonArray errors = top.value(QStringLiteral("errors")).toArray();
    // Only the first error is read, and only when it is an object with a string message; any other
    // shape of errors falls through to the data lookup.
    if (!errors.isEmpty() && errors.first().isObject()) {
        const QJsonValue message = errors.first().toObject().value(QStringLiteral("message"));
        if (message.isString())
            throw couldNotRead(QStringLiteral(" (Pathfinder: %1)")
                                   .arg(cutServerText(message.toString(), longestServerText)));
    }
    // Each missing level reads as an empty object, so an absent data or profile ends as a
    // non-string value and throws below.
    const QJsonValue username = top.value(QStringLiteral("data"))
                                    .toObject()
                                    .value(QStringLiteral("profile"))
                                    .toObject()
                                    .value(QStringLiteral("username"));
    if (!username.isString() || username.toString().isEmpty())
        throw couldNotRead();
    return username.toString();
}
