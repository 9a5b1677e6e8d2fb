// The panel as a user feels it, on a real X display (xcb; Xvfb with llvmpipe will do), over a
// fake music service whose covers must be fetched as at a launch:
// - the first summon after launch and the warm ones after it: from the toggle to the first frame
//   with anything visible and to the first complete frame (the centre cover at full opacity);
// - opening the tracklist, the first time and again: frames presented while the card turns, the
//   longest gap between them, the first frame after the open, and the longest time the main
//   thread was held up meanwhile (a 1 ms timer's longest gap).
// One launch per run: the first summon happens once per process. Prints one line per figure;
// bench/panel-motion-figures.sh takes the median and p99 over several runs.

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
#include "popup/CoverFlowSlotModel.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelWindow.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <xcb/xcb.h>

namespace {

class Silence final : public SoundPlayer {
public:
    void play(SoundKind, const QByteArray&) override {}
};

void waitFor(const std::function<bool()>& condition, qint64 limitMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void pause(qint64 ms) {
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= ms; });
}

// The colour the X server shows at one point of the screen.
class ScreenPixel {
public:
    ScreenPixel() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ScreenPixel() { xcb_disconnect(m_connection); }
    QRgb at(QPoint point) const {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                                              qint16(point.x()), qint16(point.y()), 1, 1, ~0u),
                                nullptr);
        if (!reply)
            return 0;
        const QRgb pixel = *reinterpret_cast<const quint32*>(xcb_get_image_data(reply));
        free(reply);
        return pixel;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

QImage red() {
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(QColor(220, 40, 40));
    return image;
}

