/*
 * Declares the settings object that QML binds to. Each Q_PROPERTY pairs a getter that returns a
 * cached member with a setter that goes through the private assign template and the setting's own
 * changed signal. The members are filled from the defaults store in the constructor and afterwards
 * change only through the setters. The three key combos are kept and signalled like the others but
 * are not exposed as properties. saveError is read-only and is refreshed from the store after
 * every setter call.
 */
#pragma once

#include "base/KeyCombo.h"
#include "model/Enumerations.h"
#include "model/SummonGesture.h"

#include <QObject>
#include <QString>

class DefaultsStore;
class GestureSwitch;

// Every user setting, published and backed by the user defaults. Reads every key once when
// created; each assignment writes its key(s) at once, even when the value is unchanged, and the
// changed signal follows only a real change. Main thread only: a worker that needs a setting gets
// a copy taken on the main thread. The gesture setting also sets the shared `GestureSwitch`.
class SettingsStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Choice::ShowOnOpenSource showOnOpen READ showOnOpen WRITE setShowOnOpen NOTIFY
                   showOnOpenChanged)
    Q_PROPERTY(QString dedicatedPlaylistID READ dedicatedPlaylistID WRITE setDedicatedPlaylistID
                   NOTIFY dedicatedPlaylistIDChanged)
    Q_PROPERTY(Choice::PlaybackOrder playbackOrder READ playbackOrder WRITE setPlaybackOrder NOTIFY
                   playbackOrderChanged)
    Q_PROPERTY(
        bool showAlbumText READ showAlbumText WRITE setShowAlbumText NOTIFY showAlbumTextChanged)
    Q_PROPERTY(bool inspectorEnabled READ inspectorEnabled WRITE setInspectorEnabled NOTIFY
                   inspectorEnabledChanged)
    Q_PROPERTY(
        Choice::WindowMode windowMode READ windowMode WRITE setWindowMode NOTIFY windowModeChanged)
    Q_PROPERTY(Choice::ViewSize viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    Q_PROPERTY(Choice::SummonGesture summonGesture READ summonGesture WRITE setSummonGesture NOTIFY
                   summonGestureChanged)
    Q_PROPERTY(Choice::MusicServiceKind musicServiceKind READ musicServiceKind WRITE
                   setMusicServiceKind NOTIFY musicServiceKindChanged)
    Q_PROPERTY(bool menuBarIconDynamic READ menuBarIconDynamic WRITE setMenuBarIconDynamic NOTIFY
                   menuBarIconDynamicChanged)
    Q_PROPERTY(QString spotifyUsername READ spotifyUsername WRITE setSpotifyUsername NOTIFY
                   spotifyUsernameChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)

public:
    // Used as fallbacks for each half separately. A stored key code combined with a missing
    // modifiers entry gives that code with this mask.
    static constexpr KeyCombo defaultHotkey{38, KeyCombo::command | KeyCombo::option}; // ⌥⌘J
    static constexpr KeyCombo defaultTracklistKey{56, KeyCombo::shift};                // Shift
    static constexpr KeyCombo defaultConfirmKey{36, 0};                                // Return

    // Keeps both references, so the defaults store and the gesture switch must outlive this
    // object.
    SettingsStore(DefaultsStore& defaults, GestureSwitch& gestureSwitch, QObject* parent = nullptr);

    // The getters return the cached members and never read the store. A value written to the store
    // by other code is not seen until a new SettingsStore is built.
    [[nodiscard]] ShowOnOpenSource showOnOpen() const { return m_showOnOpen; }
    [[nodiscard]] QString dedicatedPlaylistID() const { return m_dedicatedPlaylistID; }
    [[nodiscard]] KeyCombo hotkey() const { return m_hotkey; }
    [[nodiscard]] PlaybackOrder playbackOrder() const { return m_playbackOrder; }
    [[nodiscard]] bool showAlbumText() const { return m_showAlbumText; }
    [[nodiscard]] bool inspectorEnabled() const { return m_inspectorEnabled; }
    [[nodiscard]] WindowMode windowMode() const { return m_windowMode; }
    [[nodiscard]] ViewSize viewSize() const { return m_viewSize; }
    [[nodiscard]] SummonGesture summonGesture() const { return m_summonGesture; }
    [[nodiscard]] KeyCombo tracklistKey() const { return m_tracklistKey; }
    [[nodiscard]] KeyCombo confirmKey() const { return m_confirmKey; }
    [[nodiscard]] MusicServiceKind musicServiceKind() const { return m_musicServiceKind; }
    [[nodiscard]] bool menuBarIconDynamic() const { return m_menuBarIconDynamic; }
    [[nodiscard]] QString spotifyUsername() const { return m_spotifyUsername; }
    // Why the last save of a setting failed; empty once one succeeds again.
    [[nodiscard]] QString saveError() const { return m_saveError; }

    // Each setter writes its store key even when the value is unchanged. An enum value that
    // matches no case is dropped without writing or signalling.
    void setShowOnOpen(ShowOnOpenSource value);
    void setDedicatedPlaylistID(const QString& value);
    void setHotkey(KeyCombo value);
    void setPlaybackOrder(PlaybackOrder value);
    void setShowAlbumText(bool value);
    void setInspectorEnabled(bool value);
    void setWindowMode(WindowMode value);
    void setViewSize(ViewSize value);
    void setSummonGesture(SummonGesture value);
    void setTracklistKey(KeyCombo value);
    void setConfirmKey(KeyCombo value);
    void setMusicServiceKind(MusicServiceKind value);
    void setMenuBarIconDynamic(bool value);
    void setSpotifyUsername(const QString& value);

Q_SIGNALS:
    // Each changed signal is emitted only when the setter's value differs from the cached one.
    void showOnOpenChanged();
    void dedicatedPlaylistIDChanged();
    void hotkeyChanged();
    void playbackOrderChanged();
    void showAlbumTextChanged();
    void inspectorEnabledChanged();
    void windowModeChanged();
    void viewSizeChanged();
    void summonGestureChanged();
    void tracklistKeyChanged();
    void confirmKeyChanged();
    void musicServiceKindChanged();
    void menuBarIconDynamicChanged();
    void spotifyUsernameChanged();
    // Also emitted when the error goes back to empty after a successful save.
    void saveErrorChanged();

private:
    // `changed` is the signal to emit on a real change. `write` does the store writes, plus any
    // side effect such as updating the gesture switch.
    template <typename T, typename Write>
    void assign(T& field, const T& value, void (SettingsStore::*changed)(), Write write);
    // Shared by the three combo setters.
    void writeCombo(const QString& codeKey, const QString& modifiersKey, KeyCombo value);

    DefaultsStore& m_defaults;
    // Driven only by setSummonGesture.
    GestureSwitch& m_gestureSwitch;
    // May differ from the stored name: a stored likedSongs is held here as recentlyPlayed unless
    // the service was Spotify at construction.
    ShowOnOpenSource m_showOnOpen;
    QString m_dedicatedPlaylistID;
    KeyCombo m_hotkey;
    PlaybackOrder m_playbackOrder;
    bool m_showAlbumText;
    bool m_inspectorEnabled;
    WindowMode m_windowMode;
    ViewSize m_viewSize;
    SummonGesture m_summonGesture;
    KeyCombo m_tracklistKey;
    KeyCombo m_confirmKey;
    MusicServiceKind m_musicServiceKind;
    bool m_menuBarIconDynamic;
    QString m_spotifyUsername;
    // Starts empty and is updated only by assign.
    QString m_saveError;
};
