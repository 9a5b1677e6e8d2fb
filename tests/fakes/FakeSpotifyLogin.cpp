/*
 * Emulates the OAuth authorisation-code flow with PKCE, the client-token grant and the bearer
 * checks that protected endpoints apply. authorize checks the client and redirect, then stores a
 * one-time code with its redirect and S256 challenge in m_codes. token exchanges that code, or a
 * stored refresh token, for a fresh access token whose expiry is kept in m_accessTokens.
 * clientToken issues tokens into m_clientTokens. refuseTokens needs both a live access token and a
 * known client token, so a caller must complete the code exchange and the client-token request
 * before a protected call succeeds.
 */
#include "fakes/FakeSpotify.h"

#include "fakes/FakeSpotifyReplies.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace fakespotify;

namespace {

// A form body as application/x-www-form-urlencoded defines it ("+" is a space).
QUrlQuery formFields(const QByteArray& body) {
    // QUrlQuery keeps "+" as a literal plus, so each one is turned into %20 first. A real plus in
    // the form arrives as %2B and is not touched.
    QByteArray spaced = body;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(spaced));
}

QString formValue(const QUrlQuery& fields, const QString& name) {
    return fields.queryItemValue(name, QUrl::FullyDecoded);
}

// SHA-256 of the verifier in base64url without padding; the 32-byte digest always encodes to 43
// characters.
QString s256(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isPkceText(const QString& text) {
    // Only unreserved characters, 43 to 128 of them. This is used for both verifiers and
    // challenges, and authorize further requires challenges to be exactly 43.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    return form.match(text).hasMatch();
}

// Loopback redirects may use any port; Spotify matches the rest exactly.
bool isRegisteredRedirect(const QString& uri) {
    const QUrl url(uri, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") &&
           url.host() == QLatin1String("127.0.0.1") && url.port() > 0 &&
           url.path() == QLatin1String("/login") && !url.hasQuery() && !url.hasFragment();
}

} // namespace

FakeHttpReply FakeSpotify::authorize(const RecordedRequest& request) {
    const QUrlQuery query(QUrl(QString::fromLatin1(request.target)).query());
    auto value = [&query](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    // A wrong client or redirect is shown to the user; nothing is sent to the redirect.
    if (value("client_id") != m_options.oauthClientID)
        return page(400, QStringLiteral("INVALID_CLIENT: Invalid client"));
    const QString redirectUri = value("redirect_uri");
    if (!isRegisteredRedirect(redirectUri))
        return page(400, QStringLiteral("INVALID_CLIENT: Invalid redirect URI"));

    // From here on, errors go to the redirect as an error parameter, checked in the order response
    // type, PKCE, scope; only a request that passes all three gets a code.
    QUrlQuery answer;
    if (value("response_type") != QLatin1String("code")) {
        answer.addQueryItem("error", "unsupported_response_type");
    } else if (value("code_challenge_method") != QLatin1String("S256") ||
               !isPkceText(value("code_challenge")) || value("code_challenge").size() != 43) {
        answer.addQueryItem("error", "invalid_request");
    } else if (value("scope").split(QLatin1Char(' ')).contains(QString()) ||
               value("scope").isEmpty()) {
        answer.addQueryItem("error", "invalid_scope");
    } else {
        const QString code = randomToken("AQ", 48);
        // The code remembers its redirect and challenge so that token can check both at exchange.
        m_codes.insert(code, {redirectUri, value("code_challenge")});
        answer.addQueryItem("code", code);
    }
    // The state is echoed back whenever the request has one, on errors as well as on success.
    if (query.hasQueryItem("state"))
        answer.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(value("state"))));
    QUrl location(redirectUri);
    location.setQuery(answer.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return FakeHttpReply::answer(302, {}, {{"Location", location.toEncoded()}});
}

// Each exchange needs the form media type and the matching client_id. An authorization_code grant
// also needs a stored code, the same redirect_uri, and a verifier whose S256 equals the stored
// challenge. Only this grant returns a refresh token.
FakeHttpReply FakeSpotify::token(const RecordedRequest& request) {
    if (!mediaTypeIs(request, "application/x-www-form-urlencoded"))
        return oauthError("invalid_request", "Unsupported content type");
    const QUrlQuery fields = formFields(request.body);
    if (formValue(fields, "client_id") != m_options.oauthClientID)
        return oauthError("invalid_client", "Invalid client");
    const QString grant = formValue(fields, "grant_type");

    if (grant == QLatin1String("authorization_code")) {
        const auto pending = m_codes.constFind(formValue(fields, "code"));
        if (pending == m_codes.cend())
            return oauthError("invalid_grant", "Invalid authorization code");
        const PendingCode code = *pending;
        m_codes.erase(pending); // a code is good for one exchange, right or wrong
        if (formValue(fields, "redirect_uri") != code.redirectUri)
            return oauthError("invalid_grant", "Invalid redirect URI");
        const QString verifier = formValue(fields, "code_verifier");
        if (!isPkceText(verifier) || s256(verifier) != code.challenge)
            return oauthError("invalid_grant", "code_verifier was incorrect");
        // Refresh tokens stay valid across any number of uses; only m_refreshRevoked turns them
        // all off.
        const QString refresh = randomToken("AQ", 96);
        m_refreshTokens.insert(refresh);
        return json(200, {{"access_token", issueAccessToken()},
                          {"token_type", "Bearer"},
                          {"expires_in", m_options.accessTokenLifetimeSeconds},
                          {"refresh_token", refresh},
                          {"scope", "playlist-read-private playlist-read-collaborative "
                                    "user-library-read user-read-private streaming"}});
    }
    if (grant == QLatin1String("refresh_token")) {
        // Once m_refreshRevoked is set, every refresh fails, even with a token this server issued.
        if (m_refreshRevoked || !m_refreshTokens.contains(formValue(fields, "refresh_token")))
            return oauthError("invalid_grant", "Refresh token revoked");
        return json(200, {{"access_token", issueAccessToken()},
                          {"token_type", "Bearer"},
                          {"expires_in", m_options.accessTokenLifetimeSeconds},
                          {"scope", "playlist-read-private playlist-read-collaborative "
                                    "user-library-read user-read-private streaming"}});
    }
    return oauthError("unsupported_grant_type", "grant_type must be authorization_code or "
                                                "refresh_token");
}

// Stores each access token with an expiry of now plus the configured lifetime. refuseTokens treats
// an expiry at or before now as expired, so a lifetime of 0 yields a token that is already
// expired.
QString FakeSpotify::issueAccessToken() {
    const QString token = randomToken("BQ", 96);
    m_accessTokens.insert(
        token, QDateTime::currentDateTimeUtc().addSecs(m_options.accessTokenLifetimeSeconds));
    return token;
}

// A token is granted only when client_id matches, client_version is non-empty and device_id is
// exactly 40 lowercase hex characters. Anything else gets a bare 400.
FakeHttpReply FakeSpotify::clientToken(const RecordedRequest& request) {
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !mediaTypeIs(request, "application/json"))
        return FakeHttpReply::answer(400);
    const QJsonObject client = body->value("client_data").toObject();
    const QJsonObject sdk = client.value("js_sdk_data").toObject();
    static const QRegularExpression deviceForm(QStringLiteral("^[0-9a-f]{40}$"));
    if (client.value("client_id").toString() != m_options.clientTokenClientID ||
        client.value("client_version").toString().isEmpty() ||
        !deviceForm.match(sdk.value("device_id").toString()).hasMatch())
        return FakeHttpReply::answer(400);
    const QString token = randomToken("AA", 96);
    m_clientTokens.insert(token);
    return json(200, {{"response_type", "RESPONSE_GRANTED_TOKEN_RESPONSE"},
                      {"granted_token", QJsonObject{{"token", token},
                                                    {"expires_after_seconds", 1209600},
                                                    {"refresh_after_seconds", 1123200},
                                                    {"domains", QJsonArray{}}}}});
}

// Returns the reply to send instead, or nullopt when the request may go ahead. The checks run in
// order: Bearer prefix, known token and unexpired token each give 401, then a missing or unknown
// client-token header gives 400.
std::optional<FakeHttpReply> FakeSpotify::refuseTokens(const RecordedRequest& request) const {
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return apiError(401, QStringLiteral("No token provided"));
    // mid(7) drops the "Bearer " prefix.
    const auto expiry = m_accessTokens.constFind(QString::fromLatin1(authorization.mid(7)));
    if (expiry == m_accessTokens.cend())
        return apiError(401, QStringLiteral("Invalid access token"));
    if (*expiry <= QDateTime::currentDateTimeUtc())
        return apiError(401, QStringLiteral("The access token expired"));
    if (!m_clientTokens.contains(QString::fromLatin1(request.header("client-token"))))
        return apiError(400, QStringLiteral("Invalid client token"));
    return std::nullopt;
}
