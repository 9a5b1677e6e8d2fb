#include "model/SettingsStore.h"

#include "model/GestureSwitch.h"
#include "platform/DefaultsStore.h"

namespace {
namespace Key {
const QString showOnOpen = QStringLiteral("showOnOpenSource");
const QString dedicatedPlaylistID = QStringLiteral("dedicatedPlaylistID");
const QString hotkeyCode = QStringLiteral("hotkeyKeyCode");
const QString hotkeyModifiers = QStringLiteral("hotkeyModifiers");
const QString playbackOrder = QStringLiteral("playbackOrder");
const QString showAlbumText = QStringLiteral("showAlbumText");
const QString inspectorEnabled = QStringLiteral("inspectorEnabled");
const QString windowMode = QStringLiteral("windowMode");
const QString viewSize = QStringLiteral("viewSize");
const QString summonGesture = QStringLiteral("summonGesture");
const QString tracklistCode = QStringLiteral("tracklistKeyCode");
const QString tracklistModifiers = QStringLiteral("tracklistModifiers");
const QString confirmCode = QStringLiteral("confirmKeyCode");
const QString confirmModifiers = QStringLiteral("confirmModifiers");
const QString musicServiceKind = QStringLiteral("musicServiceKind");
const QString menuBarIconDynamic = QStringLiteral("menuBarIconDynamic");
const QString spotifyUsername = QStringLiteral("spotifyUsername");
} // namespace Key

QString readText(const DefaultsStore& defaults, const QString& key) {
    return defaults.text(key).value_or(QString());
}

template <typename E> E readEnum(const DefaultsStore& defaults, const QString& key, E fallback) {
    if (const auto text = defaults.text(key))
        if (const auto value = fromRawValue<E>(*text))
            return *value;
    return fallback;
}

bool readFlag(const DefaultsStore& defaults, const QString& key) {
    return defaults.boolean(key).value_or(true);
}

// The two halves fall back independently; a mask must fit 32 unsigned bits.
KeyCombo readCombo(const DefaultsStore& defaults, const QString& codeKey,
                   const QString& modifiersKey, KeyCombo fallback) {
    KeyCombo combo = fallback;
    if (const auto code = defaults.integer(codeKey))
        combo.keyCode = *code;
    if (const auto modifiers = defaults.integer(modifiersKey);
        modifiers && *modifiers >= 0 && *modifiers <= std::numeric_limits<quint32>::max())
        combo.carbonModifiers = static_cast<quint32>(*modifiers);
    return combo;
}

// Liked songs are offered only with Spotify; under the Music app the stored choice reads as the
// library but stays stored until the setting is next assigned.
ShowOnOpenSource readShowOnOpen(const DefaultsStore& defaults, MusicServiceKind service) {
    const auto source = readEnum(defaults, Key::showOnOpen, ShowOnOpenSource::recentlyPlayed);
    if (source == ShowOnOpenSource::likedSongs && service != MusicServiceKind::spotify)
        return ShowOnOpenSource::recentlyPlayed;
    return source;
}
} // namespace

SettingsStore::SettingsStore(DefaultsStore& defaults, GestureSwitch& gestureSwitch, QObject* parent)
    : QObject(parent), defaults_(defaults), gestureSwitch_(gestureSwitch),
      dedicatedPlaylistID_(readText(defaults, Key::dedicatedPlaylistID)),
      hotkey_(readCombo(defaults, Key::hotkeyCode, Key::hotkeyModifiers, defaultHotkey)),
      playbackOrder_(readEnum(defaults, Key::playbackOrder, PlaybackOrder::inOrder)),
      showAlbumText_(readFlag(defaults, Key::showAlbumText)),
      inspectorEnabled_(readFlag(defaults, Key::inspectorEnabled)),
      windowMode_(readEnum(defaults, Key::windowMode, WindowMode::window)),
      viewSize_(readEnum(defaults, Key::viewSize, ViewSize::small)),
      summonGesture_(readEnum(defaults, Key::summonGesture, SummonGesture::fourFingerTap)),
      tracklistKey_(
          readCombo(defaults, Key::tracklistCode, Key::tracklistModifiers, defaultTracklistKey)),
      confirmKey_(readCombo(defaults, Key::confirmCode, Key::confirmModifiers, defaultConfirmKey)),
      musicServiceKind_(readEnum(defaults, Key::musicServiceKind, MusicServiceKind::appleMusic)),
      menuBarIconDynamic_(readFlag(defaults, Key::menuBarIconDynamic)),
      spotifyUsername_(readText(defaults, Key::spotifyUsername)) {
    // Depends on the service, so it is read last.
    showOnOpen_ = readShowOnOpen(defaults, musicServiceKind_);
}

