/*
 * Tests how the Spotify service turns the paged protobuf replies of the collection endpoint into
 * album pages. SpotifyServiceRig supplies a fake server, records requests and serves metadata for
 * albums and tracks registered with addAlbum and addTrack. The helpers here route the collection
 * path to replies chosen by the continuation token, which the request carries in string field 3.
 * The tests cover the exact request, paging by token, and offsets answered from entries already
 * fetched. They also cover how paging ends, removed items, nested album URIs, the 200-page cap,
 * liked tracks turned into single-track albums, the order of entries, and pages in flight when
 * paging starts anew.
 */
#include "SpotifyServiceRig.h"
#include "model/AlbumMetadataCache.h"
#include "model/MusicServiceRegistry.h"
#include "platform/AppPaths.h"
#include "services/spotify/SpotifyCollection.h"
#include "shell/LaunchWarmUp.h"

#include <QTemporaryDir>

namespace {

const QByteArray collectionPath = "/collection/v2/paging";

QString albumURI(const QString& id) {
    return QStringLiteral("spotify:album:") + id;
}

// The continuation token a collection request sent.
QString sentToken(const RecordedRequest& request) {
    // A request without field 3 reads as "?". That names no page in serveCollection's map, and
    // because QString::toInt returns 0 for it, it counts as offset 0 in serveInPagesOfForty.
    return ProtobufMessage::parse(request.body).stringField(3).value_or(QStringLiteral("?"));
}

// A collection service whose replies depend on the token sent: token -> reply.
void serveCollection(SpotifyServiceRig& rig, QHash<QString, QByteArray> pages) {
    // pages is captured by value. A token with no entry gets a 200 reply with an empty body.
    rig.server.routeTo("POST", collectionPath, [pages](const RecordedRequest& request) {
        return FakeHttpReply::answer(200, pages.value(sentToken(request)));
    });
}

// A collection service that gives `entries` 40 a page; the token names where a page starts.
void serveInPagesOfForty(SpotifyServiceRig& rig, const QList<wire::CollectionItem>& entries) {
    rig.server.routeTo("POST", collectionPath, [entries](const RecordedRequest& request) {
        // The token is the index of the first entry on the page. For example, with 105 entries the
        // token "80" gives entries 80 to 104 and no next token, which ends the collection.
        const int start = sentToken(request).toInt();
        const int end = std::min<int>(start + 40, entries.size());
        return FakeHttpReply::answer(
            200, wire::collectionReply(entries.mid(start, end - start),
                                       end < entries.size() ? std::optional(QString::number(end))
                                                            : std::nullopt));
    });
}

} // namespace

// Saved albums --------------------------------------------------------------------------------

TEST(SpotifyLibrary, TheCollectionRequestIsPinnedToItsBytesAndTypes) {
    SpotifyServiceRig rig;
    // An empty collection, keyed by the empty token that a first request sends.
    serveCollection(rig, {{QString(), wire::collectionReply({}, std::nullopt)}});
    const AlbumPage page =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
    EXPECT_TRUE(page.albums.isEmpty());
    EXPECT_FALSE(page.hasMore);
    const RecordedRequest request = rig.requestsTo(collectionPath).value(0);
    EXPECT_EQ(request.method, "POST");
    // The body is pinned byte for byte. The explicit length of 23 is needed because the bytes
    // include a zero, and the plain C-string constructor would stop at it.
    EXPECT_EQ(request.body, QByteArray("\x0a\x05"
                                       "alice"
                                       "\x12\x0a"
                                       "collection"
                                       "\x1a\x00\x20\x28",
                                       23));
    EXPECT_EQ(request.header("Content-Type"), "application/vnd.collection-v2.spotify.proto");
    EXPECT_EQ(request.header("Accept"), "application/vnd.collection-v2.spotify.proto");
}

