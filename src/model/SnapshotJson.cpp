#include "model/SnapshotJson.h"

#include "model/RecordJson.h"
#include "model/UrlDecoder.h"

#include "base/JsonFieldReader.h"

#include <QJsonDocument>
#include <QJsonObject>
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

// The bytes the buffer holds after its data, which the parser may read ahead into. Not
// capacity(): that also counts room in front of the data, left when leading bytes are removed.
qsizetype roomAfterData(const QByteArray& bytes) {
    // data_ptr() has no const overload; this only reads it.
    return const_cast<QByteArray&>(bytes).data_ptr().freeSpaceAtEnd();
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

namespace od = simdjson::ondemand;

// The decode runs in two passes. The first walks the JSON once, checking every type and case
// name and noting where each text lies in the parser's buffer; the second builds the QStrings
// and QUrls, most of the work, on several threads for a large list.

struct RawImage {
    qint64 width;
    std::string_view url;
};

struct RawAlbum {
    std::string_view id, title, artist, groupingKey;
    std::optional<std::string_view> artworkURL, trackID;
    std::optional<MusicServiceKind> service;
    qsizetype firstImage = 0;
    qsizetype imageCount = -1; // no "artworkImages"
};

template <typename E> std::optional<E> caseNamed(std::string_view name) {
    for (const auto& [value, caseName] : EnumCases<E>::all)
        if (name == caseName)
            return value;
    return std::nullopt;
}

bool readText(od::value value, std::string_view& text) {
    return !value.get_string().get(text);
}

template <typename E> bool readCase(od::value value, std::optional<E>& into) {
    std::string_view name;
    if (!readText(value, name))
        return false;
    into = caseNamed<E>(name);
    return into.has_value();
}

// The records' integer rule (jsonInteger): any JSON number with an exact 64-bit integer value.
std::optional<qint64> readInteger(od::value value) {
    od::number number;
    if (value.get_number().get(number))
        return std::nullopt;
    if (number.get_number_type() == od::number_type::signed_integer)
        return qint64(number.get_int64());
    if (number.get_number_type() != od::number_type::floating_point_number)
        return std::nullopt; // beyond the 64-bit range
    return integerOfDouble(number.get_double());
}

// An optional field given as null counts as absent. Fails on a malformed value.
bool readIsNull(od::value value, bool& null) {
    return !value.is_null().get(null);
}

bool readImage(od::value value, std::vector<RawImage>& images) {
    od::object object;
    if (value.get_object().get(object))
        return false;
    std::optional<qint64> width;
    std::optional<std::string_view> url;
    for (auto entry : object) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        if (key == "width") {
            if (!(width = readInteger(field.value())))
                return false;
        } else if (key == "url") {
            std::string_view text;
            if (!readText(field.value(), text))
                return false;
            url = text;
        }
    }
    if (!width || !url)
        return false;
    images.push_back({*width, *url});
    return true;
}

bool readAlbum(od::value value, RawAlbum& album, std::vector<RawImage>& images) {
    od::object object;
    if (value.get_object().get(object))
        return false;
    bool hasID = false, hasTitle = false, hasArtist = false, hasGroupingKey = false;
    for (auto entry : object) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        od::value& fieldValue = field.value();
        bool ok = true;
        if (key == "id") {
            ok = hasID = readText(fieldValue, album.id);
        } else if (key == "title") {
            ok = hasTitle = readText(fieldValue, album.title);
        } else if (key == "artist") {
            ok = hasArtist = readText(fieldValue, album.artist);
        } else if (key == "groupingKey") {
            ok = hasGroupingKey = readText(fieldValue, album.groupingKey);
        } else if (key == "artworkURL" || key == "trackID" || key == "service" ||
                   key == "artworkImages") {
            bool null = false;
            if (!readIsNull(fieldValue, null))
                return false;
            if (null)
                continue;
            std::string_view text;
            if (key == "artworkURL") {
                ok = readText(fieldValue, text);
                album.artworkURL = text;
            } else if (key == "trackID") {
                ok = readText(fieldValue, text);
                album.trackID = text;
            } else if (key == "service") {
                ok = readCase(fieldValue, album.service);
            } else {
                od::array items;
                if (fieldValue.get_array().get(items))
                    return false;
                album.firstImage = qsizetype(images.size());
                for (auto item : items) {
                    od::value image;
                    if (std::move(item).get(image) || !readImage(image, images))
                        return false;
                }
                album.imageCount = qsizetype(images.size()) - album.firstImage;
            }
        }
        if (!ok)
            return false;
    }
    return hasID && hasTitle && hasArtist && hasGroupingKey;
}

QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// Builds albums from their raw texts. A text or URL that an album repeats (its grouping key is
// usually its id, its artworkURL one of its images) is built once and shared.
class AlbumBuilder {
public:
    explicit AlbumBuilder(const std::vector<RawImage>& images) : m_images(images) {}

