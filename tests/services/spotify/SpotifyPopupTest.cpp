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
#include "services/spotify/SpotifyMetadata.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// The fake's collection endpoint, which serveCollection() answers and holdCollectionPageAt()
// parks.
const QByteArray collectionPath = "/collection/v2/paging";

// Reads the page token the service sent from string field 3 of the request's protobuf body. An
// absent token gives an empty string, whose toLongLong() is 0, so the first request starts at the
// top.
QString sentToken(const RecordedRequest& request) {
    return ProtobufMessage::parse(request.body).stringField(3).value_or(QString());
}

// The Spotify service with the track-cache pruning it is asked for on record (its own pruning
// does nothing).
class PruneRecordingService final : public MusicService {
public:
    // `pruned` is held by reference and must outlive this object.
    PruneRecordingService(std::unique_ptr<MusicService> inner, QList<QSet<QString>>& pruned)
        : m_inner(std::move(inner)), m_pruned(pruned) {}

    // Every member except pruneTrackCache forwards unchanged to the wrapped service, so the popup
    // sees the real behaviour.
    QCoro::Task<> ensureAuthorized() override { return m_inner->ensureAuthorized(); }
    QCoro::Task<AlbumPage> loadAlbums(ShowOnOpenSource source, std::optional<QString> playlistID,
                                      qint64 offset, qint64 limit) override {
        return m_inner->loadAlbums(source, std::move(playlistID), offset, limit);
    }
    QCoro::Task<QList<UserPlaylist>> loadPlaylists() override { return m_inner->loadPlaylists(); }
    QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID() override {
        return m_inner->fetchNowPlayingAlbumID();
    }
    QCoro::Task<std::optional<QString>> fetchCurrentTrackID() override {
        return m_inner->fetchCurrentTrackID();
    }
    QCoro::Task<QList<AlbumTrack>> loadTracks(Album album) override {
        return m_inner->loadTracks(std::move(album));
    }
    QCoro::Task<QList<AlbumTrack>> forceLoadTracks(Album album, bool force) override {
        return m_inner->forceLoadTracks(std::move(album), force);
    }
    QCoro::Task<> playAlbum(Album album) override { return m_inner->playAlbum(std::move(album)); }
    QCoro::Task<> playTrack(Album album, AlbumTrack track) override {
        return m_inner->playTrack(std::move(album), std::move(track));
    }
    QCoro::Task<bool> checkAlbumPlaying(Album album) override {
        return m_inner->checkAlbumPlaying(std::move(album));
    }
    QCoro::Task<> prewarm() override { return m_inner->prewarm(); }
    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size) override {
        return m_inner->loadArtwork(std::move(album), size);
    }
    QCoro::Task<QHash<QString, QUrl>> loadCanvasURLs(Album album, QStringList trackIDs) override {
        return m_inner->loadCanvasURLs(std::move(album), std::move(trackIDs));
    }
    void clearCaches() override { m_inner->clearCaches(); }
    QCoro::Task<bool> checkLibraryUnchanged() override { return m_inner->checkLibraryUnchanged(); }
    // The set is copied into the record before it is moved on, while it still holds its contents.
    void pruneTrackCache(QSet<QString> keeping) override {
        m_pruned.append(keeping);
        m_inner->pruneTrackCache(std::move(keeping));
    }
    void cancelRequests() override { m_inner->cancelRequests(); }

private:
    std::unique_ptr<MusicService> m_inner;
    QList<QSet<QString>>& m_pruned;
};

