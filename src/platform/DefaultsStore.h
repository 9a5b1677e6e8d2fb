#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <variant>

using DefaultsValue = std::variant<bool, qint64, double, QString>;

// Typed values by key, kept across launches. A value keeps the type it was written with.
// The typed readers follow the user-defaults conventions the settings rely on.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    [[nodiscard]] virtual std::optional<DefaultsValue> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const DefaultsValue& value) = 0;
    virtual void removeValue(const QString& key) = 0;
    // Why the last save of the values failed, as the system tells it; empty once a save succeeds
    // (the values stay in memory either way).
    [[nodiscard]] virtual QString saveError() const = 0;

    // Text as stored; a stored number (a Boolean counts as one: "1" or "0") reads as its decimal
    // text.
    [[nodiscard]] std::optional<QString> text(const QString& key) const;
    // Only a value stored as an integer; text, Booleans and reals never convert.
    [[nodiscard]] std::optional<qint64> integer(const QString& key) const;
    // Only a value stored as a Boolean.
    [[nodiscard]] std::optional<bool> boolean(const QString& key) const;
    // A real, or an integer widened to a real.
    [[nodiscard]] std::optional<double> real(const QString& key) const;

protected:
    DefaultsStore() = default;
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;
};
