#include "model/RecordJson.h"

#include "model/UrlDecoder.h"

namespace {

// An array whose elements all decode with `decode`; one failing element fails the whole list.
template <typename T, typename Decode>
std::optional<QList<T>> decodeList(const QJsonValue& json, Decode decode) {
    if (!json.isArray())
        return std::nullopt;
    const QJsonArray array = json.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto item = decode(element);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

// Reads the fields of one JSON object. The first failure sticks: later reads return defaults and
// the caller checks ok() once at the end, which keeps each record's decoder a flat list of fields.
class FieldReader {
public:
    explicit FieldReader(const QJsonValue& json)
        : m_object(json.toObject()), m_ok(json.isObject()) {}

    bool ok() const { return m_ok; }

    QString requiredString(QLatin1String key) {
        const QJsonValue value = m_object.value(key);
        if (!value.isString())
            return fail<QString>();
        return value.toString();
    }

    std::optional<QString> optionalString(QLatin1String key) {
        const QJsonValue value = m_object.value(key);
        if (isAbsent(value))
            return std::nullopt;
        if (!value.isString())
            return fail<std::optional<QString>>();
        return value.toString();
    }

    qint64 requiredInteger(QLatin1String key) {
        const auto value = integer(m_object.value(key));
        return value ? *value : fail<qint64>();
    }

    std::optional<qint64> optionalInteger(QLatin1String key) {
        const QJsonValue value = m_object.value(key);
        if (isAbsent(value))
            return std::nullopt;
        const auto number = integer(value);
        return number ? number : fail<std::optional<qint64>>();
    }

    QUrl requiredURL(QLatin1String key) {
        const auto url = absoluteURL(m_object.value(key));
        return url ? *url : fail<QUrl>();
    }

    std::optional<QUrl> optionalURL(QLatin1String key) {
        const QJsonValue value = m_object.value(key);
        if (isAbsent(value))
            return std::nullopt;
        const auto url = absoluteURL(value);
        return url ? url : fail<std::optional<QUrl>>();
    }

    template <typename E> std::optional<E> optionalEnum(QLatin1String key) {
        const QJsonValue value = m_object.value(key);
        if (isAbsent(value))
            return std::nullopt;
        const auto parsed = value.isString() ? fromRawValue<E>(value.toString()) : std::nullopt;
        return parsed ? parsed : fail<std::optional<E>>();
    }

    // An optional array whose elements all decode with `decode`.
    template <typename T, typename Decode>
    std::optional<QList<T>> optionalList(QLatin1String key, Decode decode) {
        const QJsonValue value = m_object.value(key);
        if (isAbsent(value))
            return std::nullopt;
        auto list = decodeList<T>(value, decode);
        return list ? list : fail<std::optional<QList<T>>>();
    }

private:
    static bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

    // Integers are kept exactly up to 64 bits. A number with a fraction, or one outside the
    // 64-bit range, is no integer.
    static std::optional<qint64> integer(const QJsonValue& value) {
        if (!value.isDouble())
            return std::nullopt;
        const qint64 number = value.toInteger();
        if (static_cast<double>(number) != value.toDouble())
            return std::nullopt;
        return number;
    }

    static std::optional<QUrl> absoluteURL(const QJsonValue& value) {
        return value.isString() ? UrlDecoder::parse(value.toString()) : std::nullopt;
    }

    template <typename T> T fail() {
        m_ok = false;
        return T{};
    }

    QJsonObject m_object;
    bool m_ok;
};

template <typename T> std::optional<T> unlessFailed(const FieldReader& reader, T record) {
    if (!reader.ok())
        return std::nullopt;
    return record;
}

QString urlText(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

template <typename T> QJsonArray jsonArray(const QList<T>& records) {
    QJsonArray array;
    for (const T& record : records)
        array.append(toJson(record));
    return array;
}

} // namespace

QJsonObject toJson(const Album& album) {
    QJsonObject json{
        {QLatin1String("id"), album.id},
        {QLatin1String("title"), album.title},
        {QLatin1String("artist"), album.artist},
        {QLatin1String("groupingKey"), album.groupingKey},
    };
    if (album.artworkURL)
        json.insert(QLatin1String("artworkURL"), urlText(*album.artworkURL));
    if (album.service)
        json.insert(QLatin1String("service"), rawValue(*album.service));
    if (album.trackID)
        json.insert(QLatin1String("trackID"), *album.trackID);
    if (album.artworkImages)
        json.insert(QLatin1String("artworkImages"), jsonArray(*album.artworkImages));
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
        {QLatin1String("url"), urlText(image.url)},
    };
}

QJsonObject toJson(const UserPlaylist& playlist) {
    return QJsonObject{
        {QLatin1String("id"), playlist.id},
        {QLatin1String("name"), playlist.name},
    };
}

QJsonArray toJsonArray(const QList<Album>& albums) {
    return jsonArray(albums);
}

QJsonArray toJsonArray(const QList<AlbumTrack>& tracks) {
    return jsonArray(tracks);
}

std::optional<Album> decodeAlbum(const QJsonValue& json) {
    FieldReader reader(json);
    Album album;
    album.id = reader.requiredString(QLatin1String("id"));
    album.title = reader.requiredString(QLatin1String("title"));
    album.artist = reader.requiredString(QLatin1String("artist"));
    album.artworkURL = reader.optionalURL(QLatin1String("artworkURL"));
    album.groupingKey = reader.requiredString(QLatin1String("groupingKey"));
    album.service = reader.optionalEnum<MusicServiceKind>(QLatin1String("service"));
    album.trackID = reader.optionalString(QLatin1String("trackID"));
    album.artworkImages =
        reader.optionalList<ArtworkImage>(QLatin1String("artworkImages"), decodeArtworkImage);
    return unlessFailed(reader, std::move(album));
}

std::optional<AlbumTrack> decodeAlbumTrack(const QJsonValue& json) {
    FieldReader reader(json);
    AlbumTrack track;
    track.id = reader.requiredString(QLatin1String("id"));
    track.title = reader.requiredString(QLatin1String("title"));
    track.artist = reader.requiredString(QLatin1String("artist"));
    track.durationSeconds = reader.requiredInteger(QLatin1String("durationSeconds"));
    track.trackNumber = reader.requiredInteger(QLatin1String("trackNumber"));
    track.discNumber = reader.requiredInteger(QLatin1String("discNumber"));
    track.databaseID = reader.optionalInteger(QLatin1String("databaseID"));
    return unlessFailed(reader, std::move(track));
}

std::optional<ArtworkImage> decodeArtworkImage(const QJsonValue& json) {
    FieldReader reader(json);
    ArtworkImage image;
    image.width = reader.requiredInteger(QLatin1String("width"));
    image.url = reader.requiredURL(QLatin1String("url"));
    return unlessFailed(reader, std::move(image));
}

std::optional<UserPlaylist> decodeUserPlaylist(const QJsonValue& json) {
    FieldReader reader(json);
    UserPlaylist playlist;
    playlist.id = reader.requiredString(QLatin1String("id"));
    playlist.name = reader.requiredString(QLatin1String("name"));
    return unlessFailed(reader, std::move(playlist));
}

std::optional<QList<Album>> decodeAlbums(const QJsonValue& json) {
    return decodeList<Album>(json, decodeAlbum);
}

std::optional<QList<AlbumTrack>> decodeAlbumTracks(const QJsonValue& json) {
    return decodeList<AlbumTrack>(json, decodeAlbumTrack);
}
