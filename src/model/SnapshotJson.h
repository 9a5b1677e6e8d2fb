#pragma once

#include "model/AlbumMetadataCache.h"

#include <QByteArray>

// The snapshot file format: one JSON object with "source", "playlistID" (optional), "albums",
// "savedAt" (seconds since 2001-01-01 00:00:00 UTC), "service" (optional) and "version".
QByteArray encodeSnapshot(const AlbumMetadataCache::Snapshot& snapshot);

// Strict: a missing or mistyped field, an unknown case name or a bad URL fails the whole decode.
// Large lists are decoded on several threads.
std::optional<AlbumMetadataCache::Snapshot> decodeSnapshot(const QByteArray& json);
// What decodeSnapshot() would give, short of the albums: it fails where that fails, but builds
// no album.
std::optional<AlbumMetadataCache::Summary> decodeSnapshotSummary(const QByteArray& json);

// A buffer for file contents with the spare room that decodeSnapshot() reads ahead into, so
// the contents need no copy.
QByteArray snapshotBuffer(qsizetype size);
