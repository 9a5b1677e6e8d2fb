/*
 * Tests how album and track metadata are parsed and how the service fetches and caches track
 * metadata. parsed() runs a wire::album payload through parseAlbum with a fixed image origin and
 * throws when parsing fails, so a failed parse becomes a test error. The service tests use
 * SpotifyServiceRig: its rig.metadata map supplies entities by URI, and its fake server records
 * requests, so the tests count metadata calls and batch sizes. serveCollectionOnce loads the saved
 * albums once, which puts an album in the cache before loadTracks is called.
 */
#include "services/spotify/SpotifyMetadata.h"
#include "SpotifyServiceRig.h"

namespace {

const QUrl imageOrigin(QStringLiteral("https://images.example"));

SpotifyAlbumDetails parsed(const wire::AlbumPayload& payload, const QString& uri) {
    const std::optional<SpotifyAlbumDetails> details =
        parseAlbum(ProtobufMessage::parse(wire::album(payload)), uri, imageOrigin);
    if (!details)
        throw std::logic_error("album did not parse");
    return *details;
}

// Loads the saved albums once, with the one album `id`, so that the album is cached.
void serveCollectionOnce(SpotifyServiceRig& rig, const QString& id) {
    // A collection reply that lists the one album URI; std::nullopt is passed for its second
    // argument.
    rig.server.route(
        "POST", "/collection/v2/paging",
        FakeHttpReply::answer(
            200, wire::collectionReply({{QStringLiteral("spotify:album:") + id}}, std::nullopt)));
    rig.run(rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
}

} // namespace

TEST(SpotifyMetadata, IdentifiersAreSixteenBytesInBase62) {
    struct Case {
        QByteArray bytes;
        std::optional<QString> id;
    };
    // Output is always 22 digits, zero-padded. 1 gives a trailing 1, 61 is the largest digit and
    // is written Z, and 62 carries into a second digit as 10. Any length other than 16 bytes,
    // including empty, gives no ID.
    const Case cases[] = {
        {QByteArray(16, '\0'), QString(22, '0')},
        {wire::gid(1), QString(21, '0') + "1"},
        {wire::gid(61), QString(21, '0') + "Z"},
        {wire::gid(62), QString(20, '0') + "10"},
        {QByteArray(16, '\xff'), QStringLiteral("7N42dgm5tFLK9N8MT7fHC7")},
        {QByteArray(15, '\x01'), std::nullopt},
        {QByteArray(17, '\x01'), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(base62ID(c.bytes), c.id);
    }
}

TEST(SpotifyMetadata, TrackIDsComeFromURIsAndWebLinks) {
    struct Case {
        QString text;
        std::optional<QString> id;
    };
    // Surrounding whitespace is trimmed. Spotify URIs, web links with a query, and the
    // /com/spotify/track/ path all give the ID. A link with no ID, an album URI, or empty text
    // gives none.
    const Case cases[] = {
        {"spotify:track:4uLU6hMCjMI75M1A2tKUQC", "4uLU6hMCjMI75M1A2tKUQC"},
        {" spotify:track:4uLU6hMCjMI75M1A2tKUQC\n", "4uLU6hMCjMI75M1A2tKUQC"},
        {"https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC?si=abc", "4uLU6hMCjMI75M1A2tKUQC"},
        {"/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC", "4uLU6hMCjMI75M1A2tKUQC"},
        {"https://open.spotify.com/track/", std::nullopt},
        {"spotify:album:4uLU6hMCjMI75M1A2tKUQC", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(trackIDFromURI(c.text), c.id);
    }
}

TEST(SpotifyMetadata, AnAlbumPayloadBecomesAnAlbumWithSortedTracks) {
    // Disc 2 holds Two-One and a track whose gid is replaced below. The disc with no number counts
    // as disc 1, and its track Moved carries its own disc 3. The cover list holds an image with no
    // ID, and a separate flat list holds a wider image.
    const wire::AlbumPayload payload{
        "Record",
        {"Ann", "Bo"},
        {{2,
          {{wire::gid(1), "Two-One", {"Cy"}, 1, std::nullopt, 4999, std::nullopt},
           {wire::gid(2), "Bad gid", {}, 9, std::nullopt, 1000, std::nullopt}}},
         {std::nullopt,
          {{wire::gid(3), "One-Two", {}, 2, std::nullopt, -5000, std::nullopt},
           {wire::gid(4), "One-One", {"Di", "Ed"}, 1, std::nullopt, 61000, std::nullopt},
           {wire::gid(5), std::nullopt, {}, 3, std::nullopt, 1, std::nullopt},
           {wire::gid(6), "Moved", {}, 1, 3, 1000, std::nullopt}}}},
        {{QByteArray("\x01\x02", 2), 300},
         {QByteArray("\xaa\xbb", 2), 640},
         {QByteArray("\xcc", 1), 64},
         {QByteArray("\xdd", 1), 640},
         {QByteArray(), 900}},
        {{QByteArray("\xee", 1), 1000}},
    };
    wire::AlbumPayload withBadGid = payload;
    // A 15-byte gid has no base62 ID, so this track is dropped from both trackIDs and tracks.
    withBadGid.discs[0].tracks[1].gid = QByteArray(15, '\x01');
    const SpotifyAlbumDetails details = parsed(withBadGid, "spotify:album:abc");

    const QString id1 = *base62ID(wire::gid(1)), id3 = *base62ID(wire::gid(3)),
                  id4 = *base62ID(wire::gid(4)), id5 = *base62ID(wire::gid(5)),
                  id6 = *base62ID(wire::gid(6));
    // trackIDs keeps payload order and includes id5, which has no name; tracks, below, leaves it
    // out.
    EXPECT_EQ(details.trackIDs, QStringList({id1, id3, id4, id5, id6}));
    // Sorted by disc, then by track number. Durations go from milliseconds to whole seconds,
    // truncating 4999 to 4 and clamping -5000 to 0. Artists are joined with ", ".
    const QList<AlbumTrack> expected = {
        {id4, "One-One", "Di, Ed", 61, 1, 1, std::nullopt},
        {id3, "One-Two", "", 0, 2, 1, std::nullopt},
        {id1, "Two-One", "Cy", 4, 1, 2, std::nullopt},
        {id6, "Moved", "", 1, 1, 3, std::nullopt},
    };
    EXPECT_EQ(details.tracks, expected);

    // The cover without an ID is dropped, and the flat list's 1000-wide image is not used while
    // covers exist.
    const QList<ArtworkImage> images = {
        {300, QUrl("https://images.example/image/0102")},
        {640, QUrl("https://images.example/image/aabb")},
        {64, QUrl("https://images.example/image/cc")},
        {640, QUrl("https://images.example/image/dd")},
    };
    const Album album{.id = "abc",
                      .title = "Record",
                      .artist = "Ann, Bo",
                      .artworkURL = QUrl("https://images.example/image/aabb"),
                      .groupingKey = "abc",
                      .service = MusicServiceKind::spotify,
                      .trackID = std::nullopt,
                      .artworkImages = images};
    EXPECT_EQ(details.album, album);
}

TEST(SpotifyMetadata, CoversFallBackToTheFlatListAndAnAlbumNeedsAName) {
    const SpotifyAlbumDetails flat =
        parsed({"Flat", {}, {}, {}, {{QByteArray("\x0f", 1), 300}}}, "plain-id");
    EXPECT_EQ(flat.album.id, "plain-id");
    EXPECT_EQ(flat.album.artworkURL, QUrl("https://images.example/image/0f"));
    const SpotifyAlbumDetails bare = parsed({"Bare", {}, {}, {}, {}}, "spotify:album:x");
    EXPECT_EQ(bare.album.artworkURL, std::nullopt);
    EXPECT_EQ(bare.album.artworkImages, std::nullopt);
    // An album with an empty name does not parse.
    EXPECT_FALSE(
        parseAlbum(ProtobufMessage::parse(wire::album({"", {}, {}, {}, {}})), "u", imageOrigin));
}

TEST(SpotifyMetadata, TracksOfAnAlbumWithoutTheirMetadataAreFetchedInBatchesOfFifty) {
    SpotifyServiceRig rig;
    wire::Disc disc{1, {}};
    for (int i = 0; i < 120; ++i) {
        // The payload's tracks carry only a gid; names and numbers come from the per-track
        // entities in rig.metadata.
        const QByteArray gid = wire::gid(quint8(i), 0x40);
        disc.tracks.append(
            {gid, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        rig.metadata.insert(
            "spotify:track:" + *base62ID(gid),
            wire::track({gid, QStringLiteral("T%1").arg(i), {}, 120 - i, 1, 1000, std::nullopt}));
    }
    rig.metadata.insert("spotify:album:big", wire::album({"Big", {}, {disc}, {}, {}}));
    const Album album = spotifyAlbum("big", "Big");
    const QList<AlbumTrack> tracks = rig.run(rig.service->loadTracks(album));
    ASSERT_EQ(tracks.size(), 120);
    EXPECT_EQ(tracks.constFirst().title, "T119"); // sorted by track number
    QList<qsizetype> batches;
    for (const RecordedRequest& request : rig.requestsTo(SpotifyServiceRig::metadataPath))
        batches.append(wire::requestedURIs(request.body).size());
    // One request for the album, then the 120 tracks in batches of 50, 50 and 20.
    EXPECT_EQ(batches, (QList<qsizetype>{1, 50, 50, 20}));

    // Cached: no further request.
    rig.run(rig.service->loadTracks(album));
    // The second load is answered from the cache, so the count stays at 4.
    EXPECT_EQ(rig.requestsTo(SpotifyServiceRig::metadataPath).size(), 4);
}

TEST(SpotifyMetadata, AFailedBatchFailsTheWholeCall) {
    SpotifyServiceRig rig;
    wire::Disc disc{1, {}};
    for (int i = 0; i < 120; ++i)
        disc.tracks.append({wire::gid(quint8(i), 0x40),
                            std::nullopt,
                            {},
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt});
    rig.metadata.insert("spotify:album:big", wire::album({"Big", {}, {disc}, {}, {}}));
    int served = 0;
    rig.server.routeTo("POST", SpotifyServiceRig::metadataPath, [&](const RecordedRequest& r) {
        // Request 1 fetches the album and requests 2 and 3 are the two full batches, so the
        // fourth, the batch of 20, is the one that fails.
        if (++served == 4)
            return FakeHttpReply::answer(500);
        QList<std::pair<QString, QByteArray>> entities;
        // Answers only the URIs that rig.metadata knows.
        for (const QString& uri : wire::requestedURIs(r.body))
            if (rig.metadata.contains(uri))
                entities.append({uri, rig.metadata.value(uri)});
        return FakeHttpReply::answer(200, wire::metadataReply(entities));
    });
    // The track completion fails as a whole, and is dropped: the album has no tracks.
    const Album album = spotifyAlbum("big", "Big");
    EXPECT_TRUE(rig.run(rig.service->loadTracks(album)).isEmpty());
    // No request follows the failed one.
    EXPECT_EQ(served, 4);
}

TEST(SpotifyMetadata, SingleTracksAndUnknownAlbums) {
    SpotifyServiceRig rig;
    rig.addAlbum(9, "Record");
    const QString one = rig.addTrack(1, 9, "One");
    // A single-track album loads just that track, fetched by its ID.
    const Album single = singleTrack(one, "x");
    const QList<AlbumTrack> tracks = rig.run(rig.service->loadTracks(single));
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].id, one);

    const Album missing = spotifyAlbum("nothing", "?");
    // An album that rig.metadata does not know, and a single track it does not know, both fail
    // with albumUnavailable.
    EXPECT_EQ(musicServiceErrorOf([&] { rig.run(rig.service->loadTracks(missing)); }).kind(),
              MusicServiceError::Kind::albumUnavailable);
    const Album missingTrack = singleTrack("t", "g");
    EXPECT_EQ(musicServiceErrorOf([&] { rig.run(rig.service->loadTracks(missingTrack)); }).kind(),
              MusicServiceError::Kind::albumUnavailable);
}

TEST(SpotifyMetadata, AnAlbumCachedWithoutTracksAnswersWithoutARequest) {
    SpotifyServiceRig rig;
    const QString id = rig.addAlbum(3, "Empty");
    serveCollectionOnce(rig, id);
    // Counted after the collection load, so only requests made by loadTracks count.
    const int before = int(rig.requestsTo(SpotifyServiceRig::metadataPath).size());
    const Album album = spotifyAlbum(id, "Empty");
    // The album is cached with no tracks, and that empty list is the answer; no metadata request
    // is made to fill it.
    EXPECT_TRUE(rig.run(rig.service->loadTracks(album)).isEmpty());
    EXPECT_EQ(rig.requestsTo(SpotifyServiceRig::metadataPath).size(), before);
}
