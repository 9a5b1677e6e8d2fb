/*
 * Turns a library scan reply into rows, then groups them by album key into a batch for
 * LibraryScanState::merge. Per key the batch keeps the album, at most three persistent IDs, the
 * latest played time, and every nonzero database ID.
 */
#include "services/applemusic/LibraryBatch.h"

#include "services/applemusic/AppleScriptText.h"

namespace {
constexpr qsizetype trackIDsPerAlbum = 3;
}

QString libraryAlbumKey(QStringView album, QStringView albumArtist, QStringView artist) {
    // Example: album "X", album artist "", artist "Y" gives "X|Y". Tracks of one album with
    // different album artists become separate keys.
    const QStringView keyArtist = albumArtist.isEmpty() ? artist : albumArtist;
    QString key;
    key.reserve(album.size() + 1 + keyArtist.size());
    key.append(album).append(QLatin1Char('|')).append(keyArtist);
    return key;
}

Album libraryAlbum(const QString& key, const QString& title, const QString& artist) {
    Album album;
    album.id = key;
    album.title = title;
    album.artist = artist;
    album.groupingKey = key;
    album.service = MusicServiceKind::appleMusic;
    return album;
}

QList<TrackRow> parseTrackRows(QStringView reply) {
    QList<TrackRow> rows;
    // The field order is album, artist, album artist, persistent ID, played seconds, database ID.
    // Unreadable numbers become 0.
    forEachReplyRecord(reply, 6, [&rows](const ReplyFields& fields) {
        rows.append(TrackRow{fields[0].toString(), fields[1].toString(), fields[2].toString(),
                             fields[3].toString(), readReplyIntegerOrZero(fields[4]),
                             readReplyIntegerOrZero(fields[5])});
    });
    return rows;
}

LibraryBatch buildLibraryBatch(const QList<TrackRow>& rows) {
    LibraryBatch batch;
    for (const TrackRow& row : rows) {
        const QString key = libraryAlbumKey(row.album, row.albumArtist, row.artist);
        auto ids = batch.trackIDsByKey.find(key);
        if (ids == batch.trackIDsByKey.end()) {
            const QString& artist = row.albumArtist.isEmpty() ? row.artist : row.albumArtist;
            // An album's title and artist come from the first row seen with its key.
            batch.albums.append(libraryAlbum(key, row.album, artist));
            ids = batch.trackIDsByKey.insert(key, {});
        }
        // Rows after the third of a key add no ID. Repeated IDs are not filtered here.
        if (ids->size() < trackIDsPerAlbum)
            ids->append(row.persistentID);
        // A value of 0 marks an unplayed track, so a key whose tracks were never played gets no
        // played entry at all.
        if (row.playedSeconds > 0) {
            qint64& played = batch.playedByKey[key];
            played = std::max(played, row.playedSeconds);
        }
        // A later row with the same persistent ID overwrites the earlier database ID.
        if (row.databaseID != 0)
            batch.databaseIDByPersistentID.insert(row.persistentID, row.databaseID);
    }
    return batch;
}
