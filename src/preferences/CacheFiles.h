#pragma once

#include <QFuture>
#include <QString>

class AlbumMetadataCache;
class ArtworkCache;

// The cached files as the settings window measures and clears them.
class CacheFiles {
public:
    virtual ~CacheFiles() = default;
    // The bytes they take, measured off the main thread once the snapshot cache's queued file work
    // (a clear among it) is done.
    virtual QFuture<qint64> measure() = 0;
    // Deletes the album-list snapshots (later, on the snapshot cache's queue).
    virtual void clearSnapshots() = 0;
    // Empties the artwork cache: memory, fetches in flight and files.
    virtual void clearArtwork() = 0;
};

class ApplicationCacheFiles final : public CacheFiles {
public:
    ApplicationCacheFiles(AlbumMetadataCache& snapshots, ArtworkCache& artwork,
                          QString applicationFolder);

    QFuture<qint64> measure() override;
    void clearSnapshots() override;
    void clearArtwork() override;

private:
    AlbumMetadataCache& m_snapshots;
    ArtworkCache& m_artwork;
    QString m_folder;
};
