#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

class AlbumMetadataCache;
class MusicServiceRegistry;
class Scheduler;
class SettingsStore;

// Shortly after launch, makes sure a snapshot for the current settings exists, so that the first
// summon can show albums at once: unless the stored one fits and holds albums, loads the first
// page of the chosen source and saves it. Fails silently. Made after, and so destroyed before,
// what it is given: once it is gone, a run that resumes touches nothing.
class LaunchWarmUp final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pageSize = 40;

    LaunchWarmUp(MusicServiceRegistry& services, SettingsStore& settings,
                 AlbumMetadataCache& snapshots, Scheduler& scheduler, QObject* parent = nullptr);

    QCoro::Task<> run();

private:
    MusicServiceRegistry& m_services;
    SettingsStore& m_settings;
    AlbumMetadataCache& m_snapshots;
    Scheduler& m_scheduler;
};
