#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A handle to work scheduled on a Scheduler. Cancelling it stops the work if it has not run yet.
class WorkItem {
public:
    WorkItem() = default;

    void cancel();
    [[nodiscard]] bool isPending() const;

    // For schedulers: wraps the work so that it runs at most once and only while not cancelled.
    static std::pair<WorkItem, std::function<void()>> make(std::function<void()> work);

private:
    struct State {
        bool cancelled = false;
        bool ran = false;
    };
    std::shared_ptr<State> m_state;
};

class Scheduler;

// One kind of delay (snap, settle, prefetch ...): scheduling a new item cancels the previous one.
class WorkItemSlot {
public:
    WorkItemSlot() = default;
    WorkItemSlot(const WorkItemSlot&) = delete;
    WorkItemSlot& operator=(const WorkItemSlot&) = delete;
    ~WorkItemSlot() { cancel(); }

    template <typename Rep, typename Period>
    void schedule(Scheduler& scheduler, std::chrono::duration<Rep, Period> delay,
                  std::function<void()> work);
    void cancel() { m_item.cancel(); }
    [[nodiscard]] bool isPending() const { return m_item.isPending(); }

private:
    WorkItem m_item;
};
