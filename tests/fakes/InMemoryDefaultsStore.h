#pragma once

#include "platform/DefaultsStore.h"

#include <QHash>
#include <QStringList>
#include <mutex>

// The user defaults in memory, with the typed semantics of the real store. Records the keys
// written, in order, so tests can see every write (including writes of an unchanged value).
class InMemoryDefaultsStore final : public DefaultsStore {
public:
    InMemoryDefaultsStore() = default;
    explicit InMemoryDefaultsStore(QHash<QString, DefaultsValue> initial);

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void removeValue(const QString& key) override;

    QStringList writtenKeys() const;
    void clearWrittenKeys();

private:
    mutable std::mutex m_mutex;
    QHash<QString, DefaultsValue> m_values;
    QStringList m_writtenKeys;
};
