#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running instance per user: a second launch asks the first to handle a reopen request and
// then ends.
class SingleInstanceGuard final : public QObject {
    Q_OBJECT
public:
    // `key` names the instance (one per user and display by default).
    explicit SingleInstanceGuard(QString key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is now the running instance. Otherwise the running one has been
    // sent a reopen request (when it answered) and this process should exit.
    bool claim();

    static QString defaultKey();

signals:
    void reopenRequested();

private:
    bool notifyRunningInstance();

    QString m_key;
    QLocalServer* m_server = nullptr;
};
