// Frame time of the cover flow while it scrolls without pause: nine textured 600-pixel covers in
// a window of the panel's size for each view size (default window mode), rendered by the basic
// render loop (on the calling thread, no vsync) so that each frame's whole cost is measured:
// layout, bindings, scene graph and OpenGL (llvmpipe under Xvfb). Run it on the X server: xvfb-run
// -a build/bench/bench/cover_flow_bench
#include "PopupViews.h"
#include "base/QtScheduler.h"
#include "fakes/FakeMusicService.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/SoundPlayer.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelControl.h"
#include "popup/PanelGeometry.h"
#include "popup/PopupViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

class SilentPanel final : public PanelControl {
public:
    void fadeOut() override {}
    void dismissAfterPlay() override {}
    void applyTrackListFrame(bool) override {}
};

class SilentSounds final : public SoundPlayer {
public:
    void play(SoundKind, const QByteArray&) override {}
};

QImage texturedCover(int seed) {
    QImage image(600, 600, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.fillRect(random.bounded(600), random.bounded(600), 12, 12,
                         QColor::fromRgb(random.generate()));
    }
    return image;
}

// One cover flow on screen with twenty albums, all with covers.
struct Scene {
    explicit Scene(ViewSize viewSize) {
        settings.setViewSize(viewSize);
        QList<Album> albums;
        for (int i = 0; i < 20; ++i) {
            const QString id = QStringLiteral("a%1").arg(i);
            albums << Album{id,           id,          QStringLiteral("artist"),
                            std::nullopt, id,          MusicServiceKind::appleMusic,
                            std::nullopt, std::nullopt};
        }
        AlbumMetadataCache::Snapshot snapshot;
        snapshot.source = ShowOnOpenSource::recentlyPlayed;
        snapshot.albums = albums;
        snapshot.savedAt = QDateTime::currentDateTimeUtc();
        snapshot.service = MusicServiceKind::appleMusic;
        snapshots.save(snapshot);
        services.registerFactory(MusicServiceKind::appleMusic,
                                 [] { return std::make_unique<FakeMusicService>(); });
        model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache, panel,
                                                 sounds, scheduler);
        for (int i = 0; i < 20; ++i)
            model->artworkStore()->publish(Cover::encode(texturedCover(i)).value(), albums[i].id);

        installPopupViews(engine, *model->artworkStore());
        window.resize(PanelGeometry::panelSize(viewSize, settings.windowMode()).toSize());
        window.setColor(Qt::black);
        QQmlComponent component(&engine, popupViewUrl());
        root.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(model.get())},
                                                   {"settings", QVariant::fromValue(&settings)},
                                                   {"registry", QVariant::fromValue(&registry)},
                                                   {"clock", QVariant::fromValue(&clock)}})));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        QObject::connect(&window, &QQuickWindow::frameSwapped, [this] { swapped = true; });
        window.show();
        while (!window.isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }

    // Renders one frame and returns its time in milliseconds.
    double frame() {
        QElapsedTimer timer;
        timer.start();
        swapped = false;
        window.update();
        while (!swapped)
            QCoreApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    }
    void settle() {
        const QDeadlineTimer until(600);
        while (!until.hasExpired())
            QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    AppPaths paths{folder.filePath("Pendrel"), folder.filePath("config")};
    JsonFileDefaultsStore defaults{paths.defaultsFile()};
    SettingsStore settings{defaults};
    MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};
    AlbumMetadataCache snapshots{paths};
    ArtworkCache artworkCache{paths};
    SilentPanel panel;
    FeatureRegistry registry;
    SilentSounds soundPlayer;
    InterfaceSounds sounds{registry, soundPlayer};
    QtScheduler scheduler;
    AnimationClock clock{scheduler};
    std::unique_ptr<PopupViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    bool swapped = false;
};

void scrollingFrames(benchmark::State& state, ViewSize viewSize) {
    Scene scene(viewSize);
    std::vector<double> times;
    scene.model->motion()->scroll({true, ScrollPhase::began, {}, -6, 0});
    for (auto _ : state) {
        // A tenth of a card per frame: cards slide, turn, blur and swap rows continuously.
        scene.model->motion()->scroll({true, ScrollPhase::changed, {}, -6, 0});
        const double ms = scene.frame();
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    scene.model->motion()->scroll({true, ScrollPhase::ended, {}, 0, 0});
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

BENCHMARK_CAPTURE(scrollingFrames, small, ViewSize::small)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollingFrames, medium, ViewSize::medium)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollingFrames, big, ViewSize::big)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QSG_RENDER_LOOP", "basic");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
