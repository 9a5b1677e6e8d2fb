#pragma once

#include <QFuture>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

// Runs `read` over copies of `args` on the thread pool and gives its result back to the caller:
// a reply near its size limit takes long enough to read to hold up the main thread. What `read`
// throws is rethrown here. The caller may be gone by the time the result arrives.
template <typename Read, typename... Args>
QCoro::Task<std::invoke_result_t<Read, const Args&...>> readInBackground(Read read, Args... args) {
    using Result = std::invoke_result_t<Read, const Args&...>;
    QFuture<Result> reading = QtConcurrent::run(read, std::move(args)...);
    try {
        Result result = co_await reading;
        co_return result;
    } catch (const QUnhandledException& failure) {
        if (failure.exception())
            std::rethrow_exception(failure.exception());
        throw;
    }
}
