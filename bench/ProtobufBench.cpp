// The schema-less reader against protobuf's own schema-less parse (UnknownFieldSet) on the same
// bytes: an extended-metadata reply for 50 albums and a 1 MB message of the same entities.
//
// "Parse" reads one level, which is what parse() does. "Walk" reads what the album metadata needs
// (entities, names, artists, discs and tracks, cover images), turning texts into QString on both
// sides so that both end with the same values. "Albums" decodes the 50-album reply into album
// records (IDs in base 62, sorted tracks, cover URLs) and counts per album, against protobuf's
// parse and walk of the same bytes.

#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/ProtobufWriting.h"
#include "services/spotify/SpotifyMetadata.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/unknown_field_set.h>

#include <string>

namespace {

using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

// Builds a varint field's key as number << 3, which leaves the low three bits zero, the varint
// wire type. For example, field 5 gives the key 40, and the value follows as a second varint.
void appendVarintField(QByteArray& buffer, qint64 number, quint64 value) {
    appendProtobufVarint(buffer, quint64(number) << 3);
    appendProtobufVarint(buffer, value);
}

// Maps signed to unsigned so that small magnitudes stay short: value >> 63 is all ones for a
// negative value and zero otherwise. So -1 becomes 1, 1 becomes 2 and 2 becomes 4. Every varint
// below goes through this, so a stored track number 3 reads back as 6, and the walks read these
// raw.
quint64 zigzag(qint64 value) {
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

// Gives deterministic bytes spread over 0 to 255, so identifiers are not text and exercise the
// bytes path. For example, seed 1 gives 131 and then 160 for the first two bytes.
QByteArray identifier(int seed, int length) {
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char((seed * 131 + i * 29) & 0xff);
    return bytes;
}

// The name carries a non-ASCII letter, so every string read decodes at least one multibyte UTF-8
// sequence.
QByteArray artist(int seed) {
    QByteArray message;
    appendProtobufBytesField(message, 1, identifier(seed, 16));
    appendProtobufStringField(message, 2, QStringLiteral(u"Art\u00efst number %1").arg(seed));
    return message;
}

// The id is seeded with album * 100 + number, so the 12 tracks of a disc differ. Each fourth track
// repeats field 4 with a second artist, so the walks meet repeated nested messages. Fields 8 and
// 12 are never read, so readers must also skip fields.
QByteArray track(int album, int disc, int number) {
    QByteArray message;
    appendProtobufBytesField(message, 1, identifier(album * 100 + number, 16));
    appendProtobufStringField(message, 2,
                              QStringLiteral("A rather ordinary track title %1").arg(number));
    appendProtobufBytesField(message, 4, artist(album));
    if (number % 4 == 0)
        appendProtobufBytesField(message, 4, artist(album + 1000));
    appendVarintField(message, 5, zigzag(number));
    appendVarintField(message, 6, zigzag(disc));
    appendVarintField(message, 7, zigzag(180000 + number * 7919));
    appendVarintField(message, 8, zigzag(40 + number));
    appendProtobufBytesField(message, 12, identifier(number, 12)); // external id
    return message;
}

// Field 2 holds width / 300, which is 1, 0 and 2 for the three sizes used. Fields 3 and 4 both
// hold the width itself.
QByteArray image(int seed, int width) {
    QByteArray message;
    appendProtobufBytesField(message, 1, identifier(seed, 20));
    appendVarintField(message, 2, zigzag(width / 300));
    appendVarintField(message, 3, zigzag(width));
    appendVarintField(message, 4, zigzag(width));
    return message;
}

// Even seeds get one disc and odd seeds two, each of 12 tracks, so album sizes alternate. The
// nested date for seed 45 holds 2005 and month 10. Field 17 groups three images of widths 300, 64
// and 640.
QByteArray album(int seed) {
    QByteArray message;
    appendProtobufBytesField(message, 1, identifier(seed, 16));
    appendProtobufStringField(message, 2, QStringLiteral("The Album Title Number %1").arg(seed));
    appendProtobufBytesField(message, 3, artist(seed));
    appendVarintField(message, 4, zigzag(1));
    appendProtobufStringField(message, 5, QStringLiteral("Some Record Label Ltd."));
    QByteArray date;
    appendVarintField(date, 1, zigzag(1990 + seed % 30));
    appendVarintField(date, 2, zigzag(1 + seed % 12));
    appendProtobufBytesField(message, 6, date);
    appendVarintField(message, 7, zigzag(seed % 100));
    for (int disc = 1; disc <= 1 + seed % 2; ++disc) {
        QByteArray discMessage;
        appendVarintField(discMessage, 1, zigzag(disc));
        for (int number = 1; number <= 12; ++number)
            appendProtobufBytesField(discMessage, 3, track(seed, disc, number));
        appendProtobufBytesField(message, 11, discMessage);
    }
    appendProtobufStringField(message, 14, QStringLiteral("\u00a9 2020 Some Record Label Ltd."));
    QByteArray covers;
    appendProtobufBytesField(covers, 1, image(seed, 300));
    appendProtobufBytesField(covers, 1, image(seed + 1, 64));
    appendProtobufBytesField(covers, 1, image(seed + 2, 640));
    appendProtobufBytesField(message, 17, covers);
    return message;
}

QByteArray entity(int seed) {
    // The seed is left-padded with '0' to 22 digits, so seed 7 becomes 21 zeros followed by 7.
    const QString uri = QStringLiteral("spotify:album:%1").arg(seed, 22, 10, QLatin1Char('0'));
    QByteArray any;
    // The album sits inside a wrapper with a type string in field 1 and the payload in field 2. So
    // each reader parses entity, wrapper and album in turn to reach the album.
    appendProtobufStringField(any, 1, QStringLiteral("type.googleapis.com/spotify.metadata.Album"));
    appendProtobufBytesField(any, 2, album(seed));
    QByteArray message;
    QByteArray header;
    appendVarintField(header, 1, 200);
    appendProtobufBytesField(message, 1, header);
    appendProtobufStringField(message, 2, uri);
    appendProtobufBytesField(message, 3, any);
    return message;
}

// The entities of one extension kind; stops once the message reaches minimumBytes.
QByteArray entities(int count, qsizetype minimumBytes) {
    QByteArray message;
    // Adds whole entities while either the count is not yet reached or the size is still short.
    // With count 0 and 1 << 20 it stops at the first entity that takes the size past 1,048,576
    // bytes. With a minimum of 0 it adds exactly count entities.
    appendVarintField(message, 1, 9);
    for (int seed = 0; seed < count || message.size() < minimumBytes; ++seed)
        appendProtobufBytesField(message, 3, entity(seed));
    return message;
}

QByteArray reply(int albums) {
    QByteArray message;
    // Puts one entities message in field 2, which the reply walks select through messageFields(2)
    // and forEachMessage(set, 2).
    appendProtobufBytesField(message, 2, entities(albums, 0));
    return message;
}

const QByteArray& reply50() {
    // Built once, on the first call, and that call comes before the timed loop, so building the
    // input is never measured.
    static const QByteArray bytes = reply(50);
    return bytes;
}

const QByteArray& oneMegabyte() {
    // The megabyte input is a bare entities message without the reply's field-2 level, so the
    // Walk1MB benchmarks hand its parse straight to the entity walks.
    static const QByteArray bytes = entities(0, 1 << 20);
    return bytes;
}

// ---- Murrelow's codec

void walkAlbum(const ProtobufMessage& album, benchmark::State& state) {
    // Reads the same fields, in the same order, as protobufWalkAlbum, so both codecs do equal
    // work. DoNotOptimize keeps each result alive so the compiler cannot drop the reads.
    benchmark::DoNotOptimize(album.stringField(2));
    for (const auto& artist : album.messageFields(3))
        benchmark::DoNotOptimize(artist.stringField(2));
    for (const auto& disc : album.messageFields(11)) {
        benchmark::DoNotOptimize(disc.varintField(1));
        for (const auto& track : disc.messageFields(3)) {
            benchmark::DoNotOptimize(track.bytesField(1));
            benchmark::DoNotOptimize(track.stringField(2));
            for (const auto& artist : track.messageFields(4))
                benchmark::DoNotOptimize(artist.stringField(2));
            benchmark::DoNotOptimize(track.varintField(5));
            benchmark::DoNotOptimize(track.varintField(6));
            benchmark::DoNotOptimize(track.varintField(7));
        }
    }
    for (const auto& group : album.messageFields(17)) {
        for (const auto& image : group.messageFields(1)) {
            benchmark::DoNotOptimize(image.bytesField(1));
            benchmark::DoNotOptimize(image.varintField(3));
        }
    }
    (void)state;
}

void walkEntities(const ProtobufMessage& kind, benchmark::State& state) {
    // An entity whose field 3 is absent is skipped, and so is a wrapper without a field 2 payload.
    // The album itself is parsed only when one is found.
    for (const auto& entity : kind.messageFields(3)) {
        benchmark::DoNotOptimize(entity.stringField(2));
        const auto any = entity.bytesField(3);
        if (!any)
            continue;
        const auto payload = ProtobufMessage::parse(*any).bytesField(2);
        if (payload)
            walkAlbum(ProtobufMessage::parse(*payload), state);
    }
}

void murrelowParse(benchmark::State& state, const QByteArray& bytes) {
    // Parses one level only, so nested messages are never decoded here. SetBytesProcessed turns
    // the iteration count into a throughput figure.
    for (auto _ : state)
        benchmark::DoNotOptimize(ProtobufMessage::parse(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void murrelowWalkReply(benchmark::State& state) {
    const QByteArray& bytes = reply50();
    for (auto _ : state) {
        for (const auto& kind : ProtobufMessage::parse(bytes).messageFields(2))
            walkEntities(kind, state);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void murrelowWalkOneMegabyte(benchmark::State& state) {
    const QByteArray& bytes = oneMegabyte();
    for (auto _ : state)
        walkEntities(ProtobufMessage::parse(bytes), state);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// ---- protobuf's UnknownFieldSet

const UnknownField* firstField(const UnknownFieldSet& set, int number) {
    // A linear scan that returns the first match in field order, so each text() or varint() call
    // rescans the whole set. The returned pointer is valid only while the set lives.
    for (int i = 0; i < set.field_count(); ++i) {
        if (set.field(i).number() == number)
            return &set.field(i);
    }
    return nullptr;
}

std::optional<QString> text(const UnknownFieldSet& set, int number) {
    const auto* field = firstField(set, number);
    // Returns nullopt when the field is absent, has another wire type, or is not valid UTF-8. Only
    // then does it build a QString.
    if (!field || field->type() != UnknownField::TYPE_LENGTH_DELIMITED)
        return std::nullopt;
    const std::string& bytes = field->length_delimited();
    if (!QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Returns the stored value without zigzag decoding, like the other side's varintField reads here.
std::optional<quint64> varint(const UnknownFieldSet& set, int number) {
    const auto* field = firstField(set, number);
    if (!field || field->type() != UnknownField::TYPE_VARINT)
        return std::nullopt;
    return field->varint();
}

// Each matching field is parsed into a fresh UnknownFieldSet every time it is visited. A field
// that fails to parse is passed over without notice.
template <typename Visit> void forEachMessage(const UnknownFieldSet& set, int number, Visit visit) {
    for (int i = 0; i < set.field_count(); ++i) {
        const auto& field = set.field(i);
        if (field.number() != number || field.type() != UnknownField::TYPE_LENGTH_DELIMITED)
            continue;
        UnknownFieldSet nested;
        if (nested.ParseFromString(field.length_delimited()))
            visit(nested);
    }
}

void protobufWalkAlbum(const UnknownFieldSet& album) {
    benchmark::DoNotOptimize(text(album, 2));
    forEachMessage(album, 3, [](const auto& artist) { benchmark::DoNotOptimize(text(artist, 2)); });
    forEachMessage(album, 11, [](const auto& disc) {
        benchmark::DoNotOptimize(varint(disc, 1));
        forEachMessage(disc, 3, [](const auto& track) {
            const auto* id = firstField(track, 1);
            // The conditional yields a std::string prvalue, so the id is copied out of the field
            // whenever it is present.
            benchmark::DoNotOptimize(id ? id->length_delimited() : std::string());
            benchmark::DoNotOptimize(text(track, 2));
            forEachMessage(track, 4,
                           [](const auto& artist) { benchmark::DoNotOptimize(text(artist, 2)); });
            benchmark::DoNotOptimize(varint(track, 5));
            benchmark::DoNotOptimize(varint(track, 6));
            benchmark::DoNotOptimize(varint(track, 7));
        });
    });
    forEachMessage(album, 17, [](const auto& group) {
        forEachMessage(group, 1, [](const auto& image) {
            const auto* id = firstField(image, 1);
            benchmark::DoNotOptimize(id ? id->length_delimited() : std::string());
            benchmark::DoNotOptimize(varint(image, 3));
        });
    });
}

// Each entity costs up to three ParseFromString calls: the entity itself, its wrapper and the
// album. Any absent or wrongly typed field returns early.
void protobufWalkEntities(const UnknownFieldSet& kind) {
    forEachMessage(kind, 3, [](const auto& entity) {
        benchmark::DoNotOptimize(text(entity, 2));
        const auto* any = firstField(entity, 3);
        if (!any || any->type() != UnknownField::TYPE_LENGTH_DELIMITED)
            return;
        UnknownFieldSet wrapper;
        if (!wrapper.ParseFromString(any->length_delimited()))
            return;
        const auto* payload = firstField(wrapper, 2);
        if (!payload || payload->type() != UnknownField::TYPE_LENGTH_DELIMITED)
            return;
        UnknownFieldSet album;
        if (album.ParseFromString(payload->length_delimited()))
            protobufWalkAlbum(album);
    });
}

std::string standardString(const QByteArray& bytes) {
    return bytes.toStdString();
}

void protobufParse(benchmark::State& state, const QByteArray& bytes) {
    // Converted once, outside the loop, so the copy into std::string is not timed.
    const std::string data = standardString(bytes);
    for (auto _ : state) {
        // A fresh set each iteration starts every parse from empty, and its destruction falls
        // inside the timed loop.
        UnknownFieldSet set;
        benchmark::DoNotOptimize(set.ParseFromString(data));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void protobufWalkReply(benchmark::State& state) {
    const std::string data = standardString(reply50());
    for (auto _ : state) {
        UnknownFieldSet set;
        // The parse result is ignored here. On failure the set stays empty and the walk visits
        // nothing.
        set.ParseFromString(data);
        forEachMessage(set, 2, [](const auto& kind) { protobufWalkEntities(kind); });
    }
    state.SetBytesProcessed(state.iterations() * qsizetype(data.size()));
}

void protobufWalkOneMegabyte(benchmark::State& state) {
    const std::string data = standardString(oneMegabyte());
    for (auto _ : state) {
        UnknownFieldSet set;
        set.ParseFromString(data);
        protobufWalkEntities(set);
    }
    state.SetBytesProcessed(state.iterations() * qsizetype(data.size()));
}

void murrelowDecodeAlbums(benchmark::State& state) {
    const QByteArray& bytes = reply50();
    const QUrl imageOrigin(QStringLiteral("https://i.scdn.co"));
    for (auto _ : state) {
        // Each entity's payload is parsed and handed to parseAlbum with the image origin. The
        // count of 50 must match the size reply50() builds.
        for (const MetadataEntity& entity : readExtendedMetadataReply(bytes))
            benchmark::DoNotOptimize(
                parseAlbum(ProtobufMessage::parse(entity.payload), entity.uri, imageOrigin));
    }
    state.SetItemsProcessed(state.iterations() * 50);
}

void protobufWalkAlbums(benchmark::State& state) {
    // Reuses the reply walk and only adds the item count, so the items-per-second figure lines up
    // with DecodeAlbums50.
    protobufWalkReply(state);
    state.SetItemsProcessed(state.iterations() * 50);
}

// Each wrapper binds one input to the shared parse functions, and the input's accessor runs before
// the timed loop starts.
void BM_Murrelow_ParseReply50(benchmark::State& state) {
    murrelowParse(state, reply50());
}
void BM_Protobuf_ParseReply50(benchmark::State& state) {
    protobufParse(state, reply50());
}
void BM_Murrelow_Parse1MB(benchmark::State& state) {
    murrelowParse(state, oneMegabyte());
}
void BM_Protobuf_Parse1MB(benchmark::State& state) {
    protobufParse(state, oneMegabyte());
}

} // namespace

BENCHMARK(BM_Murrelow_ParseReply50);
BENCHMARK(BM_Protobuf_ParseReply50);
BENCHMARK(BM_Murrelow_Parse1MB);
BENCHMARK(BM_Protobuf_Parse1MB);
// Name replaces the function's name in the output, so every result shares the BM_ prefix.
BENCHMARK(murrelowWalkReply)->Name("BM_Murrelow_WalkReply50");
BENCHMARK(protobufWalkReply)->Name("BM_Protobuf_WalkReply50");
BENCHMARK(murrelowDecodeAlbums)->Name("BM_Murrelow_DecodeAlbums50");
BENCHMARK(protobufWalkAlbums)->Name("BM_Protobuf_WalkAlbums50");
BENCHMARK(murrelowWalkOneMegabyte)->Name("BM_Murrelow_Walk1MB");
BENCHMARK(protobufWalkOneMegabyte)->Name("BM_Protobuf_Walk1MB");
