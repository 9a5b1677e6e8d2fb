/*
 * Pins each script the MusicAppScripts builders produce to a golden AppleScript text, comparing
 * UTF-8 bytes so even indentation counts. The list scripts join fields with character 31 and
 * gather rows in a list. They turn that list into one string with line feed as the text item
 * delimiter, then reset the delimiter to empty before returning. In the batch, playlist and
 * loved-track scripts, a failing item is skipped inside its own try block.
 */
#include "services/applemusic/MusicAppScripts.h"

#include <gtest/gtest.h>

// The scripts as the Music app must receive them, byte for byte.
namespace {

// libraryBatch(601, 1000) reads an inclusive range of library tracks. It emits six fields for each
// track with a non-empty album: album, artist, album artist, persistent ID, played seconds since
// the epoch, database ID. A missing album artist becomes empty. A missing played date, or an epoch
// date that fails to parse, leaves 0, as does an unreadable database ID.
const char* const goldenBatch601To1000 = R"SCRIPT(tell application "Music"
    set sep to character id 31
    set out to {}
    try
        set epoch to date "Thursday, January 1, 1970 at 12:00:00 AM"
    on error
        set epoch to missing value
    end try
    set theTracks to tracks 601 thru 1000 of library playlist 1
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
end tell)SCRIPT";

// libraryTrack(42) returns the same six fields for one library track, or an empty string when its
// album is empty or anything fails.
const char* const goldenTrack42 = R"SCRIPT(tell application "Music"
    set sep to character id 31
    try
        set epoch to date "Thursday, January 1, 1970 at 12:00:00 AM"
    on error
        set epoch to missing value
    end try
    try
        set t to track 42 of library playlist 1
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
end tell)SCRIPT";

// Each playlist with a non-empty name yields two fields: its name and its persistent ID.
const char* const goldenPlaylists = R"SCRIPT(tell application "Music"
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
end tell)SCRIPT";

// The playlist ID A\B"C<line feed>D, escaped.
const char* const goldenPlaylistTracks = R"SCRIPT(tell application "Music"
    set sep to character id 31
    set out to {}
    set target to first playlist whose persistent ID is "A\\B\"C D"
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
end tell)SCRIPT";

// Lists the favorited library tracks that have an album, as six fields: name, artist, album, album
// artist, persistent ID, duration. This is the field order parseTrackAlbums reads.
const char* const goldenLovedTracks = R"SCRIPT(tell application "Music"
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
end tell)SCRIPT";

// The album title Say "Hi" \ Bye, escaped.
const char* const goldenAlbumTracks = R"SCRIPT(tell application "Music"
    set theTracks to every track of library playlist 1 whose album is "Say \"Hi\" \\ Bye"
    if (count of theTracks) is 0 then
        repeat with pl in (every playlist)
            try
                set theTracks to theTracks & (every track of pl whose album is "Say \"Hi\" \\ Bye")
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
end tell)SCRIPT";

// singleTrack searches the library first and then every playlist. From the first hit it returns
// eight fields: persistent ID, track number, disc number, name, duration, artist, album artist and
// database ID, the last 0 when unreadable. It returns an empty string when no playlist holds the
// track.
const char* const goldenSingleTrack = R"SCRIPT(tell application "Music"
    try
        set t to first track of library playlist 1 whose persistent ID is "AB\"12"
        set sep to character id 31
        set db to 0
        try
            set db to id of t
        end try
        return (persistent ID of t) & sep & (track number of t) & sep & (disc number of t) & sep & (name of t) & sep & (duration of t) & sep & (artist of t) & sep & (album artist of t) & sep & db
    on error
        repeat with pl in (every playlist)
            try
                set t to first track of pl whose persistent ID is "AB\"12"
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
end tell)SCRIPT";

// Track 1 by database ID 7 (persistent ID A"1 as its fallback), track 2 by persistent ID B2.
// Shuffle is restored on every path; a playlist that kept its old tracks or received none fails.
const char* const goldenPlayTwoTracks = R"SCRIPT(tell application "Music"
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
try
    duplicate track id 7 to playlist "Murrelow"
on error
try
    duplicate (first track of library playlist 1 whose persistent ID is "A\"1") to playlist "Murrelow"
on error
    repeat with pl in (every playlist)
        try
            duplicate (first track of pl whose persistent ID is "A\"1") to playlist "Murrelow"
            exit repeat
        on error
        end try
    end repeat
end try
end try
try
    duplicate (first track of library playlist 1 whose persistent ID is "B2") to playlist "Murrelow"
on error
    repeat with pl in (every playlist)
        try
            duplicate (first track of pl whose persistent ID is "B2") to playlist "Murrelow"
            exit repeat
        on error
        end try
    end repeat
end try
        if (count of tracks of playlist "Murrelow") is 0 then error "No track could be copied to the playlist Murrelow."
        play playlist "Murrelow"
        set shuffle enabled to wasShuffle
    on error errorMessage number errorNumber
        set shuffle enabled to wasShuffle
        error errorMessage number errorNumber
    end try
