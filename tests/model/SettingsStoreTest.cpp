/*
 * Tests SettingsStore over a defaults store: what each getter returns for missing, mistyped or
 * unknown stored values, which keys each setter writes and in what order, when change signals
 * fire, and how the summon gesture sets GestureSwitch. Each test builds an InMemoryDefaultsStore,
 * or a JsonFileDefaultsStore over a temporary file, plus a GestureSwitch, and constructs
 * SettingsStore over both. The tables readCases, comboReadCases and writeCases give one setting
 * per row. The readable helper reaches QML properties by name through the meta-object. writtenKeys
 * records which keys the store wrote, so the tests can tell a fallback read apart from a write.
 */
#include "model/SettingsStore.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "model/GestureSwitch.h"
#include "platform/JsonFileDefaultsStore.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Stored = QHash<QString, DefaultsValue>;

// Makes text entries explicit QStrings, so a table entry holds stored text and not a raw C string.
QString text(const char* s) {
    return QString::fromUtf8(s);
}

// 2304 is 0x900, the option and command mask from the KeyCombo test; the key codes here are the
// defaults that the hotkey tests below fall back to.
TEST(SettingsStore, EmptyDefaultsGiveEveryDefaultAndWriteNothing) {
    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);

    EXPECT_EQ(store.showOnOpen(), ShowOnOpenSource::recentlyPlayed);
    EXPECT_EQ(store.dedicatedPlaylistID(), QString());
    EXPECT_EQ(store.hotkey(), (KeyCombo{38, 2304}));
    EXPECT_EQ(store.playbackOrder(), PlaybackOrder::inOrder);
    EXPECT_TRUE(store.showAlbumText());
    EXPECT_TRUE(store.inspectorEnabled());
    EXPECT_EQ(store.windowMode(), WindowMode::window);
    EXPECT_EQ(store.viewSize(), ViewSize::small);
    EXPECT_EQ(store.summonGesture(), SummonGesture::fourFingerTap);
    EXPECT_EQ(store.tracklistKey(), (KeyCombo{56, 512}));
    EXPECT_EQ(store.confirmKey(), (KeyCombo{36, 0}));
    EXPECT_EQ(store.musicServiceKind(), MusicServiceKind::appleMusic);
    EXPECT_TRUE(store.menuBarIconDynamic());
    EXPECT_EQ(store.spotifyUsername(), QString());
    // Falling back to a default must not persist that default: no key is written.
    EXPECT_TRUE(defaults.writtenKeys().isEmpty());
}

// Settings with a QML property, read by property name so one table covers them all.
// A property as the table states it: an enumeration by its case name.
QVariant readable(const SettingsStore& store, const char* name) {
    // A misspelled property name finds no property, so that table case fails its comparison.
    const QMetaObject& meta = *store.metaObject();
    const QMetaProperty property = meta.property(meta.indexOfProperty(name));
    const QVariant value = property.read(&store);
    // Enum properties read as integers through the meta-object; valueToKey turns them back into
    // the case name, so ViewSize::big reads as "big".
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt()));
    return value;
}

// One read rule: the keys stored before the store is built, the property read back, and its
// expected value in readable form.
struct ReadCase {
    const char* name;
    Stored stored;
    const char* property;
    QVariant expected;
};

