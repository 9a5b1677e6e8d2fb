/*
 * Checks that AlbumsOnShow signals albumsChanged and positionChanged only when that value really
 * changes, and that positionAnimation keeps the curve of the last real move.
 */
#include "popup/AlbumsOnShow.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Builds a test album told apart only by its id, with the service fixed.
Album albumOf(const QString& id) {
    Album album;
    album.id = id;
    album.service = MusicServiceKind::appleMusic;
    return album;
}

TEST(AlbumsOnShowTest, AlbumsAndPositionAnnounceOnlyTheirOwnRealChanges) {
    AlbumsOnShow onShow;
    QSignalSpy albums(&onShow, &AlbumsOnShow::albumsChanged);
    QSignalSpy position(&onShow, &AlbumsOnShow::positionChanged);
    const QList<Album> two{albumOf("a0"), albumOf("a1")};

    onShow.setList({two, 0});
    EXPECT_EQ(albums.count(), 1);
    EXPECT_EQ(position.count(), 0) << "the position stayed at 0";
    onShow.setList({two, 0});
    EXPECT_EQ(albums.count(), 1);

    onShow.moveTo(1, AnimationSpec::easeOut(0.25));
    EXPECT_EQ(position.count(), 1);
    EXPECT_EQ(onShow.positionAnimation(), AnimationSpec::easeOut(0.25));
    onShow.moveTo(1, AnimationSpec::none());
    EXPECT_EQ(position.count(), 1);
    EXPECT_EQ(onShow.positionAnimation(), AnimationSpec::easeOut(0.25))
        << "a move to where it is keeps the curve";

    // The same two albums again, but the position goes from 1 back to 0: only positionChanged
    // fires, and the curve becomes none.
    onShow.setList({two, 0});
    EXPECT_EQ(position.count(), 2);
    EXPECT_EQ(albums.count(), 1);
    EXPECT_EQ(onShow.positionAnimation(), AnimationSpec::none())
        << "a list change moves the position without animation";
}

} // namespace
