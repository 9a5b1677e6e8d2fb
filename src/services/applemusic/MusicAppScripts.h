#pragma once

#include <QList>
#include <QString>
#include <optional>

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

// One line per track of the album name (library first, else every playlist): persistent ID,
// track number, disc number, name, duration, artist, album artist, database ID.
QString albumTracks(const QString& albumTitle);
// The same eight fields for one track by persistent ID (library first, else every playlist),
// or the empty text.
QString singleTrack(const QString& persistentID);

// One track to copy into the playlist "Murrelow": by database ID when known, else (and as the
// fallback) by persistent ID.
struct PlayListEntry {
    QString persistentID;
    std::optional<qint64> databaseID;
};
// Empties (or creates) the playlist "Murrelow", copies the tracks into it in order and plays it
// with shuffle off. The user's shuffle setting is restored on every path; the script fails when
// the playlist could not be emptied or when no track could be copied.
QString play(const QList<PlayListEntry>& entries);

// Album, artist and album artist of the current track, or the empty text when stopped.
QString nowPlaying();
// The current track's persistent ID, or the empty text when stopped.
QString currentTrack();
// "no" unless playing; else "yes", the current track's persistent ID, album and artist.
QString playingState();

// The raw artwork data of a track, or the empty text when there is none.
QString artworkByPersistentIDWithFallback(const QString& persistentID); // library, then playlists
QString artworkByPersistentID(const QString& persistentID);             // library only
QString artworkByDatabaseID(qint64 databaseID);

} // namespace MusicAppScripts
