#pragma once

#include "base/KeyCombo.h"
#include "base/Scheduler.h"
#include "model/Enumerations.h"
#include "model/UserPlaylist.h"
#include "preferences/PreferencesReach.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>
#include <qcoro/qcorotask.h>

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
    LoginItemSwitch& loginItem;
};

// The settings window's state and every handler of its pages; the QML pages only bind to it and
// call it. A handler acts only when the value really changes, but for the recorded shortcut,
// which is registered again at every take.
class PreferencesController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(SettingsStore* settings READ settings CONSTANT)
    Q_PROPERTY(QString hotkeyError READ hotkeyError NOTIFY hotkeyErrorChanged)
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY cacheSizeTextChanged)
    Q_PROPERTY(bool showSpotifyUsername READ showSpotifyUsername NOTIFY showSpotifyUsernameChanged)
    Q_PROPERTY(QVariantList playlists READ playlistChoices NOTIFY playlistsChanged)
    Q_PROPERTY(bool restartNoteVisible READ restartNoteVisible NOTIFY restartNoteVisibleChanged)
    Q_PROPERTY(QVariantList browseOptions READ browseOptions NOTIFY browseOptionsChanged)
    Q_PROPERTY(QVariantList gestureOptions READ gestureOptions CONSTANT)
    Q_PROPERTY(bool spotifyLoggedIn READ spotifyLoggedIn NOTIFY spotifyLoggedInChanged)
    Q_PROPERTY(bool loginItemEnabled READ loginItemEnabled NOTIFY loginItemEnabledChanged)
    Q_PROPERTY(int hotkeyCode READ hotkeyCode NOTIFY hotkeyChanged)
    Q_PROPERTY(int hotkeyModifiers READ hotkeyModifiers NOTIFY hotkeyChanged)
    Q_PROPERTY(int tracklistKeyCode READ tracklistKeyCode NOTIFY tracklistKeyChanged)
    Q_PROPERTY(int tracklistKeyModifiers READ tracklistKeyModifiers NOTIFY tracklistKeyChanged)
    Q_PROPERTY(int confirmKeyCode READ confirmKeyCode NOTIFY confirmKeyChanged)
    Q_PROPERTY(int confirmKeyModifiers READ confirmKeyModifiers NOTIFY confirmKeyChanged)

public:
    static constexpr Milliseconds playlistAssignDelay{50};
    static constexpr Milliseconds cacheRemeasureDelay{300};

    explicit PreferencesController(PreferencesCollaborators collaborators,
                                   QObject* parent = nullptr);
    ~PreferencesController() override;

    QString page() const { return m_page; }
    void setPage(const QString& page);
    SettingsStore* settings() const { return &m_c.settings; }
    QString hotkeyError() const { return m_hotkeyError.value_or(QString()); }
    QString cacheSizeText() const { return m_cacheSizeText; }
    bool showSpotifyUsername() const { return m_showSpotifyUsername; }
    const QList<UserPlaylist>& playlists() const { return m_playlists; }
    QVariantList playlistChoices() const;
    bool restartNoteVisible() const;
    QVariantList browseOptions() const;
    QVariantList gestureOptions() const;
    bool spotifyLoggedIn() const;
    bool loginItemEnabled() const { return m_loginItemEnabled; }
    int hotkeyCode() const;
    int hotkeyModifiers() const;
    int tracklistKeyCode() const;
    int tracklistKeyModifiers() const;
    int confirmKeyCode() const;
    int confirmKeyModifiers() const;

    // The window came on screen: the shortcut's error, the login item, the cache size and the
    // service chosen now (against which the restart note compares).
    void viewAppeared();

    // The login item changed elsewhere (the tray menu's entry).
    void showLoginItemStatus(bool enabled);

    // Appearance
    Q_INVOKABLE void setShowAlbumText(bool on);
    Q_INVOKABLE void setInspectorEnabled(bool on);
    Q_INVOKABLE void setWindowMode(Choice::WindowMode mode);
    Q_INVOKABLE void setViewSize(Choice::ViewSize size);
    // Playback
    Q_INVOKABLE void setMusicServiceKind(Choice::MusicServiceKind kind);
    Q_INVOKABLE void setShowOnOpen(Choice::ShowOnOpenSource source);
    Q_INVOKABLE void setDedicatedPlaylistID(const QString& id);
    Q_INVOKABLE void playlistPickerShown();
    Q_INVOKABLE void setPlaybackOrder(Choice::PlaybackOrder order);
    Q_INVOKABLE void setSpotifyUsername(const QString& username);
    Q_INVOKABLE void toggleShowSpotifyUsername();
    Q_INVOKABLE void logInToSpotify();
    Q_INVOKABLE void logOutOfSpotify();
    // Controls
    // Stores and registers the recorded shortcut, and shows the registration's message.
    Q_INVOKABLE void setHotkey(int keyCode, int modifiers);
    Q_INVOKABLE void setSummonGesture(Choice::SummonGesture gesture);
    Q_INVOKABLE void setTracklistKey(int keyCode, int modifiers);
    Q_INVOKABLE void setConfirmKey(int keyCode, int modifiers);
    // General
    Q_INVOKABLE void setLoginItemEnabled(bool on);
    Q_INVOKABLE void setMenuBarIconDynamic(bool dynamic);
    Q_INVOKABLE void clearCache();

signals:
    void pageChanged();
    void hotkeyErrorChanged();
    void cacheSizeTextChanged();
    void showSpotifyUsernameChanged();
    void playlistsChanged();
    void restartNoteVisibleChanged();
    void browseOptionsChanged();
    void spotifyLoggedInChanged();
    void loginItemEnabledChanged();
    void hotkeyChanged();
    void tracklistKeyChanged();
    void confirmKeyChanged();

private:
    void relayoutSoon();
    void resetForReload();
    void startPlaylistLoad();
    QCoro::Task<> loadPlaylists(quint64 load, MusicServiceKind kind);
    void setPlaylists(QList<UserPlaylist> playlists);
    void setHotkeyError(std::optional<QString> error);
    void measureCache();
    void setCacheSizeText(const QString& text);
    MusicServiceLogin* spotifyAuth();
    void followSpotifyAuth();

    PreferencesCollaborators m_c;
    QString m_page = QStringLiteral("appearance");
    std::optional<QString> m_hotkeyError;
    QString m_cacheSizeText;
    bool m_showSpotifyUsername = false;
    QList<UserPlaylist> m_playlists;
    std::optional<MusicServiceKind> m_serviceKindAtOpen;
    bool m_loginItemEnabled = false;
    QPointer<MusicServiceLogin> m_spotifyAuth;
    // Counts playlist loads: only the latest one's answer is shown.
    quint64 m_playlistLoad = 0;
    // Counts size measurements: an older one finishing late does not overwrite a newer text.
    quint64 m_measurement = 0;
};
