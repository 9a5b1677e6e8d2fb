// Every file the program replaces, on a disk that fills up or fails to sync: the write fails,
// the file keeps what it held and nothing is left beside it.
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "platform/JsonFileDefaultsStore.h"
#include "platform/XdgAutostartLoginItem.h"
#include "services/applemusic/TrackCacheFile.h"
#include "shims/FullDiskShim.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// Files under the folder are on a full (or failing) disk while this lives.
class FullDisk {
public:
    // The folder is resolved to its canonical path, so a symbolic link in the temporary path still
    // matches the files the writers open.
    FullDisk(const QString& folder, long long freeBytes, bool failSync) {
        fullDiskArm(QFile::encodeName(QFileInfo(folder).canonicalFilePath()).constData(), freeBytes,
                    failSync ? 1 : 0);
    }
    // Disarming on scope exit gives later writes their room back, even when an assertion ends the
    // test early.
    ~FullDisk() { fullDiskDisarm(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// The program's writers over one home folder; each writes a numbered version of its file.
struct World {
    QTemporaryDir home;
    // Data and config folders both sit inside the one temporary home, so a single armed folder
    // covers every writer.
    AppPaths paths{home.filePath("data/Pendrel"), home.filePath("config/Murrelow")};
    JsonFileDefaultsStore defaults{paths.defaultsFile()};
    AlbumMetadataCache snapshots{paths};
    ArtworkCache artwork{paths};

    QString trackFile() const { return QDir(paths.applicationFolder).filePath("tracks.json"); }
    QString autostartFolder() const { return home.filePath("config/autostart"); }
};

struct Writer {
    const char* name;
    std::function<void(World&, int version)> write;
    // The version that a fresh start reads from the file; none when it reads nothing.
    std::function<std::optional<int>(World&)> read;
    // What a failed save logs, once; empty when the writer fails quietly.
    QString failureLog;
};

// The version is stored as the playlist ID, which the snapshot reader turns back into a number.
AlbumMetadataCache::Snapshot snapshotVersion(int version) {
    const QString id = QStringLiteral("4aawyAB9vmqN3uQ7FjR001");
    return {ShowOnOpenSource::recentlyPlayed,
            QString::number(version),
            {Album{id, "Album", "Artist", std::nullopt, id, MusicServiceKind::spotify, std::nullopt,
                   std::nullopt}},
            QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC),
            MusicServiceKind::spotify,
            1};
}

const Writer writers[] = {
    {"Settings",
     [](World& world, int version) {
         // Each write replaces the whole settings file on disk.
         world.defaults.setValue(QStringLiteral("version"), qint64(version));
     },
     [](World& world) -> std::optional<int> {
         const auto value =
             JsonFileDefaultsStore(world.paths.defaultsFile()).value(QStringLiteral("version"));
         if (!value)
             return std::nullopt;
         return int(std::get<qint64>(*value));
     },
     QStringLiteral("Couldn't save the settings")},
    {"Snapshot",
     [](World& world, int version) {
         world.snapshots.save(snapshotVersion(version));
         world.snapshots.load(MusicServiceKind::spotify); // waits for the save
     },
     [](World& world) -> std::optional<int> {
         const auto snapshot = AlbumMetadataCache(world.paths).load(MusicServiceKind::spotify);
         if (!snapshot || !snapshot->playlistID)
             return std::nullopt;
         // A playlist ID that is not a number reads as 0.
         return snapshot->playlistID->toInt();
     },
     QStringLiteral("Couldn't save the album list")},
    {"TrackLists",
     [](World& world, int version) {
         const TrackLists lists{{"album", {AlbumTrack{"track", QString::number(version)}}}};
         // The version is kept as the only track's title in the "album" list.
         writeTrackCacheFile(world.trackFile(), encodeTrackLists(lists));
     },
     [](World& world) -> std::optional<int> {
         const TrackLists lists = readTrackCacheFile(world.trackFile());
         if (lists.value("album").isEmpty())
             return std::nullopt;
         return lists.value("album").first().title.toInt();
     },
     {}},
    {"Cover",
     [](World& world, int version) {
         // The width carries the version: version 3 makes a 30 by 10 image, which reads back as 30
         // / 10 = 3.
         QImage image(version * 10, 10, QImage::Format_RGB32);
         image.fill(Qt::darkCyan);
         world.artwork.store(Cover::encode(image).value(), "spotify:a", 1,
                             world.artwork.generation());
     },
     [](World& world) -> std::optional<int> {
         // A fresh cache reads the cover from disk rather than from the writing cache's memory.
         const auto cover = ArtworkCache(world.paths).diskCover("spotify:a");
         if (!cover)
             return std::nullopt;
         return cover->size().width() / 10;
     },
     {}},
    {"LoginItem",
     [](World& world, int version) {
         // The version is in the executable path written into the autostart entry.
         XdgAutostartLoginItem(world.autostartFolder(),
                               QStringLiteral("/opt/murrelow-%1/murrelow").arg(version))
             .setEnabled(true);
     },
     [](World& world) -> std::optional<int> {
         QFile file(QDir(world.autostartFolder()).filePath(XdgAutostartLoginItem::fileName));
         if (!file.open(QIODevice::ReadOnly))
             return std::nullopt;
         // Finds the version in the Exec line, for example 2 from Exec="/opt/murrelow-2/...
         const auto match = QRegularExpression(QStringLiteral("\nExec=\"/opt/murrelow-(\\d+)/"))
                                .match(QString::fromUtf8(file.readAll()));
         if (!match.hasMatch())
             return std::nullopt;
         return match.captured(1).toInt();
     },
     {}},
};

struct Fault {
    const char* name;
    long long freeBytes;
    bool failSync;
};

// Each writer meets each fault: no room to start, room for only the first 8 bytes so a write fails
// partway through, or a sync failure after the data was written.
const Fault faults[] = {
    {"NoRoomAtAll", 0, false},
    {"RoomForTheFirstBytes", 8, false},
    {"SyncFails", -1, true},
};

// Every file under `folder` that is no target: what a write left behind.
QStringList leftovers(const QString& folder, const QStringList& targets) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = QFileInfo(files.next()).fileName();
        if (!targets.contains(name))
            found << name;
    }
    return found;
}

