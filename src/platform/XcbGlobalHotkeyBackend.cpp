/*
 * Implements the global shortcut on X11 with the application's xcb connection and its first root
 * window. installHandler stores the callback, reads the modifier mapping and installs the native
 * event filter. registerHotkey turns the key and Carbon modifiers into an X keycode and mask, and
 * grabs them for each lock-key state. nativeEventFilter then claims matching presses and releases
 * on the root and calls the callback once per physical press. installHandler must run first, or
 * grabbed presses reach no filter.
 */
#include "platform/XcbGlobalHotkeyBackend.h"

#include "base/KeyCombo.h"
#include "platform/MacKeyCodes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {
// Grabs go on the first screen's root only. The result is XCB_NONE when there is no connection or
// no screen.
xcb_window_t firstRoot(xcb_connection_t* connection) {
    if (!connection)
        return XCB_NONE;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : XCB_NONE;
}

xcb_connection_t* applicationConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

XcbGlobalHotkeyBackend::XcbGlobalHotkeyBackend()
    : XcbGlobalHotkeyBackend(applicationConnection(), firstRoot(applicationConnection())) {}

XcbGlobalHotkeyBackend::XcbGlobalHotkeyBackend(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection), m_root(root) {}

XcbGlobalHotkeyBackend::~XcbGlobalHotkeyBackend() {
    unregisterHotkey();
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbGlobalHotkeyBackend::installHandler(std::function<void()> onPressed) {
    // Without a connection, a root or an application, no grab could be heard, so nothing is
    // stored.
    if (!m_connection || m_root == XCB_NONE || !QCoreApplication::instance())
        return false;
    m_onPressed = std::move(onPressed);
    m_masks = readModifierMasks();
    // Repeated calls replace the callback and the masks but install the filter only once.
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

XcbGlobalHotkeyBackend::ModifierMasks XcbGlobalHotkeyBackend::readModifierMasks() const {
    ModifierMasks masks;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection),
                                       nullptr),
        &std::free);
    if (!symbols || !mapping) {
        xcb_key_symbols_free(symbols);
        return masks;
    }
    // The modifier (0 Shift ... 7 Mod5) whose keys include one of `keysyms`, as a mask.
    auto maskOf = [&](std::initializer_list<xcb_keysym_t> keysyms, quint16 fallback) -> quint16 {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (xcb_keysym_t keysym : keysyms) {
            std::unique_ptr<xcb_keycode_t, decltype(&std::free)> wanted(
                xcb_key_symbols_get_keycode(symbols, keysym), &std::free);
            if (!wanted)
                continue;
            // Rows 0 to 2 are Shift, Lock and Control, so only Mod1 to Mod5 are searched. Each
            // keycode list ends at XCB_NO_SYMBOL.
            for (int modifier = 3; modifier < 8; ++modifier) // Mod1 to Mod5
                for (int i = 0; i < perModifier; ++i)
                    for (const xcb_keycode_t* w = wanted.get(); *w != XCB_NO_SYMBOL; ++w)
                        if (codes[modifier * perModifier + i] == *w)
                            return quint16(1u << modifier);
        }
        return fallback;
    };
    masks.alt = maskOf({XK_Alt_L, XK_Alt_R}, XCB_MOD_MASK_1);
    masks.super = maskOf({XK_Super_L, XK_Super_R}, XCB_MOD_MASK_4);
    masks.numLock = maskOf({XK_Num_Lock}, XCB_MOD_MASK_2);
    xcb_key_symbols_free(symbols);
    return masks;
}

quint16 XcbGlobalHotkeyBackend::xModifiers(quint32 carbonModifiers) const {
    quint16 mask = 0;
    if (carbonModifiers & KeyCombo::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & KeyCombo::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (carbonModifiers & KeyCombo::option)
        mask |= m_masks.alt;
    if (carbonModifiers & KeyCombo::command)
        mask |= m_masks.super;
    return mask;
}

QList<quint16> XcbGlobalHotkeyBackend::lockVariants() const {
    const quint16 caps = XCB_MOD_MASK_LOCK;
    // With Num Lock on Mod2, this gives 0, 0x02, 0x10 and 0x12.
    return {0, caps, m_masks.numLock, quint16(caps | m_masks.numLock)};
}

bool XcbGlobalHotkeyBackend::registerHotkey(qint64 macKeyCode, quint32 carbonModifiers) {
    unregisterHotkey();
    if (!m_connection)
        return false;
    const std::optional<int> evdev = evdevCodeForMacKeyCode(macKeyCode);
    // X keycodes are evdev codes plus 8 and must fit in one byte.
    if (!evdev || *evdev + 8 > 255)
        return false;
    const auto keycode = xcb_keycode_t(*evdev + 8);
    m_masks = readModifierMasks(); // the keyboard may have been remapped since
    const quint16 modifiers = xModifiers(carbonModifiers);

    QList<quint16> taken;
    for (quint16 lock : lockVariants()) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 0, m_root, modifiers | lock, keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // xcb_request_check waits for the server's answer, so a grab already held by another
        // program shows up here as an error.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            // Stored first because ungrab releases the grabs using m_keycode and m_modifiers.
            m_keycode = keycode;
            m_modifiers = modifiers;
            ungrab(taken);
            return false;
        }
        taken.append(lock);
    }
    m_keycode = keycode;
    m_modifiers = modifiers;
    m_grabbed = true;
    m_held = false;
    return true;
}

void XcbGlobalHotkeyBackend::unregisterHotkey() {
    if (!m_grabbed)
        return;
    // Releases all four lock variants of the stored key and modifiers.
    ungrab(lockVariants());
    m_grabbed = false;
    m_held = false;
}

void XcbGlobalHotkeyBackend::ungrab(const QList<quint16>& variants) {
    for (quint16 lock : variants)
        xcb_ungrab_key(m_connection, m_keycode, m_root, m_modifiers | lock);
    // A round trip: the key is free for other programs once this returns.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool XcbGlobalHotkeyBackend::nativeEventFilter(const QByteArray& eventType, void* message,
                                               qintptr*) {
    if (!m_grabbed || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client. Masking it off treats sent key events
    // like real ones.
    const quint8 type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Both carry the same fields.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Only the eight modifier bits count, minus the lock keys, so a press with Caps Lock or Num
    // Lock on still matches.
    const quint16 ignored = XCB_MOD_MASK_LOCK | m_masks.numLock;
    const quint16 relevant = 0xFF & ~ignored;
    if (key->detail != m_keycode || key->event != m_root)
        return false;
    // A release is claimed and recorded whatever the modifiers, so the repeat check can see its
    // timestamp.
    if (type == XCB_KEY_RELEASE) {
        m_held = false;
        m_lastRelease = key->time;
        return true;
    }
    // Other modifier combinations on the same key pass through to the application.
    if ((key->state & relevant) != m_modifiers)
        return false;
    // Auto-repeat arrives as more presses, or as release-press pairs with one timestamp.
    const bool repeat = m_held || (m_lastRelease != 0 && key->time == m_lastRelease);
    m_held = true;
    // Matching presses are claimed even when they are repeats or no callback is set.
    if (!repeat && m_onPressed)
        m_onPressed();
    return true;
}
