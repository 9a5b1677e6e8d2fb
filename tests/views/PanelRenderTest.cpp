#include "FrameRecorder.h"
#include "PanelHarness.h"
#include "model/ArtworkStore.h"
#include "popup/AnimatedValue.h"
#include "popup/CoverFlowSlotModel.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

using namespace std::chrono_literals;

namespace {

bool isCoverRed(QColor pixel) {
    return pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
}

// The most the card's turn may advance between two presented frames: as far as the turn's
// spring goes in four frame times at its fastest. A frame the panel failed to present shows as
// a larger step.
double largestTurnStep() {
    AnimatedValue flip;
    flip.setTarget(1, AnimationSpec::spring(0.25, 0.7), 0);
    double largest = 0;
    for (double t = 0; t < 1; t += 0.001)
        largest = std::max(largest, flip.valueAt(t + 4 / 60.0) - flip.valueAt(t));
    return largest;
}

class PanelRenderTest : public PanelHarness {};

TEST_F(PanelRenderTest, TheTrackListTurnsInFrameByFrameWithoutAStaleOrBlankFrame) {
    prepareFirstShow();
    showPanel();
    const QRect area = centredFrame({605, 535});
    FrameRecorder recorder(*panelWindow, area, [this] { return centreFlip(); });
    qint64 opened = -1;
    QObject::connect(model->trackList(), &TrackListController::stateChanged, panelWindow, [&] {
        if (opened < 0 && model->trackList()->state())
            opened = recorder.now();
    });
    // The screen as the window's new size reaches it, before anything is drawn at that size.
    QObject::connect(panelWindow, &QWindow::heightChanged, panelWindow,
                     [&] { recorder.recordScreen(); });
    key(QStringLiteral("shift"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened >= 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model->trackList()->state() && !model->trackList()->state()->tracks.isEmpty() &&
               !cards().animating() && centreFlip() == 1;
    }));
    QTest::qWait(100);
    const QList<FrameRecorder::Frame> frames = recorder.frames();
    recorder.saveFilmstrip(QStringLiteral("panel-tracklist-turn"), opened - 50, opened + 600);

    // Every frame of the open shows the cards where they stand: never an empty window (all of it
    // white, or nothing but black) nor the old picture moved to the window's top left.
    const QPoint oldPictureMovedToTheCorner(265, 60);
    for (const FrameRecorder::Frame& frame : frames) {
        if (frame.ms < opened - 50)
            continue;
        int white = 0;
        int coloured = 0;
        for (int y = 0; y < frame.screen.height(); y += 4)
            for (int x = 0; x < frame.screen.width(); x += 4) {
                const QColor pixel = frame.screen.pixelColor(x, y);
                if (pixel.lightness() > 230)
                    ++white;
                else if (std::max({pixel.red(), pixel.green(), pixel.blue()}) > 40)
                    ++coloured;
            }
        const int samples = ((frame.screen.width() + 3) / 4) * ((frame.screen.height() + 3) / 4);
        EXPECT_LT(white, samples / 2) << "a blank white window at " << frame.ms - opened << " ms";
        EXPECT_GT(coloured, samples / 20)
            << "a blank black window at " << frame.ms - opened << " ms";
        EXPECT_FALSE(isCoverRed(frame.screen.pixelColor(oldPictureMovedToTheCorner)))
            << "the old picture at the window's top left at " << frame.ms - opened << " ms";
    }

    // The turn, frame by frame: it starts at once and no stretch of it is missing. (A loaded
    // machine draws frames late; a quarter of a second without one is the card standing still.)
    const double step = largestTurnStep();
    constexpr qint64 stall = 250;
    double previous = 0;
    qint64 previousMs = opened;
    int turning = 0;
    const FrameRecorder::Frame* halfway = nullptr;
    for (const FrameRecorder::Frame& frame : frames) {
        if (frame.ms < opened || previous >= 1 || !frame.presented)
            continue;
        EXPECT_LE(frame.sample - previous, step)
            << "the turn jumps from " << previous << " to " << frame.sample << " at "
            << frame.ms - opened << " ms";
        EXPECT_LT(frame.ms - previousMs, stall)
            << "no frame between " << previousMs - opened << " and " << frame.ms - opened
            << " ms of the turn";
        previousMs = frame.ms;
        if (frame.sample > 0 && frame.sample < 1)
            ++turning;
        if (!halfway || std::abs(frame.sample - 0.25) < std::abs(halfway->sample - 0.25))
            halfway = &frame;
        previous = frame.sample;
    }
    EXPECT_GE(turning, 3) << "frames that show the card turning";
    ASSERT_TRUE(halfway);
    // A quarter of the turn: the card stands at 45 degrees.
    saveScreenshot(halfway->screen, QStringLiteral("panel-tracklist-turn-45-degrees"));
}

