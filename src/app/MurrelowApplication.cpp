/*
 * Wires the platform layer into the program's parts: settings, music services, snapshots, artwork,
 * the popup panel, the tray item, hotkeys, gestures, preferences and the launch delegate. The
 * constructor builds them as members that hold references to one another, registers the two
 * music-service factories and attaches the popup's view model and views. start() queues the
 * delegate's launch and schedules delayed preparation work; quit() waits on keyring writes before
 * ending the event loop; the destructor cancels outstanding requests first. The object also serves
 * as several collaborators of its own parts, passed to them as *this.
 */
#include "MurrelowApplication.h"

#include "model/ArtworkStore.h"
#include "platform/ActivationPolicy.h"
#include "popup/PanelWindow.h"
#include "popup/qml/PopupViews.h"
#include "services/applemusic/AppleMusicService.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/SpotifyInternalService.h"
#include "shell/DarkAppearance.h"

#include <QApplication>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QWindow>

namespace {

// Tooltip windows are left out, so a tooltip that is still showing does not count as a visible
// window.
bool anyWindowVisible() {
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWindow* w) { return w->isVisible() && w->type() != Qt::ToolTip; });
}

// Shown without a modal loop of its own: the program's events go on while it is open.
void openAboutPanel() {
    // The box has no parent and deletes itself when closed through WA_DeleteOnClose. show()
    // returns at once instead of running a modal loop as exec() would.
    auto* about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Murrelow"),
                                  QStringLiteral("<b>Murrelow</b><p>Version %1</p>")
                                      .arg(QCoreApplication::applicationVersion()),
                                  QMessageBox::Ok);
    const QIcon icon = QApplication::windowIcon();
    // The program's icon is shown at 64 pixels only when the application has one; otherwise the
    // box stays without an icon.
    if (!icon.isNull())
        about->setIconPixmap(icon.pixmap(64));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

} // namespace

const QString MurrelowApplication::identifier = QStringLiteral("app.murrelow.Murrelow");

// m_services reads the service kind through a lambda, so it sees the setting's current value
// whenever it asks. The panel is given a factory rather than a window: its PanelWindow is built
// when the controller calls it, and it shares m_popupEngine.
MurrelowApplication::MurrelowApplication(PlatformLayer platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)),
      m_settings(m_platform.defaults, m_gestureSwitch), m_spotifyLogin(m_platform),
      m_services([this] { return m_settings.musicServiceKind(); }), m_snapshots(m_platform.paths),
      m_warmUp(m_services, m_settings, m_snapshots, m_platform.scheduler),
      m_artworkCache(m_platform.paths), m_sounds(m_features, m_platform.sounds),
      m_popupClock(m_platform.scheduler),
      m_panel(
          [this](PopupPanelController& owner) {
              return std::make_unique<PanelWindow>(owner, m_platform.workspace,
                                                   m_platform.scheduler, m_popupEngine,
                                                   [this](QQmlEngine& engine, QQuickItem* parent) {
                                                       // Every popup view the window asks for is built by
                                                       // makePopupView, with this object's models as its
                                                       // initial properties.
                                                       return makePopupView(engine, parent);
                                                   });
          },
          m_settings, m_features, m_platform.scheduler),
      m_popup(m_settings, m_services, m_snapshots, m_artworkCache, m_panel, m_sounds,
              m_platform.http, m_platform.scheduler),
      m_hotkey(m_platform.hotkeys, m_platform.systemShortcuts), m_loginItems(m_platform.loginItem),
      m_cacheFiles(m_snapshots, m_artworkCache, m_platform.paths.applicationFolder),
      m_preferencesController(PreferencesCollaborators{m_settings, m_services, m_platform.scheduler,
                                                       m_cacheFiles, *this, *this, m_hotkey,
                                                       *this}),
      m_preferences(m_preferencesController, m_platform.activation, m_platform.workspace,
                    m_platform.scheduler,
                    {[this] { m_panel.hide(); }, [this] { m_panel.refocus(); }}),
      m_statusItem(TrayParts{m_platform.tray, m_loginItems, m_settings, m_services, m_artworkCache,
                             m_platform.runningApps, m_platform.scheduler, *this,
                             m_platform.activation, m_panel, m_preferences}),
      m_gestures(m_platform.touchpads, m_gestureSwitch,
                 [this] { return m_settings.summonGesture(); }),
      m_delegate(LaunchParts{*this, m_platform.activation, m_platform.scheduler, m_settings,
                             m_statusItem, m_panel, m_hotkey, m_gestures, m_preferences}) {
    // Both service factories are registered here, in the constructor, so they exist before start()
    // queues the launch.
    registerMusicServices();
    m_panel.attachViewModel(m_popup);
    installPopupViews(m_popupEngine, *m_popup.artworkStore());
    // Keeps the preferences' login-item status in step with the manager. The preferences
    // controller is the context object, so the connection ends when that controller is destroyed.
    connect(&m_loginItems, &LoginItemManager::isEnabledChanged, &m_preferencesController, [this] {
        m_preferencesController.loginItem()->showLoginItemStatus(m_loginItems.isEnabled());
    });
}

