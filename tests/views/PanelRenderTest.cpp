#include "FrameRecorder.h"
#include "PanelHarness.h"
#include "WindowManager.h"
#include "model/ArtworkStore.h"
#include "popup/AnimatedValue.h"
#include "popup/CoverFlowSlotModel.h"
#include "support/FrameWait.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Bounds only a state that never comes: on a busy machine a 0.15 s fade can take seconds.
constexpr int stateBound = 30000;

bool isCoverRed(QColor pixel) {
    return pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
}

// How far the card has turned, 0 to 1, `ms` milliseconds into the turn: the turn's spring.
double turnAt(double ms) {
    AnimatedValue flip;
    flip.setTarget(1, AnimationSpec::spring(0.25, 0.7), 0);
    return flip.valueAt(std::max(0.0, ms) / 1000);
}

// The least and the most the turn shows between two moments of it.
std::pair<double, double> turnBetween(double fromMs, double toMs) {
    double least = turnAt(toMs);
    double most = least;
    for (double ms = fromMs; ms < toMs; ms += 0.25) {
        least = std::min(least, turnAt(ms));
        most = std::max(most, turnAt(ms));
    }
    return {least, most};
}

// Pixels of white text in `area` of a frame.
int litPixels(const QImage& frame, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = frame.pixelColor(x, y);
            if (std::min({pixel.red(), pixel.green(), pixel.blue()}) > 100)
                ++lit;
        }
    return lit;
}

class PanelRenderTest : public PanelHarness {
protected:
    // What the panel's content was drawn through at one synchronisation of a frame after a
    // summon.
    struct Synced {
        double opacity = 0;
        // The layer a fade draws through, while the content has one: whether it is the one the
        // content had before the summon, and the texture it last drew into (0 before its first
        // drawing).
        bool layer = false;
        bool layerOfBefore = false;
        qint64 texture = 0;
    };
    struct Summon {
        // The content's layer before the summon, and its texture.
        bool layerBefore = false;
        qint64 textureBefore = 0;
        QList<Synced> synced;
    };

    // Readies the panel with `ready`, then summons it as the shortcut does and waits until it has
    // faded in; the frames of the fade are kept as `filmstrip`.
    Summon summonAfter(const std::function<void()>& ready, const QString& filmstrip) {
        // Shared with the connection, which a frame under way may still be using when it goes.
        struct Watch {
            std::mutex mutex;
            Summon summon;
            bool summoned = false;
            QPointer<QSGTexture> layerBefore;
        };
        const auto watch = std::make_shared<Watch>();
        QQuickItem* content = panelWindow->content();
        // Read at each synchronisation, on the render thread while the items stand still.
        const QMetaObject::Connection connection = QObject::connect(
            panelWindow, &QQuickWindow::afterSynchronizing, panelWindow,
            [watch, content] {
                QSGTexture* layer = nullptr;
                if (content->isTextureProvider())
                    if (QSGTextureProvider* provider = content->textureProvider())
                        layer = provider->texture();
                const std::lock_guard lock(watch->mutex);
                if (!watch->summoned) {
                    watch->layerBefore = layer;
                    watch->summon.layerBefore = layer != nullptr;
                    watch->summon.textureBefore = layer ? layer->comparisonKey() : 0;
                    return;
                }
                watch->summon.synced << Synced{content->opacity(), layer != nullptr,
                                               layer && layer == watch->layerBefore.data(),
                                               layer ? layer->comparisonKey() : 0};
            },
            Qt::DirectConnection);
        // On a slow machine a fade out can be cut short by its fallback before it has drawn a
        // frame, and so made no layer: the panel is readied again then.
        for (int attempt = 0; attempt < 5; ++attempt) {
            ready();
            const std::lock_guard lock(watch->mutex);
            if (watch->summon.layerBefore)
                break;
        }
        FrameRecorder recorder(*panelWindow, centredFrame({530, 240}), {});
        const qint64 summonedAt = recorder.now();
        {
            const std::lock_guard lock(watch->mutex);
            watch->summoned = true;
        }
        controller.toggle();
        const bool fadedIn =
            QTest::qWaitFor([&] { return panelWindow->contentOpacity() == 1; }, stateBound);
        // The frame of the fade's end has been synchronised.
        const bool drawn = waitForNextFrame(*panelWindow);
        QObject::disconnect(connection);
        EXPECT_TRUE(fadedIn && drawn);
        recorder.saveFilmstrip(filmstrip, summonedAt, recorder.now());
        const std::lock_guard lock(watch->mutex);
        return watch->summon;
    }

