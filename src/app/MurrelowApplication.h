#pragma once

#include "PlatformLayer.h"
#include "SpotifyLogin.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"
#include "preferences/CacheFiles.h"
#include "preferences/PreferencesController.h"
#include "preferences/PreferencesWindow.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationHost.h"
#include "shell/GestureManager.h"
#include "shell/HotkeyManager.h"
#include "shell/LaunchWarmUp.h"
#include "shell/LoginItemManager.h"
#include "shell/StatusItemController.h"

#include <QObject>
#include <QQmlEngine>

class QQuickItem;

// The program's object graph over the platform layer it is given: the settings, the music
// services, the panel and its view model, the settings window, the tray item, the shortcut, the
// gestures and the launch sequence that starts them.
class MurrelowApplication final : public QObject,
                                  private ApplicationHost,
                                  private PopupUpkeep,
                                  private LoginItemSwitch,
                                  private SpotifyLoginSource {
    Q_OBJECT
public:
    // The application's own identifier; the Spotify tokens are stored under it in the keyring.
    static const QString identifier;
    // How long a quit waits for the keyring to carry out a logout or a refreshed token pair.
    static constexpr Milliseconds keyringWriteWait{2000};
    static constexpr Milliseconds mediaBackendStartDelay{1000};
    static constexpr Milliseconds firstShowPreparationDelay{1200};

    explicit MurrelowApplication(PlatformLayer platform, QObject* parent = nullptr);
    ~MurrelowApplication() override;

    // Runs the launch on the next turn of the event loop, then readies what later needs time.
    void start();
    // Quits the event loop once the keyring's pending writes are done.
    void quit();
    // Another start of the program asked this one to show itself.
    void reopen();

    SettingsStore& settings() { return m_settings; }
    PopupPanelController& panel() { return m_panel; }
    PopupViewModel& popup() { return m_popup; }
    PreferencesController& preferences() { return m_preferencesController; }

private:
    void applyAppearance() override;
    void showAboutPanel() override;
    void terminate() override;
    bool hasVisibleWindows() const override;
    QCoro::Task<> warmUp() override;
    void relayoutPanel() override;
    void resetForReload() override;
    void clearArtworkStore() override;
    bool readLoginItemEnabled() override;
    void setLoginItemEnabled(bool on) override;
    MusicServiceLogin& spotifyLogin() override;

    void registerMusicServices();
    QQuickItem* makePopupView(QQmlEngine& engine, QQuickItem* parent);

    PlatformLayer m_platform;
    GestureSwitch m_gestureSwitch;
    SettingsStore m_settings;
    SpotifyLogin m_spotifyLogin;
    MusicServiceRegistry m_services;
    AlbumMetadataCache m_snapshots;
    LaunchWarmUp m_warmUp;
    ArtworkCache m_artworkCache;
    FeatureRegistry m_features;
    InterfaceSounds m_sounds;
    QQmlEngine m_popupEngine;
    AnimationClock m_popupClock;
    PopupPanelController m_panel;
    PopupViewModel m_popup;
    HotkeyManager m_hotkey;
    LoginItemManager m_loginItems;
    ApplicationCacheFiles m_cacheFiles;
    PreferencesController m_preferencesController;
    PreferencesWindow m_preferences;
    StatusItemController m_statusItem;
    GestureManager m_gestures;
    AppDelegate m_delegate;
};
