/*
 * Keeps an XDG autostart entry for this program in the autostart folder. setEnabled writes the
 * file, or deletes it to disable. isEnabled reads the file back through desktopEntryKeys and
 * judges it as a desktop would. forCurrentUser picks the folder from XDG_CONFIG_HOME and the
 * running executable's path. entryContents builds the text that setEnabled stages.
 */
#include "platform/XdgAutostartLoginItem.h"

#include "base/AtomicFileWrite.h"
#include "platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString programPath)
    : m_folder(std::move(autostartFolder)), m_programPath(std::move(programPath)) {}

XdgAutostartLoginItem XdgAutostartLoginItem::forCurrentUser() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, and the folder falls back to
    // .config in the home folder.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return XdgAutostartLoginItem(config + QStringLiteral("/autostart"),
                                 QCoreApplication::applicationFilePath());
}

QString XdgAutostartLoginItem::entryPath() const {
    return m_folder + u'/' + QLatin1String(fileName);
}

bool XdgAutostartLoginItem::isEnabled() const {
    QFile file(entryPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB of the entry are read, so keys beyond that are not seen.
    const auto keys = desktopEntryKeys(file.read(64 * 1024));
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    // A file without an Exec key counts as disabled even when nothing hides it.
    return keys.contains(QStringLiteral("Exec"));
}

bool XdgAutostartLoginItem::setEnabled(bool enabled) {
    if (!enabled) {
        QFile file(entryPath());
        // Disabling succeeds at once when there is no file to remove.
        return !file.exists() || file.remove();
    }
    if (!QDir().mkpath(m_folder))
        return false;
    AtomicFileWrite file(entryPath());
    // The && means commit runs only after a successful stage, and both must succeed.
    return file.stage(entryContents(m_programPath)) && file.commit();
}

QByteArray XdgAutostartLoginItem::entryContents(const QString& programPath) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Murrelow\n"
                                        "Comment=Your albums as a cover flow\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(desktopEntryExecArgument(programPath));
    return text.toUtf8();
}
