/*
 * Tests matching and iconifying the client's windows on X11. A private Xvfb server with twm gives
 * each test its own display, and fake client programs open named windows there and report their
 * ids. The tests check the match rule on process id and WM_CLASS names. They also check that
 * X11ClientWindows::iconify acts only on shown, matching windows and returns them, and that
 * MprisSpotifyDesktop::hide iconifies the window of the client it started.
 */
#include "SpotifyTestRig.h"
#include "platform/MprisSpotifyDesktop.h"
#include "platform/X11ClientWindows.h"

#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// WM_STATE values from ICCCM: NormalState and IconicState.
constexpr quint32 normalState = 1;
constexpr quint32 iconicState = 3;

// An X display of the test's own with a window manager (twm) on it: iconifying is real there, and
// no other test's windows are touched.
class PrivateDesktop {
public:
    PrivateDesktop() {
        // -displayfd 1 makes Xvfb pick a free display and write its number to standard output once
        // it accepts connections.
        m_server.start(QStringLiteral("Xvfb"),
                       {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        // On any failed step the constructor returns early, and ready() stays false.
        if (!m_server.waitForReadyRead(10000))
            return;
        // A number read such as 1 becomes the display name :1.
        m_display = ':' + m_server.readLine().trimmed();
        m_connection = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The atom is interned once here; state() queries it for every window.
        m_wmStateAtom = atom("WM_STATE");

        // Fonts the bare server has; a fixed placement, so no window waits for a click.
        if (!m_wmConfiguration.open())
            return;
        m_wmConfiguration.write("RandomPlacement\n"
                                "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                                "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n");
        m_wmConfiguration.flush();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("twm"), {"-display", QString::fromLatin1(m_display),
                                                      "-f", m_wmConfiguration.fileName()});
        // Ready only once twm has selected substructure redirect on the root, so windows created
        // after this point are managed.
        m_ready = QTest::qWaitFor([&] { return windowManagerRuns(); }, socketWait);
    }
    ~PrivateDesktop() {
        // The window manager is stopped before the server it runs on.
        for (QProcess* process : {&m_windowManager, &m_server}) {
            process->terminate();
            process->waitForFinished(5000);
        }
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool ready() const { return m_ready; }
    QByteArray display() const { return m_display; }

    // The window's ICCCM state, once a window manager manages it.
    std::optional<quint32> state(quint32 window) const {
        // Asks for two 32-bit units of WM_STATE; the first unit is the state.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_wmStateAtom, m_wmStateAtom, 0, 2), nullptr);
        std::optional<quint32> state;
        // A window without WM_STATE, not yet managed, gives nothing, and so does a reply of
        // another format or one that is too short.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            state = *static_cast<const quint32*>(xcb_get_property_value(reply));
        std::free(reply);
        return state;
    }
    // The windows that the window manager shows in its frames.
    QList<quint32> shownWindows() const {
        QList<quint32> shown;
        // Looks two levels down, because twm reparents each client window into a frame that is a
        // child of the root.
        for (const xcb_window_t frame : children(m_root))
            for (const xcb_window_t window : children(frame))
                if (state(window) == normalState)
                    shown.append(window);
        return shown;
    }

private:
    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        // A failed intern gives XCB_ATOM_NONE.
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }
    QList<xcb_window_t> children(xcb_window_t window) const {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        QList<xcb_window_t> found;
        if (tree)
            found = QList<xcb_window_t>(xcb_query_tree_children(tree),
                                        xcb_query_tree_children(tree) +
                                            xcb_query_tree_children_length(tree));
        std::free(tree);
        return found;
    }
    // A window manager has taken the root's substructure.
    bool windowManagerRuns() const {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr);
        // Only one client at a time can select substructure redirect on the root, and that client
        // is the window manager.
        const bool taken =
            attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        std::free(attributes);
        return taken;
    }

    QProcess m_server;
    QProcess m_windowManager;
    QTemporaryFile m_wmConfiguration;
    QByteArray m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_wmStateAtom = XCB_ATOM_NONE;
    bool m_ready = false;
};

// One window of a program of its own on the private desktop.
class FakeClientWindow {
public:
    FakeClientWindow(const PrivateDesktop& desktop, const QString& instance, const QString& name) {
        m_process.start(QStringLiteral(FAKE_CLIENT_WINDOW),
                        {QString::fromLatin1(desktop.display()), instance, name});
        // The fake prints "ready <window id>"; any other line leaves the window id at 0.
        if (m_process.waitForReadyRead(10000)) {
            const QList<QByteArray> ready = m_process.readLine().trimmed().split(' ');
            if (ready.size() == 2 && ready[0] == "ready")
                m_window = ready[1].toUInt();
        }
    }
    ~FakeClientWindow() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    quint32 window() const { return m_window; }
    qint64 processID() const { return m_process.processId(); }

private:
    QProcess m_process;
    quint32 m_window = 0;
};

// Sorted so the comparison does not depend on the order in which iconify reports windows.
QList<quint32> sorted(QList<quint32> windows) {
    std::sort(windows.begin(), windows.end());
    return windows;
}

} // namespace

