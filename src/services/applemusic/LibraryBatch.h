#pragma once

#include "model/Album.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One library track as the scan scripts report it.
struct TrackRow {
    QString album;
    QString artist;
    QString albumArtist;
    QString persistentID;
    qint64 playedSeconds = 0; // 0: never played, or the date could not be read
    qint64 databaseID = 0;    // 0: none
};

// What one scan batch adds to the scan state.
struct LibraryBatch {
    QList<Album> albums;                       // new keys, in order of first appearance
    QHash<QString, QStringList> trackIDsByKey; // the first three rows' persistent IDs per key
    QHash<QString, qint64> playedByKey;        // latest played time, only for played keys
    QHash<QString, qint64> databaseIDByPersistentID;
};

// Album name, "|", then the album artist or, when that is empty, the artist.
QString libraryAlbumKey(QStringView album, QStringView albumArtist, QStringView artist);

// The album a library key stands for.
Album libraryAlbum(const QString& key, const QString& title, const QString& artist);

// The six-field lines of a scan reply; other lines are skipped.
QList<TrackRow> parseTrackRows(QStringView reply);

LibraryBatch buildLibraryBatch(const QList<TrackRow>& rows);
