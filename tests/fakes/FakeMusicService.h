#pragma once

#include "fakes/FakeCallRecorder.h"
#include "fakes/FakeOperation.h"
#include "model/MusicService.h"

// A MusicService for tests whose calls complete when the test says.
//
// Each operation has a counterpart in `ops` with the same name that records the calls and scripts
// the answers (see FakeOperation for the order in which answers apply):
//
//     FakeMusicService service;
//     service.ops.loadAlbums.setResult(AlbumPage{{album}, false});   // every call, at once
//     service.ops.playAlbum.queueFailure(MusicServiceError::playbackFailed("x"));  // next call
//     service.ops.loadTracks.hold();                 // calls wait ...
//     ... start the code under test ...
//     service.ops.loadTracks.resolve({track});      // ... until now (oldest call first)
//     EXPECT_EQ(std::get<0>(service.ops.loadTracks.lastCall()).id, album.id);
//     EXPECT_EQ(service.callLog(), (QStringList{"loadAlbums", "loadTracks"}));
//
// Without a script every operation succeeds at once with an empty or absent value (false for the
// Boolean ones). forceLoadTracks, checkLibraryUnchanged and pruneTrackCache are recorded as
// themselves and do not fall back to the interface's defaults. The synchronous clearCaches and
// pruneTrackCache are only recorded.
class FakeMusicService : public MusicService {
    QStringList m_callLog;

public:
    struct Operations {
        explicit Operations(QStringList* log);

        FakeOperation<void> ensureAuthorized;
        FakeOperation<AlbumPage, ShowOnOpenSource, std::optional<QString>, qint64, qint64>
            loadAlbums;
        FakeOperation<QList<UserPlaylist>> loadPlaylists;
        FakeOperation<std::optional<QString>> fetchNowPlayingAlbumID;
        FakeOperation<std::optional<QString>> fetchCurrentTrackID;
        FakeOperation<QList<AlbumTrack>, Album> loadTracks;
        FakeOperation<QList<AlbumTrack>, Album, bool> forceLoadTracks;
        FakeOperation<void, Album> playAlbum;
        FakeOperation<void, Album, AlbumTrack> playTrack;
        FakeOperation<bool, Album> checkAlbumPlaying;
        FakeOperation<void> prewarm;
        FakeOperation<std::optional<QImage>, Album, int> loadArtwork;
        FakeOperation<QHash<QString, QUrl>, Album, QStringList> loadCanvasURLs;
        FakeCallRecorder<> clearCaches;
        FakeOperation<bool> checkLibraryUnchanged;
        FakeCallRecorder<QSet<QString>> pruneTrackCache;
    };

    FakeMusicService();

    Operations ops;

    // The name of every operation called, in call order.
    const QStringList& callLog() const { return m_callLog; }

    QCoro::Task<> ensureAuthorized() override;
    QCoro::Task<AlbumPage> loadAlbums(ShowOnOpenSource source, std::optional<QString> playlistID,
                                      qint64 offset, qint64 limit) override;
    QCoro::Task<QList<UserPlaylist>> loadPlaylists() override;
    QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID() override;
    QCoro::Task<std::optional<QString>> fetchCurrentTrackID() override;
    QCoro::Task<QList<AlbumTrack>> loadTracks(Album album) override;
    QCoro::Task<QList<AlbumTrack>> forceLoadTracks(Album album, bool force) override;
    QCoro::Task<> playAlbum(Album album) override;
    QCoro::Task<> playTrack(Album album, AlbumTrack track) override;
    QCoro::Task<bool> checkAlbumPlaying(Album album) override;
    QCoro::Task<> prewarm() override;
    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size) override;
    QCoro::Task<QHash<QString, QUrl>> loadCanvasURLs(Album album, QStringList trackIDs) override;
    void clearCaches() override;
    QCoro::Task<bool> checkLibraryUnchanged() override;
    void pruneTrackCache(QSet<QString> keeping) override;
};
