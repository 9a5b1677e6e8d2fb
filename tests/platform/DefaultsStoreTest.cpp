/*
 * Tests JsonFileDefaultsStore, which keeps typed settings in one JSON file, and the typed readers
 * it shares with InMemoryDefaultsStore. Each value is a bool, a 64-bit integer, a double or text,
 * stored as an object with one tag that names its type. The tests cover reloads, the file's
 * layout, and unreadable, damaged, oversized or non-regular files. They also cover reads alongside
 * writes, failed saves logged once per kind, and the clearing of temporary files left by a killed
 * save.
 */
#include "fakes/InMemoryDefaultsStore.h"
#include "platform/JsonFileDefaultsStore.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace {

struct TypedValueCase {
    const char* name;
    DefaultsValue value;
};

// Integers at 2^53 + 1, 2^62 and the int64 limits must come back exact, although a double holds
// integers exactly only up to 2^53. 2.0 must come back as a double and "38" as text.
const TypedValueCase typedValues[] = {
    {"true", true},
    {"false", false},
    {"zero", qint64{0}},
    {"negative", qint64{-1}},
    {"twoToThe62", qint64{1} << 62},
    {"twoToThe53PlusOne", (qint64{1} << 53) + 1},
    {"int64Max", std::numeric_limits<qint64>::max()},
    {"int64Min", std::numeric_limits<qint64>::min()},
    {"wholeDouble", 2.0},
    {"fraction", 2.5},
    {"negativeFraction", -0.1},
    {"hugeDouble", 1e300},
    {"emptyText", QString()},
    {"numericText", QStringLiteral("38")},
    {"unicodeText", QStringLiteral("Björk \"Homogenic\" ✓")},
};

