#pragma once

#include "platform/HttpCancellation.h"

#include <QPointer>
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

// Joins the flight that `owner` holds in `slot`, or starts one with `run` that later callers
// join; the flight's requests end with `owner`'s requests as well. Only the flight this call
// started is cleared from the slot: a logout may have dropped it already and a newer request
// may have taken its place.
template <typename T, typename Owner>
QCoro::Task<T> shareFlight(Owner* owner, std::shared_ptr<SharedFlight<T>> Owner::*slot,
                           QCoro::Task<T> (Owner::*run)(std::shared_ptr<SharedFlight<T>>),
                           const HttpCancellation& requests) {
    if (owner->*slot)
        co_return co_await SharedFlight<T>::result(owner->*slot);
    auto flight = std::make_shared<SharedFlight<T>>(requests);
    owner->*slot = flight;
    QPointer<Owner> self(owner);
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value = co_await (owner->*run)(flight);
    } catch (...) {
        error = std::current_exception();
    }
    if (self && owner->*slot == flight)
        (owner->*slot).reset();
    flight->finish(value, error);
    if (error)
        std::rethrow_exception(error);
    co_return *value;
}
