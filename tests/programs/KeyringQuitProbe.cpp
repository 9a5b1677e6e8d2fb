// Writes ("write <secret>") or removes ("remove") the secret of an account in the keyring under
// a service name, then quits at once the way the program does, and ends.
#include "base/QtScheduler.h"
#include "platform/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QTimer>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    QtScheduler scheduler;
    KeychainSecretStore secrets(arguments.at(1));
    if (!secrets.isAvailable())
        return 3;
    QTimer::singleShot(0, &app, [&] {
        const QString& account = arguments.at(2);
        if (arguments.at(3) == QLatin1String("write") && arguments.size() == 5)
            secrets.write(account, arguments.at(4).toUtf8());
        else
            secrets.remove(account);
        secrets.whenWritesFinished(scheduler, 5s, [] { QCoreApplication::quit(); });
    });
    return app.exec();
}
