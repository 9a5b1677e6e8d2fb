/*
 * Each waiting task parks on its own promise in a first-in queue. unlock finishes the front
 * promise, passing ownership straight to that task, so m_locked stays true between holders and no
 * newcomer can slip in.
 */
#include "services/applemusic/AsyncMutex.h"

#include <qcoro/qcorofuture.h>

QCoro::Task<AsyncMutex::Lock> AsyncMutex::lock() {
    auto turn = std::make_shared<QPromise<void>>();
    {
        std::lock_guard guard(m_mutex);
        if (!m_locked) {
            m_locked = true;
            co_return Lock(this);
        }
        turn->start();
        m_waiters.push_back(turn);
    }
    // unlock() hands the mutex over without clearing m_locked.
    co_await turn->future();
    co_return Lock(this);
}

void AsyncMutex::unlock() {
    std::shared_ptr<QPromise<void>> next;
    {
        std::lock_guard guard(m_mutex);
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        next = std::move(m_waiters.front());
        m_waiters.pop_front();
    }
    next->finish();
}
