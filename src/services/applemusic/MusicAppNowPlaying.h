#pragma once

#include "model/Album.h"
#include "services/applemusic/MusicAppContext.h"

#include <optional>

// What the Music app plays: the album of the library, the track, and whether a given album is
// playing. None of them starts the Music app or fails: a closed, stopped or unreadable app gives
// none or false.
class MusicAppNowPlaying {
public:
    explicit MusicAppNowPlaying(MusicAppContext& context);

    QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID();
    QCoro::Task<std::optional<QString>> fetchCurrentTrackID();
    QCoro::Task<bool> checkAlbumPlaying(Album album);

private:
    MusicAppContext& m_context;
};
