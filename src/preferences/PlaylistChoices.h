#pragma once

#include "base/Scheduler.h"
#include "model/Enumerations.h"
#include "model/UserPlaylist.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <qcoro/qcorotask.h>

class MusicServiceRegistry;
class SettingsStore;

// The playlist picker's choices: the playlists of the service chosen now, loaded anew each time
// they are asked for. Only the latest load's answer is shown, and only while its service is still
// the chosen one.
class PlaylistChoices final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList playlists READ playlistChoices NOTIFY playlistsChanged)

public:
    static constexpr Milliseconds playlistAssignDelay{50};

    PlaylistChoices(SettingsStore& settings, MusicServiceRegistry& services, Scheduler& scheduler,
                    QObject* parent = nullptr);

    [[nodiscard]] const QList<UserPlaylist>& playlists() const { return m_playlists; }
    // As the picker shows them: {id, name} each.
    [[nodiscard]] QVariantList playlistChoices() const;

    // Empties the choices and loads them from the service chosen now; the picker calls it each
    // time it comes on screen.
    Q_INVOKABLE void load();

Q_SIGNALS:
    void playlistsChanged();

private:
    QCoro::Task<> loadPlaylists(quint64 load, MusicServiceKind kind);
    void setPlaylists(QList<UserPlaylist> playlists);

    SettingsStore& m_settings;
    MusicServiceRegistry& m_services;
    Scheduler& m_scheduler;
    QList<UserPlaylist> m_playlists;
    // Counts loads: only the latest one's answer is shown.
    quint64 m_load = 0;
};
