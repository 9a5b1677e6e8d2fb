/*
 * Loads every setting from the defaults store into members once, at construction, and writes each
 * one back through a single generic setter path. Small readers turn a missing or unreadable entry
 * into a fallback: empty text, true for flags, a named default case for enums, and a default for
 * each half of a key combo. Each setter passes assign the field, the new value, its changed signal
 * and a lambda that writes the store. assign stores the value, writes it, signals a real change
 * and then mirrors the store's save error. Only the summon gesture setter also updates the gesture
 * switch.
 */
#include "model/SettingsStore.h"

#include "model/GestureSwitch.h"
#include "platform/DefaultsStore.h"

namespace {
namespace Key {
// The names each setting is stored under. Renaming one orphans the stored value, and the next
// launch reads the fallback instead. Key combos use two names each, one for the code and one for
// the modifiers.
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

// A missing key reads as an empty string, so "never set" and "set to empty" look the same to
// callers.
QString readText(const DefaultsStore& defaults, const QString& key) {
    return defaults.text(key).value_or(QString());
}

// Falls back when the key is missing, is not text, or holds a name that matches no case of E. An
// unknown stored name therefore reads as the fallback rather than failing.
template <typename E> E readEnum(const DefaultsStore& defaults, const QString& key, E fallback) {
    if (const auto text = defaults.text(key))
        if (const auto value = fromRawValue<E>(*text))
            return *value;
    return fallback;
}

// A missing or non-boolean entry reads as true, so every flag read here is on by default. A flag
// that must default to off needs a different reader.
bool readFlag(const DefaultsStore& defaults, const QString& key) {
    return defaults.boolean(key).value_or(true);
}

// The two halves fall back independently; a mask must fit 32 unsigned bits.
KeyCombo readCombo(const DefaultsStore& defaults, const QString& codeKey,
                   const QString& modifiersKey, KeyCombo fallback) {
    // Starts from the full fallback so that a missing half keeps its default. For example, a
    // stored modifiers value of -1 is rejected and keeps the default mask, while a stored key code
    // is still used.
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
    // The stored name is read as usual; only the liked-songs case depends on the service.
    const auto source = readEnum(defaults, Key::showOnOpen, ShowOnOpenSource::recentlyPlayed);
    if (source == ShowOnOpenSource::likedSongs && service != MusicServiceKind::spotify)
        return ShowOnOpenSource::recentlyPlayed;
    return source;
}
} // namespace

// m_showOnOpen is left out of the initializer list. Member order would initialize it before
// m_musicServiceKind, which it needs, so the body assigns it instead.
SettingsStore::SettingsStore(DefaultsStore& defaults, GestureSwitch& gestureSwitch, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_gestureSwitch(gestureSwitch),
      m_dedicatedPlaylistID(readText(defaults, Key::dedicatedPlaylistID)),
      m_hotkey(readCombo(defaults, Key::hotkeyCode, Key::hotkeyModifiers, defaultHotkey)),
      m_playbackOrder(readEnum(defaults, Key::playbackOrder, PlaybackOrder::inOrder)),
      m_showAlbumText(readFlag(defaults, Key::showAlbumText)),
      m_inspectorEnabled(readFlag(defaults, Key::inspectorEnabled)),
      m_windowMode(readEnum(defaults, Key::windowMode, WindowMode::window)),
      m_viewSize(readEnum(defaults, Key::viewSize, ViewSize::small)),
      m_summonGesture(readEnum(defaults, Key::summonGesture, SummonGesture::fourFingerTap)),
      m_tracklistKey(
          readCombo(defaults, Key::tracklistCode, Key::tracklistModifiers, defaultTracklistKey)),
      m_confirmKey(readCombo(defaults, Key::confirmCode, Key::confirmModifiers, defaultConfirmKey)),
      m_musicServiceKind(readEnum(defaults, Key::musicServiceKind, MusicServiceKind::appleMusic)),
      m_menuBarIconDynamic(readFlag(defaults, Key::menuBarIconDynamic)),
      m_spotifyUsername(readText(defaults, Key::spotifyUsername)) {
    // Depends on the service, so it is read last.
    m_showOnOpen = readShowOnOpen(defaults, m_musicServiceKind);
}

// Shared by every setter, in this order: reject non-cases, detect a change, store the value, write
// it to the store, emit the change signal, then republish the save error. Slots connected to the
// changed signal already see the new getter value and the written store.
template <typename T, typename Write>
void SettingsStore::assign(T& field, const T& value, void (SettingsStore::*changed)(),
                           Write write) {
    // A number that is no case (QML writes numbers) would be stored as an empty name.
    if constexpr (std::is_enum_v<T>)
        if (!isCase(value))
            return;
    // The comparison happens before the assignment and uses only operator==, which is all that
    // KeyCombo and the enums need.
    const bool isChange = !(field == value);
    field = value;
    // Runs even when the value is unchanged. For example, assigning recentlyPlayed while the store
    // still holds likedSongs under the Music app emits no signal but overwrites the stored name.
    write();
    if (isChange)
        Q_EMIT(this->*changed)();
    // The error is read after every write. The signal fires only when the text differs, so a
    // repeated identical failure signals once and a later success signals the return to empty.
    if (const QString error = m_defaults.saveError(); error != m_saveError) {
        m_saveError = error;
        Q_EMIT saveErrorChanged();
    }
}

// Writes both halves of a combo under their own keys, in the same form that readCombo reads back.
void SettingsStore::writeCombo(const QString& codeKey, const QString& modifiersKey,
                               KeyCombo value) {
    m_defaults.setValue(codeKey, value.keyCode);
    // The modifiers are widened to qint64, so the stored number stays within the 0 to quint32
    // range that readCombo accepts.
    m_defaults.setValue(modifiersKey, qint64{value.carbonModifiers});
}

void SettingsStore::setShowOnOpen(ShowOnOpenSource value) {
    // Stores likedSongs whatever the service is. The liked-songs mapping is applied only when the
    // constructor reads the value back.
    assign(m_showOnOpen, value, &SettingsStore::showOnOpenChanged,
           [&] { m_defaults.setValue(Key::showOnOpen, rawValue(value)); });
}

void SettingsStore::setDedicatedPlaylistID(const QString& value) {
    assign(m_dedicatedPlaylistID, value, &SettingsStore::dedicatedPlaylistIDChanged,
           [&] { m_defaults.setValue(Key::dedicatedPlaylistID, value); });
}

void SettingsStore::setHotkey(KeyCombo value) {
    assign(m_hotkey, value, &SettingsStore::hotkeyChanged,
           [&] { writeCombo(Key::hotkeyCode, Key::hotkeyModifiers, value); });
}

void SettingsStore::setPlaybackOrder(PlaybackOrder value) {
    assign(m_playbackOrder, value, &SettingsStore::playbackOrderChanged,
           [&] { m_defaults.setValue(Key::playbackOrder, rawValue(value)); });
}

void SettingsStore::setShowAlbumText(bool value) {
    assign(m_showAlbumText, value, &SettingsStore::showAlbumTextChanged,
           [&] { m_defaults.setValue(Key::showAlbumText, value); });
}

void SettingsStore::setInspectorEnabled(bool value) {
    assign(m_inspectorEnabled, value, &SettingsStore::inspectorEnabledChanged,
           [&] { m_defaults.setValue(Key::inspectorEnabled, value); });
}

void SettingsStore::setWindowMode(WindowMode value) {
    assign(m_windowMode, value, &SettingsStore::windowModeChanged,
           [&] { m_defaults.setValue(Key::windowMode, rawValue(value)); });
}

void SettingsStore::setViewSize(ViewSize value) {
    assign(m_viewSize, value, &SettingsStore::viewSizeChanged,
           [&] { m_defaults.setValue(Key::viewSize, rawValue(value)); });
}

void SettingsStore::setSummonGesture(SummonGesture value) {
    // The store is written before the gesture switch follows. Both steps also run when the gesture
    // is unchanged, and both run before summonGestureChanged is emitted.
    assign(m_summonGesture, value, &SettingsStore::summonGestureChanged, [&] {
        m_defaults.setValue(Key::summonGesture, rawValue(value));
        m_gestureSwitch.follow(value);
    });
}

void SettingsStore::setTracklistKey(KeyCombo value) {
    assign(m_tracklistKey, value, &SettingsStore::tracklistKeyChanged,
           [&] { writeCombo(Key::tracklistCode, Key::tracklistModifiers, value); });
}

void SettingsStore::setConfirmKey(KeyCombo value) {
    assign(m_confirmKey, value, &SettingsStore::confirmKeyChanged,
           [&] { writeCombo(Key::confirmCode, Key::confirmModifiers, value); });
}

// Changing the service leaves m_showOnOpen as it is; the liked-songs mapping against the service
// happens only in the constructor.
void SettingsStore::setMusicServiceKind(MusicServiceKind value) {
    assign(m_musicServiceKind, value, &SettingsStore::musicServiceKindChanged,
           [&] { m_defaults.setValue(Key::musicServiceKind, rawValue(value)); });
}

void SettingsStore::setMenuBarIconDynamic(bool value) {
    assign(m_menuBarIconDynamic, value, &SettingsStore::menuBarIconDynamicChanged,
           [&] { m_defaults.setValue(Key::menuBarIconDynamic, value); });
}

void SettingsStore::setSpotifyUsername(const QString& value) {
    assign(m_spotifyUsername, value, &SettingsStore::spotifyUsernameChanged,
           [&] { m_defaults.setValue(Key::spotifyUsername, value); });
}
