#pragma once

#include "model/Album.h"
#include "services/spotify/SpotifyAlbumMetadata.h"
#include "services/spotify/SpotifyContext.h"

#include <optional>
#include <qcoro/qcorotask.h>

struct SpotifyPlayerState;

// What the Spotify desktop client on this computer plays, and whether that is a given album.
class SpotifyNowPlaying {
public:
    SpotifyNowPlaying(SpotifyContext& context, SpotifyAlbumMetadata& metadata);

    QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID();
    QCoro::Task<std::optional<QString>> fetchCurrentTrackID();
    QCoro::Task<bool> checkAlbumPlaying(Album album);

private:
    // The desktop client's player; nothing when the client does not run or cannot answer.
    QCoro::Task<std::optional<SpotifyPlayerState>> readSpotifyPlayer();

    SpotifyContext& m_context;
    SpotifyAlbumMetadata& m_metadata;
};