    // A summon's fade makes no layer of its own: every frame of it is drawn into the layer that
    // was there before the summon, whose texture is not made anew either. Making them, a texture
    // the size of the panel with four samples a pixel, held the first visible frame back by up to
    // 0.2 s on a loaded machine.
    static void expectTheFadeDrawsIntoTheLayerMadeBefore(const Summon& summon) {
        ASSERT_TRUE(summon.layerBefore) << "no layer before the summon";
        QList<Synced> fade;
        for (const Synced& frame : summon.synced)
            if (frame.opacity < 1)
                fade << frame;
        EXPECT_TRUE(std::any_of(fade.begin(), fade.end(), [](const Synced& frame) {
            return frame.opacity > 0;
        })) << "frames drawn while the panel faded in";
        const auto newLayer = std::find_if(fade.begin(), fade.end(), [](const Synced& frame) {
            return !frame.layer || !frame.layerOfBefore;
        });
        EXPECT_TRUE(newLayer == fade.end())
            << "the fade at opacity " << newLayer->opacity << " draws through a new layer";
        // Drawn by the last frame before the summon at the latest.
        const qint64 texture =
            summon.textureBefore != 0 || fade.isEmpty() ? summon.textureBefore : fade[0].texture;
        EXPECT_NE(texture, 0) << "the layer was never drawn before the summon";
        const auto newTexture = std::find_if(fade.begin(), fade.end(), [&](const Synced& frame) {
            return frame.texture != texture;
        });
        EXPECT_TRUE(newTexture == fade.end())
            << "the layer's texture was made anew at opacity " << newTexture->opacity;
    }
};

// Judged by the times at which the frames reached the screen, never by their number: a busy
// machine presents fewer frames, later, and each must still show the turn where its curve stood.
// The screen is read where the panel stands, with a window manager, as on a desktop.
TEST_F(PanelRenderTest, TheTrackListTurnsInFrameByFrameWithoutAStaleOrBlankFrame) {
    const WindowManager windowManager;
    ASSERT_TRUE(windowManager.runs());
    prepareFirstShow();
    showPanel();
    QQuickItem* caption = find(QStringLiteral("caption"));
    ASSERT_TRUE(caption);
    const QRect captionInWindow =
        caption->mapRectToScene(QRectF(0, 0, caption->width(), caption->height()))
            .toRect()
            .adjusted(8, 8, -8, -8);
    ASSERT_GT(litPixels(panelWindow->grabWindow(), captionInWindow), 20)
        << "the caption is drawn before the turn";
    const QRect area = centredFrame({605, 535});
    // The caption's lines where they stand once the panel has grown about its middle.
    const QRect captionLines =
        captionInWindow.translated(centredFrame({530, 240}).topLeft() - area.topLeft());
    // The turn begins between the tracklist's opening and the open state's announcement, which
    // the cards hear before the test does.
    qint64 opening = -1;
    qint64 opened = -1;
    qint64 tracksShown = -1;
    // The most of the caption that a frame drawn during the turn carried.
    double captionInTurn = 0;
    FrameRecorder recorder(*panelWindow, area, [&] {
        if (opened >= 0 && tracksShown < 0 && caption->isVisible())
            captionInTurn = std::max(captionInTurn, caption->opacity());
        return centreFlip();
    });
    // Goes, and the connections with it, before what they write to.
    QObject listener;
    QObject::connect(model->trackList(), &TrackListController::stateChanged, &listener, [&] {
        const auto& state = model->trackList()->state();
        if (opening < 0 && state)
            opening = recorder.now();
        if (tracksShown < 0 && state && !state->tracks.isEmpty())
            tracksShown = recorder.now();
    });
    QObject::connect(model->trackList(), &TrackListController::isOpenChanged, &listener, [&] {
        if (opened < 0)
            opened = recorder.now();
    });
    // The screen as the window manager's move and resize steps leave it, before the program
    // draws over it.
    recorder.recordScreenBeforeEachFrame();
    key(QStringLiteral("shift"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened >= 0; }, stateBound));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tracksShown >= 0 && !cards().animating() && centreFlip() == 1; }, stateBound));
    // A frame drawn after the turn has settled ends the recording.
    ASSERT_TRUE(waitForNextFrame(*panelWindow));
    const QList<FrameRecorder::Frame> frames = recorder.frames();
    recorder.saveFilmstrip(QStringLiteral("panel-tracklist-turn"), opening - 50, recorder.now());

    // Every look at the screen from the key on shows the panel once, where it stands: never an
    // empty window (all of it white, or nothing but black), nor the old picture kept at the
    // window's new top left beside the one in the middle, nor the new layout cut to the old
    // window, nor the caption over the turning card. Above the old picture kept in the middle,
    // and above the turning card, nothing shows the red cover: it would be a second panel.
    const QRect aboveThePanel(0, 0, area.width(), 80);
    // The centre card's front, whenever it shows, is crossed whole by the window's middle
    // column: never less than the old picture's 173-point card, in any turn.
    const int middleColumn = area.width() / 2;
    constexpr int wholeCard = 150;
    for (const FrameRecorder::Frame& frame : frames) {
        if (frame.ms < opening - 50)
            continue;
        const qint64 at = frame.ms - opening;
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
        EXPECT_LT(white, samples / 2) << "a blank white window at " << at << " ms";
        EXPECT_GT(coloured, samples / 20) << "a blank black window at " << at << " ms";
        int secondPanel = 0;
        for (int y = aboveThePanel.top(); y <= aboveThePanel.bottom(); y += 2)
            for (int x = aboveThePanel.left(); x <= aboveThePanel.right(); x += 2)
                secondPanel += isCoverRed(frame.screen.pixelColor(x, y)) ? 1 : 0;
        EXPECT_EQ(secondPanel, 0)
            << "the panel twice, the old picture at the window's top left, at " << at << " ms";
        int longestRed = 0;
        for (int y = 0, run = 0; y < frame.screen.height(); ++y) {
            run = isCoverRed(frame.screen.pixelColor(middleColumn, y)) ? run + 1 : 0;
            longestRed = std::max(longestRed, run);
        }
        EXPECT_TRUE(longestRed == 0 || longestRed >= wholeCard)
            << "the centre card cut to " << longestRed << " pixels at " << at << " ms";
        if (frame.presented && frame.syncedMs > opened && frame.syncedMs < tracksShown) {
            EXPECT_LE(litPixels(frame.screen, captionLines), 3)
                << "the caption over the turning card at " << at << " ms";
        }
    }

    // The turn, frame by frame. Each frame was laid out after the one before it had been taken
    // for drawing, so it shows the turn as it stood at some moment between the two: not behind
    // (a stale or doubled frame), not ahead. The card may stand still in the first frames after
    // the key, until the window's animation driver first ticks, but no longer than a stall. A
    // loaded machine was seen to present nothing for 0.9 s; a longer gap is the program's.
    constexpr qint64 stall = 1500;
    qint64 previousSync = opened;
    qint64 previousShown = opening;
    bool moving = false;
    const FrameRecorder::Frame* halfway = nullptr;
    for (const FrameRecorder::Frame& frame : frames) {
        if (!frame.presented || frame.syncedMs <= opened)
            continue;
        const qint64 at = frame.ms - opening;
        EXPECT_LT(frame.ms - previousShown, stall)
            << "no frame between " << previousShown - opening << " and " << at << " ms";
        moving = moving || frame.sample > 0.01;
        EXPECT_TRUE(moving || frame.ms - opening < stall)
            << "the card still stands at " << at << " ms";
        if (moving) {
            const auto [least, most] = turnBetween(double(previousSync - opened - 1),
                                                   double(frame.syncedMs + 1 - opening));
            EXPECT_GE(frame.sample, least - 0.01)
                << "behind: the frame at " << at << " ms shows the turn at " << frame.sample
                << " where it stood between " << least << " and " << most;
            EXPECT_LE(frame.sample, most + 0.01)
                << "ahead: the frame at " << at << " ms shows the turn at " << frame.sample
                << " where it stood between " << least << " and " << most;
        }
        if (!halfway || std::abs(frame.sample - 0.25) < std::abs(halfway->sample - 0.25))
            halfway = &frame;
        previousSync = frame.syncedMs;
        previousShown = frame.ms;
    }
    EXPECT_TRUE(moving) << "the card turned";
    EXPECT_EQ(captionInTurn, 0) << "the caption is drawn over the turning card";
    ASSERT_TRUE(halfway);
    // Near a quarter of the turn: the card stands at about 45 degrees.
    saveScreenshot(halfway->screen, QStringLiteral("panel-tracklist-turn-45-degrees"));
}

