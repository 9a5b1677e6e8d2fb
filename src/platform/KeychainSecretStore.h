#pragma once

#include "base/Scheduler.h"
#include "platform/SecretStore.h"

#include <QObject>

#include <functional>

namespace QKeychain {
class Job;
}

// SecretStore over qtkeychain on the desktop's Secret Service. Never falls back to qtkeychain's
// plain-text storage: without a Secret Service on the session bus, nothing is read or kept.
// Every call returns at once; the Secret Service answers while the event loop runs.
class KeychainSecretStore final : public QObject, public SecretStore {
    Q_OBJECT
public:
    explicit KeychainSecretStore(QString service, QObject* parent = nullptr);

    // Whether a Secret Service is running or can be started on the session bus.
    bool isAvailable() const { return m_available; }

    QCoro::Task<std::optional<QByteArray>> read(QString account) override;
    void write(const QString& account, const QByteArray& secret) override;
    void remove(const QString& account) override;

    // Writes and removals asked for and not yet carried out.
    int pendingWrites() const { return m_pendingWrites; }
    void whenWritesFinished(Scheduler& scheduler, Milliseconds limit,
                            std::function<void()> done) override;

signals:
    void writesFinished();

private:
    void track(QKeychain::Job* job);

    QString m_service;
    bool m_available;
    int m_pendingWrites = 0;
};