// Each row stores only the keys it lists, so every other setting is at its default.
// musicServiceKind defaults to appleMusic, so without a stored service likedSongs falls back to
// recentlyPlayed.
const ReadCase readCases[] = {
    // Text: as stored; a number reads as its decimal text.
    {"playlistText", {{"dedicatedPlaylistID", text("p.1")}}, "dedicatedPlaylistID", "p.1"},
    {"playlistNumber", {{"dedicatedPlaylistID", qint64{123}}}, "dedicatedPlaylistID", "123"},
    {"usernameText", {{"spotifyUsername", text("ana")}}, "spotifyUsername", "ana"},
    {"usernameReal", {{"spotifyUsername", 2.5}}, "spotifyUsername", "2.5"},
    // Enumerations: exact case names only.
    {"viewSizeCase", {{"viewSize", text("big")}}, "viewSize", "big"},
    {"viewSizeNoCase", {{"viewSize", text("huge")}}, "viewSize", "small"},
    {"viewSizeWrongCase", {{"viewSize", text("Medium")}}, "viewSize", "small"},
    {"viewSizeNumber", {{"viewSize", qint64{1}}}, "viewSize", "small"},
    {"gestureNone", {{"summonGesture", text("none")}}, "summonGesture", "none"},
    {"gestureSwipe",
     {{"summonGesture", text("threeFingerSwipeDown")}},
     "summonGesture",
     "threeFingerSwipeDown"},
    {"gestureEmpty", {{"summonGesture", text("")}}, "summonGesture", "fourFingerTap"},
    {"playbackShuffled", {{"playbackOrder", text("shuffled")}}, "playbackOrder", "shuffled"},
    {"windowless", {{"windowMode", text("windowless")}}, "windowMode", "windowless"},
    {"serviceSpotify", {{"musicServiceKind", text("spotify")}}, "musicServiceKind", "spotify"},
    {"serviceWrongCase", {{"musicServiceKind", text("Spotify")}}, "musicServiceKind", "appleMusic"},
    // Booleans: only a stored Boolean counts.
    {"albumTextFalse", {{"showAlbumText", false}}, "showAlbumText", false},
    {"albumTextZero", {{"showAlbumText", qint64{0}}}, "showAlbumText", true},
    {"albumTextFalseText", {{"showAlbumText", text("false")}}, "showAlbumText", true},
    {"inspectorFalse", {{"inspectorEnabled", false}}, "inspectorEnabled", false},
    {"dynamicIconFalse", {{"menuBarIconDynamic", false}}, "menuBarIconDynamic", false},
    // The source: liked songs only with Spotify, read after the service.
    {"likedSongsNoService",
     {{"showOnOpenSource", text("likedSongs")}},
     "showOnOpen",
     "recentlyPlayed"},
    {"likedSongsMusicApp",
     {{"showOnOpenSource", text("likedSongs")}, {"musicServiceKind", text("appleMusic")}},
     "showOnOpen",
     "recentlyPlayed"},
    {"likedSongsUnknownService",
     {{"showOnOpenSource", text("likedSongs")}, {"musicServiceKind", text("tidal")}},
     "showOnOpen",
     "recentlyPlayed"},
    {"likedSongsSpotify",
     {{"showOnOpenSource", text("likedSongs")}, {"musicServiceKind", text("spotify")}},
     "showOnOpen",
     "likedSongs"},
    {"playlistMusicApp",
     {{"showOnOpenSource", text("dedicatedPlaylist")}},
     "showOnOpen",
     "dedicatedPlaylist"},
    {"sourceNoCase", {{"showOnOpenSource", text("recent")}}, "showOnOpen", "recentlyPlayed"},
};

TEST(SettingsStore, ReadsEachKeyByItsRule) {
    for (const auto& c : readCases) {
        SCOPED_TRACE(c.name);
        // A fresh defaults store and settings store per case keep the rows from affecting each
        // other.
        InMemoryDefaultsStore defaults(c.stored);
        GestureSwitch gestureSwitch;
        SettingsStore store(defaults, gestureSwitch);
        EXPECT_EQ(readable(store, c.property), c.expected);
        // Reading never rewrites what is stored, even where it fell back.
        EXPECT_TRUE(defaults.writtenKeys().isEmpty());
        // Each stored key must still hold its original value, so a read that normalised a value in
        // place would fail even without a recorded write.
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            EXPECT_EQ(defaults.value(it.key()), it.value());
    }
}

