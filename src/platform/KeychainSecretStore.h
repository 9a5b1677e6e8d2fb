#pragma once

#include "platform/SecretStore.h"

// SecretStore over qtkeychain on the desktop's Secret Service. Never falls back to qtkeychain's
// plain-text storage: without a Secret Service on the session bus, nothing is read or kept.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    // Whether a Secret Service is running or can be started on the session bus.
    bool isAvailable() const { return m_available; }

    std::optional<QByteArray> read(const QString& account) override;
    void write(const QString& account, const QByteArray& secret) override;
    void remove(const QString& account) override;

private:
    QString m_service;
    bool m_available;
};
