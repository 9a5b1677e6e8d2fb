/*
 * Tests TrackListModel, which turns the controller's track list state into rows for a view,
 * together with its static text helpers. durationText and canvasAllowed are checked on their own;
 * the fixture then wires the model to a live view model with a pointer locator, an AnimationClock
 * on the virtual scheduler and a 200-point viewport. QAbstractItemModelTester watches the model
 * throughout each test and stops it fatally on any breach of the item model contract. The tests
 * cover row roles, the delayed loading indicator, scroll requests made on keyboard moves and hover
 * selection.
 */
#include "popup/TrackListModel.h"
#include "PopupViewModelFixture.h"
#include "popup/AnimationClock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

TEST(TrackListTextTest, DurationsAndCanvasOrigins) {
    // 245 seconds is 4:05; 3725 stays in minutes as 62:05, and 0 gives empty text.
    EXPECT_EQ(TrackListModel::durationText(245), "4:05");
    EXPECT_EQ(TrackListModel::durationText(3725), "62:05");
    EXPECT_EQ(TrackListModel::durationText(59), "0:59");
    EXPECT_EQ(TrackListModel::durationText(0), "");

    // The extra allowed origins passed in; a port other than 8080 fails, and user info in the URL
    // does not matter.
    const QStringList test{"http://127.0.0.1:8080"};
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://canvaz.scdn.co/upload/x.mp4", true},
        {"http://canvaz.scdn.co/upload/x.mp4", false},
        {"http://127.0.0.1:8080/clip.webm", true},
        {"http://127.0.0.1:8081/clip.webm", false},
        {"http://user@127.0.0.1:8080/clip.webm", true},
        {"file:///tmp/clip.webm", false},
        {"/clip.webm", false},
        {"https:///nohost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackListModel::canvasAllowed(QUrl(c.url), test), c.allowed) << c.url;
}

class TrackListModelTest : public PopupViewModelFixture {
protected:
    // Five albums a0 to a4 are on show; both locators read `mouse`, so the controller and the
    // model see the same pointer.
    void SetUp() override {
        storeSnapshot(Source::recentlyPlayed, albums("a", 0, 5));
        create();
        model->trackList()->setMouseLocator([this] { return mouse; });
        list.setPointerLocator([this] { return mouse; });
        list.setClock(&clock);
        // The viewport height sets the centring target (half of it is 100) and the scroll end.
        list.setViewportHeight(200);
        list.setViewModel(model.get());
    }
    // Track 2 gets number 0 and track 3 gets duration 0, to exercise the fallbacks; the default
    // 400ms lets the rows appear.
    void open(int count, std::chrono::milliseconds after = 400ms) {
        QList<AlbumTrack> tracks(count);
        for (int i = 0; i < count; ++i) {
            tracks[i].id = QStringLiteral("t%1").arg(i);
            tracks[i].title = QStringLiteral("Track %1").arg(i);
            tracks[i].trackNumber = i == 2 ? 0 : i + 1;
            tracks[i].durationSeconds = i == 3 ? 0 : 125;
        }
        appleMusic().ops.forceLoadTracks.setResult(tracks);
        model->trackList()->openTrackList();
        scheduler.advance(after);
    }

    QPointF mouse{100, 100};
    AnimationClock clock{scheduler};
    TrackListModel list;
    // Declared after `list`, so it is built once the model exists and destroyed before it, since
    // members are destroyed in reverse order.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Row 2 has track number 0, so it shows its place, index plus 1; 125 seconds shows as 2:05, and a
// duration of 0 shows nothing.
TEST_F(TrackListModelTest, RowsShowNumbersDurationsAndTheSelection) {
    open(5);
    ASSERT_EQ(list.rowCount(), 5);
    EXPECT_TRUE(list.hasTracks());
    EXPECT_EQ(list.albumTitle(), "a0");
    EXPECT_EQ(list.index(0).data(TrackListModel::NumberTextRole).toString(), "1");
    EXPECT_EQ(list.index(2).data(TrackListModel::NumberTextRole).toString(), "3")
        << "a track without a number shows its place";
    EXPECT_EQ(list.index(0).data(TrackListModel::DurationTextRole).toString(), "2:05");
    EXPECT_EQ(list.index(3).data(TrackListModel::DurationTextRole).toString(), "");
    EXPECT_TRUE(list.index(0).data(TrackListModel::SelectedRole).toBool());
    EXPECT_FALSE(list.index(1).data(TrackListModel::SelectedRole).toBool());
}

// The loading indicator appears only after 500ms of waiting: a load done within 400ms never shows
// it, while a held load shows it at 500ms and hides it once tracks arrive.
TEST_F(TrackListModelTest, LoadingShowsOnlyWhenTracksTakeLongerThanHalfASecond) {
    open(5, 300ms);
    EXPECT_FALSE(list.loadingShown());
    scheduler.advance(1s);
    EXPECT_FALSE(list.loadingShown());

    // Closing and letting a second pass means the next open starts fresh.
    model->trackList()->closeTrackList();
    scheduler.advance(1s);
    appleMusic().ops.forceLoadTracks.hold();
    model->trackList()->openTrackList();
    scheduler.advance(499ms);
    EXPECT_FALSE(list.loadingShown());
    scheduler.advance(1ms);
    EXPECT_TRUE(list.loadingShown());
    AlbumTrack late;
    late.id = "t0";
    appleMusic().ops.forceLoadTracks.resolve({late});
    scheduler.advance(1s);
    EXPECT_FALSE(list.loadingShown());
}

// Each keyboard move requests a scroll that centres the row, clamped to the list's ends; hover
// selections request none.
TEST_F(TrackListModelTest, KeyboardMovesScrollTheRowToTheMiddleButHoversDoNot) {
    open(20);
    QSignalSpy scrolls(&list, &TrackListModel::scrollRequested);
    model->trackList()->moveTrackSelection(1);
    ASSERT_EQ(scrolls.size(), 1);
    // Row 1's centre would need 48 + 34 + 16 - 100 = -2, which clamps to 0.
    EXPECT_DOUBLE_EQ(scrolls.last().at(0).toDouble(), 0) << "the list cannot scroll above its top";
    for (int i = 0; i < 4; ++i)
        model->trackList()->moveTrackSelection(1);
    ASSERT_EQ(scrolls.size(), 5);
    // Row 5 sits 48 + 5 x 34 points down; its middle 16 points lower, centred in 200 points.
    EXPECT_DOUBLE_EQ(scrolls.last().at(0).toDouble(), 48 + 5 * 34 + 16 - 100);
    // Row 5 minus 6 wraps to row 19, whose centre would need 610, but the content is 774 points
    // tall, so the end clamp gives 774 - 200 = 574.
    model->trackList()->moveTrackSelection(-6);
    ASSERT_EQ(scrolls.size(), 6);
    EXPECT_DOUBLE_EQ(scrolls.last().at(0).toDouble(), 48 + 20 * 34 - 2 + 48 - 200)
        << "the last row wraps into view, the list stops at its end";

    // A distant pointer and two seconds clear both hover holds.
    mouse = QPointF(300, 300);
    scheduler.advance(2s);
    list.hoverRow(5, mouse);
    EXPECT_EQ(model->trackList()->state()->selectedIndex, 5);
    EXPECT_EQ(scrolls.size(), 6) << "a hover leaves the list where it is";
    model->trackList()->moveTrackSelection(1);
    EXPECT_EQ(scrolls.size(), 7) << "the next keyboard move scrolls again";
}

// The pointer position at opening blocks hovering even after two seconds, until the pointer moves
// 2 points away; (101, 101) is under that and (102, 100) reaches it.
TEST_F(TrackListModelTest, APointerRestingWhereTheListOpenedSelectsNothing) {
    open(5);
    scheduler.advance(2s);
    list.hoverRow(2, QPointF(101, 101));
    EXPECT_EQ(model->trackList()->state()->selectedIndex, 0);
    list.hoverRow(2, QPointF(102, 100));
    EXPECT_EQ(model->trackList()->state()->selectedIndex, 2);
}

} // namespace
