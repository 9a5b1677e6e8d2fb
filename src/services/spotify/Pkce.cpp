/*
 * Random texts and the S256 challenge for the login, both as unpadded base64url.
 */
#include "services/spotify/Pkce.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

QString base64UrlWithoutPadding(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray secureRandomBytes(int count) {
    // Whole 32-bit words are drawn and the surplus is cut off: 5 bytes take 2 words, 8 bytes, of
    // which the first 5 are kept.
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), count);
}

QString randomURLSafeString(int byteCount) {
    return base64UrlWithoutPadding(secureRandomBytes(byteCount));
}

QString codeChallenge(const QString& verifier) {
    return base64UrlWithoutPadding(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}