TEST(SpotifyLibrary, SavedAlbumsPageByContinuationTokenAndAnswerOffsetsFromWhatIsKnown) {
    SpotifyServiceRig rig;
    // The first reply holds A, B and C with token "t1", and the reply to "t1" repeats C before D.
    const QString a = rig.addAlbum(1, "A"), b = rig.addAlbum(2, "B"), c = rig.addAlbum(3, "C"),
                  d = rig.addAlbum(4, "D");
    serveCollection(
        rig, {{QString(), wire::collectionReply({{albumURI(a)}, {albumURI(b)}, {albumURI(c)}},
                                                QStringLiteral("t1"))},
              {QStringLiteral("t1"),
               wire::collectionReply({{albumURI(c)}, {albumURI(d)}}, std::nullopt)}});

    const AlbumPage first =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 2));
    EXPECT_EQ(idsOf(first.albums), QStringList({a, b}));
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.albums[0].title, "A");
    EXPECT_EQ(first.albums[0].service, MusicServiceKind::spotify);
    EXPECT_EQ(rig.requestsTo(collectionPath).size(), 1);

    const AlbumPage second =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 2, 2));
    EXPECT_EQ(idsOf(second.albums), QStringList({c, d}));
    EXPECT_FALSE(second.hasMore);
    ASSERT_EQ(rig.requestsTo(collectionPath).size(), 2);
    EXPECT_EQ(sentToken(rig.requestsTo(collectionPath)[1]), "t1");

    // Within what is known: no request. A new first page starts over with an empty token.
    rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 1, 2));
    EXPECT_EQ(rig.requestsTo(collectionPath).size(), 2);
    rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 2));
    ASSERT_EQ(rig.requestsTo(collectionPath).size(), 3);
    EXPECT_EQ(sentToken(rig.requestsTo(collectionPath)[2]), "");
    // Albums come from the cache after their first fetch.
    EXPECT_EQ(rig.metadataRequests(albumMetadataKind), 2);
}

// Each case changes only the reply to "t1"; the first reply always holds A with token "t1". Paging
// stops when the token comes back unchanged with nothing new, or when it is missing or empty. A
// new token keeps paging going even when the page adds nothing.
TEST(SpotifyLibrary, CollectionPagesEndByTheirTokensAndTheirNews) {
    struct Case {
        const char* name;
        QList<wire::CollectionItem> second; // the reply to the token "t1"
        std::optional<QString> secondToken;
        int requests;
        bool hasMore;
    };
    SpotifyServiceRig ids;
    const QString a = ids.addAlbum(1, "A"), b = ids.addAlbum(2, "B");
    const Case cases[] = {
        {"same token and nothing new: done", {{albumURI(a)}}, QStringLiteral("t1"), 2, false},
        {"no token: done", {{albumURI(b)}}, std::nullopt, 2, false},
        {"empty token: done", {{albumURI(b)}}, QString(), 2, false},
        {"nothing new, other token: paging goes on to the end",
         {{albumURI(a)}},
         QStringLiteral("t2"),
         3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyServiceRig rig;
        // Shares the metadata registered on the ids rig, so A and B resolve in every fresh rig.
        rig.metadata = ids.metadata;
        serveCollection(rig,
                        {{QString(), wire::collectionReply({{albumURI(a)}}, "t1")},
                         {QStringLiteral("t1"), wire::collectionReply(c.second, c.secondToken)},
                         {QStringLiteral("t2"), wire::collectionReply({}, std::nullopt)}});
        const AlbumPage page =
            rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 10));
        EXPECT_EQ(rig.requestsTo(collectionPath).size(), c.requests);
        EXPECT_EQ(page.hasMore, c.hasMore);
    }
}

TEST(SpotifyLibrary, RemovedItemsAreSkippedAndNestedAlbumURIsCountOnlyWhenNoItemNamesAnAlbum) {
    struct Case {
        const char* name;
        QByteArray reply;
        QStringList expected; // album IDs
    };
    SpotifyServiceRig ids;
    const QString a = ids.addAlbum(1, "A"), b = ids.addAlbum(2, "B"), c = ids.addAlbum(3, "C");
    const QString track = QStringLiteral("spotify:track:x");
    // In these cases a nonzero second value marks an item as removed, and 0 does not. Track items
    // are passed over. The nested search is used only when no item names an album: in the second
    // case it finds nothing, even though removed album URIs are present.
    const Case cases[] = {
        {"removed skipped, 0 taken, tracks passed over",
         wire::collectionReply({{albumURI(a), 1}, {albumURI(b), 0}, {track}, {albumURI(c)}},
                               std::nullopt),
         {b, c}},
        {"every album removed: none, not even found by the search",
         wire::collectionReply({{albumURI(a), 1}, {track}, {albumURI(b), 2}, {albumURI(c), 1}},
                               std::nullopt),
         {}},
        {"no item names an album: the nested ones",
         wire::bytes(7, wire::bytes(1, wire::text(4, albumURI(c)) + wire::text(5, albumURI(a)))),
         {c, a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyServiceRig rig;
        rig.metadata = ids.metadata;
        serveCollection(rig, {{QString(), c.reply}});
        EXPECT_EQ(idsOf(rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed,
                                                        std::nullopt, 0, 10))
                            .albums),
                  c.expected);
    }
}

