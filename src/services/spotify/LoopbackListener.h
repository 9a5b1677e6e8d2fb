#pragma once

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// A TCP listener for the browser's redirect: bound to 127.0.0.1 only, never to another
// interface, on a port the system picks. Accepted connections outlive the listener.
class LoopbackListener final : public QObject {
    Q_OBJECT
public:
    explicit LoopbackListener(QObject* parent = nullptr);
    ~LoopbackListener() override;

    // Starts listening; false when the system refused.
    bool listen();
    [[nodiscard]] QHostAddress address() const;
    [[nodiscard]] quint16 port() const; // 0 when not listening

Q_SIGNALS:
    // A new connection; the socket has no parent: the receiver owns it.
    void connectionAccepted(QTcpSocket* socket);

private:
    QTcpServer* m_server;
};
