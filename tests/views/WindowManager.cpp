/*
 * Starts twm on the test's display with a configuration written to a temporary file, and records
 * whether it took over the screen. The constructor waits up to 10 seconds for some client to
 * redirect the root window's substructure. The destructor asks twm to stop and kills it if it has
 * not stopped after 5 seconds.
 */
#include "WindowManager.h"

#include <QProcessEnvironment>
#include <QTest>
#include <xcb/xcb.h>

namespace {

// Some client redirects the root window's substructure: only a window manager does.
bool rootIsManaged() {
    // Opens a fresh connection to the display in DISPLAY on every poll. It is disconnected on
    // every path, including when the connection is in error.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool managed = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, root), nullptr);
        // The reply is null when the request failed, and then the window counts as unmanaged.
        // all_event_masks joins the masks of all clients, so the bit is set whichever client
        // selected it.
        managed =
            attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        std::free(attributes);
    }
    xcb_disconnect(connection);
    return managed;
}

} // namespace

WindowManager::WindowManager() {
    // Fonts every X server has.
    if (!m_configuration.open())
        return;
    m_configuration.write("RandomPlacement\nNoTitle\nBorderWidth 0\n"
                          "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                          "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n");
    // Flushed so twm finds the whole configuration when it opens the file by its name.
    m_configuration.flush();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral("twm"), {QStringLiteral("-f"), m_configuration.fileName()});
    // Stays false if the temporary file could not be opened, if twm never started, or if no client
    // redirects the root within 10000 ms.
    m_runs = m_process.waitForStarted() && QTest::qWaitFor([] { return rootIsManaged(); }, 10000);
}

WindowManager::~WindowManager() {
    m_process.terminate();
    // Waits up to 5000 ms for the terminated process to exit before killing it.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}
