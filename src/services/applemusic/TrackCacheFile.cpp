/*
 * Reads, combines, encodes and writes the JSON file of track lists. listsToSave decides what a
 * save holds, encodeTrackLists turns it into one compact JSON object, and writeTrackCacheFile
 * stages and commits it.
 */
#include "services/applemusic/TrackCacheFile.h"

#include "base/AtomicFileWrite.h"
#include "base/BoundedFileRead.h"
#include "model/RecordJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

TrackLists readTrackCacheFile(const QString& path) {
    if (path.isEmpty())
        return {};
    const BoundedFileRead file = readRegularFile(path, trackCacheFileSizeLimit);
    if (!file.ok())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.contents);
    if (!document.isObject())
        return {};
    const QJsonObject json = document.object();
    TrackLists stored;
    for (auto it = json.begin(); it != json.end(); ++it) {
        std::optional<QList<AlbumTrack>> tracks = decodeAlbumTracks(it.value());
        // One bad entry discards everything read so far, not just itself.
        if (!tracks)
            return {};
        stored.insert(it.key(), std::move(*tracks));
    }
    return stored;
}

TrackLists listsToSave(const TrackLists& memory, bool fileMerged, const QString& path,
                       const std::optional<QSet<QString>>& keeping) {
    // Once merged, memory already holds the file's lists, so the file is not read again.
    if (fileMerged)
        return memory;
    TrackLists lists = readTrackCacheFile(path);
    // `keeping` filters only the file's lists; memory's are inserted afterwards regardless.
    // Example: file {A, B}, memory {B', C}, keeping {A} gives {A, B', C}.
    if (keeping)
        lists.removeIf([&keeping](const auto& entry) { return !keeping->contains(entry.key()); });
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        lists.insert(it.key(), it.value());
    return lists;
}

QByteArray encodeTrackLists(const TrackLists& lists) {
    QJsonObject json;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        json.insert(it.key(), toJsonArray(it.value()));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

bool writeTrackCacheFile(const QString& path, const QByteArray& json) {
    if (path.isEmpty())
        return false;
    // The mkpath result is not checked; only staging and committing decide the return value.
    QDir().mkpath(QFileInfo(path).path());
    AtomicFileWrite file(path);
    return file.stage(json) && file.commit();
}
