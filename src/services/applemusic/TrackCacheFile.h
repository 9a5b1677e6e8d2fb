#pragma once

#include "model/AlbumTrack.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The track lists of the Music app service by album ID, as the file "tracks.json" holds them:
// one JSON object from album ID to track list.
using TrackLists = QHash<QString, QList<AlbumTrack>>;

// About forty thousand albums of a dozen tracks; a larger file is not read.
constexpr qint64 trackCacheFileSizeLimit = 64 * 1024 * 1024;

// The lists in the file, read whole or not at all: a missing, unreadable or undecodable file,
// one that is no regular file or one beyond the size limit gives none.
TrackLists readTrackCacheFile(const QString& path);

// What a save writes: `memory` alone once the file has been merged into memory; before that, the
// file's own lists that `keeping` allows (all without it) under `memory`'s, which win.
TrackLists listsToSave(const TrackLists& memory, bool fileMerged, const QString& path,
                       const std::optional<QSet<QString>>& keeping);

QByteArray encodeTrackLists(const TrackLists& lists);
// Writes the encoded lists atomically, creating the file's folder; false when that failed.
bool writeTrackCacheFile(const QString& path, const QByteArray& json);
