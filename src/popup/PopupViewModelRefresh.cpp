// Loading the albums: the refresh of the library and of a playlist, liked songs and further
// pages.
#include "popup/PopupViewModel.h"

#include "base/Detached.h"
#include "base/Error.h"
#include "base/Scheduler.h"
#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "model/SettingsStore.h"

#include <QPointer>
#include <exception>

using namespace std::chrono_literals;

namespace {
// What the popup shows for a failed load: the error's own description when it has one.
QString errorText(const std::exception_ptr& error) {
    // Rethrows the stored exception to pick its text: an `Error` gives its description, a standard
    // exception its `what()` read as local 8-bit, anything else a fixed message.
    try {
        std::rethrow_exception(error);
    } catch (const Error& known) {
        return known.description();
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}
} // namespace

// The state of one reload, held in a shared pointer so that `completeLibraryReload` can carry it
// on after `reload` returns.
struct PopupViewModel::Refresh {
    MusicService* service = nullptr;
    ShowOnOpenSource source = ShowOnOpenSource::recentlyPlayed;
    QString playlistID;
    // The value of `m_refreshGeneration` when the refresh began; any later mismatch means a reset
    // has happened since.
    quint64 generation = 0;
    std::optional<QString> nowPlayingID;
    // The centre album and index from before the first page; each merge receives them to decide
    // where the centre goes.
    std::optional<QString> centreBefore;
    qsizetype indexBefore = 0;
    // Shared with the merges the refresh posts: once set, the centre stays where it is.
    std::shared_ptr<bool> placed = std::make_shared<bool>(false);
    // Every album of the current service that the source listed.
    QSet<QString> loadedIDs;
    // True only when the last page reported nothing more; unlisted albums are removed only when it
    // holds.
    bool pagingFinished = false;
};

// ---- The refresh of the library and of a playlist

QCoro::Task<> PopupViewModel::refreshAlbums(MusicService* service, ShowOnOpenSource source,
                                            QString playlistID) {
    QPointer<PopupViewModel> self(this);
    // For the recently played library with albums already on show, a check for an unchanged
    // library comes first; if unchanged, only the artwork is warmed up.
    if (source == ShowOnOpenSource::recentlyPlayed && !m_list.albums.isEmpty()) {
        const bool unchanged = co_await service->checkLibraryUnchanged();
        // The view model can be destroyed during the await; the guard stops the task before it
        // touches members.
        if (!self)
            co_return;
        if (unchanged) {
            m_artworkStore->warmUp(m_list.albums, *service);
            co_return;
        }
    }
    co_await reload(service, source, playlistID);
    if (self)
        m_artworkStore->warmUp(m_list.albums, *service);
}

QCoro::Task<> PopupViewModel::reload(MusicService* service, ShowOnOpenSource source,
                                     QString playlistID) {
    QPointer<PopupViewModel> self(this);
    auto refresh = std::make_shared<Refresh>();
    refresh->service = service;
    refresh->source = source;
    refresh->playlistID = playlistID;
    // Only one refresh runs per generation: a second call while `m_refreshingGeneration` equals
    // the current generation returns at once.
    refresh->generation = m_refreshGeneration;
    if (m_refreshingGeneration == refresh->generation)
        co_return; // this generation's refresh runs already
    m_refreshingGeneration = refresh->generation;
    // The loading indicator shows only over an empty list; otherwise the refresh runs behind the
    // albums on show.
    setIsLoading(m_list.albums.isEmpty());

    refresh->nowPlayingID = co_await service->fetchNowPlayingAlbumID();
    if (!self)
        co_return;
    // Captured after the now-playing await, so the centre reflects any move made meanwhile;
    // `placed` starts true when albums were already on show, so merges keep the centre where it
    // is.
    refresh->centreBefore = m_list.currentAlbumID();
    refresh->indexBefore = currentIndex();
    *refresh->placed = !m_list.albums.isEmpty();

    qint64 nextOffset = 0;
    qint64 pageCount = 0;
    std::exception_ptr failure;
    // Pages on until a page reports no more or comes back empty, the page cap is hit, a load
    // fails, or the generation changes.
    for (;;) {
        AlbumPage page;
        try {
            page = co_await service->loadAlbums(source, playlistID, nextOffset, pageSize);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            break;
        // A reset happened mid-refresh: finishing with `completed` false removes nothing, and the
        // stale generation saves no snapshot.
        if (m_refreshGeneration != refresh->generation) {
            finishRefresh(*refresh, false);
            co_return;
        }

        const MusicServiceKind kind = serviceKind();
        // Every listed album of the current service counts, including those already on show, so
        // the later removal keeps them.
        for (const Album& album : std::as_const(page.albums))
            if (isFromService(album, kind))
                refresh->loadedIDs.insert(album.id);
        const bool firstFill = m_list.albums.isEmpty();
        LoadedAlbums loaded;
        loaded.albums = newAlbumsOfPage(page.albums, m_list.albums, kind);
        setHasMore(page.hasMore);
        // The offset grows by the whole page, filtered albums included: a page of 50 with 3
        // already on show moves the offset on by 50, not 47.
        nextOffset += page.albums.size();
        if (!loaded.albums.isEmpty()) {
            loaded.centreID = firstFill ? std::nullopt : m_list.currentAlbumID();
            loaded.firstFill = firstFill;
            loaded.nowPlayingID = refresh->nowPlayingID;
            loaded.centreBefore = refresh->centreBefore;
            loaded.indexBefore = refresh->indexBefore;
            // The merge runs later from the scheduler with a copy of `loaded`; the shared `placed`
            // flag lets the first merge set the centre and every later one keep it.
            m_scheduler.after(0ms, this, [this, loaded, placed = refresh->placed] {
                applyLoadedAlbums(loaded, placed);
            });
        }

        // `pageCount` is raised before the compare, so with `maxRefreshPages` at 3, pages 1 and 2
        // continue and page 3 stops the loop, leaving the list unfinished.
        if (page.hasMore && !page.albums.isEmpty()) {
            if (++pageCount < maxRefreshPages)
                continue;
            refresh->pagingFinished = false;
        } else {
            // A page that reports more but comes back empty ends the loop unfinished.
            refresh->pagingFinished = !page.hasMore;
        }
        break;
    }

    // A failed page shows its error and ends the loading; the refresh counts as unfinished, so
    // nothing is removed.
    if (failure) {
        setLoadError(errorText(failure));
        setIsLoading(false);
        refresh->pagingFinished = false;
    }
    // Let the merges already posted run first, so that what follows sees every page.
    co_await m_scheduler.sleep(0ms);
    if (!self)
        co_return;

    // A library reload still in its generation goes on to one complete request before finishing;
    // every other refresh finishes with the paging result.
    if (source == ShowOnOpenSource::recentlyPlayed && m_refreshGeneration == refresh->generation) {
        co_await completeLibraryReload(refresh);
        co_return;
    }
    finishRefresh(*refresh, refresh->pagingFinished);
}

// One request from offset 0 for up to `completeLibraryLimit` albums, which can catch albums that
// paging missed when it stopped early.
QCoro::Task<> PopupViewModel::completeLibraryReload(std::shared_ptr<Refresh> refresh) {
    QPointer<PopupViewModel> self(this);
    std::optional<AlbumPage> page;
    try {
        page = co_await refresh->service->loadAlbums(ShowOnOpenSource::recentlyPlayed,
                                                     refresh->playlistID, 0, completeLibraryLimit);
    } catch (...) {
        // A failed complete reload is silent; what paging found stays.
    }
    if (!self)
        co_return;
    // A failed request or a stale generation finishes with what paging found.
    if (!page || m_refreshGeneration != refresh->generation) {
        finishRefresh(*refresh, refresh->pagingFinished);
        co_return;
    }
    const MusicServiceKind kind = serviceKind();
    // Every album it lists counts as listed, not only those paging missed: paging may have
    // stopped early.
    for (const Album& album : std::as_const(page->albums))
        if (isFromService(album, kind))
            refresh->loadedIDs.insert(album.id);
    // New albums are appended after those on show, so the centre index is untouched; albums of
    // other services are purged from the combined list.
    const QList<Album> extra = newAlbumsOfPage(page->albums, m_list.albums, kind);
    if (!extra.isEmpty()) {
        AlbumListState list = m_list;
        list.albums.append(extra);
        ::purgeOtherServiceAlbums(list, kind);
        setList(std::move(list));
    }
    // Completeness now rests on this request alone: a library larger than the limit reports more
    // and so removes nothing.
    finishRefresh(*refresh, !page->hasMore);
}

// Removal needs both a completed listing and a current generation, and the track cache is pruned
// only when something was removed.
void PopupViewModel::finishRefresh(const Refresh& refresh, bool completed) {
    const bool current = m_refreshGeneration == refresh.generation;
    // Only a refresh of the list on show may remove from it.
    if (completed && current) {
        AlbumListState list = m_list;
        if (removeUnlistedAlbums(list, refresh.loadedIDs, serviceKind())) {
            setList(std::move(list));
            refresh.service->pruneTrackCache(refresh.loadedIDs);
        }
    }
    if (current) {
        // The snapshot holds only the current service's albums and is saved only when there are
        // any; an unfinished refresh saves one too.
        QList<Album> albums = albumsOfService(m_list.albums, serviceKind());
        if (!albums.isEmpty())
            saveSnapshot(refresh.source, refresh.playlistID, std::move(albums));
    }
    setIsLoading(false);
    // The marker is cleared only when it still belongs to this refresh, so a newer refresh's
    // marker survives.
    if (m_refreshingGeneration == refresh.generation)
        m_refreshingGeneration.reset();
}

// Applies one posted merge to a copy of the list; when the centre did not move, nothing further
// happens.
void PopupViewModel::applyLoadedAlbums(const LoadedAlbums& loaded,
                                       const std::shared_ptr<bool>& placed) {
    AlbumListState list = m_list;
    const CentrePlacement placement = ::applyLoadedAlbums(list, *placed, loaded, serviceKind());
    setList(std::move(list));
    if (placement == CentrePlacement::unchanged)
        return;
    // The motion learns the new centre before prefetching starts from it; a first fill also ends
    // the loading indicator.
    m_motion.noteCentre(currentIndex());
    if (placement == CentrePlacement::firstFill)
        setIsLoading(false);
    prefetchArtwork();
    scheduleTrackPrefetch();
}

// ---- Liked songs and further pages

QCoro::Task<> PopupViewModel::loadFirstPage(MusicService* service, ShowOnOpenSource source,
                                            QString playlistID) {
    QPointer<PopupViewModel> self(this);
    // Captured up front; a reset during the awaits stops the merge.
    const quint64 generation = m_refreshGeneration;
    setIsLoading(m_list.albums.isEmpty());

    std::optional<AlbumPage> page;
    std::exception_ptr failure;
    try {
        // Authorization comes before the first page; a failure of either is recorded and shown as
        // the load error.
        co_await service->ensureAuthorized();
        if (self)
            page = co_await service->loadAlbums(source, playlistID, 0, pageSize);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        setLoadError(errorText(failure));
        setIsLoading(false);
    } else if (m_refreshGeneration == generation) {
        const std::optional<QString> remembered = m_list.currentAlbumID();
        const bool wasEmpty = m_list.albums.isEmpty();
        AlbumListState list = m_list;
        list.albums.append(newAlbumsOfPage(page->albums, list.albums, serviceKind()));
        // The list is published before the position is chosen and published again once the
        // position is set.
        setList(list);
        setHasMore(page->hasMore);
        saveSnapshot(source, playlistID, m_list.albums);

        // With albums already on show, the centre follows the remembered album if it is still in
        // the list; otherwise the position stays.
        if (!wasEmpty) {
            if (const auto index =
                    remembered ? indexOfAlbum(list.albums, *remembered) : std::nullopt)
                list.position = double(*index);
        } else {
            // Into an empty list: the list is re-read after the await, and the centre is the
            // now-playing album, else the remembered one, else index 0.
            const std::optional<QString> nowPlaying = co_await service->fetchNowPlayingAlbumID();
            if (!self)
                co_return;
            list = m_list;
            std::optional<qsizetype> index =
                nowPlaying ? indexOfNowPlaying(list.albums, *nowPlaying) : std::nullopt;
            if (!index && remembered)
                index = indexOfAlbum(list.albums, *remembered);
            list.position = double(index.value_or(0));
        }
        setList(std::move(list));
        setIsLoading(false);
        prefetchArtwork();
        scheduleTrackPrefetch();
    }
    m_artworkStore->warmUp(m_list.albums, *service);
}

void PopupViewModel::loadMoreIfNeeded() {
    // Pages only when more exist, no page load is running, and the centre is within
    // `loadMoreDistance` of the end: with 100 albums and a distance of 10, index 91 loads and 90
    // does not.
    if (!m_hasMore || m_isPaging || currentIndex() <= m_list.albums.size() - loadMoreDistance)
        return;
    m_isPaging = true;
    const quint64 generation = m_refreshGeneration;
    const qsizetype offset = m_list.albums.size();
    // Source, playlist, offset and generation are captured now, so the page continues the list as
    // it stood when requested.
    const ShowOnOpenSource source = m_settings.showOnOpen();
    const QString playlistID = m_settings.dedicatedPlaylistID();
    startDetached(this, [this, generation, offset, source, playlistID] {
        return loadMore(generation, offset, source, playlistID);
    });
}

QCoro::Task<> PopupViewModel::loadMore(quint64 generation, qsizetype offset,
                                       ShowOnOpenSource source, QString playlistID) {
    QPointer<PopupViewModel> self(this);
    std::optional<AlbumPage> page;
    try {
        page = co_await currentService().loadAlbums(source, playlistID, offset, pageSize);
    } catch (...) {
        // Silent: the next move near the end tries again.
    }
    if (!self)
        co_return;
    // A failed load clears the paging flag, so the next move near the end retries.
    if (!page) {
        m_isPaging = false;
        co_return;
    }
    // The flag is left alone here; a reset leaves it to whatever load started afterwards.
    if (m_refreshGeneration != generation)
        co_return; // isPaging belongs to whatever started after the reset
    const std::optional<QString> remembered = m_list.currentAlbumID();
    AlbumListState list = m_list;
    list.albums.append(newAlbumsOfPage(page->albums, list.albums, serviceKind()));
    setHasMore(page->hasMore);
    // Keeps the remembered album in the centre after the append.
    keepCentreOn(list, remembered);
    setList(std::move(list));
    saveSnapshot(source, playlistID, m_list.albums);
    m_isPaging = false;
}