// One unreadable key does not disturb the others. viewSize "huge" falls back to small while
// windowMode still reads windowless. The hotkey key code stored as text "50" falls back to 38
// while the stored modifiers 256 are kept.
TEST(SettingsStore, UnreadableValuesFallBackIndependently) {
    InMemoryDefaultsStore defaults(Stored{
        {"viewSize", text("huge")},
        {"windowMode", text("windowless")},
        {"showAlbumText", text("no")},
        {"inspectorEnabled", false},
        {"hotkeyKeyCode", text("50")},
        {"hotkeyModifiers", qint64{256}},
    });
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);
    EXPECT_EQ(store.viewSize(), ViewSize::small);
    EXPECT_EQ(store.windowMode(), WindowMode::windowless);
    EXPECT_TRUE(store.showAlbumText());
    EXPECT_FALSE(store.inspectorEnabled());
    EXPECT_EQ(store.hotkey(), (KeyCombo{38, 256}));
}

// One hotkey read: each half may be absent (nullopt) or stored as any DefaultsValue, with the
// combination expected back.
struct ComboReadCase {
    const char* name;
    std::optional<DefaultsValue> code;
    std::optional<DefaultsValue> modifiers;
    qint64 expectedCode;
    quint32 expectedModifiers;
};

// Each half that is missing or unusable gets its own default (38 or 2304) without resetting the
// other half. The mask must be an integer from 0 to 4294967295: -1 and 4294967296 fall back, while
// 0 and 4294967295 are kept. The key code must also be an integer, negatives included: text "50"
// and real 50.0 fall back to 38, while -7 stays.
const ComboReadCase comboReadCases[] = {
    {"both", qint64{50}, qint64{256}, 50, 256},
    {"codeOnly", qint64{50}, std::nullopt, 50, 2304},
    {"modifiersOnly", std::nullopt, qint64{4096}, 38, 4096},
    {"negativeMask", qint64{50}, qint64{-1}, 50, 2304},
    {"maskTooWide", qint64{50}, qint64{4294967296}, 50, 2304},
    {"maskAllBits", qint64{50}, qint64{4294967295}, 50, 4294967295u},
    {"maskZero", qint64{50}, qint64{0}, 50, 0},
    {"codeAsText", text("50"), qint64{256}, 38, 256},
    {"codeAsReal", 50.0, qint64{256}, 38, 256},
    {"maskAsText", qint64{50}, text("256"), 50, 2304},
    {"maskAsBoolean", qint64{50}, true, 50, 2304},
    {"negativeCode", qint64{-7}, qint64{256}, -7, 256},
};

TEST(SettingsStore, ReadsHotkeyHalvesIndependently) {
    for (const auto& c : comboReadCases) {
        SCOPED_TRACE(c.name);
        InMemoryDefaultsStore defaults;
        // Only the halves a case supplies are stored before the store is built.
        if (c.code)
            defaults.setValue("hotkeyKeyCode", *c.code);
        if (c.modifiers)
            defaults.setValue("hotkeyModifiers", *c.modifiers);
        GestureSwitch gestureSwitch;
        SettingsStore store(defaults, gestureSwitch);
        EXPECT_EQ(store.hotkey(), (KeyCombo{c.expectedCode, c.expectedModifiers}));
    }
}

// Each combination has its own two keys and defaults. The tracklist mask -5 falls back to 512, and
// the confirm key code stored as text "3" falls back to 36. The hotkey keeps its stored 1 and 256.
TEST(SettingsStore, EachCombinationReadsItsOwnKeys) {
    InMemoryDefaultsStore defaults(Stored{
        {"hotkeyKeyCode", qint64{1}},
        {"hotkeyModifiers", qint64{256}},
        {"tracklistKeyCode", qint64{2}},
        {"tracklistModifiers", qint64{-5}},
        {"confirmKeyCode", text("3")},
        {"confirmModifiers", qint64{4096}},
    });
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);
    EXPECT_EQ(store.hotkey(), (KeyCombo{1, 256}));
    EXPECT_EQ(store.tracklistKey(), (KeyCombo{2, 512}));
    EXPECT_EQ(store.confirmKey(), (KeyCombo{36, 4096}));
}

