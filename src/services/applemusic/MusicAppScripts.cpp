/*
 * Builds the AppleScript texts the Music app is sent. List scripts return fields joined by
 * character id 31 and records joined by character id 10. Strings from outside pass through
 * escapeForAppleScript before going between quotes, and numbers through QString::number. Most
 * scripts catch errors per track or per lookup, so an unreadable track is skipped or empty text is
 * returned rather than the script failing.
 */
#include "services/applemusic/MusicAppScripts.h"

#include "services/applemusic/AppleScriptText.h"

// The texts are what the Music app is asked, byte for byte: change them only together with the
// readers of their replies.

namespace MusicAppScripts {

QString countLibraryTracks() {
    return QStringLiteral(
        "tell application \"Music\" to return count of tracks of library playlist 1");
}

// Records for library positions first through last, both included and counting from 1: first 1 and
// last 500 read 500 tracks. Each record has album, artist, album artist, persistent ID, played
// date and database ID; a track with no album, or one that fails to read, gives no record. The
// played date is seconds since the epoch date, 0 when unplayed, unreadable or when that date text
// can't be parsed; the database ID is 0 when unreadable.
QString libraryBatch(qint64 first, qint64 last) {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    set sep to character id 31
    set out to {}
    try
        set epoch to date "Thursday, January 1, 1970 at 12:00:00 AM"
    on error
        set epoch to missing value
    end try
    set theTracks to tracks )SCRIPT") +
           QString::number(first) + QStringLiteral(R"SCRIPT( thru )SCRIPT") +
           QString::number(last) + QStringLiteral(R"SCRIPT( of library playlist 1
    repeat with t in theTracks
        try
            set alb to album of t
            if alb is missing value then set alb to ""
            if alb is not "" then
                set art to artist of t
                if art is missing value then set art to ""
                set albArt to ""
                try
                    set albArtRaw to album artist of t
                    if albArtRaw is not missing value then set albArt to albArtRaw
                end try
                set pd to 0
                try
                    set pdRaw to played date of t
                    if pdRaw is not missing value and epoch is not missing value then
                        set pd to (pdRaw - epoch) as integer
                    end if
                end try
                set db to 0
                try
                    set db to id of t
                end try
                set end of out to alb & sep & art & sep & albArt & sep & (persistent ID of t) & sep & pd & sep & db
            end if
        on error
        end try
    end repeat
    set AppleScript's text item delimiters to character id 10
    set resultString to out as string
    set AppleScript's text item delimiters to ""
    return resultString
end tell)SCRIPT");
}

// The same six fields for the one track at position, or empty text when it has no album or can't
// be read.
QString libraryTrack(qint64 position) {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    set sep to character id 31
    try
        set epoch to date "Thursday, January 1, 1970 at 12:00:00 AM"
    on error
        set epoch to missing value
    end try
    try
        set t to track )SCRIPT") +
           QString::number(position) + QStringLiteral(R"SCRIPT( of library playlist 1
        set alb to album of t
        if alb is missing value then set alb to ""
        if alb is "" then return ""
        set art to artist of t
        if art is missing value then set art to ""
        set albArt to ""
        try
            set albArtRaw to album artist of t
            if albArtRaw is not missing value then set albArt to albArtRaw
        end try
        set pd to 0
        try
            set pdRaw to played date of t
            if pdRaw is not missing value and epoch is not missing value then
                set pd to (pdRaw - epoch) as integer
            end if
        end try
        set db to 0
        try
            set db to id of t
        end try
        return alb & sep & art & sep & albArt & sep & (persistent ID of t) & sep & pd & sep & db
    on error
        return ""
    end try
end tell)SCRIPT");
}

// Name and persistent ID of every playlist with a non-empty name; a playlist that fails to read is
// skipped.
QString playlists() {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    set sep to character id 31
    set out to {}
    repeat with p in (every playlist)
        try
            set nm to name of p
            if nm is not "" then
                set end of out to nm & sep & (persistent ID of p)
            end if
        on error
        end try
    end repeat
    set AppleScript's text item delimiters to character id 10
    set resultString to out as string
    set AppleScript's text item delimiters to ""
    return resultString
end tell)SCRIPT");
}

