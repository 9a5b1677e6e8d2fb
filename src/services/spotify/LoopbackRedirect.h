#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the browser's redirect to the loopback listener carried.
struct LoopbackRedirect {
    bool accepted = false;       // its "state" equals the expected state exactly
    std::optional<QString> code; // the "code" of an accepted redirect, if any
};

// Reads the request line of the first bytes a connection sent (nothing when it sent none).
// A repeated query name counts with its first value; items without "=" are ignored.
LoopbackRedirect readLoopbackRedirect(const std::optional<QByteArray>& bytes,
                                      const std::optional<QString>& expectedState);

enum class LoopbackOutcome { loggedIn, notCompleted };

// The page the browser gets, as a complete HTTP/1.1 message: "Logged in" only once the
// redirect's code was exchanged for tokens; otherwise a page of the same form asking to try
// again.
QByteArray loopbackReply(LoopbackOutcome outcome);
