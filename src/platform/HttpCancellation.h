#pragma once

#include <QObject>

// Cancels the requests that carry it: the replies in flight are aborted and their sends throw
// CancelledError. One token may cover several requests; cancelling is final. Main thread only.
class HttpCancellation final : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};
