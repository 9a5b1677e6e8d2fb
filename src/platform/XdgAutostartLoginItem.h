#pragma once

#include "platform/LoginItemBackend.h"

#include <QString>

// The login item as an XDG autostart entry: "murrelow.desktop" in the autostart folder
// ($XDG_CONFIG_HOME/autostart). The entry counts as enabled when the file exists and neither
// hides it (Hidden=true) nor turns it off (X-GNOME-Autostart-enabled=false), as the desktops do.
class XdgAutostartLoginItem final : public LoginItemBackend {
public:
    static constexpr auto fileName = "murrelow.desktop";

    XdgAutostartLoginItem(QString autostartFolder, QString programPath);
    // The user's autostart folder and this program's own path.
    static XdgAutostartLoginItem forCurrentUser();

    [[nodiscard]] QString entryPath() const;

    [[nodiscard]] bool isEnabled() const override;
    // Writes the entry atomically (or removes it); the folder is created when missing.
    bool setEnabled(bool enabled) override;

    // The whole file for a program at `programPath`.
    static QByteArray entryContents(const QString& programPath);

private:
    QString m_folder;
    QString m_programPath;
};
