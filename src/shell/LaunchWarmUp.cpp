#include "shell/LaunchWarmUp.h"

#include "base/Scheduler.h"
#include "model/AlbumMetadataCache.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

LaunchWarmUp::LaunchWarmUp(MusicServiceRegistry& services, SettingsStore& settings,
                           AlbumMetadataCache& snapshots, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_services(services), m_settings(settings), m_snapshots(snapshots),
      m_scheduler(scheduler) {}

QCoro::Task<> LaunchWarmUp::run() {
    QPointer<LaunchWarmUp> self(this);
    // Whether one exists is all that counts here: its albums are neither built nor waited for.
    QFuture<std::optional<AlbumMetadataCache::Summary>> reading =
        m_snapshots.loadSummary(m_settings.musicServiceKind());
    const auto stored = co_await reading;
    if (!self)
        co_return;
    if (stored && stored->matchesSettings(m_settings) && stored->albumCount > 0)
        co_return;
    try {
        co_await m_services.current().ensureAuthorized();
    } catch (...) {
        co_return; // no login, no app: the next show loads for itself
    }
    if (!self)
        co_return;
    const MusicServiceKind kind = m_settings.musicServiceKind();
    const ShowOnOpenSource source = m_settings.showOnOpen();
    const QString playlistID = m_settings.dedicatedPlaylistID();
    AlbumPage page;
    try {
        page = co_await m_services.current().loadAlbums(source, playlistID, 0, pageSize);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    // Settings changed while loading: these albums would be filed under the wrong label.
    if (m_settings.musicServiceKind() != kind || m_settings.showOnOpen() != source ||
        m_settings.dedicatedPlaylistID() != playlistID)
        co_return;
    m_snapshots.save(AlbumMetadataCache::Snapshot{source, playlistID, std::move(page.albums),
                                                  m_scheduler.currentDateTime(), kind, 1});
}