class JsonFileDefaultsStoreTest : public ::testing::Test {
protected:
    // Two folders deep and not created in advance, so a save has to create them.
    QString path() const { return dir.filePath(QStringLiteral("nested/Murrelow/defaults.json")); }
    // In this void helper an ASSERT returns only from the helper, not from the test.
    void writeFile(const QByteArray& contents) {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QJsonObject readFileObject() const {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir dir;
};

TEST_F(JsonFileDefaultsStoreTest, EveryTypeSurvivesAReload) {
    {
        JsonFileDefaultsStore store(path());
        for (const auto& c : typedValues)
            store.setValue(QString::fromLatin1(c.name), c.value);
    }
    JsonFileDefaultsStore reloaded(path());
    for (const auto& c : typedValues) {
        SCOPED_TRACE(c.name);
        const auto value = reloaded.value(QString::fromLatin1(c.name));
        ASSERT_TRUE(value.has_value());
        // Checks the stored kind on its own, so 2.0 read back as integer 2 fails with a clear
        // message.
        EXPECT_EQ(value->index(), c.value.index());
        EXPECT_TRUE(*value == c.value);
    }
}

TEST_F(JsonFileDefaultsStoreTest, FileHoldsOneTaggedObjectWrittenWhole) {
    JsonFileDefaultsStore store(path());
    store.setValue(QStringLiteral("hotkeyKeyCode"), qint64{38});
    store.setValue(QStringLiteral("showAlbumText"), false);
    store.setValue(QStringLiteral("scale"), 2.0);
    store.setValue(QStringLiteral("viewSize"), QStringLiteral("big"));

    // One object, one key per setting, each wrapped in an object whose single key names the type.
    const QJsonObject expected{
        {"hotkeyKeyCode", QJsonObject{{"int", 38}}},
        {"showAlbumText", QJsonObject{{"bool", false}}},
        {"scale", QJsonObject{{"double", 2.0}}},
        {"viewSize", QJsonObject{{"text", "big"}}},
    };
    EXPECT_EQ(readFileObject(), expected);
    // The atomic save leaves no temporary file beside the defaults.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("defaults.json")});
}

TEST_F(JsonFileDefaultsStoreTest, RemovalAndOverwritePersist) {
    {
        JsonFileDefaultsStore store(path());
        store.setValue(QStringLiteral("kept"), qint64{1});
        store.setValue(QStringLiteral("gone"), qint64{2});
        store.setValue(QStringLiteral("retyped"), qint64{3});
        store.removeValue(QStringLiteral("gone"));
        store.setValue(QStringLiteral("retyped"), QStringLiteral("3"));
    }
    JsonFileDefaultsStore reloaded(path());
    EXPECT_EQ(reloaded.integer(QStringLiteral("kept")), 1);
    EXPECT_FALSE(reloaded.value(QStringLiteral("gone")).has_value());
    // A key set first as an integer and then as text reads back as text only.
    EXPECT_EQ(reloaded.value(QStringLiteral("retyped")), DefaultsValue(QStringLiteral("3")));
}

TEST_F(JsonFileDefaultsStoreTest, MissingFileReadsEmptyAndCreatesNothing) {
    JsonFileDefaultsStore store(path());
    EXPECT_FALSE(store.value(QStringLiteral("anything")).has_value());
    store.removeValue(QStringLiteral("anything"));
    // Neither reading nor removing an absent key writes a file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(JsonFileDefaultsStoreTest, UnreadableContentsReadEmpty) {
    // Empty, not JSON, cut short, a JSON array, a bare string, and bytes that are not valid UTF-8.
    const QByteArray contents[] = {
        "",
        "not json at all",
        "{\"viewSize\": {\"text\": \"big\"",
        "[{\"text\": \"big\"}]",
        "\"viewSize\"",
        QByteArray("\x00\xff\xfe{", 4),
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content.toStdString());
        writeFile(content);
        JsonFileDefaultsStore store(path());
        EXPECT_FALSE(store.value(QStringLiteral("viewSize")).has_value());
        // A later write replaces the unreadable file with a readable one.
        store.setValue(QStringLiteral("viewSize"), QStringLiteral("medium"));
        EXPECT_EQ(JsonFileDefaultsStore(path()).text(QStringLiteral("viewSize")),
                  QStringLiteral("medium"));
    }
}

TEST_F(JsonFileDefaultsStoreTest, MalformedEntriesAreSkippedAndTheRestLoads) {
    // Only "good" is well formed. The rest lack a tag, use an unknown tag or two tags, or hold a
    // value of the wrong JSON type for their tag (a fraction or text as int, a number as bool or
    // text, null as double).
    writeFile(R"({
        "good": {"int": 7},
        "untagged": 7,
        "unknownTag": {"date": "2024-01-01"},
        "twoTags": {"int": 1, "text": "1"},
        "fractionAsInt": {"int": 1.5},
        "textAsInt": {"int": "38"},
        "numberAsBool": {"bool": 1},
        "numberAsText": {"text": 5},
        "nullDouble": {"double": null}
    })");
    JsonFileDefaultsStore store(path());
    EXPECT_EQ(store.value(QStringLiteral("good")), DefaultsValue(qint64{7}));
    for (const char* key : {"untagged", "unknownTag", "twoTags", "fractionAsInt", "textAsInt",
                            "numberAsBool", "numberAsText", "nullDouble"})
        EXPECT_FALSE(store.value(QString::fromLatin1(key)).has_value()) << key;
}

TEST_F(JsonFileDefaultsStoreTest, ReadsWhileAnotherThreadWrites) {
    JsonFileDefaultsStore store(path());
    // Reads run on a pool thread while the main thread writes 50 values; a fresh store must then
    // find the last one, 49.
    auto reader = QtConcurrent::run([&store] {
        int seen = 0;
        for (int i = 0; i < 2000; ++i)
            seen += store.integer(QStringLiteral("counter")).has_value() ? 1 : 0;
        return seen;
    });
    for (qint64 i = 0; i < 50; ++i)
        store.setValue(QStringLiteral("counter"), i);
    reader.waitForFinished();
    EXPECT_EQ(JsonFileDefaultsStore(path()).integer(QStringLiteral("counter")), 49);
}

// The reading conventions hold for every store, the real one and the test double alike.
struct ReaderCase {
    const char* name;
    std::optional<DefaultsValue> stored;
    std::optional<QString> text;
    std::optional<qint64> integer;
    std::optional<bool> boolean;
    std::optional<double> real;
};

