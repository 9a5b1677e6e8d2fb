// How long the main thread waits on the Music app service's caches while its track-list cache of
// 5,000 albums is being saved: the longest of back-to-back calls that read the caches.

#include "base/QtScheduler.h"
#include "model/RecordJson.h"
#include "platform/LinuxRunningApps.h"
#include "platform/LinuxScriptHost.h"
#include "services/applemusic/AppleMusicService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

// Writes a track file of 5,000 albums with 12 tracks each into a temporary home, then starts the
// Music app service over it and makes one look-up. Each of five iterations starts a save of every
// list and then, for half a second, times back-to-back cache reads. The longest read across all
// iterations becomes the reported counter.
constexpr int albumCount = 5000;
constexpr int tracksPerAlbum = 12;

// Turns down every URL, reports no frontmost application and ignores activation, so the service
// can be built without a desktop.
class NoWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl&) override { return false; }
    std::optional<ApplicationHandle> frontmostApplication() override { return std::nullopt; }
    void activate(const ApplicationHandle&) override {}
};

QString albumID(int i) {
    return QStringLiteral("Album number %1|Some Artist").arg(i);
}

void writeTrackFile(const QString& path) {
    QJsonObject json;
    for (int i = 0; i < albumCount; ++i) {
        QList<AlbumTrack> tracks;
        for (int t = 1; t <= tracksPerAlbum; ++t)
            tracks.append(AlbumTrack{QString::number(i * 100 + t, 16).rightJustified(16, '0'),
                                     QStringLiteral("Track %1 of album %2").arg(t).arg(i),
                                     QStringLiteral("Some Artist"), 200 + t, t, 1, i * 100 + t});
        // The file is one JSON object keyed by album ID, with each value an array of that album's
        // tracks.
        json.insert(albumID(i), toJsonArray(tracks));
    }
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and puts it in place only at commit.
    QSaveFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    out.commit();
}

void longestStallWhileSaving(benchmark::State& state) {
    int argc = 1;
    char name[] = "track_cache_save_bench";
    char* argv[] = {name, nullptr};
    // The scheduler and service below need an application object, and this one lasts for the run.
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const AppPaths paths{home.filePath("Pendrel"), home.filePath("config")};
    writeTrackFile(QDir(paths.applicationFolder).filePath("tracks.json"));

    LinuxScriptHost scripts;
    LinuxRunningApps runningApps;
    QtScheduler scheduler;
    NoWorkspace workspace;
    AppleMusicService service(
        scripts, runningApps, scheduler, paths, workspace, [] { return PlaybackOrder::inOrder; },
        *QRandomGenerator::global());
    // The first look-up merges the file into memory.
    const auto first = QCoro::waitFor(service.loadTracks(Album{.id = albumID(0)}));
    // A list of exactly 12 tracks shows that the file was read and merged.
    if (first.size() != tracksPerAlbum) {
        state.SkipWithError("the track file did not load");
        return;
    }
    QSet<QString> everyAlbum;
    for (int i = 0; i < albumCount; ++i)
        everyAlbum.insert(albumID(i));

    // This is never reset between iterations, so the counter is the worst call of all five.
    double longest = 0;
    for (auto _ : state) {
        service.pruneTrackCache(everyAlbum); // keeps every list and saves them all
        QElapsedTimer window;
        window.start();
        while (window.elapsed() < 500) {
            QElapsedTimer call;
            call.start();
            benchmark::DoNotOptimize(service.checkLibraryUnchanged());
            // Converts nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
            longest = std::max(longest, double(call.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["longest_stall_ms"] = longest;
}

} // namespace

BENCHMARK(longestStallWhileSaving)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
