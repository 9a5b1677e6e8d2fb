/*
 * Checks DesktopWorkspace against a real X server, using a second connection that acts as the
 * window manager. SetUp opens that connection and interns the active-window atom. TearDown deletes
 * the root's property, so no active window is left behind for the next test. One test writes the
 * property and reads frontmostApplication. The other takes the root's substructure redirect, as a
 * window manager would, so the server hands it the activation message.
 */
#include "platform/DesktopWorkspace.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// A second client on the same X server that plays the window manager's part.
class DesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        static constexpr char name[] = "_NET_ACTIVE_WINDOW";
        // The reply is allocated by xcb and must be freed with free. A null reply means the atom
        // was not obtained and fails the setup.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name),
                                  nullptr),
            &std::free);
        ASSERT_TRUE(atom);
        activeWindow = atom->atom;
    }
    void TearDown() override {
        xcb_delete_property(connection, root, activeWindow);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }

    void setActiveWindow(xcb_window_t window) {
        // Replaces the root's property with a single 32-bit window id, then waits for the server,
        // so the read that follows sees the new value.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, activeWindow, XCB_ATOM_WINDOW,
                            32, 1, &window);
        roundTrip();
    }
    // Returns once the server has handled every request sent before.
    void roundTrip() {
        // GetInputFocus has a reply, so once that reply arrives every earlier request on this
        // connection has been handled. The reply itself is freed unread.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
    DesktopWorkspace workspace;
};

TEST_F(DesktopWorkspaceTest, TheFrontmostApplicationIsTheActiveWindow) {
    // Starts from no property, whatever the display held before.
    xcb_delete_property(connection, root, activeWindow);
    roundTrip();
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    setActiveWindow(0x2a00007);
    EXPECT_EQ(workspace.frontmostApplication(), std::optional(ApplicationHandle{0x2a00007}));
    setActiveWindow(XCB_NONE);
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
}

TEST_F(DesktopWorkspaceTest, ActivatingAsksTheWindowManagerAsAPagerWould) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    // Only one client at a time may select substructure redirect on the root. An error means
    // another client holds it, and the test is skipped.
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        free(error);
        GTEST_SKIP() << "a window manager runs on this display";
    }
    workspace.activate(ApplicationHandle{0x2a00007});

    // The request is on the wire when activate() returns; the server hands it to us.
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(nullptr, &std::free);
    // Bit 0x80 only marks a sent event, so 0x7f keeps the type. Other events are discarded until
    // the client message arrives, and a null from a failed connection ends the loop.
    do
        event.reset(xcb_wait_for_event(connection));
    while (event && (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE);
    ASSERT_TRUE(event);
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
    EXPECT_EQ(message->type, activeWindow);
    EXPECT_EQ(message->window, 0x2a00007u);
    EXPECT_EQ(message->data.data32[0], 2u); // from a pager: honoured over focus-stealing rules
}

} // namespace
