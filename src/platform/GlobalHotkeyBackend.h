#pragma once

#include <QtGlobal>
#include <functional>

// The system's global shortcut service: one combination (a macOS key code and a Carbon
// modifier mask) held at a time.
class GlobalHotkeyBackend {
public:
    virtual ~GlobalHotkeyBackend() = default;
    // Installs the handler that hears the shortcut: called on the main thread, once per press
    // however long the key is held. False when the system offers no way to listen.
    virtual bool installHandler(std::function<void()> onPressed) = 0;
    // False when the combination cannot be held (taken by another program, no such key).
    virtual bool registerHotkey(qint64 macKeyCode, quint32 carbonModifiers) = 0;
    virtual void unregisterHotkey() = 0;
};
