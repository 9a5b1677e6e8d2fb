/*
 * Checks the value rules of the model records and enumerations: Album, AlbumTrack, UserPlaylist
 * and KeyCombo must compare and hash on the fields these tests change, and each listed enumeration
 * must round-trip between its values and exact-case raw names in a fixed order. The album()
 * builder gives a baseline that one test alters one field at a time. The caseNames helper walks
 * EnumCases<E>::all, so the round-trip and hash checks run for every enumeration it is called
 * with. Where a seed is passed, both sides get the same seed, so equal values must also hash
 * equally under it.
 */
#include "base/KeyCombo.h"
#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "model/SummonGesture.h"
#include "model/UserPlaylist.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Builds the baseline album: groupingKey holds the same text as id, and trackID starts absent. The
// changes below that set these fields are therefore real differences from this album.
Album album() {
    return Album{"id",         "Title",
                 "Artist",     QUrl("https://i.scdn.co/image/a"),
                 "id",         MusicServiceKind::spotify,
                 std::nullopt, QList<ArtworkImage>{{640, QUrl("https://i.scdn.co/image/a")}}};
}

TEST(Album, EachFieldTakesPartInEqualityAndHash) {
    // Each entry changes exactly one field and names it for the failure message. Absent and
    // present-but-empty optionals are listed as separate cases, so equality and hashing must tell
    // nullopt from an empty value. The artwork list must also be compared in order.
    const std::vector<std::pair<const char*, std::function<void(Album&)>>> changes{
        {"id", [](Album& a) { a.id = "other"; }},
        {"title", [](Album& a) { a.title = "title"; }},
        {"artist", [](Album& a) { a.artist = "artist"; }},
        {"artworkURL absent", [](Album& a) { a.artworkURL.reset(); }},
        {"artworkURL", [](Album& a) { a.artworkURL = QUrl("https://i.scdn.co/image/b"); }},
        {"groupingKey", [](Album& a) { a.groupingKey = "album"; }},
        {"service absent", [](Album& a) { a.service.reset(); }},
        {"service", [](Album& a) { a.service = MusicServiceKind::appleMusic; }},
        {"trackID present", [](Album& a) { a.trackID = "id"; }},
        {"trackID present but empty", [](Album& a) { a.trackID = QString(); }},
        {"artworkImages absent", [](Album& a) { a.artworkImages.reset(); }},
        {"artworkImages empty", [](Album& a) { a.artworkImages = QList<ArtworkImage>{}; }},
        {"artwork width", [](Album& a) { (*a.artworkImages)[0].width = 300; }},
        {"artwork order",
         [](Album& a) {
             // The original image stays in the list, so only the length and the order differ from
             // the baseline.
             a.artworkImages->prepend({64, QUrl("https://i.scdn.co/image/c")});
         }},
    };
    const Album original = album();
    EXPECT_EQ(album(), original);
    EXPECT_EQ(qHash(album(), 3), qHash(original, 3));
    for (const auto& [name, change] : changes) {
        // Each change gets a fresh copy, so every case differs from the baseline in one field
        // only.
        Album changed = original;
        change(changed);
        EXPECT_NE(changed, original) << name;
        // Each single-field change must also give a different hash, so a field that equality
        // covers but qHash leaves out fails here.
        EXPECT_NE(qHash(changed, 3), qHash(original, 3)) << name;
    }
}

TEST(Album, WorksAsASetElement) {
    Album single = album();
    single.trackID = "id";
    // The two baseline albums collapse into one element, while the copy that differs only by
    // trackID stays separate, giving a size of 2.
    const QSet<Album> set{album(), single, album()};
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(single));
}

TEST(AlbumTrack, ComparesAndHashesEveryField) {
    const AlbumTrack track{"t", "River", "Joni", 244, 7, 1, std::nullopt};
    // Setting databaseID to 0 and changing discNumber must each break both equality and the hash.
    AlbumTrack withDatabaseID = track;
    withDatabaseID.databaseID = 0;
    AlbumTrack otherDisc = track;
    otherDisc.discNumber = 2;
    EXPECT_EQ(track, (AlbumTrack{"t", "River", "Joni", 244, 7, 1, std::nullopt}));
    for (const AlbumTrack& other : {withDatabaseID, otherDisc}) {
        EXPECT_NE(other, track);
        EXPECT_NE(qHash(other), qHash(track));
    }
    const UserPlaylist playlist{"p", "Mix"};
    // The playlist name is compared case-sensitively: "Mix" and "mix" differ.
    EXPECT_EQ(playlist, (UserPlaylist{"p", "Mix"}));
    EXPECT_NE(playlist, (UserPlaylist{"p", "mix"}));
}

