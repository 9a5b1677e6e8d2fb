/*
 * runDetached is the coroutine behind startDetached. It keeps the task name and body as its own
 * parameters, so they live in its frame after the caller returns. It skips the body when the
 * context is already gone, and turns any failure other than a cancellation into one warning.
 */
#include "base/Detached.h"

#include "base/Error.h"
#include "base/Log.h"
#include "base/ServerText.h"

#include <QPointer>

namespace {

// An error's description may carry a server's text.
constexpr qsizetype longestDescription = 500;

QString describe(const std::exception_ptr& failure) {
    try {
        // Rethrowing recovers the stored exception's type: an Error gives its user text, any other
        // std::exception its what().
        std::rethrow_exception(failure);
    } catch (const Error& known) {
        return known.description();
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

QCoro::Task<> runDetached(QPointer<QObject> context, QString task,
                          std::function<QCoro::Task<>()> body) {
    if (!context)
        co_return;
    try {
        co_await body();
    } catch (const CancelledError&) {
        // Asked for: nothing went wrong.
    } catch (...) {
        qCWarning(
            lcBase, "%s failed: %s", qUtf8Printable(task),
            qUtf8Printable(cutServerText(describe(std::current_exception()), longestDescription)));
    }
}

} // namespace

void startDetached(QObject* context, QString task, std::function<QCoro::Task<>()> body) {
    runDetached(QPointer<QObject>(context), std::move(task), std::move(body));
}
