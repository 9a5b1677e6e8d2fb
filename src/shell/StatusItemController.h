#pragma once

#include "base/WorkItem.h"

#include <QFuture>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class ActivationPolicy;
class ApplicationHost;
class ArtworkCache;
class LoginItemManager;
class MusicServiceRegistry;
class PanelController;
class PreferencesPresenter;
class QAction;
class QImage;
class RunningApps;
class Scheduler;
class SettingsStore;
class StatusItem;

// What the tray item shows and what its menu reaches.
struct TrayParts {
    StatusItem& item;
    LoginItemManager& loginItems;
    SettingsStore& settings;
    MusicServiceRegistry& services;
    ArtworkCache& artwork;
    RunningApps& runningApps;
    Scheduler& scheduler;
    ApplicationHost& application; // the About box and the quit
    ActivationPolicy& activation;
    PanelController& panel;
    PreferencesPresenter& preferences;
};

// The application's tray item: its menu, and its icon (the ring, or the playing album's cover
// while the dynamic icon is on and that cover is already cached).
class StatusItemController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds nowPlayingInterval{3000};

    explicit StatusItemController(TrayParts parts, QObject* parent = nullptr);
    ~StatusItemController() override;

    // Puts the item in the tray with the ring and the menu, starts the now-playing timer and
    // follows the dynamic-icon setting.
    void setup();

    QMenu* menu() const { return m_menu; }
    // The album whose cover the icon shows; absent while it shows the ring.
    std::optional<QString> currentPlayingAlbumID() const { return m_currentPlayingAlbumID; }

    void showPopup();
    void showPreferences();
    void toggleLogin();

    // One icon update; skipped while another one is in flight.
    QCoro::Task<> updateNowPlayingIcon();

private:
    void buildMenu();
    void startIconUpdate();
    void scheduleTick();
    void onDynamicIconChanged();
    void showRing();
    // The ring unless it already shows.
    void resetIcon();
    QCoro::Task<std::optional<QImage>> cachedCover(QString key);
    QCoro::Task<> runIconUpdate();

    TrayParts m_parts;
    QPointer<QMenu> m_menu;
    WorkItemSlot m_tick;
    QFuture<bool> m_runningCheck;
    std::optional<QString> m_currentPlayingAlbumID;
    bool m_updateInFlight = false;
    bool m_isSetUp = false;
};
