#include "platform/EvdevContactFrameSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Without a readable touchpad (no devices, or files that are no input devices) the source
// starts nothing and delivers nothing; stopping it is still safe.
TEST(EvdevContactFrameSourceTest, WithoutATouchpadNothingStarts) {
    QTemporaryDir folder;
    int frames = 0;
    {
        EvdevContactFrameSource empty(folder.path());
        EXPECT_FALSE(empty.start([&](const ContactFrame&) { ++frames; }));
        empty.stop();
    }
    QFile notADevice(folder.filePath(QStringLiteral("event0")));
    ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly));
    notADevice.write("not an input device");
    notADevice.close();
    EvdevContactFrameSource source(folder.path());
    EXPECT_FALSE(source.start([&](const ContactFrame&) { ++frames; }));
    EXPECT_EQ(frames, 0);
}

} // namespace