TEST(SpotifyLibrary, TheSearchForNestedAlbumURIsStopsSixtyFourLevelsDown) {
    // Wraps one text field in depth - 1 extra message layers. At depth 64 the URI sits 64 levels
    // down, counting the outer message, and is found; at 65 and 5000 nothing is returned.
    const auto nestedAt = [](int depth) {
        QByteArray message = wire::text(1, QStringLiteral("spotify:album:deep"));
        for (int level = 1; level < depth; ++level)
            message = wire::bytes(1, message);
        return ProtobufMessage::parse(message);
    };
    EXPECT_EQ(scanAlbumURIs(nestedAt(64)), QStringList({"spotify:album:deep"}));
    EXPECT_TRUE(scanAlbumURIs(nestedAt(65)).isEmpty());
    EXPECT_TRUE(scanAlbumURIs(nestedAt(5000)).isEmpty());
}

TEST(SpotifyLibrary, ACallStopsAfterTwoHundredPages) {
    struct Case {
        ShowOnOpenSource source;
        QString otherKind; // what every page holds: never an item of the source's kind
    };
    for (const Case& c :
         {Case{ShowOnOpenSource::likedSongs, QStringLiteral("spotify:album:x")},
          Case{ShowOnOpenSource::recentlyPlayed, QStringLiteral("spotify:track:x")}}) {
        SCOPED_TRACE(c.otherKind.toStdString());
        SpotifyServiceRig rig;
        // Every reply names a new token.
        rig.server.routeTo("POST", collectionPath, [c](const RecordedRequest& request) {
            return FakeHttpReply::answer(
                200,
                wire::collectionReply({{c.otherKind}}, sentToken(request) + QStringLiteral("n")));
        });
        const AlbumPage page = rig.run(rig.service->loadAlbums(c.source, std::nullopt, 0, 40));
        EXPECT_EQ(rig.requestsTo(collectionPath).size(), 200);
        EXPECT_TRUE(page.albums.isEmpty());
        // Nothing of the source's kind was found, and the collection was not exhausted, so hasMore
        // stays true.
        EXPECT_TRUE(page.hasMore);
    }
}

