/*
 * Plain rules of the tracklist: a one-track list made from an album, index wrapping for moving the
 * selection, marking the playing track, and the test for which album the list is open for.
 */
#include "popup/TrackListRules.h"

QList<AlbumTrack> singleTrackList(const Album& album) {
    return {AlbumTrack{.id = album.trackID.value_or(QString()),
                       .title = album.title,
                       .artist = album.artist,
                       .durationSeconds = 0,
                       .trackNumber = 0,
                       .discNumber = 1,
                       .databaseID = std::nullopt}};
}

qint64 wrappedIndex(qint64 index, qint64 step, qint64 count) {
    // In C++ a remainder keeps the sign of the dividend, so adding `count` and taking the
    // remainder again lands in 0..count-1: index 0, step -1, count 5 gives -1, then 4, then 4.
    return (((index + step) % count) + count) % count;
}

void markPlayingTrack(TrackListState& state, const std::optional<QString>& playingTrackID) {
    if (!playingTrackID)
        return;
    for (qsizetype i = 0; i < state.tracks.size(); ++i) {
        if (state.tracks[i].id != *playingTrackID)
            continue;
        state.playingTrackID = playingTrackID;
        // Only a selection still on row 0 follows the playing track; a selection on any other row
        // stays where it is.
        if (state.selectedIndex == 0)
            state.selectedIndex = i;
        return;
    }
}

bool isOpenFor(const std::optional<TrackListState>& state, const QString& albumID) {
    return state && state->album.id == albumID;
}
