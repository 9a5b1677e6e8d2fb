#pragma once

#include "PlatformLayer.h"
#include "base/KeyCombo.h"
#include "base/QtScheduler.h"
#include "fakes/FakeActivationPolicy.h"
#include "fakes/FakeLoginItemBackend.h"
#include "fakes/FakeMusicApp.h"
#include "fakes/FakeSpotifyDesktop.h"
#include "fakes/FakeStatusItem.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "fakes/RecordingSoundPlayer.h"
#include "fakes/RecordingWorkspace.h"
#include "platform/ContactFrameSource.h"
#include "platform/GlobalHotkeyBackend.h"
#include "platform/NetworkHttpClient.h"
#include "platform/SymbolicHotkeyTable.h"

#include <functional>
#include <memory>
#include <optional>

// The one shortcut the program holds; the test presses it through the installed handler.
struct FakeHotkeyBackend final : GlobalHotkeyBackend {
    bool installHandler(std::function<void()> onPressed) override {
        press = std::move(onPressed);
        return true;
    }
    bool registerHotkey(qint64 code, quint32 modifiers) override {
        held = KeyCombo{code, modifiers};
        return true;
    }
    void unregisterHotkey() override { held.reset(); }

    std::function<void()> press;
    std::optional<KeyCombo> held;
};

// Touchpad frames the test hands over as if from the source's own thread.
struct ManualTouchpads final : ContactFrameSource {
    bool start(Sink s) override {
        sink = std::move(s);
        return true;
    }
    void stop() override {}
    // Four fingers down and lifted at once.
    void fourFingerTap(double at) {
        sink({1, 4, .5f, .5f, at});
        sink({1, 0, 0, 0, at + .1});
    }
    Sink sink;
};

// Every platform piece the application is built over, faked, in real time.
struct AppPlatformFakes {
    PlatformLayer layer(AppPaths paths, std::function<std::unique_ptr<SecretStore>()> openKeyring) {
        return PlatformLayer{std::move(paths), scheduler,  defaults,  http,
                             workspace,        activation, music,     music,
                             spotifyDesktop,   sounds,     tray,      hotkeys,
                             systemShortcuts,  loginItem,  touchpads, std::move(openKeyring)};
    }

    QtScheduler scheduler;
    InMemoryDefaultsStore defaults;
    NetworkHttpClient http;
    RecordingWorkspace workspace;
    FakeActivationPolicy activation;
    FakeMusicApp music{scheduler};
    FakeSpotifyDesktop spotifyDesktop;
    RecordingSoundPlayer sounds;
    FakeStatusItem tray;
    FakeHotkeyBackend hotkeys;
    EmptySymbolicHotkeyTable systemShortcuts;
    FakeLoginItemBackend loginItem;
    ManualTouchpads touchpads;
};
