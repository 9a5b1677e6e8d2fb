/*
 * Drives the fake Spotify server over real HTTP with NetworkHttpClient and checks that it answers
 * in the expected forms for login, tokens, collection paging, metadata, images, canvases, Connect,
 * held replies and the request log. The fixture builds each request against fake->http() and waits
 * on it with runTask. logIn chains authorize, the code exchange and a client-token request to
 * produce the two headers that web-API calls need. Protobuf bodies are written with the
 * write*Field helpers and read back with ProtobufMessage. One test replaces the fake before
 * logging in, because the fake's options decide its catalogue.
 */
#include "fakes/FakeSpotify.h"
#include "fakes/FakeWire.h"
#include "platform/NetworkHttpClient.h"
#include "services/spotify/ProtobufMessage.h"
#include "support/TaskRunner.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

// The fake Spotify must speak as the real services do, or the end-to-end test proves nothing:
// these cases pin the login's checks, the token rules and the catalogue's wire forms.

namespace {

// The PKCE code verifier used by every login here; the authorize query sends its S256 challenge.
const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
// The fake accepts only this redirect: another host is refused at authorize, and another port is
// refused at the exchange.
const QString redirect = QStringLiteral("http://127.0.0.1:4567/login");

// Computes the S256 challenge as PKCE defines it: the SHA-256 of the UTF-8 text, encoded as
// base64url without padding.
QString challengeOf(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A body that isn't a JSON object gives an empty object, so later lookups yield undefined values
// instead of throwing.
QJsonObject jsonOf(const HttpResponse& response) {
    return QJsonDocument::fromJson(response.body).object();
}

class FakeSpotifyTest : public ::testing::Test {
protected:
    // Points the request at target on the fake's HTTP base, then blocks on the reply through
    // runTask.
    HttpResponse send(QByteArray method, const QString& target, QByteArray body = {},
                      HttpHeaders headers = {}) {
        HttpRequest request;
        request.method = std::move(method);
        request.url = fake->http().url(target);
        request.body = std::move(body);
        request.headers = std::move(headers);
        return runTask(client.send(request));
    }

    // The authorize page, read without following its redirect (as a browser would).
    HttpResponse authorize(QUrlQuery query) {
        // The fake answers on this thread's event loop, so the socket is read without blocking.
        QTcpSocket socket;
        // Bytes are appended as they arrive, since the reply can come in several reads.
        QByteArray reply;
        // The request is written only once connected. It asks for Connection: close, so the fake
        // closes the socket after answering, and that close ends the wait below.
        QObject::connect(&socket, &QTcpSocket::connected, [&socket, &query] {
            socket.write("GET /authorize?" + query.query(QUrl::FullyEncoded).toLatin1() +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        });
        QObject::connect(&socket, &QTcpSocket::readyRead,
                         [&socket, &reply] { reply += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, quint16(fake->baseUrl().port()));
        // The wait ends when the socket returns to unconnected, which means the whole reply has
        // been read.
        EXPECT_TRUE(QTest::qWaitFor(
            [&socket] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        HttpResponse response;
        // Only the header block is parsed. The status is the second word of the status line, so
        // HTTP/1.1 302 Found gives 302, and trimmed() strips the \r that splitting on \n leaves on
        // each value.
        const QList<QByteArray> lines = reply.left(reply.indexOf("\r\n\r\n")).split('\n');
        response.status = lines.value(0).split(' ').value(1).toInt();
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // A line without a colon gives colon as -1, so the whole line becomes both the name
            // and the value.
            response.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        return response;
    }

    // A query the fake grants; the tests copy it and swap one item to provoke each rejection.
    QUrlQuery goodAuthorizeQuery() const {
        QUrlQuery query;
        query.addQueryItem("client_id", fake->options().oauthClientID);
        query.addQueryItem("response_type", "code");
        query.addQueryItem("redirect_uri", redirect);
        query.addQueryItem("scope", "user-library-read streaming");
        query.addQueryItem("code_challenge", challengeOf(verifier));
        query.addQueryItem("code_challenge_method", "S256");
        query.addQueryItem("state", "xyz-state");
        return query;
    }

    // The code the fake's redirect carries, with its state.
    QUrlQuery redirectQuery(const HttpResponse& response) {
        // Both a grant and an error reported through the redirect arrive as a 302 to the
        // registered redirect, so the code or the error is read from the Location query.
        EXPECT_EQ(response.status, 302);
        const QUrl location(QString::fromLatin1(response.header("Location")));
        EXPECT_EQ(location.toString(QUrl::RemoveQuery), redirect);
        return QUrlQuery(location);
    }

    // Posts the authorization-code grant as a form. redirectUri defaults to the one used at
    // authorize, and any other value is refused.
    HttpResponse exchange(const QString& code, const QString& codeVerifier,
                          const QString& redirectUri = redirect) {
        QUrlQuery form;
        form.addQueryItem("grant_type", "authorization_code");
        form.addQueryItem("code", code);
        form.addQueryItem("redirect_uri", redirectUri);
        form.addQueryItem("client_id", fake->options().oauthClientID);
        form.addQueryItem("code_verifier", codeVerifier);
        return send("POST", "/api/token", form.query(QUrl::FullyEncoded).toLatin1(),
                    {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // Posts a refresh_token grant. The fake answers with a new access token, or with invalid_grant
    // once refresh tokens are revoked.
    HttpResponse refresh(const QString& refreshToken) {
        return send("POST", "/api/token",
                    "grant_type=refresh_token&refresh_token=" + refreshToken.toLatin1() +
                        "&client_id=" + fake->options().oauthClientID.toLatin1(),
                    {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // Logs in and fetches a client token; the headers every web-API request needs.
    HttpHeaders logIn() {
        // The code from the redirect is exchanged with the same verifier whose challenge was sent,
        // and the refresh token is kept for refresh().
        const QJsonObject tokens = jsonOf(exchange(
            redirectQuery(authorize(goodAuthorizeQuery())).queryItemValue("code"), verifier));
        refreshToken = tokens.value("refresh_token").toString();
        // The client-token request names the fake's clientTokenClientID and a 40-character device
        // ID; the token comes back under granted_token.token.
        const QJsonObject clientData{
            {"client_version", "1.2.61.443"},
            {"client_id", fake->options().clientTokenClientID},
            {"js_sdk_data", QJsonObject{{"device_id", QString(40, QLatin1Char('a'))}}}};
        const HttpResponse client =
            send("POST", "/v1/clienttoken",
                 QJsonDocument(QJsonObject{{"client_data", clientData}}).toJson(),
                 {{"Content-Type", "application/json"}, {"Accept", "application/json"}});
        // The order matters: tests read headers[0] as the Authorization header.
        return {{"Authorization", "Bearer " + tokens.value("access_token").toString().toLatin1()},
                {"client-token", jsonOf(client)
                                     .value("granted_token")
                                     .toObject()
                                     .value("token")
                                     .toString()
                                     .toLatin1()}};
    }

    // Field 1 is the username, 2 the collection name, 3 the paging token (empty for the first
    // page) and 4 the page size, 40.
    QByteArray collectionRequest(const QString& token) const {
        QByteArray body;
        writeStringField(body, 1, fake->options().username);
        writeStringField(body, 2, QStringLiteral("collection"));
        writeStringField(body, 3, token);
        writeVarintField(body, 4, 40);
        return body;
    }

    // Held by pointer so that a test can replace it with other options before it logs in.
    std::unique_ptr<FakeSpotify> fake = std::make_unique<FakeSpotify>(FakeSpotify::Options{});
    NetworkHttpClient client;
    QString refreshToken;
};

TEST_F(FakeSpotifyTest, LoginChecksClientRedirectAndVerifierLikeTheAccountsService) {
    // An unknown client ID or an unregistered redirect gets a plain 400 with no redirect. A plain
    // challenge method, by contrast, is sent back through the redirect as invalid_request.
    QUrlQuery wrongClient = goodAuthorizeQuery();
    wrongClient.removeAllQueryItems("client_id");
    wrongClient.addQueryItem("client_id", QString(32, QLatin1Char('0')));
    EXPECT_EQ(authorize(wrongClient).status, 400);
    QUrlQuery wrongRedirect = goodAuthorizeQuery();
    wrongRedirect.removeAllQueryItems("redirect_uri");
    wrongRedirect.addQueryItem("redirect_uri", "http://example.com/login");
    EXPECT_EQ(authorize(wrongRedirect).status, 400);
    QUrlQuery plain = goodAuthorizeQuery();
    plain.removeAllQueryItems("code_challenge_method");
    plain.addQueryItem("code_challenge_method", "plain");
    EXPECT_EQ(redirectQuery(authorize(plain)).queryItemValue("error"), "invalid_request");

    const QUrlQuery granted = redirectQuery(authorize(goodAuthorizeQuery()));
    EXPECT_EQ(granted.queryItemValue("state"), "xyz-state");
    const QString code = granted.queryItemValue("code");
    // A verifier that doesn't match the challenge fails with invalid_grant.
    const QString otherVerifier = QString(43, QLatin1Char('v'));
    EXPECT_EQ(jsonOf(exchange(code, otherVerifier)).value("error"), "invalid_grant");
    // A code is spent by its first exchange, right or wrong.
    EXPECT_EQ(jsonOf(exchange(code, verifier)).value("error"), "invalid_grant");

    const QString second = redirectQuery(authorize(goodAuthorizeQuery())).queryItemValue("code");
    // A fresh code exchanged with a redirect URI other than the one it was authorized with is
    // refused with 400.
    EXPECT_EQ(exchange(second, verifier, "http://127.0.0.1:9/login").status, 400);
    const QString third = redirectQuery(authorize(goodAuthorizeQuery())).queryItemValue("code");
    const HttpResponse tokens = exchange(third, verifier);
    ASSERT_EQ(tokens.status, 200);
    EXPECT_FALSE(jsonOf(tokens).value("access_token").toString().isEmpty());
    EXPECT_FALSE(jsonOf(tokens).value("refresh_token").toString().isEmpty());
    EXPECT_EQ(jsonOf(tokens).value("expires_in").toInt(), 3600);
}

TEST_F(FakeSpotifyTest, WebRequestsNeedBothTokensAndExpiredOrRevokedTokensFail) {
    const HttpHeaders headers = logIn();
    const QByteArray collectionType = "application/vnd.collection-v2.spotify.proto";
    HttpHeaders withType = headers;
    withType.append(std::pair<QByteArray, QByteArray>{"Content-Type", collectionType});
    // Without any tokens the paging call gets 401. With the bearer but no client token it gets
    // 400. With both tokens it gets 200.
    EXPECT_EQ(send("POST", "/collection/v2/paging", collectionRequest({}),
                   {{"Content-Type", collectionType}})
                  .status,
              401);
    EXPECT_EQ(send("POST", "/collection/v2/paging", collectionRequest({}),
                   {headers[0], {"Content-Type", collectionType}})
                  .status,
              400);
    EXPECT_EQ(send("POST", "/collection/v2/paging", collectionRequest({}), withType).status, 200);

    // After expiry the old bearer gets 401 until a refresh supplies a new one, which replaces
    // withType[0], the Authorization header.
    fake->expireAccessTokens();
    EXPECT_EQ(send("POST", "/collection/v2/paging", collectionRequest({}), withType).status, 401);
    const HttpResponse renewed = refresh(refreshToken);
    ASSERT_EQ(renewed.status, 200);
    withType[0].second = "Bearer " + jsonOf(renewed).value("access_token").toString().toLatin1();
    EXPECT_EQ(send("POST", "/collection/v2/paging", collectionRequest({}), withType).status, 200);

    // After revocation, refreshing fails with invalid_grant and status 400; two separate refresh
    // calls check these.
    fake->revokeRefreshTokens();
    EXPECT_EQ(jsonOf(refresh(refreshToken)).value("error"), "invalid_grant");
    EXPECT_EQ(refresh(refreshToken).status, 400);
}

TEST_F(FakeSpotifyTest, CollectionPagesMixAlbumsAndTracksAndEndWithoutAToken) {
    // The fake is replaced before logIn so the tokens come from the fake that holds 60 albums.
    fake = std::make_unique<FakeSpotify>(FakeSpotify::Options{.albumCount = 60});
    HttpHeaders headers = logIn();
    headers.append(std::pair<QByteArray, QByteArray>{
        "Content-Type", "application/vnd.collection-v2.spotify.proto"});

    QStringList albums;
    QStringList tracks;
    QStringList removed;
    QString token;
    int pages = 0;
    // Pages are fetched until a reply carries no next token, and the cap of 10 stops a fake that
    // never ends its paging.
    do {
        const HttpResponse response =
            send("POST", "/collection/v2/paging", collectionRequest(token), headers);
        ASSERT_EQ(response.status, 200);
        const ProtobufMessage reply = ProtobufMessage::parse(response.body);
        for (const ProtobufMessage& item : reply.messageFields(1)) {
            const QString uri = item.stringField(1).value_or(QString());
            // An item with a nonzero field 3 counts as removed; every other item is sorted into
            // albums or tracks by its URI prefix.
            if (item.varintField(3).value_or(0) != 0)
                removed.append(uri);
            else
                (uri.startsWith("spotify:album:") ? albums : tracks).append(uri);
        }
        // Field 2 is the next-page token, and a missing field gives an empty string, which ends
        // the loop.
        token = reply.stringField(2).value_or(QString());
        ++pages;
    } while (!token.isEmpty() && pages < 10);

    EXPECT_EQ(pages, 2); // 66 items, 40 a page
    EXPECT_EQ(albums, fake->catalogue().savedAlbumUris());
    EXPECT_EQ(tracks, fake->catalogue().likedTrackUris());
    // Exactly one removed entry appears, and it must not be among the saved albums.
    EXPECT_EQ(removed.size(), 1);
    EXPECT_FALSE(fake->catalogue().savedAlbumUris().contains(removed.value(0)));
}

TEST_F(FakeSpotifyTest, MetadataCoversAndCanvasSpeakTheServicesForms) {
    HttpHeaders headers = logIn();
    const FakeAlbum& album = fake->catalogue().albums().first();
    const FakeTrack& track = album.tracks.first();

    QByteArray body;
    // Each entity pairs a URI with a query kind: 9 goes with the album URI and 10 with the track
    // URI. The third entity is an album ID the catalogue does not hold.
    for (const auto& [uri, kind] :
         {std::pair{album.uri(), 9}, std::pair{track.uri(), 10},
          std::pair{QStringLiteral("spotify:album:0000000000000000000000"), 9}}) {
        QByteArray query;
        writeVarintField(query, 1, quint64(kind));
        QByteArray entity;
        writeStringField(entity, 1, uri);
        writeBytesField(entity, 2, query);
        writeBytesField(body, 2, entity);
    }
    HttpHeaders protobufHeaders = headers;
    protobufHeaders.append(
        std::pair<QByteArray, QByteArray>{"Content-Type", "application/x-protobuf"});
    const HttpResponse metadata =
        send("POST", "/extended-metadata/v0/extended-metadata", body, protobufHeaders);
    ASSERT_EQ(metadata.status, 200);
    QHash<QString, ProtobufMessage> payloads;
    // Replies are grouped in field 2. Each entity in a group's field 3 names its URI in field 2
    // and, when it has data, carries a wrapper in field 3 whose field 2 holds the message itself.
    for (const ProtobufMessage& kind : ProtobufMessage::parse(metadata.body).messageFields(2)) {
        for (const ProtobufMessage& entity : kind.messageFields(3)) {
            if (const auto any = entity.bytesField(3))
                payloads.insert(
                    *entity.stringField(2),
                    ProtobufMessage::parse(*ProtobufMessage::parse(*any).bytesField(2)));
        }
    }
    ASSERT_EQ(payloads.size(), 2); // the unknown album has no data
    const ProtobufMessage albumMessage = payloads.value(album.uri());
    EXPECT_EQ(albumMessage.stringField(2), album.title);
    // Field 1 of the album message is its gid, and the base62 form of the gid must equal the
    // album's ID.
    EXPECT_EQ(base62FromGid(*albumMessage.bytesField(1)), album.id);
    // Field 17 holds the cover group, whose field 1 lists three images; the third is the one
    // checked as 640 wide.
    const QList<ProtobufMessage> images = albumMessage.messageFields(17).value(0).messageFields(1);
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images[2].varintField(3), 1280u); // 640, zig-zag encoded
    const ProtobufMessage trackMessage = payloads.value(track.uri());
    EXPECT_EQ(trackMessage.stringField(2), track.title);
    EXPECT_EQ(trackMessage.messageFields(3).value(0).bytesField(1), album.gid);

    // The image's field 1 is its file ID, and the hex form of that ID is the path under /image/
    // from which the fake serves the JPEG.
    const QString hex = QString::fromLatin1(images[2].bytesField(1)->toHex());
    const HttpResponse cover = send("GET", "/image/" + hex);
    ASSERT_EQ(cover.status, 200);
    const QImage image = QImage::fromData(cover.body, "JPEG");
    EXPECT_EQ(image.width(), 640);
    // The centre pixel must be the album's colour in red and blue, within 4 steps to allow for
    // JPEG loss.
    const QColor centre = image.pixelColor(320, 320);
    EXPECT_NEAR(centre.red(), album.colour.red(), 4);
    EXPECT_NEAR(centre.blue(), album.colour.blue(), 4);

    // Canvases are requested for every track of the album, but only the first track is expected to
    // have one.
    QByteArray canvasBody;
    for (const FakeTrack& each : album.tracks) {
        QByteArray entity;
        writeStringField(entity, 1, each.uri());
        writeBytesField(canvasBody, 1, entity);
    }
    const HttpResponse canvas = send("POST", "/canvaz-cache/v0/canvases", canvasBody, headers);
    const QList<ProtobufMessage> canvases = ProtobufMessage::parse(canvas.body).messageFields(1);
    ASSERT_EQ(canvases.size(), 1);
    EXPECT_EQ(canvases[0].stringField(5), track.uri());
    // Field 2 is the video URL; only its path is requested from the fake, and the body must begin
    // as a RIFF AVI file.
    const QUrl video(*canvases[0].stringField(2));
    const HttpResponse clip = send("GET", video.path());
    EXPECT_EQ(clip.status, 200);
    EXPECT_TRUE(clip.body.startsWith("RIFF"));
    EXPECT_EQ(clip.body.mid(8, 4), "AVI ");
}

TEST_F(FakeSpotifyTest, ConnectPlaysOnlyAnAlbumContextOnTheListedDevice) {
    HttpHeaders headers = logIn();
    headers.append(std::pair<QByteArray, QByteArray>{"Content-Type", "application/json"});
    const QString device = fake->options().deviceID;
    // Before any play, the cluster lists the fake's device as a computer and names no active
    // device.
    const QJsonObject cluster = jsonOf(send("GET", "/connect-state/v1/cluster", {}, headers));
    EXPECT_EQ(cluster.value("devices").toObject().value(device).toObject().value("type"),
              "computer");
    EXPECT_FALSE(cluster.contains("active_device_id"));

    const FakeAlbum& album = fake->catalogue().albums()[1];
    // Sends a play command from device on to itself for the context of album 1, and skips to
    // trackUri when one is given.
    auto play = [&](const QString& on, const QString& trackUri) {
        const QString context = album.uri();
        QJsonObject options{{"license", "on-demand"}};
        if (!trackUri.isEmpty())
            options.insert("skip_to", QJsonObject{{"track_uri", trackUri}});
        const QJsonObject command{
            {"command", QJsonObject{{"endpoint", "play"},
                                    {"context", QJsonObject{{"uri", context},
                                                            {"url", "context://" + context},
                                                            {"metadata", QJsonObject{}}}},
                                    {"options", options}}}};
        return send("POST", "/connect-state/v1/player/command/from/" + on + "/to/" + on,
                    QJsonDocument(command).toJson(QJsonDocument::Compact), headers)
            .status;
    };
    // An unknown device gets 404 and a track from another album gets 400. A track of this album
    // plays and makes the device the active one.
    EXPECT_EQ(play(QString(40, QLatin1Char('e')), {}), 404);
    EXPECT_EQ(play(device, fake->catalogue().albums()[0].tracks[0].uri()), 400);
    EXPECT_EQ(play(device, album.tracks[1].uri()), 200);
    EXPECT_EQ(
        jsonOf(send("GET", "/connect-state/v1/cluster", {}, headers)).value("active_device_id"),
        device);
}

TEST_F(FakeSpotifyTest, HeldRepliesWaitForTheReleaseAndTheLogShowsEveryRequest) {
    // While replies are held, the request does not finish within 300 ms, yet the /fake/log control
    // is still answered. After the release, the held request completes with 401 because it carries
    // no tokens.
    fake->holdReplies();
    HttpRequest request;
    request.url = fake->http().url("/connect-state/v1/cluster");
    TaskProbe<HttpResponse> held(client.send(request));
    EXPECT_FALSE(waitUntilDone(held, std::chrono::milliseconds(300)));
    EXPECT_EQ(send("GET", "/fake/log").status, 200); // controls are never held
    fake->releaseReplies();
    ASSERT_TRUE(waitUntilDone(held));
    EXPECT_EQ(held.get().status, 401);

    // The log lists both requests in arrival order, with the held one first.
    const QJsonArray log = QJsonDocument::fromJson(fake->requestLogJson()).array();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].toObject().value("target"), "/connect-state/v1/cluster");
    EXPECT_EQ(log[1].toObject().value("target"), "/fake/log");
}

TEST(FakeWireTest, Base62IdentifiersRoundTrip) {
    // A gid with only its last byte set to 1 gives a base62 string of zeros ending in 1.
    QByteArray one(16, '\0');
    one[15] = 1;
    EXPECT_EQ(base62FromGid(one), "0000000000000000000001");
    EXPECT_EQ(base62FromGid(QByteArray(16, '\xff')), "7N42dgm5tFLK9N8MT7fHC7");
    EXPECT_EQ(gidFromBase62("7N42dgm5tFLK9N8MT7fHC7"), QByteArray(16, '\xff'));
    EXPECT_EQ(gidFromBase62("7N42dgm5tFLK9N8MT7fHC8"), std::nullopt); // past 128 bits
    // A malformed string such as this one is rejected as well.
    EXPECT_EQ(gidFromBase62("too-short"), std::nullopt);
}

} // namespace
