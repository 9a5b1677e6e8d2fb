#pragma once

#include "base/Scheduler.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's secrets (the Keychain's generic passwords), one per account name under the
// store's service name. Calls take effect in the order they were made. Main thread only.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret of `account`; nothing when there is none or the store can't be reached. Sees
    // every write and removal asked for before it.
    virtual QCoro::Task<std::optional<QByteArray>> read(QString account) = 0;
    // Stores or replaces the secret of `account`; a failure is not reported.
    virtual void write(const QString& account, const QByteArray& secret) = 0;
    // Removes the secret of `account` if there is one; a failure is not reported.
    virtual void remove(const QString& account) = 0;
    // Calls `done` once, when the writes and removals asked for so far are carried out or when
    // `limit` has passed, whichever comes first: a quit waits for them, but not for long.
    virtual void whenWritesFinished(Scheduler& scheduler, Milliseconds limit,
                                    std::function<void()> done) = 0;
};
