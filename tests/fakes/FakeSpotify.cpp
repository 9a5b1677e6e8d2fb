#include "fakes/FakeSpotify.h"

#include "fakes/FakeCanvasVideo.h"
#include "fakes/FakeWire.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QByteArray pathfinderQueryHash =
    "08ffb4730af3746e04a8301396f20875dbbce10c75243803091a9274eacc8ac0";
constexpr int collectionPageLimit = 50;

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
    return FakeHttpReply::answer(
        status, "<html><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>",
        {{"Content-Type", "text/html; charset=utf-8"}});
}

QString randomToken(const char* prefix, int bytes) {
    QByteArray random(bytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), bytes / 4);
    return QString::fromLatin1(prefix) +
           QString::fromLatin1(
               random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A form body as application/x-www-form-urlencoded defines it ("+" is a space).
QUrlQuery formFields(const QByteArray& body) {
    QByteArray spaced = body;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(spaced));
}

QString formValue(const QUrlQuery& fields, const QString& name) {
    return fields.queryItemValue(name, QUrl::FullyDecoded);
}

bool mediaTypeIs(const RecordedRequest& request, const QByteArray& type) {
    return request.header("Content-Type").split(';').first().trimmed().toLower() == type;
}

QString s256(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isPkceText(const QString& text) {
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

std::optional<QJsonObject> jsonBody(const RecordedRequest& request) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString collectionToken(qsizetype offset) {
    return QString::fromLatin1(QByteArray("offset:" + QByteArray::number(offset)).toBase64());
}

std::optional<qsizetype> collectionOffset(const QString& token) {
    if (token.isEmpty())
        return 0;
    const QByteArray text = QByteArray::fromBase64(token.toLatin1());
    if (!text.startsWith("offset:"))
        return std::nullopt;
    bool ok = false;
    const qsizetype offset = text.mid(7).toLongLong(&ok);
    return ok && offset >= 0 ? std::optional(offset) : std::nullopt;
}

} // namespace

FakeSpotify::FakeSpotify(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_catalogue(m_options.albumCount) {
    m_http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

void FakeSpotify::holdReplies() {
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
    if (path.startsWith(QLatin1String("/fake/")))
        return control(request);
    if (path == QLatin1String("/authorize"))
        return method == "GET" ? authorize(request) : page(405, QStringLiteral("Use GET."));
    if (path == QLatin1String("/api/token"))
        return method == "POST" ? token(request) : oauthError("invalid_request", "Use POST.");
    if (path == QLatin1String("/v1/clienttoken") && method == "POST")
        return clientToken(request);
    if (path == QLatin1String("/pathfinder/v2/query") && method == "POST")
        return pathfinder(request);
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
        m_codes.insert(code, {redirectUri, value("code_challenge")});
        answer.addQueryItem("code", code);
    }
    if (query.hasQueryItem("state"))
        answer.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(value("state"))));
    QUrl location(redirectUri);
    location.setQuery(answer.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return FakeHttpReply::answer(302, {}, {{"Location", location.toEncoded()}});
}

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

QString FakeSpotify::issueAccessToken() {
    const QString token = randomToken("BQ", 96);
    m_accessTokens.insert(
        token, QDateTime::currentDateTimeUtc().addSecs(m_options.accessTokenLifetimeSeconds));
    return token;
}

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

std::optional<FakeHttpReply> FakeSpotify::refuseTokens(const RecordedRequest& request) const {
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return apiError(401, QStringLiteral("No token provided"));
    const auto expiry = m_accessTokens.constFind(QString::fromLatin1(authorization.mid(7)));
    if (expiry == m_accessTokens.cend())
        return apiError(401, QStringLiteral("Invalid access token"));
    if (*expiry <= QDateTime::currentDateTimeUtc())
        return apiError(401, QStringLiteral("The access token expired"));
    if (!m_clientTokens.contains(QString::fromLatin1(request.header("client-token"))))
        return apiError(400, QStringLiteral("Invalid client token"));
    return std::nullopt;
}

FakeHttpReply FakeSpotify::pathfinder(const RecordedRequest& request) {
    if (const std::optional<FakeHttpReply> refused = refuseTokens(request))
        return *refused;
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !mediaTypeIs(request, "application/json"))
        return json(400, {{"errors", QJsonArray{QJsonObject{{"message", "Invalid request"}}}}});
    const QJsonObject persisted =
        body->value("extensions").toObject().value("persistedQuery").toObject();
    if (body->value("operationName").toString() != QLatin1String("profileAttributes") ||
        persisted.value("sha256Hash").toString().toLatin1() != pathfinderQueryHash)
        return json(200,
                    {{"errors", QJsonArray{QJsonObject{{"message", "PersistedQueryNotFound"}}}}});
    return json(200, {{"data", QJsonObject{{"profile", QJsonObject{
                                                           {"name", "Murrelow Tester"},
                                                           {"username", m_options.username},
                                                       }}}}});
}

