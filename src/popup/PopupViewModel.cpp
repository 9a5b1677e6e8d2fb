/*
 * Builds the view model from its parts and prepares each show of the panel. The constructor hands
 * each part references to the parts built before it, in the header's member order: the album list,
 * the artwork store, playback, the motion with its host, the tracklist, then the loader.
 * Reordering those members would pass a part a reference to an object not yet constructed.
 * `MotionHost` turns the motion's callbacks into reads and moves of the album list, sounds,
 * artwork and track prefetches, and paging.
 */
#include "popup/PopupViewModel.h"

#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "popup/InterfaceSounds.h"

PopupViewModel::PopupViewModel(SettingsStore& settings, MusicServiceRegistry& services,
                               AlbumMetadataCache& snapshots, ArtworkCache& artworkCache,
                               PanelControl& panel, InterfaceSounds& sounds, HttpClient& http,
                               Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_services(services), m_sounds(sounds),
      m_artworkStore(new ArtworkStore(artworkCache, services, scheduler, this)),
      m_playback(m_albums, services, panel, sounds, scheduler, this),
      m_motion(m_motionHost, scheduler, this),
      m_trackList({m_albums, m_motion, m_playback, *m_artworkStore, settings, services, panel,
                   sounds, http, scheduler},
                  this),
      m_loader({m_albums, m_motion, m_trackList, *m_artworkStore, settings, services, snapshots,
                scheduler},
               this) {
    // The list's signals are re-emitted as the view model's own, so views bind through the view
    // model rather than the list.
    connect(&m_albums, &AlbumsOnShow::albumsChanged, this, &PopupViewModel::albumsChanged);
    connect(&m_albums, &AlbumsOnShow::positionChanged, this, &PopupViewModel::positionChanged);
}

PopupViewModel::~PopupViewModel() = default;

void PopupViewModel::purgeOtherServiceAlbums() {
    // Uses the service kind set in the settings at the moment of the call.
    m_albums.purgeOtherServiceAlbums(m_settings.musicServiceKind());
}

void PopupViewModel::resetForReload() {
    // The loader is reset before the other parts are cleared.
    m_loader.resetForReload();
    m_motion.resetSpeed();
    m_trackList.clear();
    m_artworkStore->clear();
}

void PopupViewModel::prepareForShow() {
    // Per-show state from the last show is cleared first: pending confirm, load error, tracklist
    // state, wheel step and failed artwork keys.
    m_playback.clearConfirming();
    m_loader.clearLoadError();
    m_trackList.forgetOnShow();
    m_motion.forgetWheelStep();
    m_artworkStore->clearFailedArtworkKeys();

    // Runs before the loader prepares, so albums of a service switched away from are not offered
    // again.
    purgeOtherServiceAlbums();

    // The service is looked up once and the same one goes to the loader and to the track warm-up.
    MusicService& service = m_services.current();
    m_loader.prepareForShow(service);
    // With an empty list there is no centre album, and neither warm-up nor canvas prefetch runs.
    if (const auto album = currentAlbum()) {
        m_trackList.warmTrackCache(service, *album);
        m_trackList.prefetchCanvas(*album);
    }
}

// ---- What the motion needs

qsizetype PopupViewModel::MotionHost::albumCount() const {
    return m_model.m_albums.albums().size();
}

double PopupViewModel::MotionHost::position() const {
    return m_model.m_albums.position();
}

qsizetype PopupViewModel::MotionHost::currentIndex() const {
    return m_model.m_albums.currentIndex();
}

// The curve is passed on with the move.
void PopupViewModel::MotionHost::setPosition(double position, const AnimationSpec& curve) {
    m_model.m_albums.moveTo(position, curve);
}

void PopupViewModel::MotionHost::playTickSound() {
    m_model.m_sounds.playTickSound();
}

void PopupViewModel::MotionHost::playSettleSound() {
    m_model.m_sounds.playSettleSound();
}

void PopupViewModel::MotionHost::prefetchArtwork() {
    m_model.m_loader.prefetchArtwork();
}

void PopupViewModel::MotionHost::scheduleTrackPrefetch() {
    m_model.m_trackList.scheduleTrackPrefetch();
}

void PopupViewModel::MotionHost::loadMoreIfNeeded() {
    m_model.m_loader.loadMoreIfNeeded();
}

void PopupViewModel::MotionHost::motionSettled() {
    // Nothing is prefetched when the list is empty.
    if (const auto album = m_model.currentAlbum())
        m_model.m_trackList.prefetchCanvas(*album);
}
