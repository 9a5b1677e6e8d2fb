#pragma once

#include "base/WorkItem.h"
#include "model/Album.h"
#include "model/AlbumMetadataCache.h"
#include "model/Enumerations.h"
#include "model/TrackListState.h"
#include "popup/AlbumList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ArtworkCache;
class ArtworkStore;
class MusicService;
class MusicServiceRegistry;
class Scheduler;
class SettingsStore;

// The one object behind the cover flow: the albums on show and the scroll position, the loading
// state, the tracklist on the back of the centre card, and the artwork store the cards read.
// Main thread only. Every published value announces a real change through its own signal and
// through changed(), which also carries every change of the artwork store.
class PopupViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Album> albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // A null string while there is no error.
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(bool isScrolling READ isScrolling NOTIFY isScrollingChanged)
    Q_PROPERTY(bool isArrowMove READ isArrowMove NOTIFY isArrowMoveChanged)
    Q_PROPERTY(double arrowDropplet READ arrowDropplet NOTIFY arrowDroppletChanged)
    Q_PROPERTY(double scrollDirection READ scrollDirection NOTIFY scrollDirectionChanged)
    Q_PROPERTY(double scrollSpeed READ scrollSpeed NOTIFY scrollSpeedChanged)
    // A TrackListState, or invalid while the tracklist is closed.
    Q_PROPERTY(QVariant trackList READ trackListValue NOTIFY trackListChanged)
    Q_PROPERTY(bool trackListAnimating READ trackListAnimating NOTIFY trackListAnimatingChanged)
    Q_PROPERTY(bool trackListIsSingleTrack READ trackListIsSingleTrack NOTIFY
                   trackListIsSingleTrackChanged)
    // Empty while there is no video.
    Q_PROPERTY(QUrl trackListVideoURL READ trackListVideoURLValue NOTIFY trackListVideoURLChanged)
    Q_PROPERTY(ArtworkStore* artworkStore READ artworkStore CONSTANT)

