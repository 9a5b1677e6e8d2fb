/*
 * Installs a Qt message handler that appends, under the mutex, each message whose category starts
 * with the 9-character prefix checked in keep, then forwards every message to the previous
 * handler; the destructor puts that handler back.
 */
#include "support/LogWatch.h"

#include <QtGlobal>
#include <mutex>

namespace {

std::mutex mutex;
QStringList kept;
QtMessageHandler previous = nullptr;

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Messages without a category are not kept but are still forwarded.
    if (context.category && qstrncmp(context.category, "murrelow.", 9) == 0) {
        std::lock_guard lock(mutex);
        kept.append(message);
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

LogWatch::LogWatch() {
    std::lock_guard lock(mutex);
    kept.clear();
    // The handler replaced here is restored by the destructor, so only one LogWatch should exist
    // at a time.
    previous = qInstallMessageHandler(keep);
}

LogWatch::~LogWatch() {
    qInstallMessageHandler(previous);
}

QStringList LogWatch::lines(const QString& text) const {
    std::lock_guard lock(mutex);
    return kept.filter(text);
}
