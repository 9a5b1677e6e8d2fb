#pragma once

#include <QObject>
#include <memory>

// Cancels the requests that carry it: the replies in flight are aborted and their sends throw
// CancelledError. One token may cover several requests; cancelling is final. Main thread only.
class HttpCancellation final : public QObject {
    Q_OBJECT
public:
    // A token that is cancelled with `owner` (the same way) as well as on its own.
    static std::shared_ptr<HttpCancellation> linkedTo(const HttpCancellation& owner);

    // The sends end at the next turn of the event loop, never inside this call.
    void cancel();
    // The sends have ended (thrown to their callers) when this returns: for an owner that is
    // going away, so that nothing resumes on it once it is gone.
    void cancelNow();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();
    void cancelledNow();

private:
    bool m_cancelled = false;
};
