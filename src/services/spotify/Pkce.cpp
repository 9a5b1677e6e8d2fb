#include "services/spotify/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString base64UrlWithoutPadding(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomURLSafeString(int byteCount) {
    QByteArray bytes(byteCount, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return base64UrlWithoutPadding(bytes);
}

QString codeChallenge(const QString& verifier) {
    return base64UrlWithoutPadding(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}
