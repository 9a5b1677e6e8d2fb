#include "services/applemusic/MusicAppScripts.h"

#include <gtest/gtest.h>

// The scripts as the Music app must receive them, byte for byte.
namespace {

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

TEST(MusicAppScriptsTest, TextsMatchByteForByte) {
    const std::vector<std::pair<QString, const char*>> cases{
        {MusicAppScripts::countLibraryTracks(),
         "tell application \"Music\" to return count of tracks of library playlist 1"},
        {MusicAppScripts::libraryBatch(601, 1000), goldenBatch601To1000},
        {MusicAppScripts::libraryTrack(42), goldenTrack42},
        {MusicAppScripts::playlists(), goldenPlaylists},
        {MusicAppScripts::playlistTracks(QStringLiteral("A\\B\"C\nD")), goldenPlaylistTracks},
        {MusicAppScripts::lovedTracks(), goldenLovedTracks},
    };
    for (const auto& [built, golden] : cases)
        EXPECT_EQ(built.toUtf8(), QByteArray(golden));
}

} // namespace
