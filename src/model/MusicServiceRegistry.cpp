/*
 * Keeps one slot per service kind, indexed by the enumeration's value, each holding a factory, a
 * once_flag and the created service. service() creates lazily under call_once, so concurrent first
 * callers wait for the single creation. A factory registered after its service exists is never
 * called.
 */
#include "model/MusicServiceRegistry.h"

#include <stdexcept>

MusicServiceRegistry::MusicServiceRegistry(KindSource currentKind)
    : m_currentKind(std::move(currentKind)) {}

void MusicServiceRegistry::registerFactory(MusicServiceKind kind, Factory factory) {
    slot(kind).factory = std::move(factory);
}

MusicService& MusicServiceRegistry::service(MusicServiceKind kind) {
    Slot& s = slot(kind);
    const auto missing = [kind](const char* what) {
        return std::logic_error("MusicServiceRegistry: " + std::string(what) +
                                " for the service \"" + rawValue(kind).toStdString() + "\"");
    };
    if (!s.factory)
        throw missing("no factory registered");
    // A factory that throws leaves the slot empty, so the next call tries again.
    std::call_once(s.created, [&] {
        auto created = s.factory();
        if (!created)
            throw missing("the factory returned no service");
        s.service = std::move(created);
    });
    return *s.service;
}

MusicService& MusicServiceRegistry::current() {
    return service(currentKind());
}

MusicServiceKind MusicServiceRegistry::currentKind() const {
    return m_currentKind();
}

void MusicServiceRegistry::cancelRequests() {
    // Only services created already are reached; this never creates one.
    for (Slot& s : m_slots)
        if (s.service)
            s.service->cancelRequests();
}

MusicServiceRegistry::Slot& MusicServiceRegistry::slot(MusicServiceKind kind) {
    // An integer outside the enumeration, such as one passed from QML, throws here instead of
    // indexing past the array.
    const auto index = static_cast<std::size_t>(kind);
    if (index >= m_slots.size())
        throw std::logic_error("MusicServiceRegistry: unknown service kind");
    return m_slots[index];
}
