// Quitting while the launch warm-up loads albums from Spotify: the application ends the load
// before anything it touches is gone (the sanitizer build sees to that), and a load cut short
// leaves no snapshot behind.

#include "AppPlatformFakes.h"
#include "MurrelowApplication.h"
#include "fakes/InMemorySecretStore.h"
#include "services/spotify/SpotifyServiceRig.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct HeldRequest {
    const char* name;
    int metadataKind;
};

void PrintTo(const HeldRequest& held, std::ostream* os) {
    *os << held.name;
}

// The launch builds the panel's window and views first: on a loaded machine that alone may take
// seconds before the warm-up's 1.5 s begin.
constexpr int launchWait = 60000;

// The application over fakes of its platform, logged in to a Spotify on 127.0.0.1 whose liked
// songs are one track of an album with a cover.
class ApplicationQuitTest : public ::testing::TestWithParam<HeldRequest>,
                            protected AppPlatformFakes {
protected:
    ApplicationQuitTest() {
        for (const char* origin :
             {"spotifyAccountsOrigin", "spotifyClientTokenOrigin", "spotifyWebApiOrigin",
              "spotifyPartnerApiOrigin", "spotifyImageOrigin"})
            defaults.setValue(QString::fromLatin1(origin), server.baseUrl().toString());
        const QByteArray album = wire::gid(9);
        const QString albumID = *base62ID(album);
        const QString trackID = *base62ID(wire::gid(1, 0x80));
        metadata.insert(
            QStringLiteral("spotify:album:") + albumID,
            wire::album({"Record", {"Band"}, {}, {{QByteArray("\xab\x01", 2), 640}}, {}}));
        metadata.insert(QStringLiteral("spotify:track:") + trackID,
                        wire::track({wire::gid(1, 0x80), "One", {"Singer"}, 1, 1, 1000, album}));
        server.route("POST", "/v1/clienttoken",
                     FakeHttpReply::answer(200, clientTokenReply("client-1", 1209600)));
        server.route("POST", "/collection/v2/paging",
                     FakeHttpReply::answer(
                         200, wire::collectionReply({{"spotify:track:" + trackID}}, std::nullopt)));
        server.routeTo("POST", SpotifyServiceRig::metadataPath, [this](const RecordedRequest& r) {
            QList<std::pair<QString, QByteArray>> entities;
            for (const QString& uri : wire::requestedURIs(r.body))
                entities.append({uri, metadata.value(uri)});
            return FakeHttpReply::answer(200, wire::metadataReply(entities));
        });

        application = std::make_unique<MurrelowApplication>(layer(paths, [this] {
            auto keyring = std::make_unique<InMemorySecretStore>();
            keyring->secrets.insert(SpotifyInternalAuth::tokensAccount,
                                    StoredTokens{QStringLiteral("access"),
                                                 QStringLiteral("refresh"),
                                                 scheduler.currentDateTime().addSecs(3600)}
                                        .toJson());
            return keyring;
        }));
        SettingsStore& settings = application->settings();
        settings.setMusicServiceKind(MusicServiceKind::spotify);
        settings.setShowOnOpen(ShowOnOpenSource::likedSongs);
        settings.setSpotifyUsername(QStringLiteral("alice"));
    }

    QString requestsSoFar() const {
        QStringList lines;
        for (const RecordedRequest& request : server.requests())
            lines.append(QString::fromLatin1(request.method + ' ' + request.target));
        return lines.join(QLatin1Char('\n'));
    }

    QTemporaryDir folder;
    AppPaths paths{folder.filePath("data"), folder.filePath("config")};
    FakeHttpServer server;
    QHash<QString, QByteArray> metadata; // payload by URI
    std::unique_ptr<MurrelowApplication> application;
};

TEST_P(ApplicationQuitTest, AQuitDuringTheWarmUpsAlbumLoadEndsItAndSavesNothing) {
    server.hold([kind = quint64(GetParam().metadataKind)](const RecordedRequest& request) {
        return request.path() == SpotifyServiceRig::metadataPath &&
               wire::requestedKind(request.body) == kind;
    });
    application->start();
    // The warm-up starts 1.5 s after the launch; nothing else loads albums meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.heldCount() == 1; }, launchWait))
        << requestsSoFar().toStdString();

    QAction* quit = tray.menu->actions().constLast();
    ASSERT_EQ(quit->text(), QStringLiteral("Quit Murrelow"));
    quit->trigger();
    application.reset();

    EXPECT_TRUE(QTest::qWaitFor([this] { return server.heldCount() == 0; }, socketWait))
        << "the held request was not aborted";
    EXPECT_EQ(AlbumMetadataCache(paths).load(MusicServiceKind::spotify), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Held, ApplicationQuitTest,
    ::testing::Values(HeldRequest{"TheTracksMetadata", trackMetadataKind},
                      HeldRequest{"TheAlbumsMetadataForTheCovers", albumMetadataKind}),
    [](const ::testing::TestParamInfo<HeldRequest>& info) { return info.param.name; });

} // namespace
