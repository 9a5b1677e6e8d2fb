/*
 * Drives the tray item: setup installs the ring, tooltip and menu, then a self-rearming timer and
 * the dynamic-icon setting both start icon updates. Each update checks off the main thread whether
 * the chosen service's player runs, asks the service for the playing album, and looks its cover up
 * in the artwork cache, falling back to the current track's cover. Only one update runs at a time,
 * and every suspension rechecks that the controller exists and the setting is still on.
 * m_currentPlayingAlbumID records which cover is shown, so an unchanged album skips the lookup.
 */
#include "shell/StatusItemController.h"

#include "base/Detached.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "model/ArtworkCache.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/ActivationPolicy.h"
#include "platform/RunningApps.h"
#include "platform/StatusItem.h"
#include "shell/ApplicationHost.h"
#include "shell/LoginItemManager.h"
#include "shell/PanelController.h"
#include "shell/PreferencesPresenter.h"
#include "shell/TrayIconArt.h"

#include <QMenu>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
// Picks the bundle identifier RunningApps is asked about; every kind other than spotify gets the
// second one.
QString playerBundleIdentifier(MusicServiceKind kind) {
    return kind == MusicServiceKind::spotify ? QStringLiteral("com.spotify.client")
                                             : QStringLiteral("com.apple.Music");
}
} // namespace

StatusItemController::StatusItemController(TrayParts parts, QObject* parent)
    : QObject(parent), m_parts(parts) {}

StatusItemController::~StatusItemController() {
    // The check runs on a worker and uses the running-apps object, which may go right after us.
    m_runningCheck.waitForFinished();
    if (m_menu) {
        // Detached from the item first so the item never holds a deleted menu.
        m_parts.item.setMenu(nullptr);
        delete m_menu;
    }
}

void StatusItemController::setup() {
    if (m_isSetUp)
        return;
    m_isSetUp = true;
    if (!m_parts.item.isAvailable())
        qCInfo(lcShell, "No system tray: summon the panel with the shortcut or the gesture.");
    showRing();
    m_parts.item.setToolTip(QStringLiteral("Murrelow"));
    buildMenu();
    m_parts.item.show();
    scheduleTick();
    // Queued, so the handler runs from the event loop, not during the signal's emission.
    connect(&m_parts.settings, &SettingsStore::menuBarIconDynamicChanged, this,
            &StatusItemController::onDynamicIconChanged, Qt::QueuedConnection);
    // Applies the current setting on the next event-loop pass, so a dynamic icon need not wait
    // three seconds for the first tick.
    QMetaObject::invokeMethod(this, &StatusItemController::onDynamicIconChanged,
                              Qt::QueuedConnection);
}

void StatusItemController::buildMenu() {
    QMenu* old = m_menu;
    // Each call builds a fresh menu; rebuilding is how the Launch on Login check mark is
    // refreshed.
    m_menu = new QMenu;
    m_menu->addAction(QStringLiteral("Show Murrelow"), this, &StatusItemController::showPopup);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("About Murrelow"), this, [this] {
        m_parts.activation.activateIgnoringOtherApps();
        m_parts.application.showAboutPanel();
    });
    m_menu->addAction(QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this,
                      &StatusItemController::showPreferences);
    m_menu->addSeparator();
    QAction* login = m_menu->addAction(QStringLiteral("Launch on Login"), this,
                                       &StatusItemController::toggleLogin);
    login->setCheckable(true);
    login->setChecked(m_parts.loginItems.isEnabled());
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Quit Murrelow"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                      [this] { m_parts.application.terminate(); });
    m_parts.item.setMenu(m_menu);
    if (old)
        old->deleteLater(); // it may be the menu whose entry is being handled
}

void StatusItemController::showPopup() {
    togglePanel(m_parts.panel);
}

void StatusItemController::showPreferences() {
    m_parts.preferences.show();
}

void StatusItemController::toggleLogin() {
    // setEnabled rereads the system's status, so a refused change leaves isEnabled unchanged and
    // the rebuilt menu shows that.
    m_parts.loginItems.setEnabled(!m_parts.loginItems.isEnabled());
    if (m_isSetUp)
        buildMenu();
}

void StatusItemController::scheduleTick() {
    // Each run arms the next one, giving an update every three seconds while the controller lives.
    m_tick.schedule(m_parts.scheduler, nowPlayingInterval, [self = QPointer(this)] {
        // The callback may fire after destruction; the QPointer makes that a no-op.
        if (!self)
            return;
        self->startIconUpdate();
        self->scheduleTick();
    });
}

void StatusItemController::onDynamicIconChanged() {
    if (m_parts.settings.menuBarIconDynamic()) {
        startIconUpdate();
    } else {
        // Cleared so that turning the setting back on draws the cover again even for the same
        // album.
        m_currentPlayingAlbumID.reset();
        showRing();
    }
}