// Cancelled services first, then the login, while both are still whole.
MurrelowApplication::~MurrelowApplication() {
    // Whatever waits on a request ends now, while everything it may touch is whole; the members
    // go afterwards, each after those made later.
    m_services.cancelRequests();
    m_spotifyLogin.cancelRequests();
}

void MurrelowApplication::start() {
    // Queued, so the launch runs once the event loop turns rather than inside start().
    QMetaObject::invokeMethod(&m_delegate, &AppDelegate::applicationDidFinishLaunching,
                              Qt::QueuedConnection);
    // Canvas videos need the media backend, whose start (GStreamer's plugin registry: seconds on
    // a first run) would hold up the launch, or the first Canvas if left to it; a moment after
    // the launch nobody is waiting.
    m_platform.scheduler.after(mediaBackendStartDelay, this, [] { QMediaPlayer backendStart; });
    // The first summon should look like any later one: what it draws is readied meanwhile.
    m_platform.scheduler.after(firstShowPreparationDelay, &m_panel,
                               [this] { m_panel.prepareFirstShow(); });
}

void MurrelowApplication::quit() {
    // The event loop ends only when the login's keyring writes finish, with keyringWriteWait
    // passed as the wait.
    m_spotifyLogin.whenKeyringWritesFinished(keyringWriteWait, [] { QCoreApplication::quit(); });
}

void MurrelowApplication::reopen() {
    m_delegate.handleReopenRequest();
}

void MurrelowApplication::applyAppearance() {
    applyDarkAppearance();
}

void MurrelowApplication::showAboutPanel() {
    openAboutPanel();
}

// Goes through quit(), so the keyring wait applies here too.
void MurrelowApplication::terminate() {
    quit();
}

bool MurrelowApplication::hasVisibleWindows() const {
    return anyWindowVisible();
}

// Returns m_warmUp's task; the work runs as the caller awaits it.
QCoro::Task<> MurrelowApplication::warmUp() {
    return m_warmUp.run();
}

void MurrelowApplication::registerMusicServices() {
    // Each call of the factory builds a new service; the playback order is read through a lambda,
    // so the service sees the current setting.
    m_services.registerFactory(MusicServiceKind::appleMusic, [this] {
        return std::make_unique<AppleMusicService>(
            m_platform.scripts, m_platform.runningApps, m_platform.scheduler, m_platform.paths,
            m_platform.workspace, [this] { return m_settings.playbackOrder(); },
            *QRandomGenerator::global());
    });
    // The configuration is read from the defaults each time the factory runs, so a service built
    // later sees values changed since launch.
    m_services.registerFactory(MusicServiceKind::spotify, [this] {
        return std::make_unique<SpotifyInternalService>(
            m_spotifyLogin.auth(), m_platform.http,
            SpotifyConfiguration::fromDefaults(m_platform.defaults),
            SpotifyServiceContext{m_settings, m_platform.defaults, m_platform.scheduler,
                                  m_platform.spotifyDesktop, *QRandomGenerator::global(),
                                  QSysInfo::machineHostName()});
    });
}

QQuickItem* MurrelowApplication::makePopupView(QQmlEngine& engine, QQuickItem* parent) {
    // The initial properties are set as the root object is created, so the QML sees its models
    // from the start. A view that fails to load ends the program through qFatal, with the
    // component's error text.
    QQmlComponent component(&engine, popupViewUrl());
    auto* root = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&m_popup)},
                                               {"settings", QVariant::fromValue(&m_settings)},
                                               {"registry", QVariant::fromValue(&m_features)},
                                               {"clock", QVariant::fromValue(&m_popupClock)}}));
    if (!root)
        qFatal("The popup's views do not load: %s", qPrintable(component.errorString()));
    // Places the root under `parent` in the scene.
    root->setParentItem(parent);
    return root;
}

void MurrelowApplication::relayoutPanel() {
    m_panel.relayout();
}

void MurrelowApplication::resetForReload() {
    m_popup.resetForReload();
}

void MurrelowApplication::clearArtworkStore() {
    m_popup.artworkStore()->clear();
}

bool MurrelowApplication::readLoginItemEnabled() {
    // The manager refreshes before its state is read.
    m_loginItems.refresh();
    return m_loginItems.isEnabled();
}

void MurrelowApplication::setLoginItemEnabled(bool on) {
    m_loginItems.setEnabled(on);
}

// Hands out the auth object owned by the login member, not a copy.
MusicServiceLogin& MurrelowApplication::spotifyLogin() {
    return m_spotifyLogin.auth();
}
