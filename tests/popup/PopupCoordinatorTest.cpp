/*
 * Checks how the popup's key, pinch and wheel router turns input into panel actions: closing the
 * tracklist, hiding the panel, confirming an album or track, and moving the cards or the track
 * selection. Each test starts from a panel whose 200 ms fade-in has finished. press() sends a
 * key-down through coordinator() and then advances virtual time by a second, so any play or
 * animation it started has run before the checks. The checks read back the view model's position
 * and track selection, the panel surface, and the calls recorded on the fake Music app.
 */
#include "PanelFixture.h"

using namespace std::chrono_literals;

namespace {

// Modifier bits from KeyEvent, combined with | where a combination holds more than one.
constexpr quint64 shiftFlag = KeyEvent::shiftFlag;
constexpr quint64 optionFlag = KeyEvent::optionFlag;
constexpr quint64 commandFlag = KeyEvent::commandFlag;

// Flags default to none, so the event matches only a combination without modifiers.
KeyEvent keyDown(qint64 code, quint64 flags = 0) {
    return KeyEvent{KeyEvent::Type::keyDown, code, flags};
}
// The code names the modifier key that changed, and flags hold the modifiers down after the
// change, so 0 means it was released.
KeyEvent flagsChanged(qint64 code, quint64 flags) {
    return KeyEvent{KeyEvent::Type::flagsChanged, code, flags};
}

class PopupCoordinatorTest : public PanelFixture {
protected:
    void SetUp() override {
        createPanel();
        controller.show();
        scheduler.advance(200ms);
    }
    PopupCoordinator& coordinator() { return controller.coordinator(); }
    // Presses a key and lets what it started settle.
    bool press(qint64 code, quint64 flags = 0) {
        // Read before the advance, so the result is the coordinator's answer to the key itself,
        // not to what settled afterwards.
        const bool used = coordinator().keyDown(keyDown(code, flags));
        scheduler.advance(1s);
        return used;
    }
    double position() const { return model->position(); }
    // Dereferences state(), so call it only while the tracklist is open.
    qint64 selectedTrack() const { return model->trackList()->state()->selectedIndex; }
};

TEST_F(PopupCoordinatorTest, EscapeClosesTheTrackListThenHidesThePanel) {
    openTrackList();
    // The first 53 only closes the tracklist, and the frame goes back to the small window's 530 x
    // 240. The second 53, with nothing left to close, hides the panel.
    EXPECT_TRUE(press(53));
    EXPECT_FALSE(trackListOpen());
    EXPECT_TRUE(surface().visible);
    EXPECT_EQ(surface().frame().size(), QSizeF(530, 240));

    EXPECT_TRUE(press(53));
    EXPECT_FALSE(surface().visible);
}

// A lone modifier acts on the flag change that sets it; the release that clears Shift leaves the
// tracklist as it was.
TEST_F(PopupCoordinatorTest, ShiftAloneTogglesTheTrackListOnItsPressOnly) {
    coordinator().flagsChanged(flagsChanged(56, shiftFlag));
    EXPECT_TRUE(trackListOpen());
    coordinator().flagsChanged(flagsChanged(56, 0)); // released
    EXPECT_TRUE(trackListOpen());
    // The right Shift with Command held matches too.
    coordinator().flagsChanged(flagsChanged(60, shiftFlag | commandFlag));
    EXPECT_FALSE(trackListOpen());
    EXPECT_FALSE(press(56, shiftFlag)) << "a lone-modifier combination ignores key-down";
}

TEST_F(PopupCoordinatorTest, ReturnConfirmsTheAlbumOrPlaysTheSelectedTrack) {
    // 124 moves the cover flow one card on, so the confirm that follows plays a1 rather than the
    // first album.
    EXPECT_TRUE(press(124));
    EXPECT_TRUE(press(76)) << "keypad Enter stands for Return";
    ASSERT_EQ(appleMusic().ops.playAlbum.callCount(), 1);
    EXPECT_EQ(std::get<0>(appleMusic().ops.playAlbum.lastCall()).id, "a1");
    EXPECT_FALSE(surface().visible);

    // Playing hid the panel, so it is shown again and its fade-in awaited before the tracklist
    // path is tried.
    controller.show();
    scheduler.advance(200ms);
    openTrackList();
    // 125 moves the track selection one down, so 36 plays t1, which is the second element of
    // playTrack's recorded call.
    EXPECT_TRUE(press(125));
    EXPECT_TRUE(press(36));
    ASSERT_EQ(appleMusic().ops.playTrack.callCount(), 1);
    EXPECT_EQ(std::get<1>(appleMusic().ops.playTrack.lastCall()).id, "t1");
    EXPECT_FALSE(surface().visible);
    EXPECT_FALSE(press(36, shiftFlag)) << "an extra modifier is another combination";
}

TEST_F(PopupCoordinatorTest, ALoneModifierConfirmFiresOnItsFlagChange) {
    // With a confirm combination of only Option, a key-down is ignored. The flag change that
    // reports Option held fires the play, even though it carries code 58 rather than the 61 stored
    // in the combination.
    settings.setConfirmKey(KeyCombo{61, KeyCombo::option});
    EXPECT_FALSE(press(61, optionFlag));
    EXPECT_EQ(appleMusic().ops.playAlbum.callCount(), 0);
    coordinator().flagsChanged(flagsChanged(58, optionFlag));
    scheduler.advance(1s);
    EXPECT_EQ(appleMusic().ops.playAlbum.callCount(), 1);
}

TEST_F(PopupCoordinatorTest, TheTrackListWinsWhenBothCombinationsAreOneKey) {
    // Code 36 is now bound to both actions. The tracklist is chosen, so no album plays.
    settings.setTracklistKey(KeyCombo{36, 0});
    EXPECT_TRUE(press(36));
    EXPECT_TRUE(trackListOpen());
    EXPECT_EQ(appleMusic().ops.playAlbum.callCount(), 0);
}

TEST_F(PopupCoordinatorTest, ArrowsMoveTheCardsOrTheTrackSelection) {
    // Without the tracklist, 124 and 123 each move the cover flow one card, and the position may
    // go below zero: 1 - 1 - 1 = -1.
    EXPECT_TRUE(press(124));
    EXPECT_EQ(position(), 1);
    EXPECT_TRUE(press(123));
    EXPECT_TRUE(press(123));
    EXPECT_EQ(position(), -1);
    EXPECT_FALSE(press(125)) << "up and down are not used without the tracklist";
    EXPECT_FALSE(press(126));
    EXPECT_EQ(position(), -1);

    // With four tracks the selection wraps. 124 and 125 each move it on one, giving start + 2 mod
    // 4. Then 123, 126, 126 move it back three, a net start - 1, which mod 4 is start + 3.
    openTrackList(4);
    const qint64 start = selectedTrack();
    for (qint64 code : {124, 125})
        EXPECT_TRUE(press(code));
    EXPECT_EQ(selectedTrack(), (start + 2) % 4);
    for (qint64 code : {123, 126, 126})
        EXPECT_TRUE(press(code));
    EXPECT_EQ(selectedTrack(), (start + 3) % 4);
    EXPECT_EQ(position(), -1) << "the cover flow stays put under the tracklist";
    EXPECT_FALSE(press(12)) << "other keys go on";
}

TEST_F(PopupCoordinatorTest, WithTheTrackListModuleOffItsKeysAreSwallowed) {
    // With the module off, the tracklist key is still consumed but opens nothing, and neither the
    // Shift flag change nor a 0.5 pinch opens it.
    features.setTrackListModuleEnabled(false);
    settings.setTracklistKey(KeyCombo{17, 0});
    EXPECT_TRUE(press(17));
    EXPECT_FALSE(trackListOpen());
    coordinator().flagsChanged(flagsChanged(56, shiftFlag));
    EXPECT_FALSE(coordinator().handleMagnify(ScrollPhase::changed, 0.5));
    EXPECT_FALSE(trackListOpen());
}

TEST_F(PopupCoordinatorTest, APinchOpensAndClosesTheTrackListPastItsThreshold) {
    struct Step {
        ScrollPhases phase;
        double magnification;
        bool used;
        bool openAfter;
    };
    // Each row feeds one magnify event and states whether it was consumed and whether the
    // tracklist is open afterwards. Trace: the began value counts, so 0.02 + 0.03 = 0.05 is not
    // enough. 0.0009 is dropped, and 0.001 makes 0.051, which opens the tracklist. Opening
    // restarts the sum, so 0.2 - 0.1 = 0.1, and adding -0.16 gives -0.06, which closes it. After
    // ended, a new gesture beginning at -0.5 while closed changes nothing.
    const Step steps[] = {
        {ScrollPhase::began, 0.02, false, false},
        {ScrollPhase::changed, 0.03, false, false},   // 0.05 is not past it
        {ScrollPhase::changed, 0.0009, false, false}, // noise does not count
        {ScrollPhase::changed, 0.001, true, true},
        {ScrollPhase::changed, 0.2, false, true},   // opens once
        {ScrollPhase::changed, -0.1, false, true},  // the sum is 0.1 now
        {ScrollPhase::changed, -0.16, true, false}, // -0.06: closes
        {ScrollPhase::ended, 0, false, false},
        {ScrollPhase::began, -0.5, false, false},
    };
    int index = 0;
    for (const Step& step : steps) {
        // Tags each failure with the index of its step.
        SCOPED_TRACE(index++);
        EXPECT_EQ(coordinator().handleMagnify(step.phase, step.magnification), step.used);
        EXPECT_EQ(trackListOpen(), step.openAfter);
    }
}

TEST_F(PopupCoordinatorTest, TheWheelScrollsTheTrackListNotTheCoverFlow) {
    // A wheel step of -1 moves the cover flow one card on. With the tracklist open, both the plain
    // and the phased wheel events go unconsumed and the cover flow stays at 1.
    EXPECT_TRUE(coordinator().scrollWheel(ScrollInput{false, {}, {}, 0, -1}));
    scheduler.advance(1s);
    EXPECT_EQ(position(), 1);
    openTrackList();
    EXPECT_FALSE(coordinator().scrollWheel(ScrollInput{false, {}, {}, 0, -1}));
    EXPECT_FALSE(coordinator().scrollWheel(ScrollInput{true, ScrollPhase::began, {}, 0, -300}));
    scheduler.advance(1s);
    EXPECT_EQ(position(), 1);
}

TEST_F(PopupCoordinatorTest, ShowingStartsTheNextPinchFromNothing) {
    // A partial pinch of 0.04 stays accumulated across the hide, and the next show clears it to
    // zero.
    coordinator().handleMagnify(ScrollPhase::changed, 0.04);
    EXPECT_DOUBLE_EQ(coordinator().magnifyAccumulated(), 0.04);
    controller.hide();
    // 400 ms lets the fade-out finish and order the panel out before the next show.
    scheduler.advance(400ms);
    controller.show();
    EXPECT_EQ(coordinator().magnifyAccumulated(), 0);
}

} // namespace
