#include "platform/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUuid>
#include <gtest/gtest.h>

TEST(SingleInstanceGuard, ASecondClaimAsksTheFirstToReopen) {
    const QString key = QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstanceGuard first(key);
    ASSERT_TRUE(first.claim());
    int reopens = 0;
    QObject::connect(&first, &SingleInstanceGuard::reopenRequested, [&] { ++reopens; });

    SingleInstanceGuard second(key);
    EXPECT_FALSE(second.claim());

    QDeadlineTimer deadline(5000);
    while (reopens == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(reopens, 1);
}

TEST(SingleInstanceGuard, AStaleSocketDoesNotLockUsOut) {
    const QString key = QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstanceGuard crashed(key);
        ASSERT_TRUE(crashed.claim());
    } // the server goes away; a leftover socket file would remain after a crash
    SingleInstanceGuard next(key);
    EXPECT_TRUE(next.claim());
}
