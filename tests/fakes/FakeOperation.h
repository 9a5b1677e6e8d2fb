#pragma once

#include "base/Error.h"
#include "fakes/FakeCallRecorder.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>
#include <variant>

// One asynchronous operation of a fake: records every call (see FakeCallRecorder) and answers
// it as the test scripted. A call is answered by the first of:
//   1. a one-shot answer queued with queueResult() / queueFailure(), in queue order;
//   2. while hold() is on: nothing yet. The call waits until the test completes it with
//      resolve(value) or fail(error), oldest waiting call first. The caller resumes inside
//      resolve()/fail(), so the test sees the effect right after that line;
//   3. the standing answer of setResult() / setFailure(); by default a default-constructed value
//      (empty list, absent optional, false) or, for void operations, plain success.
// For void operations `Value` is std::monostate: write setResult(), queueResult(), resolve().
// Calls still waiting when the operation is destroyed fail with CancelledError. Main thread only.
template <typename T, typename... Args> class FakeOperation : public FakeCallRecorder<Args...> {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    using FakeCallRecorder<Args...>::FakeCallRecorder;

    ~FakeOperation() {
        while (!m_waiting.empty())
            fail(CancelledError());
    }

    void setResult(Value value = Value{}) { m_standing = Answer{std::move(value), nullptr}; }
    void setFailure(std::exception_ptr error) { m_standing = Answer{std::nullopt, error}; }
    template <typename E> void setFailure(E error) {
        setFailure(std::make_exception_ptr(std::move(error)));
    }

    void queueResult(Value value = Value{}) { m_queued.push_back({std::move(value), nullptr}); }
    void queueFailure(std::exception_ptr error) { m_queued.push_back({std::nullopt, error}); }
    template <typename E> void queueFailure(E error) {
        queueFailure(std::make_exception_ptr(std::move(error)));
    }

    // While on, calls without a queued answer wait for resolve() or fail().
    void hold(bool on = true) { m_holding = on; }
    qsizetype waitingCount() const { return static_cast<qsizetype>(m_waiting.size()); }

    // Completes the oldest waiting call; throws std::logic_error when no call waits.
    void resolve(Value value = Value{}) { complete({std::move(value), nullptr}); }
    void fail(std::exception_ptr error) { complete({std::nullopt, error}); }
    template <typename E> void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    // The call itself, made by the fake service.
    QCoro::Task<T> operator()(Args... args) {
        this->record(args...);
        Answer answer = m_standing;
        std::shared_ptr<Waiting> waiting;
        if (!m_queued.empty()) {
            answer = std::move(m_queued.front());
            m_queued.pop_front();
        } else if (m_holding) {
            waiting = std::make_shared<Waiting>();
            m_waiting.push_back(waiting);
        }
        if (waiting) {
            // The operation may be gone when this resumes: use only `waiting` from here.
            co_await WaitingAwaiter{waiting.get()};
            answer = std::move(*waiting->answer);
        }
        if (answer.error)
            std::rethrow_exception(answer.error);
        if constexpr (!std::is_void_v<T>)
            co_return std::move(*answer.value);
    }

private:
    struct Answer {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    struct Waiting {
        std::optional<Answer> answer;
        std::coroutine_handle<> caller;
    };
    // Holds a plain pointer: g++ 12 may destroy an awaiter with a non-trivial destructor twice.
    struct WaitingAwaiter {
        Waiting* waiting;
        bool await_ready() const noexcept { return waiting->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> caller) noexcept { waiting->caller = caller; }
        void await_resume() const noexcept {}
    };

    void complete(Answer answer) {
        if (m_waiting.empty())
            throw std::logic_error(("no waiting call of " + this->name()).toStdString());
        const std::shared_ptr<Waiting> waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        waiting->answer = std::move(answer);
        if (waiting->caller)
            std::exchange(waiting->caller, {}).resume();
    }

    Answer m_standing{Value{}, nullptr};
    std::deque<Answer> m_queued;
    bool m_holding = false;
    std::deque<std::shared_ptr<Waiting>> m_waiting;
};