struct Panel {
    QTemporaryDir home;
    AppPaths paths{home.filePath("data"), home.filePath("config")};
    JsonFileDefaultsStore defaults{paths.defaultsFile()};
    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};
    AlbumMetadataCache snapshots{paths};
    ArtworkCache artworkCache{paths};
    FeatureRegistry features;
    Silence silence;
    InterfaceSounds sounds{features, silence};
    NetworkHttpClient http;
    QtScheduler scheduler;
    DesktopWorkspace workspace;
    QQmlEngine engine;
    AnimationClock clock{scheduler};
    std::unique_ptr<PopupViewModel> model;
    PanelWindow* window = nullptr;
    std::unique_ptr<PopupPanelController> panel;

    Panel() {
        services.registerFactory(MusicServiceKind::appleMusic,
                                 [] { return std::make_unique<FakeMusicService>(); });
        auto& service =
            static_cast<FakeMusicService&>(services.service(MusicServiceKind::appleMusic));
        QList<Album> albums;
        for (int i = 0; i < 240; ++i) {
            const QString id = QStringLiteral("album-%1").arg(i);
            albums.append(Album{id, id, QStringLiteral("Artist"), std::nullopt, id,
                                MusicServiceKind::appleMusic, std::nullopt, std::nullopt});
        }
        service.ops.loadAlbums.setResult(AlbumPage{albums, false});
        service.ops.loadArtwork.setResult(red());
        QList<AlbumTrack> tracks(12);
        for (int i = 0; i < tracks.size(); ++i) {
            tracks[i].id = QStringLiteral("t%1").arg(i);
            tracks[i].title = QStringLiteral("Track %1").arg(i + 1);
            tracks[i].trackNumber = i + 1;
            tracks[i].durationSeconds = 200;
        }
        service.ops.forceLoadTracks.setResult(tracks);
        service.ops.loadTracks.setResult(tracks);
        AlbumMetadataCache::Snapshot snapshot;
        snapshot.source = ShowOnOpenSource::recentlyPlayed;
        snapshot.albums = albums;
        snapshot.savedAt = QDateTime::currentDateTimeUtc();
        snapshot.service = MusicServiceKind::appleMusic;
        snapshots.save(snapshot);

        panel = std::make_unique<PopupPanelController>(
            [this](PopupPanelController& owner) {
                auto made = std::make_unique<PanelWindow>(
                    owner, workspace, scheduler, engine,
                    [this](QQmlEngine& qml, QQuickItem* parent) {
                        QQmlComponent component(&qml, popupViewUrl());
                        auto* root =
                            qobject_cast<QQuickItem*>(component.createWithInitialProperties(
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
        model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache,
                                                 *panel, sounds, http, scheduler);
        panel->attachViewModel(*model);
        installPopupViews(engine, *model->artworkStore());
    }
    ~Panel() { model.reset(); }

    CoverFlowSlotModel& cards() const {
        return *window->rootView()->findChild<CoverFlowSlotModel*>(QStringLiteral("cards"));
    }
    double centreFlip() const {
        const int row = cards().rowOfSlot(0);
        return row < 0 ? 0 : cards().placement(row).flip;
    }
};

// What the program does a moment after launch, where it does anything.
void prepareAsAtLaunch(auto& panel) {
    if constexpr (requires { panel.prepareFirstShow(); })
        panel.prepareFirstShow();
}

// From the toggle to the first frame showing anything at the centre card and to the first one
// showing it as it stays (the cover at full opacity).
std::pair<double, double> summon(Panel& p, const ScreenPixel& screen) {
    struct Shown {
        qint64 ns;
        QRgb pixel;
    };
    QMutex mutex;
    QList<Shown> frames;
    QElapsedTimer timer;
    std::atomic<bool> placed{false};
    QPoint centre;
    const auto swapped = QObject::connect(
        p.window, &QQuickWindow::frameSwapped, p.window,
        [&] {
            if (!placed)
                return;
            const Shown shown{timer.nsecsElapsed(), screen.at(centre)};
            const QMutexLocker lock(&mutex);
            frames.append(shown);
        },
        Qt::DirectConnection);
    timer.start();
    p.panel->toggle();
    // The centre card's middle: the cards stand 0.025 card + 11 points above the middle.
    const QRect frame = p.panel->surface()->frame().toRect();
    centre = QPoint(frame.center().x(), frame.center().y() - 16);
    placed = true;
    pause(700);
    QObject::disconnect(swapped);
    const QRgb final = screen.at(centre);
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
               std::abs(qBlue(a) - qBlue(b)) <= 6;
    };
    double visible = -1;
    double complete = -1;
    const QMutexLocker lock(&mutex);
    for (const Shown& shown : frames) {
        if (visible < 0 &&
            std::max({qRed(shown.pixel), qGreen(shown.pixel), qBlue(shown.pixel)}) > 8)
            visible = shown.ns / 1e6;
        if (complete < 0 && near(shown.pixel, final))
            complete = shown.ns / 1e6;
    }
    return {visible, complete};
}

void hide(Panel& p) {
    p.panel->hide();
    p.panel->hide();
    waitFor([&] { return !p.window->isVisible(); });
    pause(200);
}

void openTrackList(Panel& p, const char* label) {
    struct Presented {
        qint64 ns;
        double flip;
    };
    QMutex mutex;
    double synced = 0;
    QList<Presented> frames;
    QElapsedTimer timer;
    const auto sync = QObject::connect(
        p.window, &QQuickWindow::afterSynchronizing, p.window,
        [&] {
            const QMutexLocker lock(&mutex);
            synced = p.centreFlip();
        },
        Qt::DirectConnection);
    const auto swap = QObject::connect(
        p.window, &QQuickWindow::frameSwapped, p.window,
        [&] {
            const QMutexLocker lock(&mutex);
            frames.append({timer.nsecsElapsed(), synced});
        },
        Qt::DirectConnection);
    // The main thread's longest hold-up: the longest gap between ticks of a 1 ms timer.
    qint64 lastTick = 0;
    qint64 longestBlock = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = timer.nsecsElapsed();
        longestBlock = std::max(longestBlock, now - lastTick);
        lastTick = now;
    });
    timer.start();
    ticker.start();
    p.model->trackList()->openTrackList();
    waitFor([&] { return p.centreFlip() >= 1 && !p.cards().animating(); }, 10000);
    pause(50);
    ticker.stop();
    QObject::disconnect(sync);
    QObject::disconnect(swap);

    const QMutexLocker lock(&mutex);
    int turning = 0;
    qint64 previous = 0;
    qint64 longestGap = 0;
    qint64 first = -1;
    for (const Presented& frame : frames) {
        if (first < 0)
            first = frame.ns;
        longestGap = std::max(longestGap, frame.ns - previous);
        previous = frame.ns;
        if (frame.flip > 0 && frame.flip < 1)
            ++turning;
        if (frame.flip >= 1)
            break;
    }
    std::printf("%s_turn_frames %d\n%s_longest_frame_ms %.1f\n%s_first_frame_ms %.1f\n"
                "%s_longest_main_thread_block_ms %.1f\n",
                label, turning, label, longestGap / 1e6, label, first / 1e6, label,
                longestBlock / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const ScreenPixel screen;
    Panel p;
    // As at launch: the panel is built hidden; a moment later the program readies the first
    // show; the user summons it after that.
    p.panel->ensurePanel();
    pause(1200);
    prepareAsAtLaunch(*p.panel);
    pause(3500);

    const auto [firstVisible, firstComplete] = summon(p, screen);
    std::printf("first_show_visible_ms %.1f\nfirst_show_complete_ms %.1f\n", firstVisible,
                firstComplete);
    pause(300);
    openTrackList(p, "first_open");
    hide(p);
    for (int i = 0; i < 5; ++i) {
        const auto [visible, complete] = summon(p, screen);
        std::printf("warm_show_visible_ms %.1f\nwarm_show_complete_ms %.1f\n", visible, complete);
        pause(300);
        openTrackList(p, "warm_open");
        hide(p);
    }
    return 0;
}
