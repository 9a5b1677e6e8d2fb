/*
 * Tests KeyRecorderModel, which turns key events into a KeyCombo while it is recording. In
 * shortcut mode a key press needs a modifier. In singleKey mode it takes one key, or a modifier on
 * its press. Each handle() call returns the combo taken or nullopt, and taking a combo or
 * cancelling ends recording. A table of Steps checks the rules event by event. Other tests feed
 * real presses through KeyTranslator, check an idle recorder and check the shown text.
 */
#include "preferences/KeyRecorderModel.h"
#include "platform/KeyTranslator.h"

#include <QList>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using Kind = KeyRecorderModel::Kind;
constexpr auto down = KeyEvent::Type::keyDown;
constexpr auto flags = KeyEvent::Type::flagsChanged;

// One event fed to the model, the combo handle() should return for it, and whether the model
// should still be recording afterwards.
struct Step {
    KeyEvent event;
    std::optional<KeyCombo> taken;
    bool recordingAfter;
};

struct Case {
    const char* name;
    Kind kind;
    QList<Step> steps;
};

// gtest uses this overload to print a failing parameter as its case name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RecorderCases : public ::testing::TestWithParam<Case> {};

// The model's combo is read before recording starts, so the final check can tell "unchanged" apart
// from "taken".
TEST_P(RecorderCases, TakesOnlyWhatTheRecorderAccepts) {
    const Case& c = GetParam();
    KeyRecorderModel model(c.kind);
    const KeyCombo before = model.combo();
    model.startRecording();
    std::optional<KeyCombo> last;
    for (const Step& step : c.steps) {
        const std::optional<KeyCombo> taken = model.handle(step.event);
        EXPECT_EQ(taken, step.taken) << "key " << step.event.keyCode;
        EXPECT_EQ(model.recording(), step.recordingAfter) << "key " << step.event.keyCode;
        if (taken)
            last = taken;
    }
    // The combo ends as the last one taken. Steps that wait or cancel leave the starting combo as
    // it was.
    EXPECT_EQ(model.combo(), last.value_or(before));
}

// shiftHeld and commandOption are modifier flag sets for the table below.
const quint64 shiftHeld = KeyEvent::shiftFlag;
const quint64 commandOption = KeyEvent::commandFlag | KeyEvent::optionFlag;

// In shortcut mode, a key with no modifier and a lone flagsChanged both return nullopt and keep
// recording. Caps Lock and numeric-pad flags are dropped, so only command and option stay in the
// combo. In singleKey mode, a flagsChanged with a flag set is taken with that key's own code,
// while one with no flags is ignored. The key named Escape, code 53, cancels in both modes, even
// with command held.
INSTANTIATE_TEST_SUITE_P(
    Steps, RecorderCases,
    ::testing::Values(
        Case{"shortcut: a plain letter waits, Shift+letter is taken",
             Kind::shortcut,
             {{{down, 38, 0}, std::nullopt, true},
              {{down, 38, shiftHeld}, KeyCombo{38, KeyCombo::shift}, false}}},
        Case{"shortcut: Caps Lock and other flags do not count",
             Kind::shortcut,
             {{{down, 40, commandOption | KeyEvent::capsLockFlag | KeyEvent::numericPadFlag},
               KeyCombo{40, KeyCombo::command | KeyCombo::option},
               false}}},
        Case{"shortcut: Escape cancels, even with a modifier",
             Kind::shortcut,
             {{{down, 53, KeyEvent::commandFlag}, std::nullopt, false}}},
        Case{"shortcut: a lone modifier is not a shortcut",
             Kind::shortcut,
             {{{flags, 56, shiftHeld}, std::nullopt, true}}},
        Case{"shortcut: Ctrl+Q is recorded",
             Kind::shortcut,
             {{{down, 12, KeyEvent::controlFlag}, KeyCombo{12, KeyCombo::control}, false}}},
        Case{"key: Return alone is taken with no modifiers",
             Kind::singleKey,
             {{{down, 36, 0}, KeyCombo{36, 0}, false}}},
        Case{"key: a modifier is taken on its press, by its own side",
             Kind::singleKey,
             {{{flags, 60, shiftHeld}, KeyCombo{60, KeyCombo::shift}, false}}},
        Case{"key: releasing a modifier records nothing",
             Kind::singleKey,
             {{{flags, 58, 0}, std::nullopt, true},
              {{flags, 55, KeyEvent::commandFlag}, KeyCombo{55, KeyCombo::command}, false}}},
        Case{"key: a key with held modifiers keeps them",
             Kind::singleKey,
             {{{down, 49, KeyEvent::controlFlag}, KeyCombo{49, KeyCombo::control}, false}}},
        Case{"key: Escape cancels", Kind::singleKey, {{{down, 53, 0}, std::nullopt, false}}}));

