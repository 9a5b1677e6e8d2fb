/*
 * Turns one accepted socket into one call of the request handler and one reply. m_received keeps
 * the handler to a single call, whichever of readyRead, disconnected or errorOccurred comes first;
 * m_closing makes the peer's leaving after a reply delete the connection.
 */
#include "services/spotify/LoopbackConnection.h"

#include <QTcpSocket>

LoopbackConnection::LoopbackConnection(QTcpSocket* socket, RequestHandler onRequest,
                                       QObject* parent)
    : QObject(parent), m_socket(socket), m_onRequest(std::move(onRequest)) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &LoopbackConnection::readOnce);
    connect(m_socket, &QTcpSocket::disconnected, this, &LoopbackConnection::peerLeft);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &LoopbackConnection::peerLeft);
    // Bytes that arrived before these signals were connected raise no new readyRead, so a read is
    // queued; queuing also lets the constructor return before the handler runs.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &LoopbackConnection::readOnce, Qt::QueuedConnection);
}

void LoopbackConnection::readOnce() {
    if (m_received)
        return;
    const QByteArray bytes = m_socket->read(maximumRead);
    if (bytes.isEmpty())
        return;
    m_received = true;
    m_onRequest(this, bytes);
}

void LoopbackConnection::peerLeft() {
    m_peerGone = true;
    if (m_closing) {
        deleteLater();
        return;
    }
    if (m_received)
        return;
    // Bytes that came with the closing still count as the one read.
    if (m_socket->bytesAvailable() > 0) {
        readOnce();
        return;
    }
    m_received = true;
    m_onRequest(this, std::nullopt);
}

void LoopbackConnection::replyAndClose(const QByteArray& message) {
    if (m_closing)
        return;
    m_closing = true;
    // A peer that closed or reset gets nothing: writing would revive a socket that is gone.
    if (m_peerGone || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_socket->abort();
        deleteLater();
        return;
    }
    // Once everything is written the socket disconnects, and its disconnected signal reaches
    // peerLeft with m_closing set, which deletes this connection.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0)
            m_socket->disconnectFromHost();
    });
    m_socket->write(message);
}
