/*
 * Answers what the Music app plays through short scripts run with force off, each after a running
 * check, so a closed app runs nothing. The playing album is matched against the scan's albums, and
 * an album's playing state against its recorded track IDs.
 */
#include "services/applemusic/MusicAppNowPlaying.h"

#include "services/applemusic/MusicAppScripts.h"
#include "services/applemusic/NowPlaying.h"

#include <qcoro/qcorofuture.h>

MusicAppNowPlaying::MusicAppNowPlaying(MusicAppContext& context) : m_context(context) {}

QCoro::Task<std::optional<QString>> MusicAppNowPlaying::fetchNowPlayingAlbumID() {
    MusicAppBridge& bridge = m_context.bridge();
    if (!bridge.isMusicRunning())
        co_return std::nullopt;
    const std::optional<QString> reply =
        co_await bridge.runAppleScript(MusicAppScripts::nowPlaying(), false);
    if (!reply)
        co_return std::nullopt;
    // Before the library is scanned the list is empty, so the reply has no album to match against.
    QFuture<QList<Album>> scanned = m_context.withScan([](const LibraryScanState& scan) {
        return scan.hasLibrary() ? scan.albums() : QList<Album>();
    });
    const QList<Album> library = co_await scanned;
    co_return nowPlayingAlbumID(*reply, library);
}

QCoro::Task<std::optional<QString>> MusicAppNowPlaying::fetchCurrentTrackID() {
    MusicAppBridge& bridge = m_context.bridge();
    if (!bridge.isMusicRunning())
        co_return std::nullopt;
    const std::optional<QString> reply =
        co_await bridge.runAppleScript(MusicAppScripts::currentTrack(), false);
    // The script returns empty text when the player is stopped or the track can't be read.
    if (!reply || reply->isEmpty())
        co_return std::nullopt;
    co_return *reply;
}

QCoro::Task<bool> MusicAppNowPlaying::checkAlbumPlaying(Album album) {
    MusicAppBridge& bridge = m_context.bridge();
    if (!bridge.isMusicRunning())
        co_return false;
    if (album.trackID) {
        const std::optional<QString> current = co_await fetchCurrentTrackID();
        // A none current track compares unequal to the card's ID, giving false.
        co_return current == album.trackID;
    }
    QFuture<QStringList> knownIDs = m_context.withScan(
        [id = album.id](const LibraryScanState& scan) { return scan.trackIDsByAlbum().value(id); });
    // Empty when the scan recorded no tracks for the album; playingStateShowsAlbum gets it with
    // the reply.
    const QStringList known = co_await knownIDs;
    const std::optional<QString> reply =
        co_await bridge.runAppleScript(MusicAppScripts::playingState(), false);
    co_return reply.has_value() && playingStateShowsAlbum(*reply, album, known);
}
