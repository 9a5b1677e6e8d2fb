// Arbitrary JSON into the record decoders of the snapshots and the track-list cache. A record
// they accept survives a trip through its JSON form unchanged, and so does a track-list cache
// file through a save and a fresh read.

#include "FuzzCheck.h"
#include "model/RecordJson.h"
#include "services/applemusic/TrackCacheFile.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Record is given explicitly because it cannot be deduced from the decoder. Input that the decoder
// refuses is skipped; an accepted record is turned into JSON and decoded again, and it must come
// back equal.
template <typename Record, typename Decode>
void checkRoundTrip(const QJsonValue& json, Decode decode, const char* what) {
    const std::optional<Record> record = decode(json);
    if (!record)
        return;
    const std::optional<Record> again = decode(QJsonValue(toJson(*record)));
    if (!again || *again != *record)
        fuzzFailure("record", what);
}

void checkTrackCacheFile(const QByteArray& bytes) {
    // Static, so one scratch folder is made on the first call and reused for every input; each
    // input overwrites the same tracks.json.
    static QTemporaryDir folder(fuzzScratchBase() + QStringLiteral("/record-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("tracks.json"));
    // The raw input is the first cache file. If it cannot be written, the input is skipped.
    if (!writeTrackCacheFile(path, bytes))
        return;
    // The first read may normalise the file. Only what it read must then survive a save and a
    // second read; the raw bytes need not come back.
    const TrackLists lists = readTrackCacheFile(path);
    if (!writeTrackCacheFile(path, encodeTrackLists(lists)))
        return;
    if (readTrackCacheFile(path) != lists)
        fuzzFailure("record", "a track-list cache changed on a save and reload");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Arrays go to the list decoders, objects to the single-record decoders and the cache file;
    // any other JSON, or bytes that are not JSON, are ignored.
    if (document.isArray()) {
        const QJsonValue json(document.array());
        // Compares the optionals: the re-encoded list must decode, and it must decode to the same
        // list.
        if (const auto albums = decodeAlbums(json);
            albums && decodeAlbums(toJsonArray(*albums)) != albums)
            fuzzFailure("record", "an album list changed on a round trip");
        if (const auto tracks = decodeAlbumTracks(json);
            tracks && decodeAlbumTracks(toJsonArray(*tracks)) != tracks)
            fuzzFailure("record", "a track list changed on a round trip");
    } else if (document.isObject()) {
        const QJsonValue json(document.object());
        checkRoundTrip<Album>(json, decodeAlbum, "an album changed on a round trip");
        checkRoundTrip<AlbumTrack>(json, decodeAlbumTrack, "a track changed on a round trip");
        checkRoundTrip<ArtworkImage>(json, decodeArtworkImage, "an image changed on a round trip");
        checkRoundTrip<UserPlaylist>(json, decodeUserPlaylist,
                                     "a playlist changed on a round trip");
        checkTrackCacheFile(bytes);
    }
    return 0;
}
