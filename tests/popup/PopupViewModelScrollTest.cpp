/*
 * Checks how the view model's motion publishes the cover flow position: the animation curve each
 * kind of move uses, the single tick sound per move, and the canvas lookup once motion settles.
 * showAlbums selects a service, stores a recently-played snapshot of ten albums tagged for it, and
 * creates the model over them.
 */
#include "PopupViewModelFixture.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

class PopupViewModelScrollTest : public PopupViewModelFixture {
protected:
    void showAlbums(K kind = K::appleMusic) {
        settings.setMusicServiceKind(kind);
        storeSnapshot(Source::recentlyPlayed, albums(kind == K::spotify ? "s" : "a", 0, 10, kind),
                      kind);
        create();
    }
};

TEST_F(PopupViewModelScrollTest, AMovePublishesThePositionWithItsCurveAndTicksOnce) {
    showAlbums();
    QSignalSpy positionChanges(model.get(), &PopupViewModel::positionChanged);

    // A wheel step of -3 still moves just one card, sets a scroll speed of 0.5, and sends one
    // positionChanged and one tick.
    model->motion()->scroll({false, {}, {}, 0, -3});
    EXPECT_EQ(model->position(), 1);
    EXPECT_EQ(model->positionAnimation(), AnimationSpec::easeOut(0.25));
    EXPECT_EQ(model->motion()->scrollSpeed(), 0.5);
    EXPECT_EQ(positionChanges.count(), 1);
    EXPECT_EQ(soundPlayer.kinds(), QList<SoundKind>{SoundKind::tick});

    // select jumps straight to index 7 with a shorter 0.15 s ease-out and a single further tick.
    model->motion()->select(7);
    EXPECT_EQ(model->position(), -3);
    EXPECT_EQ(model->positionAnimation(), AnimationSpec::easeOut(0.15));
    EXPECT_EQ(model->currentIndex(), 7);
    EXPECT_EQ(soundPlayer.kinds(), (QList<SoundKind>{SoundKind::tick, SoundKind::tick}));
}

TEST_F(PopupViewModelScrollTest, ListChangesMoveThePositionWithoutAnimation) {
    showAlbums();
    // step animates with a spring; resetForReload puts the position back to 0 with no animation at
    // all.
    model->motion()->step(1);
    ASSERT_EQ(model->positionAnimation(), AnimationSpec::spring(0.18, 0.7));
    model->resetForReload();
    EXPECT_EQ(model->position(), 0);
    EXPECT_EQ(model->positionAnimation(), AnimationSpec::none());
}

TEST_F(PopupViewModelScrollTest, ASettledMotionLooksUpTheCentreAlbumsCanvas) {
    showAlbums(K::spotify);
    spotify().ops.loadTracks.setResult({AlbumTrack{.id = "t1"}});
    model->motion()->step(1);
    // The lookup runs only 350 ms after the step, for the album then at the centre, s1; at 349 ms
    // nothing has been asked.
    scheduler.advance(349ms);
    EXPECT_EQ(spotify().ops.loadCanvasURLs.callCount(), 0);
    scheduler.advance(1ms);
    ASSERT_EQ(spotify().ops.loadCanvasURLs.callCount(), 1);
    EXPECT_EQ(std::get<0>(spotify().ops.loadCanvasURLs.lastCall()).id, "s1");
    EXPECT_FALSE(model->motion()->isScrolling());
}

} // namespace
