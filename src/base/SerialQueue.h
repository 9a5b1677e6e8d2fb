#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// A FIFO queue with one worker thread: blocks run one at a time, in the order they were queued.
// Guards caches that must change in order (a queued save runs after the blocks queued before it).
class SerialQueue {
public:
    explicit SerialQueue(QString name);
    ~SerialQueue(); // runs what is queued, then stops the worker
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> block);

    // Runs the block on the queue and waits for it; runs inline when called from the queue itself.
    template <typename F> auto sync(F&& block) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (isCurrent())
            return block();
        auto future = run(std::forward<F>(block));
        if constexpr (std::is_void_v<R>)
            future.waitForFinished();
        else
            return future.result();
    }

    // Queues the block and returns a future a task can co_await; exceptions travel with it.
    template <typename F> auto run(F&& block) -> QFuture<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<QPromise<R>>();
        promise->start();
        auto future = promise->future();
        async([promise, block = std::forward<F>(block)]() mutable {
            try {
                if constexpr (std::is_void_v<R>)
                    block();
                else
                    promise->addResult(block());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    [[nodiscard]] bool isCurrent() const { return std::this_thread::get_id() == m_worker.get_id(); }
    [[nodiscard]] const QString& name() const { return m_name; }

private:
    void work();

    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    std::thread m_worker;
};
