/*
 * Serves every request the fake HTTP server receives: handle() routes it and logs refusals, and
 * route() dispatches by path and method to the accounts, client-token, partner, image and canvas
 * handlers, checking tokens before falling through to web() for the token-protected services. The
 * /fake/ control paths change shared state (held replies, refresh-token revocation, access-token
 * expiry) that later requests then observe.
 */
#include "fakes/FakeSpotify.h"

#include "fakes/FakeSpotifyReplies.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace fakespotify;

FakeSpotify::FakeSpotify(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_catalogue(m_options.albumCount) {
    // Every request, including /fake/ ones, passes through handle(), so refusals from any route
    // are logged.
    m_http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

void FakeSpotify::holdReplies() {
    // The predicate exempts /fake/ paths so controls keep answering while replies are held;
    // otherwise a POST to /fake/release would itself be parked and nothing could release it.
    m_http.hold(
        [](const RecordedRequest& request) { return !request.path().startsWith("/fake/"); });
}

void FakeSpotify::releaseReplies() {
    m_http.releaseHeld();
}

void FakeSpotify::revokeRefreshTokens() {
    m_refreshRevoked = true;
}

void FakeSpotify::expireAccessTokens() {
    // Marks every token issued so far as expired one second ago; tokens issued after this call are
    // not touched.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (auto token = m_accessTokens.begin(); token != m_accessTokens.end(); ++token)
        *token = past;
}

QByteArray FakeSpotify::requestLogJson() const {
    QJsonArray log;
    for (const RecordedRequest& request : m_http.requests()) {
        QJsonArray headers;
        for (const auto& [name, value] : request.headers)
            headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
        QJsonObject entry{{"method", QString::fromLatin1(request.method)},
                          {"target", QString::fromLatin1(request.target)},
                          {"headers", headers}};
        const QString text = QString::fromUtf8(request.body);
        // The body counts as text only if it decodes as UTF-8 and re-encodes to the same bytes and
        // has no control character except newline, carriage return or tab; a body with a zero
        // byte, for example, is logged as bodyBase64.
        const bool printable =
            text.toUtf8() == request.body && std::none_of(text.begin(), text.end(), [](QChar c) {
                return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
                       c != QLatin1Char('\t');
            });
        if (printable)
            entry.insert("body", text);
        else
            entry.insert("bodyBase64", QString::fromLatin1(request.body.toBase64()));
        log.append(entry);
    }
    return QJsonDocument(log).toJson(QJsonDocument::Indented);
}

FakeHttpReply FakeSpotify::handle(const RecordedRequest& request) {
    FakeHttpReply reply = route(request);
    // Refusals go to the log of whoever runs the fake: they are what a failing test needs.
    if (reply.status >= 400)
        qWarning().noquote() << "fake Spotify refused" << request.method << request.target
                             << reply.status << reply.body;
    return reply;
}

FakeHttpReply FakeSpotify::route(const RecordedRequest& request) {
    const QString path = QString::fromLatin1(request.path());
    const QByteArray& method = request.method;
    // Order matters: /fake/ controls and the accounts, client-token, partner, image and canvas
    // routes are tried before refuseTokens, so only the remaining web services require both
    // tokens.
    if (path.startsWith(QLatin1String("/fake/")))
        return control(request);
    if (path == QLatin1String("/authorize"))
        return method == "GET" ? authorize(request) : page(405, QStringLiteral("Use GET."));
    // A wrong method here gets an OAuth-style error rather than a page, unlike /authorize.
    if (path == QLatin1String("/api/token"))
        return method == "POST" ? token(request) : oauthError("invalid_request", "Use POST.");
    if (path == QLatin1String("/v1/clienttoken") && method == "POST")
        return clientToken(request);
    if (path == QLatin1String("/pathfinder/v2/query") && method == "POST")
        return pathfinder(request);
    // mid(7) drops the seven characters of "/image/", leaving the cover's hex file ID; mid(8) does
    // the same for "/canvas/".
    if (path.startsWith(QLatin1String("/image/")) && method == "GET")
        return image(path.mid(7));
    if (path.startsWith(QLatin1String("/canvas/")) && method == "GET")
        return canvasVideo(path.mid(8));
    if (const std::optional<FakeHttpReply> refused = refuseTokens(request))
        return *refused;
    return web(request);
}

FakeHttpReply FakeSpotify::control(const RecordedRequest& request) {
    const QByteArray path = request.path();
    if (path == "/fake/log" && request.method == "GET")
        return FakeHttpReply::answer(200, requestLogJson(), {{"Content-Type", "application/json"}});
    // Only /fake/log answers GET; every other control, known or not, needs POST and otherwise gets
    // 405 before its path is checked.
    if (request.method != "POST")
        return FakeHttpReply::answer(405);
    if (path == "/fake/hold")
        holdReplies();
    else if (path == "/fake/release")
        releaseReplies();
    else if (path == "/fake/revoke")
        revokeRefreshTokens();
    else if (path == "/fake/expire")
        expireAccessTokens();
    else
        return FakeHttpReply::answer(404);
    return FakeHttpReply::answer(204);
}

FakeHttpReply FakeSpotify::web(const RecordedRequest& request) {
    const QString path = QString::fromLatin1(request.path());
    const QByteArray& method = request.method;
    // Static so each pattern compiles once and is shared by every call.
    static const QRegularExpression rootlistPath(
        QStringLiteral("^/playlist/v2/user/([^/]+)/rootlist$"));
    static const QRegularExpression playlistPath(QStringLiteral("^/playlist/v2/playlist/([^/]+)$"));
    static const QRegularExpression connectPath(QStringLiteral(
        "^/connect-state/v1/(connect/transfer|player/command)/from/([^/]+)/to/([^/]+)$"));

    if (path == QLatin1String("/collection/v2/paging") && method == "POST")
        return collectionPage(request);
    if (path == QLatin1String("/extended-metadata/v0/extended-metadata") && method == "POST")
        return extendedMetadata(request);
    if (path == QLatin1String("/canvaz-cache/v0/canvases") && method == "POST")
        return canvases(request);
    if (path == QLatin1String("/connect-state/v1/cluster") && method == "GET")
        return cluster();
    // The rootlist user is percent-decoded before lookup; the playlist ID is passed as captured.
    if (const auto match = rootlistPath.match(path); match.hasMatch() && method == "GET")
        return rootlist(QUrl::fromPercentEncoding(match.captured(1).toLatin1()));
    if (const auto match = playlistPath.match(path); match.hasMatch() && method == "GET")
        return playlist(match.captured(1));
    // Capture 1 picks transfer or play command; captures 2 and 3 are the source and target device
    // IDs, passed on unchanged.
    if (const auto match = connectPath.match(path); match.hasMatch() && method == "POST") {
        return match.captured(1) == QLatin1String("connect/transfer")
                   ? transfer(match.captured(2), match.captured(3), request)
                   : playCommand(match.captured(2), match.captured(3), request);
    }
    return apiError(404, QStringLiteral("Not found"));
}