TEST_F(PanelRenderTest, TheTrackListsHeaderShowsOnceTheTracksArrive) {
    showPanel();
    const QRect area = centredFrame({605, 535});
    FrameRecorder recorder(*panelWindow, area, {});
    key(QStringLiteral("shift"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model->trackList()->state() && !model->trackList()->state()->tracks.isEmpty();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cards().animating() && centreFlip() == 1; }));
    // Frames drawn after the header's change.
    const qsizetype drawn = recorder.frames().size();
    panelWindow->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.frames().size() > drawn + 1; }));
    QTest::qWait(100);

    const QImage screen = recorder.capture();
    saveScreenshot(screen, QStringLiteral("panel-tracklist-header"));
    // The back is 500 points square in the middle of the 605 x 535 frame; the header stands 24
    // points in from its corner: the album's title, white on the dark back.
    int lit = 0;
    for (int y = 42; y < 62; ++y)
        for (int x = 77; x < 200; ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            if (std::min(pixel.green(), pixel.blue()) > 150)
                ++lit;
        }
    EXPECT_GT(lit, 40) << "the title \"Album 0\" is drawn";
    int artist = 0;
    for (int y = 62; y < 78; ++y)
        for (int x = 77; x < 200; ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            if (std::min(pixel.green(), pixel.blue()) > 100)
                ++artist;
        }
    EXPECT_GT(artist, 20) << "the artist is drawn under it";
}

TEST_F(PanelRenderTest, TheFirstShowIsReadiedUnseenAndDrawsItsCoversAtOnce) {
    // As at launch: the snapshot's albums, no cover in memory yet.
    model->artworkStore()->clear();
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    appleMusic->ops.loadArtwork.setResult(red);
    const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
    FrameRecorder unseen(*panelWindow, screenArea, {});
    const QImage before = unseen.capture();
    prepareFirstShow();
    const QList<FrameRecorder::Frame> hidden = unseen.frames();
    ASSERT_GE(hidden.size(), 2) << "the panel was drawn";
    for (const FrameRecorder::Frame& frame : hidden)
        EXPECT_EQ(frame.screen, before) << "nothing of it reached the screen";
    EXPECT_GE(model->artworkStore()->artwork().size(), 9)
        << "the first cards' covers are in memory";
    EXPECT_FALSE(panelWindow->isVisible());

    const QRect area = centredFrame({530, 240});
    FrameRecorder recorder(*panelWindow, area, {});
    const qint64 summoned = recorder.now();
    controller.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelWindow->contentOpacity() == 1; }));
    QTest::qWait(100);
    recorder.saveFilmstrip(QStringLiteral("panel-first-show"), summoned, summoned + 400);
    // The first frame with anything to see shows the covers, not their placeholders.
    const QPoint middle(265, 120);
    for (const FrameRecorder::Frame& frame : recorder.frames()) {
        const QColor centre = frame.screen.pixelColor(middle);
        if (std::max({centre.red(), centre.green(), centre.blue()}) < 25)
            continue;
        EXPECT_GT(centre.red(), 3 * std::max(centre.green(), centre.blue()))
            << "the first visible frame, " << frame.ms - summoned << " ms after the summon, shows "
            << centre.name().toStdString();
        break;
    }
}

TEST_F(PanelRenderTest, FadesShowThePanelAsOnePicture) {
    const QRect area = centredFrame({530, 240});
    FrameRecorder recorder(*panelWindow, area, {});
    const qint64 summoned = recorder.now();
    showPanel();
    // Where the centre card (red) stands in front of its right neighbour (green).
    const QPoint overlap(350, 105);
    ASSERT_TRUE(isCoverRed(recorder.capture().pixelColor(overlap)));
    const qint64 hidden = recorder.now();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panelWindow->isVisible(); }));
    recorder.saveFilmstrip(QStringLiteral("panel-fade-in"), summoned, hidden);
    recorder.saveFilmstrip(QStringLiteral("panel-fade-out"), hidden, recorder.now());

    const QList<FrameRecorder::Frame> frames = recorder.frames();
    const FrameRecorder::Frame* midway = nullptr;
    int fading = 0;
    for (const FrameRecorder::Frame& frame : frames) {
        const QColor pixel = frame.screen.pixelColor(overlap);
        // Faded, the front card darkens; the card behind it never shows through.
        EXPECT_LT(pixel.green(), 24)
            << "the green card behind shows through at " << frame.ms - summoned
            << " ms: " << pixel.name().toStdString();
        if (pixel.red() > 40 && pixel.red() < 215)
            ++fading;
        if (!midway ||
            std::abs(pixel.red() - 128) < std::abs(midway->screen.pixelColor(overlap).red() - 128))
            midway = &frame;
    }
    EXPECT_GE(fading, 2) << "frames drawn while fading";
    ASSERT_TRUE(midway);
    saveScreenshot(midway->screen, QStringLiteral("panel-fade-midway"));
}

} // namespace
