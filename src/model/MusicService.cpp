/*
 * Defaults for the optional virtuals: force is ignored, no library counts as unchanged, and
 * pruning and cancelling do nothing.
 */
#include "model/MusicService.h"

QCoro::Task<QList<AlbumTrack>> MusicService::forceLoadTracks(Album album, bool) {
    co_return co_await loadTracks(std::move(album));
}

QCoro::Task<bool> MusicService::checkLibraryUnchanged() {
    co_return false;
}

void MusicService::pruneTrackCache(QSet<QString>) {}

void MusicService::cancelRequests() {}
