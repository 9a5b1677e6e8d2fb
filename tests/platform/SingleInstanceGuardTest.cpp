/*
 * Exercises SingleInstanceGuard both within this process and across separate probe processes. A
 * claim on a key succeeds only while no live holder answers on it, and a losing claim makes the
 * holder emit reopenRequested. Each test builds a fresh key from a random UUID, so tests share no
 * lock or socket. The probe tests launch SINGLE_INSTANCE_PROBE with the key, a count and a claim
 * time, and judge each process by the start of its output.
 */
#include "platform/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(SingleInstanceGuard, ASecondClaimAsksTheFirstToReopen) {
    const QString key =
        QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstanceGuard first(key);
    ASSERT_TRUE(first.claim());
    // The spy is attached before the second claim, so the request it triggers cannot be missed.
    QSignalSpy reopens(&first, &SingleInstanceGuard::reopenRequested);

    SingleInstanceGuard second(key);
    EXPECT_FALSE(second.claim());

    // The request reaches the first guard only while events are processed, so the test spins the
    // event loop until the spy records it. One losing claim yields exactly one request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reopens.isEmpty(); }));
    EXPECT_EQ(reopens.count(), 1);
}

TEST(SingleInstanceGuard, AStaleSocketDoesNotLockUsOut) {
    const QString key =
        QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstanceGuard crashed(key);
        ASSERT_TRUE(crashed.claim());
    } // the server goes away; a leftover socket file would remain after a crash
    SingleInstanceGuard next(key);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstanceGuard, OfManyLaunchesAtOnceExactlyOneRunsAndTheOthersHandOver) {
    constexpr int launches = 10;
    // Each of the three rounds uses a fresh key, so one lucky ordering of the ten processes is not
    // enough to pass.
    for (int round = 0; round < 3; ++round) {
        const QString key =
            QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
        // Every probe claims at this moment, well after all of them have started.
        const QString claimAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < launches; ++i) {
            auto process = std::make_unique<QProcess>();
            // Every probe gets launches - 1, here 9, as its second argument, and the runner's
            // expected output below reports the same number of reopens, one for each launch that
            // hands over.
            process->start(QStringLiteral(SINGLE_INSTANCE_PROBE),
                           {key, QString::number(launches - 1), claimAt});
            processes.push_back(std::move(process));
        }
        int running = 0;
        int handedOver = 0;
        QByteArray runnerOutput;
        // Processes are waited on in launch order. The 15-second limit per process easily covers
        // the 1.5-second delay before the shared claim moment.
        for (auto& process : processes) {
            ASSERT_TRUE(process->waitForFinished(15000));
            EXPECT_EQ(process->exitCode(), 0);
            const QByteArray output = process->readAllStandardOutput();
            if (output.startsWith("running")) {
                ++running;
                runnerOutput = output;
            } else if (output.startsWith("handed over")) {
                ++handedOver;
            }
        }
        EXPECT_EQ(running, 1) << "round " << round;
        EXPECT_EQ(handedOver, launches - 1) << "round " << round;
        // The single runner must have received exactly nine reopen requests, one from each probe
        // that handed over.
        EXPECT_EQ(runnerOutput, QByteArray("running\nreopens 9\n")) << "round " << round;
    }
}

TEST(SingleInstanceGuard, TheLockOfAnInstanceThatWasKilledDoesNotLockUsOut) {
    const QString key =
        QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
    QProcess killed;
    killed.start(QStringLiteral(SINGLE_INSTANCE_PROBE),
                 {key, QStringLiteral("1"), QStringLiteral("0")});
    ASSERT_TRUE(killed.waitForReadyRead(10000));
    ASSERT_EQ(killed.readAllStandardOutput(), QByteArray("running\n"));
    killed.kill(); // no chance to remove its lock file or socket
    ASSERT_TRUE(killed.waitForFinished(5000));

    SingleInstanceGuard next(key);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstanceGuard, AClaimLosesToAnInstanceThatIsNotListeningYet) {
    // The moment between the first instance's claim and its listening: no socket to answer.
    const QString key =
        QStringLiteral("murrelow-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstanceGuard first(key);
    ASSERT_TRUE(first.claim());
    // Removing the socket keeps the first guard's claim while nothing listens on the key. Even so,
    // the second claim must fail rather than take over.
    QLocalServer::removeServer(key);

    SingleInstanceGuard second(key);
    EXPECT_FALSE(second.claim());
}
