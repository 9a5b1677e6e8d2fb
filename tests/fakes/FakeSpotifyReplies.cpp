/*
 * Builds the canned HTTP replies the fake Spotify's routes answer with, and reads the requests
 * they receive. Every reply builder ends in FakeHttpReply::answer with a Content-Type header,
 * while oauthError and apiError go through json.
 */
#include "fakes/FakeSpotifyReplies.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace fakespotify {

FakeHttpReply json(int status, const QJsonObject& object) {
    return FakeHttpReply::answer(status, QJsonDocument(object).toJson(QJsonDocument::Compact),
                                 {{"Content-Type", "application/json"}});
}

FakeHttpReply protobuf(const QByteArray& message) {
    return FakeHttpReply::answer(200, message, {{"Content-Type", "application/x-protobuf"}});
}

FakeHttpReply oauthError(const QString& error, const QString& description) {
    return json(400, {{"error", error}, {"error_description", description}});
}

FakeHttpReply apiError(int status, const QString& message) {
    return json(status, {{"error", QJsonObject{{"status", status}, {"message", message}}}});
}

FakeHttpReply page(int status, const QString& text) {
    // The text is HTML-escaped before it is wrapped, so a message holding "<" or "&" shows as
    // written.
    return FakeHttpReply::answer(
        status, "<html><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>",
        {{"Content-Type", "text/html; charset=utf-8"}});
}

QString randomToken(const char* prefix, int bytes) {
    QByteArray random(bytes, '\0');
    // Only bytes / 4 whole 32-bit words are filled, so any remainder keeps its zero bytes; 32
    // bytes give 43 URL-safe characters after the prefix, with no '=' padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), bytes / 4);
    return QString::fromLatin1(prefix) +
           QString::fromLatin1(
               random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool mediaTypeIs(const RecordedRequest& request, const QByteArray& type) {
    // Only the part before any parameters counts, so "Application/JSON; charset=utf-8" matches
    // "application/json"; the header alone is lowercased, so `type` must be given in lower case.
    return request.header("Content-Type").split(';').first().trimmed().toLower() == type;
}

std::optional<QJsonObject> jsonBody(const RecordedRequest& request) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // Malformed JSON and well-formed JSON whose top level is an array or a scalar both give
    // nothing.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace fakespotify