// text gives every value as text (38 gives "38", 2.0 gives "2", true gives "1"). integer answers
// only for integers and boolean only for bools. real answers for integers and doubles. Stored text
// is never parsed into a number or a bool.
const ReaderCase readerCases[] = {
    {"absent", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"text", QStringLiteral("spotify"), QStringLiteral("spotify"), std::nullopt, std::nullopt,
     std::nullopt},
    {"numericText", QStringLiteral("38"), QStringLiteral("38"), std::nullopt, std::nullopt,
     std::nullopt},
    {"trueText", QStringLiteral("true"), QStringLiteral("true"), std::nullopt, std::nullopt,
     std::nullopt},
    {"integer", qint64{38}, QStringLiteral("38"), 38, std::nullopt, 38.0},
    {"negativeInteger", qint64{-1}, QStringLiteral("-1"), -1, std::nullopt, -1.0},
    {"largeInteger", qint64{1} << 62, QStringLiteral("4611686018427387904"), qint64{1} << 62,
     std::nullopt, 4611686018427387904.0},
    {"wholeReal", 2.0, QStringLiteral("2"), std::nullopt, std::nullopt, 2.0},
    {"fractionReal", 2.5, QStringLiteral("2.5"), std::nullopt, std::nullopt, 2.5},
    {"true", true, QStringLiteral("1"), std::nullopt, true, std::nullopt},
    {"false", false, QStringLiteral("0"), std::nullopt, false, std::nullopt},
};

template <typename Store> class DefaultsReaderTest : public ::testing::Test {
protected:
    // The file store gets a path in its own temporary folder, fresh for each test.
    std::unique_ptr<DefaultsStore> makeStore() {
        if constexpr (std::is_same_v<Store, JsonFileDefaultsStore>)
            return std::make_unique<JsonFileDefaultsStore>(dir.filePath("defaults.json"));
        else
            return std::make_unique<Store>();
    }
    QTemporaryDir dir;
};
using StoreTypes = ::testing::Types<JsonFileDefaultsStore, InMemoryDefaultsStore>;
TYPED_TEST_SUITE(DefaultsReaderTest, StoreTypes);

TYPED_TEST(DefaultsReaderTest, TypedReadersFollowTheDefaultsConventions) {
    auto store = this->makeStore();
    const QString key = QStringLiteral("key");
    for (const auto& c : readerCases) {
        SCOPED_TRACE(c.name);
        // The cases run in order on one key, each replacing the value before it; "absent" removes
        // a key that was never set.
        if (c.stored)
            store->setValue(key, *c.stored);
        else
            store->removeValue(key);
        EXPECT_EQ(store->value(key), c.stored);
        EXPECT_EQ(store->text(key), c.text);
        EXPECT_EQ(store->integer(key), c.integer);
        EXPECT_EQ(store->boolean(key), c.boolean);
        EXPECT_EQ(store->real(key), c.real);
    }
}

} // namespace

