/*
 * Keeps the defaults in a hash behind one mutex that every method takes, so writers and readers on
 * different threads see whole updates. Writes record their key and take on whatever failure
 * failSaves last set, which saveError then reports.
 */
#include "fakes/InMemoryDefaultsStore.h"

InMemoryDefaultsStore::InMemoryDefaultsStore(QHash<QString, DefaultsValue> initial)
    : m_values(std::move(initial)) {}

std::optional<DefaultsValue> InMemoryDefaultsStore::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void InMemoryDefaultsStore::setValue(const QString& key, const DefaultsValue& value) {
    std::lock_guard lock(m_mutex);
    // Replaces any value already under the key.
    m_values.insert(key, value);
    // Every write is recorded, repeats and unchanged values included; removals are not.
    m_writtenKeys.append(key);
    // The save error follows the failure mode in force at the latest write, so calling failSaves
    // alone changes nothing that saveError reports until the next write or removal.
    m_saveError = m_failingWith;
}

void InMemoryDefaultsStore::removeValue(const QString& key) {
    std::lock_guard lock(m_mutex);
    m_values.remove(key);
    m_saveError = m_failingWith;
}

QString InMemoryDefaultsStore::saveError() const {
    std::lock_guard lock(m_mutex);
    return m_saveError;
}

void InMemoryDefaultsStore::failSaves(const QString& error) {
    std::lock_guard lock(m_mutex);
    m_failingWith = error;
}

QStringList InMemoryDefaultsStore::writtenKeys() const {
    std::lock_guard lock(m_mutex);
    return m_writtenKeys;
}

void InMemoryDefaultsStore::clearWrittenKeys() {
    std::lock_guard lock(m_mutex);
    m_writtenKeys.clear();
}
