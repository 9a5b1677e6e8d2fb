#pragma once

#include <QString>

// The AppleScript texts that the Music app service sends. Inserted text is escaped here;
// positions are plain decimal numbers.
namespace MusicAppScripts {

// Replies with the number of tracks in the library playlist.
QString countLibraryTracks();
// One line per track with an album among library positions first to last (1-based):
// album, artist, album artist, persistent ID, played seconds, database ID.
QString libraryBatch(qint64 first, qint64 last);
// The same six fields for the track at one position, or the empty text.
QString libraryTrack(qint64 position);
// One line per named playlist: name, persistent ID.
QString playlists();
// One line per track with an album in the playlist: name, artist, album, album artist,
// persistent ID, duration.
QString playlistTracks(const QString& playlistID);
// The same fields for every loved track of the library.
QString lovedTracks();

} // namespace MusicAppScripts
