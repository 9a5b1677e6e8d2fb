/*
 * Tests CoverFlowSlotModel, the item model that turns the view model's position into nine card
 * rows. The rows carry album id, position, depth, distance, cover source and glow roles, and each
 * row keeps its card as the flow scrolls. The tests also cover clicks, the caption and hovering
 * through the inspector and the flipped back. The fixture stores a snapshot, creates the view
 * model, and wires the clock, settings, registry, inspector and a 474 × 216 view before the view
 * model. QAbstractItemModelTester checks the model's consistency throughout and fails fatally.
 */
#include "popup/CoverFlowSlotModel.h"
#include "PopupViewModelFixture.h"
#include "model/ArtworkStore.h"
#include "popup/AnimationClock.h"
#include "popup/InspectorTracker.h"

#include <QAbstractItemModelTester>
#include <QImage>

using namespace std::chrono_literals;

namespace {

class CoverFlowSlotModelTest : public PopupViewModelFixture {
protected:
    // `count` albums a0 ... on show in a 474 x 216 flow (the small window), centre a0.
    void showAlbums(int count) { showAlbums(albums("a", 0, count)); }
    // The view is 474 wide and 216 high, so its centre is (237, 108), and the small-window card
    // side is 172.8.
    void showAlbums(const QList<Album>& list) {
        storeSnapshot(Source::recentlyPlayed, list);
        create();
        cards.setClock(&clock);
        cards.setSettings(&settings);
        cards.setRegistry(&features);
        cards.setInspector(&inspector);
        cards.setViewWidth(474);
        cards.setViewHeight(216);
        cards.setViewModel(model.get());
    }
    // A slot with no row, as at zero height, yields an invalid QVariant, which reads as an empty
    // string or zero.
    QVariant value(int slot, CoverFlowSlotModel::Role role) const {
        const int row = cards.rowOfSlot(slot);
        return row < 0 ? QVariant() : cards.index(row).data(role);
    }
    // Animated values move only when advanceFrame runs after the virtual clock has moved on.
    void advance(std::chrono::milliseconds by) {
        scheduler.advance(by);
        cards.advanceFrame();
    }

