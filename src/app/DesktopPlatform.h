#pragma once

#include "PlatformLayer.h"
#include "base/QtScheduler.h"
#include "platform/DesktopActivationPolicy.h"
#include "platform/DesktopWorkspace.h"
#include "platform/EffectSoundPlayer.h"
#include "platform/EvdevContactFrameSource.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/LinuxRunningApps.h"
#include "platform/LinuxScriptHost.h"
#include "platform/MprisSpotifyDesktop.h"
#include "platform/NetworkHttpClient.h"
#include "platform/SymbolicHotkeyTable.h"
#include "platform/TrayStatusItem.h"
#include "platform/XcbGlobalHotkeyBackend.h"
#include "platform/XdgAutostartLoginItem.h"

// The platform layer of a desktop session: the user's files, the network, the X server, the
// tray, the touchpads, the sound device and the keyring.
class DesktopPlatform {
public:
    // `keyringService` names the keyring entries the program keeps.
    explicit DesktopPlatform(QString keyringService);

    PlatformLayer layer();

private:
    QString m_keyringService;
    AppPaths m_paths;
    JsonFileDefaultsStore m_defaults;
    QtScheduler m_scheduler;
    DesktopWorkspace m_workspace;
    NetworkHttpClient m_http;
    LinuxScriptHost m_scripts;
    LinuxRunningApps m_runningApps;
    MprisSpotifyDesktop m_spotifyDesktop;
    EffectSoundPlayer m_sounds;
    DesktopActivationPolicy m_activation;
    XcbGlobalHotkeyBackend m_hotkeys;
    EmptySymbolicHotkeyTable m_systemShortcuts;
    XdgAutostartLoginItem m_loginItem;
    TrayStatusItem m_tray;
    EvdevContactFrameSource m_touchpads;
};
