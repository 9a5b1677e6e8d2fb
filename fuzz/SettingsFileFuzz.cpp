// Arbitrary bytes as the settings file. The store reads what it can, keeps a file it cannot read
// aside, and every value it read survives a save and a fresh read.

#include "FuzzCheck.h"
#include "platform/JsonFileDefaultsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder(fuzzScratchBase() + QStringLiteral("/settings-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Files set aside by earlier inputs would pile up.
    QDir scratch(folder.path());
    for (const QString& name : scratch.entryList(QDir::Files | QDir::Hidden | QDir::System))
        scratch.remove(name);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const bool readable = parseError.error == QJsonParseError::NoError && document.isObject();
    const QStringList keys = document.object().keys();

    JsonFileDefaultsStore store(path);
    const bool keptAside = !scratch
                                .entryList({QStringLiteral("defaults.json.damaged-*")},
                                           QDir::Files | QDir::Hidden | QDir::System)
                                .isEmpty();
    if (keptAside == (readable || bytes.isEmpty()))
        fuzzFailure("settings file", "a file set aside that was readable, or the reverse");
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
