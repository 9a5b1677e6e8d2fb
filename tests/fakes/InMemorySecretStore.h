#pragma once

#include "platform/SecretStore.h"

#include <QHash>

// The secret store in memory. `failWrites` makes writes and removals fail silently, as a locked
// or missing keyring would; `reads` counts the reads. A read answers at once.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QByteArray>> read(QString account) override {
        ++reads;
        const auto found = secrets.constFind(account);
        if (found == secrets.cend())
            co_return std::nullopt;
        co_return QByteArray(*found);
    }
    void write(const QString& account, const QByteArray& secret) override {
        if (!failWrites)
            secrets.insert(account, secret);
    }
    void remove(const QString& account) override {
        if (!failWrites)
            secrets.remove(account);
    }

    // Writes take effect at once: nothing is left to wait for.
    void whenWritesFinished(Scheduler&, Milliseconds, std::function<void()> done) override {
        done();
    }

    QHash<QString, QByteArray> secrets;
    bool failWrites = false;
    int reads = 0;
};
