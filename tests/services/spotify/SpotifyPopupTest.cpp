// The popup's view model over the real Spotify service and the fake Spotify server.

#include "SpotifyServiceRig.h"
#include "fakes/FakePanelControl.h"
#include "fakes/RecordingSoundPlayer.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/MusicServiceRegistry.h"
#include "platform/AppPaths.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PopupViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

const QByteArray collectionPath = "/collection/v2/paging";

QString sentToken(const RecordedRequest& request) {
    return ProtobufMessage::parse(request.body).stringField(3).value_or(QString());
}

struct PopupOverSpotify : SpotifyServiceRig {
    QTemporaryDir folder;
    AppPaths paths{folder.filePath(QStringLiteral("Pendrel")),
                   folder.filePath(QStringLiteral("config"))};
    MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};
    AlbumMetadataCache snapshots{paths};
    ArtworkCache artworkCache{paths};
    FakePanelControl panel;
    FeatureRegistry features;
    RecordingSoundPlayer soundPlayer;
    InterfaceSounds sounds{features, soundPlayer};
    std::unique_ptr<PopupViewModel> model;

    PopupOverSpotify() {
        settings.setMusicServiceKind(MusicServiceKind::spotify);
        services.registerFactory(MusicServiceKind::spotify, [this] { return makeService(); });
        desktop.running = true;
        defaults.setValue(SpotifyInternalService::connectDeviceKey, QStringLiteral("mac1"));
    }
    ~PopupOverSpotify() {
        scheduler.advance(1min);
        model.reset();
    }

    PopupViewModel& create() {
        model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache, panel,
                                                 sounds, network, scheduler);
        return *model;
    }

    // Runs the event loop and the due work until `done` holds (requests go over real sockets).
    bool settle(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                scheduler.advance(0ms);
                return done();
            },
            socketWait);
    }

    // The saved albums "spotify:album:<n>" for n in [from, to), pages of 40 by token.
    void serveSavedAlbums(int count) {
        QList<QString> uris;
        for (int n = 1; n <= count; ++n)
            uris.append("spotify:album:" + addAlbum(quint8(n), QStringLiteral("Album %1").arg(n)));
        serveCollection(uris, "spotify:album:");
    }
    void serveLikedTracks(int count) {
        addAlbum(200, "Liked record");
        QList<QString> uris;
        for (int n = 1; n <= count; ++n)
            uris.append("spotify:track:" +
                        addTrack(quint8(n), 200, QStringLiteral("Song %1").arg(n)));
        serveCollection(uris, "spotify:track:");
    }
    void serveCollection(const QList<QString>& uris, const QString&) {
        server.routeTo("POST", collectionPath, [uris](const RecordedRequest& request) {
            const qsizetype from = sentToken(request).toLongLong();
            QList<wire::CollectionItem> items;
            for (const QString& uri : uris.mid(from, 40))
                items.append(wire::CollectionItem(uri));
            const bool more = from + 40 < uris.size();
            return FakeHttpReply::answer(
                200, wire::collectionReply(items, more ? std::optional(QString::number(from + 40))
                                                       : std::nullopt));
        });
    }
    QStringList titlesOnShow() const {
        QStringList titles;
        for (const Album& album : model->albums())
            titles.append(album.title);
        return titles;
    }
};

} // namespace

TEST(SpotifyPopup, TheSavedAlbumsArePagedIntoTheCoverFlow) {
    PopupOverSpotify rig;
    rig.settings.setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    rig.serveSavedAlbums(45);
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle(
        [&] { return !rig.model->loader()->isLoading() && !rig.model->loader()->isRefreshing(); }));
    EXPECT_EQ(rig.model->loader()->loadError(), std::nullopt);
    ASSERT_EQ(rig.model->albums().size(), 45);
    EXPECT_EQ(rig.titlesOnShow().mid(0, 3), QStringList({"Album 1", "Album 2", "Album 3"}));
    EXPECT_EQ(rig.titlesOnShow().constLast(), "Album 45");
    EXPECT_EQ(rig.snapshots.load(MusicServiceKind::spotify)->albums.size(), 45);
}

TEST(SpotifyPopup, LikedSongsLoadAPageAndMoreNearTheEnd) {
    PopupOverSpotify rig;
    rig.settings.setShowOnOpen(ShowOnOpenSource::likedSongs);
    rig.serveLikedTracks(50);
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle(
        [&] { return !rig.model->loader()->isLoading() && !rig.model->loader()->isRefreshing(); }));
    ASSERT_EQ(rig.model->albums().size(), 40);
    EXPECT_TRUE(rig.model->loader()->hasMore());
    const Album first = rig.model->albums().constFirst();
    EXPECT_EQ(first.title, "Song 1");
    EXPECT_EQ(first.trackID, first.id);

    rig.model->motion()->select(38);
    rig.model->loader()->loadMoreIfNeeded();
    ASSERT_TRUE(rig.settle([&] { return !rig.model->loader()->isPaging(); }));
    EXPECT_EQ(rig.model->albums().size(), 50);
    EXPECT_FALSE(rig.model->loader()->hasMore());
    EXPECT_EQ(rig.titlesOnShow().constLast(), "Song 50");
}

TEST(SpotifyPopup, ConfirmingAnAlbumPlaysItOnTheComputersDevice) {
    PopupOverSpotify rig;
    rig.settings.setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    rig.serveSavedAlbums(3);
    rig.server.route("POST", "/connect-state/v1/connect/transfer/from/mac1/to/mac1",
                     FakeHttpReply::answer(200));
    rig.server.route("POST", "/connect-state/v1/player/command/from/mac1/to/mac1",
                     FakeHttpReply::answer(200));
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle(
        [&] { return !rig.model->loader()->isLoading() && !rig.model->loader()->isRefreshing(); }));
    const Album centre = *rig.model->currentAlbum();
    rig.model->playback()->confirm();
    rig.scheduler.advance(160ms);
    ASSERT_TRUE(rig.settle([&] { return !rig.model->playback()->playInFlight(); }));
    EXPECT_EQ(rig.panel.calls, QStringList{"fadeOut"});
    const QList<RecordedRequest> commands =
        rig.requestsTo("/connect-state/v1/player/command/from/mac1/to/mac1");
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(commands[0].body)["command"]["context"]["uri"].toString(),
              "spotify:album:" + centre.id);
}
