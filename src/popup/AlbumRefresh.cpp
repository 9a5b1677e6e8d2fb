/*
 * Runs a full refresh of the library or a playlist on behalf of AlbumLoader. run skips it when the
 * library on show is reported unchanged. Otherwise reload fetches the now-playing album, pages
 * through the source and posts each page's new albums to the loader through the scheduler. For the
 * library, one large request then catches albums that paging missed. finish removes unlisted
 * albums, saves the snapshot and clears the loader's refreshing mark, and the refresh object is
 * shared by these coroutines and the posted merges.
 */
#include "popup/AlbumRefresh.h"

#include "base/Error.h"
#include "base/Scheduler.h"
#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "popup/AlbumLoader.h"
#include "popup/AlbumsOnShow.h"

#include <QPointer>

using namespace std::chrono_literals;

// The error is rethrown to sort it: Error gives its own description, a standard exception its
// what() text, and anything else a fixed message.
QString describeLoadFailure(const std::exception_ptr& error) {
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

AlbumRefresh::AlbumRefresh(AlbumLoader& loader, MusicService* service, ShowOnOpenSource source,
                           QString playlistID)
    : m_loader(loader), m_service(service), m_source(source), m_playlistID(std::move(playlistID)),
      m_generation(loader.m_refreshGeneration) {}

QCoro::Task<> AlbumRefresh::run(AlbumLoader& loader, MusicService* service, ShowOnOpenSource source,
                                QString playlistID) {
    QPointer<AlbumLoader> self(&loader);
    // Only the library with albums already on show may skip the refresh, and an unchanged answer
    // still warms the covers.
    if (source == ShowOnOpenSource::recentlyPlayed && !loader.m_albums.albums().isEmpty()) {
        const bool unchanged = co_await service->checkLibraryUnchanged();
        if (!self)
            co_return;
        if (unchanged) {
            loader.m_artworkStore.warmUp(loader.m_albums.albums(), *service);
            co_return;
        }
    }
    // Built outside the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<> reloading = reload(std::shared_ptr<AlbumRefresh>(
        new AlbumRefresh(loader, service, source, std::move(playlistID))));
    co_await std::move(reloading);
    if (self)
        loader.m_artworkStore.warmUp(loader.m_albums.albums(), *service);
}

