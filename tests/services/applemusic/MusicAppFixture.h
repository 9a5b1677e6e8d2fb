#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeMusicApp.h"
#include "fakes/RecordingWorkspace.h"
#include "model/MusicServiceError.h"
#include "services/applemusic/AppleMusicService.h"
#include "support/TaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

// A service over the fake Music app, with its files in a temporary folder.
class MusicAppFixture : public ::testing::Test {
protected:
    MusicAppFixture()
        : paths{QDir(folder.path()).filePath(QStringLiteral("Pendrel")),
                QDir(folder.path()).filePath(QStringLiteral("config"))},
          service(makeService()) {}

    std::unique_ptr<AppleMusicService> makeService() {
        return std::make_unique<AppleMusicService>(
            music, music, scheduler, paths, workspace, [this] { return playbackOrder; }, random);
    }

    // A new run of the program: a fresh service over the same files.
    void restart() {
        settle();
        service = makeService();
    }

    // Lets the scripts still on their way (background refreshes) come back.
    void settle() {
        std::ignore = QTest::qWaitFor([this] { return music.inFlight() == 0; }, 10000);
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        settle();
        EXPECT_FALSE(music.answeredOnMainThread());
    }

    // `count` tracks, `perAlbum` consecutive tracks to an album: "Album 1", "Album 2", ...
    static QList<FakeMusicApp::Track> library(int count, int perAlbum = 1) {
        QList<FakeMusicApp::Track> tracks;
        for (int i = 1; i <= count; ++i) {
            FakeMusicApp::Track track;
            track.name = QStringLiteral("Song %1").arg(i);
            track.album = QStringLiteral("Album %1").arg((i - 1) / perAlbum + 1);
            track.artist = QStringLiteral("Artist");
            track.persistentID = QStringLiteral("P%1").arg(i);
            track.databaseID = i;
            tracks.append(track);
        }
        return tracks;
    }

    AlbumPage libraryPage(qint64 offset, qint64 limit) {
        return runTask(
            service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, offset, limit));
    }

    static QStringList titles(const QList<Album>& albums) {
        QStringList result;
        for (const Album& album : albums)
            result.append(album.title);
        return result;
    }

    // The message of the MusicServiceError a task ends with ("" when it succeeds).
    template <typename T> static QString failureOf(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const MusicServiceError& error) {
            return error.message();
        }
        return {};
    }

    QTemporaryDir folder;
    AppPaths paths;
    VirtualScheduler scheduler;
    FakeMusicApp music{scheduler};
    RecordingWorkspace workspace;
    PlaybackOrder playbackOrder = PlaybackOrder::inOrder;
    QRandomGenerator random{20240613};
    std::unique_ptr<AppleMusicService> service;
};
