#pragma once

#include "base/WorkItem.h"
#include "model/Album.h"
#include "model/AlbumMetadataCache.h"
#include "model/Enumerations.h"
#include "model/TrackListState.h"
#include "popup/AlbumList.h"
#include "popup/AnimationSpec.h"
#include "popup/CoverFlowMotion.h"
#include "popup/ScrollInput.h"
#include "popup/TrackHoverGate.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ArtworkCache;
class ArtworkStore;
class InterfaceSounds;
class MusicService;
class MusicServiceRegistry;
class PanelControl;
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
    // The curve of the last change of position, and likewise for scrollSpeed and arrowDropplet.
    Q_PROPERTY(AnimationSpec positionAnimation READ positionAnimation NOTIFY positionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // A null string while there is no error.
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(bool isScrolling READ isScrolling NOTIFY isScrollingChanged)
    Q_PROPERTY(bool isArrowMove READ isArrowMove NOTIFY isArrowMoveChanged)
    Q_PROPERTY(double arrowDropplet READ arrowDropplet NOTIFY arrowDroppletChanged)
    Q_PROPERTY(double scrollDirection READ scrollDirection NOTIFY scrollDirectionChanged)
    Q_PROPERTY(double scrollSpeed READ scrollSpeed NOTIFY scrollSpeedChanged)
    Q_PROPERTY(
        AnimationSpec scrollSpeedAnimation READ scrollSpeedAnimation NOTIFY scrollSpeedChanged)
    Q_PROPERTY(AnimationSpec arrowDroppletAnimation READ arrowDroppletAnimation NOTIFY
                   arrowDroppletChanged)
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
                   AlbumMetadataCache& snapshots, ArtworkCache& artworkCache, PanelControl& panel,
                   InterfaceSounds& sounds, Scheduler& scheduler, QObject* parent = nullptr);
    ~PopupViewModel() override;

    const QList<Album>& albums() const { return m_list.albums; }
    double position() const { return m_list.position; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    bool confirming() const { return m_confirming; }
    bool isScrolling() const { return m_motion.isScrolling(); }
    bool isArrowMove() const { return m_motion.isArrowMove(); }
    double arrowDropplet() const { return m_motion.arrowDropplet(); }
    double scrollDirection() const { return m_motion.scrollDirection(); }
    double scrollSpeed() const { return m_motion.scrollSpeed(); }
    const AnimationSpec& positionAnimation() const { return m_positionAnimation; }
    const AnimationSpec& scrollSpeedAnimation() const { return m_motion.scrollSpeedAnimation(); }
    const AnimationSpec& arrowDroppletAnimation() const {
        return m_motion.arrowDroppletAnimation();
    }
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
    qsizetype lastClickIndex() const { return m_motion.lastClickIndex(); }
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

    // The snapshot is read at creation off the main thread; until it is in, the list is empty.
    // A show waits for it, so that a fitting snapshot is on show at once; a panel that would
    // rather not wait shows after snapshotRead().
    bool isReadingSnapshot() const { return m_snapshotRead.has_value(); }

    // Before the panel shows: albums on screen at once (those in memory or a fitting snapshot),
    // then a refresh from the service, its warm-up and the centre album's tracks in the
    // background.
    void prepareForShow();
    // Before the first show, with nothing on screen: the albums of a fitting snapshot and the
    // covers of the first cards, without asking the service for albums.
    void prepareFirstShow();
    // Covers of the albums around the centre.
    void prefetchArtwork();
    // The next page of the source, once the centre nears the end of a list that has more.
    void loadMoreIfNeeded();
    // Fills the service's track cache for the centre album a moment after the centre settles.
    void scheduleTrackPrefetch();
    // Looks up the Canvas videos of a Spotify album's tracks ahead of its tracklist.
    void prefetchCanvas(const Album& album);

    // ---- Scrolling, snapping and selection (PopupViewModelScroll.cpp)

    // A scroll-wheel or touchpad event while no tracklist is open.
    void scroll(const ScrollInput& input);
    // A click on a side card.
    Q_INVOKABLE void select(qsizetype index);
    // An arrow key: one card left (-1) or right (+1).
    void step(int by);
    const CoverFlowMotion& motion() const { return m_motion; }

    // ---- Confirm and play (PopupViewModelConfirm.cpp)

    // Plays the centre album: press effect, sound, the panel fades, then the service plays it.
    Q_INVOKABLE void confirm();
    // A play request (album or track) runs; no other starts meanwhile.
    bool playInFlight() const { return m_playInFlight; }

    // ---- Tracklist (PopupViewModelTrackList.cpp)

    Q_INVOKABLE void openTrackList();
    Q_INVOKABLE void closeTrackList();
    // An arrow key while the tracklist is open: the selection wraps round and ticks.
    void moveTrackSelection(int by);
    // The mouse rests over a row; true when that selected it.
    Q_INVOKABLE bool hoverTrack(qint64 index);
    void playSelectedTrack();
    Q_INVOKABLE void playTrack(qint64 index);
    // Where the mouse is, in screen coordinates; the cursor's position unless a test says.
    void setMouseLocator(std::function<QPointF()> locator) { m_mouseLocation = std::move(locator); }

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
    // The snapshot read at creation is over: its albums are on show when they fit.
    void snapshotRead();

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
    void clearTrackList();

    // ---- Scrolling, confirm and tracklist
    class MotionHost final : public CoverFlowMotion::Host {
    public:
        explicit MotionHost(PopupViewModel& model) : m_model(model) {}
        qsizetype albumCount() const override;
        double position() const override;
        qsizetype currentIndex() const override;
        void setPosition(double position, const AnimationSpec& curve) override;
        void motionValueChanged(CoverFlowMotion::Value value) override;
        void playTickSound() override;
        void playSettleSound() override;
        void prefetchArtwork() override;
        void scheduleTrackPrefetch() override;
        void loadMoreIfNeeded() override;
        void motionSettled() override;

    private:
        PopupViewModel& m_model;
    };

    QCoro::Task<> runAlbumPlay(Album album);
    QCoro::Task<> runTrackPlay(Album album, AlbumTrack track);
    // Plays through `play` with one retry, then releases the play guard.
    QCoro::Task<> playAndRelease(Album album, std::function<QCoro::Task<>(MusicService&)> play);
    QCoro::Task<> loadTrackList(Album album, std::chrono::milliseconds openedAt);
    QCoro::Task<> loadTrackListVideo(Album album, QStringList trackIDs);
    void updateTrackListVideo();
    void setTrackListAnimating(bool animating);
    void setTrackListVideoURL(std::optional<QUrl> url);
    static QPointF cursorLocation();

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
    PanelControl& m_panel;
    InterfaceSounds& m_sounds;
    Scheduler& m_scheduler;

    // Published.
    AlbumListState m_list;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    AnimationSpec m_positionAnimation;
    bool m_confirming = false;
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
    WorkItemSlot m_trackPrefetchWork;
    std::optional<quint64> m_refreshingGeneration;
    quint64 m_refreshGeneration = 0;
    std::optional<SnapshotRead> m_snapshotRead;

    // Scrolling, confirm and tracklist.
    MotionHost m_motionHost{*this};
    CoverFlowMotion m_motion{m_motionHost, m_scheduler};
    bool m_playInFlight = false;
    TrackHoverGate m_hoverGate;
    std::function<QPointF()> m_mouseLocation = cursorLocation;
};

template <typename T>
void PopupViewModel::publish(T& field, T value, void (PopupViewModel::*signal)()) {
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}
