/*
 * Tests the pure functions behind the popup's album carousel. centreIndex maps a real-valued
 * position onto a card, and AlbumListState pairs the album list with that position.
 * purgeOtherServiceAlbums, newAlbumsOfPage, applyLoadedAlbums and removeUnlistedAlbums change the
 * list while keeping the centre card, mostly by moving the position to wherever the centre album
 * ends up. The helpers give each album an id whose shape marks its service, because albums without
 * a service field are judged by their id.
 */
#include "popup/AlbumList.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using K = MusicServiceKind;

// Music app ids hold "|"; Spotify ids are 22 characters.
Album musicApp(const QString& name) {
    // Title and grouping key are the bare name, and only the id carries the "|x" suffix.
    return Album{.id = name + "|x", .title = name, .groupingKey = name};
}
Album spotify(const QString& name) {
    // Pads the name with zeros to 22 characters, so "s1" becomes "s1" followed by twenty zeros.
    return Album{.id = name.leftJustified(22, '0'), .title = name, .groupingKey = name};
}
// Only id and service are set, so the service field, not the id shape, decides where the album
// belongs.
Album tagged(const QString& id, K service) {
    return Album{.id = id, .service = service};
}

QStringList titles(const QList<Album>& albums) {
    QStringList result;
    for (const Album& album : albums)
        result.append(album.title.isEmpty() ? album.id : album.title);
    return result;
}

QList<Album> musicApps(const QStringList& names) {
    QList<Album> albums;
    for (const QString& name : names)
        albums.append(musicApp(name));
    return albums;
}