TEST(SpotifyLibrary, SavedAlbumsBehindLikedTracksArePagedToAndTheCollectionsEndEndsThem) {
    struct Case {
        const char* name;
        int likedTracks; // the newest entries
        int savedAlbums; // after them
        int firstPageAlbums;
        bool firstPageHasMore;
        int requests;
    };
    // With pages of 40, the first case has 105 entries: albums 1 to 40 end at entry 99, on the
    // third page, and the 45 known albums leave more. The second case has 65 entries on 2 pages.
    // The third has 60 entries on 2 pages.
    const Case cases[] = {
        {"60 liked tracks, then 45 albums", 60, 45, 40, true, 3},
        {"60 liked tracks, then 5 albums", 60, 5, 5, false, 2},
        {"60 liked tracks and no album", 60, 0, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyServiceRig rig;
        QList<wire::CollectionItem> entries;
        for (int i = 0; i < c.likedTracks; ++i)
            entries.append(wire::CollectionItem(QStringLiteral("spotify:track:liked%1").arg(i)));
        for (int i = 1; i <= c.savedAlbums; ++i)
            entries.append(wire::CollectionItem(
                albumURI(rig.addAlbum(quint8(i), QStringLiteral("Album %1").arg(i)))));
        serveInPagesOfForty(rig, entries);

        const AlbumPage first =
            rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
        EXPECT_EQ(first.albums.size(), c.firstPageAlbums);
        EXPECT_EQ(first.albums.value(0).title, QString(c.savedAlbums > 0 ? "Album 1" : ""));
        EXPECT_EQ(first.hasMore, c.firstPageHasMore);
        EXPECT_EQ(rig.requestsTo(collectionPath).size(), c.requests);
        if (!first.hasMore)
            continue;
        // The rest comes from albums already fetched: the request count stays the same, because
        // the third page already ended the collection.
        const AlbumPage rest = rig.run(rig.service->loadAlbums(
            ShowOnOpenSource::recentlyPlayed, std::nullopt, first.albums.size(), 40));
        EXPECT_EQ(first.albums.size() + rest.albums.size(), c.savedAlbums);
        EXPECT_FALSE(rest.hasMore);
        EXPECT_EQ(rig.requestsTo(collectionPath).size(), c.requests);
    }
}

TEST(SpotifyLibrary, APageThatFillsItsLimitHasMoreWhileTheCollectionGoesOn) {
    for (const ShowOnOpenSource source :
         {ShowOnOpenSource::recentlyPlayed, ShowOnOpenSource::likedSongs}) {
        SCOPED_TRACE(rawValue(source).toStdString());
        SpotifyServiceRig rig;
        QList<wire::CollectionItem> entries;
        for (int i = 1; i <= 80; ++i) {
            // addTrack(i, i, ...) ties track i to album i, so either source can resolve all 80
            // entries.
            const QString album = rig.addAlbum(quint8(i), QStringLiteral("Album"));
            const QString track = rig.addTrack(quint8(i), quint8(i), QStringLiteral("Song"));
            entries.append(wire::CollectionItem(source == ShowOnOpenSource::likedSongs
                                                    ? "spotify:track:" + track
                                                    : albumURI(album)));
        }
        serveInPagesOfForty(rig, entries);

        // The first page of the collection holds exactly the 40 asked for.
        const AlbumPage first = rig.run(rig.service->loadAlbums(source, std::nullopt, 0, 40));
        EXPECT_EQ(first.albums.size(), 40);
        EXPECT_TRUE(first.hasMore);
        EXPECT_EQ(rig.requestsTo(collectionPath).size(), 1);

        // The second request gets entries 40 to 79 with no token, which ends the collection.
        const AlbumPage last = rig.run(rig.service->loadAlbums(source, std::nullopt, 40, 40));
        EXPECT_EQ(last.albums.size(), 40);
        EXPECT_FALSE(last.hasMore);
        EXPECT_EQ(rig.requestsTo(collectionPath).size(), 2);
    }
}

TEST(SpotifyLibrary, ARefusedCollectionRequestNamesTheUsernameSent) {
    SpotifyServiceRig rig;
    rig.server.route("POST", collectionPath, FakeHttpReply::answer(500));
    const MusicServiceError error = musicServiceErrorOf([&] {
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
    });
    EXPECT_EQ(error.kind(), MusicServiceError::Kind::sourceUnavailable);
    // The error message names the path and the username that was sent, so a refusal can be traced
    // to the account used.
    EXPECT_EQ(error.message(), "Spotify didn't accept that request (500) at "
                               "/collection/v2/paging. (username sent: alice)");
}

TEST(SpotifyLibrary, LimitsAreClampedAndTheTargetIsNot) {
    SpotifyServiceRig rig;
    QList<wire::CollectionItem> items;
    // 120 albums, served as two replies of 60 followed by an empty third reply.
    for (int i = 1; i <= 120; ++i)
        items.append(wire::CollectionItem(
            albumURI(rig.addAlbum(quint8(i), QStringLiteral("Album %1").arg(i)))));
    serveCollection(rig, {{QString(), wire::collectionReply(items.mid(0, 60), "t1")},
                          {QStringLiteral("t1"), wire::collectionReply(items.mid(60), "t2")},
                          {QStringLiteral("t2"), wire::collectionReply({}, std::nullopt)}});
    const AlbumPage none =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 0));
    // A limit of 0 still yields one album, so the smallest limit used is 1.
    EXPECT_EQ(none.albums.size(), 1);
    const AlbumPage many =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 10, 100));
    // A limit of 100 yields 50 albums starting at offset 10, which is "Album 11". The target of 10
    // + 100 = 110 entries is not reduced, so the "t1" page is fetched. Once 120 entries are known,
    // "t2" is never asked for.
    EXPECT_EQ(many.albums.size(), 50);
    EXPECT_EQ(many.albums.constFirst().title, "Album 11");
    EXPECT_EQ(rig.requestsTo(collectionPath).size(), 2); // 110 needed, 120 known
}

// Liked songs
// --------------------------------------------------------------------------------------

