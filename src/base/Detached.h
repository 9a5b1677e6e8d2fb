#pragma once

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

// Starts a task that nobody awaits (warm-ups, prewarm, background refreshes), owned by `context`
// (nothing starts without one); its exception, if any, is dropped. The body is kept alive until
// the task ends, so a lambda's captures stay valid across its suspensions. A body that touches
// `context` after a suspension re-checks it through a QPointer.
void startDetached(QObject* context, std::function<QCoro::Task<>()> body);
