// Reading and decoding a 10,000-album snapshot, as the view model does at start-up and a show does
// with no albums in memory, next to two yardsticks on the same file: a plain simdjson walk that
// reads every value and builds nothing (goal: the Spotify read within 3x of it, on 1 core and on
// 2) and Qt's JSON reader with the record decoders; and the launch warm-up's check of the same
// file. Each read includes reading the file.

#include "model/AlbumMetadataCache.h"
#include "model/RecordJson.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace {

constexpr int albumCount = 10000;

QString base62(quint64 seed, int length) {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString text;
    for (int i = 0; i < length; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        text.append(QLatin1Char(alphabet[(seed >> 33) % 62]));
    }
    return text;
}

// Saved albums as the Spotify service builds them: the widest cover as artworkURL and three
// sizes of images.
Album spotifyAlbum(int i) {
    const QString id = base62(quint64(i), 22);
    const QString file = QString::number(quint64(i) * 2654435761ULL, 16).rightJustified(24, '0');
    const auto image = [&](const char* size) {
        return QUrl(QStringLiteral("https://i.scdn.co/image/ab67616d%1%2").arg(size, file));
    };
    return Album{id,
                 QStringLiteral("Album number %1").arg(i),
                 QStringLiteral("Some Artist, Another"),
                 image("0000b273"),
                 id,
                 MusicServiceKind::spotify,
                 std::nullopt,
                 QList<ArtworkImage>{
                     {640, image("0000b273")}, {300, image("00001e02")}, {64, image("00004851")}}};
}

// Library albums as the Music app service builds them: no artwork URLs.
Album musicAppAlbum(int i) {
    const QString key = QStringLiteral("Album number %1|Some Artist").arg(i);
    return Album{key,
                 QStringLiteral("Album number %1").arg(i),
                 QStringLiteral("Some Artist"),
                 std::nullopt,
                 key,
                 MusicServiceKind::appleMusic,
                 std::nullopt,
                 std::nullopt};
}

// One folder of saved snapshots for the whole run.
AlbumMetadataCache& savedCache() {
    static QTemporaryDir home;
    static AlbumMetadataCache cache(AppPaths{home.filePath("Pendrel"), home.filePath("config")});
    static const bool saved = [] {
        for (const auto kind : {MusicServiceKind::spotify, MusicServiceKind::appleMusic}) {
            AlbumMetadataCache::Snapshot snapshot;
            for (int i = 0; i < albumCount; ++i)
                snapshot.albums.append(kind == MusicServiceKind::spotify ? spotifyAlbum(i)
                                                                         : musicAppAlbum(i));
            snapshot.service = kind;
            snapshot.savedAt = QDateTime::currentDateTimeUtc();
            cache.save(snapshot);
        }
        return true;
    }();
    Q_UNUSED(saved);
    return cache;
}

QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void loadSnapshot(benchmark::State& state, MusicServiceKind kind) {
    AlbumMetadataCache& cache = savedCache();
    const auto check = cache.load(kind);
    if (!check || check->albums.size() != albumCount) {
        state.SkipWithError("the snapshot does not load");
        return;
    }
    for (auto _ : state) {
        auto loaded = cache.load(kind);
        benchmark::DoNotOptimize(loaded);
        // Letting go of the albums is no part of reading them: the queue lets go of its share
        // first, so that they go here, untimed.
        state.PauseTiming();
        cache.afterQueuedWork([] {}).waitForFinished();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(cache.fileURL(kind)).size());
}

void summarizeSnapshot(benchmark::State& state, MusicServiceKind kind) {
    AlbumMetadataCache& cache = savedCache();
    const auto check = cache.loadSummary(kind).result();
    if (!check || check->albumCount != albumCount) {
        state.SkipWithError("the snapshot does not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.loadSummary(kind).result());
}

// Visits every value: strings unescaped, numbers parsed; nothing kept.
size_t walk(simdjson::ondemand::value value) {
    using namespace simdjson::ondemand;
    size_t seen = 0;
    switch (value.type()) {
    case json_type::object:
        for (auto field : value.get_object())
            seen += field.unescaped_key().value().size() + walk(field.value());
        return seen;
    case json_type::array:
        for (auto item : value.get_array())
            seen += walk(item.value());
        return seen;
    case json_type::string:
        return value.get_string().value().size();
    case json_type::number:
        return size_t(value.get_double().value() != 0);
    case json_type::boolean:
        return size_t(value.get_bool().value());
    case json_type::null:
        return 0;
    }
    return seen;
}

void walkSnapshot(benchmark::State& state, MusicServiceKind kind) {
    const QString path = savedCache().fileURL(kind);
    savedCache().afterQueuedWork([] {}).waitForFinished(); // the saves are written
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        const simdjson::padded_string contents =
            simdjson::padded_string::load(path.toStdString()).value();
        simdjson::ondemand::document document = parser.iterate(contents);
        simdjson::ondemand::value root = document.get_value();
        benchmark::DoNotOptimize(walk(root));
    }
}

void qtJsonSnapshot(benchmark::State& state, MusicServiceKind kind) {
    const QString path = savedCache().fileURL(kind);
    savedCache().afterQueuedWork([] {}).waitForFinished();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(fileContents(path));
        auto albums = decodeAlbums(document.object().value(QLatin1String("albums")));
        if (!albums || albums->size() != albumCount) {
            state.SkipWithError("the albums do not decode");
            return;
        }
        state.PauseTiming();
        albums.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(loadSnapshot, spotify, MusicServiceKind::spotify)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(walkSnapshot, spotify, MusicServiceKind::spotify)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(qtJsonSnapshot, spotify, MusicServiceKind::spotify)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(summarizeSnapshot, spotify, MusicServiceKind::spotify)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(loadSnapshot, appleMusic, MusicServiceKind::appleMusic)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(walkSnapshot, appleMusic, MusicServiceKind::appleMusic)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
