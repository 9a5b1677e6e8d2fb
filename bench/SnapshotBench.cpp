// Reading and decoding a 10,000-album snapshot, as the panel does on the main thread when it
// opens with no albums in memory. Goal: at most 10 ms for either shape.

#include "model/AlbumMetadataCache.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
        state.PauseTiming(); // letting go of the albums is no part of reading them
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(cache.fileURL(kind)).size());
}

} // namespace

BENCHMARK_CAPTURE(loadSnapshot, spotify, MusicServiceKind::spotify)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(loadSnapshot, appleMusic, MusicServiceKind::appleMusic)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