// Six fields per track of the playlist whose persistent ID matches: name, artist, album, album
// artist, persistent ID and duration. Tracks with an empty album, or whose fields fail to read or
// join, are skipped; the lookup of the playlist itself sits outside any try, so an unknown ID
// fails the whole script.
QString playlistTracks(const QString& playlistID) {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    set sep to character id 31
    set out to {}
    set target to first playlist whose persistent ID is ")SCRIPT") +
           escapeForAppleScript(playlistID) + QStringLiteral(R"SCRIPT("
    repeat with t in (every track of target)
        try
            set alb to album of t
            if alb is not "" then
                set end of out to (name of t) & sep & (artist of t) & sep & alb & sep & (album artist of t) & sep & (persistent ID of t) & sep & (duration of t)
            end if
        on error
        end try
    end repeat
    set AppleScript's text item delimiters to character id 10
    set resultString to out as string
    set AppleScript's text item delimiters to ""
    return resultString
end tell)SCRIPT");
}

// The same six fields for the library's tracks marked favorited, skipped the same way.
QString lovedTracks() {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    set sep to character id 31
    set out to {}
    repeat with t in (every track of library playlist 1 whose favorited is true)
        try
            set alb to album of t
            if alb is not "" then
                set end of out to (name of t) & sep & (artist of t) & sep & alb & sep & (album artist of t) & sep & (persistent ID of t) & sep & (duration of t)
            end if
        on error
        end try
    end repeat
    set AppleScript's text item delimiters to character id 10
    set resultString to out as string
    set AppleScript's text item delimiters to ""
    return resultString
end tell)SCRIPT");
}

// Tracks are matched by album title only, so albums of that title by different artists all come
// back. The library is searched first; only when it has none is every playlist searched, a failing
// playlist skipped. Each record has eight fields: persistent ID, track number, disc number, name,
// duration, artist, album artist and database ID, the last 0 when unreadable; any other unreadable
// field fails the script.
QString albumTracks(const QString& albumTitle) {
    const QString title = escapeForAppleScript(albumTitle);
    return QStringLiteral(R"SCRIPT(tell application "Music"
    set theTracks to every track of library playlist 1 whose album is ")SCRIPT") +
           title + QStringLiteral(R"SCRIPT("
    if (count of theTracks) is 0 then
        repeat with pl in (every playlist)
            try
                set theTracks to theTracks & (every track of pl whose album is ")SCRIPT") +
           title + QStringLiteral(R"SCRIPT(")
            on error
            end try
        end repeat
    end if
    set sep to character id 31
    set out to {}
    repeat with t in theTracks
        set db to 0
        try
            set db to id of t
        end try
        set end of out to (persistent ID of t) & sep & (track number of t) & sep & (disc number of t) & sep & (name of t) & sep & (duration of t) & sep & (artist of t) & sep & (album artist of t) & sep & db
    end repeat
    set AppleScript's text item delimiters to character id 10
    set resultString to out as string
    set AppleScript's text item delimiters to ""
    return resultString
end tell)SCRIPT");
}

// The eight album-track fields for one persistent ID, from the library or else the first playlist
// that holds it; empty text when none does.
QString singleTrack(const QString& persistentID) {
    const QString id = escapeForAppleScript(persistentID);
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        set t to first track of library playlist 1 whose persistent ID is ")SCRIPT") +
           id + QStringLiteral(R"SCRIPT("
        set sep to character id 31
        set db to 0
        try
            set db to id of t
        end try
        return (persistent ID of t) & sep & (track number of t) & sep & (disc number of t) & sep & (name of t) & sep & (duration of t) & sep & (artist of t) & sep & (album artist of t) & sep & db
    on error
        repeat with pl in (every playlist)
            try
                set t to first track of pl whose persistent ID is ")SCRIPT") +
           id + QStringLiteral(R"SCRIPT("
                set sep to character id 31
                set db to 0
                try
                    set db to id of t
                end try
                return (persistent ID of t) & sep & (track number of t) & sep & (disc number of t) & sep & (name of t) & sep & (duration of t) & sep & (artist of t) & sep & (album artist of t) & sep & db
            on error
            end try
        end repeat
        return ""
    end try
end tell)SCRIPT");
}

namespace {

// Copies the track into the playlist from the library, else from the first playlist where the copy
// succeeds; if none does, nothing is copied and no error is raised, leaving the count check in
// play to catch an empty result.
QString persistentIDCopyBlock(const QString& escapedID) {
    return QStringLiteral(R"SCRIPT(try
    duplicate (first track of library playlist 1 whose persistent ID is ")SCRIPT") +
           escapedID + QStringLiteral(R"SCRIPT(") to playlist "Murrelow"
on error
    repeat with pl in (every playlist)
        try
            duplicate (first track of pl whose persistent ID is ")SCRIPT") +
           escapedID + QStringLiteral(R"SCRIPT(") to playlist "Murrelow"
            exit repeat
        on error
        end try
    end repeat
end try)SCRIPT");
}

QString copyBlock(const PlayListEntry& entry) {
    const QString byPersistentID = persistentIDCopyBlock(escapeForAppleScript(entry.persistentID));
    if (!entry.databaseID)
        return byPersistentID;
    // With a database ID, say 1234, the block first tries duplicate track id 1234 and only on
    // error falls back to the persistent-ID block.
    return QStringLiteral("try\n    duplicate track id ") + QString::number(*entry.databaseID) +
           QStringLiteral(" to playlist \"Murrelow\"\non error\n") + byPersistentID +
           QStringLiteral("\nend try");
}

} // namespace

