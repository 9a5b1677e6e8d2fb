#pragma once

#include "platform/GlobalHotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <xcb/xcb.h>

// The global shortcut as a passive key grab on the X11 root window. The grab is taken for each
// state of the lock keys (none, Caps Lock, Num Lock, both), since X matches modifiers exactly;
// every grab is checked, and a refused one releases those taken before it. Presses are heard
// through the application's native event filter on the main thread.
class XcbGlobalHotkeyBackend final : public GlobalHotkeyBackend, public QAbstractNativeEventFilter {
public:
    // The application's own X11 connection; none on other platforms (a native Wayland session).
    XcbGlobalHotkeyBackend();
    XcbGlobalHotkeyBackend(xcb_connection_t* connection, xcb_window_t root);
    ~XcbGlobalHotkeyBackend() override;

    bool installHandler(std::function<void()> onPressed) override;
    bool registerHotkey(qint64 macKeyCode, quint32 carbonModifiers) override;
    void unregisterHotkey() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // X modifier masks for the Carbon mask, with Alt and Super where the keyboard maps them.
    [[nodiscard]] quint16 xModifiers(quint32 carbonModifiers) const;

private:
    struct ModifierMasks {
        quint16 alt = XCB_MOD_MASK_1;
        quint16 super = XCB_MOD_MASK_4;
        quint16 numLock = XCB_MOD_MASK_2;
    };
    [[nodiscard]] ModifierMasks readModifierMasks() const;
    [[nodiscard]] QList<quint16> lockVariants() const;
    void ungrab(const QList<quint16>& variants);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    ModifierMasks m_masks;
    std::function<void()> m_onPressed;
    bool m_filterInstalled = false;

    xcb_keycode_t m_keycode = 0;
    quint16 m_modifiers = 0;
    bool m_grabbed = false;
    bool m_held = false;
    xcb_timestamp_t m_lastRelease = 0;
};