end tell)SCRIPT";

// Returns three fields of the current track: album, artist and album artist. It gives an empty
// string when the player is stopped or the lookup fails, so a paused player still answers.
const char* const goldenNowPlaying = R"SCRIPT(tell application "Music"
    try
        if player state is stopped then return ""
        set currentTrack to current track
        return (album of currentTrack) & character id 31 & (artist of currentTrack) & character id 31 & (album artist of currentTrack)
    on error
        return ""
    end try
end tell)SCRIPT";

// Only a stopped player gives an empty string, so a paused track's persistent ID is still
// returned.
const char* const goldenCurrentTrack = R"SCRIPT(tell application "Music"
    try
        if player state is stopped then return ""
        return persistent ID of current track
    on error
        return ""
    end try
end tell)SCRIPT";

// Returns "no" for any state but playing and on any error. Otherwise it returns "yes" and three
// fields of the current track: persistent ID, album and artist.
const char* const goldenPlayingState = R"SCRIPT(tell application "Music"
    try
        if player state is not playing then return "no"
        return "yes" & character id 31 & (persistent ID of current track) & character id 31 & (album of current track) & character id 31 & (artist of current track)
    on error
        return "no"
    end try
end tell)SCRIPT";

// Returns the raw data of the track's first artwork, sought in the library and then in each
// playlist, or an empty string when none is found. The backslash in P\9 is doubled inside the
// literal.
const char* const goldenArtworkWithFallback = R"SCRIPT(tell application "Music"
    try
        set t to first track of library playlist 1 whose persistent ID is "P\\9"
        return data of artwork 1 of t
    on error
        repeat with pl in (every playlist)
            try
                set t to first track of pl whose persistent ID is "P\\9"
                return data of artwork 1 of t
            on error
            end try
        end repeat
        return ""
    end try
end tell)SCRIPT";

// The library-only variant, with no playlist search after the first failure.
const char* const goldenArtworkByPersistentID = R"SCRIPT(tell application "Music"
    try
        set t to first track of library playlist 1 whose persistent ID is "P\\9"
        return data of artwork 1 of t
    on error
        return ""
    end try
end tell)SCRIPT";

// By database ID the number goes in unquoted, as track id 4711 of the library playlist.
const char* const goldenArtworkByDatabaseID = R"SCRIPT(tell application "Music"
    try
        set t to track id 4711 of library playlist 1
        return data of artwork 1 of t
    on error
        return ""
    end try
end tell)SCRIPT";

// The inputs show the escaping: each backslash is doubled and each double quote gets a backslash.
// The line feed in the playlist ID becomes a space, so no value can end its string literal early.
TEST(MusicAppScriptsTest, TextsMatchByteForByte) {
    // The play script saves shuffle, turns it off, and empties or creates the playlist, failing if
    // it still holds tracks. It copies each track, fails if none arrived, plays, and restores
    // shuffle on success and, before rethrowing, on error. A"1 carries database ID 7, so its copy
    // tries duplicate track id first, then its persistent ID in the library and in every playlist.
    // B2 has no database ID and starts at the persistent ID lookup. The per-track blocks sit at
    // column zero in the golden text.
    const std::vector<std::pair<QString, const char*>> cases{
        {MusicAppScripts::countLibraryTracks(),
         "tell application \"Music\" to return count of tracks of library playlist 1"},
        {MusicAppScripts::libraryBatch(601, 1000), goldenBatch601To1000},
        {MusicAppScripts::libraryTrack(42), goldenTrack42},
        {MusicAppScripts::playlists(), goldenPlaylists},
        {MusicAppScripts::playlistTracks(QStringLiteral("A\\B\"C\nD")), goldenPlaylistTracks},
        {MusicAppScripts::lovedTracks(), goldenLovedTracks},
        {MusicAppScripts::albumTracks(QStringLiteral("Say \"Hi\" \\ Bye")), goldenAlbumTracks},
        {MusicAppScripts::singleTrack(QStringLiteral("AB\"12")), goldenSingleTrack},
        {MusicAppScripts::play({{QStringLiteral("A\"1"), 7}, {QStringLiteral("B2"), std::nullopt}}),
         goldenPlayTwoTracks},
        {MusicAppScripts::nowPlaying(), goldenNowPlaying},
        {MusicAppScripts::currentTrack(), goldenCurrentTrack},
        {MusicAppScripts::playingState(), goldenPlayingState},
        {MusicAppScripts::artworkByPersistentIDWithFallback(QStringLiteral("P\\9")),
         goldenArtworkWithFallback},
        {MusicAppScripts::artworkByPersistentID(QStringLiteral("P\\9")),
         goldenArtworkByPersistentID},
        {MusicAppScripts::artworkByDatabaseID(4711), goldenArtworkByDatabaseID},
    };
    // Comparing UTF-8 bytes makes any change of whitespace, line break or non-ASCII encoding fail.
    for (const auto& [built, golden] : cases)
        EXPECT_EQ(built.toUtf8(), QByteArray(golden));
}

} // namespace
