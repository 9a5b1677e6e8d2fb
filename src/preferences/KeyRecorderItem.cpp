/*
 * A Quick item that records key combinations. A press focuses it and starts recording, key presses
 * and releases go through the translator to the model, and the loss of focus or a press elsewhere
 * in the window stops it. Every change to the model runs inside `update`, which compares
 * recording, combination and text before and after and emits only the signals for what changed.
 * When recording starts or stops, `update` also adds or removes the filter on the window.
 */
#include "preferences/KeyRecorderItem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>

KeyRecorderItem::KeyRecorderItem(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    // With input methods declined, the focused item gets no input method events.
    setFlag(ItemAcceptsInputMethod, false);
}

template <typename F> void KeyRecorderItem::update(F&& change) {
    const bool wasRecording = m_model.recording();
    const KeyCombo oldCombo = m_model.combo();
    const QString oldText = m_model.text();
    change();
    if (m_model.recording() != wasRecording) {
        // The window filter follows the recording state, so clicks are watched only while
        // recording.
        watchWindowClicks(m_model.recording());
        Q_EMIT recordingChanged();
    }
    if (m_model.combo() != oldCombo)
        Q_EMIT comboChanged();
    if (m_model.text() != oldText)
        Q_EMIT textChanged();
}

void KeyRecorderItem::setSingleKey(bool singleKey) {
    if (singleKey == this->singleKey())
        return;
    update([&] {
        const KeyCombo combo = m_model.combo();
        // The model is rebuilt for the new kind and keeps the old combination; `update` compares
        // against the values from before and reports what the rebuild changed.
        m_model = KeyRecorderModel(singleKey ? KeyRecorderModel::Kind::singleKey
                                             : KeyRecorderModel::Kind::shortcut);
        m_model.setCombo(combo);
    });
    // Emitted separately because `update` does not compare the kind.
    Q_EMIT singleKeyChanged();
}

void KeyRecorderItem::setKeyCode(int keyCode) {
    update([&] { m_model.setCombo({keyCode, m_model.combo().carbonModifiers}); });
}

void KeyRecorderItem::setModifiers(int modifiers) {
    update([&] { m_model.setCombo({m_model.combo().keyCode, quint32(modifiers)}); });
}

bool KeyRecorderItem::event(QEvent* event) {
    // A key that would fire a shortcut is the one being recorded.
    if (event->type() == QEvent::ShortcutOverride && m_model.recording()) {
        // Accepting the override sends the key on as a key event instead of letting it fire a
        // shortcut. Outside recording the base class handles it.
        event->accept();
        return true;
    }
    return QQuickItem::event(event);
}

void KeyRecorderItem::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The translator's state from before the click does not carry into the new recording.
    m_translator.reset();
    forceActiveFocus(Qt::MouseFocusReason);
    update([&] { m_model.startRecording(); });
}

void KeyRecorderItem::keyPressEvent(QKeyEvent* event) {
    handleKey(event);
}

void KeyRecorderItem::keyReleaseEvent(QKeyEvent* event) {
    handleKey(event);
}

void KeyRecorderItem::handleKey(QKeyEvent* event) {
    event->accept(); // swallowed, recording or not
    const std::optional<KeyEvent> key = m_translator.translate(*event);
    // When the translator yields nothing, the model is left untouched.
    if (!key)
        return;
    std::optional<KeyCombo> taken;
    update([&] { taken = m_model.handle(*key); });
    if (taken)
        Q_EMIT this->taken(int(taken->keyCode), int(taken->carbonModifiers));
}

void KeyRecorderItem::focusOutEvent(QFocusEvent* event) {
    QQuickItem::focusOutEvent(event);
    // Reset so that keys held when focus left do not affect the next recording.
    m_translator.reset();
    update([&] { m_model.stopRecording(); });
}

void KeyRecorderItem::watchWindowClicks(bool on) {
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    // The old filter is removed first, so at most one window is ever filtered. When `window()` is
    // null, nothing is watched.
    m_watchedWindow = on ? window() : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

bool KeyRecorderItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // A press inside the item is left to `mousePressEvent`, which restarts recording.
        if (!contains(mapFromScene(press->scenePosition())))
            update([&] { m_model.stopRecording(); });
    }
    // Returning false lets the window handle the press as usual.
    return false;
}