FakeHttpReply FakeSpotify::image(const QString& hex) const {
    const auto cover = m_catalogue.coverByHex(hex);
    if (!cover)
        return FakeHttpReply::answer(404);
    return FakeHttpReply::answer(200, FakeSpotifyCatalogue::coverJpeg(*cover->first, cover->second),
                                 {{"Content-Type", "image/jpeg"}});
}

QString FakeSpotify::canvasUrl() const {
    return baseUrl().toString() + QStringLiteral("/canvas/") + m_catalogue.canvasTrack().id +
           QStringLiteral(".avi");
}

FakeHttpReply FakeSpotify::canvasVideo(const QString& name) const {
    if (name != m_catalogue.canvasTrack().id + QStringLiteral(".avi"))
        return FakeHttpReply::answer(404);
    const QColor colour = m_catalogue.albums().first().colour;
    return FakeHttpReply::answer(200, fakeCanvasVideo(colour, colour.lighter(160)),
                                 {{"Content-Type", "video/x-msvideo"}});
}

FakeHttpReply FakeSpotify::web(const RecordedRequest& request) {
    const QString path = QString::fromLatin1(request.path());
    const QByteArray& method = request.method;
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
    if (const auto match = rootlistPath.match(path); match.hasMatch() && method == "GET")
        return rootlist(QUrl::fromPercentEncoding(match.captured(1).toLatin1()));
    if (const auto match = playlistPath.match(path); match.hasMatch() && method == "GET")
        return playlist(match.captured(1));
    if (const auto match = connectPath.match(path); match.hasMatch() && method == "POST") {
        return match.captured(1) == QLatin1String("connect/transfer")
                   ? transfer(match.captured(2), match.captured(3), request)
                   : playCommand(match.captured(2), match.captured(3), request);
    }
    return apiError(404, QStringLiteral("Not found"));
}

FakeHttpReply FakeSpotify::collectionPage(const RecordedRequest& request) const {
    if (!mediaTypeIs(request, "application/vnd.collection-v2.spotify.proto"))
        return FakeHttpReply::answer(415);
    const std::optional<QList<WireField>> fields = readWireMessage(request.body);
    if (!fields)
        return FakeHttpReply::answer(400);
    const QList<QByteArray> username = wireBytes(*fields, 1);
    const QList<QByteArray> set = wireBytes(*fields, 2);
    const QList<QByteArray> tokens = wireBytes(*fields, 3);
    const std::optional<quint64> limit = wireVarint(*fields, 4);
    if (set.size() != 1 || set.first() != "collection" || username.size() != 1 || !limit ||
        *limit == 0 || tokens.size() > 1)
        return FakeHttpReply::answer(400);
    if (QString::fromUtf8(username.first()) != m_options.username)
        return apiError(403, QStringLiteral("Not allowed"));
    const std::optional<qsizetype> offset =
        collectionOffset(tokens.isEmpty() ? QString() : QString::fromLatin1(tokens.first()));
    if (!offset)
        return FakeHttpReply::answer(400);

    const auto& items = m_catalogue.collection();
    const qsizetype end =
        std::min(items.size(), *offset + qsizetype(std::min<quint64>(*limit, collectionPageLimit)));
    QByteArray reply;
    for (qsizetype i = *offset; i < end; ++i) {
        QByteArray item;
        writeStringField(item, 1, items[i].uri);
        writeVarintField(item, 2, quint64(1700000000 - i * 3600));
        if (items[i].removed)
            writeVarintField(item, 3, 1);
        writeBytesField(reply, 1, item);
    }
    if (end < items.size())
        writeStringField(reply, 2, collectionToken(end));
    writeStringField(reply, 3, QStringLiteral("sync-%1").arg(items.size()));
    return FakeHttpReply::answer(200, reply,
                                 {{"Content-Type", "application/vnd.collection-v2.spotify.proto"}});
}

