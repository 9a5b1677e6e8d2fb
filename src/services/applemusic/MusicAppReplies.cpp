/*
 * Turns the reply text of the playlist and track-list scripts into model values, field by field.
 */
#include "services/applemusic/MusicAppReplies.h"

#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/LibraryBatch.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

QList<UserPlaylist> parsePlaylists(QStringView reply) {
    QList<UserPlaylist> playlists;
    // Playlists named exactly Library or Pendrel are left out.
    forEachReplyRecord(reply, 2, [&playlists](const ReplyFields& fields) {
        if (fields[0] == u"Library" || fields[0] == u"Pendrel")
            return;
        // UserPlaylist is built from field 1, the persistent ID, then field 0, the name.
        playlists.append(UserPlaylist{fields[1].toString(), fields[0].toString()});
    });
    // Locale-aware comparison that ignores case; names such as Rock and rock compare equal.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(playlists.begin(), playlists.end(),
                     [&collator](const UserPlaylist& a, const UserPlaylist& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return playlists;
}

QList<Album> parseTrackAlbums(QStringView reply) {
    QList<Album> albums;
    // Holds views into reply, valid for the whole call; each persistent ID yields at most one
    // album.
    QSet<QStringView> seen;
    forEachReplyRecord(reply, 6, [&albums, &seen](const ReplyFields& fields) {
        const QStringView name = fields[0];
        const QStringView persistentID = fields[4];
        if (name.isEmpty() || persistentID.isEmpty() || seen.contains(persistentID))
            return;
        seen.insert(persistentID);
        Album album;
        album.id = persistentID.toString();
        album.title = name.toString();
        album.artist = fields[1].toString();
        // Fields 2 and 3 are the album and album artist; the track's artist goes in as well.
        album.groupingKey = libraryAlbumKey(fields[2], fields[3], fields[1]);
        // The album's ID is its track's persistent ID, and trackID marks it as a single-track
        // card.
        album.trackID = album.id;
        album.service = MusicServiceKind::appleMusic;
        albums.append(album);
    });
    return albums;
}
