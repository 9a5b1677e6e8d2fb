#pragma once

#include <QString>

// The scripts the Spotify service sends to the Spotify desktop client.
namespace SpotifyScripts {

// The current track's URL; empty when stopped or on any failure inside the client.
inline QString currentTrack() {
    return QStringLiteral("tell application \"Spotify\"\n"
                          "    try\n"
                          "        if player state is stopped then return \"\"\n"
                          "        return spotify url of current track\n"
                          "    on error\n"
                          "        return \"\"\n"
                          "    end try\n"
                          "end tell");
}

// "no" unless playing; else "yes", the character 31 and the current track's URL.
inline QString playingCheck() {
    return QStringLiteral("tell application \"Spotify\"\n"
                          "    try\n"
                          "        if player state is not playing then return \"no\"\n"
                          "        return \"yes\" & character id 31 & (spotify url of current "
                          "track)\n"
                          "    on error\n"
                          "        return \"no\"\n"
                          "    end try\n"
                          "end tell");
}

inline QString activate() {
    return QStringLiteral("tell application \"Spotify\" to activate");
}

} // namespace SpotifyScripts
