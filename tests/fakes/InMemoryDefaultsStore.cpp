#include "fakes/InMemoryDefaultsStore.h"

InMemoryDefaultsStore::InMemoryDefaultsStore(QHash<QString, DefaultsValue> initial)
    : values_(std::move(initial)) {}

std::optional<DefaultsValue> InMemoryDefaultsStore::value(const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.cend())
        return std::nullopt;
    return *it;
}

void InMemoryDefaultsStore::setValue(const QString& key, const DefaultsValue& value) {
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    writtenKeys_.append(key);
}

void InMemoryDefaultsStore::removeValue(const QString& key) {
    std::lock_guard lock(mutex_);
    values_.remove(key);
}

QStringList InMemoryDefaultsStore::writtenKeys() const {
    std::lock_guard lock(mutex_);
    return writtenKeys_;
}

void InMemoryDefaultsStore::clearWrittenKeys() {
    std::lock_guard lock(mutex_);
    writtenKeys_.clear();
}
