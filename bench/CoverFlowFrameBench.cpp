// Frame time of the cover flow while it scrolls without pause: nine textured 600-pixel covers in
// a window of the panel's size for each view size (default window mode), rendered by the basic
// render loop (on the calling thread, no vsync) so that each frame's whole cost is measured:
// layout, bindings, scene graph and OpenGL (llvmpipe under Xvfb). After each of its frames, a
// frame of the floor: a bare QML scene of nine turned Images with the same covers sliding the
// same way, in a window of the same size; the counters give the flow's times and their ratio to
// the floor's. Run it on the X server: xvfb-run -a build/bench/bench/cover_flow_bench
#include "PopupViews.h"
#include "base/QtScheduler.h"
#include "fakes/FakeMusicService.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/NetworkHttpClient.h"
#include "platform/SoundPlayer.h"
#include "popup/AnimationClock.h"
#include "popup/CoverFlowLayout.h"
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
#include <ctime>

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

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One frame's wall time, and the processor time that all of the program's threads (the
// rasteriser's among them) spent on it: a figure that other load on the machine moves less.
struct Frame {
    double ms = 0;
    double cpuMs = 0;
};

// Renders one frame of `window`. The basic render loop renders when the window's update request
// arrives; it is sent at once, where the platform would send it from a 5 ms timer that a frame
// would spend waiting.
Frame renderFrame(QQuickWindow& window) {
    int swaps = 0;
    const QMetaObject::Connection done =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&swaps] { ++swaps; });
    window.update();
    QElapsedTimer timer;
    const double cpuStart = processCpuMs();
    timer.start();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
    const Frame frame{double(timer.nsecsElapsed()) / 1e6, processCpuMs() - cpuStart};
    QObject::disconnect(done);
    if (swaps != 1)
        qFatal("the update request rendered %d frames", swaps);
    // What the frame left to do (a moving flow asks for its next frame) happens unmeasured.
    QCoreApplication::processEvents();
    return frame;
}

void showAt(QQuickWindow& window, QSize size, QPoint at) {
    window.resize(size);
    window.setPosition(at);
    window.setColor(Qt::black);
    window.show();
    while (!window.isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void settle() {
    const QDeadlineTimer until(600);
    while (!until.hasExpired())
        QCoreApplication::processEvents();
}

constexpr int albumCount = 20;

// One cover flow on screen with twenty albums, all with covers.
struct Scene {
    explicit Scene(ViewSize viewSize) {
        settings.setViewSize(viewSize);
        QList<Album> albums;
        for (int i = 0; i < albumCount; ++i) {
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
                                                 sounds, http, scheduler);
        for (int i = 0; i < albumCount; ++i)
            model->artworkStore()->publish(Cover::encode(texturedCover(i)).value(), albums[i].id);

        installPopupViews(engine, *model->artworkStore());
        QQmlComponent component(&engine, popupViewUrl());
        root.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(model.get())},
                                                   {"settings", QVariant::fromValue(&settings)},
                                                   {"registry", QVariant::fromValue(&registry)},
                                                   {"clock", QVariant::fromValue(&clock)}})));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        showAt(window, PanelGeometry::panelSize(viewSize, settings.windowMode()).toSize(), {0, 0});
        settle();
    }

    QTemporaryDir folder;
    AppPaths paths{folder.filePath("Pendrel"), folder.filePath("config")};
    JsonFileDefaultsStore defaults{paths.defaultsFile()};
    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};
    AlbumMetadataCache snapshots{paths};
    ArtworkCache artworkCache{paths};
    SilentPanel panel;
    FeatureRegistry registry;
    SilentSounds soundPlayer;
    InterfaceSounds sounds{registry, soundPlayer};
    NetworkHttpClient http;
    QtScheduler scheduler;
    AnimationClock clock{scheduler};
    std::unique_ptr<PopupViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

