#pragma once

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

// Starts a task that nobody awaits (warm-ups, prewarm, background refreshes). The body does not
// start when `context` is already gone; its exception, if any, is dropped. The body is kept
// alive until the task ends, so a lambda's captures stay valid across its suspensions.
void startDetached(QObject* context, std::function<QCoro::Task<>()> body);
