#pragma once

#include "base/Scheduler.h"
#include "base/WorkItem.h"
#include "model/Album.h"
#include "model/TrackListState.h"
#include "popup/CanvasClips.h"
#include "popup/TrackHoverGate.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AlbumsOnShow;
class ArtworkStore;
class CoverFlowMotion;
class HttpClient;
class InterfaceSounds;
class MusicService;
class MusicServiceRegistry;
class PanelControl;
class PlaybackController;
class SettingsStore;

// The tracklist on the back of the centre card: opening it and loading the tracks, the
// selection by keyboard and by hover, playing a track, the Canvas video of the selected track,
// and the warm-ups while the user browses (the centre album's tracks, Canvas videos ahead).
// Main thread only.
class TrackListController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    // A TrackListState, or invalid while the tracklist is closed.
    Q_PROPERTY(QVariant state READ stateValue NOTIFY stateChanged)
    // Opening, with the tracks not loaded yet.
    Q_PROPERTY(bool trackListAnimating READ trackListAnimating NOTIFY trackListAnimatingChanged)
    // The open tracklist belongs to an album that stands for one track.
    Q_PROPERTY(bool trackListIsSingleTrack READ trackListIsSingleTrack NOTIFY
                   trackListIsSingleTrackChanged)
    // Empty while there is no video.
    Q_PROPERTY(QUrl trackListVideoURL READ trackListVideoURLValue NOTIFY trackListVideoURLChanged)

public:
    static constexpr std::chrono::milliseconds trackPrefetchDelay{350};

    struct Collaborators {
        AlbumsOnShow& albums;
        CoverFlowMotion& motion;
        PlaybackController& playback;
        ArtworkStore& artworkStore;
        SettingsStore& settings;
        MusicServiceRegistry& services;
        PanelControl& panel;
        InterfaceSounds& sounds;
        HttpClient& http;
        Scheduler& scheduler;
    };
    explicit TrackListController(const Collaborators& with, QObject* parent = nullptr);

    [[nodiscard]] bool isOpen() const { return m_state.has_value(); }
    [[nodiscard]] const std::optional<TrackListState>& state() const { return m_state; }
    [[nodiscard]] bool trackListAnimating() const { return m_trackListAnimating; }
    [[nodiscard]] bool trackListIsSingleTrack() const { return m_trackListIsSingleTrack; }
    [[nodiscard]] const std::optional<QUrl>& trackListVideoURL() const {
        return m_trackListVideoURL;
    }
    [[nodiscard]] const QHash<QString, QHash<QString, QUrl>>& prefetchedCanvasURLs() const {
        return m_prefetchedCanvasURLs;
    }
    // The clips of this opening of the list.
    [[nodiscard]] CanvasClips* canvasClips() { return &m_canvasClips; }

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

    // Fills the service's track cache for the centre album a moment after the centre settles.
    void scheduleTrackPrefetch();
    // Fills the service's track cache for `album` now.
    void warmTrackCache(MusicService& service, const Album& album);
    // Looks up the Canvas videos of a Spotify album's tracks ahead of its tracklist.
    void prefetchCanvas(const Album& album);

    // The panel shows again: no list and no opening left over from the last show.
    void forgetOnShow();
    // Closed, with its video and held-back covers let go (the list is reloaded).
    void clear();

Q_SIGNALS:
    void isOpenChanged();
    void stateChanged();
    void trackListAnimatingChanged();
    void trackListIsSingleTrackChanged();
    void trackListVideoURLChanged();

private:
    QCoro::Task<> loadTrackList(Album album, Milliseconds openedAt);
    QCoro::Task<> loadTrackListVideo(Album album, QStringList trackIDs);
    void updateTrackListVideo();
    void setState(std::optional<TrackListState> state);
    void setTrackListAnimating(bool animating);
    void setTrackListIsSingleTrack(bool singleTrack);
    void setTrackListVideoURL(std::optional<QUrl> url);
    [[nodiscard]] QVariant stateValue() const;
    [[nodiscard]] QUrl trackListVideoURLValue() const {
        return m_trackListVideoURL.value_or(QUrl());
    }
    static QPointF cursorLocation();

    AlbumsOnShow& m_albums;
    CoverFlowMotion& m_motion;
    PlaybackController& m_playback;
    ArtworkStore& m_artworkStore;
    SettingsStore& m_settings;
    MusicServiceRegistry& m_services;
    PanelControl& m_panel;
    InterfaceSounds& m_sounds;
    Scheduler& m_scheduler;

    std::optional<TrackListState> m_state;
    bool m_trackListAnimating = false;
    bool m_trackListIsSingleTrack = false;
    std::optional<QUrl> m_trackListVideoURL;
    std::optional<QString> m_trackListVideoKey;
    QHash<QString, QUrl> m_trackListVideoURLs;
    QHash<QString, QHash<QString, QUrl>> m_prefetchedCanvasURLs;
    CanvasClips m_canvasClips;
    WorkItemSlot m_trackPrefetchWork;
    TrackHoverGate m_hoverGate;
    std::function<QPointF()> m_mouseLocation = cursorLocation;
};
