/*
 * Matches Music app replies against library albums. One function maps a now-playing reply to an
 * album id through three ever looser matches. The other decides whether a playing-state reply
 * belongs to a given album. Both split the reply into fields and reject any reply without the
 * expected field count.
 */
#include "services/applemusic/NowPlaying.h"

#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/LibraryBatch.h"

std::optional<QString> nowPlayingAlbumID(QStringView reply, const QList<Album>& library) {
    if (reply.isEmpty())
        return std::nullopt;
    const ReplyFields fields = splitReplyFields(reply);
    if (fields.size() != 3)
        return std::nullopt;
    const QStringView album = fields[0];
    const QStringView artist = fields[1];
    const QString albumKey = libraryAlbumKey(album, fields[2], artist);
    const QString artistKey = libraryAlbumKey(album, {}, artist);
    // Gives the id of the first album in library order that the predicate accepts, or none.
    const auto first = [&library](auto matches) -> std::optional<QString> {
        for (const Album& candidate : library)
            if (matches(candidate))
                return candidate.id;
        return std::nullopt;
    };
    if (auto id = first([&](const Album& a) { return a.groupingKey == albumKey; }))
        return id;
    if (auto id = first([&](const Album& a) { return a.groupingKey == artistKey; }))
        return id;
    if (auto id = first([&](const Album& a) { return a.title == album; }))
        return id;
    // With no match, the key built from the reply itself stands in as the id, so the caller still
    // gets one.
    return albumKey;
}

bool playingStateShowsAlbum(QStringView reply, const Album& album, const QStringList& knownIDs) {
    const ReplyFields fields = splitReplyFields(reply);
    if (fields.size() != 4 || fields[0] != u"yes")
        return false;
    // A known persistent ID settles it before the looser title and artist comparison.
    if (knownIDs.contains(fields[1]))
        return true;
    // QString::toLower is the locale-independent Unicode mapping.
    return fields[2].toString().toLower() == album.title.toLower() &&
           fields[3].toString().toLower() == album.artist.toLower();
}
