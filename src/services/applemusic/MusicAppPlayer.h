#pragma once

#include "base/Scheduler.h"
#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "model/Enumerations.h"
#include "platform/Workspace.h"
#include "services/applemusic/MusicAppAlbumTracks.h"
#include "services/applemusic/MusicAppContext.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QRandomGenerator>
#include <functional>
#include <optional>

// Plays an album, or a track and the rest of its album, through the Music app's playlist
// "Murrelow", which one script refills and starts; then brings back the application that was in
// front.
class MusicAppPlayer {
public:
    // The playback order setting. Called on the thread that asks to play, before the play's
    // first suspension: the popup asks on the main thread, where the settings live.
    using PlaybackOrderSource = std::function<PlaybackOrder()>;

    // `random` shuffles albums on the thread that asks to play.
    MusicAppPlayer(MusicAppContext& context, MusicAppAlbumTracks& tracks, Scheduler& scheduler,
                   Workspace& workspace, PlaybackOrderSource playbackOrder,
                   QRandomGenerator& random);

    QCoro::Task<> playAlbum(Album album);
    QCoro::Task<> playTrack(Album album, AlbumTrack track);

private:
    QCoro::Task<> playSingleTrack(QString persistentID, std::optional<ApplicationHandle> frontmost);
    QCoro::Task<> playTrackList(QList<MusicAppScripts::PlayListEntry> entries);
    void reactivateApplication(std::optional<ApplicationHandle> application);

    MusicAppContext& m_context;
    MusicAppAlbumTracks& m_tracks;
    Scheduler& m_scheduler;
    Workspace& m_workspace;
    const PlaybackOrderSource m_playbackOrder;
    QRandomGenerator& m_random;
};
