/*
 * Checks that readInBackground runs the given read on a thread other than the caller's, and that
 * an exception thrown by the read reaches the awaiting caller with its type intact.
 */
#include "services/spotify/BackgroundRead.h"
#include "support/TaskRunner.h"

#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(BackgroundRead, ReadsOffTheCallersThreadAndRethrowsWhatTheReadThrows) {
    const auto readingThread = [](const QByteArray&) { return QThread::currentThread(); };
    const auto failing = [](const QByteArray&) -> int { throw std::out_of_range("bad reply"); };

    EXPECT_NE(runTask(readInBackground(readingThread, QByteArray("reply"))),
              QThread::currentThread());
    EXPECT_THROW(runTask(readInBackground(failing, QByteArray("reply"))), std::out_of_range);
}
