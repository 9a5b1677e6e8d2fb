#include "model/SnapshotJson.h"

#include "model/RecordJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <simdjson.h>

#include <atomic>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double secondsSinceReferenceDate(const QDateTime& date) {
    return double(referenceDate.msecsTo(date)) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds) {
    // Beyond a few million years QDateTime has no answer; no real file holds such a date.
    if (!(std::abs(seconds) < 1e14))
        return std::nullopt;
    return referenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

} // namespace

QByteArray encodeSnapshot(const AlbumMetadataCache::Snapshot& snapshot) {
    QJsonObject object{
        {"source", rawValue(snapshot.source)},
        {"albums", toJsonArray(snapshot.albums)},
        {"savedAt", secondsSinceReferenceDate(snapshot.savedAt)},
        {"version", snapshot.version},
    };
    if (snapshot.playlistID)
        object.insert("playlistID", *snapshot.playlistID);
    if (snapshot.service)
        object.insert("service", rawValue(*snapshot.service));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray snapshotBuffer(qsizetype size) {
    QByteArray buffer;
    buffer.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    buffer.resize(size);
    return buffer;
}

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

bool isNull(element value) {
    return value.is_null();
}

std::optional<QString> decodeText(element value) {
    std::string_view view;
    if (value.get_string().get(view))
        return std::nullopt;
    return text(view);
}

std::optional<qint64> decodeInteger(element value) {
    int64_t number;
    if (value.get_int64().get(number))
        return std::nullopt;
    return qint64(number);
}

std::optional<QUrl> decodeURL(element value) {
    std::string_view view;
    if (value.get_string().get(view))
        return std::nullopt;
    QUrl url(text(view), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

template <typename E> std::optional<E> decodeCase(element value) {
    std::string_view view;
    if (value.get_string().get(view))
        return std::nullopt;
    return fromRawValue<E>(text(view));
}

std::optional<ArtworkImage> decodeImage(element value) {
    object fields;
    if (value.get_object().get(fields))
        return std::nullopt;
    std::optional<qint64> width;
    std::optional<QUrl> url;
    for (auto field : fields) {
        if (field.key == "width") {
            if (!(width = decodeInteger(field.value)))
                return std::nullopt;
        } else if (field.key == "url") {
            if (!(url = decodeURL(field.value)))
                return std::nullopt;
        }
    }
    if (!width || !url)
        return std::nullopt;
    return ArtworkImage{*width, *url};
}

std::optional<QList<ArtworkImage>> decodeImages(element value) {
    array items;
    if (value.get_array().get(items))
        return std::nullopt;
    QList<ArtworkImage> images;
    images.reserve(qsizetype(items.size()));
    for (element item : items) {
        auto image = decodeImage(item);
        if (!image)
            return std::nullopt;
        images.append(std::move(*image));
    }
    return images;
}

// Decodes into `album`; false on any fault.
bool decodeAlbum(element value, Album& album) {
    object fields;
    if (value.get_object().get(fields))
        return false;
    bool hasID = false, hasTitle = false, hasArtist = false, hasGroupingKey = false;
    for (auto field : fields) {
        const std::string_view key = field.key;
        const auto requiredText = [&](QString& into, bool& seen) {
            auto decoded = decodeText(field.value);
            if (!decoded)
                return false;
            into = std::move(*decoded);
            seen = true;
            return true;
        };
        bool ok = true;
        if (key == "id") {
            ok = requiredText(album.id, hasID);
        } else if (key == "title") {
            ok = requiredText(album.title, hasTitle);
        } else if (key == "artist") {
            ok = requiredText(album.artist, hasArtist);
        } else if (key == "groupingKey") {
            ok = requiredText(album.groupingKey, hasGroupingKey);
        } else if (isNull(field.value)) {
            continue; // an optional field given as null counts as absent
        } else if (key == "artworkURL") {
            ok = bool(album.artworkURL = decodeURL(field.value));
        } else if (key == "service") {
            ok = bool(album.service = decodeCase<MusicServiceKind>(field.value));
        } else if (key == "trackID") {
            ok = bool(album.trackID = decodeText(field.value));
        } else if (key == "artworkImages") {
            ok = bool(album.artworkImages = decodeImages(field.value));
        }
        if (!ok)
            return false;
    }
    return hasID && hasTitle && hasArtist && hasGroupingKey;
}

// Below this many albums a second thread costs more than it saves.
constexpr qsizetype albumsPerChunk = 512;

std::optional<QList<Album>> decodeAlbums(element value) {
    array items;
    if (value.get_array().get(items))
        return std::nullopt;
    std::vector<element> elements;
    elements.reserve(items.size());
    for (element item : items)
        elements.push_back(item);

    QList<Album> albums(qsizetype(elements.size()));
    Album* out = albums.data();
    std::atomic<bool> failed = false;
    const auto decodeRange = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && !failed.load(std::memory_order_relaxed); ++i)
            if (!decodeAlbum(elements[size_t(i)], out[i]))
                failed = true;
    };
    const qsizetype count = albums.size();
    if (count <= albumsPerChunk) {
        decodeRange(0, count);
    } else {
        // Building the QStrings and QUrls is most of the work: share it out.
        std::vector<qsizetype> starts;
        for (qsizetype start = 0; start < count; start += albumsPerChunk)
            starts.push_back(start);
        QtConcurrent::blockingMap(starts, [&](qsizetype start) {
            decodeRange(start, std::min(start + albumsPerChunk, count));
        });
    }
    if (failed)
        return std::nullopt;
    return albums;
}

} // namespace

std::optional<AlbumMetadataCache::Snapshot> decodeSnapshot(const QByteArray& json) {
    simdjson::dom::parser parser;
    element root;
    const bool padded = json.capacity() - json.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    const auto error = padded ? parser.parse(json.constData(), size_t(json.size()), false).get(root)
                              : parser.parse(json.constData(), size_t(json.size()), true).get(root);
    if (error)
        return std::nullopt;
    object fields;
    if (root.get_object().get(fields))
        return std::nullopt;

    AlbumMetadataCache::Snapshot snapshot;
    bool hasSource = false, hasAlbums = false, hasSavedAt = false, hasVersion = false;
    for (auto field : fields) {
        const std::string_view key = field.key;
        if (key == "source") {
            const auto source = decodeCase<ShowOnOpenSource>(field.value);
            if (!source)
                return std::nullopt;
            snapshot.source = *source;
            hasSource = true;
        } else if (key == "albums") {
            auto albums = decodeAlbums(field.value);
            if (!albums)
                return std::nullopt;
            snapshot.albums = std::move(*albums);
            hasAlbums = true;
        } else if (key == "savedAt") {
            double seconds;
            if (field.value.get_double().get(seconds))
                return std::nullopt;
            const auto date = dateFromReferenceSeconds(seconds);
            if (!date)
                return std::nullopt;
            snapshot.savedAt = *date;
            hasSavedAt = true;
        } else if (key == "version") {
            const auto version = decodeInteger(field.value);
            if (!version)
                return std::nullopt;
            snapshot.version = *version;
            hasVersion = true;
        } else if (isNull(field.value)) {
            continue;
        } else if (key == "playlistID") {
            if (!(snapshot.playlistID = decodeText(field.value)))
                return std::nullopt;
        } else if (key == "service") {
            if (!(snapshot.service = decodeCase<MusicServiceKind>(field.value)))
                return std::nullopt;
        }
    }
    if (!hasSource || !hasAlbums || !hasSavedAt || !hasVersion)
        return std::nullopt;
    return snapshot;
}
