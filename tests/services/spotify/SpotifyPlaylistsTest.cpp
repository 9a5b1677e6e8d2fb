/*
 * Checks how the Spotify service reads the user's list of playlists and the contents of one
 * playlist from the fake server. Each test builds a protobuf reply with the wire helpers:
 * rootlist() nests the items and their attributes, and named() gives an attribute a name. Replies
 * are routed by path. requestsTo() then shows which targets were asked for and how often, which is
 * how the caching is checked.
 */
#include "SpotifyServiceRig.h"

namespace {

// Items go in field 3 and attributes in field 4 of a field-5 message. The service pairs them by
// position, so the n-th attribute names the n-th item, folder markers included.
QByteArray rootlist(const QList<QByteArray>& items, const QList<QByteArray>& attributes) {
    QByteArray contents;
    for (const QByteArray& item : items)
        contents += wire::bytes(3, item);
    for (const QByteArray& attribute : attributes)
        contents += wire::bytes(4, attribute);
    return wire::bytes(5, contents);
}

QByteArray named(const QString& name) {
    return wire::bytes(2, wire::text(1, name));
}

// The rootlist of the rig's user, alice. Requests add a query string, so the tests match this
// path, not the full target.
const QByteArray rootlistPath = "/playlist/v2/user/alice/rootlist";

} // namespace

TEST(SpotifyPlaylists, RootlistNamesGoByPositionAndFoldersAreSkipped) {
    SpotifyServiceRig rig;
    // The second attribute, Folder, belongs to the start-group item and is skipped with it. The
    // third attribute is empty, so B2 falls back to its ID, and C3 has no attribute at all.
    rig.server.route(
        "GET", rootlistPath,
        FakeHttpReply::answer(200, rootlist({wire::text(1, "spotify:playlist:A1"),
                                             wire::text(1, "spotify:start-group:f:Folder"),
                                             wire::text(1, "spotify:playlist:B2"),
                                             wire::text(1, "spotify:playlist:C3")},
                                            {named("Mix"), named("Folder"), QByteArray()})));
    const QList<UserPlaylist> playlists = rig.run(rig.service->loadPlaylists());
    EXPECT_EQ(playlists, (QList<UserPlaylist>{{"A1", "Mix"}, {"B2", "B2"}, {"C3", "C3"}}));
    // The first request starts at entry 0 and asks for up to 120 entries, with the listed
    // decorations.
    EXPECT_EQ(rig.requestsTo(rootlistPath).value(0).target,
              "/playlist/v2/user/alice/rootlist?decorate=revision,attributes,length,owner,"
              "capabilities,status_code&from=0&length=120");
    // Cached, also until the caches are cleared.
    rig.run(rig.service->loadPlaylists());
    EXPECT_EQ(rig.requestsTo(rootlistPath).size(), 1);
    rig.service->clearCaches();
    rig.run(rig.service->loadPlaylists());
    EXPECT_EQ(rig.requestsTo(rootlistPath).size(), 2);
}

TEST(SpotifyPlaylists, TheUsernameIsOnePathSegmentWhateverItHolds) {
    SpotifyServiceRig rig;
    // The space, slash, dots, hash and question mark must all be percent-encoded, so that none of
    // them splits the path or starts a query or fragment.
    rig.settings.setSpotifyUsername(QStringLiteral("a b/../c#d?e"));
    rig.server.route("GET", "/playlist/v2/user/a%20b%2F..%2Fc%23d%3Fe/rootlist",
                     FakeHttpReply::answer(200, rootlist({}, {})));
    EXPECT_TRUE(rig.run(rig.service->loadPlaylists()).isEmpty());
    ASSERT_EQ(rig.server.requests().size(), 2); // the client token and the rootlist
    EXPECT_EQ(rig.server.requests()[1].path(), "/playlist/v2/user/a%20b%2F..%2Fc%23d%3Fe/rootlist");
}

TEST(SpotifyPlaylists, APlaylistIsReadOnlyWhenItIsOneOfTheUsersAndRepeatsStay) {
    SpotifyServiceRig rig;
    rig.server.route("GET", rootlistPath,
                     FakeHttpReply::answer(
                         200, rootlist({wire::text(1, "spotify:playlist:P1")}, {named("Mine")})));
    rig.addAlbum(9, "Record");
    const QString one = rig.addTrack(1, 9, "One");
    QByteArray contents;
    for (const QString& uri :
         {"spotify:track:" + one, QStringLiteral("spotify:episode:e"), "spotify:track:" + one})
        contents += wire::bytes(3, wire::text(1, uri));
    // The playlist holds the track, an episode and the same track again. The episode yields no
    // album, so the repeat lands at offset 1.
    rig.server.route("GET", "/playlist/v2/playlist/P1",
                     FakeHttpReply::answer(200, wire::bytes(5, contents)));

    // P2 is not in the user's rootlist, so nothing is fetched and the page is empty.
    const AlbumPage other = rig.run(
        rig.service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, QStringLiteral("P2"), 0, 40));
    EXPECT_TRUE(other.albums.isEmpty());
    EXPECT_FALSE(other.hasMore);
    EXPECT_TRUE(rig.requestsTo("/playlist/v2/playlist/P2").isEmpty());

    // A limit of 1 returns the first entry and reports more, since the repeat follows it.
    const AlbumPage mine = rig.run(
        rig.service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, QStringLiteral("P1"), 0, 1));
    EXPECT_EQ(idsOf(mine.albums), QStringList({one}));
    EXPECT_TRUE(mine.hasMore);
    EXPECT_EQ(rig.requestsTo("/playlist/v2/playlist/P1").value(0).header("Accept"),
              "application/x-protobuf");
    const AlbumPage rest = rig.run(
        rig.service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, QStringLiteral("P1"), 1, 40));
    EXPECT_EQ(idsOf(rest.albums), QStringList({one}));
    EXPECT_FALSE(rest.hasMore);
    // Still one request: the second page is cut from the cached playlist.
    EXPECT_EQ(rig.requestsTo("/playlist/v2/playlist/P1").size(), 1);
    // Without a playlist ID there is nothing to load.
    EXPECT_TRUE(
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, std::nullopt, 0, 40))
            .albums.isEmpty());
}
