#include "platform/JsonFileDefaultsStore.h"

#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QString boolTag = QStringLiteral("bool");
const QString intTag = QStringLiteral("int");
const QString doubleTag = QStringLiteral("double");
const QString textTag = QStringLiteral("text");

QJsonObject encode(const DefaultsValue& value) {
    if (const auto* b = std::get_if<bool>(&value))
        return {{boolTag, *b}};
    if (const auto* i = std::get_if<qint64>(&value))
        return {{intTag, *i}};
    if (const auto* d = std::get_if<double>(&value))
        return {{doubleTag, *d}};
    return {{textTag, std::get<QString>(value)}};
}

// An entry that is not exactly one known tag with a value of its type is skipped.
std::optional<DefaultsValue> decode(const QJsonValue& entry) {
    const QJsonObject object = entry.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue value = object.begin().value();
    if (tag == boolTag && value.isBool())
        return value.toBool();
    if (tag == textTag && value.isString())
        return value.toString();
    if (tag == doubleTag && value.isDouble())
        return value.toDouble();
    if (tag == intTag && value.isDouble()) {
        // Integers parse exactly into a 64-bit value; a fraction or an overflow would not
        // round-trip, so it is no integer.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
    }
    return std::nullopt;
}
} // namespace

JsonFileDefaultsStore::JsonFileDefaultsStore(QString filePath) : filePath_(std::move(filePath)) {
    load();
}

void JsonFileDefaultsStore::load() {
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        if (auto value = decode(it.value()))
            values_.insert(it.key(), std::move(*value));
}

std::optional<DefaultsValue> JsonFileDefaultsStore::value(const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.cend())
        return std::nullopt;
    return *it;
}

void JsonFileDefaultsStore::setValue(const QString& key, const DefaultsValue& value) {
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    save();
}

void JsonFileDefaultsStore::removeValue(const QString& key) {
    std::lock_guard lock(mutex_);
    if (values_.remove(key))
        save();
}

void JsonFileDefaultsStore::save() const {
    QJsonObject root;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        root.insert(it.key(), encode(it.value()));

    // The values stay in memory when the file cannot be written; the next change tries again.
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit())
        logLine(QStringLiteral("Couldn't save the settings to %1: %2")
                    .arg(filePath_, file.errorString()));
}
