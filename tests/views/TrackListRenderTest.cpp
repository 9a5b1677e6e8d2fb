/*
 * Renders the tracklist on the back of the centre card in a real window and checks what is drawn
 * there. The tests cover where the back sits, keyboard scrolling, the playing-track bars, the
 * centring of the leading marks, a single track's mirrored cover, and the canvas clip that plays
 * behind the rows. Clips come from a fake HTTP server in three encodings. Tests read the colour at
 * a point of the back that the rows leave clear, and tell the red cover from the green clip by
 * which channel leads. Tests that loop over cases tear down root, window, engine and model at the
 * end of each pass, so the next openWithCanvas starts anew.
 */
#include "PopupViewHarness.h"
#include "fakes/FakeCanvasVideo.h"
#include "fakes/FakeHttpServer.h"
#include "model/ArtworkStore.h"
#include "popup/CoverFlowSlotModel.h"
#include "popup/TrackListModel.h"
#include "support/LogWatch.h"

#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtMath>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Ids t0 upward, numbers from 1 and durations from 185 s: tracks(3) gives t0, t1 and t2, numbered
// 1 to 3 and lasting 185, 186 and 187 s.
QList<AlbumTrack> tracks(int count) {
    QList<AlbumTrack> result(count);
    for (int i = 0; i < count; ++i) {
        result[i].id = QStringLiteral("t%1").arg(i);
        result[i].title = QStringLiteral("Track number %1").arg(i + 1);
        result[i].trackNumber = i + 1;
        result[i].durationSeconds = 185 + i;
    }
    return result;
}

// A Canvas clip as a server sends it.
struct CanvasClip {
    const char* name;
    QByteArray bytes;
    QByteArray contentType;
};

