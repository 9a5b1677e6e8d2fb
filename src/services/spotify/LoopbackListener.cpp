/*
 * Accepts connections on the loopback address and passes each socket on with no parent, so
 * deleting the listener leaves those sockets open.
 */
#include "services/spotify/LoopbackListener.h"

#include <QTcpServer>
#include <QTcpSocket>

LoopbackListener::LoopbackListener(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending socket, because one newConnection signal can stand for several
        // connections.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(nullptr);
            Q_EMIT connectionAccepted(socket);
        }
    });
}

LoopbackListener::~LoopbackListener() = default;

bool LoopbackListener::listen() {
    return m_server->listen(QHostAddress(QHostAddress::LocalHost));
}

QHostAddress LoopbackListener::address() const {
    return m_server->serverAddress();
}

quint16 LoopbackListener::port() const {
    return m_server->serverPort();
}
