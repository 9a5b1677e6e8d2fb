// The longest time the main thread keeps away from its events while the artwork store warms the
// covers of a 50,000-album list, as after the first summon on a large snapshot: over the Music
// app service as it is here (no Music app: no cover can be had) and over the Spotify service,
// whose covers are named on a local https origin where nothing listens (each fetch fails as a
// network request does, and nothing leaves the machine). A 1 ms timer on the main thread
// measures the gaps over --seconds (3) from the start of the warm-up, half a second after the
// event loop's; prints its figures (not a Google Benchmark). Usage: warm_up_block_bench [--albums
// 50000] [--seconds 3]

#include "base/QtScheduler.h"
#include "fakes/FakeSpotifyDesktop.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "fakes/InMemorySecretStore.h"
#include "fakes/RecordingWorkspace.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/LinuxRunningApps.h"
#include "platform/LinuxScriptHost.h"
#include "platform/NetworkHttpClient.h"
#include "services/applemusic/AppleMusicService.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/SpotifyInternalService.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The longest gap between two ticks of a 1 ms timer on the main thread.
class MainThreadWatch final : public QObject {
public:
    MainThreadWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

QList<Album> albumsOf(MusicServiceKind kind, int count) {
    QList<Album> albums;
    albums.reserve(count);
    for (int i = 0; i < count; ++i) {
        Album album;
        if (kind == MusicServiceKind::appleMusic) {
            album.id = album.groupingKey = QStringLiteral("Album number %1|Some Artist").arg(i);
        } else {
            album.id = album.groupingKey = QStringLiteral("album%1").arg(i);
            album.artworkURL = QUrl(QStringLiteral("https://127.0.0.1:9/image/%1").arg(i));
        }
        album.title = QStringLiteral("Album number %1").arg(i);
        album.artist = QStringLiteral("Some Artist");
        album.service = kind;
        albums.append(album);
    }
    return albums;
}

// Warms the covers of `albums` over `service`, chosen in the settings, and returns the longest
// main-thread block over `seconds`.
qint64 longestBlock(MusicServiceKind kind, MusicService& service, SettingsStore& settings,
                    Scheduler& scheduler, const QList<Album>& albums, int seconds) {
    settings.setMusicServiceKind(kind);
    QTemporaryDir home;
    const AppPaths paths{home.filePath("Pendrel"), home.filePath("config")};
    ArtworkCache cache(paths);
    MusicServiceRegistry services([&settings] { return settings.musicServiceKind(); });
    ArtworkStore store(cache, services, scheduler);
    // Watched from the warm-up's start, once what the event loop's first turns do is done.
    std::unique_ptr<MainThreadWatch> watch;
    QTimer::singleShot(500, &store, [&] {
        watch = std::make_unique<MainThreadWatch>();
        store.warmUp(albums, service);
    });
    QTimer::singleShot(500 + seconds * 1000, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const qint64 longest = watch->longestMs();
    store.clear(); // its last fetches end with nothing to warm after them
    cache.waitForBackgroundStores();
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption albumCount(QStringLiteral("albums"),
                                        QStringLiteral("Albums in the list (50000)."),
                                        QStringLiteral("count"), QStringLiteral("50000"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Seconds watched (3)."),
                                     QStringLiteral("count"), QStringLiteral("3"));
    parser.addOption(albumCount);
    parser.addOption(seconds);
    parser.process(app);
    const int count = parser.value(albumCount).toInt();
    const int watched = parser.value(seconds).toInt();

    QTemporaryDir home;
    QtScheduler scheduler;
    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore settings(defaults, gestureSwitch);
    RecordingWorkspace workspace;

    LinuxScriptHost scripts;
    LinuxRunningApps runningApps;
    QRandomGenerator random(1);
    AppleMusicService musicApp(
        scripts, runningApps, scheduler,
        AppPaths{home.filePath("Pendrel"), home.filePath("config")}, workspace,
        [] { return PlaybackOrder::inOrder; }, random);

    NetworkHttpClient http;
    InMemorySecretStore secrets;
    const SpotifyConfiguration configuration;
    SpotifyInternalAuth auth(http, secrets, defaults, workspace, scheduler, configuration);
    FakeSpotifyDesktop desktop;
    SpotifyInternalService spotify(auth, http, configuration,
                                   SpotifyServiceContext{settings, defaults, scheduler, desktop,
                                                         random, QStringLiteral("bench")});

    // The Music app first: what the Spotify fetches leave behind would fall into its figure.
    const qint64 musicAppBlock =
        longestBlock(MusicServiceKind::appleMusic, musicApp, settings, scheduler,
                     albumsOf(MusicServiceKind::appleMusic, count), watched);
    const qint64 spotifyBlock =
        longestBlock(MusicServiceKind::spotify, spotify, settings, scheduler,
                     albumsOf(MusicServiceKind::spotify, count), watched);
    std::printf("cover warm-up of %d albums, longest main-thread block over %d s: "
                "Spotify %lld ms, Music app %lld ms\n",
                count, watched, static_cast<long long>(spotifyBlock),
                static_cast<long long>(musicAppBlock));
    return 0;
}
