#pragma once

#include <QByteArray>
#include <QString>

// The partner GraphQL query for the account's username and the reading of its reply.

QByteArray usernameQueryBody();

// The fingerprint the username is kept under: the token's first 16 characters.
QString tokenFingerprint(const QString& accessToken);

// The username in a reply of `status`; throws MusicServiceError (sourceUnavailable) with the
// message that says why there is none.
QString readUsernameReply(int status, const QByteArray& body);
