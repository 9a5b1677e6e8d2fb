#pragma once

#include "model/Enumerations.h"
#include "model/MusicService.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>

// Finds the music service in use. The kind is read anew at every call, so a change of the setting
// takes effect at the next call. Each service is created by its factory on first use, once, even
// when two threads ask at once, and lives as long as the registry; a kind never asked for is never
// created. Register the factories before the first call.
class MusicServiceRegistry {
public:
    using Factory = std::function<std::unique_ptr<MusicService>()>;
    using KindSource = std::function<MusicServiceKind()>;

    explicit MusicServiceRegistry(KindSource currentKind);

    void registerFactory(MusicServiceKind kind, Factory factory);

    // The service of `kind`; throws std::logic_error when no factory is registered for it.
    MusicService& service(MusicServiceKind kind);
    // The service of the kind chosen now.
    MusicService& current();
    [[nodiscard]] MusicServiceKind currentKind() const;
    // Cancels the requests of every service created so far (MusicService::cancelRequests). Main
    // thread only.
    void cancelRequests();

private:
    struct Slot {
        Factory factory;
        std::once_flag created;
        std::unique_ptr<MusicService> service;
    };

    Slot& slot(MusicServiceKind kind);

    KindSource m_currentKind;
    std::array<Slot, EnumCases<MusicServiceKind>::all.size()> m_slots;
};
