#include "platform/KeychainSecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

bool secretServiceReachable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(secretServiceName))
        return true;
    const QDBusReply<QStringList> activatable =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(secretServiceName);
}

template <typename JobType> JobType* makeJob(const QString& service, const QString& account) {
    auto* job = new JobType(service);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)), m_available(secretServiceReachable()) {}

std::optional<QByteArray> KeychainSecretStore::read(const QString& account) {
    if (!m_available)
        return std::nullopt;
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // qtkeychain runs its jobs one at a time in the order started, so this read sees every
    // write and removal asked for before it.
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::optional<QByteArray> secret;
    if (job->error() == QKeychain::NoError)
        secret = job->binaryData();
    delete job;
    return secret;
}

void KeychainSecretStore::write(const QString& account, const QByteArray& secret) {
    if (!m_available)
        return;
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    job->setBinaryData(secret);
    job->start(); // deletes itself when done
}

void KeychainSecretStore::remove(const QString& account) {
    if (!m_available)
        return;
    makeJob<QKeychain::DeletePasswordJob>(m_service, account)->start();
}
