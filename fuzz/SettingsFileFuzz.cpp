// Arbitrary bytes as the settings file. The store reads what it can, and every value it read
// survives a save and a fresh read.

#include "FuzzCheck.h"
#include "platform/JsonFileDefaultsStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile::remove(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
    }
    const QStringList keys = QJsonDocument::fromJson(bytes).object().keys();

    JsonFileDefaultsStore store(path);
    for (const QString& key : keys) {
        store.text(key);
        store.integer(key);
        store.boolean(key);
        store.real(key);
    }
    store.setValue(QStringLiteral("fuzzWritten"), qint64(1)); // saves every value
    const JsonFileDefaultsStore reread(path);
    for (const QString& key : keys)
        if (reread.value(key) != store.value(key))
            fuzzFailure("settings file", "a value changed on a save and reload");
    if (reread.integer(QStringLiteral("fuzzWritten")) != 1)
        fuzzFailure("settings file", "the written value did not read back");
    return 0;
}
