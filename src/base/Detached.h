#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// Starts a task that nobody awaits (warm-ups, prewarm, background refreshes), owned by `context`
// (nothing starts without one). Its failure has nobody to tell: a cancellation is dropped, any
// other is logged under `task`, a few words on what it was doing ("Launch warm-up"). The body
// is kept alive until the task ends, so a lambda's captures stay valid across its suspensions. A
// body that touches `context` after a suspension re-checks it through a QPointer.
void startDetached(QObject* context, QString task, std::function<QCoro::Task<>()> body);
