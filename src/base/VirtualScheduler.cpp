/*
 * Simulates time for tests: after() records entries with a due time and a sequence number, and
 * advance() keeps taking the earliest due entry and running it outside the lock. Wall-clock time
 * is a stored origin plus the virtual elapsed time.
 */
#include "base/VirtualScheduler.h"

#include <algorithm>

VirtualScheduler::VirtualScheduler()
    : m_wallOrigin(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)) {}

Milliseconds VirtualScheduler::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

QDateTime VirtualScheduler::currentDateTime() const {
    std::lock_guard lock(m_mutex);
    return m_wallOrigin.addMSecs(m_now.count());
}

void VirtualScheduler::setCurrentDateTime(const QDateTime& dateTime) {
    std::lock_guard lock(m_mutex);
    // Moves the origin so that currentDateTime() returns dateTime now and then moves on with
    // virtual time.
    m_wallOrigin = dateTime.addMSecs(-m_now.count());
}

WorkItem VirtualScheduler::after(Milliseconds delay, std::function<void()> work) {
    auto [item, run] = WorkItem::make(std::move(work));
    std::lock_guard lock(m_mutex);
    m_entries.push_back({m_now + std::max(delay, Milliseconds(0)), m_sequence++, std::move(run)});
    return item;
}

bool VirtualScheduler::takeNextDue(Milliseconds limit, Entry& out) {
    std::lock_guard lock(m_mutex);
    auto next = std::min_element(m_entries.begin(), m_entries.end(), [](auto& a, auto& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    if (next == m_entries.end() || next->due > limit)
        return false;
    out = std::move(*next);
    m_entries.erase(next);
    // Taking the max means time never moves backwards.
    m_now = std::max(m_now, out.due);
    return true;
}

void VirtualScheduler::advance(Milliseconds delay) {
    const Milliseconds target = now() + delay;
    Entry entry;
    // Work runs outside the lock, so it may schedule more entries; any due by target run in this
    // same loop.
    while (takeNextDue(target, entry))
        entry.run();
    std::lock_guard lock(m_mutex);
    m_now = target;
}

size_t VirtualScheduler::queuedCount() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}