QByteArray fileContents(const char* path) {
    QFile file(QString::fromUtf8(path));
    // When the file cannot be opened, the failure message names its path.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// Two-second clips, all green: Motion-JPEG, VP8 (made by the CanvasClip fixture) and H.264, the
// form of real Canvas videos.
QList<CanvasClip> canvasClips() {
    // Green is what showsClip looks for: 176 over a red of 0 clears its margin of 20.
    const QColor green(0, 176, 64);
    return {
        {"mjpeg", fakeCanvasVideo(green, green.lighter(120)), "video/x-msvideo"},
        {"vp8", fileContents(MURRELOW_CANVAS_CLIP), "video/webm"},
        {"h264", fileContents(MURRELOW_CANVAS_H264_CLIP), "video/mp4"},
    };
}

class TrackListRenderTest : public PopupViewHarness {
protected:
    void openList(int count) { openTrackList(tracks(count)); }

    // Opens a Spotify album's red-covered tracklist whose first track has the clip at `path` on
    // `server` as its Canvas.
    void openWithCanvas(FakeHttpServer& server, const QString& path = QStringLiteral("/clip")) {
        // Selects the K::spotify service and stores albums s0 to s2 under that kind, so the
        // tracklist loads through that service's fake ops.
        settings.setMusicServiceKind(K::spotify);
        storeSnapshot(Source::recentlyPlayed, albums("s", 0, 3, K::spotify), K::spotify);
        create();
        // s0 is the centre card; its red cover lets showsCover tell the blurred cover from the
        // green clip.
        publishCover(QStringLiteral("s0"), Qt::red);
        scheduler.advance(1s);
        // The server's base URL is passed as the view's only canvas origin.
        showView({530, 240}, {server.baseUrl().toString()});
        // The URL map gives track t0 the clip at path; it is set before openList, so the
        // tracklist's load finds it.
        spotify().ops.loadCanvasURLs.setResult({{QStringLiteral("t0"), server.url(path)}});
        openList(4);
        EXPECT_EQ(model->trackList()->trackListVideoURL(), server.url(path));
    }
    void serve(FakeHttpServer& server, const CanvasClip& clip) {
        // Every GET of /clip gets a 200 with the clip's bytes and content type, however often it
        // is asked for.
        server.route("GET", "/clip",
                     FakeHttpReply::answer(200, clip.bytes, {{"Content-Type", clip.contentType}}));
    }
    // The back's player, once it exists.
    QMediaPlayer* player() {
        QMediaPlayer* found = nullptr;
        // Polls for a QMediaPlayer under root for qWaitFor's default timeout; if none appears, the
        // expectation fails and nullptr is returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = root->findChild<QMediaPlayer*>()); }));
        return found;
    }
    // A point of the back that the rows leave clear.
    QPoint backSample() const {
        QQuickItem* back = find(QStringLiteral("backdrop"));
        Q_ASSERT(back);
        // A point 50 in from the back's left and bottom edges, mapped into window coordinates so
        // that it can index the grabbed frame.
        return back->mapToScene(QPointF(50, back->height() - 50)).toPoint();
    }
    QColor backColour(const QString& name) { return frame(name).pixelColor(backSample()); }
    // Red must lead green by more than 20 and exceed 40, so dark or grey pixels count as neither:
    // (120, 30, 30) shows the cover, (50, 40, 40) does not.
    static bool showsCover(QColor c) { return c.red() > c.green() + 20 && c.red() > 40; }
    static bool showsClip(QColor c) { return c.green() > c.red() + 20 && c.green() > 40; }
    static qsizetype gets(const FakeHttpServer& server) {
        // Counts only the GETs of /clip, so other requests the view makes do not change the total.
        qsizetype count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.method == "GET" && request.path() == "/clip" ? 1 : 0;
        return count;
    }
};

TEST_F(TrackListRenderTest, TheCentreCardTurnsOverToItsTracks) {
    showAlbums(10);
    openList(12);
    ASSERT_EQ(model->trackList()->state()->tracks.size(), 12);
    QQuickItem* rows = find(QStringLiteral("trackRows"));
    ASSERT_TRUE(rows) << "the back shows the list";
    EXPECT_TRUE(rows->isVisible());
    QQuickItem* back = rows->parentItem();
    // Climbs from the rows to the first ancestor that is exactly 500 wide, taken as the back
    // itself.
    while (back && back->width() != 500)
        back = back->parentItem();
    ASSERT_TRUE(back);
    const QPointF middle = back->mapToScene(QPointF(250, 250));
    // In the 605 x 535 window, 302.5 and 267.5 are half of each side, so the back's middle sits in
    // the middle of the window.
    EXPECT_NEAR(middle.x(), 302.5, 1);
    EXPECT_NEAR(middle.y(), 267.5, 1);
    // front(1) is the card one place from the centre; it counts as shown only when it is both
    // visible and at non-zero opacity.
    EXPECT_FALSE(front(1)->isVisible() && front(1)->opacity() > 0) << "the other cards fade out";
    const QImage image = frame(QStringLiteral("tracklist-open"));
    // The blurred red cover, dimmed, behind the rows: red dominates the back.
    const QColor backColor = image.pixelColor(middle.toPoint() + QPoint(-200, 200));
    EXPECT_GT(backColor.red(), backColor.green() + 20) << backColor.name().toStdString();
}

TEST_F(TrackListRenderTest, KeyboardMovesScrollTheSelectionToTheMiddle) {
    showAlbums(3);
    openList(30);
    auto* rows = find(QStringLiteral("trackRows"));
    ASSERT_TRUE(rows);
    // Twelve moves down from the first row select row 12.
    for (int i = 0; i < 12; ++i)
        model->trackList()->moveTrackSelection(1);
    const auto* trackModel = root->findChild<TrackListModel*>();
    ASSERT_TRUE(trackModel);
    // Row 12 sits the space above the first row and twelve rows with their spacing into the
    // content; its middle half a row lower.
    const double wanted = trackModel->edgeSpace() +
                          12 * (trackModel->rowHeight() + trackModel->rowSpacing()) +
                          trackModel->rowHeight() / 2 - rows->height() / 2;
    // The content offset measured from the list's origin with the top margin added back, so 0
    // means the first row is at the top.
    const auto scrolled = [&] {
        return rows->property("contentY").toDouble() + rows->property("topMargin").toDouble() -
               rows->property("originY").toDouble();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(scrolled() - wanted) < 2; }, 3000))
        << scrolled() << " instead of " << wanted;
    // Once the scroll has ended and a frame has been drawn after it, the list is still there.
    QObject* scroll = nullptr;
    // The scroll animation is found by type name and by the property it drives; if several match,
    // the last one is kept.
    for (QObject* object : rows->findChildren<QObject*>())
        if (object->inherits("QQuickNumberAnimation") && object->property("property") == "contentY")
            scroll = object;
    ASSERT_TRUE(scroll) << "the list's scroll animation";
    // Waiting for running to fall means the next check comes after the scroll has ended, not part
    // way through it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scroll->property("running").toBool(); }));
    ASSERT_TRUE(nextFrame());
    EXPECT_NEAR(scrolled(), wanted, 2) << "and stays there";
    frame(QStringLiteral("tracklist-scrolled"));
}

