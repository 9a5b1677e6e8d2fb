/*
 * Loads the user's playlists and pages of track cards for a chosen playlist or the loved tracks by
 * running the Music app scripts through the context's bridge. Each page request runs its script
 * again and parses every returned track into a card. It then records each card's track ID under
 * the card's grouping key in the shared scan state, and only after that cuts out the requested
 * page. A missing reply becomes a sourceUnavailable error carrying a message for the user.
 */
#include "services/applemusic/MusicAppTrackSources.h"

#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumPaging.h"
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/MusicAppScripts.h"

MusicAppTrackSources::MusicAppTrackSources(MusicAppContext& context) : m_context(context) {}

QCoro::Task<QList<UserPlaylist>> MusicAppTrackSources::loadPlaylists() {
    const std::optional<QString> reply =
        co_await m_context.bridge().runAppleScript(MusicAppScripts::playlists(), true);
    if (!reply)
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't read your playlists from Apple Music."));
    co_return parsePlaylists(*reply);
}

QCoro::Task<AlbumPage> MusicAppTrackSources::loadPlaylistPage(std::optional<QString> playlistID,
                                                              qint64 offset, qint64 limit) {
    // An absent or empty ID fails before any script runs, so no work reaches the Music app.
    if (!playlistID || playlistID->isEmpty())
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Choose a playlist in Preferences."));
    co_return co_await loadTrackSourcePage(
        MusicAppScripts::playlistTracks(*playlistID),
        QStringLiteral("That playlist isn't in your Apple Music library."), offset, limit);
}

QCoro::Task<AlbumPage> MusicAppTrackSources::loadLovedTracksPage(qint64 offset, qint64 limit) {
    co_return co_await loadTrackSourcePage(
        MusicAppScripts::lovedTracks(),
        QStringLiteral("Couldn't read your loved tracks from Apple Music."), offset, limit);
}

QCoro::Task<AlbumPage> MusicAppTrackSources::loadTrackSourcePage(QString script,
                                                                 QString failureMessage,
                                                                 qint64 offset, qint64 limit) {
    MusicAppBridge& bridge = m_context.bridge();
    // Without the Music app running, the page fails at once with the caller's message, and the
    // script is never sent.
    if (!bridge.isMusicRunning())
        throw MusicServiceError::sourceUnavailable(failureMessage);
    const std::optional<QString> reply = co_await bridge.runAppleScript(std::move(script), false);
    if (!reply)
        throw MusicServiceError::sourceUnavailable(failureMessage);
    const QList<Album> albums = parseTrackAlbums(*reply);
    // The parsed cards are captured by copy for the scan change. Each track ID is added only once
    // under its grouping key, so loading the same page again adds no duplicates. The dereference
    // needs every parsed card to carry a track ID.
    m_context.changeScan([albums](LibraryScanState& scan) {
        QHash<QString, QStringList>& known = scan.trackIDsByAlbum();
        for (const Album& album : albums) {
            QStringList& ids = known[album.groupingKey];
            if (!ids.contains(*album.trackID))
                ids.append(*album.trackID);
        }
    });
    // The page is cut from the whole parsed list, and the full count goes along so the page can
    // tell whether cards remain after it.
    co_return pageWithMoreFlag(albumPage(albums, offset, limit), offset, albums.size());
}