TEST(AlbumListTest, CentreIndexRoundsHalvesAwayFromZeroAndWrapsOntoTheList) {
    struct Case {
        double position;
        qsizetype count;
        qsizetype index;
    };
    // Positions round half away from zero and then wrap: 2.5 gives 3; -0.5 gives -1, which wraps
    // to 4; -2.5 gives -3, which wraps to 2; 4.5 gives 5, which wraps to 0; 7.4 gives 7, which
    // wraps to 2. An empty list gives 0 for any position, and 1e15 + 2 wraps to 2 because 1e15 is
    // a multiple of 5.
    const Case cases[] = {
        {2.5, 5, 3},
        {2.49, 5, 2},
        {-0.5, 5, 4},
        {-6, 5, 4},
        {7.4, 5, 2},
        {0, 5, 0},
        {-2.5, 5, 2},
        {4.5, 5, 0},
        {3, 0, 0},
        {-7.7, 0, 0},
        {1e15 + 2, 5, 2},
        // Not a place on the list: the first card, never an index outside it.
        {std::numeric_limits<double>::infinity(), 5, 0},
        {-std::numeric_limits<double>::infinity(), 5, 0},
        {std::numeric_limits<double>::quiet_NaN(), 5, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centreIndex(c.position, c.count), c.index)
            << c.position << " over " << c.count << " albums";
}

TEST(AlbumListTest, CurrentAlbumIsAbsentWithoutAlbums) {
    // Even with a position of 3.7 there is nothing to point at, so both the pointer and the id are
    // empty.
    AlbumListState state{{}, 3.7};
    EXPECT_EQ(state.currentAlbum(), nullptr);
    EXPECT_FALSE(state.currentAlbumID());
}

TEST(AlbumListTest, APositionOffTheNumberLineShowsTheFirstAlbum) {
    for (const double position :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        AlbumListState state{musicApps({"a", "b", "c"}), position};
        EXPECT_EQ(state.currentAlbumID(), musicApp("a").id) << position;
        // Removing b keeps a as the centre, so the non-finite position is replaced by a's index,
        // 0.
        ASSERT_TRUE(
            removeUnlistedAlbums(state, {musicApp("a").id, musicApp("c").id}, K::appleMusic));
        EXPECT_EQ(state.position, 0) << position;
    }
}

TEST(AlbumListTest, PurgeKeepsTheCurrentServiceOnceEachAndTheCentreAlbum) {
    struct Case {
        const char* name;
        QList<Album> albums;
        double position;
        K service;
        QStringList kept;
        double newPosition;
    };
    const Album a = musicApp("a"), b = musicApp("b"), c = musicApp("c");
    const Album s1 = spotify("s1"), s2 = spotify("s2");
    const Album short21 = tagged(QString(21, 'q'), K::spotify); // tagged: belongs by its field
    // This album has 21 characters, no "|" and no service, so under K::spotify it is dropped as
    // too short.
    const Album untagged21{.id = QString(21, 'u'), .title = "u21"};
    // Traces: with {s1, a, b, c} at 2 the centre is b, which moves to index 1 once s1 goes. With
    // {s1, s2, a, b} at 3, the position already names b when wrapped onto two cards (3 mod 2 = 1),
    // so it is kept. With {a, b, c, s1} at -2.2 the centre is index 2, c, and -2.2 becomes c's new
    // index 2. For K::spotify a set service field wins: "m|1" stays despite its "|", and "x" goes.
    const Case cases[] = {
        {"nothing to drop", {a, b, c}, 1, K::appleMusic, {"a", "b", "c"}, 1},
        {"other service dropped, centre moves with its album",
         {s1, a, b, c},
         2,
         K::appleMusic,
         {"a", "b", "c"},
         1},
        {"other service dropped, centre still in place",
         {s1, s2, a, b},
         3,
         K::appleMusic,
         {"a", "b"},
         3},
        {"repeats dropped, first stays", {a, b, a, c, b}, 3, K::appleMusic, {"a", "b", "c"}, 2},
        {"centre album removed: position kept", {a, s1, b}, 1, K::appleMusic, {"a", "b"}, 1},
        {"to Spotify: untagged Music app ids and short ids go, tagged ones by their field",
         {a, s1, untagged21, short21, tagged("m|1", K::spotify), tagged("x", K::appleMusic)},
         0,
         K::spotify,
         {"s1", QString(21, 'q'), "m|1"},
         0},
        {"centre at a fractional, wrapped position keeps its album",
         {a, b, c, s1},
         -2.2,
         K::appleMusic,
         {"a", "b", "c"},
         2},
    };
    for (const Case& t : cases) {
        AlbumListState state{t.albums, t.position};
        // In the repeats case the first a and b stay: {a, b, a, c, b} at 3 centres c, which ends
        // at index 2.
        purgeOtherServiceAlbums(state, t.service);
        EXPECT_EQ(titles(state.albums), t.kept) << t.name;
        EXPECT_EQ(state.position, t.newPosition) << t.name;
    }
}

TEST(AlbumListTest, NewAlbumsOfAPageAreTheUnseenAlbumsOfTheService) {
    const QList<Album> onShow = musicApps({"a", "b"});
    const QList<Album> page = {musicApp("b"), musicApp("c"), spotify("s"),
                               musicApp("c"), musicApp("d"), musicApp("a")};
    // For K::appleMusic, b and a are already on show, s belongs to the other service and the
    // second c repeats the first, leaving c and d. For K::spotify only s is new.
    EXPECT_EQ(titles(newAlbumsOfPage(page, onShow, K::appleMusic)), (QStringList{"c", "d"}));
    EXPECT_EQ(titles(newAlbumsOfPage(page, onShow, K::spotify)), (QStringList{"s"}));
    EXPECT_TRUE(newAlbumsOfPage({}, onShow, K::appleMusic).isEmpty());
}

TEST(AlbumListTest, ApplyPlacesTheCentreOnAFirstFill) {
    struct Case {
        const char* name;
        std::optional<QString> nowPlaying;
        std::optional<QString> centreBefore;
        double position;
        bool placed;
    };
    Album single = musicApp("track");
    single.groupingKey = "album-of-track";
    // single's grouping key differs from its name, so only a lookup by grouping key finds it at
    // index 2.
    const QList<Album> page = {musicApp("a"), musicApp("b"), single, musicApp("c")};
    // The cases give the order: the now-playing id first, then the now-playing grouping key, then
    // the centre from before. Only when none of these is listed does the centre fall back to the
    // first card, with placed left false. Every case replaces the starting position 5.
    const Case cases[] = {
        {"now playing by id", "c|x", "a|x", 3, true},
        {"now playing by grouping key", "album-of-track", std::nullopt, 2, true},
        {"earlier centre when now playing is not listed", "zz", "b|x", 1, true},
        {"else the first card, unplaced", "zz", "gone", 0, false},
        {"nothing known", std::nullopt, std::nullopt, 0, false},
    };
    for (const Case& t : cases) {
        AlbumListState state{{}, 5};
        bool placed = false;
        // The third argument, true, marks this apply as a first fill; the last two give the
        // earlier centre's id and index.
        const LoadedAlbums loaded{page, std::nullopt, true, t.nowPlaying, t.centreBefore, 0};
        EXPECT_EQ(applyLoadedAlbums(state, placed, loaded, K::appleMusic),
                  CentrePlacement::firstFill)
            << t.name;
        EXPECT_EQ(state.position, t.position) << t.name;
        EXPECT_EQ(placed, t.placed) << t.name;
    }
}

TEST(AlbumListTest, ApplyAfterTheFirstFillMovesToNowPlayingOnlyWhileUntouched) {
    const QList<Album> onShow = musicApps({"a", "b", "c"});
    const QList<Album> page = musicApps({"d", "e"});
    struct Case {
        const char* name;
        double position;
        bool placed;
        std::optional<QString> nowPlaying;
        qsizetype indexBefore;
        CentrePlacement result;
        double newPosition;
    };
    // The page is appended in every case, and e lands at index 4. The centre moves only when
    // nothing was placed and the position still equals the index from before, 0. In the third case
    // the position 1 differs from that index, which counts as the user having moved the centre.
    const Case cases[] = {
        {"now playing arrives", 0, false, "e|x", 0, CentrePlacement::nowPlaying, 4},
        {"already placed", 0, true, "e|x", 0, CentrePlacement::unchanged, 0},
        {"the user moved the centre", 1, false, "e|x", 0, CentrePlacement::unchanged, 1},
        {"not on this page", 0, false, "zz", 0, CentrePlacement::unchanged, 0},
        {"no now-playing album", 0, false, std::nullopt, 0, CentrePlacement::unchanged, 0},
    };
    for (const Case& t : cases) {
        AlbumListState state{onShow, t.position};
        bool placed = t.placed;
        const LoadedAlbums loaded{page,  state.currentAlbumID(), false, t.nowPlaying,
                                  "a|x", t.indexBefore};
        EXPECT_EQ(applyLoadedAlbums(state, placed, loaded, K::appleMusic), t.result) << t.name;
        EXPECT_EQ(state.position, t.newPosition) << t.name;
        EXPECT_EQ(titles(state.albums), (QStringList{"a", "b", "c", "d", "e"})) << t.name;
        // placed turns true only when this apply moved the centre to the now-playing album.
        EXPECT_EQ(placed, t.placed || t.result == CentrePlacement::nowPlaying) << t.name;
    }
}

TEST(AlbumListTest, ApplyKeepsTheCentreAlbumWhenPurgingRepeatsMovesIt) {
    // Two pages processed before the first apply ran: the second apply carries a repeat.
    AlbumListState state{musicApps({"a", "a", "b"}), 2};
    bool placed = true;
    applyLoadedAlbums(state, placed, {musicApps({"c"}), "b|x", false, {}, {}, 2}, K::appleMusic);
    EXPECT_EQ(titles(state.albums), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(state.position, 1);
}

TEST(AlbumListTest, RemovingUnlistedAlbumsKeepsTheOtherServiceAndTheCentreCard) {
    struct Case {
        const char* name;
        QList<Album> albums;
        double position;
        QSet<QString> listed;
        bool removed;
        QStringList kept;
        double newPosition;
    };
    const QList<Album> abcd = musicApps({"a", "b", "c", "d"});
    // Traces: removing b from a–d at 2 moves the centre c from index 2 to 1. Keeping only a and b
    // at 3 drops the centre d, so the position is kept but wrapped to 3 mod 2 = 1. With nothing
    // removed, 6 wraps to 2 and -1.25 to 2.75 (-1.25 + 4), keeping the fraction, and the call
    // still reports true. An empty listed set reports false and leaves even the out-of-range 9
    // untouched.
    const Case cases[] = {
        {"nothing listed: nothing happens", abcd, 9, {}, false, {"a", "b", "c", "d"}, 9},
        {"unlisted album before the centre",
         abcd,
         2,
         {"a|x", "c|x", "d|x"},
         true,
         {"a", "c", "d"},
         1},
        {"other service untouched",
         {musicApp("a"), spotify("s"), musicApp("b")},
         0,
         {"a|x"},
         true,
         {"a", "s"},
         0},
        {"centre album removed: position kept, in range",
         abcd,
         3,
         {"a|x", "b|x"},
         true,
         {"a", "b"},
         1},
        {"position past the end wraps onto the same card",
         abcd,
         6,
         {"a|x", "b|x", "c|x", "d|x"},
         true,
         {"a", "b", "c", "d"},
         2},
        {"negative position wraps onto the same card",
         abcd,
         -1.25,
         {"a|x", "b|x", "c|x", "d|x"},
         true,
         {"a", "b", "c", "d"},
         2.75},
    };
    for (const Case& t : cases) {
        AlbumListState state{t.albums, t.position};
        EXPECT_EQ(removeUnlistedAlbums(state, t.listed, K::appleMusic), t.removed) << t.name;
        EXPECT_EQ(titles(state.albums), t.kept) << t.name;
        EXPECT_EQ(state.position, t.newPosition) << t.name;
    }
}

} // namespace
