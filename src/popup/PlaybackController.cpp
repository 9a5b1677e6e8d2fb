#include "popup/PlaybackController.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "popup/AlbumsOnShow.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelControl.h"
#include "popup/PlayWithRetry.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {
// The press effect shows this long before the panel fades and the service is asked.
constexpr std::chrono::milliseconds confirmPause = 160ms;
} // namespace

PlaybackController::PlaybackController(AlbumsOnShow& albums, MusicServiceRegistry& services,
                                       PanelControl& panel, InterfaceSounds& sounds,
                                       Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_albums(albums), m_services(services), m_panel(panel), m_sounds(sounds),
      m_scheduler(scheduler) {}

void PlaybackController::setConfirming(bool confirming) {
    if (m_confirming == confirming)
        return;
    m_confirming = confirming;
    Q_EMIT confirmingChanged();
}

void PlaybackController::confirm() {
    const std::optional<Album> album = m_albums.currentAlbum();
    if (!album || m_confirming || m_playInFlight)
        return;
    setConfirming(true);
    m_playInFlight = true;
    m_sounds.playConfirmSound();
    startDetached(this, QStringLiteral("Album play"),
                  [this, album = *album] { return runAlbumPlay(album); });
}

QCoro::Task<> PlaybackController::runAlbumPlay(Album album) {
    QPointer<PlaybackController> self(this);
    co_await m_scheduler.sleep(confirmPause);
    if (!self)
        co_return;
    setConfirming(false);
    m_panel.fadeOut();

    // Built outside the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<> play =
        playAndRelease(album, [album](MusicService& service) { return service.playAlbum(album); });
    co_await std::move(play);
}

void PlaybackController::playTrack(const Album& album, const AlbumTrack& track) {
    m_playInFlight = true;
    m_panel.dismissAfterPlay();
    startDetached(this, QStringLiteral("Track play"), [this, album, track] {
        return playAndRelease(album, [album, track](MusicService& service) {
            return service.playTrack(album, track);
        });
    });
}

QCoro::Task<> PlaybackController::playAndRelease(Album album,
                                                 std::function<QCoro::Task<>(MusicService&)> play) {
    QPointer<PlaybackController> self(this);
    // The service is looked up at each call: the registry outlives this task, this object need
    // not.
    MusicServiceRegistry& services = m_services;
    // Built outside the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<> attempts = playWithRetry(
        m_scheduler, [&services, play] { return play(services.current()); },
        [&services, album] { return services.current().checkAlbumPlaying(album); });
    try {
        co_await std::move(attempts);
    } catch (...) {
        // Nothing to tell: the panel is gone. The guard below must still be released.
    }
    if (self)
        m_playInFlight = false;
}
