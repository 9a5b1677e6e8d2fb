/*
 * Sends messages of the program's categories to standard output and hands every other message to
 * the handler installed before. installLogHandler() installs handleMessage once, keeping the
 * earlier handler, and handleMessage chooses the path by category prefix.
 */
#include "base/Log.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <mutex>

// Debug messages off, information and above on, unless the user's logging rules say otherwise.
Q_LOGGING_CATEGORY(lcBase, "murrelow.base", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModel, "murrelow.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "murrelow.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "murrelow.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPopup, "murrelow.popup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAppleMusic, "murrelow.applemusic", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSpotify, "murrelow.spotify", QtInfoMsg)

namespace {

QtMessageHandler previousHandler = nullptr;

// Compares the nine-character prefix "murrelow.", so "murrelow.model" matches; a null category
// never does.
bool isProgramCategory(const char* category) {
    return category && qstrncmp(category, "murrelow.", 9) == 0;
}

void writeLine(const QString& message) {
    static std::mutex mutex;
    const QByteArray line = QByteArrayLiteral("[Murrelow] ") + message.toUtf8() + '\n';
    // The line is built before locking, so the mutex covers only the write and flush, and messages
    // from several threads never mix within one line.
    std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isProgramCategory(context.category))
        writeLine(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void installLogHandler() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(handleMessage); });
}