TEST_F(PanelRenderTest, TheTrackListsHeaderShowsOnceTheTracksArrive) {
    showPanel();
    const QRect area = centredFrame({605, 535});
    FrameRecorder recorder(*panelWindow, area, {});
    key(QStringLiteral("shift"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model->trackList()->state() && !model->trackList()->state()->tracks.isEmpty();
        },
        stateBound));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !cards().animating() && centreFlip() == 1; }, stateBound));
    // Frames drawn after the header's change.
    const qsizetype drawn = recorder.frames().size();
    panelWindow->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.frames().size() > drawn + 1; }, stateBound));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelWindow->contentOpacity() == 1; }, stateBound));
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

TEST_F(PanelRenderTest, TheFirstSummonFadesInThroughTheLayerItsReadyingMade) {
    expectTheFadeDrawsIntoTheLayerMadeBefore(
        summonAfter([this] { prepareFirstShow(); }, QStringLiteral("panel-first-summon")));
}

TEST_F(PanelRenderTest, ASummonFadesInThroughTheLayerTheLastFadeOutMade) {
    expectTheFadeDrawsIntoTheLayerMadeBefore(summonAfter(
        [this] {
            showPanel();
            key(QStringLiteral("Escape"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panelWindow->isVisible(); }, stateBound));
        },
        QStringLiteral("panel-warm-summon")));
}

TEST_F(PanelRenderTest, FadesShowThePanelAsOnePicture) {
    const QRect area = centredFrame({530, 240});
    FrameRecorder recorder(*panelWindow, area, {});
    const qint64 summoned = recorder.now();
    showPanel();
    // Where the centre card (red) stands in front of its right neighbour (green).
    const QPoint overlap(350, 105);
    // The covers come in as they are decoded, which on a busy machine can be after the fade.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isCoverRed(recorder.capture().pixelColor(overlap)); },
                                stateBound));
    const qint64 hidden = recorder.now();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panelWindow->isVisible(); }, stateBound));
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
