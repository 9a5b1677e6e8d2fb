#include "PopupViews.h"
#include "base/Log.h"
#include "base/QtScheduler.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/DesktopActivationPolicy.h"
#include "platform/DesktopWorkspace.h"
#include "platform/EffectSoundPlayer.h"
#include "platform/EvdevContactFrameSource.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/KeychainSecretStore.h"
#include "platform/LinuxRunningApps.h"
#include "platform/LinuxScriptHost.h"
#include "platform/MprisSpotifyDesktop.h"
#include "platform/NetworkHttpClient.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/SymbolicHotkeyTable.h"
#include "platform/TerminationSignals.h"
#include "platform/TrayStatusItem.h"
#include "platform/XcbGlobalHotkeyBackend.h"
#include "platform/XdgAutostartLoginItem.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelWindow.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"
#include "preferences/CacheFiles.h"
#include "preferences/PreferencesController.h"
#include "preferences/PreferencesWindow.h"
#include "services/applemusic/AppleMusicService.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/SpotifyInternalService.h"
#include "shell/AppDelegate.h"
#include "shell/DarkAppearance.h"
#include "shell/GestureManager.h"
#include "shell/HotkeyManager.h"
#include "shell/LaunchWarmUp.h"
#include "shell/LoginItemManager.h"
#include "shell/StatusItemController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

namespace {

// The application's own identifier; the Spotify tokens are stored under it in the keyring.
const QString applicationIdentifier = QStringLiteral("app.murrelow.Murrelow");

// How long a quit waits for the keyring to carry out a logout or a refreshed token pair.
constexpr auto keyringWriteWait = std::chrono::seconds(2);

// Global shortcuts and panel placement need X11: on a Wayland session run through XWayland.
void preferX11() {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool hasVisibleWindows() {
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWindow* w) { return w->isVisible() && w->type() != Qt::ToolTip; });
}

// Shown without a modal loop of its own: the program's events go on while it is open.
void showAboutPanel() {
    auto* about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Murrelow"),
                                  QStringLiteral("<b>Murrelow</b><p>Version %1</p>")
                                      .arg(QCoreApplication::applicationVersion()),
                                  QMessageBox::Ok);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        about->setIconPixmap(icon.pixmap(64));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

} // namespace

