// From the summon toggle to what the user sees, with the albums on show and their covers in
// memory: the first frame with visible content (the centre of the panel, read back from the X
// server as each frame is presented, at a tenth of its full opacity or more) and the first frame
// at full opacity, once the fade in is over. Goal for the first: one 60 Hz frame (16.7 ms). Runs
// on a real X display (xcb; Xvfb with llvmpipe will do).

#include "PopupViews.h"
#include "base/QtScheduler.h"
#include "fakes/FakeMusicService.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/DesktopWorkspace.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/NetworkHttpClient.h"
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
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <mutex>
#include <vector>
#include <xcb/xcb.h>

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

// The opacity of one pixel of a window as the X server holds it, read over a connection of its
// own (the frames are presented on the render thread).
class PresentedPixel {
public:
    PresentedPixel() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~PresentedPixel() { xcb_disconnect(m_connection); }

    int alpha(xcb_window_t window, QPoint at) {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                              qint16(at.x()), qint16(at.y()), 1, 1, ~0u),
                                nullptr);
        if (!reply)
            return 0;
        // A window without alpha shows whatever it draws.
        const int alpha = reply->depth == 32 ? xcb_get_image_data(reply)[3] : 255;
        std::free(reply);
        return alpha;
    }

private:
    xcb_connection_t* m_connection;
};

// What each presented frame of one show looked like: when, and how opaque the panel's centre.
struct Presented {
    std::mutex mutex;
    QElapsedTimer sinceToggle;
    std::vector<std::pair<double, int>> frames;

    // Milliseconds from the toggle to the first frame at least `alpha` opaque, if there is one.
    std::optional<double> firstAt(int alpha) {
        std::lock_guard lock(mutex);
        for (const auto& [ms, seen] : frames)
            if (seen >= alpha)
                return ms;
        return std::nullopt;
    }
};

struct Times {
    std::vector<double> ms;
    double at(int percent) {
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, ms.size() * percent / 100)];
    }
};

// A tenth of full opacity counts as visible; full opacity allows for rounding.
constexpr int visibleAlpha = 26;
constexpr int fullAlpha = 254;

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
    NetworkHttpClient http;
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
                                             sounds, http, scheduler);
    panel.attachViewModel(*model);
    for (int i = 0; i < albums.size(); ++i)
        model->artworkStore()->publish(Cover::encode(plainCover(i)).value(), albums[i].id);
    installPopupViews(engine, *model->artworkStore());
    panel.ensurePanel();

    PresentedPixel pixel;
    Presented presented;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const xcb_window_t id = xcb_window_t(window->winId());
            const int alpha = pixel.alpha(id, QPoint(window->width() / 2, window->height() / 2));
            std::lock_guard lock(presented.mutex);
            presented.frames.emplace_back(double(presented.sinceToggle.nsecsElapsed()) / 1e6,
                                          alpha);
        },
        Qt::DirectConnection);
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

    Times visible;
    Times full;
    for (auto _ : state) {
        {
            std::lock_guard lock(presented.mutex);
            presented.frames.clear();
            presented.sinceToggle.start();
        }
        panel.toggle();
        QElapsedTimer limit;
        limit.start();
        waitFor([&] { return presented.firstAt(fullAlpha) || limit.elapsed() > 2000; });
        if (!presented.firstAt(fullAlpha)) {
            state.SkipWithError("the panel never reached full opacity");
            break;
        }
        visible.ms.push_back(*presented.firstAt(visibleAlpha));
        full.ms.push_back(*presented.firstAt(fullAlpha));
        state.SetIterationTime(visible.ms.back() / 1000);
        hideAtOnce();
    }
    model.reset();
    if (!visible.ms.empty()) {
        state.counters["visible_median_ms"] = visible.at(50);
        state.counters["visible_p99_ms"] = visible.at(99);
        state.counters["full_median_ms"] = full.at(50);
        state.counters["full_p99_ms"] = full.at(99);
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
