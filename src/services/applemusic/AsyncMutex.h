#pragma once

#include <QPromise>
#include <deque>
#include <memory>
#include <mutex>
#include <qcoro/qcorotask.h>

// Lets one task at a time through a stretch of work that awaits in between; the others wait
// their turn in order of arrival, without blocking their thread.
class AsyncMutex {
public:
    // Held while alive; releasing hands the mutex to the next waiting task.
    class Lock {
    public:
        explicit Lock(AsyncMutex* mutex) : m_mutex(mutex) {}
        Lock(Lock&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Lock& operator=(Lock&&) = delete;
        ~Lock() {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        AsyncMutex* m_mutex;
    };

    QCoro::Task<Lock> lock();

private:
    void unlock();

    std::mutex m_mutex;
    bool m_locked = false;
    std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};
