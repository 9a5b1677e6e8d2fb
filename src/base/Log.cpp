#include "base/Log.h"

#include <cstdio>
#include <mutex>

void logLine(const QString& message) {
    static std::mutex mutex;
    const QByteArray line = QByteArrayLiteral("[Murrelow] ") + message.toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
