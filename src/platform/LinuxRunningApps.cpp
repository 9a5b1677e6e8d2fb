/*
 * Answers whether an application runs by checking the session bus first and the process table
 * second. Only the Spotify client's identifier is known; any other identifier gives false.
 */
#include "platform/LinuxRunningApps.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>

bool LinuxRunningApps::isRunning(const QString& bundleIdentifier) const {
    if (bundleIdentifier == QLatin1String("com.spotify.client"))
        return spotifyIsRunning();
    return false;
}

bool LinuxRunningApps::spotifyIsRunning() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // A missing bus, an invalid reply or an unregistered name all fall through to the process
    // scan. That scan also catches a client that has not yet joined the bus.
    if (bus.isConnected() && bus.interface()) {
        const auto reply =
            bus.interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.spotify"));
        if (reply.isValid() && reply.value())
            return true;
    }
    return processNamed(QStringLiteral("spotify"));
}

bool LinuxRunningApps::processNamed(const QString& name, const QString& procFolder) {
    const QDir proc(procFolder);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(proc.filePath(entry) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.read(64).trimmed() == name.toUtf8())
            return true;
    }
    return false;
}