// One case per setting: how to assign a value other than the default, what is written, in order,
// and the signal that announces it.
struct WriteCase {
    const char* name;
    // Assigns a value other than the default; each test calls it twice or in sequence with the
    // other cases.
    std::function<void(SettingsStore&)> assign;
    // Expected writes in order; the keys are compared as a list, so a combination must write its
    // key code before its modifiers.
    QList<std::pair<QString, DefaultsValue>> writes;
    // The change signal, given to QSignalSpy to count emissions.
    void (SettingsStore::*changed)();
};

// The values differ from the defaults, so the first assignment is a real change. The case order is
// the order of the spies in the announcement test, and the values are the ones the file round-trip
// test expects back.
const WriteCase writeCases[] = {
    {"showOnOpen",
     [](SettingsStore& s) { s.setShowOnOpen(ShowOnOpenSource::likedSongs); },
     {{"showOnOpenSource", text("likedSongs")}},
     &SettingsStore::showOnOpenChanged},
    {"dedicatedPlaylistID",
     [](SettingsStore& s) { s.setDedicatedPlaylistID("p.9"); },
     {{"dedicatedPlaylistID", text("p.9")}},
     &SettingsStore::dedicatedPlaylistIDChanged},
    {"hotkey",
     [](SettingsStore& s) {
         s.setHotkey({40, 4352});
     },
     {{"hotkeyKeyCode", qint64{40}}, {"hotkeyModifiers", qint64{4352}}},
     &SettingsStore::hotkeyChanged},
    {"playbackOrder",
     [](SettingsStore& s) { s.setPlaybackOrder(PlaybackOrder::shuffled); },
     {{"playbackOrder", text("shuffled")}},
     &SettingsStore::playbackOrderChanged},
    {"showAlbumText",
     [](SettingsStore& s) { s.setShowAlbumText(false); },
     {{"showAlbumText", false}},
     &SettingsStore::showAlbumTextChanged},
    {"inspectorEnabled",
     [](SettingsStore& s) { s.setInspectorEnabled(false); },
     {{"inspectorEnabled", false}},
     &SettingsStore::inspectorEnabledChanged},
    {"windowMode",
     [](SettingsStore& s) { s.setWindowMode(WindowMode::windowless); },
     {{"windowMode", text("windowless")}},
     &SettingsStore::windowModeChanged},
    {"viewSize",
     [](SettingsStore& s) { s.setViewSize(ViewSize::big); },
     {{"viewSize", text("big")}},
     &SettingsStore::viewSizeChanged},
    {"summonGesture",
     [](SettingsStore& s) { s.setSummonGesture(SummonGesture::threeFingerDoubleTap); },
     {{"summonGesture", text("threeFingerDoubleTap")}},
     &SettingsStore::summonGestureChanged},
    {"tracklistKey",
     [](SettingsStore& s) {
         s.setTracklistKey({49, 0});
     },
     {{"tracklistKeyCode", qint64{49}}, {"tracklistModifiers", qint64{0}}},
     &SettingsStore::tracklistKeyChanged},
    {"confirmKey",
     [](SettingsStore& s) {
         // Uses the top of the quint32 mask range, which must be written as the 64-bit integer
         // 4294967295.
         s.setConfirmKey({76, 0xFFFFFFFFu});
     },
     {{"confirmKeyCode", qint64{76}}, {"confirmModifiers", qint64{4294967295}}},
     &SettingsStore::confirmKeyChanged},
    {"musicServiceKind",
     [](SettingsStore& s) { s.setMusicServiceKind(MusicServiceKind::spotify); },
     {{"musicServiceKind", text("spotify")}},
     &SettingsStore::musicServiceKindChanged},
    {"menuBarIconDynamic",
     [](SettingsStore& s) { s.setMenuBarIconDynamic(false); },
     {{"menuBarIconDynamic", false}},
     &SettingsStore::menuBarIconDynamicChanged},
    {"spotifyUsername",
     [](SettingsStore& s) { s.setSpotifyUsername("ana"); },
     {{"spotifyUsername", text("ana")}},
     &SettingsStore::spotifyUsernameChanged},
};

