/*
 * Converts album cache snapshots to and from compact JSON. Encoding builds a QJsonObject, writes
 * the save time as seconds from a fixed reference date and leaves out absent optional fields.
 * Decoding runs simdjson's on-demand parser directly over the caller's bytes when the buffer has
 * enough spare room after the data, which snapshotBuffer reserves, and over a padded copy
 * otherwise. One walker, decodeWith, checks the top-level fields and hands "albums" to an
 * AlbumListDecoder. The full decode and the summary decode differ only in the decoder's mode and
 * in what their final callback builds.
 */
#include "model/SnapshotJson.h"

#include "model/AlbumListDecoder.h"
#include "model/RecordJson.h"
#include "model/SnapshotValueReads.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <string_view>

namespace {

const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double secondsSinceReferenceDate(const QDateTime& date) {
    // Millisecond precision, so sub-millisecond parts of the date are never written.
    return double(referenceDate.msecsTo(date)) / 1000.0;
}

// The negated comparison also rejects NaN, which fails every comparison. An infinity fails it as
// well.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds) {
    // Beyond a few million years QDateTime has no answer; no real file holds such a date.
    if (!(std::abs(seconds) < 1e14))
        return std::nullopt;
    // Rounds to the nearest millisecond, so 1.0004 seconds becomes 1000 ms and 1.0006 seconds
    // becomes 1001 ms.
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
    // An absent playlistID or service is omitted rather than written as null. The decoder treats
    // null and absent alike.
    if (snapshot.playlistID)
        object.insert("playlistID", *snapshot.playlistID);
    if (snapshot.service)
        object.insert("service", rawValue(*snapshot.service));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// reserve comes before resize, so the spare capacity past `size` is at least the parser's padding.
// Appending to the buffer would use up that room, and the decoder would then fall back to a copy.
QByteArray snapshotBuffer(qsizetype size) {
    QByteArray buffer;
    buffer.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    buffer.resize(size);
    return buffer;
}

namespace {

// The fields of a snapshot but its albums, which the decoder given reads.
struct SnapshotFields {
    // Defaults used only until decodeWith fills the fields it requires.
    ShowOnOpenSource source = ShowOnOpenSource::recentlyPlayed;
    std::optional<QString> playlistID;
    QDateTime savedAt;
    std::optional<MusicServiceKind> service;
    qint64 version = 0;
};

// Walks the snapshot's JSON, the albums through `albums`, and gives `finish` the other fields
// while the parser still holds the texts that `albums` noted.
template <typename Finish>
auto decodeWith(const QByteArray& json, AlbumListDecoder& albums, Finish finish)
    -> decltype(finish(SnapshotFields{})) {
    using namespace snapshotvalue;
    // The view's capacity counts the buffer's free room after the data, so padding() reports
    // whether the parser may read past the end without a copy.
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

    SnapshotFields fields;
    // Required fields are gathered as optionals so that a missing one can be told apart from a
    // default value.
    std::optional<ShowOnOpenSource> source;
    std::optional<double> savedAt;
    std::optional<qint64> version;
    bool hasAlbums = false;
    // Keys other than the six handled below are skipped without error. A repeated scalar key
    // overwrites the earlier value.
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
            if (!albums.read(value))
                return std::nullopt;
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
            // Both optional keys go through the null check first; a null leaves the field absent.
            bool null = false;
            if (!readIsNull(value, null))
                return std::nullopt;
            if (null)
                continue;
            if (key == "service") {
                if (!readCase(value, fields.service))
                    return std::nullopt;
            } else {
                std::string_view playlistID;
                if (!readText(value, playlistID))
                    return std::nullopt;
                fields.playlistID =
                    QString::fromUtf8(playlistID.data(), qsizetype(playlistID.size()));
            }
        }
    }
    // Nothing may follow the object.
    if (!document.current_location().error())
        return std::nullopt;
    // Each required field must have appeared, whatever the key order in the file.
    if (!source || !hasAlbums || !savedAt || !version)
        return std::nullopt;
    const auto date = dateFromReferenceSeconds(*savedAt);
    if (!date)
        return std::nullopt;
    fields.source = *source;
    fields.savedAt = *date;
    fields.version = *version;
    return finish(std::move(fields));
}

} // namespace

std::optional<AlbumMetadataCache::Snapshot> decodeSnapshot(const QByteArray& json) {
    AlbumListDecoder albums;
    return decodeWith(
        json, albums,
        [&albums](SnapshotFields fields) -> std::optional<AlbumMetadataCache::Snapshot> {
            // The album list may still fail here, after the other fields passed, and that fails
            // the whole decode.
            auto albumList = albums.albums();
            if (!albumList)
                return std::nullopt;
            return AlbumMetadataCache::Snapshot{fields.source,         std::move(fields.playlistID),
                                                std::move(*albumList), fields.savedAt,
                                                fields.service,        fields.version};
        });
}

std::optional<AlbumMetadataCache::Summary> decodeSnapshotSummary(const QByteArray& json) {
    // Check mode validates the albums without building them, so the summary fails on the same
    // input as the full decode.
    AlbumListDecoder albums(AlbumListDecoder::Mode::check);
    return decodeWith(
        json, albums,
        [&albums](SnapshotFields fields) -> std::optional<AlbumMetadataCache::Summary> {
            const auto count = albums.checkedCount();
            if (!count)
                return std::nullopt;
            return AlbumMetadataCache::Summary{fields.source, std::move(fields.playlistID),
                                               fields.service, *count};
        });
}
