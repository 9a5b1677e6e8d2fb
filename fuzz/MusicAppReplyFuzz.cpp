// Arbitrary text as the replies of the Music app's scripts: every reader takes it without a
// crash or an unbounded result.

#include "FuzzCheck.h"
#include "services/applemusic/AlbumTrackList.h"
#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/NowPlaying.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lines = reply.count(QLatin1Char('\n')) + 1;

    if (parsePlaylists(reply).size() > lines || parseTrackAlbums(reply).size() > lines)
        fuzzFailure("music app reply", "more entries than lines");
    const QList<ListedTrack> listed = parseListedTracks(reply);
    if (listed.size() > lines)
        fuzzFailure("music app reply", "more tracks than lines");
    albumRows(listed, QStringLiteral("Artist"));
    parseSingleListedTrack(reply);

    const QList<TrackRow> rows = parseTrackRows(reply);
    if (rows.size() > lines)
        fuzzFailure("music app reply", "more rows than lines");
    const LibraryBatch batch = buildLibraryBatch(rows);
    if (batch.albums.size() > rows.size())
        fuzzFailure("music app reply", "more albums than rows");

    readReplyInteger(reply);
    readReplySeconds(reply);
    const Album album = libraryAlbum(QStringLiteral("Album|Artist"), QStringLiteral("Album"),
                                     QStringLiteral("Artist"));
    nowPlayingAlbumID(reply, {album});
    playingStateShowsAlbum(reply, album, {QStringLiteral("ABCDEF0123456789")});
    return 0;
}