TEST(SpotifyLibrary, LikedTracksBecomeSingleTrackAlbumsWithTheirAlbumsCover) {
    SpotifyServiceRig rig;
    // Album 9 gets one cover image, 640 wide, whose ID appears in the expected artwork path below.
    const QString album = rig.addAlbum(9, "Record", {}, {{QByteArray("\xab\x01", 2), 640}});
    const QString one = rig.addTrack(1, 9, "One"), two = rig.addTrack(2, 9, "Two");
    serveCollection(rig, {{QString(), wire::collectionReply({{albumURI(album)},
                                                             {"spotify:track:" + one},
                                                             {"spotify:track:" + two}},
                                                            std::nullopt)}});
    const AlbumPage page =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, 0, 40));
    ASSERT_EQ(page.albums.size(), 2);
    const Album expected{.id = one,
                         .title = "One",
                         .artist = "Singer",
                         .artworkURL = rig.server.url("/image/ab01"),
                         .groupingKey = album,
                         .service = MusicServiceKind::spotify,
                         .trackID = one,
                         .artworkImages = std::nullopt};
    EXPECT_EQ(page.albums[0], expected);
    EXPECT_EQ(page.albums[1].groupingKey, album);
    EXPECT_EQ(page.albums[1].artworkURL, expected.artworkURL);
    // Both tracks are on album 9, so its metadata is fetched once for both.
    EXPECT_EQ(rig.metadataRequests(albumMetadataKind), 1);
    EXPECT_FALSE(page.hasMore);
}

TEST(SpotifyLibrary, PagesKeepTheCollectionsOrderWhateverOrderTheMetadataComesIn) {
    SpotifyServiceRig rig;
    // The rig answers metadata in reverse order. Pages must still follow the collection's order:
    // for each source, the items of its kind are taken as they appear.
    rig.metadataReversed = true;
    const QString a = rig.addAlbum(1, "A"), b = rig.addAlbum(2, "B"), c = rig.addAlbum(3, "C");
    const QString one = rig.addTrack(1, 1, "One"), two = rig.addTrack(2, 2, "Two"),
                  three = rig.addTrack(3, 3, "Three");
    serveCollection(rig, {{QString(), wire::collectionReply({{albumURI(b)},
                                                             {"spotify:track:" + two},
                                                             {albumURI(c)},
                                                             {"spotify:track:" + three},
                                                             {albumURI(a)},
                                                             {"spotify:track:" + one}},
                                                            std::nullopt)}});
    const struct {
        ShowOnOpenSource source;
        QStringList ids;
    } cases[] = {
        {ShowOnOpenSource::recentlyPlayed, {b, c, a}},
        {ShowOnOpenSource::likedSongs, {two, three, one}},
    };
    for (const auto& page : cases)
        EXPECT_EQ(idsOf(rig.run(rig.service->loadAlbums(page.source, std::nullopt, 0, 40)).albums),
                  page.ids)
            << rawValue(page.source).toStdString();
}

TEST(SpotifyLibrary, LikedTracksGoOnWhileTheReplyHasATokenEvenWithoutTracks) {
    SpotifyServiceRig rig;
    const QString one = rig.addTrack(1, 9, "One");
    rig.addAlbum(9, "Record");
    // The first reply holds only an album URI, but its token "t1" keeps liked-songs paging going
    // until the track is found.
    serveCollection(rig, {{QString(), wire::collectionReply({{albumURI("x")}}, "t1")},
                          {QStringLiteral("t1"),
                           wire::collectionReply({{"spotify:track:" + one}}, std::nullopt)}});
    const AlbumPage page =
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, 0, 40));
    EXPECT_EQ(idsOf(page.albums), QStringList({one}));
    EXPECT_EQ(rig.requestsTo(collectionPath).size(), 2);
}

// Paging started anew -------------------------------------------------------------------------