int main(int argc, char** argv) {
    installLogHandler();
    preferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Murrelow"));
    QApplication::setApplicationVersion(QStringLiteral(MURRELOW_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // a tray application outlives its windows

    SingleInstanceGuard instance;
    if (!instance.claim())
        return 0;

    const AppPaths paths = AppPaths::fromEnvironment();
    JsonFileDefaultsStore defaults(paths.defaultsFile());
    GestureSwitch gestureSwitch;
    SettingsStore settings(defaults, gestureSwitch);
    QtScheduler scheduler;
    DesktopWorkspace workspace;
    NetworkHttpClient http;
    // The keyring is read when the Spotify login is first needed, not at every start.
    std::unique_ptr<KeychainSecretStore> secrets;
    std::unique_ptr<SpotifyInternalAuth> spotifyAuth;
    auto sharedSpotifyAuth = [&]() -> SpotifyInternalAuth& {
        if (!spotifyAuth) {
            secrets = std::make_unique<KeychainSecretStore>(applicationIdentifier);
            spotifyAuth = std::make_unique<SpotifyInternalAuth>(
                http, *secrets, defaults, workspace, scheduler,
                SpotifyConfiguration::fromDefaults(defaults));
        }
        return *spotifyAuth;
    };

    LinuxScriptHost scriptHost;
    LinuxRunningApps runningApps;
    MusicServiceRegistry services([&settings] { return settings.musicServiceKind(); });
    services.registerFactory(MusicServiceKind::appleMusic, [&] {
        return std::make_unique<AppleMusicService>(
            scriptHost, runningApps, scheduler, paths, workspace,
            [&settings] { return settings.playbackOrder(); }, *QRandomGenerator::global());
    });
    const SpotifyConfiguration spotifyConfiguration = SpotifyConfiguration::fromDefaults(defaults);
    MprisSpotifyDesktop spotifyDesktop(spotifyConfiguration.desktopCommand);
    services.registerFactory(MusicServiceKind::spotify, [&] {
        return std::make_unique<SpotifyInternalService>(
            sharedSpotifyAuth(), http, spotifyConfiguration,
            SpotifyServiceContext{settings, defaults, scheduler, spotifyDesktop,
                                  *QRandomGenerator::global(), QSysInfo::machineHostName()});
    });

    AlbumMetadataCache snapshots(paths);
    LaunchWarmUp warmUp(services, settings, snapshots, scheduler);

    ArtworkCache artworkCache(paths);
    FeatureRegistry features;
    EffectSoundPlayer soundPlayer;
    soundPlayer.preload(&InterfaceSounds::allSoundFiles);
    InterfaceSounds sounds(features, soundPlayer);
    QQmlEngine popupEngine;
    AnimationClock popupClock(scheduler);
    std::unique_ptr<PopupViewModel> popup;
    const auto makePopupView = [&](QQmlEngine& engine, QQuickItem* parent) {
        QQmlComponent component(&engine, popupViewUrl());
        auto* root = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(popup.get())},
                                                   {"settings", QVariant::fromValue(&settings)},
                                                   {"registry", QVariant::fromValue(&features)},
                                                   {"clock", QVariant::fromValue(&popupClock)}}));
        if (!root)
            qFatal("The popup's views do not load: %s", qPrintable(component.errorString()));
        root->setParentItem(parent);
        return root;
    };
    PopupPanelController panel(
        [&](PopupPanelController& owner) {
            return std::make_unique<PanelWindow>(owner, workspace, scheduler, popupEngine,
                                                 makePopupView);
        },
        settings, features, scheduler);
    popup = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache, panel,
                                             sounds, scheduler);
    panel.attachViewModel(*popup);
    installPopupViews(popupEngine, *popup->artworkStore());

    DesktopActivationPolicy activation;

    XcbGlobalHotkeyBackend hotkeyBackend;
    EmptySymbolicHotkeyTable systemShortcuts;
    HotkeyManager hotkey(hotkeyBackend, systemShortcuts);
    XdgAutostartLoginItem loginItemBackend = XdgAutostartLoginItem::forCurrentUser();
    LoginItemManager loginItems(loginItemBackend);

    ApplicationCacheFiles cacheFiles(snapshots, artworkCache, paths.applicationFolder);
    PreferencesCollaborators preferencesCollaborators{settings, services, scheduler, cacheFiles};
    preferencesCollaborators.spotifyAuth = sharedSpotifyAuth;
    preferencesCollaborators.registerHotkey = [&hotkey](KeyCombo combo) {
        hotkey.registerHotkey(combo);
    };
    preferencesCollaborators.hotkeyLastError = [&hotkey] { return hotkey.lastError(); };
    preferencesCollaborators.loginItemEnabled = [&loginItems] {
        loginItems.refresh();
        return loginItems.isEnabled();
    };
    preferencesCollaborators.setLoginItemEnabled = [&loginItems](bool on) {
        loginItems.setEnabled(on);
    };
    preferencesCollaborators.relayoutPanel = [&panel] { panel.relayout(); };
    preferencesCollaborators.resetForReload = [&popup] { popup->resetForReload(); };
    preferencesCollaborators.clearArtworkStore = [&popup] { popup->artworkStore()->clear(); };
    PreferencesController preferencesController(std::move(preferencesCollaborators));
    QObject::connect(&loginItems, &LoginItemManager::isEnabledChanged, &preferencesController,
                     [&] { preferencesController.showLoginItemStatus(loginItems.isEnabled()); });
    PreferencesWindow preferences(preferencesController, activation, workspace, scheduler,
                                  {[&panel] { panel.hide(); }, [&panel] { panel.refocus(); }});

    const auto quit = [&] {
        if (!secrets)
            return QCoreApplication::quit();
        secrets->whenWritesFinished(scheduler, keyringWriteWait, [] { QCoreApplication::quit(); });
    };

    TrayStatusItem trayItem;
    StatusItemCollaborators trayCollaborators{trayItem,
                                              loginItems,
                                              settings,
                                              services,
                                              artworkCache,
                                              runningApps,
                                              scheduler,
                                              [&activation] {
                                                  activation.activateIgnoringOtherApps();
                                                  showAboutPanel();
                                              },
                                              quit};
    trayCollaborators.preferences = &preferences;
    trayCollaborators.panel = &panel;
    StatusItemController statusItem(std::move(trayCollaborators));

    EvdevContactFrameSource touchpads;
    GestureManager gestures(touchpads, gestureSwitch,
                            [&settings] { return settings.summonGesture(); });

    LaunchCollaborators launch{activation, scheduler, statusItem};
    launch.hotkeySetting = [&settings] { return settings.hotkey(); };
    launch.applyAppearance = applyDarkAppearance;
    launch.showAboutPanel = showAboutPanel;
    launch.terminate = quit;
    launch.hasVisibleWindows = hasVisibleWindows;
    launch.warmUp = [&warmUp] { return warmUp.run(); };
    launch.preferences = &preferences;
    launch.gestures = &gestures;
    launch.hotkey = &hotkey;
    launch.panel = &panel;
    AppDelegate delegate(std::move(launch));

    QObject::connect(&instance, &SingleInstanceGuard::reopenRequested, &delegate,
                     &AppDelegate::handleReopenRequest);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, quit);

    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                              Qt::QueuedConnection);
    // Canvas videos need the media backend, whose start (GStreamer's plugin registry: seconds on
    // a first run) would hold up the launch, or the first Canvas if left to it; a moment after
    // the launch nobody is waiting.
    QTimer::singleShot(std::chrono::seconds(1), &app, [] { QMediaPlayer backendStart; });
    // The first summon should look like any later one: what it draws is readied meanwhile.
    scheduler.after(std::chrono::milliseconds(1200), &panel, [&panel] { panel.prepareFirstShow(); });
    return app.exec();
}
