#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

class AlbumsOnShow;
class InterfaceSounds;
class MusicService;
class MusicServiceRegistry;
class PanelControl;
class Scheduler;

// Confirm and play: the centre album's press effect, sound and fade before the service plays
// it, and the guard that lets one play request (album or track) run at a time, each with one
// retry. Main thread only.
class PlaybackController final : public QObject {
    Q_OBJECT
    // The centre card's confirm animation runs.
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)

public:
    PlaybackController(AlbumsOnShow& albums, MusicServiceRegistry& services, PanelControl& panel,
                       InterfaceSounds& sounds, Scheduler& scheduler, QObject* parent = nullptr);

    [[nodiscard]] bool confirming() const { return m_confirming; }
    // A play request (album or track) runs; no other starts meanwhile.
    [[nodiscard]] bool playInFlight() const { return m_playInFlight; }

    // Plays the centre album: press effect, sound, the panel fades, then the service plays it.
    Q_INVOKABLE void confirm();
    // A track of the tracklist, once its confirm sound played: the panel goes away, then the
    // service plays it.
    void playTrack(const Album& album, const AlbumTrack& track);
    // The panel shows again: no press effect left over.
    void clearConfirming() { setConfirming(false); }

Q_SIGNALS:
    void confirmingChanged();

private:
    QCoro::Task<> runAlbumPlay(Album album);
    // Plays through `play` with one retry, then releases the play guard.
    QCoro::Task<> playAndRelease(Album album, std::function<QCoro::Task<>(MusicService&)> play);
    void setConfirming(bool confirming);

    AlbumsOnShow& m_albums;
    MusicServiceRegistry& m_services;
    PanelControl& m_panel;
    InterfaceSounds& m_sounds;
    Scheduler& m_scheduler;
    bool m_confirming = false;
    bool m_playInFlight = false;
};
