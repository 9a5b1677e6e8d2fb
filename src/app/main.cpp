#include "base/QtScheduler.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/DesktopActivationPolicy.h"
#include "platform/DesktopWorkspace.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/LinuxRunningApps.h"
#include "platform/LinuxScriptHost.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/TerminationSignals.h"
#include "platform/TrayStatusItem.h"
#include "services/applemusic/AppleMusicService.h"
#include "shell/AppDelegate.h"
#include "shell/DarkAppearance.h"
#include "shell/StatusItemController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QWindow>

namespace {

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

void showAboutPanel() {
    QMessageBox::about(nullptr, QStringLiteral("About Murrelow"),
                       QStringLiteral("<b>Murrelow</b><p>Version %1</p>")
                           .arg(QCoreApplication::applicationVersion()));
}

} // namespace

int main(int argc, char** argv) {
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
    SettingsStore settings(defaults);
    QtScheduler scheduler;
    LinuxScriptHost scriptHost;
    LinuxRunningApps runningApps;
    DesktopWorkspace workspace;
    MusicServiceRegistry services([&settings] { return settings.musicServiceKind(); });
    services.registerFactory(MusicServiceKind::appleMusic, [&] {
        return std::make_unique<AppleMusicService>(
            scriptHost, runningApps, scheduler, paths, workspace,
            [&settings] { return settings.playbackOrder(); }, *QRandomGenerator::global());
    });

    DesktopActivationPolicy activation;
    TrayStatusItem trayItem;
    StatusItemController statusItem(trayItem);

    LaunchCollaborators launch{activation, scheduler, statusItem};
    launch.hotkeySetting = [&settings] { return settings.hotkey(); };
    launch.applyAppearance = applyDarkAppearance;
    launch.showAboutPanel = showAboutPanel;
    launch.terminate = [] { QCoreApplication::quit(); };
    launch.hasVisibleWindows = hasVisibleWindows;
    AppDelegate delegate(std::move(launch));

    QObject::connect(&instance, &SingleInstanceGuard::reopenRequested, &delegate,
                     &AppDelegate::handleReopenRequest);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app,
                     &QCoreApplication::quit);

    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                              Qt::QueuedConnection);
    return app.exec();
}
