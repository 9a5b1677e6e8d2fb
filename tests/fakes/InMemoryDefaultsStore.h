#pragma once

#include "platform/DefaultsStore.h"

#include <QHash>
#include <QStringList>
#include <mutex>

// The user defaults in memory, with the typed semantics of the real store. Records the keys
// written, in order, so tests can see every write (including writes of an unchanged value), and
// fails the saves a test asks it to fail.
class InMemoryDefaultsStore final : public DefaultsStore {
public:
    InMemoryDefaultsStore() = default;
    explicit InMemoryDefaultsStore(QHash<QString, DefaultsValue> initial);

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void removeValue(const QString& key) override;
    QString saveError() const override;

    // Each save from now on fails with `error` (the values stay in memory, as in the real store);
    // with an empty one they succeed again.
    void failSaves(const QString& error);

    QStringList writtenKeys() const;
    void clearWrittenKeys();

private:
    mutable std::mutex m_mutex;
    QHash<QString, DefaultsValue> m_values;
    QStringList m_writtenKeys;
    QString m_failingWith;
    QString m_saveError;
};