    bool build(const RawAlbum& raw, Album& album) {
        album.id = text(raw.id);
        album.title = text(raw.title);
        album.artist = text(raw.artist);
        album.groupingKey = raw.groupingKey == raw.id ? album.id : text(raw.groupingKey);
        album.service = raw.service;
        if (raw.trackID)
            album.trackID = text(*raw.trackID);
        m_albumURLs.clear();
        if (raw.imageCount >= 0) {
            QList<ArtworkImage> images;
            images.reserve(raw.imageCount);
            for (qsizetype i = raw.firstImage; i < raw.firstImage + raw.imageCount; ++i) {
                const RawImage& image = m_images[size_t(i)];
                auto url = this->url(image.url);
                if (!url)
                    return false;
                images.append(ArtworkImage{image.width, std::move(*url)});
            }
            album.artworkImages = std::move(images);
        }
        if (raw.artworkURL && !(album.artworkURL = url(*raw.artworkURL)))
            return false;
        return true;
    }

private:
    std::optional<QUrl> url(std::string_view text) {
        for (const auto& [seen, url] : m_albumURLs)
            if (seen == text)
                return url;
        auto url = m_urls.decode(text);
        if (url)
            m_albumURLs.emplace_back(text, *url);
        return url;
    }

    const std::vector<RawImage>& m_images;
    UrlDecoder m_urls;
    std::vector<std::pair<std::string_view, QUrl>> m_albumURLs;
};

// Below this many albums a second thread costs more than it saves.
constexpr qsizetype albumsPerChunk = 512;

std::optional<QList<Album>> buildAlbums(const std::vector<RawAlbum>& raw,
                                        const std::vector<RawImage>& images) {
    QList<Album> albums(qsizetype(raw.size()));
    Album* out = albums.data();
    std::atomic<bool> failed = false;
    const auto buildRange = [&](qsizetype begin, qsizetype end) {
        AlbumBuilder builder(images);
        for (qsizetype i = begin; i < end && !failed.load(std::memory_order_relaxed); ++i)
            if (!builder.build(raw[size_t(i)], out[i]))
                failed = true;
    };
    const qsizetype count = albums.size();
    if (count <= albumsPerChunk) {
        buildRange(0, count);
    } else {
        std::vector<qsizetype> starts;
        for (qsizetype start = 0; start < count; start += albumsPerChunk)
            starts.push_back(start);
        QtConcurrent::blockingMap(starts, [&](qsizetype start) {
            buildRange(start, std::min(start + albumsPerChunk, count));
        });
    }
    if (failed)
        return std::nullopt;
    return albums;
}

} // namespace

std::optional<AlbumMetadataCache::Snapshot> decodeSnapshot(const QByteArray& json) {
    const simdjson::padded_string_view padded(json.constData(), size_t(json.size()),
                                              size_t(json.size() + roomAfterData(json)));
    simdjson::padded_string copy;
    od::parser parser;
    od::document document;
    const bool hasPadding = padded.padding() >= simdjson::SIMDJSON_PADDING;
    if (!hasPadding)
        copy = simdjson::padded_string(json.constData(), size_t(json.size()));
    if (parser.iterate(hasPadding ? padded : simdjson::padded_string_view(copy)).get(document))
        return std::nullopt;
    od::object root;
    if (document.get_object().get(root))
        return std::nullopt;

    AlbumMetadataCache::Snapshot snapshot;
    std::optional<ShowOnOpenSource> source;
    std::optional<double> savedAt;
    std::optional<qint64> version;
    std::vector<RawAlbum> rawAlbums;
    std::vector<RawImage> rawImages;
    bool hasAlbums = false;
    for (auto entry : root) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return std::nullopt;
        od::value& value = field.value();
        if (key == "source") {
            if (!readCase(value, source))
                return std::nullopt;
        } else if (key == "albums") {
            od::array items;
            if (value.get_array().get(items))
                return std::nullopt;
            rawAlbums.clear();
            rawImages.clear();
            for (auto item : items) {
                od::value album;
                if (std::move(item).get(album) ||
                    !readAlbum(album, rawAlbums.emplace_back(), rawImages))
                    return std::nullopt;
            }
            hasAlbums = true;
        } else if (key == "savedAt") {
            double seconds;
            if (value.get_double().get(seconds))
                return std::nullopt;
            savedAt = seconds;
        } else if (key == "version") {
            if (!(version = readInteger(value)))
                return std::nullopt;
        } else if (key == "playlistID" || key == "service") {
            bool null = false;
            if (!readIsNull(value, null))
                return std::nullopt;
            if (null)
                continue;
            if (key == "service") {
                if (!readCase(value, snapshot.service))
                    return std::nullopt;
            } else {
                std::string_view playlistID;
                if (!readText(value, playlistID))
                    return std::nullopt;
                snapshot.playlistID = text(playlistID);
            }
        }
    }
    // Nothing may follow the object.
    if (!document.current_location().error())
        return std::nullopt;
    if (!source || !hasAlbums || !savedAt || !version)
        return std::nullopt;
    const auto date = dateFromReferenceSeconds(*savedAt);
    if (!date)
        return std::nullopt;
    auto albums = buildAlbums(rawAlbums, rawImages);
    if (!albums)
        return std::nullopt;
    snapshot.source = *source;
    snapshot.savedAt = *date;
    snapshot.version = *version;
    snapshot.albums = std::move(*albums);
    return snapshot;
}
