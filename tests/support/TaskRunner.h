#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>

// Test helpers for QCoro tasks. QCoro 0.8's waitFor hangs when a task throws; these catch the
// exception and rethrow it in the test.

template <typename T> struct TaskOutcome {
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

// A task started now whose outcome the test inspects later (after advancing a VirtualScheduler).
template <typename T> class TaskProbe {
public:
    explicit TaskProbe(QCoro::Task<T> task) : m_outcome(std::make_shared<TaskOutcome<T>>()) {
        watch(std::move(task), m_outcome);
    }
    bool done() const { return m_outcome->done; }
    bool failed() const { return m_outcome->done && m_outcome->error; }
    // The value, or the task's exception rethrown; throws std::logic_error while still running.
    decltype(auto) get() const {
        if (!m_outcome->done)
            throw std::logic_error("task has not finished");
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<T>)
            return *m_outcome->value;
    }
    std::exception_ptr error() const { return m_outcome->error; }

private:
    static QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                outcome->value.emplace(co_await std::move(task));
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    }
    std::shared_ptr<TaskOutcome<T>> m_outcome;
};

// Runs the event loop until `probe` finishes or `timeout` passes (real time). Not QTest::qWaitFor:
// it sleeps 10 ms after each pass, so a task of 200 loopback requests would need more than 10 s;
// waiting for more events wakes as soon as one comes.
template <typename T>
bool waitUntilDone(const TaskProbe<T>& probe,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(timeout);
    while (!probe.done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return probe.done();
}

// Runs a task to completion on the real event loop and returns its value or rethrows.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    TaskProbe<T> probe(std::move(task));
    if (!waitUntilDone(probe, timeout))
        throw std::runtime_error("task did not finish in time");
    return probe.get();
}