TEST_F(TrackListRenderTest, ThePlayingTrackShowsBouncingBars) {
    showAlbums(3);
    appleMusic().ops.fetchCurrentTrackID.setResult(QStringLiteral("t1"));
    openList(5);
    // The fake reports t1 as playing, so the second row should carry the bars.
    ASSERT_EQ(model->trackList()->state()->playingTrackID, std::optional<QString>("t1"));
    QList<QQuickItem*> shown;
    for (QQuickItem* bars : findAll(QStringLiteral("playingBars")))
        if (bars->isVisible())
            shown << bars;
    ASSERT_EQ(shown.size(), 1) << "in place of the playing track's number only";
    const auto heights = [&] {
        QList<double> result;
        // Bars are the items 3 wide under the first child of the visible mark; other children are
        // skipped.
        for (QQuickItem* bar : shown[0]->childItems().constFirst()->childItems())
            if (bar->width() == 3)
                result << bar->height();
        return result;
    };
    const QList<double> before = heights();
    EXPECT_EQ(before.size(), 3);
    // The scheduler is not advanced here, so the bars change while qWaitFor runs events in real
    // time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heights() != before; }, 3000)) << "the bars move";
    frame(QStringLiteral("tracklist-playing"));
}

TEST_F(TrackListRenderTest, CanvasVideosOfEachFormPlayOnTheBack) {
    for (const CanvasClip& clip : canvasClips()) {
        SCOPED_TRACE(clip.name);
        FakeHttpServer server;
        serve(server, clip);
        openWithCanvas(server);
        // Gone with its card back's video once it fails.
        QPointer<QMediaPlayer> canvas = player();
        ASSERT_TRUE(canvas);
        // More than 200 ms of playback shows that decoding has started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas || canvas->position() > 200; }, 10000));
        ASSERT_TRUE(canvas) << "the player failed";
        EXPECT_EQ(canvas->playbackState(), QMediaPlayer::PlayingState);
        EXPECT_EQ(canvas->error(), QMediaPlayer::NoError) << canvas->errorString().toStdString();
        ASSERT_TRUE(nextFrame());
        const QColor back = backColour(QStringLiteral("tracklist-canvas-%1").arg(clip.name));
        EXPECT_TRUE(showsClip(back)) << back.name().toStdString();
        EXPECT_EQ(canvas->audioOutput(), nullptr) << "no audio output: the clip stays silent";
        // std::exchange leaves root null, so the harness destructor's delete does nothing; the
        // window, engine and model are then rebuilt by the next clip's openWithCanvas.
        delete std::exchange(root, nullptr);
        window.reset();
        engine.reset();
        model.reset();
    }
}

