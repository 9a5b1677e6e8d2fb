// Arbitrary JSON into the record decoders of the snapshots and the track-list cache. A record
// they accept survives a trip through its JSON form unchanged.

#include "FuzzCheck.h"
#include "model/RecordJson.h"

#include <QJsonDocument>

#include <cstdint>

namespace {

template <typename Record, typename Decode>
void checkRoundTrip(const QJsonValue& json, Decode decode, const char* what) {
    const std::optional<Record> record = decode(json);
    if (!record)
        return;
    const std::optional<Record> again = decode(QJsonValue(toJson(*record)));
    if (!again || *again != *record)
        fuzzFailure("record", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (document.isArray()) {
        const QJsonValue json(document.array());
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
    }
    return 0;
}
