#pragma once

#include <QString>

// The bytes the cached files take in the application folder: the three album-list snapshots,
// "tracks.json" and the files directly inside "artwork". Only regular files count (a folder adds
// nothing, a symbolic link is not followed), and a cover still being written is not counted.
// Anything unreadable counts as 0.
qint64 cacheSize(const QString& applicationFolder);

// "0 B" up to "1023 B", then whole KB (n / 1024) below 1 MB, then whole MB (n / 1048576), rounded
// the way C's "%.0f" rounds (1536 bytes and 2560 bytes both give "2 KB").
QString cacheSizeText(qint64 bytes);