    AnimationClock clock{scheduler};
    InspectorTracker inspector;
    CoverFlowSlotModel cards;
    QAbstractItemModelTester tester{&cards, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CoverFlowSlotModelTest, NineCardsStandWhereTheLayoutSays) {
    showAlbums(20);
    ASSERT_EQ(cards.rowCount(), 9);
    EXPECT_DOUBLE_EQ(cards.card(), 172.8);
    EXPECT_EQ(value(0, CoverFlowSlotModel::AlbumIdRole).toString(), "a0");
    EXPECT_EQ(value(-1, CoverFlowSlotModel::AlbumIdRole).toString(), "a19");
    EXPECT_EQ(value(4, CoverFlowSlotModel::AlbumIdRole).toString(), "a4");
    // Centre card: centred horizontally, lifted so that the cards share one base line.
    EXPECT_NEAR(value(0, CoverFlowSlotModel::XRole).toDouble(), 237 - 86.4, 1e-9);
    // Half the side is 86.4, so the centre card's left edge is 237 - 86.4. Its y adds the layout's
    // offset for side 172.8. That offset is (1 - 1.1) × 0.5 × 172.8 = -0.1 × 86.4, plus 0.025 ×
    // 172.8 (the term that was 5 at side 200), minus 11.
    EXPECT_NEAR(value(0, CoverFlowSlotModel::YRole).toDouble(),
                108 - 86.4 + (-0.1 * 86.4 + 0.025 * 172.8 - 11), 1e-9);
    // Slot 1 stands 0.75 of the side further right, the layout's offset for one card.
    EXPECT_NEAR(value(1, CoverFlowSlotModel::XRole).toDouble(), 237 - 86.4 + 0.75 * 172.8, 1e-9);
    EXPECT_GT(value(0, CoverFlowSlotModel::ZRole).toDouble(),
              value(1, CoverFlowSlotModel::ZRole).toDouble());
}

TEST_F(CoverFlowSlotModelTest, FewAlbumsRepeatAndNoHeightMeansNoCards) {
    showAlbums(3);
    ASSERT_EQ(cards.rowCount(), 9);
    QStringList shown;
    for (int slot = -4; slot <= 4; ++slot)
        shown << value(slot, CoverFlowSlotModel::AlbumIdRole).toString();
    EXPECT_EQ(shown, QStringList({"a2", "a0", "a1", "a2", "a0", "a1", "a2", "a0", "a1"}));

    // At zero height the side is zero and the model drops every row, so a hover hits nothing;
    // restoring the height brings the nine rows back.
    cards.setViewHeight(0);
    EXPECT_EQ(cards.rowCount(), 0);
    cards.hoverMoved(237, 0);
    EXPECT_FALSE(inspector.hoveredAlbumID());
    cards.setViewHeight(216);
    EXPECT_EQ(cards.rowCount(), 9);
}

TEST_F(CoverFlowSlotModelTest, CardsSlideAlongThePublishedCurve) {
    showAlbums(20);
    const int next = cards.rowOfSlot(1);
    // The view model's position jumps to 1 at once, while the cards follow the 0.15 s ease-out
    // frame by frame. The distance is still 1 on the first frame and below 0.5 at 75 ms, because
    // an ease-out covers more than half its way in half its time. It reaches 0 after 175 ms.
    model->motion()->select(1); // eases out over 0.15 s
    EXPECT_EQ(model->position(), 1);
    cards.advanceFrame();
    EXPECT_NEAR(cards.placement(next).distance, 1, 1e-9) << "the cards have not moved yet";
    EXPECT_TRUE(cards.animating());
    advance(75ms);
    const double halfway = cards.placement(next).distance;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 0.5);
    advance(100ms);
    EXPECT_NEAR(value(0, CoverFlowSlotModel::DistanceRole).toDouble(), 0, 1e-9);
    EXPECT_EQ(value(0, CoverFlowSlotModel::AlbumIdRole).toString(), "a1");
    EXPECT_FALSE(cards.animating());
}

TEST_F(CoverFlowSlotModelTest, ARowKeepsItsCardWhileTheFlowScrolls) {
    showAlbums(20);
    const int row = cards.rowOfSlot(1);
    model->motion()->select(1);
    advance(1s);
    // Rows are not reordered as the flow moves: the row that held slot 1 holds slot 0 after the
    // select, with the same album.
    EXPECT_EQ(cards.rowOfSlot(0), row);
    EXPECT_EQ(cards.index(row).data(CoverFlowSlotModel::AlbumIdRole).toString(), "a1");
}

TEST_F(CoverFlowSlotModelTest, ClicksSelectSideCardsAndConfirmTheCentre) {
    showAlbums(20);
    // Slot 2 is within reach, so the click selects it. After settling, a click on the centre
    // confirms, and slot 4 lies outside the click reach the layout allows.
    cards.click(cards.rowOfSlot(2));
    EXPECT_EQ(model->position(), 2);
    advance(1s);
    cards.click(cards.rowOfSlot(0));
    EXPECT_TRUE(model->playback()->confirming());
    cards.click(cards.rowOfSlot(4));
    EXPECT_EQ(model->position(), 2) << "the outermost cards take no clicks";
}

TEST_F(CoverFlowSlotModelTest, APublishedCoverReplacesThePlaceholder) {
    showAlbums(20);
    EXPECT_EQ(value(0, CoverFlowSlotModel::CoverSourceRole).toString(), "");
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::red);
    // Publishing a cover for a0 changes only the cards that show a0. Their source carries a
    // version query, while a1 keeps the empty source.
    model->artworkStore()->publish(Cover::encode(cover).value(), "a0");
    scheduler.advance(1s);
    const QString source = value(0, CoverFlowSlotModel::CoverSourceRole).toString();
    EXPECT_TRUE(source.startsWith("image://cover/a0?v=")) << source.toStdString();
    EXPECT_EQ(value(1, CoverFlowSlotModel::CoverSourceRole).toString(), "");
}

TEST_F(CoverFlowSlotModelTest, CaptionShowsTheCentreAlbumAtRest) {
    showAlbums(20);
    EXPECT_TRUE(cards.caption()->shown());
    EXPECT_EQ(cards.caption()->title(), "a0");
    EXPECT_DOUBLE_EQ(cards.caption()->opacity(), 1);
    // An arrow step hides the caption within 150 ms. Once the motion settles, the caption returns
    // with the new centre album.
    model->motion()->step(1);
    EXPECT_TRUE(model->motion()->isScrolling());
    advance(150ms);
    EXPECT_DOUBLE_EQ(cards.caption()->opacity(), 0);
    advance(1s);
    EXPECT_FALSE(model->motion()->isScrolling());
    EXPECT_DOUBLE_EQ(cards.caption()->opacity(), 1);
    EXPECT_EQ(cards.caption()->title(), "a1");
}

