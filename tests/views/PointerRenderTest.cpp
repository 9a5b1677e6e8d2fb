// The pointer on the rendered popup: what a click or a move over the window reaches.
#include "PopupViewHarness.h"
#include "popup/CoverFlowSlotModel.h"
#include "popup/InspectorTracker.h"

#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Adds helpers that find a drawn track row by its title and open the tracklist on four known
// tracks.
class PointerRenderTest : public PopupViewHarness {
protected:
    // The drawn row showing `title`, or null.
    QQuickItem* trackRow(const QString& title) const {
        // Null while no item named trackRows exists, so callers can assert on the result instead
        // of crashing.
        QQuickItem* rows = find(QStringLiteral("trackRows"));
        if (!rows)
            return nullptr;
        // Rows are the children of the item held in the list's contentItem property; the first
        // child whose title matches is returned.
        for (QQuickItem* row : rows->property("contentItem").value<QQuickItem*>()->childItems())
            if (row->property("title").toString() == title)
                return row;
        return nullptr;
    }

    // The tracklist open on "t0" to "t3", "Song 1" to "Song 4".
    void openFourTracks() {
        // Ids are zero-based and titles one-based, so "Song 3" is the row of "t2".
        QList<AlbumTrack> tracks(4);
        for (int i = 0; i < tracks.size(); ++i) {
            tracks[i].id = QStringLiteral("t%1").arg(i);
            tracks[i].title = QStringLiteral("Song %1").arg(i + 1);
            tracks[i].trackNumber = i + 1;
        }
        openTrackList(tracks);
    }
};

TEST_F(PointerRenderTest, AClickOnATrackRowPlaysThatTrack) {
    showAlbums(3);
    openFourTracks();
    QQuickItem* row = trackRow(QStringLiteral("Song 3"));
    ASSERT_TRUE(row) << "the third row is drawn";
    frame(QStringLiteral("pointer-track-rows"));

    // The row's middle is mapped to scene coordinates, because the click is given in window
    // coordinates.
    const QPointF middle = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middle.toPoint());
    // The play call is counted only after posted work has run.
    runPosted();
    ASSERT_EQ(appleMusic().ops.playTrack.callCount(), 1);
    EXPECT_EQ(std::get<0>(appleMusic().ops.playTrack.lastCall()).id, "a0");
    EXPECT_EQ(std::get<1>(appleMusic().ops.playTrack.lastCall()).id, "t2");
    EXPECT_EQ(appleMusic().ops.playAlbum.callCount(), 0);
}

TEST_F(PointerRenderTest, APointerJustPastTheLastTrackRowReachesNoRow) {
    showAlbums(3);
    openFourTracks();
    QQuickItem* rows = find(QStringLiteral("trackRows"));
    QQuickItem* last = trackRow(QStringLiteral("Song 4"));
    ASSERT_TRUE(rows && last);
    const QPointF lastBottom = last->mapToScene(QPointF(last->width() / 2, last->height()));
    // One pixel below the row's bottom edge, floored first so a fractional edge is still passed: a
    // bottom at 140.5 gives 141.
    const QPoint pastLast(qRound(lastBottom.x()), int(std::floor(lastBottom.y())) + 1);
    // The point must still lie inside the list, so a missed row comes from the row's bounds and
    // not from leaving the list.
    ASSERT_TRUE(rows->contains(rows->mapFromScene(pastLast))) << "the list goes on below the row";

    // Moving first lets hover act before the click; the selection stays on the first row, index 0.
    QTest::mouseMove(window.get(), pastLast);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, pastLast);
    runPosted();
    EXPECT_EQ(model->trackList()->state()->selectedIndex, 0);
    EXPECT_EQ(appleMusic().ops.playTrack.callCount(), 0);

    // Two points higher, on the row, the pointer reaches it.
    const QPoint onLast = pastLast - QPoint(0, 2);
    QTest::mouseMove(window.get(), onLast);
    // Hovering selects the row under the pointer: "Song 4" is index 3.
    EXPECT_EQ(model->trackList()->state()->selectedIndex, 3);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, onLast);
    runPosted();
    ASSERT_EQ(appleMusic().ops.playTrack.callCount(), 1);
    EXPECT_EQ(std::get<1>(appleMusic().ops.playTrack.lastCall()).id, "t3");
    EXPECT_EQ(appleMusic().ops.playAlbum.callCount(), 0);
}

TEST_F(PointerRenderTest, APointerOverTheCentreCardReachesTheInspectorAndTheCard) {
    showAlbums(5);
    auto* inspector = root->findChild<InspectorTracker*>();
    ASSERT_TRUE(inspector);
    QQuickItem* flow = find(QStringLiteral("coverFlow"));
    ASSERT_TRUE(flow);
    // Card size in points; the offsets below are fractions of it.
    const double card = cardModel().card();
    // The centre card's middle stands 0.025 card and 11 points above the flow's.
    const QPointF cardMiddle(flow->width() / 2, flow->height() / 2 - 0.025 * card - 11);
    const auto moveTo = [&](QPointF inFlow) {
        QTest::mouseMove(window.get(), flow->mapToScene(inFlow).toPoint());
    };

    // A quarter of the card right of its middle and an eighth below it.
    moveTo(cardMiddle + QPointF(card / 4, card / 8));
    EXPECT_EQ(inspector->hoveredAlbumID(), std::optional<QString>("a0"));
    // The expected tilts are the offset over half a card: (card/4)/(card/2) = 0.5 across and
    // (card/8)/(card/2) = 0.25 down.
    EXPECT_NEAR(inspector->tiltX(), 0.5, 0.02);
    EXPECT_NEAR(inspector->tiltY(), 0.25, 0.02);
    // One second lets the glow settle before its value is read.
    advance(1s);
    // The model row that currently fills slot 0, the centre card.
    const int centreRow = cardModel().rowOfSlot(0);
    EXPECT_DOUBLE_EQ(
        cardModel().index(centreRow).data(CoverFlowSlotModel::GlowOpacityRole).toDouble(), 1)
        << "the centre card lights up under the pointer";
    frame(QStringLiteral("pointer-over-centre-card"));

    // Past the card's edge, on the flow between the cards.
    moveTo(cardMiddle + QPointF(card * 0.6, 0));
    EXPECT_EQ(inspector->hoveredAlbumID(), std::nullopt);
    EXPECT_EQ(inspector->tiltX(), 0);
    EXPECT_EQ(inspector->tiltY(), 0);
}

} // namespace
