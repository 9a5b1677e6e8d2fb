/*
 * Builds a deterministic catalogue of albums, tracks, covers, a collection and two playlists,
 * deriving every ID from hashes of fixed seed strings so each run gives identical IDs. Lookups go
 * through URI-to-index maps filled while albums are built, and the payload methods encode albums
 * and tracks as field-numbered messages through FakeWire's writers, with a solid-colour JPEG for
 * each cover.
 */
#include "fakes/FakeSpotifyCatalogue.h"

#include "fakes/FakeWire.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>

namespace {

// Fixed content for the first albums; albums beyond this list get generated names.
struct AlbumSeed {
    const char* title;
    const char* artist;
    QRgb colour;
    QList<const char*> tracks;
};

const QList<AlbumSeed> namedAlbums = {
    {"Tidal Atlas",
     "Harbour Lights",
     qRgb(0xd0, 0x40, 0x2f),
     {"Breakwater", "Salt on the Glass", "Lantern Bay", "Undertow"}},
    {"Paper Moons",
     "The Fennel Quartet",
     qRgb(0x2f, 0x6f, 0xd0),
     {"Crease", "Origami Sky", "Folded Light"}},
    {"Slow Orbit",
     "Kestrel & Finch",
     qRgb(0x3f, 0xae, 0x4f),
     {"Perigee", "Apogee", "Drift Velocity", "Coast"}},
    {"Glass Meridian", "Ovo Lune", qRgb(0xe0, 0xb0, 0x20), {"Noon Line", "Refraction"}},
    {"Northern Drift",
     "Saltmarsh",
     qRgb(0x90, 0x40, 0xc0),
     {"Ice Road", "Pale Fire", "Aurora Static"}},
    {"Ember Season",
     "Low Tide Choir",
     qRgb(0x20, 0xb0, 0xb0),
     {"Kindling", "Hearth", "Smoke Signals", "Ashes", "Coals"}},
};

// A plain hash of the seed: the same seed always yields the same bytes, 16 for Md5 and 20 for
// Sha1, which is the file-ID length coverByHex accepts.
QByteArray seeded(const QByteArray& seed, QCryptographicHash::Algorithm algorithm) {
    return QCryptographicHash::hash(seed, algorithm);
}

// Field 1 holds the GID and field 2 the name; used for both artist and album references.
QByteArray nameMessage(const QByteArray& gid, const QString& name) {
    QByteArray message;
    writeBytesField(message, 1, gid);
    writeStringField(message, 2, name);
    return message;
}

} // namespace

