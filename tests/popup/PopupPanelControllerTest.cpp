/*
 * Checks how the panel controller shows, sizes, hides and refocuses the popup surface under
 * virtual time. A show fades the content in from opacity 0 on an ease-in curve. A hide fades it
 * out and then orders the window out, closing the tracklist and restoring opacity and the normal
 * frame. The fixture's surface records frames, glass, fade targets, and focus and order-front
 * counts for the checks. The tests also cover overlapping fades, summons and focus losses, the
 * tracklist's own frame, and the hidden first render done once the covers are read.
 */
#include "PanelFixture.h"
#include "model/ArtworkStore.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

class PopupPanelControllerTest : public PanelFixture {
protected:
    void SetUp() override { createPanel(); }
    // Shows the panel and lets the fade-in finish.
    void showFully() {
        controller.show();
        scheduler.advance(200ms);
        ASSERT_TRUE(surface().visible);
        ASSERT_EQ(surface().contentOpacity(), 1);
    }
};

TEST_F(PopupPanelControllerTest, ShowFadesInCentredOnThePointersScreen) {
    // A screen of 1280 x 770 at (1920, 30) puts the 530 x 240 frame at 1920 + (1280 - 530) / 2 =
    // 2295 and 30 + (770 - 240) / 2 = 295.
    surface().screenArea = QRectF(1920, 30, 1280, 770);
    controller.show();
    EXPECT_TRUE(surface().visible);
    EXPECT_EQ(surface().contentOpacity(), 0);
    EXPECT_EQ(surface().fadeTarget, 1);
    EXPECT_EQ(surface().lastCurve, PanelSurface::Curve::easeIn);
    // Small window mode by default: 530 x 240 around the centre of that screen.
    EXPECT_EQ(surface().frame(), QRectF(1920 + 375, 30 + 265, 530, 240));
    EXPECT_EQ(idsOnShow().first(), "a0") << "the albums are on show as the panel appears";
    const int focusedAtShow = surface().focusCount;

    // 150 ms covers both the fade-in and the focus taken again at 0.1 s.
    scheduler.advance(150ms);
    EXPECT_EQ(surface().contentOpacity(), 1);
    EXPECT_EQ(surface().focusCount, focusedAtShow + 2) << "focus taken again at once and at 0.1 s";
}

