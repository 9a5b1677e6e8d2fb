#pragma once

#include "platform/HttpCancellation.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// One request in flight whose outcome several callers share: the caller that starts it awaits
// the work itself and finishes the flight; the callers that arrive meanwhile await result().
// cancel() aborts the HTTP requests that carry cancellation(), and so does cancelling `owner`.
// Main thread only.
template <typename T> class SharedFlight {
public:
    SharedFlight() : m_cancellation(std::make_shared<HttpCancellation>()) {}
    explicit SharedFlight(const HttpCancellation& owner)
        : m_cancellation(HttpCancellation::linkedTo(owner)) {}
    SharedFlight(const SharedFlight&) = delete;
    SharedFlight& operator=(const SharedFlight&) = delete;

    std::shared_ptr<HttpCancellation> cancellation() const { return m_cancellation; }
    void cancel() { m_cancellation->cancel(); }
    bool isCancelled() const { return m_cancellation->isCancelled(); }

    // Records the outcome and resumes every waiter, in the order they came.
    void finish(std::optional<T> value, std::exception_ptr error) {
        m_value = std::move(value);
        m_error = error;
        m_done = true;
        const std::vector<std::coroutine_handle<>> waiters = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    // The shared outcome of `flight`: its value, or its failure rethrown.
    static QCoro::Task<T> result(std::shared_ptr<SharedFlight> flight) {
        co_await Awaiter{flight.get()};
        if (flight->m_error)
            std::rethrow_exception(flight->m_error);
        // A copy: QCoro moves from what co_return names, and every waiter reads this value.
        T value = *flight->m_value;
        co_return value;
    }

private:
    struct Awaiter {
        SharedFlight* flight;
        bool await_ready() const noexcept { return flight->m_done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<HttpCancellation> m_cancellation;
    std::vector<std::coroutine_handle<>> m_waiters;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_done = false;
};
