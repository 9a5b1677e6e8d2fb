#pragma once

#include "base/FailureLog.h"
#include "base/SerialQueue.h"
#include "model/Album.h"
#include "model/Enumerations.h"
#include "platform/AppPaths.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class SettingsStore;

// The album lists saved per music service, so that the cover flow can show albums the moment the
// panel opens. Every file operation runs on the cache's own serial queue, in the order asked.
class AlbumMetadataCache {
public:
    struct Snapshot {
        ShowOnOpenSource source = ShowOnOpenSource::recentlyPlayed;
        std::optional<QString> playlistID;
        QList<Album> albums;
        QDateTime savedAt;
        std::optional<MusicServiceKind> service;
        qint64 version = 1;

        // Same source, same service (absent counts as appleMusic) and, for the dedicated
        // playlist, the same playlist.
        [[nodiscard]] bool matchesSettings(const SettingsStore& settings) const;
        [[nodiscard]] bool matches(ShowOnOpenSource showOnOpen, MusicServiceKind serviceKind,
                                   const QString& dedicatedPlaylistID) const;

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    // What a snapshot says of itself, read as strictly as the whole snapshot but without
    // building its albums.
    struct Summary {
        ShowOnOpenSource source = ShowOnOpenSource::recentlyPlayed;
        std::optional<QString> playlistID;
        std::optional<MusicServiceKind> service;
        qsizetype albumCount = 0;

        [[nodiscard]] bool matchesSettings(const SettingsStore& settings) const;
    };

    explicit AlbumMetadataCache(const AppPaths& paths);

    // Writes the snapshot (version 1) atomically to its service's file, later, on the queue.
    void save(Snapshot snapshot);
    // Waits for the queue: the service's file, else the legacy file when it holds that service.
    std::optional<Snapshot> load(MusicServiceKind service);
    // The same read, on the queue, without waiting for it.
    QFuture<std::optional<Snapshot>> loadInBackground(MusicServiceKind service);
    // The summary of the snapshot that load() would give, on the queue.
    QFuture<std::optional<Summary>> loadSummary(MusicServiceKind service);
    // Deletes the snapshot files, later, on the queue.
    void clear();
    // Runs the block on the queue after the file work queued before it, so that it sees the files
    // as that work leaves them.
    template <typename F> auto afterQueuedWork(F&& block) {
        return m_queue.run(std::forward<F>(block));
    }

    [[nodiscard]] QString fileURL(MusicServiceKind service) const;
    [[nodiscard]] QString legacyFileURL() const;

private:
    void write(const Snapshot& snapshot, const QString& path);
    // On the queue: the service's file, else the legacy file when it holds that service.
    template <typename T> std::optional<T> read(MusicServiceKind service) const;
    // Missing, unreadable and undecodable files give nothing; all but a missing one log.
    template <typename T> std::optional<T> readFile(const QString& path) const;

    QString m_root;
    FailureLog m_saveFailures{lcModel()};
    SerialQueue m_queue;
};

// Whether an album belongs to a service: by its own service, else by the shape of its id
// (Music app ids hold "|", Spotify ids are 22 characters).
bool isFromService(const Album& album, MusicServiceKind kind);