FakeHttpReply FakeSpotify::rootlist(const QString& user) const {
    if (user != m_options.username)
        return apiError(404, QStringLiteral("No such user"));
    QByteArray contents;
    writeVarintField(contents, 1, 0); // position
    for (const FakePlaylist& list : m_catalogue.playlists()) {
        QByteArray item;
        writeStringField(item, 1, list.uri());
        writeBytesField(item, 2, {});
        writeBytesField(contents, 3, item);
    }
    for (const FakePlaylist& list : m_catalogue.playlists()) {
        QByteArray attributes;
        writeStringField(attributes, 1, list.name);
        QByteArray meta;
        writeBytesField(meta, 1,
                        QCryptographicHash::hash(list.id.toUtf8(), QCryptographicHash::Sha1));
        writeBytesField(meta, 2, attributes);
        writeVarintField(meta, 3, quint64(list.trackUris.size()));
        writeStringField(meta, 5, m_options.username);
        writeBytesField(contents, 4, meta);
    }
    QByteArray reply;
    writeBytesField(reply, 1, QByteArray("\x00\x00\x00\x07rootlist", 12));
    writeVarintField(reply, 3, quint64(m_catalogue.playlists().size()));
    writeBytesField(reply, 5, contents);
    return protobuf(reply);
}

FakeHttpReply FakeSpotify::playlist(const QString& id) const {
    const FakePlaylist* list = m_catalogue.playlistById(id);
    if (!list)
        return apiError(404, QStringLiteral("Playlist not found"));
    QByteArray contents;
    writeVarintField(contents, 1, 0);
    for (const QString& uri : list->trackUris) {
        QByteArray item;
        writeStringField(item, 1, uri);
        writeBytesField(item, 2, {});
        writeBytesField(contents, 3, item);
    }
    QByteArray reply;
    writeBytesField(reply, 1, QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1));
    writeVarintField(reply, 3, quint64(list->trackUris.size()));
    writeBytesField(reply, 5, contents);
    return protobuf(reply);
}

FakeHttpReply FakeSpotify::extendedMetadata(const RecordedRequest& request) const {
    if (!mediaTypeIs(request, "application/x-protobuf"))
        return FakeHttpReply::answer(415);
    const std::optional<QList<WireField>> fields = readWireMessage(request.body);
    if (!fields)
        return FakeHttpReply::answer(400);

    // Entities grouped by the kind asked for, in the order asked.
    QList<quint64> kinds;
    QHash<quint64, QByteArray> entitiesByKind;
    for (const QByteArray& entityRequest : wireBytes(*fields, 2)) {
        const std::optional<QList<WireField>> entity = readWireMessage(entityRequest);
        if (!entity || wireBytes(*entity, 1).size() != 1)
            return FakeHttpReply::answer(400);
        const QString uri = QString::fromUtf8(wireBytes(*entity, 1).first());
        for (const QByteArray& queryBytes : wireBytes(*entity, 2)) {
            const std::optional<QList<WireField>> query = readWireMessage(queryBytes);
            const std::optional<quint64> kind = query ? wireVarint(*query, 1) : std::nullopt;
            if (!kind)
                return FakeHttpReply::answer(400);
            if (!kinds.contains(*kind))
                kinds.append(*kind);

            std::optional<QByteArray> payload;
            QString type;
            if (*kind == 9) {
                if (const FakeAlbum* album = m_catalogue.albumByUri(uri)) {
                    payload = m_catalogue.albumPayload(*album);
                    type = QStringLiteral("type.googleapis.com/spotify.metadata.Album");
                }
            } else if (*kind == 10) {
                const FakeTrack* track = m_catalogue.trackByUri(uri);
                if (track) {
                    payload = m_catalogue.trackPayload(*track, *m_catalogue.albumOfTrack(uri));
                    type = QStringLiteral("type.googleapis.com/spotify.metadata.Track");
                }
            }
            QByteArray header;
            writeVarintField(header, 1, payload ? 200 : 404);
            QByteArray data;
            writeBytesField(data, 1, header);
            writeStringField(data, 2, uri);
            if (payload) {
                QByteArray any;
                writeStringField(any, 1, type);
                writeBytesField(any, 2, *payload);
                writeBytesField(data, 3, any);
            }
            writeBytesField(entitiesByKind[*kind], 3, data);
        }
    }
    QByteArray reply;
    for (const quint64 kind : kinds) {
        QByteArray array;
        writeBytesField(array, 1, {});
        writeVarintField(array, 2, kind);
        array += entitiesByKind.value(kind);
        writeBytesField(reply, 2, array);
    }
    return protobuf(reply);
}

