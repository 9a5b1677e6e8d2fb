// From the summon toggle to the first frame the panel renders, with the albums on show and their
// covers in memory: what a user waits for after pressing the shortcut. Goal: at most one 60 Hz
// frame (16.7 ms). Runs on a real X display (xcb; Xvfb with llvmpipe will do).

#include "PopupViews.h"
#include "base/QtScheduler.h"
#include "fakes/FakeMusicService.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "model/MusicServiceRegistry.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"
#include "platform/DesktopWorkspace.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/SoundPlayer.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelWindow.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

class Silence final : public SoundPlayer {
public:
    void play(SoundKind, const QByteArray&) override {}
};

QImage plainCover(int seed) {
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 160, 200));
    return image;
}

void waitFor(const std::function<bool()>& condition) {
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void toggleToFirstFrame(benchmark::State& state, ViewSize viewSize) {
    QTemporaryDir home;
    const AppPaths paths{home.filePath("data"), home.filePath("config")};
    JsonFileDefaultsStore defaults(paths.defaultsFile());
    GestureSwitch gestureSwitch;
    SettingsStore settings(defaults, gestureSwitch);
    settings.setViewSize(viewSize);
    MusicServiceRegistry services([&settings] { return settings.musicServiceKind(); });
    services.registerFactory(MusicServiceKind::appleMusic,
                             [] { return std::make_unique<FakeMusicService>(); });
    QList<Album> albums;
    for (int i = 0; i < 200; ++i) {
        const QString id = QStringLiteral("album-%1").arg(i);
        albums.append(Album{id, id, QStringLiteral("Artist"), std::nullopt, id,
                            MusicServiceKind::appleMusic, std::nullopt, std::nullopt});
    }
    static_cast<FakeMusicService&>(services.service(MusicServiceKind::appleMusic))
        .ops.loadAlbums.setResult(AlbumPage{albums, false});
    AlbumMetadataCache snapshots(paths);
    ArtworkCache artworkCache(paths);
    FeatureRegistry features;
    Silence silence;
    InterfaceSounds sounds(features, silence);
    QtScheduler scheduler;
    DesktopWorkspace workspace;
    QQmlEngine engine;
    AnimationClock clock(scheduler);
    std::unique_ptr<PopupViewModel> model;
    PanelWindow* window = nullptr;
    PopupPanelController panel(
        [&](PopupPanelController& owner) {
            auto made = std::make_unique<PanelWindow>(
                owner, workspace, scheduler, engine, [&](QQmlEngine& qml, QQuickItem* parent) {
                    QQmlComponent component(&qml, popupViewUrl());
                    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
                        {{"viewModel", QVariant::fromValue(model.get())},
                         {"settings", QVariant::fromValue(&settings)},
                         {"registry", QVariant::fromValue(&features)},
                         {"clock", QVariant::fromValue(&clock)}}));
                    if (!root)
                        qFatal("%s", qPrintable(component.errorString()));
                    root->setParentItem(parent);
                    return root;
                });
            window = made.get();
            return made;
        },
        settings, features, scheduler);
    model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache, panel,
                                             sounds, scheduler);
    panel.attachViewModel(*model);
    for (int i = 0; i < albums.size(); ++i)
        model->artworkStore()->publish(Cover::encode(plainCover(i)).value(), albums[i].id);
    installPopupViews(engine, *model->artworkStore());
    panel.ensurePanel();

    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    const auto hideAtOnce = [&] {
        panel.hide();
        panel.hide();
        waitFor([&] { return !window->isVisible(); });
    };
    // A first show puts the albums on show; every later one finds them and their covers.
    panel.toggle();
    QElapsedTimer warmUp;
    warmUp.start();
    waitFor([&] { return model->albums().size() == 200 || warmUp.elapsed() > 5000; });
    waitFor([&] { return warmUp.elapsed() > 1000; });
    hideAtOnce();

    std::vector<double> times;
    for (auto _ : state) {
        swapped = false;
        QElapsedTimer timer;
        timer.start();
        panel.toggle();
        waitFor([&] { return swapped; });
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        hideAtOnce();
    }
    model.reset();
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}
BENCHMARK_CAPTURE(toggleToFirstFrame, small, ViewSize::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(toggleToFirstFrame, medium, ViewSize::medium)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(toggleToFirstFrame, big, ViewSize::big)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
