/*
 * Stores secrets through qtkeychain jobs that run while the event loop does. The constructor
 * checks once whether the Secret Service is reachable, and every call afterwards does nothing when
 * it was not. read() awaits its job through JobFinished. write() and remove() count their jobs in
 * m_pendingWrites. whenWritesFinished() calls back when that count reaches zero or its time limit
 * passes, whichever comes first.
 */
#include "platform/KeychainSecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

// A service that is not running yet still counts when the bus can start it on demand.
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

// The insecure fallback is switched off so a secret is never stored outside the Secret Service.
template <typename JobType> JobType* makeJob(const QString& service, const QString& account) {
    auto* job = new JobType(service);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job; // deletes itself after it has finished
}

// Resumes its awaiter when the job has finished, also when it finishes before the co_await.
class JobFinished {
public:
    // The state is shared with the signal handler, so a job that finishes before the co_await only
    // sets done, and await_ready then skips the suspend.
    explicit JobFinished(QKeychain::Job* job) : m_state(std::make_shared<State>()) {
        QObject::connect(job, &QKeychain::Job::finished, job, [state = m_state] {
            state->done = true;
            if (state->waiter)
                std::exchange(state->waiter, {}).resume();
        });
    }

    [[nodiscard]] bool await_ready() const noexcept { return m_state->done; }
    // Suspends only when await_ready found the job unfinished, so the handler resumes the waiter
    // exactly once.
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
    void await_resume() const noexcept {}

private:
    struct State {
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_available(secretServiceReachable()) {}

QCoro::Task<std::optional<QByteArray>> KeychainSecretStore::read(QString account) {
    if (!m_available)
        co_return std::nullopt;
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    JobFinished finished(job);
    // qtkeychain runs its jobs one at a time in the order started, so this read sees every
    // write and removal asked for before it.
    job->start();
    co_await finished;
    // Resumed from the job's finished signal: the job is still alive here.
    std::optional<QByteArray> secret;
    // Any error, including an account with no entry, reads as nullopt.
    if (job->error() == QKeychain::NoError)
        secret = job->binaryData();
    co_return secret;
}

void KeychainSecretStore::write(const QString& account, const QByteArray& secret) {
    if (!m_available)
        return;
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    job->setBinaryData(secret);
    track(job);
    job->start();
}

void KeychainSecretStore::remove(const QString& account) {
    if (!m_available)
        return;
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, account);
    track(job);
    job->start();
}

// The connection uses this store as its context, so the counter is never touched once the store is
// gone.
void KeychainSecretStore::track(QKeychain::Job* job) {
    ++m_pendingWrites;
    connect(job, &QKeychain::Job::finished, this, [this] {
        if (--m_pendingWrites == 0)
            Q_EMIT writesFinished();
    });
}

// Whichever comes first, the writesFinished signal or the timer, runs done. The other then finds
// the shared function empty and does nothing. For example, with two writes pending and a 500 ms
// limit, done runs when the second write finishes or after 500 ms.
void KeychainSecretStore::whenWritesFinished(Scheduler& scheduler, Milliseconds limit,
                                             std::function<void()> done) {
    if (m_pendingWrites == 0) {
        done();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    const auto fire = [once] {
        if (*once)
            std::exchange(*once, {})();
    };
    // The single-shot connection disconnects itself after the first emission, so later batches of
    // writes do not run fire again.
    connect(this, &KeychainSecretStore::writesFinished, this, fire, Qt::SingleShotConnection);
    scheduler.after(limit, this, fire);
}
