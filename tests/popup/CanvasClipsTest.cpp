/*
 * Drives CanvasClips against a fake HTTP server: show asks for a clip by URL, the clip is fetched
 * once into a local file exposed by playableFile, and reset starts a new opening that deletes the
 * old files and lets every clip be fetched again. Failed fetches and playback errors are logged
 * under "Canvas" and keep that clip from being fetched again until reset. The tests count the
 * server's GET requests to tell a fresh fetch from a reuse.
 */
#include "popup/CanvasClips.h"
#include "fakes/FakeHttpServer.h"
#include "platform/NetworkHttpClient.h"
#include "support/LogWatch.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Owns a fake server serving two clips, a real network client and the CanvasClips under test; http
// is declared before clips so it already exists when clips is built on it.
class CanvasClipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("GET", "/clip.mp4", FakeHttpReply::answer(200, clip));
        server.route("GET", "/other.mp4", FakeHttpReply::answer(200, "other"));
    }

    // Every show passes the filter below, so only URLs on the fake server may be fetched.
    void show(const QString& path) { clips.show(server.url(path), mayFetchFrom); }
    // Shows `path` and waits until its clip is in a file; that file's URL.
    QUrl fetched(const QString& path) {
        show(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !clips.playableFile().isEmpty(); }));
        return clips.playableFile();
    }
    // Counts recorded GET requests for one path, e.g. 1 after a clip is shown twice in one
    // opening.
    qsizetype gets(const QByteArray& path) const {
        qsizetype count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.method == "GET" && request.path() == path ? 1 : 0;
        return count;
    }

    // 22 bytes repeated 100 times gives 2200, so the stored file can be compared byte for byte.
    const QByteArray clip = QByteArray("a Canvas clip's bytes ").repeated(100);
    FakeHttpServer server;
    NetworkHttpClient http;
    CanvasClips clips{http};
    CanvasClips::UrlFilter mayFetchFrom = [this](const QUrl& url) {
        return sameOrigin(url, server.baseUrl());
    };
};

TEST_F(CanvasClipsTest, AClipIsFetchedOnceAnOpeningIntoAFileOfItsOwn) {
    const QUrl file = fetched("/clip.mp4");
    ASSERT_TRUE(file.isLocalFile()) << file.toString().toStdString();
    QFile stored(file.toLocalFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), clip);

    // Another track's clip and back: the first is played from its file again.
    EXPECT_NE(fetched("/other.mp4"), file);
    show("/clip.mp4");
    EXPECT_EQ(clips.playableFile(), file);
    EXPECT_EQ(gets("/clip.mp4"), 1);

    // The next opening fetches it anew; the last one's files go.
    clips.reset();
    EXPECT_TRUE(clips.playableFile().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file.toLocalFile()); }));
    fetched("/clip.mp4");
    EXPECT_EQ(gets("/clip.mp4"), 2);
}

TEST_F(CanvasClipsTest, AClipThatCannotBeFetchedIsNotAskedForAgainUntilTheNextOpening) {
    struct Case {
        const char* name;
        FakeHttpReply reply;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", FakeHttpReply::answer(404), "HTTP status 404"},
        {"cut off",
         FakeHttpReply::answer(200, "the start",
                               {{"Content-Length", "100000"}, {"Connection", "close"}}),
         ""},
        {"redirected away", FakeHttpReply::answer(302, {}, {{"Location", "http://elsewhere/c"}}),
         "HTTP status 302"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clips.reset();
        // Each case gets its own path, e.g. "cut off" becomes /failing-cut-off, so its requests
        // are counted apart.
        const QByteArray path = QByteArray("/failing-") + QByteArray(c.name).replace(' ', '-');
        server.route("GET", path, c.reply);
        LogWatch log;
        show(QString::fromLatin1(path));
        // Waits for the failure to be logged; exactly one Canvas line must name the URL and the
        // reason.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines("Canvas").isEmpty(); }));
        const QStringList lines = log.lines("Canvas");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(server.url(QString::fromLatin1(path)).toString()))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.reason))) << lines[0].toStdString();

        // Shown again it is not fetched (a fetch would be asked for before the next clip's).
        fetched("/other.mp4");
        show(QString::fromLatin1(path));
        EXPECT_TRUE(clips.playableFile().isEmpty());
        fetched("/clip.mp4");
        // Only the first show reached the server; later shows in the same opening used the
        // recorded failure.
        EXPECT_EQ(gets(path), 1);

        clips.reset();
        show(QString::fromLatin1(path));
        // After reset the failed clip is requested again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gets(path) == 2; }));
    }
}

TEST_F(CanvasClipsTest, AClipThePlayerCannotPlayIsLetGoUntilTheNextOpening) {
    const QUrl file = fetched("/clip.mp4");
    LogWatch log;
    // An error for a file that is not the current one is ignored.
    clips.playbackFailed(QUrl::fromLocalFile(QStringLiteral("/tmp/an-earlier-clip")), "late");
    EXPECT_EQ(clips.playableFile(), file) << "an error of a clip no longer shown";

    clips.playbackFailed(file, QStringLiteral("Could not determine type of stream."));
    EXPECT_TRUE(clips.playableFile().isEmpty());
    ASSERT_EQ(log.lines("Canvas").size(), 1);
    EXPECT_TRUE(log.lines("Canvas")[0].contains("Could not determine type of stream."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file.toLocalFile()); }));

    show("/clip.mp4");
    EXPECT_TRUE(clips.playableFile().isEmpty());
    fetched("/other.mp4");
    EXPECT_EQ(gets("/clip.mp4"), 1);
    clips.reset();
    fetched("/clip.mp4");
    EXPECT_EQ(gets("/clip.mp4"), 2);
}

TEST_F(CanvasClipsTest, AFetchOfAnEarlierOpeningLeavesNothingBehind) {
    // Holds the request so the fetch is still in flight when reset cancels its opening.
    server.hold([](const RecordedRequest& request) { return request.path() == "/clip.mp4"; });
    show("/clip.mp4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }));
    clips.reset();
    server.releaseHeld();
    // The next opening's clip comes in after anything the cancelled fetch could still do.
    fetched("/other.mp4");
    show("/clip.mp4");
    EXPECT_TRUE(clips.playableFile().isEmpty()) << "fetched afresh for this opening";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clips.playableFile().isEmpty(); }));
    EXPECT_EQ(gets("/clip.mp4"), 2);
}

} // namespace
