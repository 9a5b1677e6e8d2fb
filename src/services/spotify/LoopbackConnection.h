#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>

class QTcpSocket;

// One accepted connection on the loopback listener: it reads once, up to 8192 bytes, hands what
// arrived (nothing when the peer closed or failed first) to `onRequest`, and can then send one
// reply, after which it closes and deletes itself.
class LoopbackConnection final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumRead = 8192;
    using RequestHandler = std::function<void(LoopbackConnection*, std::optional<QByteArray>)>;

    // Takes ownership of `socket`.
    LoopbackConnection(QTcpSocket* socket, RequestHandler onRequest, QObject* parent);

    // Sends `message` whole, then closes; when the peer has closed or reset, closes at once.
    void replyAndClose(const QByteArray& message);

private:
    void readOnce();
    void peerLeft();

    QTcpSocket* m_socket;
    RequestHandler m_onRequest;
    bool m_received = false;
    bool m_closing = false;
    bool m_peerGone = false;
};
