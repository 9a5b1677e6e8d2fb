#include "services/applemusic/MusicAppScripts.h"

#include "services/applemusic/AppleScriptText.h"

// The texts are what the Music app is asked, byte for byte: change them only together with the
// readers of their replies.

namespace MusicAppScripts {

QString countLibraryTracks() {
    return QStringLiteral(
        "tell application \"Music\" to return count of tracks of library playlist 1");
}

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

} // namespace MusicAppScripts
