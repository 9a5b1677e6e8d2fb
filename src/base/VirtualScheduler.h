#pragma once

#include "base/Scheduler.h"

#include <deque>
#include <mutex>

// A scheduler for tests: time stands still until advance() moves it, running due work in order
// (by due time, then by the order it was scheduled). Task sleeps resume under it too.
class VirtualScheduler final : public Scheduler {
public:
    VirtualScheduler();

    Milliseconds now() const override;
    QDateTime currentDateTime() const override;
    using Scheduler::after;
    WorkItem after(Milliseconds delay, std::function<void()> work) override;

    void setCurrentDateTime(const QDateTime& dateTime);

    // Moves time forward by `delay`, running everything that falls due on the way (work
    // scheduled while advancing included). advance(0ms) runs what is due now.
    void advance(Milliseconds delay);
    template <typename Rep, typename Period> void advance(std::chrono::duration<Rep, Period> d) {
        advance(std::chrono::duration_cast<Milliseconds>(d));
    }
    // Number of scheduled entries not yet run (cancelled ones included).
    size_t queuedCount() const;

private:
    struct Entry {
        Milliseconds due;
        quint64 sequence;
        std::function<void()> run;
    };
    bool takeNextDue(Milliseconds limit, Entry& out);

    mutable std::mutex m_mutex;
    Milliseconds m_now{0};
    QDateTime m_wallOrigin;
    quint64 m_sequence = 0;
    std::deque<Entry> m_entries;
};
