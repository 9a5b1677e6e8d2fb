/*
 * Sets up Qt and lets only one running copy go on. It builds the application over the desktop
 * platform, connects a second launch's request to reopen() and a termination signal to quit(),
 * then starts the application and enters the event loop.
 */
#include "DesktopPlatform.h"
#include "MurrelowApplication.h"
#include "base/Log.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

namespace {

// Global shortcuts and panel placement need X11: on a Wayland session run through XWayland.
void preferX11() {
    // A QT_QPA_PLATFORM the user has set wins; only an unset one is forced to xcb.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char** argv) {
    installLogHandler();
    // Must come before the QApplication constructor, which picks the platform plugin from the
    // environment.
    preferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Murrelow"));
    QApplication::setApplicationVersion(QStringLiteral(MURRELOW_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // a tray application outlives its windows

    SingleInstanceGuard instance;
    // A copy that cannot claim the instance exits with status 0 before building anything.
    if (!instance.claim())
        return 0;

    DesktopPlatform platform(MurrelowApplication::identifier);
    MurrelowApplication murrelow(platform.layer());
    QObject::connect(&instance, &SingleInstanceGuard::reopenRequested, &murrelow,
                     &MurrelowApplication::reopen);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &murrelow,
                     &MurrelowApplication::quit);
    murrelow.start();
    return app.exec();
}