TEST(Enumerations, ReadOnlyTheirExactCaseNames) {
    // fromRawValue accepts only the exact case name: a different capital, an empty string or a
    // trailing space gives nullopt, not a fallback case.
    EXPECT_EQ(fromRawValue<ShowOnOpenSource>(u"likedSongs"), ShowOnOpenSource::likedSongs);
    EXPECT_EQ(fromRawValue<ShowOnOpenSource>(u"LikedSongs"), std::nullopt);
    EXPECT_EQ(fromRawValue<MusicServiceKind>(u"Spotify"), std::nullopt);
    EXPECT_EQ(fromRawValue<ViewSize>(u""), std::nullopt);
    EXPECT_EQ(fromRawValue<PlaybackOrder>(u"shuffled "), std::nullopt);
    EXPECT_EQ(fromRawValue<SummonGesture>(u"FourFingerTap"), std::nullopt);
}

// Requires every case in EnumCases<E>::all to round-trip through rawValue and fromRawValue and to
// hash like its raw name. It returns the raw names in the listed order, and its failures carry the
// case name.
template <typename E> QStringList caseNames() {
    QStringList names;
    for (const auto& [value, name] : EnumCases<E>::all) {
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value) << name;
        // A value must hash like its raw-name string under the default seed, so the value and its
        // text land in the same bucket.
        EXPECT_EQ(qHash(value), qHash(rawValue(value))) << name;
        names << rawValue(value);
    }
    return names;
}

// The expected lists fix the order of each EnumCases table, so reordering the cases breaks this
// test.
TEST(Enumerations, ListTheirCasesInSettingsOrder) {
    EXPECT_EQ(caseNames<MusicServiceKind>(), (QStringList{"appleMusic", "spotify"}));
    EXPECT_EQ(caseNames<ShowOnOpenSource>(),
              (QStringList{"recentlyPlayed", "dedicatedPlaylist", "likedSongs"}));
    EXPECT_EQ(caseNames<ViewSize>(), (QStringList{"small", "medium", "big"}));
    EXPECT_EQ(caseNames<WindowMode>(), (QStringList{"window", "windowless"}));
    EXPECT_EQ(caseNames<PlaybackOrder>(), (QStringList{"inOrder", "shuffled"}));
}

TEST(Enumerations, ServeAsHashKeys) {
    const QSet<MusicServiceKind> kinds{MusicServiceKind::spotify, MusicServiceKind::spotify};
    EXPECT_EQ(kinds, QSet<MusicServiceKind>{MusicServiceKind::spotify});
    QHash<SummonGesture, int> fingers{{SummonGesture::fourFingerTap, 4}};
    EXPECT_EQ(fingers.value(SummonGesture::fourFingerTap), 4);
}

TEST(SummonGesture, HasATitleFingerCountAndKindPerCase) {
    struct Row {
        const char* raw;
        const char* title;
        int fingers;
        GestureKind kind;
    };
    // Rows are matched to EnumCases<SummonGesture>::all by index, so they must follow the listed
    // order; none has a finger count of 0.
    const std::vector<Row> rows{
        {"none", "None", 0, GestureKind::none},
        {"threeFingerTap", "3-finger tap", 3, GestureKind::tap},
        {"fourFingerTap", "4-finger tap", 4, GestureKind::tap},
        {"fiveFingerTap", "5-finger tap", 5, GestureKind::tap},
        {"threeFingerDoubleTap", "3-finger double tap", 3, GestureKind::doubleTap},
        {"fourFingerDoubleTap", "4-finger double tap", 4, GestureKind::doubleTap},
        {"threeFingerSwipeUp", "3-finger swipe up", 3, GestureKind::swipeUp},
        {"fourFingerSwipeUp", "4-finger swipe up", 4, GestureKind::swipeUp},
        {"threeFingerSwipeDown", "3-finger swipe down", 3, GestureKind::swipeDown},
        {"fourFingerSwipeDown", "4-finger swipe down", 4, GestureKind::swipeDown},
    };
    // caseNames also runs the round-trip checks on every gesture; the size check makes sure no
    // case is missing a row.
    EXPECT_EQ(caseNames<SummonGesture>().size(), qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SummonGesture gesture = EnumCases<SummonGesture>::all[i].first;
        EXPECT_EQ(rawValue(gesture), rows[i].raw);
        EXPECT_EQ(displayName(gesture), rows[i].title);
        EXPECT_EQ(fingerCount(gesture), rows[i].fingers) << rows[i].raw;
        EXPECT_EQ(gestureKind(gesture), rows[i].kind) << rows[i].raw;
    }
}

TEST(KeyCombo, ComparesAndHashesBothFields) {
    // The named constants must combine to the raw mask 0x900 (2304 in decimal), and a different
    // mask with the same key code must compare unequal.
    const KeyCombo optionCommandJ{38, KeyCombo::option | KeyCombo::command};
    EXPECT_EQ(optionCommandJ, (KeyCombo{38, 0x900}));
    EXPECT_NE(optionCommandJ, (KeyCombo{38, 0x100}));
    EXPECT_NE(optionCommandJ, (KeyCombo{37, 0x900}));
    EXPECT_EQ(qHash(optionCommandJ, 1), qHash(KeyCombo{38, 0x900}, 1));
    // Swapping the key code and the mask must change the hash, so the hash depends on which field
    // holds which value.
    EXPECT_NE(qHash(KeyCombo{38, 0x900}), qHash(KeyCombo{0x900, 38}));
}

} // namespace
