#pragma once

#include "platform/AppPaths.h"

#include <functional>
#include <memory>

class ActivationPolicy;
class ContactFrameSource;
class DefaultsStore;
class GlobalHotkeyBackend;
class HttpClient;
class LoginItemBackend;
class RunningApps;
class Scheduler;
class ScriptHost;
class SecretStore;
class SoundPlayer;
class SpotifyDesktop;
class StatusItem;
class SymbolicHotkeyTable;
class Workspace;

// What the application needs of the system it runs on: the desktop's pieces on a real session,
// fakes in tests. Every piece outlives the application built over it.
struct PlatformLayer {
    AppPaths paths;
    Scheduler& scheduler;
    DefaultsStore& defaults;
    HttpClient& http;
    Workspace& workspace;
    ActivationPolicy& activation;
    ScriptHost& scripts;
    RunningApps& runningApps;
    SpotifyDesktop& spotifyDesktop;
    SoundPlayer& sounds;
    StatusItem& tray;
    GlobalHotkeyBackend& hotkeys;
    const SymbolicHotkeyTable& systemShortcuts;
    LoginItemBackend& loginItem;
    ContactFrameSource& touchpads;
    // Opens the keyring; called at most once, when the Spotify login is first needed.
    std::function<std::unique_ptr<SecretStore>()> openKeyring;
};