// Caps Lock as the keyboard reports it, through the translator the recorder field uses.
TEST(KeyRecorderModel, CapsLockIsNeverRecorded) {
    using Press = KeyTranslator::Press;
    // The fourth field is true for the press and false for the release. Both use the same native
    // code.
    const Press capsDown{Qt::Key_CapsLock, 66, {}, true, false};
    const Press capsUp{Qt::Key_CapsLock, 66, {}, false, false};
    // The combos taken use the recorder's codes (56, 40), not the native codes of the presses (50,
    // 45), so the translator maps each code. In shortcut mode the Control press alone takes
    // nothing, and only K with Control held is taken.
    const struct {
        Kind kind;
        QList<Press> after; // what is taken once Caps Lock went down and up
        KeyCombo taken;
    } cases[] = {
        {Kind::singleKey, {{Qt::Key_Shift, 50, {}, true, false}}, {56, KeyCombo::shift}},
        {Kind::shortcut,
         {{Qt::Key_Control, 37, {}, true, false},
          {Qt::Key_K, 45, Qt::ControlModifier, true, false}},
         {40, KeyCombo::control}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind == Kind::singleKey ? "key recorder" : "shortcut recorder");
        KeyRecorderModel model(c.kind);
        KeyTranslator keys;
        model.startRecording();
        // Caps Lock goes down and up twice. translate() may produce no event, and any event it
        // does produce must return nullopt and leave the model recording.
        for (const Press& press : {capsDown, capsUp, capsDown, capsUp}) {
            if (const std::optional<KeyEvent> event = keys.translate(press)) {
                EXPECT_EQ(model.handle(*event), std::nullopt);
            }
            EXPECT_TRUE(model.recording());
        }
        std::optional<KeyCombo> taken;
        for (const Press& press : c.after)
            if (const std::optional<KeyEvent> event = keys.translate(press))
                taken = model.handle(*event);
        EXPECT_EQ(taken, c.taken);
    }
}

// Before startRecording and after stopRecording, handle() returns nullopt and the combo from
// setCombo stays as it was.
TEST(KeyRecorderModel, AnIdleRecorderSwallowsEverything) {
    KeyRecorderModel model(Kind::singleKey);
    model.setCombo({56, KeyCombo::shift});
    EXPECT_EQ(model.handle({down, 36, 0}), std::nullopt);
    EXPECT_EQ(model.handle({flags, 59, KeyEvent::controlFlag}), std::nullopt);
    EXPECT_EQ(model.combo(), (KeyCombo{56, KeyCombo::shift}));

    model.startRecording();
    model.stopRecording(); // the focus went elsewhere
    EXPECT_EQ(model.handle({down, 36, 0}), std::nullopt);
    EXPECT_EQ(model.combo(), (KeyCombo{56, KeyCombo::shift}));
}

// While recording, text() shows a prompt. Otherwise it shows the combo: each kind's default, or
// the one set by setCombo.
TEST(KeyRecorderModel, ShowsThePromptWhileRecordingElseTheCombination) {
    KeyRecorderModel shortcut(Kind::shortcut);
    EXPECT_EQ(shortcut.text(), "⌥⌘J");
    shortcut.startRecording();
    EXPECT_EQ(shortcut.text(), "Press a shortcut…");

    KeyRecorderModel key(Kind::singleKey);
    EXPECT_EQ(key.text(), "Return");
    key.setCombo({56, KeyCombo::shift});
    EXPECT_EQ(key.text(), "⇧");
    key.startRecording();
    EXPECT_EQ(key.text(), "Press a key…");
}

} // namespace
