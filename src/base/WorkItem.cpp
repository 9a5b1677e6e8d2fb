/*
 * The handle and the wrapped work share one State, so cancel() and isPending() see whether the
 * wrapper has run.
 */
#include "base/WorkItem.h"

void WorkItem::cancel() {
    if (m_state)
        m_state->cancelled = true;
}

bool WorkItem::isPending() const {
    return m_state && !m_state->cancelled && !m_state->ran;
}

std::pair<WorkItem, std::function<void()>> WorkItem::make(std::function<void()> work) {
    WorkItem item;
    item.m_state = std::make_shared<State>();
    auto state = item.m_state;
    return {item, [state, work = std::move(work)] {
                // A second call, or a call after cancel(), does nothing.
                if (state->cancelled || state->ran)
                    return;
                state->ran = true;
                work();
            }};
}
