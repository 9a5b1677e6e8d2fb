#pragma once

#include "model/Album.h"
#include "services/applemusic/MusicAppAlbumTracks.h"
#include "services/applemusic/MusicAppContext.h"

#include <QImage>
#include <optional>

// An album's cover: the first of its tracks whose artwork decodes. The scripts run in the calling
// task; nothing here starts the Music app or fails.
class MusicAppArtwork {
public:
    MusicAppArtwork(MusicAppContext& context, MusicAppAlbumTracks& tracks);

    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size);

private:
    // Tries the IDs in order.
    QCoro::Task<std::optional<QImage>> artworkOfTracks(QStringList persistentIDs, int maxPixelSize);
    QCoro::Task<std::optional<QImage>> decodeArtwork(QString script, int maxPixelSize);

    MusicAppContext& m_context;
    MusicAppAlbumTracks& m_tracks;
};
