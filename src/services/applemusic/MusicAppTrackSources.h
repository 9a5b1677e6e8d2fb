#pragma once

#include "model/MusicService.h"
#include "model/UserPlaylist.h"
#include "services/applemusic/MusicAppContext.h"

#include <optional>

// The playlists a user may choose, and the two sources that show tracks rather than albums: a
// chosen playlist and the loved tracks, one card per track. Each page runs its script afresh;
// only the track IDs per album are kept.
class MusicAppTrackSources {
public:
    explicit MusicAppTrackSources(MusicAppContext& context);

    QCoro::Task<QList<UserPlaylist>> loadPlaylists();
    QCoro::Task<AlbumPage> loadPlaylistPage(std::optional<QString> playlistID, qint64 offset,
                                            qint64 limit);
    QCoro::Task<AlbumPage> loadLovedTracksPage(qint64 offset, qint64 limit);

private:
    QCoro::Task<AlbumPage> loadTrackSourcePage(QString script, QString failureMessage,
                                               qint64 offset, qint64 limit);

    MusicAppContext& m_context;
};