FakeSpotifyCatalogue::FakeSpotifyCatalogue(int albumCount) {
    for (int a = 0; a < albumCount; ++a) {
        FakeAlbum album;
        album.gid = seeded("album:" + QByteArray::number(a), QCryptographicHash::Md5);
        album.id = base62FromGid(album.gid);
        QStringList titles;
        // With the six seeds, albums 0 to 5 are named and album 6 onward is generated.
        if (a < namedAlbums.size()) {
            const AlbumSeed& seed = namedAlbums[a];
            album.title = QString::fromUtf8(seed.title);
            album.artist = QString::fromUtf8(seed.artist);
            album.colour = QColor(seed.colour);
            for (const char* title : seed.tracks)
                titles.append(QString::fromUtf8(title));
        } else {
            album.title = QStringLiteral("Album %1").arg(a + 1);
            album.artist = QStringLiteral("Artist %1").arg(a % 97 + 1);
            // For a = 6 this gives "Album 7", "Artist 7" and hue (6 * 47) % 360 = 282; artist
            // numbers wrap after 97.
            album.colour = QColor::fromHsv((a * 47) % 360, 200, 210);
            titles = {QStringLiteral("First"), QStringLiteral("Second")};
        }
        for (qsizetype t = 0; t < titles.size(); ++t) {
            FakeTrack track;
            track.gid = seeded("track:" + QByteArray::number(a) + ':' + QByteArray::number(t),
                               QCryptographicHash::Md5);
            track.id = base62FromGid(track.gid);
            track.title = titles[t];
            track.number = int(t) + 1;
            // Durations grow with track and album; album 0 track 1 lasts 150000 + 17000 + 0 =
            // 167000 ms.
            track.durationMs = 150000 + int(t) * 17000 + a * 1000;
            album.tracks.append(track);
        }
        // Three covers per album, one per width, each with its own 20-byte Sha1 file ID.
        for (const int width : {64, 300, 640}) {
            album.covers.append(
                {seeded("cover:" + QByteArray::number(a) + ':' + QByteArray::number(width),
                        QCryptographicHash::Sha1),
                 width});
        }
        // Indexes are inserted before the append, so m_albums.size() is the index this album is
        // about to take.
        m_albumIndexByUri.insert(album.uri(), m_albums.size());
        for (qsizetype t = 0; t < album.tracks.size(); ++t)
            m_trackIndexByUri.insert(album.tracks[t].uri(), {m_albums.size(), t});
        m_albums.append(album);
    }

    // Liked songs: one track from each of the first five albums, the newest first.
    QStringList liked;
    // Album a contributes its track a modulo its track count; album 4 has three tracks, so 4 % 3 =
    // 1 gives "Pale Fire".
    for (qsizetype a = 0; a < std::min<qsizetype>(5, m_albums.size()); ++a)
        liked.append(m_albums[a].tracks[a % m_albums[a].tracks.size()].uri());

    // The collection set mixes albums and tracks; an album saved and removed again stays in it
    // marked as removed.
    const FakeAlbum removed = [] {
        FakeAlbum album;
        album.gid = seeded("album:removed", QCryptographicHash::Md5);
        album.id = base62FromGid(album.gid);
        return album;
    }();
    // Per album the collection gets its album URI, then the liked track with the same index, and
    // after index 1 the removed album entry; with fewer than two albums that entry is absent.
    for (qsizetype a = 0; a < m_albums.size(); ++a) {
        m_collection.append({m_albums[a].uri(), false});
        if (a < liked.size())
            m_collection.append({liked[a], false});
        if (a == 1)
            m_collection.append({removed.uri(), true});
    }

    // Picks that name a missing album are skipped and track indexes wrap, so smaller catalogues
    // still build both playlists, possibly with fewer tracks.
    auto playlist = [this](const char* seed, const QString& name,
                           QList<std::pair<int, int>> picks) {
        FakePlaylist list;
        list.id = base62FromGid(seeded(seed, QCryptographicHash::Md5));
        list.name = name;
        for (const auto& [a, t] : picks) {
            if (a < m_albums.size())
                list.trackUris.append(m_albums[a].tracks[t % m_albums[a].tracks.size()].uri());
        }
        m_playlists.append(list);
    };
    // With the named albums this is Perigee, Lantern Bay and Hearth.
    playlist("playlist:road", QStringLiteral("Road Trip"), {{2, 0}, {0, 2}, {5, 1}});
    playlist("playlist:quiet", QStringLiteral("Quiet Evenings"), {{1, 1}, {4, 0}});
}

// Every built album in build order; the removed album is never in m_albums, so it is never listed.
QStringList FakeSpotifyCatalogue::savedAlbumUris() const {
    QStringList uris;
    for (const FakeAlbum& album : m_albums)
        uris.append(album.uri());
    return uris;
}

QStringList FakeSpotifyCatalogue::likedTrackUris() const {
    QStringList uris;
    // Liked tracks are read from the collection, skipping removed entries and album URIs, so they
    // come in collection order.
    for (const CollectionItem& item : m_collection) {
        if (!item.removed && item.uri.startsWith(QLatin1String("spotify:track:")))
            uris.append(item.uri);
    }
    return uris;
}

