#pragma once

#include "SpotifyTestRig.h"
#include "SpotifyWire.h"
#include "fakes/FakeSpotifyDesktop.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceError.h"
#include "model/SettingsStore.h"
#include "services/spotify/SpotifyInternalService.h"

#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>

// The Spotify service over the fake Spotify server: a logged-in user whose username comes from
// the setting, a client token on offer, and a metadata service that answers from `metadata`.
struct SpotifyServiceRig : SpotifyTestRig {
    static constexpr const char* metadataPath = "/extended-metadata/v0/extended-metadata";

    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    FakeSpotifyDesktop desktop;
    QRandomGenerator random{7};
    QHash<QString, QByteArray> metadata; // payload by URI
    // The metadata service answers in the reverse of the order asked: nothing binds it to that
    // order.
    bool metadataReversed = false;
    std::unique_ptr<SpotifyInternalService> service;

    SpotifyServiceRig() {
        settings.setSpotifyUsername(QStringLiteral("alice"));
        server.route("POST", "/v1/clienttoken",
                     FakeHttpReply::answer(200, clientTokenReply("client-1", 1209600)));
        server.routeTo("POST", metadataPath, [this](const RecordedRequest& request) {
            QList<std::pair<QString, QByteArray>> entities;
            for (const QString& uri : wire::requestedURIs(request.body))
                if (metadata.contains(uri))
                    entities.append({uri, metadata.value(uri)});
            if (metadataReversed)
                std::reverse(entities.begin(), entities.end());
            return FakeHttpReply::answer(200, wire::metadataReply(entities));
        });
        start(tokensExpiringIn(3600, QStringLiteral("access-token-0001")));
        service = makeService();
    }

    std::unique_ptr<SpotifyInternalService> makeService() {
        return std::make_unique<SpotifyInternalService>(
            *auth, http, configuration(),
            SpotifyServiceContext{settings, defaults, scheduler, desktop, random,
                                  QStringLiteral("Studio")});
    }

    // An album the metadata service knows, with one track per title.
    QString addAlbum(quint8 number, const QString& name, const QStringList& titles = {},
                     QList<wire::Image> images = {}) {
        wire::Disc disc{1, {}};
        for (qsizetype i = 0; i < titles.size(); ++i)
            disc.tracks.append({wire::gid(quint8(i + 1), number),
                                titles[i],
                                {"Band"},
                                i + 1,
                                std::nullopt,
                                60000,
                                std::nullopt});
        const QString id = *base62ID(wire::gid(number));
        metadata.insert(QStringLiteral("spotify:album:") + id,
                        wire::album({name, {"Band"}, {disc}, images, {}}));
        return id;
    }
    // A track of album `albumNumber` the metadata service knows.
    QString addTrack(quint8 number, quint8 albumNumber, const QString& title) {
        const QString id = *base62ID(wire::gid(number, 0x80));
        metadata.insert(
            QStringLiteral("spotify:track:") + id,
            wire::track(
                {wire::gid(number, 0x80), title, {"Singer"}, 1, 1, 1000, wire::gid(albumNumber)}));
        return id;
    }

    int metadataRequests(int kind) const {
        int count = 0;
        for (const RecordedRequest& request : requestsTo(metadataPath))
            if (wire::requestedKind(request.body) == quint64(kind))
                ++count;
        return count;
    }

    template <typename T> T run(QCoro::Task<T> task) { return runTask(std::move(task)); }
};

// An album of the Spotify service by its ID.
inline Album spotifyAlbum(const QString& id, const QString& title = {}) {
    Album album;
    album.id = id;
    album.title = title;
    album.groupingKey = id;
    album.service = MusicServiceKind::spotify;
    return album;
}

// A single track standing for its album.
inline Album singleTrack(const QString& trackID, const QString& albumID) {
    Album album = spotifyAlbum(trackID);
    album.groupingKey = albumID;
    album.trackID = trackID;
    return album;
}

inline AlbumTrack trackNamed(const QString& id, const QString& title) {
    AlbumTrack track;
    track.id = id;
    track.title = title;
    return track;
}

inline MusicServiceError musicServiceErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const MusicServiceError& error) {
        return error;
    }
    throw std::logic_error("no MusicServiceError");
}

// The albums' IDs in order, for comparing pages.
inline QStringList idsOf(const QList<Album>& albums) {
    QStringList ids;
    for (const Album& album : albums)
        ids.append(album.id);
    return ids;
}
