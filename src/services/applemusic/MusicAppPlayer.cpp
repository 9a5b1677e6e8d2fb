/*
 * Plays an album or a track by turning it into an ordered list of persistent IDs, with database
 * IDs where known, and handing that list to one play script that may start the Music app.
 * playAlbum and playTrack load the album's tracks with force on; a single-track card skips the
 * load. playTrackList fills missing database IDs from the scan, then runs the script. Only after a
 * play succeeds is the former front application reactivated, a short delay later through the
 * scheduler.
 */
#include "services/applemusic/MusicAppPlayer.h"

#include "model/MusicServiceError.h"
#include "services/applemusic/MusicAppScripts.h"

#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace {
const QString albumWontStart = QStringLiteral("Couldn't start that album in Apple Music.");
const QString trackWontStart = QStringLiteral("Couldn't start that track in Apple Music.");
// Wait between a successful play and bringing the former front application back.
constexpr Milliseconds reactivationDelay{150};
} // namespace

MusicAppPlayer::MusicAppPlayer(MusicAppContext& context, MusicAppAlbumTracks& tracks,
                               Scheduler& scheduler, Workspace& workspace,
                               PlaybackOrderSource playbackOrder, QRandomGenerator& random)
    : m_context(context), m_tracks(tracks), m_scheduler(scheduler), m_workspace(workspace),
      m_playbackOrder(std::move(playbackOrder)), m_random(random) {}

QCoro::Task<> MusicAppPlayer::playAlbum(Album album) {
    // Captured first, before any script can bring the Music app to the front.
    const std::optional<ApplicationHandle> frontmost = m_workspace.frontmostApplication();
    if (album.trackID) {
        co_await playSingleTrack(*album.trackID, frontmost);
        co_return;
    }
    // Read before the first co_await, on the asking thread, as PlaybackOrderSource requires.
    const PlaybackOrder order = m_playbackOrder();
    try {
        const QList<AlbumTrack> tracks = co_await m_tracks.forceLoadTracks(album, true);
        QList<MusicAppScripts::PlayListEntry> entries;
        for (const AlbumTrack& track : tracks)
            entries.append({track.id, track.databaseID});
        // The play script turns the Music app's shuffle off while it starts, so this order is the
        // one played.
        if (order == PlaybackOrder::shuffled)
            std::shuffle(entries.begin(), entries.end(), m_random);
        if (entries.isEmpty())
            throw MusicServiceError::albumUnavailable();
        co_await playTrackList(std::move(entries));
    } catch (const MusicServiceError&) {
        throw;
    } catch (...) {
        throw MusicServiceError::playbackFailed(albumWontStart);
    }
    // Reached only when the play succeeded; a throw skips reactivation.
    reactivateApplication(frontmost);
}

QCoro::Task<> MusicAppPlayer::playTrack(Album album, AlbumTrack track) {
    const std::optional<ApplicationHandle> frontmost = m_workspace.frontmostApplication();
    if (album.trackID) {
        co_await playSingleTrack(*album.trackID, frontmost);
        co_return;
    }
    try {
        const QList<AlbumTrack> tracks = co_await m_tracks.forceLoadTracks(album, true);
        const auto chosen =
            std::find_if(tracks.cbegin(), tracks.cend(),
                         [&track](const AlbumTrack& t) { return t.id == track.id; });
        // The track is not in the album's loaded list.
        if (chosen == tracks.cend())
            throw MusicServiceError::albumUnavailable();
        // The rest of the album, in album order whatever the playback order.
        QList<MusicAppScripts::PlayListEntry> entries;
        // From the chosen track to the end: in a ten-track album, choosing the fourth queues
        // tracks four to ten, seven entries.
        for (auto it = chosen; it != tracks.cend(); ++it)
            entries.append({it->id, it->databaseID});
        co_await playTrackList(std::move(entries));
    } catch (const MusicServiceError&) {
        throw;
    } catch (...) {
        throw MusicServiceError::playbackFailed(trackWontStart);
    }
    reactivateApplication(frontmost);
}

QCoro::Task<> MusicAppPlayer::playSingleTrack(QString persistentID,
                                              std::optional<ApplicationHandle> frontmost) {
    QList<MusicAppScripts::PlayListEntry> entries;
    // No database ID yet; playTrackList takes it from the scan if the scan has seen the track.
    entries.append({std::move(persistentID), std::nullopt});
    try {
        co_await playTrackList(std::move(entries));
    } catch (...) {
        throw MusicServiceError::playbackFailed(trackWontStart);
    }
    reactivateApplication(frontmost);
}

QCoro::Task<> MusicAppPlayer::playTrackList(QList<MusicAppScripts::PlayListEntry> entries) {
    // A track the scan has seen is copied by its database ID.
    QFuture<QList<MusicAppScripts::PlayListEntry>> identified =
        m_context.withScan([entries](const LibraryScanState& scan) mutable {
            const QHash<QString, qint64>& known = scan.databaseIDByPersistentID();
            for (MusicAppScripts::PlayListEntry& entry : entries) {
                // An ID already given is kept.
                if (entry.databaseID)
                    continue;
                const auto id = known.constFind(entry.persistentID);
                if (id != known.cend())
                    entry.databaseID = *id;
            }
            return entries;
        });
    entries = co_await identified;
    // Playing always starts the Music app when needed.
    const ScriptOutcome<QString> outcome =
        co_await m_context.bridge().runStartingMusic(MusicAppScripts::play(entries));
    if (!outcome.ok())
        throw MusicServiceError::playbackFailed(albumWontStart);
}

void MusicAppPlayer::reactivateApplication(std::optional<ApplicationHandle> application) {
    if (!application)
        return;
    // Holds the workspace, not the service.
    Workspace* workspace = &m_workspace;
    // The handle is copied into the callback, which activates it after reactivationDelay.
    m_scheduler.after(reactivationDelay,
                      [workspace, app = *application] { workspace->activate(app); });
}