TEST_F(TrackListRenderTest, ACanvasVideoIsFetchedOnceAndLoopsFromItsFile) {
    FakeHttpServer server;
    // constLast is the H.264 clip.
    serve(server, canvasClips().constLast());
    openWithCanvas(server);
    QMediaPlayer* canvas = player();
    ASSERT_TRUE(canvas);
    // The two-second clip, three times to its end and back to its start.
    for (int loop = 0; loop < 3; ++loop) {
        // Past 1.5 s, then under 0.5 s, then past 0.2 s: each pass shows the two-second clip
        // reached its end, restarted and kept playing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->position() > 1500; }, 10000))
            << "loop " << loop << " plays on";
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->position() < 500; }, 10000))
            << "loop " << loop << " starts again from the beginning";
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->position() > 200; }, 10000))
            << "loop " << loop << " plays again";
        EXPECT_EQ(canvas->playbackState(), QMediaPlayer::PlayingState);
    }
    // One GET across three loops shows the repeats play from the fetched file and not from new
    // requests.
    EXPECT_EQ(gets(server), 1) << "fetched once for the whole time the list is open";
}

TEST_F(TrackListRenderTest, TheBlurredCoverStaysUntilTheCanvasVideoShowsItsFirstPicture) {
    FakeHttpServer server;
    serve(server, canvasClips().constLast());
    // Holds each /clip request until releaseHeld, so the back can be checked while the clip is
    // still on its way.
    server.hold([](const RecordedRequest& request) { return request.path() == "/clip"; });
    openWithCanvas(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }));
    ASSERT_TRUE(nextFrame());
    const QColor waiting = backColour(QStringLiteral("tracklist-canvas-coming"));
    EXPECT_TRUE(showsCover(waiting)) << "while the clip comes: " << waiting.name().toStdString();

    // When the cover goes, the video has a picture to show in its place.
    QQuickItem* cover = find(QStringLiteral("blurredCover"));
    ASSERT_TRUE(cover);
    std::optional<bool> pictureWhenCoverWent;
    // The check runs inside visibleChanged, at the moment the cover hides, and records only the
    // first hide; it reads the video sink of the object named canvasOutput.
    QObject::connect(cover, &QQuickItem::visibleChanged, cover, [&] {
        auto* output = root->findChild<QObject*>(QStringLiteral("canvasOutput"));
        auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
        if (!cover->isVisible() && !pictureWhenCoverWent)
            pictureWhenCoverWent = sink && sink->videoFrame().isValid();
    });
    server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureWhenCoverWent.has_value(); }, 10000));
    EXPECT_TRUE(*pictureWhenCoverWent);
    ASSERT_TRUE(nextFrame());
    const QColor playing = backColour(QStringLiteral("tracklist-canvas-first-picture"));
    EXPECT_TRUE(showsClip(playing)) << playing.name().toStdString();
}

