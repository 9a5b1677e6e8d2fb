/*
 * Keeps the user defaults in a QHash guarded by m_mutex. Each value is stored as a one-key JSON
 * object whose key names its type. The constructor loads the file once. Every change then
 * re-encodes the whole hash and writes it through AtomicFileWrite while the lock is still held, so
 * saves never overlap. A file that cannot be used is renamed aside so that the next save does not
 * overwrite what it held.
 */
#include "platform/JsonFileDefaultsStore.h"

#include "base/AtomicFileWrite.h"
#include "base/BoundedFileRead.h"
#include "base/JsonFieldReader.h"
#include "base/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
const QString boolTag = QStringLiteral("bool");
const QString intTag = QStringLiteral("int");
const QString doubleTag = QStringLiteral("double");
const QString textTag = QStringLiteral("text");

// Far beyond any real settings file; a larger one is not read.
constexpr qint64 sizeLimit = 16 * 1024 * 1024;

// Any value that is not a bool, an integer or a double is written under the text tag.
QJsonObject encode(const DefaultsValue& value) {
    if (const auto* b = std::get_if<bool>(&value))
        return {{boolTag, *b}};
    if (const auto* i = std::get_if<qint64>(&value))
        return {{intTag, *i}};
    if (const auto* d = std::get_if<double>(&value))
        return {{doubleTag, *d}};
    return {{textTag, std::get<QString>(value)}};
}

// Lifts a field reader's optional into a DefaultsValue, passing an absent value through unchanged.
template <typename T> std::optional<DefaultsValue> defaultsValue(std::optional<T> value) {
    if (!value)
        return std::nullopt;
    return DefaultsValue(std::move(*value));
}

// An entry that is not exactly one known tag with a value of its type is skipped.
std::optional<DefaultsValue> decode(const QJsonValue& entry) {
    // A value that is not an object becomes an empty object, so the size check below rejects it
    // too.
    const QJsonObject object = entry.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue value = object.begin().value();
    if (tag == boolTag)
        return defaultsValue(jsonBool(value));
    if (tag == textTag)
        return defaultsValue(jsonString(value));
    if (tag == doubleTag)
        return defaultsValue(jsonNumber(value));
    if (tag == intTag)
        return defaultsValue(jsonInteger(value));
    return std::nullopt;
}
} // namespace

JsonFileDefaultsStore::JsonFileDefaultsStore(QString filePath) : m_filePath(std::move(filePath)) {
    load();
}

// Runs only from the constructor, before any other thread can reach the store, so it takes no
// lock. For example, a file holding [1] parses but is not an object, so it counts as damaged and
// is set aside.
void JsonFileDefaultsStore::load() {
    const BoundedFileRead file = readRegularFile(m_filePath, sizeLimit);
    if (file.status == BoundedFileRead::Status::missing)
        return;
    QJsonParseError parseError{};
    const QJsonDocument document =
        file.ok() ? QJsonDocument::fromJson(file.contents, &parseError) : QJsonDocument();
    // Entries that fail to decode are dropped one by one; the rest of the file still loads.
    if (file.ok() && parseError.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject root = document.object();
        for (auto it = root.begin(); it != root.end(); ++it)
            if (auto value = decode(it.value()))
                m_values.insert(it.key(), std::move(*value));
        return;
    }
    const QString problem =
        file.ok() ? QStringLiteral("%1 is damaged").arg(m_filePath) : file.problem(m_filePath);
    // An empty file is left where it is rather than moved aside, since there is nothing in it to
    // keep.
    if (file.ok() && file.contents.isEmpty()) {
        qCInfo(lcPlatform, "The settings file %s is empty; using the defaults",
               qUtf8Printable(m_filePath));
        return;
    }
    setAside(problem);
}

// The next save would replace the file: what it held is kept beside it under a timestamped
// name (a link is moved, never its target).
void JsonFileDefaultsStore::setAside(const QString& problem) {
    // The milliseconds in the stamp keep two set-asides made within the same second apart.
    const QString stamped =
        m_filePath + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const auto taken = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    QString keptPath = stamped;
    // A name already taken, even by a dangling link, gets a counter: the first collision tries
    // "-2", then "-3", and so on.
    for (int copy = 2; taken(keptPath); ++copy)
        keptPath = stamped + QLatin1Char('-') + QString::number(copy);
    // rename(2) itself: QFile::rename would fall back to copying the contents.
    if (::rename(QFile::encodeName(m_filePath).constData(),
                 QFile::encodeName(keptPath).constData()) == 0)
        qCWarning(lcPlatform,
                  "Couldn't read the settings: %s; kept it as %s and using the defaults",
                  qUtf8Printable(problem), qUtf8Printable(keptPath));
    else
        qCWarning(lcPlatform, "Couldn't read the settings: %s; using the defaults",
                  qUtf8Printable(problem));
}

// Returns a copy, so the caller holds nothing that is guarded by the lock.
std::optional<DefaultsValue> JsonFileDefaultsStore::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

// The save happens inside the lock, so concurrent changes are written one after another.
void JsonFileDefaultsStore::setValue(const QString& key, const DefaultsValue& value) {
    std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
    save();
}

void JsonFileDefaultsStore::removeValue(const QString& key) {
    std::lock_guard lock(m_mutex);
    // Removing a key that is absent writes nothing.
    if (m_values.remove(key))
        save();
}

QString JsonFileDefaultsStore::saveError() const {
    std::lock_guard lock(m_mutex);
    return m_saveError;
}

// Every save writes out every value in memory, not just the one that changed.
void JsonFileDefaultsStore::save() {
    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), encode(it.value()));

    // The values stay in memory when the file cannot be written; the next change tries again.
    const auto failed = [this](const QString& kind, const QString& reason) {
        m_saveError = reason;
        m_saveFailures.failed(
            kind, QStringLiteral("Couldn't save the settings to %1: %2").arg(m_filePath, reason));
    };
    const QFileInfo target(m_filePath);
    // A directory or another non-file at the path is refused before anything is created or
    // written.
    if (target.exists() && !target.isFile())
        return failed(QStringLiteral("not a regular file"),
                      QStringLiteral("it is not a regular file"));
    const QString folder = target.absolutePath();
    QDir().mkpath(folder);
    removeLeftoverTemporaryFiles(folder, target.fileName());
    AtomicFileWrite file(m_filePath);
    // commit() is tried only if stage() succeeded. The error code doubles as the kind passed to
    // m_saveFailures.
    if (!file.stage(QJsonDocument(root).toJson(QJsonDocument::Indented)) || !file.commit())
        return failed(QString::number(file.error()), file.errorString());
    // A success clears the error that saveError() reports.
    m_saveError.clear();
    m_saveFailures.succeeded();
}