TEST_F(PopupPanelControllerTest, SizeAndGlassFollowTheSettings) {
    // Each view size in both window modes, all centred on the default screen's (960, 540).
    // Windowless frames have no glass. Each case hides and waits 400 ms so that the next show
    // starts from a hidden panel.
    struct Case {
        ViewSize size;
        WindowMode mode;
        QSizeF frame;
        std::optional<double> glass;
    };
    const Case cases[] = {
        {ViewSize::small, WindowMode::window, {530, 240}, 28},
        {ViewSize::medium, WindowMode::window, {660, 300}, 35},
        {ViewSize::big, WindowMode::window, {795, 360}, 42},
        {ViewSize::small, WindowMode::windowless, {784, 330}, std::nullopt},
        {ViewSize::medium, WindowMode::windowless, {980, 412}, std::nullopt},
        {ViewSize::big, WindowMode::windowless, {1176, 495}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Labels failures with the size and mode of the case.
        SCOPED_TRACE(rawValue(c.size).toStdString() + " " + rawValue(c.mode).toStdString());
        settings.setViewSize(c.size);
        settings.setWindowMode(c.mode);
        controller.show();
        EXPECT_EQ(surface().frame().size(), c.frame);
        EXPECT_EQ(surface().frame().center(), QPointF(960, 540));
        EXPECT_EQ(surface().glass, c.glass);
        controller.hide();
        scheduler.advance(400ms);
    }
}

TEST_F(PopupPanelControllerTest, RelayoutAppliesANewSizeAroundTheSameCentre) {
    showFully();
    settings.setViewSize(ViewSize::big);
    controller.relayout();
    // Big is 795 x 360 around the unchanged centre: 960 - 397.5 = 562.5 and 540 - 180 = 360.
    EXPECT_EQ(surface().frame(), QRectF(960 - 397.5, 540 - 180, 795, 360));
    EXPECT_EQ(surface().glass, 42);
}

TEST_F(PopupPanelControllerTest, HideFadesOutThenOrdersOutWithTheTrackListClosed) {
    showFully();
    openTrackList();
    // The window stays visible until the fade ends. Then it is ordered out, the tracklist is
    // closed, opacity is back at 1 and the frame is back at the normal 530 x 240, ready for the
    // next show.
    controller.hide();
    EXPECT_TRUE(controller.isFadingOut());
    EXPECT_EQ(surface().fadeTarget, 0);
    EXPECT_TRUE(surface().visible);

    scheduler.advance(150ms);
    EXPECT_FALSE(surface().visible);
    EXPECT_FALSE(controller.isFadingOut());
    EXPECT_FALSE(trackListOpen());
    EXPECT_FALSE(controller.isTrackListOpen());
    EXPECT_EQ(surface().contentOpacity(), 1) << "ready for the next show";
    EXPECT_EQ(surface().frame().size(), QSizeF(530, 240));
}

TEST_F(PopupPanelControllerTest, HideDuringTheFadeOutOrdersOutAtOnce) {
    showFully();
    openTrackList();
    controller.fadeOut();
    scheduler.advance(50ms);
    // A hide during a running fade does at once everything the end of the fade would have done,
    // and no fade is left pending.
    controller.hide();
    EXPECT_FALSE(surface().visible);
    EXPECT_FALSE(controller.isFadingOut());
    EXPECT_FALSE(trackListOpen());
    EXPECT_EQ(surface().contentOpacity(), 1);
    EXPECT_FALSE(surface().fadeTarget);
}

TEST_F(PopupPanelControllerTest, ShowDuringTheFadeOutKeepsThePanel) {
    showFully();
    controller.fadeOut();
    scheduler.advance(50ms);
    // A show during the fade-out cancels it, so the order-out it scheduled never runs and the
    // panel ends at full opacity.
    controller.show();
    EXPECT_FALSE(controller.isFadingOut());
    scheduler.advance(400ms);
    EXPECT_TRUE(surface().visible);
    EXPECT_EQ(surface().contentOpacity(), 1);
}

TEST_F(PopupPanelControllerTest, ToggleWhileFadingHidesAndOtherwiseFlips) {
    // toggle on a hidden panel shows it. During a fade-out it hides at once instead of showing,
    // and from hidden it shows again.
    controller.toggle();
    EXPECT_TRUE(surface().visible);
    scheduler.advance(200ms);
    controller.fadeOut();
    scheduler.advance(50ms);
    controller.toggle();
    EXPECT_FALSE(surface().visible) << "a summon during the fade-out hides at once";
    controller.toggle();
    EXPECT_TRUE(surface().visible);
}

TEST_F(PopupPanelControllerTest, ASummonAfterAPlayIsNotUndoneByTheDismissal) {
    showFully();
    // The dismissal fades the panel out, and it is gone by 160 ms. Whatever the dismissal left
    // scheduled must not hide the summon that follows.
    controller.dismissAfterPlay();
    scheduler.advance(160ms);
    EXPECT_FALSE(surface().visible);
    controller.toggle(); // summoned again within 0.3 s of the play
    ASSERT_TRUE(surface().visible);
    scheduler.advance(500ms);
    EXPECT_TRUE(surface().visible);
    EXPECT_EQ(surface().contentOpacity(), 1);
}

TEST_F(PopupPanelControllerTest, AnEarlierFadeDoesNotCutALaterOneShort) {
    // Timeline: the first fade starts at 0, the show comes at 100 ms and the second fade at 200
    // ms. At 310 ms the panel must still be fading, and by 350 ms the second fade has ordered it
    // out.
    showFully();
    controller.fadeOut();
    scheduler.advance(100ms);
    controller.show();
    scheduler.advance(100ms);
    controller.fadeOut(); // due to end at 0.35 s; the first fade's fallback runs at 0.3 s
    scheduler.advance(110ms);
    EXPECT_TRUE(surface().visible);
    EXPECT_TRUE(controller.isFadingOut());
    scheduler.advance(40ms);
    EXPECT_FALSE(surface().visible);
    EXPECT_FALSE(controller.isFadingOut());
}

TEST_F(PopupPanelControllerTest, DismissAfterPlayOfAHiddenPanelOnlyClosesTheTrackList) {
    showFully();
    openTrackList();
    // Two hides in a row order the panel out at once. The tracklist reopened on the model while
    // the panel is hidden is then only closed by dismissAfterPlay, and no fade is started.
    controller.hide();
    controller.hide(); // at once
    ASSERT_FALSE(surface().visible);
    model->trackList()->openTrackList();
    controller.dismissAfterPlay();
    EXPECT_FALSE(trackListOpen());
    EXPECT_FALSE(surface().visible);
    EXPECT_FALSE(surface().fadeTarget);
}

TEST_F(PopupPanelControllerTest, FocusLostToAnotherApplicationFadesThePanelOut) {
    showFully();
    // The application has lost focus, so the fade-out starts only after a 100 ms delay, checked at
    // 99 ms and 100 ms. The 150 ms fade then orders the panel out.
    surface().appHasFocus = false;
    controller.panelResignedKey();
    scheduler.advance(99ms);
    EXPECT_FALSE(controller.isFadingOut());
    scheduler.advance(1ms);
    EXPECT_TRUE(controller.isFadingOut());
    scheduler.advance(150ms);
    EXPECT_FALSE(surface().visible);
}

TEST_F(PopupPanelControllerTest, FocusLostWithTheTrackListOpenOnlyClosesIt) {
    showFully();
    openTrackList();
    // The open tracklist frame is 605 x 535. Losing focus closes the tracklist instead of hiding,
    // and restores 530 x 240 around (960, 540), whose origin is (695, 420). The content restarts
    // at opacity 0.
    ASSERT_EQ(surface().frame().size(), QSizeF(605, 535));
    surface().appHasFocus = false;
    controller.panelResignedKey();
    scheduler.advance(100ms);
    EXPECT_FALSE(trackListOpen());
    EXPECT_TRUE(surface().visible);
    EXPECT_FALSE(controller.isFadingOut());
    EXPECT_EQ(surface().frame(), QRectF(695, 420, 530, 240));
    EXPECT_EQ(surface().contentOpacity(), 0);
    scheduler.advance(100ms);
    EXPECT_EQ(surface().contentOpacity(), 1) << "faded back in over 0.1 s";
}

TEST_F(PopupPanelControllerTest, ASummonRightAfterTheFocusWentStaysWhileItsFocusIsOnTheWay) {
    // Escape hides the panel, which loses the focus as it goes; the shortcut comes again at once
    // and the window system hands the new show its focus a moment later.
    showFully();
    controller.hide();
    scheduler.advance(300ms);
    ASSERT_FALSE(surface().visible);
    surface().appHasFocus = false;
    // The focus loss arrives 300 ms after the hide and the show 50 ms later, so the check
    // scheduled 100 ms after the loss falls 50 ms into the new show, which must keep the panel.
    controller.panelResignedKey();
    scheduler.advance(50ms);
    controller.show();
    scheduler.advance(200ms);
    EXPECT_TRUE(surface().visible);
    EXPECT_FALSE(controller.isFadingOut()) << "the earlier loss of focus hid the new show";
    EXPECT_EQ(surface().contentOpacity(), 1);
}

TEST_F(PopupPanelControllerTest, FocusMovedToAnotherWindowOfTheApplicationKeepsThePanel) {
    showFully();
    // Focus moved to another window of the same application does not count as a loss: nothing
    // fades even 500 ms later.
    surface().appHasFocus = true;
    controller.panelResignedKey();
    scheduler.advance(500ms);
    EXPECT_TRUE(surface().visible);
    EXPECT_FALSE(controller.isFadingOut());
}

TEST_F(PopupPanelControllerTest, TheTrackListFrameIsCentredOnThePointersScreen) {
    // An odd width puts the centre on a half point, which exercises the rounding.
    surface().screenArea = QRectF(0, 25, 1441, 875);
    showFully();
    controller.applyTrackListFrame(false);
    // The centre (720.5, 462.5) less half of 605 x 535, rounded half away from zero.
    EXPECT_EQ(surface().frame(), QRectF(418, 195, 605, 535));
    EXPECT_FALSE(surface().glass) << "no glass behind the turned card";
    controller.restoreNormalFrame();
    // The frame given by true is 405 x 335 around the same centre: 720.5 - 202.5 = 518 and 462.5 -
    // 167.5 = 295.
    controller.applyTrackListFrame(true);
    EXPECT_EQ(surface().frame(), QRectF(518, 295, 405, 335));
}

TEST_F(PopupPanelControllerTest, RepeatedTrackListFrameChangesChangeNothing) {
    showFully();
    const QRectF normal = surface().frame();
    // Restoring an already normal frame keeps it. Applying the tracklist frame a second time keeps
    // the first one, even after the screen area has moved.
    controller.restoreNormalFrame();
    EXPECT_EQ(surface().frame(), normal);
    controller.applyTrackListFrame(false);
    const QRectF open = surface().frame();
    surface().screenArea = QRectF(2000, 0, 1000, 1000);
    controller.applyTrackListFrame(true);
    EXPECT_EQ(surface().frame(), open);
    EXPECT_TRUE(controller.isTrackListOpen());
}

TEST_F(PopupPanelControllerTest, RelayoutWhileTheTrackListIsOpenWaitsForItToClose) {
    showFully();
    openTrackList();
    const QRectF open = surface().frame();
    settings.setViewSize(ViewSize::small);
    settings.setWindowMode(WindowMode::windowless);
    // A relayout with the tracklist open keeps its frame without glass. The new small windowless
    // size, 784 x 330 with no glass, is applied only when the tracklist closes.
    controller.relayout();
    EXPECT_EQ(surface().frame(), open);
    EXPECT_FALSE(surface().glass);

    controller.closeTrackListAnimated();
    EXPECT_EQ(surface().frame().size(), QSizeF(784, 330));
    EXPECT_FALSE(surface().glass);
}

TEST_F(PopupPanelControllerTest, RefocusOnlyActsOnAShownPanel) {
    // refocus does nothing on a hidden panel and brings a shown panel to the front once.
    controller.refocus();
    EXPECT_FALSE(surface().visible);
    showFully();
    const int fronts = surface().orderFrontCount;
    controller.refocus();
    EXPECT_EQ(surface().orderFrontCount, fronts + 1);
}

TEST_F(PopupPanelControllerTest, TheFirstShowIsReadiedAndDrawnHiddenUnlessAShowComesFirst) {
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::red);
    appleMusic().ops.loadArtwork.setResult(cover);
    // prepareFirstShow reads the covers without asking the service for albums, waits coverWait,
    // and then draws the panel once while it stays hidden. When a show comes in between, the
    // second preparation adds no hidden draw.
    controller.prepareFirstShow();
    // The covers are read on worker threads and published a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        scheduler.advance(10ms);
        return model->artworkStore()->artwork().size() >= 9;
    })) << "the first cards' covers";
    EXPECT_FALSE(surface().visible);
    EXPECT_EQ(appleMusic().ops.loadAlbums.callCount(), 0) << "no albums asked for before a show";
    EXPECT_EQ(surface().hiddenRenders, 0) << "drawn once the covers had their time";
    scheduler.advance(PopupPanelController::coverWait);
    EXPECT_EQ(surface().hiddenRenders, 1);
    EXPECT_FALSE(surface().visible);

    controller.prepareFirstShow();
    showFully();
    scheduler.advance(PopupPanelController::coverWait);
    EXPECT_EQ(surface().hiddenRenders, 1) << "a show in between has drawn it";
}

} // namespace
