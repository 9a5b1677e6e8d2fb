#pragma once

#include "base/Scheduler.h"
#include "platform/ScriptOutcome.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// For script hosts whose scripting call blocks: runs `body` on a worker thread and waits for it
// at most `timeout` on the scheduler's clock. A body that outlasts the time-out is left to finish
// on its thread and its result is dropped; the caller gets ScriptError::timedOut at once.
template <typename T>
QCoro::Task<ScriptOutcome<T>> runBlockingScript(Scheduler* scheduler, Milliseconds timeout,
                                                std::function<ScriptOutcome<T>()> body) {
    struct Race {
        std::mutex mutex;
        bool settled = false;
        QPromise<ScriptOutcome<T>> promise;
    };
    auto race = std::make_shared<Race>();
    race->promise.start();
    QFuture<ScriptOutcome<T>> future = race->promise.future();
    auto settle = [race](ScriptOutcome<T> outcome) {
        std::lock_guard lock(race->mutex);
        if (race->settled)
            return;
        race->settled = true;
        race->promise.addResult(std::move(outcome));
        race->promise.finish();
    };
    WorkItem timer = scheduler->after(timeout, [settle] {
        settle(ScriptOutcome<T>::failure(
            {ScriptError::timedOut, QStringLiteral("The application did not answer in time.")}));
    });
    QThreadPool::globalInstance()->start([settle, body = std::move(body)] { settle(body()); });
    ScriptOutcome<T> outcome = co_await future;
    timer.cancel();
    co_return outcome;
}
