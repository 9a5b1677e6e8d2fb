/*
 * Fills AlbumsOnShow in stages. Construction starts a snapshot read off the main thread, and
 * takeSnapshotRead later shows it if the list is still empty and nothing changed. prepareForShow
 * starts the refresh: loadFirstPage for liked songs, AlbumRefresh otherwise. loadMoreIfNeeded then
 * fetches further pages as the centre nears the end. Each load captures m_refreshGeneration and
 * drops its result once resetForReload has raised it, and loads save what they show as a snapshot.
 */
#include "popup/AlbumLoader.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "popup/AlbumRefresh.h"
#include "popup/AlbumsOnShow.h"
#include "popup/CoverFlowMotion.h"
#include "popup/TrackListController.h"

#include <QPointer>
#include <exception>
#include <qcoro/qcorofuture.h>

namespace {

// The list a snapshot gives when it fits and holds albums: its albums of the service, once
// each, at position 0. Any thread.
std::optional<AlbumListState>
listOfSnapshot(const std::optional<AlbumMetadataCache::Snapshot>& snapshot,
               MusicServiceKind service, ShowOnOpenSource source, const QString& playlistID) {
    if (!snapshot || !snapshot->matches(source, service, playlistID) || snapshot->albums.isEmpty())
        return std::nullopt;
    AlbumListState list{albumsOfService(snapshot->albums, service), 0};
    ::purgeOtherServiceAlbums(list, service);
    // The position is set back to 0 after the purge, so a snapshot always opens on its first card.
    list.position = 0;
    return list;
}

} // namespace

AlbumLoader::AlbumLoader(const Collaborators& with, QObject* parent)
    : QObject(parent), m_albums(with.albums), m_motion(with.motion), m_trackList(with.trackList),
      m_artworkStore(with.artworkStore), m_settings(with.settings), m_services(with.services),
      m_snapshots(with.snapshots), m_scheduler(with.scheduler) {
    // The read starts at construction, so it overlaps the rest of start-up. isReadingSnapshot
    // stays true until it is taken.
    readSnapshotInBackground();
}

MusicServiceKind AlbumLoader::serviceKind() const {
    return m_settings.musicServiceKind();
}

