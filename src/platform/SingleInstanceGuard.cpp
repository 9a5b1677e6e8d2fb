#include "platform/SingleInstanceGuard.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr char reopenMessage[] = "reopen\n";
constexpr int connectTimeoutMs = 1000;
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString key, QObject* parent)
    : QObject(parent), m_key(std::move(key)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultKey() {
    QString display = qEnvironmentVariable("DISPLAY");
    display.remove(QLatin1Char(':')).remove(QLatin1Char('/'));
    return QStringLiteral("murrelow-%1-%2").arg(getuid()).arg(display);
}

bool SingleInstanceGuard::notifyRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(reopenMessage);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstanceGuard::claim() {
    if (notifyRunningInstance())
        return false;
    // Nobody answered: a socket file left by a crashed instance must not lock us out.
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key))
        return true; // run anyway: a missing guard must not stop the application
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->canReadLine() && peer->readLine(64) == reopenMessage)
                    emit reopenRequested();
            });
        }
    });
    return true;
}
