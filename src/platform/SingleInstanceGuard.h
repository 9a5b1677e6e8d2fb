#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running instance per user: a second launch asks the first to handle a reopen request and
// then ends.
class SingleInstanceGuard final : public QObject {
    Q_OBJECT
public:
    // `key` names the instance (one per user and display by default).
    explicit SingleInstanceGuard(QString key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is now the running instance. Otherwise the running one has been
    // sent a reopen request (when it answered) and this process should exit. Of several
    // processes that claim at once, exactly one is told true: the one that takes the lock file
    // in the runtime folder, which it holds until the guard is destroyed.
    bool claim();

    static QString defaultKey();

Q_SIGNALS:
    void reopenRequested();

private:
    bool notifyRunningInstance(int attempts);
    void listen();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