FakeHttpReply FakeSpotify::canvases(const RecordedRequest& request) const {
    const std::optional<QList<WireField>> fields = readWireMessage(request.body);
    if (!fields)
        return FakeHttpReply::answer(400);
    QByteArray reply;
    for (const QByteArray& entityBytes : wireBytes(*fields, 1)) {
        const std::optional<QList<WireField>> entity = readWireMessage(entityBytes);
        if (!entity || wireBytes(*entity, 1).size() != 1)
            return FakeHttpReply::answer(400);
        const QString uri = QString::fromUtf8(wireBytes(*entity, 1).first());
        if (uri != m_catalogue.canvasTrack().uri())
            continue;
        QByteArray canvas;
        writeStringField(canvas, 1, QStringLiteral("canvas-") + m_catalogue.canvasTrack().id);
        writeStringField(canvas, 2, canvasUrl());
        writeStringField(canvas, 3, QStringLiteral("fake-canvas-file"));
        writeVarintField(canvas, 4, 1); // a looping video
        writeStringField(canvas, 5, uri);
        writeBytesField(reply, 1, canvas);
    }
    return protobuf(reply);
}

FakeHttpReply FakeSpotify::cluster() const {
    QJsonObject reply{
        {"devices",
         QJsonObject{{m_options.deviceID, QJsonObject{{"name", m_options.deviceName},
                                                      {"type", "computer"},
                                                      {"can_play", true},
                                                      {"is_active", !m_activeDevice.isEmpty()}}}}}};
    if (!m_activeDevice.isEmpty())
        reply.insert("active_device_id", m_activeDevice);
    return json(200, reply);
}

FakeHttpReply FakeSpotify::transfer(const QString& from, const QString& to,
                                    const RecordedRequest& request) {
    if (from != m_options.deviceID || to != m_options.deviceID)
        return apiError(404, QStringLiteral("Device not found"));
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !body->value("transfer_options").isObject())
        return apiError(400, QStringLiteral("Invalid transfer"));
    m_activeDevice = to;
    return json(200, {{"ack_id", randomToken("", 12)}});
}

FakeHttpReply FakeSpotify::playCommand(const QString& from, const QString& to,
                                       const RecordedRequest& request) {
    if (from != m_options.deviceID || to != m_options.deviceID)
        return apiError(404, QStringLiteral("Device not found"));
    const std::optional<QJsonObject> body = jsonBody(request);
    const QJsonObject command = body ? body->value("command").toObject() : QJsonObject{};
    const QJsonObject context = command.value("context").toObject();
    const QString contextUri = context.value("uri").toString();
    const FakeAlbum* album = m_catalogue.albumByUri(contextUri);
    if (command.value("endpoint").toString() != QLatin1String("play") || !album ||
        context.value("url").toString() != QStringLiteral("context://") + contextUri)
        return apiError(400, QStringLiteral("Invalid play command"));
    const QJsonValue skipTo = command.value("options").toObject().value("skip_to");
    if (!skipTo.isUndefined()) {
        const QString trackUri = skipTo.toObject().value("track_uri").toString();
        if (m_catalogue.albumOfTrack(trackUri) != album)
            return apiError(400, QStringLiteral("The track is not in the context"));
    }
    m_activeDevice = to;
    return json(200, {{"ack_id", randomToken("", 12)}});
}
