#pragma once

#include <QString>

// Where the program keeps its files. Nothing here creates a folder.
struct AppPaths {
    // Album-list snapshots, "tracks.json" and the artwork folder.
    QString applicationFolder;
    // The user defaults.
    QString configFolder;

    [[nodiscard]] QString defaultsFile() const;

    // From the XDG base directories: $XDG_DATA_HOME/Pendrel and $XDG_CONFIG_HOME/Murrelow, each
    // variable falling back to its standard folder under the home folder when unset or relative.
    static AppPaths fromEnvironment();
};
