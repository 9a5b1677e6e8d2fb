#include "preferences/LoginItemSwitch.h"
#include "PreferencesFixture.h"

#include <QSignalSpy>

namespace {

class LoginSwitch : public PreferencesFixture {
protected:
    PreferencesCollaborators c = collaborators();
    LoginItemSwitch loginItem{c.loginItem};
};

TEST_F(LoginSwitch, TheLoginSwitchShowsTheRealStatus) {
    loginItemStatus = true;
    loginItem.refresh();
    EXPECT_TRUE(loginItem.loginItemEnabled());
    log.clear();

    loginItem.setLoginItemEnabled(false);
    EXPECT_FALSE(loginItem.loginItemEnabled());

    // A change that needs the user's approval stays off, and the switch is told to go back.
    loginItemNeedsApproval = true;
    QSignalSpy changes(&loginItem, &LoginItemSwitch::loginItemEnabledChanged);
    loginItem.setLoginItemEnabled(true);
    EXPECT_FALSE(loginItem.loginItemEnabled());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(log, (QStringList{"loginItem(off)", "loginItem(on)"}));

    // Turned on from the tray menu while the window is open.
    loginItem.showLoginItemStatus(true);
    EXPECT_TRUE(loginItem.loginItemEnabled());
}

} // namespace
