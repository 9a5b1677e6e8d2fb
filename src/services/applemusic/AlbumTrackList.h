#pragma once

#include "model/AlbumTrack.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// One row of the album-tracks and single-track scripts.
struct ListedTrack {
    QString id; // persistent ID
    qint64 trackNumber = 0;
    qint64 discNumber = 0;
    QString title;
    qint64 durationSeconds = 0;
    QString artist;
    QString albumArtist;
    qint64 databaseID = 0; // 0: none

    [[nodiscard]] AlbumTrack toAlbumTrack() const;
};

// The eight-field lines of an album-tracks reply; other lines are skipped.
QList<ListedTrack> parseListedTracks(QStringView reply);
// A single-track reply: exactly eight fields, no line split.
std::optional<ListedTrack> parseSingleListedTrack(QStringView reply);

// The rows of the album by `artist`: those whose album artist is the artist, else those whose
// artist is, else all of them; ordered by disc (0 counting as 1), then by track number with
// unnumbered tracks last on their disc; ties keep the reply's order.
QList<ListedTrack> albumRows(QList<ListedTrack> rows, const QString& artist);
