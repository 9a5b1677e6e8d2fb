#include "base/Detached.h"

#include <QPointer>

namespace {
QCoro::Task<> runDetached(QPointer<QObject> context, std::function<QCoro::Task<>()> body) {
    if (!context)
        co_return;
    try {
        co_await body();
    } catch (...) {
        // Nobody is waiting for this task: its failure has no one to tell.
    }
}
} // namespace

void startDetached(QObject* context, std::function<QCoro::Task<>()> body) {
    runDetached(QPointer<QObject>(context), std::move(body));
}
