// Claims the single-instance guard named by its first argument at the moment (milliseconds since
// the epoch) its third argument gives, so that several probes claim at once. The process that
// wins prints "running", waits for the reopen requests of the number of others its second
// argument gives (at most ten seconds) and prints how many came; the others print "handed over".
#include "platform/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    const qint64 claimAt = arguments.at(3).toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < claimAt)
        QThread::usleep(100);
    SingleInstanceGuard guard(arguments.at(1));
    if (!guard.claim()) {
        std::puts("handed over");
        return 0;
    }
    std::puts("running");
    std::fflush(stdout);
    const int expected = arguments.at(2).toInt();
    int reopens = 0;
    QObject::connect(&guard, &SingleInstanceGuard::reopenRequested, &app, [&] {
        if (++reopens == expected)
            app.quit();
    });
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    if (expected > 0)
        app.exec();
    std::printf("reopens %d\n", reopens);
    return 0;
}
