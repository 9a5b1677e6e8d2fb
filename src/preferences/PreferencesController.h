#pragma once

#include "base/KeyCombo.h"
#include "model/Enumerations.h"
#include "preferences/CacheClearing.h"
#include "preferences/HotkeyRegistration.h"
#include "preferences/LoginItemSwitch.h"
#include "preferences/PlaylistChoices.h"
#include "preferences/PreferencesReach.h"
#include "preferences/SpotifyAccount.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

class CacheFiles;
class HotkeyRegistrar;
class MusicServiceRegistry;
class Scheduler;
class SettingsStore;
class MusicServiceLogin;

// What the settings window works with beside the settings: the pieces owned elsewhere that it
// changes (the panel and its view model, the global shortcut, the login item, the Spotify login).
struct PreferencesCollaborators {
    SettingsStore& settings;
    MusicServiceRegistry& services;
    Scheduler& scheduler;
    CacheFiles& cacheFiles;
    SpotifyLoginSource& spotifyLogin;
    PopupUpkeep& popup;
    HotkeyRegistrar& hotkey;
    LoginItemAccess& loginItem;
};

// The settings window's state: the page shown, the handlers of the settings its pages store, and
// the parts that do more than store (the playlist picker, the shortcut's registration, the login
// item, the Spotify login, the cache), which the pages reach as properties. The QML pages only bind
// to it and call it. A handler acts only when the value really changes.
class PreferencesController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(SettingsStore* settings READ settings CONSTANT)
    Q_PROPERTY(PlaylistChoices* playlistPicker READ playlistPicker CONSTANT)
    Q_PROPERTY(HotkeyRegistration* shortcut READ shortcut CONSTANT)
    Q_PROPERTY(LoginItemSwitch* loginItem READ loginItem CONSTANT)
    Q_PROPERTY(SpotifyAccount* spotifyAccount READ spotifyAccount CONSTANT)
    Q_PROPERTY(CacheClearing* cache READ cache CONSTANT)
    Q_PROPERTY(bool restartNoteVisible READ restartNoteVisible NOTIFY restartNoteVisibleChanged)
    Q_PROPERTY(QVariantList browseOptions READ browseOptions NOTIFY browseOptionsChanged)
    Q_PROPERTY(QVariantList gestureOptions READ gestureOptions CONSTANT)
    Q_PROPERTY(int hotkeyCode READ hotkeyCode NOTIFY hotkeyChanged)
    Q_PROPERTY(int hotkeyModifiers READ hotkeyModifiers NOTIFY hotkeyChanged)
    Q_PROPERTY(int tracklistKeyCode READ tracklistKeyCode NOTIFY tracklistKeyChanged)
    Q_PROPERTY(int tracklistKeyModifiers READ tracklistKeyModifiers NOTIFY tracklistKeyChanged)
    Q_PROPERTY(int confirmKeyCode READ confirmKeyCode NOTIFY confirmKeyChanged)
    Q_PROPERTY(int confirmKeyModifiers READ confirmKeyModifiers NOTIFY confirmKeyChanged)
    Q_PROPERTY(QString saveFailure READ saveFailure NOTIFY saveFailureChanged)

public:
    explicit PreferencesController(PreferencesCollaborators collaborators,
                                   QObject* parent = nullptr);
    ~PreferencesController() override;

    [[nodiscard]] QString page() const { return m_page; }
    void setPage(const QString& page);
    [[nodiscard]] SettingsStore* settings() const { return &m_c.settings; }
    PlaylistChoices* playlistPicker() { return &m_playlists; }
    HotkeyRegistration* shortcut() { return &m_shortcut; }
    LoginItemSwitch* loginItem() { return &m_loginItem; }
    SpotifyAccount* spotifyAccount() { return &m_spotify; }
    CacheClearing* cache() { return &m_cache; }
    [[nodiscard]] bool restartNoteVisible() const;
    [[nodiscard]] QVariantList browseOptions() const;
    [[nodiscard]] QVariantList gestureOptions() const;
    [[nodiscard]] int hotkeyCode() const;
    [[nodiscard]] int hotkeyModifiers() const;
    [[nodiscard]] int tracklistKeyCode() const;
    [[nodiscard]] int tracklistKeyModifiers() const;
    [[nodiscard]] int confirmKeyCode() const;
    [[nodiscard]] int confirmKeyModifiers() const;
    // The line that says why the settings are not saved, while their saves fail; else empty.
    [[nodiscard]] QString saveFailure() const;

    // The window came on screen: the shortcut's error, the login item, the cache size and the
    // service chosen now (against which the restart note compares).
    void viewAppeared();

    // Appearance
    Q_INVOKABLE void setShowAlbumText(bool on);
    Q_INVOKABLE void setInspectorEnabled(bool on);
    Q_INVOKABLE void setWindowMode(Choice::WindowMode mode);
    Q_INVOKABLE void setViewSize(Choice::ViewSize size);
    // Playback
    Q_INVOKABLE void setMusicServiceKind(Choice::MusicServiceKind kind);
    Q_INVOKABLE void setShowOnOpen(Choice::ShowOnOpenSource source);
    Q_INVOKABLE void setDedicatedPlaylistID(const QString& id);
    Q_INVOKABLE void setPlaybackOrder(Choice::PlaybackOrder order);
    Q_INVOKABLE void setSpotifyUsername(const QString& username);
    // Controls
    Q_INVOKABLE void setSummonGesture(Choice::SummonGesture gesture);
    Q_INVOKABLE void setTracklistKey(int keyCode, int modifiers);
    Q_INVOKABLE void setConfirmKey(int keyCode, int modifiers);
    // General
    Q_INVOKABLE void setMenuBarIconDynamic(bool dynamic);

Q_SIGNALS:
    void pageChanged();
    void restartNoteVisibleChanged();
    void browseOptionsChanged();
    void hotkeyChanged();
    void tracklistKeyChanged();
    void confirmKeyChanged();
    void saveFailureChanged();

private:
    void relayoutSoon();
    void resetForReload();

    PreferencesCollaborators m_c;
    PlaylistChoices m_playlists;
    HotkeyRegistration m_shortcut;
    LoginItemSwitch m_loginItem;
    SpotifyAccount m_spotify;
    CacheClearing m_cache;
    QString m_page = QStringLiteral("appearance");
    std::optional<MusicServiceKind> m_serviceKindAtOpen;
};