TEST_F(JsonFileDefaultsStoreTest, ADamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
    // Truncated JSON: the last value and the closing brace are cut off.
    const QByteArray damaged = R"({"viewSize": {"text": "large"}, "hotkeyKeyCode": {"int": 3)";
    writeFile(damaged);
    LogCapture log;
    {
        JsonFileDefaultsStore store(path());
        EXPECT_FALSE(store.value(QStringLiteral("viewSize")).has_value());
        store.setValue(QStringLiteral("windowMode"), QStringLiteral("window"));
    }
    // The damaged file is reported in exactly one log line containing "settings".
    EXPECT_EQ(log.lines(QStringLiteral("settings")).size(), 1);
    const QDir folder = QFileInfo(path()).absoluteDir();
    // The damaged bytes are kept unchanged under a name starting defaults.json.damaged-, and the
    // later save writes a fresh file beside them.
    const QStringList kept = folder.entryList({QStringLiteral("defaults.json.damaged-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(folder.filePath(kept.first()));
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), damaged);
    EXPECT_EQ(JsonFileDefaultsStore(path()).text(QStringLiteral("windowMode")),
              QStringLiteral("window"));
}

TEST_F(JsonFileDefaultsStoreTest, AFifoOrADeviceInPlaceOfTheFileIsNotReadAndIsMovedAside) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& target : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(target.toStdString());
        for (const QString& kind : {QStringLiteral("link"), QStringLiteral("itself")}) {
            // /dev/zero can only be reached through a link, so only the fifo is also tried in
            // place of the file.
            if (kind == QLatin1String("itself") && target != fifo)
                continue;
            QFile::remove(path());
            if (kind == QLatin1String("link"))
                ASSERT_TRUE(QFile::link(target, path()));
            else
                ASSERT_EQ(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
            LogCapture log;
            JsonFileDefaultsStore store(path()); // returns at once
            EXPECT_FALSE(store.value(QStringLiteral("viewSize")).has_value());
            EXPECT_EQ(log.lines(QStringLiteral("not a regular file")).size(), 1);
            store.setValue(QStringLiteral("viewSize"), QStringLiteral("large"));
            // The save replaces the link or the fifo with a regular file.
            EXPECT_TRUE(QFileInfo(path()).isFile());
            EXPECT_FALSE(QFileInfo(path()).isSymLink());
            EXPECT_EQ(JsonFileDefaultsStore(path()).text(QStringLiteral("viewSize")),
                      QStringLiteral("large"));
        }
    }
    // The fifo that the link pointed to is not turned into a regular file.
    EXPECT_EQ(QFileInfo(fifo).isFile(), false); // what a link pointed to is left alone
}

TEST_F(JsonFileDefaultsStoreTest, AFileBeyondTheSizeLimitIsNotRead) {
    writeFile("{}");
    // 100 MiB, made by resizing a two-byte file.
    ASSERT_TRUE(QFile::resize(path(), qint64(100) * 1024 * 1024)); // sparse: no disk used
    LogCapture log;
    JsonFileDefaultsStore store(path());
    EXPECT_FALSE(store.value(QStringLiteral("viewSize")).has_value());
    EXPECT_EQ(log.lines(QStringLiteral("too large")).size(), 1);
}

TEST_F(JsonFileDefaultsStoreTest, AFailingSaveLogsOncePerKindUntilItSucceeds) {
    // A file where the settings folder should be makes every save fail the same way.
    const QString folder = QFileInfo(path()).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const auto blockFolder = [&] {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    };
    blockFolder();
    LogCapture log;
    JsonFileDefaultsStore store(path());
    for (int i = 0; i < 5; ++i)
        store.setValue(QStringLiteral("counter"), qint64(i));
    QFile::remove(folder);
    store.setValue(QStringLiteral("counter"), qint64(5)); // succeeds
    QFile::remove(path());
    QDir().rmdir(folder);
    blockFolder();
    for (int i = 6; i < 9; ++i)
        store.setValue(QStringLiteral("counter"), qint64(i));
    // Two lines: one for the first five failures, and one for the three after the success at 5,
    // which starts the count again.
    EXPECT_EQ(log.lines(QStringLiteral("Couldn't save the settings")).size(), 2);
    QFile::remove(folder);
}

TEST_F(JsonFileDefaultsStoreTest, ASaveRemovesTemporaryFilesLeftByAKilledSave) {
    writeFile("{}");
    const QDir folder = QFileInfo(path()).absoluteDir();
    // Only the two names with a six-character suffix after defaults.json. are removed. A
    // four-character suffix, a damaged copy and another file's leftover stay.
    for (const char* name : {"defaults.json.Ab12Cd", "defaults.json.zzzzzz", "defaults.json.keep",
                             "defaults.json.damaged-20260101-000000-000", "other.json.Ab12Cd"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    JsonFileDefaultsStore store(path());
    store.setValue(QStringLiteral("viewSize"), QStringLiteral("large"));
    QStringList left = folder.entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"defaults.json", "defaults.json.damaged-20260101-000000-000",
                                 "defaults.json.keep", "other.json.Ab12Cd"}));
}