template <typename T, typename Write>
void SettingsStore::assign(T& field, const T& value, void (SettingsStore::*changed)(),
                           Write write) {
    // A number that is no case (QML writes numbers) would be stored as an empty name.
    if constexpr (std::is_enum_v<T>)
        if (!isCase(value))
            return;
    const bool isChange = !(field == value);
    field = value;
    write();
    if (isChange)
        emit(this->*changed)();
}

void SettingsStore::writeCombo(const QString& codeKey, const QString& modifiersKey,
                               KeyCombo value) {
    defaults_.setValue(codeKey, value.keyCode);
    defaults_.setValue(modifiersKey, qint64{value.carbonModifiers});
}

void SettingsStore::setShowOnOpen(ShowOnOpenSource value) {
    assign(showOnOpen_, value, &SettingsStore::showOnOpenChanged,
           [&] { defaults_.setValue(Key::showOnOpen, rawValue(value)); });
}

void SettingsStore::setDedicatedPlaylistID(const QString& value) {
    assign(dedicatedPlaylistID_, value, &SettingsStore::dedicatedPlaylistIDChanged,
           [&] { defaults_.setValue(Key::dedicatedPlaylistID, value); });
}

void SettingsStore::setHotkey(KeyCombo value) {
    assign(hotkey_, value, &SettingsStore::hotkeyChanged,
           [&] { writeCombo(Key::hotkeyCode, Key::hotkeyModifiers, value); });
}

void SettingsStore::setPlaybackOrder(PlaybackOrder value) {
    assign(playbackOrder_, value, &SettingsStore::playbackOrderChanged,
           [&] { defaults_.setValue(Key::playbackOrder, rawValue(value)); });
}

void SettingsStore::setShowAlbumText(bool value) {
    assign(showAlbumText_, value, &SettingsStore::showAlbumTextChanged,
           [&] { defaults_.setValue(Key::showAlbumText, value); });
}

void SettingsStore::setInspectorEnabled(bool value) {
    assign(inspectorEnabled_, value, &SettingsStore::inspectorEnabledChanged,
           [&] { defaults_.setValue(Key::inspectorEnabled, value); });
}

void SettingsStore::setWindowMode(WindowMode value) {
    assign(windowMode_, value, &SettingsStore::windowModeChanged,
           [&] { defaults_.setValue(Key::windowMode, rawValue(value)); });
}

void SettingsStore::setViewSize(ViewSize value) {
    assign(viewSize_, value, &SettingsStore::viewSizeChanged,
           [&] { defaults_.setValue(Key::viewSize, rawValue(value)); });
}

void SettingsStore::setSummonGesture(SummonGesture value) {
    assign(summonGesture_, value, &SettingsStore::summonGestureChanged, [&] {
        defaults_.setValue(Key::summonGesture, rawValue(value));
        gestureSwitch_.follow(value);
    });
}

void SettingsStore::setTracklistKey(KeyCombo value) {
    assign(tracklistKey_, value, &SettingsStore::tracklistKeyChanged,
           [&] { writeCombo(Key::tracklistCode, Key::tracklistModifiers, value); });
}

void SettingsStore::setConfirmKey(KeyCombo value) {
    assign(confirmKey_, value, &SettingsStore::confirmKeyChanged,
           [&] { writeCombo(Key::confirmCode, Key::confirmModifiers, value); });
}

void SettingsStore::setMusicServiceKind(MusicServiceKind value) {
    assign(musicServiceKind_, value, &SettingsStore::musicServiceKindChanged,
           [&] { defaults_.setValue(Key::musicServiceKind, rawValue(value)); });
}

void SettingsStore::setMenuBarIconDynamic(bool value) {
    assign(menuBarIconDynamic_, value, &SettingsStore::menuBarIconDynamicChanged,
           [&] { defaults_.setValue(Key::menuBarIconDynamic, value); });
}

void SettingsStore::setSpotifyUsername(const QString& value) {
    assign(spotifyUsername_, value, &SettingsStore::spotifyUsernameChanged,
           [&] { defaults_.setValue(Key::spotifyUsername, value); });
}
