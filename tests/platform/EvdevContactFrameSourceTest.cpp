/*
 * Checks that EvdevContactFrameSource, pointed at a temporary folder of plain files, refuses to
 * start when no file there is a readable touchpad, and logs one line with the reason. Each case
 * fills the folder with files named event0, event1 and so on, each with its own permissions. It
 * then starts the source under a lowered filesystem user so the permission bits apply, stops it,
 * and compares the captured log lines with the case's reason.
 */
#include "platform/EvdevContactFrameSource.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/fsuid.h>

namespace {

// Writes text that no input device would give, then applies the permissions. A failed ASSERT here
// returns only from this helper, so the test itself goes on.
void writeFile(const QString& path, QFileDevice::Permissions permissions) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an input device");
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// Opens files as a user without the right to override permissions (root in a container too).
class WithoutOverride {
public:
    // setfsuid switches the id used for file permission checks and returns the previous one, which
    // the destructor restores.
    WithoutOverride() : m_previous(setfsuid(65534)) {}
    ~WithoutOverride() { setfsuid(uid_t(m_previous)); }

private:
    int m_previous;
};

// Without a readable touchpad the source starts nothing and delivers nothing, stopping it is
// still safe, and one log line says why.
TEST(EvdevContactFrameSourceTest, WithoutATouchpadNothingStartsAndOneLineSaysWhy) {
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // In the third case one file is readable and two have no permission bits at all, so the reason
    // counts 2 unreadable devices.
    const struct {
        const char* what;
        QList<QFileDevice::Permissions> files;
        QString reason;
    } cases[] = {
        {"no devices", {}, "there is no input device in %1"},
        {"no touchpad", {readable, readable}, "none of the input devices in %1 is a touchpad"},
        {"devices that cannot be read",
         {readable, {}, {}},
         "2 of the input devices in %1 cannot be read for lack of permission (the user is "
         "not in the \"input\" group)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        // The folder itself must be listable and searchable by any user, or the lowered user could
        // not even see the files.
        ASSERT_TRUE(QFile::setPermissions(folder.path(), readable | QFileDevice::ExeOwner |
                                                             QFileDevice::ExeGroup |
                                                             QFileDevice::ExeOther));
        for (int i = 0; i < c.files.size(); ++i)
            writeFile(folder.filePath(QStringLiteral("event%1").arg(i)), c.files[i]);
        int frames = 0;
        LogCapture log;
        EvdevContactFrameSource source(folder.path());
        {
            // The lowered id covers only start(), so stop() and the folder's removal at the end of
            // the loop body run as the test's own user.
            WithoutOverride user;
            EXPECT_FALSE(source.start([&](const ContactFrame&) { ++frames; }));
        }
        // stop() after a failed start must still be harmless.
        source.stop();
        EXPECT_EQ(frames, 0);
        // Exactly one matching line is expected, with the folder path put in place of %1.
        EXPECT_EQ(log.lines("touchpad"),
                  QStringList{"[Murrelow] No touchpad could be read, so the touchpad gesture "
                              "cannot work: " +
                              c.reason.arg(folder.path())});
    }
}

} // namespace
