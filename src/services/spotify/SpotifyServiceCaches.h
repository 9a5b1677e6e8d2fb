#pragma once

#include "model/UserPlaylist.h"
#include "services/spotify/SpotifyAlbumDetails.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What the Spotify service remembers while the program runs. Nothing of it goes to disk.
struct SpotifyServiceCaches {
    QHash<QString, SpotifyAlbumDetails> albumCache;
    QHash<QString, QString> albumIDByTrackID;
    QHash<QString, QStringList> trackIDsByAlbum;
    std::optional<QString> cachedUsername;
    std::optional<QString> usernameTokenFingerprint;
    QStringList collectionAlbumURIs;
    QSet<QString> collectionURISet;
    std::optional<QString> collectionNextToken;
    bool collectionDone = false;
    // Raised at every reset of the paging state beside it, clear() included: a page asked for
    // under an older generation belongs to a state that is gone.
    quint64 collectionGeneration = 0;
    QStringList likedTrackURIsCache;
    QSet<QString> likedTrackURISet;
    std::optional<QString> likedCollectionNextToken;
    bool likedCollectionDone = false;
    quint64 likedCollectionGeneration = 0;
    QHash<QString, QStringList> playlistTrackURIsCache;
    std::optional<QList<UserPlaylist>> rootlistCache;
    std::optional<QString> connectDeviceIDCache;
    bool launchedSpotifyForPlayback = false;

    // Empties every cache; keeps launchedSpotifyForPlayback, which belongs to a play in progress.
    void clear() {
        const bool launched = launchedSpotifyForPlayback;
        const quint64 collectionAfter = collectionGeneration + 1;
        const quint64 likedAfter = likedCollectionGeneration + 1;
        *this = SpotifyServiceCaches();
        launchedSpotifyForPlayback = launched;
        collectionGeneration = collectionAfter;
        likedCollectionGeneration = likedAfter;
    }
};
