// A warm summon, from the toggle to what the user sees, with the albums on show and their covers
// in memory and the panel shown and faded out before, as a user does: the first frame with visible
// content (the centre of the panel, read back from the X server as each frame is presented, at a
// tenth of its full opacity or more) and the first frame at full opacity, once the fade in is
// over; median and worst of 25. Beside it the floor: the same 0.15 s fade of a plain Qt Quick
// window of the same size and format. Runs on a real X display (xcb; Xvfb with llvmpipe will do,
// with or without a window manager).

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
#include "popup/PanelGeometry.h"
#include "popup/PanelWindow.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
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
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double worst() const { return *std::max_element(ms.begin(), ms.end()); }
};

// A tenth of full opacity counts as visible; full opacity allows for rounding.
constexpr int visibleAlpha = 26;
constexpr int fullAlpha = 254;
constexpr int summons = 25;

// Times each show of `window` that `toggle` starts, from the toggle to the first presented frame
// at a tenth of full opacity and to the first at full opacity; `toggle` again hides it.
// `ready`: the first show has what every later one finds.
void timeWarmShows(benchmark::State& state, QQuickWindow& window,
                   const std::function<void()>& toggle, const std::function<bool()>& ready) {
    PresentedPixel pixel;
    Presented presented;
    const QMetaObject::Connection watch = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            const xcb_window_t id = xcb_window_t(window.winId());
            const int alpha = pixel.alpha(id, QPoint(window.width() / 2, window.height() / 2));
            std::lock_guard lock(presented.mutex);
            presented.frames.emplace_back(double(presented.sinceToggle.nsecsElapsed()) / 1e6,
                                          alpha);
        },
        Qt::DirectConnection);
    const auto hide = [&] {
        toggle();
        waitFor([&] { return !window.isVisible(); });
    };
    // The first show, drawn whole (a cold one can take seconds), and its fade out: every show
    // after it is a warm one.
    presented.sinceToggle.start();
    toggle();
    QElapsedTimer warmUp;
    warmUp.start();
    waitFor([&] { return (ready() && presented.firstAt(fullAlpha)) || warmUp.elapsed() > 60000; });
    waitFor([&] { return warmUp.elapsed() > 1000; });
    hide();

    Times visible;
    Times full;
    for (auto _ : state) {
        {
            std::lock_guard lock(presented.mutex);
            presented.frames.clear();
            presented.sinceToggle.start();
        }
        toggle();
        QElapsedTimer limit;
        limit.start();
        waitFor([&] { return presented.firstAt(fullAlpha) || limit.elapsed() > 10000; });
        if (!presented.firstAt(fullAlpha)) {
            state.SkipWithError("the window never reached full opacity");
            break;
        }
        visible.ms.push_back(*presented.firstAt(visibleAlpha));
        full.ms.push_back(*presented.firstAt(fullAlpha));
        state.SetIterationTime(visible.ms.back() / 1000);
        hide();
    }
    QObject::disconnect(watch);
    if (!visible.ms.empty()) {
        state.counters["visible_median_ms"] = visible.median();
        state.counters["visible_worst_ms"] = visible.worst();
        state.counters["full_median_ms"] = full.median();
        state.counters["full_worst_ms"] = full.worst();
    }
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

    timeWarmShows(
        state, *window, [&] { panel.toggle(); }, [&] { return model->albums().size() == 200; });
    model.reset();
}

// The floor: a plain window of the panel's size and format, shown at opacity 0 and faded in with
// the panel's curve, faded out before it hides.
void plainWindowFade(benchmark::State& state, ViewSize viewSize) {
    QQuickWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QSurfaceFormat surface = window.format();
    surface.setAlphaBufferSize(8);
    surface.setSamples(4);
    window.setFormat(surface);
    window.setColor(Qt::transparent);
    const QSize size = PanelGeometry::panelSize(viewSize, WindowMode::window).toSize();
    window.resize(size);
    QQuickItem content(window.contentItem());
    content.setSize(size);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { anchors.fill: parent; radius: 28; "
                      "color: \"#c03030\" }",
                      QUrl());
    auto* plate = qobject_cast<QQuickItem*>(component.create());
    if (!plate)
        qFatal("%s", qPrintable(component.errorString()));
    plate->setParentItem(&content);
    QEasingCurve easeIn(QEasingCurve::BezierSpline);
    easeIn.addCubicBezierSegment({0.42, 0}, {1, 1}, {1, 1});
    QPropertyAnimation fade(&content, "opacity");
    fade.setDuration(int(PopupPanelController::fadeDuration.count()));
    fade.setEasingCurve(easeIn);
    QObject::connect(&fade, &QAbstractAnimation::finished, &window, [&] {
        if (content.opacity() == 0)
            window.hide();
    });
    const auto toggle = [&] {
        fade.stop();
        if (window.isVisible()) {
            fade.setEndValue(0.0);
        } else {
            content.setOpacity(0);
            window.show();
            window.raise();
            window.requestActivate();
            fade.setEndValue(1.0);
        }
        fade.start();
    };
    timeWarmShows(state, window, toggle, [] { return true; });
}

BENCHMARK_CAPTURE(toggleToFirstFrame, small, ViewSize::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(summons);
BENCHMARK_CAPTURE(toggleToFirstFrame, medium, ViewSize::medium)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(summons);
BENCHMARK_CAPTURE(toggleToFirstFrame, big, ViewSize::big)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(summons);
BENCHMARK_CAPTURE(plainWindowFade, small, ViewSize::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(summons);
BENCHMARK_CAPTURE(plainWindowFade, medium, ViewSize::medium)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(summons);
BENCHMARK_CAPTURE(plainWindowFade, big, ViewSize::big)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(summons);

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