const FakeAlbum* FakeSpotifyCatalogue::albumByUri(const QString& uri) const {
    const auto found = m_albumIndexByUri.constFind(uri);
    // Returns a pointer into m_albums, or null when the URI is unknown.
    return found == m_albumIndexByUri.cend() ? nullptr : &m_albums[*found];
}

const FakeAlbum* FakeSpotifyCatalogue::albumOfTrack(const QString& trackUri) const {
    const auto found = m_trackIndexByUri.constFind(trackUri);
    return found == m_trackIndexByUri.cend() ? nullptr : &m_albums[found->first];
}

const FakeTrack* FakeSpotifyCatalogue::trackByUri(const QString& uri) const {
    const auto found = m_trackIndexByUri.constFind(uri);
    return found == m_trackIndexByUri.cend() ? nullptr
                                             : &m_albums[found->first].tracks[found->second];
}

const FakePlaylist* FakeSpotifyCatalogue::playlistById(const QString& id) const {
    // Linear search; returns null when no playlist has this ID.
    for (const FakePlaylist& playlist : m_playlists) {
        if (playlist.id == id)
            return &playlist;
    }
    return nullptr;
}

std::optional<std::pair<const FakeAlbum*, FakeCover>>
FakeSpotifyCatalogue::coverByHex(const QString& hex) const {
    const QByteArray fileId = QByteArray::fromHex(hex.toLatin1());
    // Accepts only exactly 40 lowercase hex digits: uppercase decodes but re-encodes as lowercase
    // and fails the comparison, and stray non-hex characters are caught the same way.
    if (fileId.size() != 20 || fileId.toHex() != hex.toLatin1())
        return std::nullopt;
    for (const FakeAlbum& album : m_albums) {
        for (const FakeCover& cover : album.covers) {
            if (cover.fileId == fileId)
                return std::pair{&album, cover};
        }
    }
    return std::nullopt;
}

QByteArray FakeSpotifyCatalogue::albumPayload(const FakeAlbum& album) const {
    QByteArray message;
    writeBytesField(message, 1, album.gid);
    writeStringField(message, 2, album.title);
    // The artist GID is the Md5 of the artist name, so album and track payloads give the same
    // artist the same GID.
    writeBytesField(
        message, 3,
        nameMessage(seeded(album.artist.toUtf8(), QCryptographicHash::Md5), album.artist));
    QByteArray disc;
    // One disc, numbered 1 in field 1, listing each track GID in a field-3 reference.
    writeSignedField(disc, 1, 1);
    for (const FakeTrack& track : album.tracks) {
        QByteArray reference;
        writeBytesField(reference, 1, track.gid);
        writeBytesField(disc, 3, reference);
    }
    writeBytesField(message, 11, disc);
    QByteArray group;
    for (const FakeCover& cover : album.covers) {
        QByteArray image;
        writeBytesField(image, 1, cover.fileId);
        // Width is written to both fields 3 and 4, since every cover is square.
        writeSignedField(image, 3, cover.width);
        writeSignedField(image, 4, cover.width);
        writeBytesField(group, 1, image);
    }
    writeBytesField(message, 17, group);
    return message;
}

QByteArray FakeSpotifyCatalogue::trackPayload(const FakeTrack& track,
                                              const FakeAlbum& album) const {
    QByteArray message;
    writeBytesField(message, 1, track.gid);
    writeStringField(message, 2, track.title);
    writeBytesField(message, 3, nameMessage(album.gid, album.title));
    writeBytesField(
        message, 4,
        nameMessage(seeded(album.artist.toUtf8(), QCryptographicHash::Md5), album.artist));
    writeSignedField(message, 5, track.number);
    writeSignedField(message, 6, track.disc);
    writeSignedField(message, 7, track.durationMs);
    return message;
}

QByteArray FakeSpotifyCatalogue::coverJpeg(const FakeAlbum& album, const FakeCover& cover) {
    // A square image of the cover's width filled with the album colour, written as JPEG at quality
    // 90 into memory.
    QImage image(cover.width, cover.width, QImage::Format_RGB32);
    image.fill(album.colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}
