// Confirm and play.
#include "popup/PopupViewModel.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelControl.h"
#include "popup/PlayWithRetry.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {
// The press effect shows this long before the panel fades and the service is asked.
constexpr std::chrono::milliseconds confirmPause = 160ms;
} // namespace

void PopupViewModel::confirm() {
    const std::optional<Album> album = currentAlbum();
    if (!album || m_confirming || m_playInFlight)
        return;
    publish(m_confirming, true, &PopupViewModel::confirmingChanged);
    m_playInFlight = true;
    m_sounds.playConfirmSound();
    startDetached(this, [this, album = *album] { return runAlbumPlay(album); });
}

QCoro::Task<> PopupViewModel::runAlbumPlay(Album album) {
    QPointer<PopupViewModel> self(this);
    co_await m_scheduler.sleep(confirmPause);
    if (!self)
        co_return;
    publish(m_confirming, false, &PopupViewModel::confirmingChanged);
    m_panel.fadeOut();

    // Built outside the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<> play =
        playAndRelease(album, [album](MusicService& service) { return service.playAlbum(album); });
    co_await std::move(play);
}

QCoro::Task<> PopupViewModel::playAndRelease(Album album,
                                             std::function<QCoro::Task<>(MusicService&)> play) {
    QPointer<PopupViewModel> self(this);
    // The service is looked up at each call: the registry outlives this task, the view model
    // need not.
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