void AlbumLoader::setIsLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void AlbumLoader::setLoadError(std::optional<QString> error) {
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

// ---- The snapshot

void AlbumLoader::fillFromSnapshot() {
    // Unlike readSnapshotInBackground, this loads the snapshot on the calling thread.
    if (auto list = listOfSnapshot(m_snapshots.load(serviceKind()), serviceKind(),
                                   m_settings.showOnOpen(), m_settings.dedicatedPlaylistID()))
        m_albums.setList(std::move(*list));
}

void AlbumLoader::readSnapshotInBackground() {
    // Generation, service, source and playlist are stored as they are at the time of asking, so
    // takeSnapshotRead can tell whether the result still fits.
    SnapshotRead read{m_refreshGeneration,
                      serviceKind(),
                      m_settings.showOnOpen(),
                      m_settings.dedicatedPlaylistID(),
                      {}};
    // The list is made where the snapshot is read; the main thread only takes it.
    read.list =
        m_snapshots.loadInBackground(read.service)
            .then([service = read.service, source = read.source, playlistID = read.playlistID](
                      const std::optional<AlbumMetadataCache::Snapshot>& snapshot) {
                return listOfSnapshot(snapshot, service, source, playlistID);
            });
    m_snapshotRead = read;
    startDetached(this, QStringLiteral("Snapshot read"),
                  [this, list = read.list]() mutable -> QCoro::Task<> {
                      // The QPointer guards against the loader being destroyed during the wait.
                      // The m_snapshotRead check skips the take when prepareForShow or
                      // resetForReload already took the read.
                      QPointer<AlbumLoader> self(this);
                      co_await list;
                      if (self && self->m_snapshotRead)
                          self->takeSnapshotRead();
                  });
}

void AlbumLoader::takeSnapshotRead() {
    if (!m_snapshotRead)
        return;
    const SnapshotRead read = std::move(*m_snapshotRead);
    m_snapshotRead.reset();
    // Any change since the request drops the read without waiting on it. That includes albums
    // already on show, a reset, or a different service, source or playlist.
    const bool stillWanted =
        m_albums.albums().isEmpty() && read.generation == m_refreshGeneration &&
        read.service == serviceKind() && read.source == m_settings.showOnOpen() &&
        read.playlistID == m_settings.dedicatedPlaylistID();
    if (stillWanted)
        if (auto list = read.list.result()) // waits while the read runs
            m_albums.setList(std::move(*list));
    // The signal is emitted whether or not the list was used, so the single-shot listener in
    // prepareFirstShow still fires.
    Q_EMIT snapshotRead();
}

void AlbumLoader::resetForReload() {
    // Raising the generation first makes takeSnapshotRead drop the pending read, and makes every
    // load still in flight discard its result.
    ++m_refreshGeneration;
    takeSnapshotRead(); // asked for under the old generation: dropped
    m_albums.setList({});
    m_hasMore = false;
    m_isPaging = false;
}

void AlbumLoader::saveSnapshot(ShowOnOpenSource source, const QString& playlistID,
                               QList<Album> albums) {
    AlbumMetadataCache::Snapshot snapshot;
    snapshot.source = source;
    snapshot.playlistID = playlistID;
    snapshot.albums = std::move(albums);
    snapshot.savedAt = m_scheduler.currentDateTime();
    snapshot.service = serviceKind();
    snapshot.version = 1;
    m_snapshots.save(std::move(snapshot));
}

// ---- Showing

void AlbumLoader::prepareForShow(MusicService& service) {
    const ShowOnOpenSource source = m_settings.showOnOpen();
    const QString playlistID = m_settings.dedicatedPlaylistID();

    // Taking the pending read may block until it finishes. Only when it gave nothing fitting is
    // the snapshot read again here.
    if (m_albums.albums().isEmpty())
        takeSnapshotRead();
    if (m_albums.albums().isEmpty())
        fillFromSnapshot();
    m_motion.noteCentre(m_albums.currentIndex());

    MusicService* target = &service;
    startDetached(this, QStringLiteral("Service prewarm"),
                  [target]() -> QCoro::Task<> { co_await target->prewarm(); });
    // Liked songs load page by page in this class. The library and playlists go through
    // AlbumRefresh, which pages through the whole source.
    if (source == ShowOnOpenSource::likedSongs)
        startDetached(this, QStringLiteral("First page load"), [this, target, source, playlistID] {
            return loadFirstPage(target, source, playlistID);
        });
    else
        startDetached(this, QStringLiteral("Album refresh"), [this, target, source, playlistID] {
            return AlbumRefresh::run(*this, target, source, playlistID);
        });

    prefetchArtwork();
}

void AlbumLoader::prepareFirstShow() {
    // The read begun at creation is still running: its albums' covers once it is in, without
    // reading the file a second time on this thread.
    if (isReadingSnapshot()) {
        // The connection is single-shot, so the covers are prefetched once, for the read now
        // running.
        connect(
            this, &AlbumLoader::snapshotRead, this,
            [this] {
                if (!m_albums.albums().isEmpty())
                    prefetchArtwork();
            },
            Qt::SingleShotConnection);
        return;
    }
    if (m_albums.albums().isEmpty())
        fillFromSnapshot();
    if (!m_albums.albums().isEmpty())
        prefetchArtwork();
}

void AlbumLoader::prefetchArtwork() {
    m_artworkStore.prefetch(m_albums.albums(), m_albums.currentIndex(), m_services.current());
}

void AlbumLoader::applyLoadedAlbums(const LoadedAlbums& loaded,
                                    const std::shared_ptr<bool>& placed) {
    // The merge works on a copy and sets it back in one call. An unchanged placement skips the
    // centre side effects below.
    AlbumListState list = m_albums.list();
    const CentrePlacement placement = ::applyLoadedAlbums(list, *placed, loaded, serviceKind());
    m_albums.setList(std::move(list));
    if (placement == CentrePlacement::unchanged)
        return;
    m_motion.noteCentre(m_albums.currentIndex());
    // Only a first fill ends the loading state.
    if (placement == CentrePlacement::firstFill)
        setIsLoading(false);
    prefetchArtwork();
    m_trackList.scheduleTrackPrefetch();
}

// ---- Liked songs and further pages

QCoro::Task<> AlbumLoader::loadFirstPage(MusicService* service, ShowOnOpenSource source,
                                         QString playlistID) {
    QPointer<AlbumLoader> self(this);
    const quint64 generation = m_refreshGeneration;
    // The loading state is shown only when nothing is on screen yet.
    setIsLoading(m_albums.albums().isEmpty());

    std::optional<AlbumPage> page;
    std::exception_ptr failure;
    try {
        co_await service->ensureAuthorized();
        // The load is skipped when the loader was destroyed during authorization.
        if (self)
            page = co_await service->loadAlbums(source, playlistID, 0, pageSize);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    // A failure is reported whatever the generation, while a success is merged only under the
    // generation it was asked for.
    if (failure) {
        setLoadError(describeLoadFailure(failure));
        setIsLoading(false);
    } else if (m_refreshGeneration == generation) {
        const std::optional<QString> remembered = m_albums.list().currentAlbumID();
        const bool wasEmpty = m_albums.albums().isEmpty();
        AlbumListState list = m_albums.list();
        // newAlbumsOfPage drops ids already shown, so a page after a snapshot adds only what is
        // new.
        list.albums.append(newAlbumsOfPage(page->albums, list.albums, serviceKind()));
        m_albums.setList(list);
        m_hasMore = page->hasMore;
        saveSnapshot(source, playlistID, m_albums.albums());

        // With albums already on show, the centre stays on the album remembered before the merge.
        // An empty list instead centres on the now-playing album, then the remembered one, then
        // the first card.
        if (!wasEmpty) {
            if (const auto index =
                    remembered ? indexOfAlbum(list.albums, *remembered) : std::nullopt)
                list.position = double(*index);
        } else {
            const std::optional<QString> nowPlaying = co_await service->fetchNowPlayingAlbumID();
            if (!self)
                co_return;
            // The list is read again because it may have changed during the now-playing fetch.
            list = m_albums.list();
            std::optional<qsizetype> index =
                nowPlaying ? indexOfNowPlaying(list.albums, *nowPlaying) : std::nullopt;
            if (!index && remembered)
                index = indexOfAlbum(list.albums, *remembered);
            list.position = double(index.value_or(0));
        }
        m_albums.setList(std::move(list));
        setIsLoading(false);
        prefetchArtwork();
        m_trackList.scheduleTrackPrefetch();
    }
    // Covers are warmed after a failure and after a stale generation as well.
    m_artworkStore.warmUp(m_albums.albums(), *service);
}

void AlbumLoader::loadMoreIfNeeded() {
    // A page loads only when more follow, no page is in flight, and the centre index exceeds count
    // minus loadMoreDistance. With 40 albums, that means a centre past index 32.
    if (!m_hasMore || m_isPaging ||
        m_albums.currentIndex() <= m_albums.albums().size() - loadMoreDistance)
        return;
    m_isPaging = true;
    const quint64 generation = m_refreshGeneration;
    const qsizetype offset = m_albums.albums().size();
    const ShowOnOpenSource source = m_settings.showOnOpen();
    const QString playlistID = m_settings.dedicatedPlaylistID();
    startDetached(this, QStringLiteral("Next page load"),
                  [this, generation, offset, source, playlistID] {
                      return loadMore(generation, offset, source, playlistID);
                  });
}

QCoro::Task<> AlbumLoader::loadMore(quint64 generation, qsizetype offset, ShowOnOpenSource source,
                                    QString playlistID) {
    QPointer<AlbumLoader> self(this);
    std::optional<AlbumPage> page;
    try {
        page = co_await m_services.current().loadAlbums(source, playlistID, offset, pageSize);
    } catch (...) {
        // Silent: the next move near the end tries again.
    }
    if (!self)
        co_return;
    if (!page) {
        // The flag is cleared so that the next move near the end tries again.
        m_isPaging = false;
        co_return;
    }
    if (m_refreshGeneration != generation)
        co_return; // isPaging belongs to whatever started after the reset
    // The centre is read before the merge, so keepCentreOn can restore it afterwards.
    const std::optional<QString> remembered = m_albums.list().currentAlbumID();
    AlbumListState list = m_albums.list();
    list.albums.append(newAlbumsOfPage(page->albums, list.albums, serviceKind()));
    m_hasMore = page->hasMore;
    keepCentreOn(list, remembered);
    m_albums.setList(std::move(list));
    saveSnapshot(source, playlistID, m_albums.albums());
    m_isPaging = false;
}