TEST(ClientWindows, AWindowBelongsToTheClientByItsProcessOrItsClass) {
    struct Case {
        const char* name;
        std::optional<quint32> processID;
        QByteArray windowClass;
        bool belongs;
    };
    // Matches process 4242 or the WM_CLASS name spotify.
    const ClientWindowMatch match{{4242}, "spotify"};
    // WM_CLASS is the instance name, then the class name, each ending in NUL. Either may match,
    // regardless of case as the Spotify class shows. Only whole names match, and a third name is
    // ignored.
    const Case cases[] = {
        {"the started process", 4242, QByteArray("other\0Other\0", 12), true},
        {"the class name", 17, QByteArray("web\0Spotify\0", 12), true},
        {"the instance name", std::nullopt, QByteArray("spotify\0Web\0", 12), true},
        {"another program", 17, QByteArray("xterm\0XTerm\0", 12), false},
        {"a longer name", 17, QByteArray("spotifyd\0Spotifyd\0", 18), false},
        {"a third name is not a class", 17, QByteArray("a\0b\0spotify\0", 12), false},
        {"nothing known", std::nullopt, QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(belongsToClient(match, c.processID, c.windowClass), c.belongs) << c.name;
    // An empty match matches nothing, not even a window with empty names.
    EXPECT_FALSE(belongsToClient({{}, {}}, 17, QByteArray("\0\0", 2)));
}

TEST(ClientWindows, OnlyTheClientsShownWindowsAreIconified) {
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ready());
    FakeClientWindow started(desktop, "fake-client", "FakeClient");
    FakeClientWindow named(desktop, "spotify", "Spotify");
    FakeClientWindow other(desktop, "xterm", "XTerm");
    FakeClientWindow marker(desktop, "marker", "Marker");
    // All four windows must be mapped and managed before iconify runs, since only shown windows
    // are iconified.
    for (const FakeClientWindow* window : {&started, &named, &other, &marker})
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.state(window->window()) == normalState; },
                                    socketWait));

    const X11ClientWindows windows(desktop.display());
    const ClientWindowMatch match{{started.processID()}, "spotify"};
    // Returns the windows it asked to iconify: the started process's window and the one named
    // spotify, not xterm or the marker.
    EXPECT_EQ(sorted(windows.iconify(match)), sorted({started.window(), named.window()}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return desktop.state(started.window()) == iconicState &&
                   desktop.state(named.window()) == iconicState;
        },
        socketWait));
    // The window manager takes the requests in order: once the marker is iconified, it has seen
    // every earlier one.
    windows.iconify({{marker.processID()}, {}});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return desktop.state(marker.window()) == iconicState; }, socketWait));
    EXPECT_EQ(desktop.state(other.window()), normalState);
    // Windows already iconified are not asked again.
    EXPECT_TRUE(windows.iconify(match).isEmpty());
}

TEST(MprisSpotifyDesktop, HidingIconifiesTheWindowOfTheClientItStarted) {
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ready());
    MprisSpotifyDesktop client(QStringLiteral("\"%1\" %2 fake-client FakeClient")
                                   .arg(FAKE_CLIENT_WINDOW, QString::fromLatin1(desktop.display())),
                               MprisSpotifyDesktop::serviceName, QDBusConnection::sessionBus(),
                               desktop.display());
    // Starts the fake client by its command, which opens one window on the private display.
    ASSERT_TRUE(runTask(client.activate()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.shownWindows().size() == 1; }, socketWait));
    // The only window shown on the private display is the one the started client opened.
    const quint32 window = desktop.shownWindows().constFirst();

    // The fake's names differ from the client's, so hide has to find the window through the
    // process that activate started.
    client.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.state(window) == iconicState; }, socketWait));
}
