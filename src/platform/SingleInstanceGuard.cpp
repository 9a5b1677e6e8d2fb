#include "platform/SingleInstanceGuard.h"

#include "base/Log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {
constexpr char reopenMessage[] = "reopen\n";
constexpr int connectTimeoutMs = 1000;
// The lock's holder may not be listening yet: a launch that lost the race keeps trying for
// about two seconds to hand its reopen request over.
constexpr int connectAttemptsAfterLostRace = 40;
constexpr unsigned long connectRetryDelayMs = 50;

QString lockFilePath(const QString& key) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(key + QStringLiteral(".lock"));
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString key, QObject* parent)
    : QObject(parent), m_key(std::move(key)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultKey() {
    QString display = qEnvironmentVariable("DISPLAY");
    display.remove(QLatin1Char(':')).remove(QLatin1Char('/'));
    return QStringLiteral("murrelow-%1-%2").arg(getuid()).arg(display);
}

bool SingleInstanceGuard::notifyRunningInstance(int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(connectRetryDelayMs);
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (!socket.waitForConnected(connectTimeoutMs))
            continue;
        socket.write(reopenMessage);
        socket.waitForBytesWritten(connectTimeoutMs);
        socket.disconnectFromServer();
        return true;
    }
    return false;
}

bool SingleInstanceGuard::claim() {
    auto lock = std::make_unique<QLockFile>(lockFilePath(m_key));
    // Held for the life of the process: never stale by age, only when its holder has died.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        listen();
        return true;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        notifyRunningInstance(connectAttemptsAfterLostRace);
        return false;
    }
    // Without a lock file the socket alone guards, as well as it can.
    qCWarning(lcPlatform, "Couldn't create the single-instance lock file %s",
              qUtf8Printable(lock->fileName()));
    if (notifyRunningInstance(1))
        return false;
    listen();
    return true;
}

void SingleInstanceGuard::listen() {
    // A socket file left by a crashed instance must not keep us deaf.
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key)) {
        // Run anyway: a missing reopen channel must not stop the application.
        qCWarning(lcPlatform, "Couldn't listen for reopen requests: %s",
                  qUtf8Printable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->canReadLine() && peer->readLine(64) == reopenMessage)
                    Q_EMIT reopenRequested();
            });
        }
    });
}
