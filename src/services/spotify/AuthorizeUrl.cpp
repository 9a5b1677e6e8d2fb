/*
 * Builds the authorize page address for a PKCE login, carrying the client ID, redirect URI,
 * scopes, code challenge and state as a form-encoded query.
 */
#include "services/spotify/AuthorizeUrl.h"

#include "services/spotify/FormEncoding.h"

QUrl authorizeUrl(const QUrl& accountsOrigin, const QString& clientID, const QString& redirectURI,
                  const QString& challenge, const QString& state) {
    // The scopes form one space-separated value, so its spaces are percent-encoded. "S256" tells
    // the service that the challenge is derived by SHA-256.
    const FormFields items = {
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("scope"), QStringLiteral("user-library-read playlist-read-private "
                                                 "playlist-read-collaborative user-read-private "
                                                 "streaming")},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
    };
    QUrl url = accountsOrigin;
    url.setPath(QStringLiteral("/authorize"));
    // The encoded query is plain ASCII, so fromLatin1 loses nothing. StrictMode parses it as
    // given, without the tolerant fix-ups.
    url.setQuery(QString::fromLatin1(formUrlEncoded(items)), QUrl::StrictMode);
    return url;
}
