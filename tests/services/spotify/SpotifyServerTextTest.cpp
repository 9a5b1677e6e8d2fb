// Names and messages from Spotify's replies are cut before anything shows them: a label lays out
// a few hundred characters at once, but megabytes for many seconds.

#include "SpotifyServiceRig.h"
#include "services/spotify/SpotifyCollection.h"
#include "services/spotify/SpotifyMetadata.h"

namespace {

// Far longer than any cut, so every shown name must have been shortened.
const QString huge(100'000, QLatin1Char('n'));
// The cut form: 499 characters and an ellipsis, 500 in all.
const QString cut = QString(499, QLatin1Char('n')) + QStringLiteral("\u2026");

} // namespace

TEST(SpotifyServerText, NamesOfAlbumsTracksArtistsAndPlaylistsAreCut) {
    // Every name and artist in the track and album is `huge`, so each field the test reads has to
    // be cut by the parser.
    const wire::Track track{wire::gid(1), huge, {huge}, 1, 1, 1000, wire::gid(9)};
    const std::optional<SpotifyAlbumDetails> album = parseAlbum(
        ProtobufMessage::parse(wire::album({huge, {huge}, {{1, {track}}}, {}, {}})),
        QStringLiteral("spotify:album:a"), QUrl(QStringLiteral("https://images.example")));
    const std::optional<AlbumTrack> single =
        parseTrack(ProtobufMessage::parse(wire::track(track)),
                   QStringLiteral("spotify:track:") + *base62ID(wire::gid(1)));
    // Two playlists. The first has a `huge` ID and an empty attributes entry, so its name comes
    // from the ID. The second has a `huge` name of its own.
    const QList<UserPlaylist> playlists = readRootlist(wire::bytes(
        5, wire::bytes(3, wire::text(1, "spotify:playlist:" + huge)) +
               wire::bytes(3, wire::text(1, "spotify:playlist:p2")) + wire::bytes(4, QByteArray()) +
               wire::bytes(4, wire::bytes(2, wire::text(1, huge)))));
    ASSERT_TRUE(album && single);
    ASSERT_EQ(album->tracks.size(), 1);
    ASSERT_EQ(playlists.size(), 2);

    const QList<std::pair<const char*, QString>> shown = {
        {"album title", album->album.title},
        {"album artist", album->album.artist},
        {"track title", album->tracks[0].title},
        {"track artist", album->tracks[0].artist},
        {"single title", single->title},
        {"single artist", single->artist},
        {"playlist named by its ID", playlists[0].name},
        {"playlist name", playlists[1].name},
    };
    for (const auto& [what, text] : shown) {
        SCOPED_TRACE(what);
        // Comparing with `==` and printing only the size and ending keeps a failure from dumping
        // 100000 characters.
        EXPECT_TRUE(text == cut) << text.size() << " characters, ending in "
                                 << text.right(3).toStdString();
    }
}

TEST(SpotifyServerText, AUsernameFromTheServerIsCutInTheCollectionsMessage) {
    SpotifyServiceRig rig;
    rig.settings.setSpotifyUsername({});
    // 1000 characters, but the message shows 199 and an ellipsis, so usernames are cut shorter
    // than names.
    const QByteArray username(1000, 'u');
    rig.server.route(
        "POST", "/pathfinder/v2/query",
        FakeHttpReply::answer(200, R"({"data":{"profile":{"username":")" + username + R"("}}})"));
    // The 500 on the collection request makes the service fail with the message that quotes the
    // username it sent.
    rig.server.route("POST", "/collection/v2/paging", FakeHttpReply::answer(500));
    const MusicServiceError error = musicServiceErrorOf([&] {
        rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
    });
    EXPECT_EQ(
        error.message().toStdString(),
        "Spotify didn't accept that request (500) at /collection/v2/paging. (username sent: " +
            std::string(199, 'u') + "\u2026)");
}
