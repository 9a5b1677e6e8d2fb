#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The user's secrets (the Keychain's generic passwords), one per account name under the
// store's service name. Calls take effect in the order they were made. Main thread only.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret of `account`; nothing when there is none or the store can't be reached.
    // Waits for the store's answer.
    virtual std::optional<QByteArray> read(const QString& account) = 0;
    // Stores or replaces the secret of `account`; a failure is not reported.
    virtual void write(const QString& account, const QByteArray& secret) = 0;
    // Removes the secret of `account` if there is one; a failure is not reported.
    virtual void remove(const QString& account) = 0;
};
