/*
 * One worker thread runs the blocks: async() appends under the mutex and wakes it, work() runs one
 * block at a time outside the lock, and the destructor sets m_stopping, then joins.
 */
#include "base/SerialQueue.h"

SerialQueue::SerialQueue(QString name) : m_name(std::move(name)), m_worker([this] { work(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void SerialQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_wake.notify_one();
}

void SerialQueue::work() {
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
            // Only a stop request with nothing left queued ends the loop, so queued blocks still
            // run first.
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        block();
    }
}
