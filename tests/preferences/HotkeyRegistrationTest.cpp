/*
 * Tests HotkeyRegistration, which stores a shortcut in settings, registers it through the
 * fixture's registrar and shows the registrar's error text as hotkeyError. The fixture logs each
 * registration and sets the error to `refusal` while refuseHotkey is true. This lets a test choose
 * whether each attempt succeeds. showLastError reads whatever message the registrar holds at that
 * moment.
 */
#include "preferences/HotkeyRegistration.h"
#include "PreferencesFixture.h"

#include <QSignalSpy>

namespace {

class Shortcut : public PreferencesFixture {
protected:
    PreferencesCollaborators c = collaborators();
    HotkeyRegistration shortcut{settings, c.hotkey};
};

TEST_F(Shortcut, ARefusedShortcutIsStoredAndItsMessageShownUntilAValidOne) {
    refuseHotkey = true;
    // A refused shortcut is still stored in settings. The log records the key code and the combo's
    // carbonModifiers value.
    shortcut.setHotkey(49, KeyCombo::command);
    EXPECT_EQ(settings.hotkey(), (KeyCombo{49, KeyCombo::command}));
    EXPECT_EQ(log, QStringList{"register(49,256)"});
    EXPECT_EQ(shortcut.hotkeyError(), refusal);

    refuseHotkey = false;
    shortcut.setHotkey(38, KeyCombo::command | KeyCombo::shift);
    EXPECT_EQ(shortcut.hotkeyError(), "");

    // Coming on screen shows the registrar's current message.
    hotkeyError = QStringLiteral("That shortcut is already used by macOS.");
    // The message here is set directly on the fixture, not produced by a registration, so only
    // showLastError can bring it to hotkeyError.
    shortcut.showLastError();
    EXPECT_EQ(shortcut.hotkeyError(), *hotkeyError);
}

TEST_F(Shortcut, RecordingTheStoredShortcutAgainRetriesItsRegistration) {
    // Another program held the stored shortcut at launch and has let it go since.
    const KeyCombo stored{38, KeyCombo::option | KeyCombo::command};
    settings.setHotkey(stored);
    hotkeyError = QStringLiteral("That shortcut couldn’t be registered. It may already be taken.");
    shortcut.showLastError();
    ASSERT_EQ(shortcut.hotkeyError(), *hotkeyError);
    log.clear();
    QSignalSpy messages(&shortcut, &HotkeyRegistration::hotkeyErrorChanged);

    // Setting the shortcut that is already stored is not skipped. It registers again, and the
    // success clears the message with one change signal.
    shortcut.setHotkey(int(stored.keyCode), int(stored.carbonModifiers));
    EXPECT_EQ(log, QStringList{"register(38,2304)"});
    EXPECT_EQ(shortcut.hotkeyError(), "");
    EXPECT_EQ(messages.size(), 1);

    // Still held: every take tries again and keeps the message.
    refuseHotkey = true;
    shortcut.setHotkey(int(stored.keyCode), int(stored.carbonModifiers));
    shortcut.setHotkey(int(stored.keyCode), int(stored.carbonModifiers));
    // One successful attempt and two refused ones make three log entries, so repeated refused
    // attempts are not merged.
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(shortcut.hotkeyError(), refusal);
    EXPECT_EQ(settings.hotkey(), stored);
}

} // namespace
