#pragma once

#include <QByteArray>
#include <QString>

// Proof Key for Code Exchange (RFC 7636, method S256) and the random texts of the login.

// `count` bytes from the system's cryptographically secure random generator.
QByteArray secureRandomBytes(int count);

// Base64 with "-" and "_" for "+" and "/", without padding.
QString base64UrlWithoutPadding(const QByteArray& bytes);

// `byteCount` bytes from the system's secure random generator as unpadded base64url text
// (32 bytes give 43 characters, 16 give 22).
QString randomURLSafeString(int byteCount);

// The S256 challenge of a verifier: unpadded base64url of the SHA-256 of its UTF-8 bytes.
QString codeChallenge(const QString& verifier);
