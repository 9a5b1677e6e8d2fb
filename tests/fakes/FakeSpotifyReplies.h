#pragma once

#include "fakes/FakeHttpServer.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The reply and request forms that the fake Spotify's routes share.
namespace fakespotify {

FakeHttpReply json(int status, const QJsonObject& object);
FakeHttpReply protobuf(const QByteArray& message);
FakeHttpReply oauthError(const QString& error, const QString& description);
FakeHttpReply apiError(int status, const QString& message);
FakeHttpReply page(int status, const QString& text);
QString randomToken(const char* prefix, int bytes);
bool mediaTypeIs(const RecordedRequest& request, const QByteArray& type);
std::optional<QJsonObject> jsonBody(const RecordedRequest& request);

} // namespace fakespotify