// Builds the popup's view model over the real service and the rig's fake server, with the service
// wrapped to record pruning. Members are declared in dependency order, so construction, and
// destruction in reverse, keep each object's references valid.
struct PopupOverSpotify : SpotifyServiceRig {
    QStringList collection;      // the URIs the fake's collection holds, in order
    QList<QSet<QString>> pruned; // what the track cache was asked to keep, call by call
    QTemporaryDir folder;
    // Both app folders live inside the temporary directory, so each test starts without saved
    // snapshots or artwork.
    AppPaths paths{folder.filePath(QStringLiteral("Pendrel")),
                   folder.filePath(QStringLiteral("config"))};
    // The registry asks the settings for the current kind on each call, so the kind set in the
    // constructor applies.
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
        // Each service the registry makes is a fresh real service, wrapped to record into
        // `pruned`.
        services.registerFactory(MusicServiceKind::spotify, [this] {
            return std::make_unique<PruneRecordingService>(makeService(), pruned);
        });
        // The desktop app counts as running and the stored Connect device is mac1, which the
        // transfer and command paths of the playback test use.
        desktop.running = true;
        defaults.setValue(SpotifyInternalService::connectDeviceKey, QStringLiteral("mac1"));
    }
    // Advances a minute of virtual time so that scheduled work runs while every member is still
    // alive. Only then is the model dropped, before anything it refers to.
    ~PopupOverSpotify() {
        scheduler.advance(1min);
        model.reset();
    }

    // Must be called before any use of `model`; calling it again replaces the model.
    PopupViewModel& create() {
        model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache, panel,
                                                 sounds, network, scheduler);
        return *model;
    }

    // Runs the event loop and the due work until `done` holds (requests go over real sockets).
    bool settle(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                // Running the work due at 0ms on each poll lets timers set for now fire while the
                // sockets make progress. The result is false if `done` never holds within
                // socketWait.
                scheduler.advance(0ms);
                return done();
            },
            socketWait);
    }

    // The saved albums "Album <n>", n from 1, served in pages of 40 by token.
    void serveSavedAlbums(int count) {
        // addAlbum gets n as its byte argument and returns the ID that goes into the URI, so
        // `collection` keeps the order of n.
        for (int n = 1; n <= count; ++n)
            collection.append("spotify:album:" +
                              addAlbum(quint8(n), QStringLiteral("Album %1").arg(n)));
        serveCollection();
    }
    void serveLikedTracks(int count) {
        // Every liked track is placed on album 200, which must exist before addTrack refers to it.
        addAlbum(200, "Liked record");
        for (int n = 1; n <= count; ++n)
            collection.append("spotify:track:" +
                              addTrack(quint8(n), 200, QStringLiteral("Song %1").arg(n)));
        serveCollection();
    }
    // Serves `collection` as it is when each request comes; the token names where a page starts.
    void serveCollection() {
        server.routeTo("POST", collectionPath, [this](const RecordedRequest& request) {
            // Example with 45 entries: token "40" gives from 40, mid() returns entries 40 to 44,
            // and 80 is not below 45. So no next token is sent and the list ends.
            const qsizetype from = sentToken(request).toLongLong();
            QList<wire::CollectionItem> items;
            for (const QString& uri : collection.mid(from, 40))
                items.append(wire::CollectionItem(uri));
            const bool more = from + 40 < collection.size();
            return FakeHttpReply::answer(
                200, wire::collectionReply(items, more ? std::optional(QString::number(from + 40))
                                                       : std::nullopt));
        });
    }
    // Parks the first collection request that sends `token`, until releaseHeld().
    void holdCollectionPageAt(const QString& token) {
        // The flag is shared by every copy of the predicate, so after the first match every later
        // request goes through.
        server.hold(
            [token, parked = std::make_shared<bool>(false)](const RecordedRequest& request) {
                if (*parked || request.path() != collectionPath || sentToken(request) != token)
                    return false;
                *parked = true;
                return true;
            });
    }
    // Moves the centre to the last card and waits for the further page that asks for, if any.
    void pageOn() {
        // Selecting the last card puts the centre at the end, which is what loadMoreIfNeeded looks
        // at. ASSERT_TRUE here only leaves pageOn, so callers check the count themselves.
        model->motion()->select(model->albums().size() - 1);
        model->loader()->loadMoreIfNeeded();
        ASSERT_TRUE(settle([&] { return !model->loader()->isPaging(); }));
    }
    // Both the first load and the background refresh must be over.
    bool refreshed() const {
        return !model->loader()->isLoading() && !model->loader()->isRefreshing();
    }
    QStringList titlesOnShow() const { return titlesOf(model->albums()); }
    static QStringList titlesOf(const QList<Album>& albums) {
        QStringList titles;
        for (const Album& album : albums)
            titles.append(album.title);
        return titles;
    }
};

} // namespace

TEST(SpotifyPopup, TheSavedAlbumsArePagedIntoTheCoverFlow) {
    PopupOverSpotify rig;
    rig.settings.setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    // 45 entries make one full page of 40 and one page of 5.
    rig.serveSavedAlbums(45);
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle(
        [&] { return !rig.model->loader()->isLoading() && !rig.model->loader()->isRefreshing(); }));
    EXPECT_EQ(rig.model->loader()->loadError(), std::nullopt);
    // All 45 are shown and saved to the snapshot, whereas liked songs stop after their first page
    // until paging.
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
    // Only the first page, 40 of the 50 tracks, is shown at first.
    ASSERT_EQ(rig.model->albums().size(), 40);
    EXPECT_TRUE(rig.model->loader()->hasMore());
    const Album first = rig.model->albums().constFirst();
    EXPECT_EQ(first.title, "Song 1");
    // A liked song is shown as its own card, whose ID is the track's.
    EXPECT_EQ(first.trackID, first.id);

    // Card 38 is near the end of the 40, so loadMoreIfNeeded asks for the page at token 40, which
    // holds the remaining 10.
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
    // The transfer and command routes both run from mac1 to mac1, the device stored in the
    // fixture.
    rig.server.route("POST", "/connect-state/v1/connect/transfer/from/mac1/to/mac1",
                     FakeHttpReply::answer(200));
    rig.server.route("POST", "/connect-state/v1/player/command/from/mac1/to/mac1",
                     FakeHttpReply::answer(200));
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle(
        [&] { return !rig.model->loader()->isLoading() && !rig.model->loader()->isRefreshing(); }));
    const Album centre = *rig.model->currentAlbum();
    rig.model->playback()->confirm();
    // Virtual time moves on so that work the confirm scheduled can come due before the wait.
    rig.scheduler.advance(160ms);
    ASSERT_TRUE(rig.settle([&] { return !rig.model->playback()->playInFlight(); }));
    // The panel was asked to fade out and nothing else.
    EXPECT_EQ(rig.panel.calls, QStringList{"fadeOut"});
    const QList<RecordedRequest> commands =
        rig.requestsTo("/connect-state/v1/player/command/from/mac1/to/mac1");
    ASSERT_EQ(commands.size(), 1);
    // The play command's context URI names the album that was at the centre.
    EXPECT_EQ(QJsonDocument::fromJson(commands[0].body)["command"]["context"]["uri"].toString(),
              "spotify:album:" + centre.id);
}

