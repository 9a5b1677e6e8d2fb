#pragma once

#include "model/Album.h"
#include "services/applemusic/MusicAppAlbumTracks.h"
#include "services/applemusic/MusicAppContext.h"

#include <QImage>
#include <optional>

// An album's cover: the first of its tracks whose artwork decodes. The scripts run in the calling
// task; nothing here starts the Music app.
class MusicAppArtwork {
public:
    MusicAppArtwork(MusicAppContext& context, MusicAppAlbumTracks& tracks);

    // No cover is none; with the Music app closed it fails (sourceUnavailable), as every other
    // cover would, without running anything.
    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size);

private:
    // Tries the IDs in order.
    QCoro::Task<std::optional<QImage>> artworkOfTracks(QStringList persistentIDs, int maxPixelSize);
    QCoro::Task<std::optional<QImage>> decodeArtwork(QString script, int maxPixelSize);

    MusicAppContext& m_context;
    MusicAppAlbumTracks& m_tracks;
};
