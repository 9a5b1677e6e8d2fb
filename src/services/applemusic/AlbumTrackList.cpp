/*
 * Turns the Music app's track-script replies into ListedTrack rows, then picks and orders an
 * album's rows. listedTrack maps the eight fields by position. parseListedTracks applies it to
 * each record of a multi-line reply, while parseSingleListedTrack accepts only a reply of exactly
 * eight fields. albumRows then narrows the rows by artist and sorts them by disc and track.
 */
#include "services/applemusic/AlbumTrackList.h"

#include "services/applemusic/AppleScriptText.h"

#include <algorithm>
#include <utility>

namespace {

// Positions must match the script's output: id, track, disc, title, duration, artist, album
// artist, database ID.
ListedTrack listedTrack(const ReplyFields& fields) {
    ListedTrack track;
    track.id = fields[0].toString();
    track.trackNumber = readReplyIntegerOrZero(fields[1]);
    track.discNumber = readReplyIntegerOrZero(fields[2]);
    track.title = fields[3].toString();
    track.durationSeconds = readReplySeconds(fields[4]);
    track.artist = fields[5].toString();
    track.albumArtist = fields[6].toString();
    track.databaseID = readReplyIntegerOrZero(fields[7]);
    return track;
}

// The record size that both parsers require.
constexpr qsizetype listedTrackFields = 8;

} // namespace

AlbumTrack ListedTrack::toAlbumTrack() const {
    AlbumTrack track;
    track.id = id;
    track.title = title;
    track.artist = artist;
    track.durationSeconds = durationSeconds;
    track.trackNumber = trackNumber;
    track.discNumber = discNumber;
    // Zero marks a missing database ID, so the AlbumTrack's field keeps its default instead of
    // holding 0.
    if (databaseID != 0)
        track.databaseID = databaseID;
    return track;
}

QList<ListedTrack> parseListedTracks(QStringView reply) {
    QList<ListedTrack> rows;
    forEachReplyRecord(reply, listedTrackFields,
                       [&rows](const ReplyFields& fields) { rows.append(listedTrack(fields)); });
    return rows;
}

std::optional<ListedTrack> parseSingleListedTrack(QStringView reply) {
    const ReplyFields fields = splitReplyFields(reply);
    // An empty reply is rejected on its own, whatever the split yields for it.
    if (reply.isEmpty() || fields.size() != listedTrackFields)
        return std::nullopt;
    return listedTrack(fields);
}

QList<ListedTrack> albumRows(QList<ListedTrack> rows, const QString& artist) {
    // The script finds tracks by album name alone: keep same-named albums of others out.
    const auto matching = [&rows, &artist](QString ListedTrack::*field) {
        QList<ListedTrack> kept;
        for (const ListedTrack& row : rows)
            if (row.*field == artist)
                kept.append(row);
        return kept;
    };
    QList<ListedTrack> chosen = matching(&ListedTrack::albumArtist);
    if (chosen.isEmpty())
        chosen = matching(&ListedTrack::artist);
    if (chosen.isEmpty())
        chosen = std::move(rows);

    const auto disc = [](const ListedTrack& row) {
        return row.discNumber == 0 ? 1 : row.discNumber;
    };
    // Unnumbered (0) after every number, the largest included.
    const auto number = [](const ListedTrack& row) {
        // Example: track numbers 3, 0, 1 give the keys (false,3), (true,0), (false,1), which sort
        // to 1, 3, 0.
        return std::pair(row.trackNumber == 0, row.trackNumber);
    };
    std::stable_sort(chosen.begin(), chosen.end(), [&](const ListedTrack& a, const ListedTrack& b) {
        if (disc(a) != disc(b))
            return disc(a) < disc(b);
        return number(a) < number(b);
    });
    return chosen;
}
