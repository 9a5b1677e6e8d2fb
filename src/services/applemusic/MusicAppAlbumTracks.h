#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "services/applemusic/MusicAppContext.h"
#include "services/applemusic/TrackListCache.h"

#include <QObject>
#include <QSet>
#include <qcoro/qcorotask.h>

// An album's tracks: from the track-list cache when it has them (refreshed once a run in the
// background), else from the Music app by the album's name. A card that stands for one track is
// read by its persistent ID and never cached.
class MusicAppAlbumTracks {
public:
    MusicAppAlbumTracks(MusicAppContext& context, TrackListCache& cache);

    // With force on, the scripts may start the Music app.
    QCoro::Task<QList<AlbumTrack>> forceLoadTracks(Album album, bool force);
    // The album's tracks straight from the Music app, not cached; their database IDs are noted.
    QCoro::Task<QList<AlbumTrack>> fetchAlbumTracks(QString title, QString artist, bool force);

private:
    QCoro::Task<QList<AlbumTrack>> loadSingleTrack(QString persistentID, bool force);
    // The album's tracks in a reply of the album-tracks script; their database IDs are noted.
    QList<AlbumTrack> readAlbumReply(const QString& reply, const QString& artist);
    void refreshTracksInBackground(const Album& album);

    MusicAppContext& m_context;
    TrackListCache& m_cache;
    // Albums whose cached list has had its one background refresh of this run. Reached only on
    // the main thread, where the service's tasks run: no block on the cache queue touches it.
    QSet<QString> m_refreshingTracks;
    // Ties background refreshes to this object's lifetime.
    QObject m_taskContext;
};
