/*
 * Checks that AppPaths::fromEnvironment takes its data and config folders from XDG_DATA_HOME and
 * XDG_CONFIG_HOME. When a variable is unset, empty or relative, it falls back to folders under
 * HOME. Building the paths must create neither folder. ScopedEnvironment sets a variable for one
 * scope and puts back its earlier value, or its absence, on destruction.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        // A null value unsets the variable instead of setting it empty, which keeps the "unset"
        // and "empty" cases apart.
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment() {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    // Holds nothing when the variable was not set before, so the destructor unsets it rather than
    // leaving an empty value.
    std::optional<QByteArray> m_saved;
};

struct PathsCase {
    const char* name;
    std::optional<QByteArray> dataHome;
    std::optional<QByteArray> configHome;
    QString applicationFolder; // "~" stands for the home folder
    QString configFolder;
};

TEST(AppPaths, FollowTheXdgBaseDirectories) {
    const PathsCase cases[] = {
        {"set", "/srv/data", "/srv/config", "/srv/data/Pendrel", "/srv/config/Murrelow"},
        {"trailingSlash", "/srv/data/", "/srv/config/", "/srv/data/Pendrel",
         "/srv/config/Murrelow"},
        {"unset", std::nullopt, std::nullopt, "~/.local/share/Pendrel", "~/.config/Murrelow"},
        {"empty", "", "", "~/.local/share/Pendrel", "~/.config/Murrelow"},
        {"relative", "data", "config", "~/.local/share/Pendrel", "~/.config/Murrelow"},
    };
    QTemporaryDir home;
    // HOME points at a fresh temporary folder, so the fallback paths are known and the existence
    // checks cannot see real folders.
    ScopedEnvironment homeVariable("HOME", home.path().toUtf8());
    const auto expand = [&](QString path) { return path.replace("~", QDir::homePath()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so both variables are restored before the next case sets them.
        ScopedEnvironment data("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment config("XDG_CONFIG_HOME", c.configHome);
        const AppPaths paths = AppPaths::fromEnvironment();
        EXPECT_EQ(paths.applicationFolder, expand(c.applicationFolder));
        EXPECT_EQ(paths.configFolder, expand(c.configFolder));
        EXPECT_EQ(paths.defaultsFile(), expand(c.configFolder) + "/defaults.json");
        EXPECT_FALSE(QDir(paths.applicationFolder).exists());
        EXPECT_FALSE(QDir(paths.configFolder).exists());
    }
}

} // namespace
