#pragma once

#include "base/FailureLog.h"
#include "platform/DefaultsStore.h"

#include <QHash>
#include <mutex>

// The user defaults on Linux: one JSON object in a file, each value tagged with its type
// ({"hotkeyKeyCode": {"int": 38}}) so that types survive a reload. The file is read once here
// and rewritten whole, atomically, on every change. A missing file reads as empty; one that is
// damaged, too large or no regular file reads as empty too and is moved aside, so that the next
// save does not destroy what it held. Safe to use from several threads.
class JsonFileDefaultsStore final : public DefaultsStore {
public:
    explicit JsonFileDefaultsStore(QString filePath);

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void removeValue(const QString& key) override;
    QString saveError() const override;

private:
    void load();
    void setAside(const QString& problem);
    void save(); // with m_mutex held

    const QString m_filePath;
    mutable std::mutex m_mutex;
    QHash<QString, DefaultsValue> m_values;
    QString m_saveError;
    mutable FailureLog m_saveFailures{lcPlatform()};
};
