/*
 * Builds a desktop session's platform services once and hands them to the rest of the program
 * through layer(). The constructor reads the settings file and the autostart entry, and it
 * preloads the interface sounds. Keychain access is not held as a member: it is made on request
 * through a factory that captures this object.
 */
#include "DesktopPlatform.h"

#include "platform/KeychainSecretStore.h"
#include "popup/InterfaceSounds.h"
#include "services/spotify/SpotifyConfiguration.h"

// m_defaults reads the file that m_paths names, and the desktop command is read from m_defaults,
// so these rely on m_paths and m_defaults being declared above the members built from them.
DesktopPlatform::DesktopPlatform(QString keyringService)
    : m_keyringService(std::move(keyringService)), m_paths(AppPaths::fromEnvironment()),
      m_defaults(m_paths.defaultsFile()),
      m_spotifyDesktop(SpotifyConfiguration::fromDefaults(m_defaults).desktopCommand),
      m_loginItem(XdgAutostartLoginItem::forCurrentUser()) {
    // Loads every interface sound file up front.
    m_sounds.preload(&InterfaceSounds::allSoundFiles);
}

PlatformLayer DesktopPlatform::layer() {
    // The secret-store factory captures this and makes a new keychain store for m_keyringService
    // on each call, so it may only be called while this object lives.
    return PlatformLayer{
        m_paths,
        m_scheduler,
        m_defaults,
        m_http,
        m_workspace,
        m_activation,
        m_scripts,
        m_runningApps,
        m_spotifyDesktop,
        m_sounds,
        m_tray,
        m_hotkeys,
        m_systemShortcuts,
        m_loginItem,
        m_touchpads,
        [this] { return std::make_unique<KeychainSecretStore>(m_keyringService); }};
}
