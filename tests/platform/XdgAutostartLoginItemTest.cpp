/*
 * Tests the desktop-entry helpers and XdgAutostartLoginItem against files in a temporary folder,
 * plus LoginItemManager layered on the item. desktopEntryExecArgument and desktopEntryKeys are
 * first checked on their own. The fixture then enables and disables the item, hand-edits its file,
 * and reads the result back through desktopEntryKeys. The item's isEnabled reflects hand edits at
 * once, while the manager reports them only after refresh.
 */
#include "platform/XdgAutostartLoginItem.h"
#include "platform/DesktopEntry.h"
#include "shell/LoginItemManager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DesktopEntryTest, ExecArgumentsAreQuotedAndEscaped) {
    struct Case {
        const char* path;
        const char* written;
    };
    // The path is wrapped in double quotes and a percent sign is doubled. A quote, dollar sign,
    // backtick or backslash gets a backslash that is itself escaped again, so in the written text
    // a quote becomes two backslashes and the quote, and one backslash becomes four.
    const Case cases[] = {
        {"/usr/bin/murrelow", R"("/usr/bin/murrelow")"},
        {"/opt/My Apps/murrelow", R"("/opt/My Apps/murrelow")"},
        {"/opt/100%/murrelow", R"("/opt/100%%/murrelow")"},
        {"/opt/a\"b/murrelow", R"("/opt/a\\"b/murrelow")"},
        {"/opt/$HOME/`x`/murrelow", R"("/opt/\\$HOME/\\`x\\`/murrelow")"},
        {"/opt/back\\slash/murrelow", R"("/opt/back\\\\slash/murrelow")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.written))
            << c.path;
}

TEST(DesktopEntryTest, ReadsOnlyTheDesktopEntryGroup) {
    // The input mixes a comment line, spaces around '=', a repeated key, a localized key and a
    // second group, so each rule of the reader is hit once.
    const QByteArray file = "# comment\n[Desktop Entry]\nName=Murrelow\nName[de]=X\n"
                            "Hidden = true\nHidden=false\n\n[Desktop Action x]\nExec=other\n";
    const auto keys = desktopEntryKeys(file);
    EXPECT_EQ(keys.value("Name"), "Murrelow");
    EXPECT_EQ(keys.value("Hidden"), "true") << "the first of a repeated key counts";
    EXPECT_FALSE(keys.contains("Exec"));
    EXPECT_FALSE(keys.contains("Name[de]"));
}

class AutostartTest : public ::testing::Test {
protected:
    // The folder lies two levels below the temporary directory and does not exist yet, so the
    // first enable has to create it.
    QString folder() const { return dir.path() + QStringLiteral("/config/autostart"); }
    QByteArray written() const {
        QFile file(item.entryPath());
        // A missing file reads as an empty array instead of failing the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void handEdit(const QByteArray& contents) {
        QFile file(item.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    // dir must stay declared before item: members are initialised in declaration order, and item's
    // initializer calls folder(), which needs the temporary directory's path.
    QTemporaryDir dir;
    // The program path holds a space and a percent sign, so the written Exec value shows both the
    // quoting and the doubled %.
    XdgAutostartLoginItem item{folder(), QStringLiteral("/opt/Murrelow 1%/murrelow")};
};

TEST_F(AutostartTest, EnablingWritesAnEntryThatStartsThisProgram) {
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(true)) << "creates the missing folder";
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.entryPath(), folder() + QStringLiteral("/murrelow.desktop"));
    const auto keys = desktopEntryKeys(written());
    EXPECT_EQ(keys.value("Type"), "Application");
    EXPECT_EQ(keys.value("Exec"), R"("/opt/Murrelow 1%%/murrelow")");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"murrelow.desktop"})
        << "no temporary file left beside it";

    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_TRUE(item.setEnabled(false)) << "turning off what was never on is fine";
}

TEST_F(AutostartTest, HiddenOrDisabledEntriesDoNotCount) {
    ASSERT_TRUE(item.setEnabled(true));
    // Each edit overwrites the whole file. Hidden=true, X-GNOME-Autostart-enabled=false, or text
    // with no [Desktop Entry] group all read as off, while a bare group with Exec reads as on.
    handEdit(written() + "Hidden=true\n");
    EXPECT_FALSE(item.isEnabled());
    handEdit("[Desktop Entry]\nExec=murrelow\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(item.isEnabled());
    handEdit("[Desktop Entry]\nExec=murrelow\n");
    EXPECT_TRUE(item.isEnabled());
    handEdit("not an entry at all");
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setEnabled(true)); // turning on again rewrites the hand-edited file
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(AutostartTest, AFolderThatCannotBeCreatedLeavesItOff) {
    // A regular file named config blocks the creation of config/autostart beneath it.
    QFile blocker(dir.path() + QStringLiteral("/config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    LoginItemManager manager(item);
    // The manager reports what it reads back from the item, so the failed write leaves it off.
    manager.setEnabled(true);
    EXPECT_FALSE(manager.isEnabled());
}

TEST_F(AutostartTest, TheManagerPublishesTheStatusReadBack) {
    LoginItemManager manager(item);
    QSignalSpy changes(&manager, &LoginItemManager::isEnabledChanged);
    manager.setEnabled(true);
    EXPECT_TRUE(manager.isEnabled());
    handEdit(written() + "Hidden=true\n"); // changed by hand while the program runs
    EXPECT_TRUE(manager.isEnabled()) << "seen only at the next refresh";
    manager.refresh();
    EXPECT_FALSE(manager.isEnabled());
    manager.refresh();
    // There is one change when enabling and one when the refresh finds Hidden=true. The second
    // refresh reads the same off state and emits nothing.
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