TEST_F(TrackListRenderTest, ACanvasVideoThatCannotPlayLeavesTheBlurredCover) {
    struct Case {
        const char* name;
        FakeHttpReply reply;
    };
    // A 404 fails the fetch; 4096 bytes of x sent as mp4 fail to decode.
    const Case cases[] = {
        {"missing", FakeHttpReply::answer(404)},
        {"undecodable",
         FakeHttpReply::answer(200, QByteArray(4096, 'x'), {{"Content-Type", "video/mp4"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        server.route("GET", "/clip", c.reply);
        // Created before the list opens, so the failure's log lines fall within what it watches.
        LogWatch log;
        openWithCanvas(server);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !log.lines("Canvas").isEmpty(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !root->findChild<QMediaPlayer*>(); }))
            << "no player left";
        ASSERT_TRUE(nextFrame());
        const QColor back = backColour(QStringLiteral("tracklist-canvas-%1").arg(c.name));
        EXPECT_TRUE(showsCover(back)) << back.name().toStdString();
        // Exactly one Canvas line: the failure is reported once, not on every retry or frame.
        EXPECT_EQ(log.lines("Canvas").size(), 1) << log.lines("Canvas").join('\n').toStdString();

        delete std::exchange(root, nullptr);
        window.reset();
        engine.reset();
        model.reset();
    }
}

TEST_F(TrackListRenderTest, NumbersAndPlayingBarsStandInTheMiddleOfTheirColumn) {
    showAlbums(3);
    appleMusic().ops.fetchCurrentTrackID.setResult(QStringLiteral("t1"));
    openList(5);
    const QImage image = frame(QStringLiteral("tracklist-leading-marks"));
    int numbers = 0;
    int bars = 0;
    for (QQuickItem* column : findAll(QStringLiteral("leadingMark"))) {
        if (!column->isVisible())
            continue;
        const QRectF area = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
        // The mark's first child holds the bars; when it is hidden, the column shows a number
        // instead.
        QQuickItem* playing = column->childItems().constFirst();
        if (playing->isVisible()) {
            // The three bars, wherever they sit in the mark's items.
            QRectF drawn;
            QList<QQuickItem*> items = playing->childItems();
            // Breadth-first over every descendant, since the bars may sit at any depth under the
            // mark.
            while (!items.isEmpty()) {
                QQuickItem* item = items.takeFirst();
                items << item->childItems();
                if (item->width() == 3)
                    drawn |= item->mapRectToScene(QRectF(0, 0, 3, item->height()));
            }
            EXPECT_NEAR(drawn.center().x(), area.center().x(), 0.75) << "the playing bars";
            ++bars;
            continue;
        }
        // The number's light pixels (the back behind it is dark red), in the column's band.
        int left = image.width();
        int right = -1;
        for (int y = qCeil(area.top()); y < qFloor(area.bottom()); ++y)
            for (int x = qFloor(area.left()) - 4; x < qCeil(area.right()) + 4; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::min(pixel.green(), pixel.blue()) > 45) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_GE(right, left) << "a number is drawn in the column";
        // (left + right + 1) / 2 is the middle of the lit span in pixel edges: pixels 10 to 13
        // give 12, the centre of 10 to 14.
        EXPECT_NEAR((left + right + 1) / 2.0, area.center().x(), 1.5) << "a track number";
        ++numbers;
    }
    // Five tracks with t1 playing give four numbers and one set of bars.
    EXPECT_EQ(numbers, 4);
    EXPECT_EQ(bars, 1);
}

TEST_F(TrackListRenderTest, ASingleTracksBackShowsItsPlainCoverWithRoundedCorners) {
    QList<Album> list = albums("a", 0, 3);
    // An album whose trackID equals its own id is shown as a single track.
    list[0].trackID = list[0].id;
    storeSnapshot(Source::recentlyPlayed, list);
    create();
    // The left half red, the right half blue: the back shows the cover mirrored.
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::red);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            cover.setPixelColor(x, y, Qt::blue);
    model->artworkStore()->publish(Cover::encode(cover).value(), QStringLiteral("a0"));
    scheduler.advance(1s);
    showView();
    // The single-track window is 405 x 335, smaller than the album tracklist's 605 x 535.
    window->resize(405, 335);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->height() == 335.0; }));
    model->trackList()->openTrackList();
    advance(400ms);
    advance(1s);
    const QImage image = frame(QStringLiteral("tracklist-single-track"));
    // The 300-point back in the middle of the 405 x 335 frame.
    const QPoint middle(202, 167);
    const QColor left = image.pixelColor(middle + QPoint(-100, 0));
    const QColor right = image.pixelColor(middle + QPoint(100, 0));
    EXPECT_GT(left.blue(), 200) << "mirrored: blue on the left, " << left.name().toStdString();
    EXPECT_GT(right.red(), 200) << "and red on the right, " << right.name().toStdString();
    // 149 from the middle is one point inside the corner of a 300-point back; the test expects it
    // to read dark there.
    const QColor corner = image.pixelColor(middle + QPoint(-149, -149));
    EXPECT_LT(std::max({corner.red(), corner.green(), corner.blue()}), 40)
        << "the corner is cut round: " << corner.name().toStdString();
}

} // namespace