// The first assignment writes its keys and signals once. Repeating it writes the same keys again,
// but the signal count must stay at 1.
TEST(SettingsStore, EveryAssignmentWritesAndOnlyARealChangeSignals) {
    for (const auto& c : writeCases) {
        SCOPED_TRACE(c.name);
        InMemoryDefaultsStore defaults;
        GestureSwitch gestureSwitch;
        SettingsStore store(defaults, gestureSwitch);
        QSignalSpy changed(&store, c.changed);
        QStringList expectedKeys;
        for (const auto& [key, value] : c.writes)
            expectedKeys << key;

        c.assign(store);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(defaults.writtenKeys(), expectedKeys);
        for (const auto& [key, value] : c.writes)
            EXPECT_EQ(defaults.value(key), value) << key.toStdString();

        // The same value again is written again but announces nothing.
        defaults.clearWrittenKeys();
        c.assign(store);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(defaults.writtenKeys(), expectedKeys);
    }
}

// A spy for every setting exists before any assignment. After case i, exactly the spies for cases
// 0 to i have fired, once each, so an assignment that signals another setting or signals twice
// fails.
TEST(SettingsStore, AssignmentAnnouncesOnlyItsOwnSetting) {
    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto& c : writeCases)
        spies.push_back(std::make_unique<QSignalSpy>(&store, c.changed));
    for (size_t i = 0; i < std::size(writeCases); ++i) {
        SCOPED_TRACE(writeCases[i].name);
        writeCases[i].assign(store);
        for (size_t j = 0; j < spies.size(); ++j)
            EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0) << writeCases[j].name;
    }
}

TEST(SettingsStore, AssigningTheFallbackValueRewritesTheStoredText) {
    // With no service stored, likedSongs reads as recentlyPlayed. Assigning recentlyPlayed is
    // therefore no change and sends no signal, yet it still replaces the stored text.
    InMemoryDefaultsStore defaults(Stored{{"showOnOpenSource", text("likedSongs")}});
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);
    QSignalSpy changed(&store, &SettingsStore::showOnOpenChanged);
    store.setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults.text("showOnOpenSource"), text("recentlyPlayed"));
}

// The inner scope destroys the first store and its file-backed defaults before the file is
// reopened. showOnOpen reads back likedSongs only because the spotify service was written as well.
TEST(SettingsStore, SettingsSurviveANewStoreOverTheSameFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    {
        JsonFileDefaultsStore defaults(path);
        GestureSwitch gestureSwitch;
        SettingsStore store(defaults, gestureSwitch);
        for (const auto& c : writeCases)
            c.assign(store);
    }
    JsonFileDefaultsStore defaults(path);
    GestureSwitch gestureSwitch;
    SettingsStore reread(defaults, gestureSwitch);
    EXPECT_EQ(reread.showOnOpen(), ShowOnOpenSource::likedSongs);
    EXPECT_EQ(reread.dedicatedPlaylistID(), "p.9");
    EXPECT_EQ(reread.hotkey(), (KeyCombo{40, 4352}));
    EXPECT_EQ(reread.playbackOrder(), PlaybackOrder::shuffled);
    EXPECT_FALSE(reread.showAlbumText());
    EXPECT_FALSE(reread.inspectorEnabled());
    EXPECT_EQ(reread.windowMode(), WindowMode::windowless);
    EXPECT_EQ(reread.viewSize(), ViewSize::big);
    EXPECT_EQ(reread.summonGesture(), SummonGesture::threeFingerDoubleTap);
    EXPECT_EQ(reread.tracklistKey(), (KeyCombo{49, 0}));
    EXPECT_EQ(reread.confirmKey(), (KeyCombo{76, 0xFFFFFFFFu}));
    EXPECT_EQ(reread.musicServiceKind(), MusicServiceKind::spotify);
    EXPECT_FALSE(reread.menuBarIconDynamic());
    EXPECT_EQ(reread.spotifyUsername(), "ana");
}