QCoro::Task<> AlbumRefresh::reload(std::shared_ptr<AlbumRefresh> refresh) {
    AlbumLoader& loader = refresh->m_loader;
    QPointer<AlbumLoader> self(&loader);
    AlbumsOnShow& onShow = loader.m_albums;
    // The refreshing generation stops a second refresh of the same generation from running
    // alongside the first.
    if (loader.m_refreshingGeneration == refresh->m_generation)
        co_return; // this generation's refresh runs already
    loader.m_refreshingGeneration = refresh->m_generation;
    loader.setIsLoading(onShow.albums().isEmpty());

    try {
        refresh->m_nowPlayingID = co_await refresh->m_service->fetchNowPlayingAlbumID();
    } catch (...) {
        // Cancelled: the next show of this generation must still be able to refresh.
        if (self) {
            loader.setIsLoading(false);
            if (loader.m_refreshingGeneration == refresh->m_generation)
                loader.m_refreshingGeneration.reset();
        }
        // The cancellation is rethrown so the detached task sees it.
        throw;
    }
    if (!self)
        co_return;
    // The centre is recorded after the now-playing fetch. placed starts true over a filled list,
    // so such a refresh never jumps to the now-playing album.
    refresh->m_centreBefore = onShow.list().currentAlbumID();
    refresh->m_indexBefore = onShow.currentIndex();
    *refresh->m_placed = !onShow.albums().isEmpty();

    qint64 nextOffset = 0;
    qint64 pageCount = 0;
    std::exception_ptr failure;
    for (;;) {
        AlbumPage page;
        try {
            page = co_await refresh->m_service->loadAlbums(refresh->m_source, refresh->m_playlistID,
                                                           nextOffset, AlbumLoader::pageSize);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            break;
        // After a reset, finish(false) neither removes nor saves, because the generation no longer
        // matches.
        if (loader.m_refreshGeneration != refresh->m_generation) {
            refresh->finish(false);
            co_return;
        }

        const MusicServiceKind kind = loader.serviceKind();
        // Every service album of the page counts as listed, including those already on show, so
        // finish keeps them.
        for (const Album& album : std::as_const(page.albums))
            if (isFromService(album, kind))
                refresh->m_loadedIDs.insert(album.id);
        const bool firstFill = onShow.albums().isEmpty();
        LoadedAlbums loaded;
        loaded.albums = newAlbumsOfPage(page.albums, onShow.albums(), kind);
        loader.m_hasMore = page.hasMore;
        // The offset advances by the page's raw size, repeats included.
        nextOffset += page.albums.size();
        if (!loaded.albums.isEmpty()) {
            loaded.centreID = firstFill ? std::nullopt : onShow.list().currentAlbumID();
            loaded.firstFill = firstFill;
            loaded.nowPlayingID = refresh->m_nowPlayingID;
            loaded.centreBefore = refresh->m_centreBefore;
            loaded.indexBefore = refresh->m_indexBefore;
            // The merge is posted, not done here. It shares the placed flag, so later merges see
            // what an earlier one placed.
            loader.m_scheduler.after(0ms, &loader, [&loader, loaded, placed = refresh->m_placed] {
                loader.applyLoadedAlbums(loaded, placed);
            });
        }

        // Paging stops after maxRefreshPages pages, which is 500 × 40 = 20000 albums, and then
        // counts as unfinished. An empty page that claims more also stops as unfinished.
        if (page.hasMore && !page.albums.isEmpty()) {
            if (++pageCount < AlbumLoader::maxRefreshPages)
                continue;
            refresh->m_pagingFinished = false;
        } else {
            refresh->m_pagingFinished = !page.hasMore;
        }
        break;
    }

    if (failure) {
        loader.setLoadError(describeLoadFailure(failure));
        loader.setIsLoading(false);
        // A failed refresh never removes albums.
        refresh->m_pagingFinished = false;
    }
    // Let the merges already posted run first, so that what follows sees every page.
    co_await loader.m_scheduler.sleep(0ms);
    if (!self)
        co_return;

    // For the library, the complete reload runs next and calls finish itself.
    if (refresh->m_source == ShowOnOpenSource::recentlyPlayed &&
        loader.m_refreshGeneration == refresh->m_generation) {
        co_await completeLibraryReload(refresh);
        co_return;
    }
    refresh->finish(refresh->m_pagingFinished);
}

QCoro::Task<> AlbumRefresh::completeLibraryReload(std::shared_ptr<AlbumRefresh> refresh) {
    AlbumLoader& loader = refresh->m_loader;
    QPointer<AlbumLoader> self(&loader);
    std::optional<AlbumPage> page;
    try {
        // This is one request from offset 0 for up to completeLibraryLimit albums.
        page = co_await refresh->m_service->loadAlbums(ShowOnOpenSource::recentlyPlayed,
                                                       refresh->m_playlistID, 0,
                                                       AlbumLoader::completeLibraryLimit);
    } catch (...) {
        // A failed complete reload is silent; what paging found stays.
    }
    if (!self)
        co_return;
    // Without a page, or under a new generation, finish relies only on what paging found.
    if (!page || loader.m_refreshGeneration != refresh->m_generation) {
        refresh->finish(refresh->m_pagingFinished);
        co_return;
    }
    const MusicServiceKind kind = loader.serviceKind();
    // Every album it lists counts as listed, not only those paging missed: paging may have
    // stopped early.
    for (const Album& album : std::as_const(page->albums))
        if (isFromService(album, kind))
            refresh->m_loadedIDs.insert(album.id);
    const QList<Album> extra = newAlbumsOfPage(page->albums, loader.m_albums.albums(), kind);
    if (!extra.isEmpty()) {
        AlbumListState list = loader.m_albums.list();
        list.albums.append(extra);
        ::purgeOtherServiceAlbums(list, kind);
        loader.m_albums.setList(std::move(list));
    }
    // Paging that ran to its end knew every album; a reload capped below the whole library
    // (Spotify's pages hold at most 50) says more follow without taking that back.
    refresh->finish(refresh->m_pagingFinished || !page->hasMore);
}

void AlbumRefresh::finish(bool completed) {
    AlbumLoader& loader = m_loader;
    AlbumsOnShow& onShow = loader.m_albums;
    // A stale refresh still clears the loading state and its own refreshing mark, but it neither
    // removes nor saves.
    const bool current = loader.m_refreshGeneration == m_generation;
    // Only a refresh of the list on show may remove from it.
    if (completed && current) {
        AlbumListState list = onShow.list();
        if (removeUnlistedAlbums(list, m_loadedIDs, loader.serviceKind())) {
            onShow.setList(std::move(list));
            // The service's track cache is pruned to the listed albums only when removal ran.
            m_service->pruneTrackCache(m_loadedIDs);
        }
    }
    if (current) {
        QList<Album> albums = albumsOfService(onShow.albums(), loader.serviceKind());
        if (!albums.isEmpty())
            loader.saveSnapshot(m_source, m_playlistID, std::move(albums));
    }
    loader.setIsLoading(false);
    if (loader.m_refreshingGeneration == m_generation)
        loader.m_refreshingGeneration.reset();
}