// Shuffle is turned off before playing, so the playlist plays in the order the entries were
// copied.
QString play(const QList<PlayListEntry>& entries) {
    // Shuffle goes back to the user's setting on every path, and a play that would start a
    // stale or empty playlist fails, so that the caller can check and try again.
    QString script = QStringLiteral(R"SCRIPT(tell application "Music"
    set wasShuffle to shuffle enabled
    try
        set shuffle enabled to false
        try
            if exists playlist "Murrelow" then
                delete every track of playlist "Murrelow"
            else
                make new playlist with properties {name:"Murrelow"}
            end if
        on error
            if not (exists playlist "Murrelow") then make new playlist with properties {name:"Murrelow"}
        end try
        if (count of tracks of playlist "Murrelow") is not 0 then error "The playlist Murrelow could not be emptied."
)SCRIPT");
    // Each entry gets its own block, in list order, so a track that can't be copied doesn't stop
    // the rest.
    for (const PlayListEntry& entry : entries) {
        script += copyBlock(entry);
        script += QLatin1Char('\n');
    }
    script += QStringLiteral(
        R"SCRIPT(        if (count of tracks of playlist "Murrelow") is 0 then error "No track could be copied to the playlist Murrelow."
        play playlist "Murrelow"
        set shuffle enabled to wasShuffle
    on error errorMessage number errorNumber
        set shuffle enabled to wasShuffle
        error errorMessage number errorNumber
    end try
end tell)SCRIPT");
    return script;
}

// Album, artist and album artist of the current track, or empty text when stopped or unreadable.
QString nowPlaying() {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        if player state is stopped then return ""
        set currentTrack to current track
        return (album of currentTrack) & character id 31 & (artist of currentTrack) & character id 31 & (album artist of currentTrack)
    on error
        return ""
    end try
end tell)SCRIPT");
}

// The current track's persistent ID, or empty text when stopped or unreadable.
QString currentTrack() {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        if player state is stopped then return ""
        return persistent ID of current track
    on error
        return ""
    end try
end tell)SCRIPT");
}

// The text no unless the player is playing, so a paused player also gives no; otherwise yes
// followed by the current track's persistent ID, album and artist.
QString playingState() {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        if player state is not playing then return "no"
        return "yes" & character id 31 & (persistent ID of current track) & character id 31 & (album of current track) & character id 31 & (artist of current track)
    on error
        return "no"
    end try
end tell)SCRIPT");
}

// The raw data of the track's first artwork, looked up in the library and then in every playlist;
// empty text when no track or artwork is found.
QString artworkByPersistentIDWithFallback(const QString& persistentID) {
    const QString id = escapeForAppleScript(persistentID);
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        set t to first track of library playlist 1 whose persistent ID is ")SCRIPT") +
           id + QStringLiteral(R"SCRIPT("
        return data of artwork 1 of t
    on error
        repeat with pl in (every playlist)
            try
                set t to first track of pl whose persistent ID is ")SCRIPT") +
           id + QStringLiteral(R"SCRIPT("
                return data of artwork 1 of t
            on error
            end try
        end repeat
        return ""
    end try
end tell)SCRIPT");
}

// As above, but in the library only.
QString artworkByPersistentID(const QString& persistentID) {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        set t to first track of library playlist 1 whose persistent ID is ")SCRIPT") +
           escapeForAppleScript(persistentID) + QStringLiteral(R"SCRIPT("
        return data of artwork 1 of t
    on error
        return ""
    end try
end tell)SCRIPT");
}

// The first artwork's data of the library track with this database ID, or empty text.
QString artworkByDatabaseID(qint64 databaseID) {
    return QStringLiteral(R"SCRIPT(tell application "Music"
    try
        set t to track id )SCRIPT") +
           QString::number(databaseID) + QStringLiteral(R"SCRIPT( of library playlist 1
        return data of artwork 1 of t
    on error
        return ""
    end try
end tell)SCRIPT");
}

} // namespace MusicAppScripts
