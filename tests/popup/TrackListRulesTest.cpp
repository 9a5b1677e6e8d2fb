/*
 * Tests the pure track-list rules and TrackHoverGate with no view model: building a one-track list
 * from an album, wrapping a selection, marking the playing track, and when a hover may select. The
 * gate is given explicit times and pointer positions, so each table row states its timing and
 * distances directly.
 */
#include "popup/TrackListRules.h"
#include "popup/TrackHoverGate.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QList<AlbumTrack> tracks(int count) {
    QList<AlbumTrack> result(count);
    for (int i = 0; i < count; ++i)
        result[i].id = QStringLiteral("t%1").arg(i);
    return result;
}

// The single track takes its id from album.trackID, its title and artist from the album and disc
// 1; every other field stays default for the comparison.
TEST(TrackListRules, SingleTrackListIsMadeFromTheAlbum) {
    Album album;
    album.id = "g1";
    album.title = "Song";
    album.artist = "Band";
    album.trackID = "t9";
    AlbumTrack expected;
    expected.id = "t9";
    expected.title = "Song";
    expected.artist = "Band";
    expected.discNumber = 1;
    EXPECT_EQ(singleTrackList(album), QList<AlbumTrack>{expected});
}

TEST(TrackListRules, SelectionWrapsAtBothEnds) {
    struct Row {
        qint64 index, step, count, expected;
    };
    // With 5 tracks, 4 + 1 wraps to 0 and 0 - 1 to 4; with 1 track both directions stay at 0.
    const Row rows[] = {{0, 1, 5, 1},  {4, 1, 5, 0}, {0, -1, 5, 4},
                        {2, -1, 5, 1}, {0, 1, 1, 0}, {0, -1, 1, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(wrappedIndex(row.index, row.step, row.count), row.expected)
            << row.index << " + " << row.step << " of " << row.count;
}

TEST(TrackListRules, PlayingTrackIsMarkedAndSelected) {
    struct Row {
        const char* name;
        qint64 selectedBefore;
        std::optional<QString> playing;
        std::optional<QString> marked;
        qint64 selected;
    };
    const Row rows[] = {
        {"fourth track plays", 0, "t3", "t3", 3},
        {"a track of another album", 0, "x1", std::nullopt, 0},
        {"nothing plays", 0, std::nullopt, std::nullopt, 0},
        {"selection already moved", 2, "t3", "t3", 2},
    };
    for (const Row& row : rows) {
        TrackListState state;
        state.tracks = tracks(5);
        state.selectedIndex = row.selectedBefore;
        markPlayingTrack(state, row.playing);
        EXPECT_EQ(state.playingTrackID, row.marked) << row.name;
        EXPECT_EQ(state.selectedIndex, row.selected) << row.name;
    }
}

TEST(TrackHoverGate, KeyboardMoveHoldsTheRowUnderAStillMouse) {
    struct Row {
        const char* name;
        Milliseconds after; // since the keyboard move
        QPointF mouse;      // the keyboard move happened at (100, 100)
        bool allowed;
    };
    // The hold lasts one second (999ms refused, 1000ms allowed) and ends once the pointer has
    // moved 2 points along either axis; 1.9 points on both axes is not enough.
    const Row rows[] = {
        {"still mouse", 500ms, {100, 100}, false},
        {"jitter under 2 points", 999ms, {101.9, 98.1}, false},
        {"a second later", 1000ms, {100, 100}, true},
        {"moved 2 points across", 10ms, {102, 100}, true},
        {"moved 2 points down", 10ms, {100, 98}, true},
    };
    for (const Row& row : rows) {
        TrackHoverGate gate;
        gate.keyboardMoved(5s, {100, 100});
        EXPECT_EQ(gate.mayHover(5s + row.after, row.mouse), row.allowed) << row.name;
    }
}

// Once a move of 3 points has ended the hold, returning to the start does not bring it back.
TEST(TrackHoverGate, MovingAwayEndsTheHoldAtOnce) {
    TrackHoverGate gate;
    gate.keyboardMoved(0ms, {100, 100});
    EXPECT_TRUE(gate.mayHover(10ms, {103, 100}));
    EXPECT_TRUE(gate.mayHover(20ms, {100, 100})) << "back where it was: the hold has ended";
}

// After a hover selects at (10, 10), a 1-point move is refused and a 2-point move down is allowed.
TEST(TrackHoverGate, AMouseThatSelectedSelectsNoMoreUntilItMoves) {
    TrackHoverGate gate;
    EXPECT_TRUE(gate.mayHover(0ms, {10, 10}));
    gate.hoverSelected({10, 10});
    EXPECT_FALSE(gate.mayHover(10ms, {11, 11}));
    EXPECT_TRUE(gate.mayHover(20ms, {10, 12}));
}

} // namespace
