#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The small music library the fake Spotify serves: saved albums, liked songs, two playlists, a
// cover per album in three sizes and one Canvas video. Everything is made from fixed seeds, so
// two runs (and a test and the program it drives) agree on every identifier.
struct FakeTrack {
    QByteArray gid; // 16 bytes
    QString id;     // base 62
    QString title;
    int number = 1;
    int disc = 1;
    int durationMs = 0;
    QString uri() const { return QStringLiteral("spotify:track:") + id; }
};

struct FakeCover {
    QByteArray fileId; // 20 bytes; the image URL names it in hexadecimal
    int width = 0;
};

struct FakeAlbum {
    QByteArray gid;
    QString id;
    QString title;
    QString artist;
    QColor colour; // the cover is this colour throughout
    QList<FakeTrack> tracks;
    QList<FakeCover> covers;
    QString uri() const { return QStringLiteral("spotify:album:") + id; }
};

struct FakePlaylist {
    QString id;
    QString name;
    QStringList trackUris;
    QString uri() const { return QStringLiteral("spotify:playlist:") + id; }
};

class FakeSpotifyCatalogue {
public:
    // `albumCount` saved albums (six names are fixed, the rest numbered), liked songs from the
    // first albums, two playlists and a Canvas video for the first track of the first album.
    explicit FakeSpotifyCatalogue(int albumCount = 6);

    const QList<FakeAlbum>& albums() const { return m_albums; }
    const QList<FakePlaylist>& playlists() const { return m_playlists; }
    // The items of the user's "collection" set in the order the paging gives them: saved albums
    // and liked tracks mixed, with one album that was removed again (marked so).
    struct CollectionItem {
        QString uri;
        bool removed = false;
    };
    const QList<CollectionItem>& collection() const { return m_collection; }
    QStringList savedAlbumUris() const;
    QStringList likedTrackUris() const;
    const FakeTrack& canvasTrack() const { return m_albums.first().tracks.first(); }

    const FakeAlbum* albumByUri(const QString& uri) const;
    const FakeAlbum* albumOfTrack(const QString& trackUri) const;
    const FakeTrack* trackByUri(const QString& uri) const;
    const FakePlaylist* playlistById(const QString& id) const;
    // The cover with this file identifier (hexadecimal) and its album.
    std::optional<std::pair<const FakeAlbum*, FakeCover>> coverByHex(const QString& hex) const;

    // The extended-metadata payloads: an album (kind 9; its discs name tracks by identifier
    // only, as Spotify's do) and a track (kind 10).
    QByteArray albumPayload(const FakeAlbum& album) const;
    QByteArray trackPayload(const FakeTrack& track, const FakeAlbum& album) const;
    // A JPEG of the cover.
    static QByteArray coverJpeg(const FakeAlbum& album, const FakeCover& cover);

private:
    QList<FakeAlbum> m_albums;
    QList<FakePlaylist> m_playlists;
    QList<CollectionItem> m_collection;
    QHash<QString, qsizetype> m_albumIndexByUri;
    QHash<QString, std::pair<qsizetype, qsizetype>> m_trackIndexByUri;
};