void StatusItemController::startIconUpdate() {
    startDetached(this, QStringLiteral("Tray icon update"),
                  [this] { return updateNowPlayingIcon(); });
}

void StatusItemController::showRing() {
    m_parts.item.setIcon(ringTrayIcon());
}

void StatusItemController::resetIcon() {
    // Skips the setIcon on every tick while the ring is already shown.
    if (!m_currentPlayingAlbumID)
        return;
    m_currentPlayingAlbumID.reset();
    showRing();
}

QCoro::Task<> StatusItemController::updateNowPlayingIcon() {
    // Updates overlap when the service is slow: one at a time, the next tick tries again.
    if (m_updateInFlight)
        co_return;
    m_updateInFlight = true;
    // The flag is reset only if the controller survived the await, since after deletion its
    // members no longer exist.
    QPointer<StatusItemController> self(this);
    // Any failure is swallowed: the icon stays as it was and the next tick tries again.
    try {
        co_await runIconUpdate();
    } catch (...) {
    }
    if (self)
        m_updateInFlight = false;
}

QCoro::Task<std::optional<QImage>> StatusItemController::cachedCover(QString key) {
    // Memory first, then a background disk read; decoding happens on a worker, and a null image
    // counts as no cover.
    std::optional<Cover> cover = m_parts.artwork.memoryCover(key);
    if (!cover) {
        auto disk = m_parts.artwork.diskCoverInBackground(key);
        cover = co_await disk;
    }
    if (!cover)
        co_return std::nullopt;
    auto decoding = QtConcurrent::run([cover = *cover] { return cover.decode(); });
    const QImage image = co_await decoding;
    if (image.isNull())
        co_return std::nullopt;
    co_return std::optional<QImage>(image);
}

// After every suspension: stop when the controller is gone or the user turned the dynamic icon
// off meanwhile (the ring is already back then).
QCoro::Task<> StatusItemController::runIconUpdate() {
    QPointer<StatusItemController> self(this);
    // Captures self by reference, so every check uses the same guard: false once the controller is
    // deleted or the dynamic icon is off.
    auto stillWanted = [&self] { return self && self->m_parts.settings.menuBarIconDynamic(); };
    if (!m_parts.settings.menuBarIconDynamic()) {
        resetIcon();
        co_return;
    }

    const MusicServiceKind kind = m_parts.settings.musicServiceKind();
    const QString bundle = playerBundleIdentifier(kind);
    RunningApps* apps = &m_parts.runningApps;
    // Kept in a member so the destructor can wait for the worker, which reads the running-apps
    // object.
    m_runningCheck = QtConcurrent::run([apps, bundle] { return apps->isRunning(bundle); });
    QFuture<bool> runningCheck = m_runningCheck;
    const bool running = co_await runningCheck;
    if (!stillWanted())
        co_return;
    if (!running) { // never ask the service: that could start the player
        resetIcon();
        co_return;
    }

    auto albumTask = m_parts.services.current().fetchNowPlayingAlbumID();
    const std::optional<QString> albumID = co_await std::move(albumTask);
    if (!stillWanted())
        co_return;
    if (!albumID || albumID->isEmpty()) {
        resetIcon();
        co_return;
    }
    // The icon already shows this album, so the cover lookup is skipped.
    if (albumID == m_currentPlayingAlbumID)
        co_return;

    // The cache key is the kind's raw value, a colon and the ID.
    const QString prefix = rawValue(m_parts.settings.musicServiceKind()) + u':';
    auto albumCover = cachedCover(prefix + *albumID);
    std::optional<QImage> cover = co_await std::move(albumCover);
    if (!stillWanted())
        co_return;
    // No cached album cover: try the cover stored under the current track's ID.
    if (!cover) {
        auto trackTask = m_parts.services.current().fetchCurrentTrackID();
        const std::optional<QString> trackID = co_await std::move(trackTask);
        if (!stillWanted())
            co_return;
        if (trackID && !trackID->isEmpty()) {
            auto trackCover = cachedCover(prefix + *trackID);
            cover = co_await std::move(trackCover);
            if (!stillWanted())
                co_return;
        }
    }

    // coverTrayIcon yields nothing for a cover without pixels, which is treated like a missing
    // one.
    const std::optional<QIcon> icon = cover ? coverTrayIcon(*cover) : std::nullopt;
    if (!icon) {
        // Forgetting the album lets the next tick retry it instead of being stopped by the
        // equality check above.
        m_currentPlayingAlbumID.reset();
        showRing();
        co_return;
    }
    m_currentPlayingAlbumID = *albumID;
    m_parts.item.setIcon(*icon);
}
