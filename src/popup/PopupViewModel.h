#pragma once

#include "model/Album.h"
#include "model/AlbumMetadataCache.h"
#include "popup/AlbumLoader.h"
#include "popup/AlbumsOnShow.h"
#include "popup/AnimationSpec.h"
#include "popup/CoverFlowMotion.h"
#include "popup/PlaybackController.h"
#include "popup/TrackListController.h"

#include <QList>
#include <QObject>
#include <optional>

class ArtworkCache;
class ArtworkStore;
class HttpClient;
class InterfaceSounds;
class MusicService;
class MusicServiceRegistry;
class PanelControl;
class Scheduler;
class SettingsStore;

// The one object behind the cover flow: the albums on show and the scroll position, and the
// artwork store the cards read. Its parts are objects of their own: the album loading and
// refresh (`loader`), the motion along the list (`motion`), the tracklist on the back of the
// centre card (`trackList`), and confirm and play (`playback`). Main thread only.
class PopupViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Album> albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    // The curve of the last change of position.
    Q_PROPERTY(AnimationSpec positionAnimation READ positionAnimation NOTIFY positionChanged)
    Q_PROPERTY(AlbumLoader* loader READ loader CONSTANT)
    Q_PROPERTY(CoverFlowMotion* motion READ motion CONSTANT)
    Q_PROPERTY(TrackListController* trackList READ trackList CONSTANT)
    Q_PROPERTY(PlaybackController* playback READ playback CONSTANT)
    Q_PROPERTY(ArtworkStore* artworkStore READ artworkStore CONSTANT)

public:
    PopupViewModel(SettingsStore& settings, MusicServiceRegistry& services,
                   AlbumMetadataCache& snapshots, ArtworkCache& artworkCache, PanelControl& panel,
                   InterfaceSounds& sounds, HttpClient& http, Scheduler& scheduler,
                   QObject* parent = nullptr);
    ~PopupViewModel() override;

    [[nodiscard]] const QList<Album>& albums() const { return m_albums.albums(); }
    [[nodiscard]] double position() const { return m_albums.position(); }
    [[nodiscard]] const AnimationSpec& positionAnimation() const {
        return m_albums.positionAnimation();
    }
    [[nodiscard]] qsizetype currentIndex() const { return m_albums.currentIndex(); }
    [[nodiscard]] std::optional<Album> currentAlbum() const { return m_albums.currentAlbum(); }

    [[nodiscard]] AlbumLoader* loader() { return &m_loader; }
    [[nodiscard]] const AlbumLoader* loader() const { return &m_loader; }
    [[nodiscard]] CoverFlowMotion* motion() { return &m_motion; }
    [[nodiscard]] const CoverFlowMotion* motion() const { return &m_motion; }
    [[nodiscard]] TrackListController* trackList() { return &m_trackList; }
    [[nodiscard]] const TrackListController* trackList() const { return &m_trackList; }
    [[nodiscard]] PlaybackController* playback() { return &m_playback; }
    [[nodiscard]] const PlaybackController* playback() const { return &m_playback; }
    [[nodiscard]] ArtworkStore* artworkStore() const { return m_artworkStore; }

    // Drops albums of other services and repeats; the centre album stays in the centre.
    void purgeOtherServiceAlbums();
    // Empties the list under a new generation, so that every load still on its way is dropped;
    // the next show loads afresh. Closes an open tracklist.
    void resetForReload();
    // Before the panel shows: nothing left over from the last show, albums on screen at once
    // (those in memory or a fitting snapshot), then a refresh from the service, its warm-up and
    // the centre album's tracks in the background.
    void prepareForShow();
    // Before the first show, with nothing on screen: see AlbumLoader::prepareFirstShow.
    void prepareFirstShow() { m_loader.prepareFirstShow(); }

Q_SIGNALS:
    void albumsChanged();
    void positionChanged();

private:
    // What the motion needs of the list and what a new centre card sets off.
    class MotionHost final : public CoverFlowMotion::Host {
    public:
        explicit MotionHost(PopupViewModel& model) : m_model(model) {}
        [[nodiscard]] qsizetype albumCount() const override;
        [[nodiscard]] double position() const override;
        [[nodiscard]] qsizetype currentIndex() const override;
        void setPosition(double position, const AnimationSpec& curve) override;
        void playTickSound() override;
        void playSettleSound() override;
        void prefetchArtwork() override;
        void scheduleTrackPrefetch() override;
        void loadMoreIfNeeded() override;
        void motionSettled() override;

    private:
        PopupViewModel& m_model;
    };

    SettingsStore& m_settings;
    MusicServiceRegistry& m_services;
    InterfaceSounds& m_sounds;

    AlbumsOnShow m_albums{this};
    ArtworkStore* m_artworkStore;
    PlaybackController m_playback;
    MotionHost m_motionHost{*this};
    CoverFlowMotion m_motion;
    TrackListController m_trackList;
    AlbumLoader m_loader;
};