// QML passes enumerations as ints; a valid number is accepted and its case name is stored as text,
// so int(ViewSize::medium) is written as "medium".
TEST(SettingsStore, QmlPropertiesCarryTheEnumerationsAndIgnoreOtherNumbers) {
    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);
    QSignalSpy changed(&store, &SettingsStore::viewSizeChanged);

    // QML writes and reads the enumerations as numbers.
    EXPECT_TRUE(store.setProperty("viewSize", int(ViewSize::medium)));
    EXPECT_EQ(store.viewSize(), ViewSize::medium);
    EXPECT_EQ(store.property("viewSize").toInt(), int(ViewSize::medium));
    EXPECT_EQ(defaults.text("viewSize"), text("medium"));

    defaults.clearWrittenKeys();
    // This test expects 7 to match no ViewSize case: the value stays medium, nothing is written
    // and the signal count stays at the one from the valid assignment.
    store.setProperty("viewSize", 7);
    EXPECT_EQ(store.viewSize(), ViewSize::medium);
    EXPECT_TRUE(defaults.writtenKeys().isEmpty());
    EXPECT_EQ(changed.count(), 1);

    // Each tuple holds the property name, the integer value, the defaults key and the case name
    // expected in storage; showOnOpen is stored under the differently named key showOnOpenSource.
    const std::tuple<const char*, int, const char*, QString> written[] = {
        {"showOnOpen", int(ShowOnOpenSource::dedicatedPlaylist), "showOnOpenSource",
         "dedicatedPlaylist"},
        {"playbackOrder", int(PlaybackOrder::shuffled), "playbackOrder", "shuffled"},
        {"windowMode", int(WindowMode::windowless), "windowMode", "windowless"},
        {"summonGesture", int(SummonGesture::fiveFingerTap), "summonGesture", "fiveFingerTap"},
        {"musicServiceKind", int(MusicServiceKind::spotify), "musicServiceKind", "spotify"},
    };
    for (const auto& [property, value, key, name] : written) {
        EXPECT_TRUE(store.setProperty(property, value)) << property;
        EXPECT_EQ(store.property(property).toInt(), value) << property;
        EXPECT_EQ(defaults.text(key), name) << property;
    }
}

TEST(SettingsStore, WritingTheGestureSetsTheGestureFlag) {
    InMemoryDefaultsStore defaults(Stored{{"summonGesture", text("none")}});
    GestureSwitch gestureSwitch;
    SettingsStore store(defaults, gestureSwitch);
    // Reading leaves the flag to the gesture recognizer, which sets it when it starts.
    EXPECT_TRUE(gestureSwitch.gestureActive());

    // The flag follows each assigned gesture: none clears it, any other gesture sets it, and
    // assigning threeFingerTap twice keeps it set.
    const std::pair<SummonGesture, bool> steps[] = {
        {SummonGesture::none, false},
        {SummonGesture::threeFingerTap, true},
        {SummonGesture::threeFingerTap, true},
        {SummonGesture::none, false},
    };
    for (const auto& [gesture, active] : steps) {
        store.setSummonGesture(gesture);
        EXPECT_EQ(gestureSwitch.gestureActive(), active) << rawValue(gesture).toStdString();
    }
    // An unchanged assignment still sets the flag from the value.
    gestureSwitch.follow(SummonGesture::fourFingerTap);
    // The store already holds none, so if the flag were set only on a real change it would stay
    // active and this check would fail.
    store.setSummonGesture(SummonGesture::none);
    EXPECT_FALSE(gestureSwitch.gestureActive());
}

} // namespace