// More saved albums than one of the service's pages holds (50): the complete reload says more
// follow, and paging, which ran to the end, decides.
TEST(SpotifyPopup, ASavedAlbumRemovedAtTheServerLeavesTheListAndTheSnapshotAtTheNextShow) {
    PopupOverSpotify rig;
    rig.settings.setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    rig.serveSavedAlbums(80);
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle([&] { return rig.refreshed(); }));
    ASSERT_EQ(rig.model->albums().size(), 80);
    const QStringList everyTitle = rig.titlesOnShow();
    // Index 29 holds "Album 30", since titles count from 1.
    const Album removed = rig.model->albums().at(29);
    ASSERT_EQ(removed.title, "Album 30");

    // The album is removed only at the fake; the popup still shows it until it refreshes.
    rig.collection.removeAll("spotify:album:" + removed.id);
    // Cleared so that only the prune of the coming refresh is counted.
    rig.pruned.clear();
    rig.model->prepareForShow();
    // A second show with a list already loaded refreshes in the background rather than loading
    // anew.
    ASSERT_TRUE(rig.model->loader()->isRefreshing());
    ASSERT_TRUE(rig.settle([&] { return rig.refreshed(); }));

    QStringList expected = everyTitle;
    expected.removeAll("Album 30");
    EXPECT_EQ(rig.titlesOnShow(), expected);
    EXPECT_EQ(PopupOverSpotify::titlesOf(rig.snapshots.load(MusicServiceKind::spotify)->albums),
              expected);
    // The track cache is pruned once, keeping exactly the IDs still listed.
    ASSERT_EQ(rig.pruned.size(), 1);
    const QStringList listed = idsOf(rig.model->albums());
    EXPECT_EQ(rig.pruned.constFirst(), QSet<QString>(listed.cbegin(), listed.cend()));
}

// Escape and a new summon while the page at offset 80 is on its way: the new show's first page
// starts the service's paging anew before that page comes back.
TEST(SpotifyPopup, LikedSongsReopenedWhileAFurtherPageLoadsPageOnWithoutAGap) {
    PopupOverSpotify rig;
    rig.settings.setShowOnOpen(ShowOnOpenSource::likedSongs);
    // 200 tracks make five pages of 40.
    rig.serveLikedTracks(200);
    rig.create().prepareForShow();
    ASSERT_TRUE(rig.settle([&] { return rig.refreshed() && rig.model->albums().size() == 40; }));
    rig.pageOn();
    ASSERT_EQ(rig.model->albums().size(), 80);

    // The page at token 80 is parked (tokens run 0, 40, 80), so it is still on its way at the
    // reopen.
    rig.holdCollectionPageAt(QStringLiteral("80"));
    rig.model->motion()->select(79);
    rig.model->loader()->loadMoreIfNeeded();
    ASSERT_TRUE(rig.settle([&] { return rig.server.heldCount() == 1; }));

    // Counted before the reopen, so a higher count shows that the new show's first page has
    // reached its track lookups.
    const int trackLookups = rig.metadataRequests(trackMetadataKind);
    rig.model->prepareForShow();
    // The first page has been merged into the service's new paging state once its tracks are
    // asked for.
    ASSERT_TRUE(rig.settle([&] { return rig.metadataRequests(trackMetadataKind) > trackLookups; }));
    // The parked page now answers for a paging state that has since been restarted.
    rig.server.releaseHeld();
    ASSERT_TRUE(rig.settle([&] { return !rig.model->loader()->isPaging(); }));
    // Pages on to the end. Five pages hold all 200 tracks, so the bound of 10 only stops a loader
    // that never clears hasMore.
    for (int pages = 0; rig.model->loader()->hasMore() && pages < 10; ++pages)
        rig.pageOn();

    QStringList expected;
    for (int n = 1; n <= 200; ++n)
        expected.append(QStringLiteral("Song %1").arg(n));
    // Every song appears once and in order: no page was skipped or repeated across the reopen.
    EXPECT_EQ(rig.titlesOnShow(), expected);
    EXPECT_FALSE(rig.model->loader()->hasMore());
    EXPECT_EQ(PopupOverSpotify::titlesOf(rig.snapshots.load(MusicServiceKind::spotify)->albums),
              expected);
}
