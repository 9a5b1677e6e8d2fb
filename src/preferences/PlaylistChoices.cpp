/*
 * Supplies the playlist picker with the chosen service's playlists, loaded asynchronously. load
 * stamps each request with a rising counter and with the service kind at call time, then runs
 * loadPlaylists detached. That coroutine clears the choices and awaits the service. It assigns the
 * answer after playlistAssignDelay, but only if no later load and no service change have happened
 * since.
 */
#include "preferences/PlaylistChoices.h"

#include "base/Detached.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"

#include <QPointer>
#include <QVariantMap>

PlaylistChoices::PlaylistChoices(SettingsStore& settings, MusicServiceRegistry& services,
                                 Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_services(services), m_scheduler(scheduler) {}

QVariantList PlaylistChoices::playlistChoices() const {
    QVariantList choices;
    for (const UserPlaylist& playlist : m_playlists)
        choices.append(QVariantMap{{QStringLiteral("id"), playlist.id},
                                   {QStringLiteral("name"), playlist.name}});
    return choices;
}

void PlaylistChoices::load() {
    // For example, loads 1 and 2 start; when load 1's answer arrives m_load is already 2, so that
    // answer is dropped.
    const quint64 load = ++m_load;
    const MusicServiceKind kind = m_settings.musicServiceKind();
    startDetached(this, QStringLiteral("Playlist load"),
                  [this, load, kind] { return loadPlaylists(load, kind); });
}

QCoro::Task<> PlaylistChoices::loadPlaylists(quint64 load, MusicServiceKind kind) {
    QPointer<PlaylistChoices> self(this);
    setPlaylists({});
    QList<UserPlaylist> loaded;
    try {
        auto task = m_services.service(kind).loadPlaylists();
        loaded = co_await std::move(task);
    } catch (...) {
        loaded.clear(); // a failed load leaves the picker empty
    }
    // The object may have been destroyed while the coroutine was suspended, and touching its
    // members then would be undefined behaviour.
    if (!self)
        co_return;
    // A later load, or a change of service since, makes this answer stale: the picker must not
    // offer (and store) another service's playlists.
    m_scheduler.after(playlistAssignDelay, this, [this, load, kind, loaded] {
        if (load == m_load && kind == m_settings.musicServiceKind())
            setPlaylists(loaded);
    });
}

void PlaylistChoices::setPlaylists(QList<UserPlaylist> playlists) {
    // Equal lists emit nothing, so clearing an already empty picker stays silent.
    if (playlists == m_playlists)
        return;
    m_playlists = std::move(playlists);
    Q_EMIT playlistsChanged();
}