// Gives gtest readable names for the parameters in failure messages.
void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}
void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class FullDiskWrite : public ::testing::TestWithParam<std::tuple<Writer, Fault>> {};

// Joins writer and fault, for example "SettingsNoRoomAtAll".
std::string caseName(const ::testing::TestParamInfo<FullDiskWrite::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

} // namespace

TEST(FullDiskShim, FailsOnlyTheFilesUnderItsFolder) {
    QTemporaryDir inside;
    QTemporaryDir outside;
    const auto openIn = [](const QTemporaryDir& folder) {
        return ::open(QFile::encodeName(folder.filePath("f")).constData(),
                      O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    };
    // Both files are opened before arming, so the shim must fail by the file's path and not only
    // at open.
    const int full = openIn(inside);
    const int other = openIn(outside);
    ASSERT_GE(full, 0);
    ASSERT_GE(other, 0);
    {
        FullDisk disk(inside.path(), 4, true);
        // Only 4 bytes fit, so the first write is short: 4 of 10.
        EXPECT_EQ(::write(full, "0123456789", 10), 4);
        errno = 0;
        // errno is cleared first so the ENOSPC below can only come from this write.
        EXPECT_EQ(::write(full, "0123456789", 10), -1);
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(::fdatasync(full), -1);
        EXPECT_EQ(errno, EIO);
        // A file outside the armed folder writes and syncs normally.
        EXPECT_EQ(::write(other, "0123456789", 10), 10);
        EXPECT_EQ(::fdatasync(other), 0);
    }
    // Once disarmed, the same descriptor writes in full again.
    EXPECT_EQ(::write(full, "0123456789", 10), 10);
    ::close(full);
    ::close(other);
}

TEST_P(FullDiskWrite, FailsAndKeepsTheOldFileWhole) {
    const auto& [writer, fault] = GetParam();
    World world;
    writer.write(world, 1);
    // A first version on disk is the baseline a failed save must keep.
    ASSERT_EQ(writer.read(world), 1);
    const QString folder = world.home.path();
    // The files present after the first write: the targets, not leftovers.
    const QStringList targets = leftovers(folder, {});

    LogCapture log;
    {
        FullDisk disk(folder, fault.freeBytes, fault.failSync);
        // Two failed saves in a row, so a failure logged on every attempt instead of once shows up
        // as two lines.
        writer.write(world, 2);
        writer.write(world, 3);
    }
    // The file still holds version 1: neither failed write replaced it, even partly.
    EXPECT_EQ(writer.read(world), 1);
    EXPECT_EQ(leftovers(folder, targets), QStringList());
    if (!writer.failureLog.isEmpty()) {
        // Writers with an empty failureLog are not checked for logging.
        EXPECT_EQ(log.lines(writer.failureLog).size(), 1);
    }

    // Once the disk has room, the next write succeeds and replaces the file.
    writer.write(world, 4); // room again
    EXPECT_EQ(writer.read(world), 4);
}

// Runs every writer against every fault: 5 writers and 3 faults give 15 cases.
INSTANTIATE_TEST_SUITE_P(EveryWriter, FullDiskWrite,
                         ::testing::Combine(::testing::ValuesIn(writers),
                                            ::testing::ValuesIn(faults)),
                         caseName);

TEST(FullDiskSettings, TheSaveErrorTellsWhySavesFailUntilOneSucceeds) {
    World world;
    world.defaults.setValue(QStringLiteral("version"), qint64(1));
    // An empty error means the last save succeeded.
    EXPECT_EQ(world.defaults.saveError(), "");
    {
        FullDisk disk(world.home.path(), 0, false);
        world.defaults.setValue(QStringLiteral("version"), qint64(2));
        // The error text is the system's message for a full disk.
        EXPECT_EQ(world.defaults.saveError(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    world.defaults.setValue(QStringLiteral("version"), qint64(3));
    // One successful save clears the error.
    EXPECT_EQ(world.defaults.saveError(), "");
}