// Whatever starts a source's paging anew while a further page is on its way (a show's first page,
// the launch warm-up's, the library's complete reload, clearing the caches): that page is not
// merged into the new state. The call that asked for it goes on from the new state, and paging on
// yields the whole collection in order, without a gap or a repeat.
TEST(SpotifyLibrary, APageAskedForBeforeThePagingStartedAnewIsNotMergedIntoTheNewState) {
    // Builds the service through a MusicServiceRegistry, with a snapshot cache in a temporary
    // folder. This way LaunchWarmUp and the test share one service instance.
    struct Library : SpotifyServiceRig {
        QTemporaryDir folder;
        AppPaths paths{folder.filePath(QStringLiteral("Pendrel")),
                       folder.filePath(QStringLiteral("config"))};
        AlbumMetadataCache snapshots{paths};
        // The registry picks the service from the settings, which the constructor sets to Spotify
        // before the factory is registered.
        MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};

        Library() {
            settings.setMusicServiceKind(MusicServiceKind::spotify);
            services.registerFactory(MusicServiceKind::spotify, [this] { return makeService(); });
        }
        MusicService& spotify() { return services.service(MusicServiceKind::spotify); }
        AlbumPage page(ShowOnOpenSource source, qint64 offset, qint64 limit) {
            return run(spotify().loadAlbums(source, std::nullopt, offset, limit));
        }
    };
    using Source = ShowOnOpenSource;
    struct Case {
        const char* name;
        Source source;
        std::function<QCoro::Task<>(Library&)> startAnew;
    };
    const Case cases[] = {
        {"a show's first page of liked songs", Source::likedSongs,
         [](Library& library) -> QCoro::Task<> {
             co_await library.spotify().loadAlbums(Source::likedSongs, std::nullopt, 0, 40);
         }},
        {"the launch warm-up", Source::likedSongs,
         [](Library& library) -> QCoro::Task<> {
             library.settings.setShowOnOpen(Source::likedSongs);
             LaunchWarmUp warmUp(library.services, library.settings, library.snapshots,
                                 library.scheduler);
             co_await warmUp.run();
             // The warm-up must have stored a Spotify snapshot, showing that it ran its own
             // first-page load.
             EXPECT_TRUE(library.snapshots.load(MusicServiceKind::spotify));
         }},
        {"the library's complete reload", Source::recentlyPlayed,
         [](Library& library) -> QCoro::Task<> {
             // A limit of 10000 asks for far more entries than exist, which is how the complete
             // reload restarts paging.
             co_await library.spotify().loadAlbums(Source::recentlyPlayed, std::nullopt, 0, 10000);
         }},
        {"the caches cleared, then a show's first page", Source::likedSongs,
         [](Library& library) -> QCoro::Task<> {
             library.spotify().clearCaches();
             co_await library.spotify().loadAlbums(Source::likedSongs, std::nullopt, 0, 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library library;
        QList<wire::CollectionItem> entries;
        QStringList expected;
        // 200 entries, served in five pages of 40. quint8(i) stays within range up to 200.
        for (int i = 1; i <= 200; ++i) {
            const QString album = library.addAlbum(quint8(i), QStringLiteral("Album"));
            const QString track = library.addTrack(quint8(i), quint8(i), QStringLiteral("Song"));
            const bool liked = c.source == Source::likedSongs;
            entries.append(
                wire::CollectionItem(liked ? "spotify:track:" + track : albumURI(album)));
            expected.append(liked ? track : album);
        }
        serveInPagesOfForty(library, entries);

        // These calls fetch entries 0 to 79, so the next page needed is the one behind token "80".
        QStringList paged = idsOf(library.page(c.source, 0, 40).albums);
        paged += idsOf(library.page(c.source, 40, 40).albums);
        // The page at 80 is held, and so is the first request of the new paging: each may come
        // back first.
        library.server.hold(
            [parked = std::make_shared<QSet<QString>>()](const RecordedRequest& request) {
                const QString token = sentToken(request);
                if (request.path() != collectionPath || (token != "80" && !token.isEmpty()) ||
                    parked->contains(token))
                    return false;
                parked->insert(token);
                return true;
            });
        // Asks for entries 80 to 119. Its request is held, so the call stays in flight while
        // paging restarts.
        TaskProbe<AlbumPage> held(library.spotify().loadAlbums(c.source, std::nullopt, 80, 40));
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.server.heldCount() == 1; }, socketWait));
        // startAnew sends a first-page request with an empty token, which is held too; the wait
        // below expects two held requests.
        TaskProbe<void> anew(c.startAnew(library));
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.server.heldCount() == 2; }, socketWait));

        // Both replies are released together and either may arrive first. The reply to "80" must
        // not be merged into the new state; the held call goes on from the new state instead.
        library.server.releaseHeld();
        ASSERT_TRUE(waitUntilDone(held));
        ASSERT_TRUE(waitUntilDone(anew));
        anew.get();
        paged += idsOf(held.get().albums);
        // Pages at 120 and 160 follow the new paging's state.
        paged += idsOf(library.page(c.source, 120, 40).albums);
        const AlbumPage last = library.page(c.source, 160, 40);
        paged += idsOf(last.albums);
        // The concatenated pages must equal all 200 entries in order. A gap or a repeat would show
        // the stale page had been merged.
        EXPECT_EQ(paged, expected);
        EXPECT_FALSE(last.hasMore);
    }
}
