#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <tuple>

// Records the calls of one operation of a fake: the arguments of each call in order, and the
// operation's name in a log shared by all operations of the fake (to check the order of calls
// across operations).
template <typename... Args> class FakeCallRecorder {
public:
    using Arguments = std::tuple<Args...>;

    FakeCallRecorder(QString name, QStringList* sharedLog)
        : m_name(std::move(name)), m_sharedLog(sharedLog) {}
    FakeCallRecorder(const FakeCallRecorder&) = delete;
    FakeCallRecorder& operator=(const FakeCallRecorder&) = delete;

    const QString& name() const { return m_name; }
    const QList<Arguments>& calls() const { return m_calls; }
    qsizetype callCount() const { return m_calls.size(); }
    // The arguments of the latest call; throws std::logic_error when there was none.
    const Arguments& lastCall() const {
        if (m_calls.isEmpty())
            throw std::logic_error(("no call of " + m_name).toStdString());
        return m_calls.last();
    }
    void clearCalls() { m_calls.clear(); }

    void record(Args... args) {
        m_calls.append(Arguments{std::move(args)...});
        if (m_sharedLog)
            m_sharedLog->append(m_name);
    }

private:
    QString m_name;
    QStringList* m_sharedLog;
    QList<Arguments> m_calls;
};
