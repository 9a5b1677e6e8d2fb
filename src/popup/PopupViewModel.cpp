#include "popup/PopupViewModel.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

PopupViewModel::PopupViewModel(SettingsStore& settings, MusicServiceRegistry& services,
                               AlbumMetadataCache& snapshots, ArtworkCache& artworkCache,
                               PanelControl& panel, InterfaceSounds& sounds, Scheduler& scheduler,
                               QObject* parent)
    : QObject(parent), m_settings(settings), m_services(services), m_snapshots(snapshots),
      m_panel(panel), m_sounds(sounds), m_scheduler(scheduler),
      m_artworkStore(new ArtworkStore(artworkCache, services, scheduler, this)) {
    connect(m_artworkStore, &ArtworkStore::changed, this, &PopupViewModel::changed);
    readSnapshotInBackground();
}

PopupViewModel::~PopupViewModel() = default;

std::optional<Album> PopupViewModel::currentAlbum() const {
    const Album* album = m_list.currentAlbum();
    return album ? std::optional(*album) : std::nullopt;
}

MusicServiceKind PopupViewModel::serviceKind() const {
    return m_settings.musicServiceKind();
}

MusicService& PopupViewModel::currentService() const {
    return m_services.current();
}

// ---- Published state

void PopupViewModel::setList(AlbumListState list) {
    const bool albumsChanged = m_list.albums != list.albums;
    const bool positionChanged = m_list.position != list.position;
    m_list = std::move(list);
    if (positionChanged) // list changes move the position without animation
        m_positionAnimation = AnimationSpec::none();
    if (albumsChanged)
        emit this->albumsChanged();
    if (positionChanged)
        emit this->positionChanged();
    if (albumsChanged || positionChanged)
        emit changed();
}

void PopupViewModel::setTrackList(std::optional<TrackListState> trackList) {
    const auto same = [](const TrackListState& a, const TrackListState& b) {
        return a.album == b.album && a.tracks == b.tracks && a.selectedIndex == b.selectedIndex &&
               a.playingTrackID == b.playingTrackID;
    };
    if (m_trackList.has_value() == trackList.has_value() &&
        (!trackList || same(*m_trackList, *trackList)))
        return;
    m_trackList = std::move(trackList);
    emit trackListChanged();
    emit changed();
}

void PopupViewModel::setIsLoading(bool loading) {
    publish(m_isLoading, loading, &PopupViewModel::isLoadingChanged);
}

void PopupViewModel::setLoadError(std::optional<QString> error) {
    publish(m_loadError, std::move(error), &PopupViewModel::loadErrorChanged);
}

QVariant PopupViewModel::trackListValue() const {
    return m_trackList ? QVariant::fromValue(*m_trackList) : QVariant();
}

// ---- State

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
    list.position = 0;
    return list;
}

} // namespace

void PopupViewModel::fillFromSnapshot() {
    if (auto list = listOfSnapshot(m_snapshots.load(serviceKind()), serviceKind(),
                                   m_settings.showOnOpen(), m_settings.dedicatedPlaylistID()))
        setList(std::move(*list));
}

void PopupViewModel::readSnapshotInBackground() {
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
    startDetached(this, [this, list = read.list]() mutable -> QCoro::Task<> {
        QPointer<PopupViewModel> self(this);
        co_await list;
        if (self && self->m_snapshotRead)
            self->takeSnapshotRead();
    });
}

void PopupViewModel::takeSnapshotRead() {
    if (!m_snapshotRead)
        return;
    const SnapshotRead read = std::move(*m_snapshotRead);
    m_snapshotRead.reset();
    const bool stillWanted = m_list.albums.isEmpty() && read.generation == m_refreshGeneration &&
                             read.service == serviceKind() &&
                             read.source == m_settings.showOnOpen() &&
                             read.playlistID == m_settings.dedicatedPlaylistID();
    if (stillWanted)
        if (auto list = read.list.result()) // waits while the read runs
            setList(std::move(*list));
    Q_EMIT snapshotRead();
}

void PopupViewModel::purgeOtherServiceAlbums() {
    AlbumListState list = m_list;
    ::purgeOtherServiceAlbums(list, serviceKind());
    setList(std::move(list));
}

