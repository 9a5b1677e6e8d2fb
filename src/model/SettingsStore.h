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

public:
    static constexpr KeyCombo defaultHotkey{38, KeyCombo::command | KeyCombo::option}; // ⌥⌘J
    static constexpr KeyCombo defaultTracklistKey{56, KeyCombo::shift};                // Shift
    static constexpr KeyCombo defaultConfirmKey{36, 0};                                // Return

    SettingsStore(DefaultsStore& defaults, GestureSwitch& gestureSwitch, QObject* parent = nullptr);

    ShowOnOpenSource showOnOpen() const { return showOnOpen_; }
    QString dedicatedPlaylistID() const { return dedicatedPlaylistID_; }
    KeyCombo hotkey() const { return hotkey_; }
    PlaybackOrder playbackOrder() const { return playbackOrder_; }
    bool showAlbumText() const { return showAlbumText_; }
    bool inspectorEnabled() const { return inspectorEnabled_; }
    WindowMode windowMode() const { return windowMode_; }
    ViewSize viewSize() const { return viewSize_; }
    SummonGesture summonGesture() const { return summonGesture_; }
    KeyCombo tracklistKey() const { return tracklistKey_; }
    KeyCombo confirmKey() const { return confirmKey_; }
    MusicServiceKind musicServiceKind() const { return musicServiceKind_; }
    bool menuBarIconDynamic() const { return menuBarIconDynamic_; }
    QString spotifyUsername() const { return spotifyUsername_; }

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

signals:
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

private:
    template <typename T, typename Write>
    void assign(T& field, const T& value, void (SettingsStore::*changed)(), Write write);
    void writeCombo(const QString& codeKey, const QString& modifiersKey, KeyCombo value);

    DefaultsStore& defaults_;
    GestureSwitch& gestureSwitch_;
    ShowOnOpenSource showOnOpen_;
    QString dedicatedPlaylistID_;
    KeyCombo hotkey_;
    PlaybackOrder playbackOrder_;
    bool showAlbumText_;
    bool inspectorEnabled_;
    WindowMode windowMode_;
    ViewSize viewSize_;
    SummonGesture summonGesture_;
    KeyCombo tracklistKey_;
    KeyCombo confirmKey_;
    MusicServiceKind musicServiceKind_;
    bool menuBarIconDynamic_;
    QString spotifyUsername_;
};