TEST_F(CoverFlowSlotModelTest, HoveringTheCentreCardTiltsItAndSwitchingOffClearsIt) {
    showAlbums(20);
    EXPECT_TRUE(inspector.isEnabled());
    // The centre card's middle: (237, 108 - 0.025 x 172.8 - 11).
    cards.hoverMoved(237 + 43.2, 108 - 4.32 - 11);
    // The pointer is 43.2 points, a quarter of the side, right of the card's middle, which is half
    // way to its right edge and gives tiltX 0.5. The 4.32 in y is 0.025 × 172.8.
    EXPECT_EQ(inspector.hoveredAlbumID(), QStringLiteral("a0"));
    EXPECT_DOUBLE_EQ(inspector.tiltX(), 0.5);
    advance(1s);
    EXPECT_DOUBLE_EQ(value(0, CoverFlowSlotModel::GlowOpacityRole).toDouble(), 1);
    EXPECT_DOUBLE_EQ(value(1, CoverFlowSlotModel::GlowOpacityRole).toDouble(), 0);

    // Switching the setting off clears the hover, and the glow then fades to 0.
    settings.setInspectorEnabled(false);
    EXPECT_FALSE(inspector.isEnabled());
    EXPECT_FALSE(inspector.hoveredAlbumID());
    advance(1s);
    EXPECT_DOUBLE_EQ(value(0, CoverFlowSlotModel::GlowOpacityRole).toDouble(), 0);
}

TEST_F(CoverFlowSlotModelTest, TheBacksGlowAndTiltEaseInWhenTheSingleTrackIsHovered) {
    QList<Album> list = albums("a", 0, 5);
    // An album whose trackID equals its own id is shown as a single track, so opening the
    // tracklist flips the centre card to a 300-point back.
    list[0].trackID = list[0].id;
    showAlbums(list);
    model->trackList()->openTrackList();
    advance(1s);
    ASSERT_TRUE(cards.back()->shown());
    const QMatrix4x4 resting = cards.back()->transform();
    // Half way to the right edge of the 300-point back, in the middle of the view.
    cards.hoverMoved(237 + 75, 108);
    ASSERT_EQ(inspector.hoveredAlbumID(), QStringLiteral("a0"));

    // Glow and tilt are sampled 50 ms into the hover and must lie strictly between their start and
    // end.
    advance(50ms);
    const double glowEarly = cards.back()->glowOpacity();
    const QMatrix4x4 tiltEarly = cards.back()->transform();
    EXPECT_GT(glowEarly, 0.05) << "the glow starts at once";
    EXPECT_LT(glowEarly, 0.95) << "and eases in";
    advance(1s);
    EXPECT_DOUBLE_EQ(cards.back()->glowOpacity(), 1);
    const QMatrix4x4 tilted = cards.back()->transform();
    // The turn towards the pointer moves the back's right edge; early on it is part of the way.
    const double restingEdge = resting.map(QPointF(300, 150)).x();
    // (300, 150) is the back's right edge at mid-height. Mapping it through each transform
    // measures the tilt by how far that edge moves, and share is the part of the full move done
    // after 50 ms.
    const double earlyEdge = tiltEarly.map(QPointF(300, 150)).x();
    const double tiltedEdge = tilted.map(QPointF(300, 150)).x();
    ASSERT_GT(std::abs(tiltedEdge - restingEdge), 1);
    const double share = (earlyEdge - restingEdge) / (tiltedEdge - restingEdge);
    EXPECT_GT(share, 0.05);
    EXPECT_LT(share, 0.95);

    // Leaving eases both back out.
    cards.hoverExited();
    // Leaving is sampled the same way: 50 ms after hoverExited both the glow and the edge must be
    // part way back.
    advance(50ms);
    EXPECT_GT(cards.back()->glowOpacity(), 0.05);
    EXPECT_LT(cards.back()->glowOpacity(), 0.95);
    const double leavingShare =
        (cards.back()->transform().map(QPointF(300, 150)).x() - restingEdge) /
        (tiltedEdge - restingEdge);
    EXPECT_GT(leavingShare, 0.05) << "the tilt eases back rather than jumping";
    EXPECT_LT(leavingShare, 0.95);
    advance(1s);
    EXPECT_DOUBLE_EQ(cards.back()->glowOpacity(), 0);
}

} // namespace
