#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// What marks a window as one of a client program's.
struct ClientWindowMatch {
    QList<qint64> processIDs; // any of these as the window's _NET_WM_PID
    QByteArray windowClass;   // or this as its instance or class name, in any case
};

// Whether a window with this _NET_WM_PID and this WM_CLASS value (the instance name and the
// class name, each ended by a NUL) belongs to the client.
bool belongsToClient(const ClientWindowMatch& match, std::optional<quint32> processID,
                     const QByteArray& windowClass);

// The top-level windows of another program on an X display. Each call opens a connection of its
// own and waits for the server's replies, so it runs off the main thread.
class X11ClientWindows {
public:
    // Empty: the display that DISPLAY names.
    explicit X11ClientWindows(QByteArray displayName = {});

    // Asks the window manager to iconify every window of the client that it shows, with the
    // WM_CHANGE_STATE message that a window manager's own minimise honours. Returns the windows
    // asked for, once the server has taken the requests; none without a display.
    QList<quint32> iconify(const ClientWindowMatch& match) const;

private:
    QByteArray m_displayName;
};
