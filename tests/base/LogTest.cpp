/*
 * The program's categories print one line each, prefixed "[Murrelow] ", with the text kept as
 * given: a literal %, a trailing space and non-ASCII all survive. Debug messages and Qt's own
 * warnings do not appear among the captured lines. FailureLog logs each kind of failure once until
 * succeeded() resets it.
 */
#include "base/Log.h"
#include "base/FailureLog.h"
#include "support/LogCapture.h"

#include <QLoggingCategory>

TEST(Log, TheProgramsCategoriesPrintOneLineEachAndQtsOwnMessagesStayOffStandardOutput) {
    LogCapture log;
    qCInfo(lcSpotify, "connect device: %s", "mac1");
    qCWarning(lcModel, "%s", qUtf8Printable(QStringLiteral("50% saved, ends in a space ")));
    qCInfo(lcShell, "café ✓");
    qCDebug(lcPlatform, "debug messages are off");
    qWarning("a message of Qt's own");
    const QLoggingCategory qtCategory("qt.test");
    qCWarning(qtCategory, "another");
    EXPECT_EQ(log.lines(QString()),
              (QStringList{"[Murrelow] connect device: mac1",
                           "[Murrelow] 50% saved, ends in a space ", "[Murrelow] café ✓"}));
}

// The repeated "disk full" is dropped, a different kind still logs, and after succeeded() "disk
// full" logs again.
TEST(Log, AFailureIsLoggedOncePerKindUntilASuccess) {
    FailureLog failures(lcModel());
    LogCapture log;
    failures.failed("disk full", "Couldn't save: disk full");
    failures.failed("disk full", "Couldn't save: disk full");
    failures.failed("denied", "Couldn't save: denied");
    failures.succeeded();
    failures.failed("disk full", "Couldn't save: disk full");
    EXPECT_EQ(log.lines("Couldn't save"), (QStringList{"[Murrelow] Couldn't save: disk full",
                                                       "[Murrelow] Couldn't save: denied",
                                                       "[Murrelow] Couldn't save: disk full"}));
}
