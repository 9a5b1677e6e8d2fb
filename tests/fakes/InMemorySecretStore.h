#pragma once

#include "platform/SecretStore.h"

#include <QHash>

// The secret store in memory. `failWrites` makes writes and removals fail silently, as a locked
// or missing keyring would; `reads` counts the reads.
class InMemorySecretStore final : public SecretStore {
public:
    std::optional<QByteArray> read(const QString& account) override {
        ++reads;
        const auto found = secrets.constFind(account);
        if (found == secrets.cend())
            return std::nullopt;
        return *found;
    }
    void write(const QString& account, const QByteArray& secret) override {
        if (!failWrites)
            secrets.insert(account, secret);
    }
    void remove(const QString& account) override {
        if (!failWrites)
            secrets.remove(account);
    }

    QHash<QString, QByteArray> secrets;
    bool failWrites = false;
    int reads = 0;
};
