#pragma once

#include "model/Album.h"
#include "model/AlbumMetadataCache.h"
#include "model/Enumerations.h"
#include "popup/AlbumList.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AlbumsOnShow;
class ArtworkStore;
class CoverFlowMotion;
class MusicService;
class MusicServiceRegistry;
class Scheduler;
class SettingsStore;
class TrackListController;

// Album loading: a fitting snapshot on show at once, then the refresh from the service (the
// library and a playlist through AlbumRefresh, the liked songs' first page here), further pages
// as the centre nears the end, the snapshot saved after each load, and the covers around the
// centre. A generation counter drops every load asked for before a reset. Main thread only.
class AlbumLoader final : public QObject {
    Q_OBJECT
    // An album list is being loaded.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The message of the last failed load; a null string while there is none.
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)

public:
    static constexpr qint64 pageSize = 40;
    static constexpr qint64 completeLibraryLimit = 10000;
    static constexpr qint64 maxRefreshPages = 500;
    // Further pages load once the centre card is this close to the end of the list.
    static constexpr qsizetype loadMoreDistance = 8;

    struct Collaborators {
        AlbumsOnShow& albums;
        CoverFlowMotion& motion;
        TrackListController& trackList;
        ArtworkStore& artworkStore;
        SettingsStore& settings;
        MusicServiceRegistry& services;
        AlbumMetadataCache& snapshots;
        Scheduler& scheduler;
    };
    explicit AlbumLoader(const Collaborators& with, QObject* parent = nullptr);

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString>& loadError() const { return m_loadError; }
    // Whether the last page said that more follow, and whether a further page is loading.
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] bool isPaging() const { return m_isPaging; }
    [[nodiscard]] quint64 refreshGeneration() const { return m_refreshGeneration; }
    [[nodiscard]] bool isRefreshing() const { return m_refreshingGeneration.has_value(); }

    // The snapshot is read at creation off the main thread; until it is in, the list is empty.
    // A show waits for it, so that a fitting snapshot is on show at once; a panel that would
    // rather not wait shows after snapshotRead().
    [[nodiscard]] bool isReadingSnapshot() const { return m_snapshotRead.has_value(); }

    // Albums on screen at once (those in memory or a fitting snapshot), then a refresh from
    // `service` and its warm-up in the background.
    void prepareForShow(MusicService& service);
    // Before the first show, with nothing on screen: the albums of a fitting snapshot and the
    // covers of the first cards, without asking the service for albums.
    void prepareFirstShow();
    // Covers of the albums around the centre.
    void prefetchArtwork();
    // The next page of the source, once the centre nears the end of a list that has more.
    void loadMoreIfNeeded();
    // Empties the list under a new generation, so that every load still on its way is dropped.
    void resetForReload();
    // The panel shows again: the last failure is no longer shown.
    void clearLoadError() { setLoadError(std::nullopt); }

Q_SIGNALS:
    void isLoadingChanged();
    void loadErrorChanged();
    // The snapshot read at creation is over: its albums are on show when they fit.
    void snapshotRead();

private:
    friend class AlbumRefresh;

    QCoro::Task<> loadFirstPage(MusicService* service, ShowOnOpenSource source, QString playlistID);
    QCoro::Task<> loadMore(quint64 generation, qsizetype offset, ShowOnOpenSource source,
                           QString playlistID);
    // Merges what a refresh posted and, when the centre moved, what a new centre sets off.
    void applyLoadedAlbums(const LoadedAlbums& loaded, const std::shared_ptr<bool>& placed);
    void saveSnapshot(ShowOnOpenSource source, const QString& playlistID, QList<Album> albums);
    // The fitting snapshot's albums of the current service, when the list is empty.
    void fillFromSnapshot();
    // The list of the fitting snapshot read at creation, with what it was read for.
    struct SnapshotRead {
        quint64 generation = 0;
        MusicServiceKind service = MusicServiceKind::appleMusic;
        ShowOnOpenSource source = ShowOnOpenSource::recentlyPlayed;
        QString playlistID;
        QFuture<std::optional<AlbumListState>> list;
    };
    void readSnapshotInBackground();
    // Ends the read at creation: its list goes on show when the list is still empty and nothing
    // changed since it was asked for; waits for it only then.
    void takeSnapshotRead();
    [[nodiscard]] MusicServiceKind serviceKind() const;

    void setIsLoading(bool loading);
    void setLoadError(std::optional<QString> error);
    [[nodiscard]] QString loadErrorText() const { return m_loadError.value_or(QString()); }

    AlbumsOnShow& m_albums;
    CoverFlowMotion& m_motion;
    TrackListController& m_trackList;
    ArtworkStore& m_artworkStore;
    SettingsStore& m_settings;
    MusicServiceRegistry& m_services;
    AlbumMetadataCache& m_snapshots;
    Scheduler& m_scheduler;

    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    bool m_hasMore = false;
    bool m_isPaging = false;
    std::optional<quint64> m_refreshingGeneration;
    quint64 m_refreshGeneration = 0;
    std::optional<SnapshotRead> m_snapshotRead;
};