// The floor: nine Images of the same covers at the same source size, turned about their vertical
// axis and sliding across a window of the same size; a row keeps its image as the flow's do, so a
// cover changes only where a card comes in.
constexpr const char* floorScene = R"(
import QtQuick
Item {
    id: scene
    property real position: 0
    property real card: 0
    Repeater {
        model: 9
        Image {
            required property int index
            readonly property int centre: Math.round(scene.position)
            readonly property int at: centre - 4 + (((index - (centre - 4)) % 9) + 9) % 9
            readonly property real d: at - scene.position
            width: scene.card
            height: scene.card
            x: (scene.width - width) / 2 + d * 0.75 * scene.card
            y: (scene.height - height) / 2
            z: 100 - 10 * Math.abs(d)
            source: "image://cover/a" + (((at % 20) + 20) % 20) + "?v=1"
            sourceSize: Qt.size(2 * scene.card, 2 * scene.card)
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
            transform: Rotation {
                origin.x: scene.card / 2
                origin.y: scene.card / 2
                axis { x: 0; y: 1; z: 0 }
                angle: -47 * Math.max(-1, Math.min(1, 1.5 * d))
            }
        }
    }
}
)";

// The floor in a window of its own, over a store with the same covers.
struct Floor {
    explicit Floor(ViewSize viewSize) {
        for (int i = 0; i < albumCount; ++i)
            store.publish(Cover::encode(texturedCover(i)).value(), QStringLiteral("a%1").arg(i));
        settle();
        installPopupViews(engine, store);
        QQmlComponent component(&engine);
        component.setData(floorScene, QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        const QSizeF panel = PanelGeometry::panelSize(viewSize, WindowMode::window);
        const QSizeF margins = coverFlowMargins(WindowMode::window);
        root->setPosition({margins.width(), margins.height()});
        root->setSize(panel - 2 * margins);
        root->setProperty("card", cardSide(viewSize, WindowMode::window, root->height(), false));
        showAt(window, panel.toSize(), {0, 420});
        settle();
    }

    QTemporaryDir folder;
    AppPaths paths{folder.filePath("Pendrel"), folder.filePath("config")};
    ArtworkCache artworkCache{paths};
    MusicServiceRegistry services{[] { return MusicServiceKind::appleMusic; }};
    QtScheduler scheduler;
    ArtworkStore store{artworkCache, services, scheduler};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

struct Times {
    std::vector<double> ms;
    double at(int percent) {
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, ms.size() * percent / 100)];
    }
};

// A tenth of a card per frame: cards slide, turn, blur and swap rows continuously.
constexpr double stepPoints = -6;

// Frame for frame, the flow and then the floor, so that both see the same load.
void scrollingFrames(benchmark::State& state, ViewSize viewSize) {
    Scene scene(viewSize);
    Floor floor(viewSize);
    Times flow;
    Times flowCpu;
    Times bare;
    Times bareCpu;
    scene.model->motion()->scroll({true, ScrollPhase::began, {}, stepPoints, 0});
    for (auto _ : state) {
        scene.model->motion()->scroll({true, ScrollPhase::changed, {}, stepPoints, 0});
        const Frame frame = renderFrame(scene.window);
        state.SetIterationTime(frame.ms / 1000);
        flow.ms.push_back(frame.ms);
        flowCpu.ms.push_back(frame.cpuMs);
        floor.root->setProperty("position", scene.model->position());
        const Frame floorFrame = renderFrame(floor.window);
        bare.ms.push_back(floorFrame.ms);
        bareCpu.ms.push_back(floorFrame.cpuMs);
    }
    scene.model->motion()->scroll({true, ScrollPhase::ended, {}, 0, 0});
    if (flow.ms.empty())
        return;
    state.counters["median_ms"] = flow.at(50);
    state.counters["p99_ms"] = flow.at(99);
    state.counters["floor_median_ms"] = bare.at(50);
    state.counters["floor_p99_ms"] = bare.at(99);
    state.counters["x_floor_median"] = flow.at(50) / bare.at(50);
    state.counters["x_floor_p99"] = flow.at(99) / bare.at(99);
    state.counters["cpu_median_ms"] = flowCpu.at(50);
    state.counters["x_floor_cpu_median"] = flowCpu.at(50) / bareCpu.at(50);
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
