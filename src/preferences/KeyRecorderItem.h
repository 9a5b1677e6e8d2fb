#pragma once

#include "platform/KeyTranslator.h"
#include "preferences/KeyRecorderModel.h"

#include <QPointer>
#include <QQuickItem>

// A recorder field's input: a click starts recording, the keys pressed then are taken through the
// recorder model, a click elsewhere or the loss of the focus ends it. While recording it also
// takes the keys that would fire a shortcut (Ctrl+Q is recorded, not run). QML draws the field
// from `text` and `recording`.
class KeyRecorderItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool singleKey READ singleKey WRITE setSingleKey NOTIFY singleKeyChanged)
    Q_PROPERTY(int keyCode READ keyCode WRITE setKeyCode NOTIFY comboChanged)
    Q_PROPERTY(int modifiers READ modifiers WRITE setModifiers NOTIFY comboChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit KeyRecorderItem(QQuickItem* parent = nullptr);

    [[nodiscard]] bool singleKey() const {
        return m_model.kind() == KeyRecorderModel::Kind::singleKey;
    }
    void setSingleKey(bool singleKey);
    [[nodiscard]] int keyCode() const { return int(m_model.combo().keyCode); }
    void setKeyCode(int keyCode);
    [[nodiscard]] int modifiers() const { return int(m_model.combo().carbonModifiers); }
    void setModifiers(int modifiers);
    [[nodiscard]] bool recording() const { return m_model.recording(); }
    [[nodiscard]] QString text() const { return m_model.text(); }

Q_SIGNALS:
    void singleKeyChanged();
    void comboChanged();
    void recordingChanged();
    void textChanged();
    // A combination was recorded.
    void taken(int keyCode, int modifiers);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleKey(QKeyEvent* event);
    // Runs a change of the model and publishes what it changed.
    template <typename F> void update(F&& change);
    void watchWindowClicks(bool on);

    KeyRecorderModel m_model{KeyRecorderModel::Kind::shortcut};
    KeyTranslator m_translator;
    QPointer<QQuickWindow> m_watchedWindow;
};
