#pragma once

#include "base/KeyCombo.h"
#include "platform/ContactFrameSource.h"
#include "platform/GlobalHotkeyBackend.h"

#include <functional>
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
