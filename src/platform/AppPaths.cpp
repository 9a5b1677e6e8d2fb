/*
 * Works out where the program keeps its data and its configuration from the XDG environment
 * variables, falling back to the standard folders under the home directory.
 */
#include "platform/AppPaths.h"

#include <QDir>

namespace {
QString baseDirectory(const char* variable, const QString& fallbackUnderHome) {
    const QString fromEnvironment = qEnvironmentVariable(variable);
    // Relative paths are invalid in the XDG base directories and are ignored.
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    // An unset, empty or relative variable lands here: with XDG_CONFIG_HOME unset and home
    // /home/u, the config base becomes /home/u/.config.
    return QDir::homePath() + QLatin1Char('/') + fallbackUnderHome;
}
} // namespace

QString AppPaths::defaultsFile() const {
    return configFolder + QStringLiteral("/defaults.json");
}

AppPaths AppPaths::fromEnvironment() {
    return AppPaths{
        .applicationFolder = baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")) +
                             QStringLiteral("/Pendrel"),
        .configFolder = baseDirectory("XDG_CONFIG_HOME", QStringLiteral(".config")) +
                        QStringLiteral("/Murrelow"),
    };
}
