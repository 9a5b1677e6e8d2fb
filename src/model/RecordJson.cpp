/*
 * Converts albums, tracks, artwork images and playlists to and from their stored JSON. Encoding
 * writes each field under its own name and adds optional fields only when present. Decoding reads
 * every field through one JsonFieldReader per record and returns the record only if the reader
 * reports no failure at the end. Lists decode all or nothing. Stored titles, artists and playlist
 * names are cut with cutServerText on the way in, while ids and grouping keys are kept as read.
 */
#include "model/RecordJson.h"

#include "model/UrlDecoder.h"

#include "base/JsonFieldReader.h"
#include "base/ServerText.h"

namespace {

// An array whose elements all decode with `decode`; one failing element fails the whole list.
template <typename T, typename Decode>
std::optional<QList<T>> decodeList(const QJsonValue& json, Decode decode) {
    const std::optional<QJsonArray> array = jsonArray(json);
    // When jsonArray gives nothing, the whole list is absent rather than empty.
    if (!array)
        return std::nullopt;
    QList<T> list;
    list.reserve(array->size());
    for (const QJsonValue& element : *array) {
        auto item = decode(element);
        // The first element that fails ends it: of three albums where the second lacks a title,
        // none come back, not two.
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

std::optional<QList<ArtworkImage>> decodeArtworkImages(const QJsonValue& json) {
    return decodeList<ArtworkImage>(json, decodeArtworkImage);
}

// A stored name is cut as the server's names are: anyone may have written the file.
QString shownName(const QString& stored) {
    return cutServerText(stored, longestServerName);
}

std::optional<UrlText> absoluteURL(const QJsonValue& value) {
    const std::optional<QString> text = jsonString(value);
    // Absent both for a value that is not a string and for text UrlDecoder::parse rejects.
    return text ? UrlDecoder::parse(*text) : std::nullopt;
}

template <typename E> std::optional<E> enumCase(const QJsonValue& value) {
    const std::optional<QString> text = jsonString(value);
    // Matches the stored name exactly through fromRawValue, so a different letter case or an
    // unknown service gives absent.
    return text ? fromRawValue<E>(*text) : std::nullopt;
}

template <typename T> std::optional<T> unlessFailed(const JsonFieldReader& reader, T record) {
    // Every field has been read before this check, even after one failed, so the outcome is
    // decided once, here; the half-filled record is dropped.
    if (!reader.ok())
        return std::nullopt;
    return record;
}

// Each element becomes one object through the toJson overload for T, in list order.
template <typename T> QJsonArray encodeList(const QList<T>& records) {
    QJsonArray array;
    for (const T& record : records)
        array.append(toJson(record));
    return array;
}

} // namespace

QJsonObject toJson(const Album& album) {
    // The four required fields are always written, even when empty, matching the four keys
    // decodeAlbum requires.
    QJsonObject json{
        {QLatin1String("id"), album.id},
        {QLatin1String("title"), album.title},
        {QLatin1String("artist"), album.artist},
        {QLatin1String("groupingKey"), album.groupingKey},
    };
    if (album.artworkURL)
        json.insert(QLatin1String("artworkURL"), album.artworkURL->text());
    if (album.service)
        json.insert(QLatin1String("service"), rawValue(*album.service));
    if (album.trackID)
        json.insert(QLatin1String("trackID"), *album.trackID);
    if (album.artworkImages)
        json.insert(QLatin1String("artworkImages"), encodeList(*album.artworkImages));
    return json;
}

QJsonObject toJson(const AlbumTrack& track) {
    QJsonObject json{
        {QLatin1String("id"), track.id},
        {QLatin1String("title"), track.title},
        {QLatin1String("artist"), track.artist},
        {QLatin1String("durationSeconds"), track.durationSeconds},
        {QLatin1String("trackNumber"), track.trackNumber},
        {QLatin1String("discNumber"), track.discNumber},
    };
    if (track.databaseID)
        json.insert(QLatin1String("databaseID"), *track.databaseID);
    return json;
}

QJsonObject toJson(const ArtworkImage& image) {
    return QJsonObject{
        {QLatin1String("width"), image.width},
        {QLatin1String("url"), image.url.text()},
    };
}

QJsonObject toJson(const UserPlaylist& playlist) {
    return QJsonObject{
        {QLatin1String("id"), playlist.id},
        {QLatin1String("name"), playlist.name},
    };
}

QJsonArray toJsonArray(const QList<Album>& albums) {
    return encodeList(albums);
}

QJsonArray toJsonArray(const QList<AlbumTrack>& tracks) {
    return encodeList(tracks);
}

std::optional<Album> decodeAlbum(const QJsonValue& json) {
    JsonFieldReader reader(json);
    Album album;
    album.id = reader.requiredString(QLatin1String("id"));
    // Cut after reading, so a stored title longer than longestServerName still decodes, shortened.
    album.title = shownName(reader.requiredString(QLatin1String("title")));
    album.artist = shownName(reader.requiredString(QLatin1String("artist")));
    album.artworkURL = reader.optional(QLatin1String("artworkURL"), absoluteURL);
    album.groupingKey = reader.requiredString(QLatin1String("groupingKey"));
    album.service = reader.optional(QLatin1String("service"), enumCase<MusicServiceKind>);
    album.trackID = reader.optionalString(QLatin1String("trackID"));
    album.artworkImages = reader.optional(QLatin1String("artworkImages"), decodeArtworkImages);
    return unlessFailed(reader, std::move(album));
}

std::optional<AlbumTrack> decodeAlbumTrack(const QJsonValue& json) {
    JsonFieldReader reader(json);
    AlbumTrack track;
    track.id = reader.requiredString(QLatin1String("id"));
    track.title = shownName(reader.requiredString(QLatin1String("title")));
    track.artist = shownName(reader.requiredString(QLatin1String("artist")));
    // The three numbers are required; a missing one fails the whole track, not just that field.
    track.durationSeconds = reader.requiredInteger(QLatin1String("durationSeconds"));
    track.trackNumber = reader.requiredInteger(QLatin1String("trackNumber"));
    track.discNumber = reader.requiredInteger(QLatin1String("discNumber"));
    track.databaseID = reader.optionalInteger(QLatin1String("databaseID"));
    return unlessFailed(reader, std::move(track));
}

std::optional<ArtworkImage> decodeArtworkImage(const QJsonValue& json) {
    JsonFieldReader reader(json);
    ArtworkImage image;
    image.width = reader.requiredInteger(QLatin1String("width"));
    // Required and passed through absoluteURL, so an image without a usable link fails the record.
    image.url = reader.required(QLatin1String("url"), absoluteURL);
    return unlessFailed(reader, std::move(image));
}

std::optional<UserPlaylist> decodeUserPlaylist(const QJsonValue& json) {
    JsonFieldReader reader(json);
    UserPlaylist playlist;
    playlist.id = reader.requiredString(QLatin1String("id"));
    playlist.name = shownName(reader.requiredString(QLatin1String("name")));
    return unlessFailed(reader, std::move(playlist));
}

std::optional<QList<Album>> decodeAlbums(const QJsonValue& json) {
    // One bad album makes the whole snapshot absent.
    return decodeList<Album>(json, decodeAlbum);
}

std::optional<QList<AlbumTrack>> decodeAlbumTracks(const QJsonValue& json) {
    return decodeList<AlbumTrack>(json, decodeAlbumTrack);
}