public:
    static constexpr qint64 pageSize = 40;
    static constexpr qint64 completeLibraryLimit = 10000;
    static constexpr qint64 maxRefreshPages = 500;
    // Further pages load once the centre card is this close to the end of the list.
    static constexpr qsizetype loadMoreDistance = 8;
    static constexpr std::chrono::milliseconds trackPrefetchDelay{350};

    PopupViewModel(SettingsStore& settings, MusicServiceRegistry& services,
                   AlbumMetadataCache& snapshots, ArtworkCache& artworkCache, Scheduler& scheduler,
                   QObject* parent = nullptr);
    ~PopupViewModel() override;

    const QList<Album>& albums() const { return m_list.albums; }
    double position() const { return m_list.position; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    bool confirming() const { return m_confirming; }
    bool isScrolling() const { return m_isScrolling; }
    bool isArrowMove() const { return m_isArrowMove; }
    double arrowDropplet() const { return m_arrowDropplet; }
    double scrollDirection() const { return m_scrollDirection; }
    double scrollSpeed() const { return m_scrollSpeed; }
    const std::optional<TrackListState>& trackList() const { return m_trackList; }
    bool trackListAnimating() const { return m_trackListAnimating; }
    bool trackListIsSingleTrack() const { return m_trackListIsSingleTrack; }
    const std::optional<QUrl>& trackListVideoURL() const { return m_trackListVideoURL; }
    ArtworkStore* artworkStore() const { return m_artworkStore; }

    // Whether the last page said that more follow, and whether a further page is loading.
    bool hasMore() const { return m_hasMore; }
    bool isPaging() const { return m_isPaging; }
    quint64 refreshGeneration() const { return m_refreshGeneration; }
    bool isRefreshing() const { return m_refreshingGeneration.has_value(); }
    qsizetype lastClickIndex() const { return m_lastClickIndex; }
    const QHash<QString, QHash<QString, QUrl>>& prefetchedCanvasURLs() const {
        return m_prefetchedCanvasURLs;
    }

    qsizetype currentIndex() const { return m_list.currentIndex(); }
    std::optional<Album> currentAlbum() const;

    // Drops albums of other services and repeats; the centre album stays in the centre.
    void purgeOtherServiceAlbums();
    // Empties the list under a new generation, so that every load still on its way is dropped;
    // the next show loads afresh. Closes an open tracklist.
    void resetForReload();

    // Before the panel shows: albums on screen at once (those in memory or a fitting snapshot),
    // then a refresh from the service, its warm-up and the centre album's tracks in the
    // background.
    void prepareForShow();
    // Covers of the albums around the centre.
    void prefetchArtwork();
    // The next page of the source, once the centre nears the end of a list that has more.
    void loadMoreIfNeeded();
    // Fills the service's track cache for the centre album a moment after the centre settles.
    void scheduleTrackPrefetch();
    // Looks up the Canvas videos of a Spotify album's tracks ahead of its tracklist.
    void prefetchCanvas(const Album& album);

signals:
    void changed();
    void albumsChanged();
    void positionChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void confirmingChanged();
    void isScrollingChanged();
    void isArrowMoveChanged();
    void arrowDroppletChanged();
    void scrollDirectionChanged();
    void scrollSpeedChanged();
    void trackListChanged();
    void trackListAnimatingChanged();
    void trackListIsSingleTrackChanged();
    void trackListVideoURLChanged();

private:
    // What one refresh keeps for its whole run.
    struct Refresh;

    QCoro::Task<> refreshAlbums(MusicService* service, ShowOnOpenSource source, QString playlistID);
    QCoro::Task<> reload(MusicService* service, ShowOnOpenSource source, QString playlistID);
    QCoro::Task<> completeLibraryReload(std::shared_ptr<Refresh> refresh);
    void finishRefresh(const Refresh& refresh, bool completed);
    void applyLoadedAlbums(const LoadedAlbums& loaded, const std::shared_ptr<bool>& placed);
    QCoro::Task<> loadFirstPage(MusicService* service, ShowOnOpenSource source, QString playlistID);
    QCoro::Task<> loadMore(quint64 generation, qsizetype offset, ShowOnOpenSource source,
                           QString playlistID);
    void warmTrackCache(MusicService* service, const Album& album);
    void saveSnapshot(ShowOnOpenSource source, const QString& playlistID, QList<Album> albums);
    // The fitting snapshot's albums of the current service, when the list is empty.
    void fillFromSnapshot();
    void clearTrackList();

    MusicServiceKind serviceKind() const;
    MusicService& currentService() const;

    void setList(AlbumListState list);
    template <typename T> void publish(T& field, T value, void (PopupViewModel::*signal)());
    void setTrackList(std::optional<TrackListState> trackList);
    void setIsLoading(bool loading);
    void setLoadError(std::optional<QString> error);
    void setHasMore(bool more) { m_hasMore = more; }

    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    QVariant trackListValue() const;
    QUrl trackListVideoURLValue() const { return m_trackListVideoURL.value_or(QUrl()); }

    SettingsStore& m_settings;
    MusicServiceRegistry& m_services;
    AlbumMetadataCache& m_snapshots;
    Scheduler& m_scheduler;

    // Published.
    AlbumListState m_list;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    bool m_confirming = false;
    bool m_isScrolling = false;
    bool m_isArrowMove = false;
    double m_arrowDropplet = 0;
    double m_scrollDirection = 1.0;
    double m_scrollSpeed = 0;
    std::optional<TrackListState> m_trackList;
    bool m_trackListAnimating = false;
    bool m_trackListIsSingleTrack = false;
    std::optional<QUrl> m_trackListVideoURL;

    // Internal.
    std::optional<QString> m_trackListVideoKey;
    QHash<QString, QUrl> m_trackListVideoURLs;
    QHash<QString, QHash<QString, QUrl>> m_prefetchedCanvasURLs;
    ArtworkStore* m_artworkStore;
    bool m_hasMore = false;
    bool m_isPaging = false;
    qsizetype m_lastClickIndex = 0;
    double m_scrollVelocity = 0;
    double m_peakScrollVelocity = 0;
    WorkItemSlot m_scrollSpeedDecayWork;
    std::optional<std::chrono::milliseconds> m_lastWheelSectionTime;
    WorkItemSlot m_trackPrefetchWork;
    std::optional<quint64> m_refreshingGeneration;
    quint64 m_refreshGeneration = 0;
};
