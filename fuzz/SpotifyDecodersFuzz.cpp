// Arbitrary bytes into the readers of Spotify's replies: extended metadata (with album and track
// payloads), collection pages, rootlists, playlists and Canvas replies. Whatever they accept must
// come out consistent: IDs of 22 base-62 characters, sorted tracks, URIs with their prefixes.

#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/ProtobufWireError.h"
#include "services/spotify/SpotifyCollection.h"
#include "services/spotify/SpotifyMedia.h"
#include "services/spotify/SpotifyMetadata.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the broken rule and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "spotify decoders fuzz: %s\n", what);
    abort();
}

// Fixed origin handed to parseAlbum for building image URLs.
const QUrl imageOrigin(QStringLiteral("https://images.example"));

// Exactly 22 characters, each an ASCII letter or digit. The 0x7f test is needed because
// isLetterOrNumber also accepts letters such as 'é'.
bool isBase62ID(const QString& id) {
    if (id.size() != 22)
        return false;
    for (const QChar c : id)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

// Holds an accepted album to its rules: a title, well-formed track IDs, no more tracks than IDs,
// tracks in (disc, track) order, and artwork given either with its URL or not at all. Input that
// parseAlbum refuses is skipped.
void checkAlbum(const ProtobufMessage& payload, const QString& uri) {
    const std::optional<SpotifyAlbumDetails> details = parseAlbum(payload, uri, imageOrigin);
    if (!details)
        return;
    if (details->album.title.isEmpty())
        fail("an album without a name");
    for (const QString& id : details->trackIDs)
        if (!isBase62ID(id))
            fail("a track ID that is not base 62");
    if (details->tracks.size() > details->trackIDs.size())
        fail("more tracks than track IDs");
    for (qsizetype i = 1; i < details->tracks.size(); ++i) {
        const AlbumTrack& a = details->tracks[i - 1];
        const AlbumTrack& b = details->tracks[i];
        // The pairs compare disc first and then track, so disc 1 track 9 may come before disc 2
        // track 1; equal pairs pass.
        if (std::pair(a.discNumber, a.trackNumber) > std::pair(b.discNumber, b.trackNumber))
            fail("tracks out of order");
        if (b.durationSeconds < 0)
            fail("a negative duration");
    }
    // A missing image list and an empty one are kept apart: an empty list must be given as no list
    // at all.
    if (details->album.artworkImages && details->album.artworkImages->isEmpty())
        fail("an empty image list instead of none");
    if (details->album.artworkURL.has_value() != details->album.artworkImages.has_value())
        fail("artwork URL and images disagree");
}

// The track reader and the album-ID reader are tried on the same payload independently; either may
// accept it while the other refuses.
void checkTrack(const ProtobufMessage& payload, const QString& uri) {
    if (const std::optional<AlbumTrack> track = parseTrack(payload, uri))
        if (track->title.isEmpty() || track->durationSeconds < 0)
            fail("a track without a title or with a negative duration");
    if (const std::optional<QString> album = albumIDOfTrack(payload); album && !isBase62ID(*album))
        fail("an album ID that is not base 62");
}

// If the reply's outer reading throws, nothing more is checked. After that, each entity's payload
// is parsed on its own and tried as both an album and a track whatever its URI says, and a payload
// that does not parse is skipped without stopping the rest.
void metadata(const QByteArray& input) {
    QList<MetadataEntity> entities;
    try {
        entities = readExtendedMetadataReply(input);
    } catch (const ProtobufWireError&) {
        return;
    }
    for (const MetadataEntity& entity : entities) {
        try {
            const ProtobufMessage payload = ProtobufMessage::parse(entity.payload);
            checkAlbum(payload, entity.uri);
            checkTrack(payload, entity.uri);
        } catch (const ProtobufWireError&) {
        }
    }
}

// The same input is read once as an album page and once as a track page, each in its own try, so a
// throw on one reading still lets the other run.
void collection(const QByteArray& input) {
    for (const bool albums : {true, false}) {
        try {
            const QLatin1StringView prefix = albums ? albumURIPrefix : trackURIPrefix;
            const CollectionPage page = readCollectionReply(input, prefix, albums);
            for (const QString& uri : page.uris)
                if (!uri.startsWith(prefix) && !(albums && uri.startsWith(albumURIPrefix)))
                    fail("a collection URI without its prefix");
            QStringList uris;
            QSet<QString> set;
            std::optional<QString> token;
            bool done = false;
            // Merges the page into empty state; after the merge the list and the set must hold the
            // same count, so a URI repeated on the page must be added only once.
            mergeCollectionPage({uris, set, token, done}, page, QString());
            if (uris.size() != set.size())
                fail("a repeated URI after the merge");
        } catch (const ProtobufWireError&) {
        }
    }
}

// Rootlist and playlist readers get separate try blocks, so a throw in one still lets the other
// run.
void playlists(const QByteArray& input) {
    try {
        for (const UserPlaylist& playlist : readRootlist(input))
            if (playlist.name.isEmpty())
                fail("a playlist without a name");
    } catch (const ProtobufWireError&) {
    }
    try {
        for (const QString& uri : readPlaylistTrackURIs(input))
            if (!uri.startsWith(trackURIPrefix))
                fail("a playlist entry that is not a track");
    } catch (const ProtobufWireError&) {
    }
}

// The filter admits only https URLs, and every URL returned must have passed it.
void canvases(const QByteArray& input) {
    const QHash<QString, QUrl> urls =
        readCanvasReply(input, [](const QUrl& url) { return url.scheme() == "https"; });
    for (const QUrl& url : urls)
        if (url.scheme() != "https")
            fail("a Canvas URL that was refused");
}

} // namespace

// Each reader receives the whole input and catches its own errors, so one reader refusing it does
// not stop the others.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    metadata(input);
    collection(input);
    playlists(input);
    canvases(input);
    // The input as one album payload and one track payload too.
    try {
        const ProtobufMessage payload = ProtobufMessage::parse(input);
        // Fixed URIs stand in for the entity's own, because here no metadata reply names the
        // payload.
        checkAlbum(payload, QStringLiteral("spotify:album:x"));
        checkTrack(payload, QStringLiteral("spotify:track:x"));
    } catch (const ProtobufWireError&) {
    }
    return 0;
}