void PopupViewModel::clearTrackList() {
    setTrackList(std::nullopt);
    publish(m_trackListAnimating, false, &PopupViewModel::trackListAnimatingChanged);
    publish(m_trackListIsSingleTrack, false, &PopupViewModel::trackListIsSingleTrackChanged);
    publish(m_trackListVideoURL, std::optional<QUrl>(), &PopupViewModel::trackListVideoURLChanged);
    m_trackListVideoKey.reset();
    m_trackListVideoURLs.clear();
    // Covers are held back only while a tracklist is open.
    m_artworkStore->setSuspendPublishing(false);
}

void PopupViewModel::resetForReload() {
    ++m_refreshGeneration;
    takeSnapshotRead(); // asked for under the old generation: dropped
    setList({});
    m_hasMore = false;
    m_isPaging = false;
    m_motion.resetSpeed();
    clearTrackList();
    m_artworkStore->clear();
}

// ---- Showing

void PopupViewModel::prepareForShow() {
    publish(m_confirming, false, &PopupViewModel::confirmingChanged);
    setLoadError(std::nullopt);
    setTrackList(std::nullopt);
    publish(m_trackListAnimating, false, &PopupViewModel::trackListAnimatingChanged);
    m_motion.forgetWheelStep();
    m_artworkStore->clearFailedArtworkKeys();

    purgeOtherServiceAlbums();

    MusicService* service = &currentService();
    const ShowOnOpenSource source = m_settings.showOnOpen();
    const QString playlistID = m_settings.dedicatedPlaylistID();

    if (m_list.albums.isEmpty())
        takeSnapshotRead();
    if (m_list.albums.isEmpty())
        fillFromSnapshot();
    m_motion.noteCentre(currentIndex());

    startDetached(this, [service]() -> QCoro::Task<> { co_await service->prewarm(); });
    if (source == ShowOnOpenSource::likedSongs)
        startDetached(this, [this, service, source, playlistID] {
            return loadFirstPage(service, source, playlistID);
        });
    else
        startDetached(this, [this, service, source, playlistID] {
            return refreshAlbums(service, source, playlistID);
        });

    prefetchArtwork();
    if (const auto album = currentAlbum()) {
        warmTrackCache(service, *album);
        prefetchCanvas(*album);
    }
}

void PopupViewModel::prepareFirstShow() {
    // The read begun at creation is still running: its albums' covers once it is in, without
    // reading the file a second time on this thread.
    if (isReadingSnapshot()) {
        connect(
            this, &PopupViewModel::snapshotRead, this,
            [this] {
                if (!m_list.albums.isEmpty())
                    prefetchArtwork();
            },
            Qt::SingleShotConnection);
        return;
    }
    if (m_list.albums.isEmpty())
        fillFromSnapshot();
    if (!m_list.albums.isEmpty())
        prefetchArtwork();
}

void PopupViewModel::prefetchArtwork() {
    m_artworkStore->prefetch(m_list.albums, currentIndex(), currentService());
}

void PopupViewModel::warmTrackCache(MusicService* service, const Album& album) {
    // Only the service's own track cache matters; the tracks and any error are dropped.
    startDetached(this,
                  [service, album]() -> QCoro::Task<> { co_await service->loadTracks(album); });
}

void PopupViewModel::scheduleTrackPrefetch() {
    m_trackPrefetchWork.schedule(m_scheduler, trackPrefetchDelay, [this] {
        if (const auto album = currentAlbum())
            warmTrackCache(&currentService(), *album);
    });
}

void PopupViewModel::prefetchCanvas(const Album& album) {
    if (serviceKind() != MusicServiceKind::spotify || album.trackID ||
        m_prefetchedCanvasURLs.contains(album.id))
        return;
    startDetached(this, [this, album]() -> QCoro::Task<> {
        QPointer<PopupViewModel> self(this);
        const QList<AlbumTrack> tracks = co_await currentService().loadTracks(album);
        if (!self)
            co_return;
        QStringList trackIDs;
        for (const AlbumTrack& track : tracks)
            trackIDs.append(track.id);
        if (trackIDs.isEmpty())
            co_return;
        const QHash<QString, QUrl> urls = co_await currentService().loadCanvasURLs(album, trackIDs);
        // An empty answer is not kept, so a later call asks again.
        if (self && !urls.isEmpty())
            m_prefetchedCanvasURLs.insert(album.id, urls);
    });
}

void PopupViewModel::saveSnapshot(ShowOnOpenSource source, const QString& playlistID,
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
