#pragma once

#include <QFuture>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Holds a serial queue (anything with afterQueuedWork) until release(), so that a test sees what
// a caller does while its work waits there. A caller that wins nothing by waiting would hang the
// test if it waited for the queue on the test's own thread: after `limit` a watchdog releases the
// queue, and isHeld() then tells that the caller waited.
class QueueHold {
public:
    template <typename Queue>
    explicit QueueHold(Queue& queue, std::chrono::milliseconds limit = std::chrono::seconds(5))
        : m_watchdog([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_wake.wait_for(lock, limit, [this] { return m_released; }))
                  m_released = true;
              m_wake.notify_all();
          }) {
        m_block = queue.afterQueuedWork([this] {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_released; });
        });
    }
    ~QueueHold() {
        release();
        m_watchdog.join();
        m_block.waitForFinished();
    }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;

    bool isHeld() const {
        std::lock_guard lock(m_mutex);
        return !m_released;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::thread m_watchdog;
    QFuture<void> m_block;
};
