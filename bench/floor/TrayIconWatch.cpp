// Waits for a program's icon in the tray and prints the milliseconds from a given start: the time
// at which a window of the given WM_CLASS class under the tray host's window is viewable and
// painted, that is shows white (both measured icons are white; the tray's background is not).
// Usage: tray_icon_watch <tray window> <class> <start, ms since the epoch> <timeout, s>
// Prints "timeout" and exits 1 when the icon does not come in time.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The class part of WM_CLASS: the second of its two zero-terminated strings.
std::string windowClass(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    const std::string value(text, static_cast<size_t>(length));
    free(reply);
    const size_t split = value.find('\0');
    if (split == std::string::npos)
        return {};
    return value.substr(split + 1, value.find('\0', split + 1) - split - 1);
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// Whether the window shows a white pixel. A window the tray has mapped but the program has not
// painted yet shows the tray's background.
bool showsWhite(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return false;
    const uint16_t width = geometry->width;
    const uint16_t height = geometry->height;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        nullptr);
    if (!image)
        return false;
    bool white = false;
    // Depth 24 and 32 both come as four bytes a pixel: blue, green, red, unused or alpha.
    if (image->depth >= 24) {
        const uint8_t* pixel = xcb_get_image_data(image);
        const int bytes = xcb_get_image_data_length(image);
        for (int i = 0; i + 2 < bytes && !white; i += 4)
            white = pixel[i] > 0xf0 && pixel[i + 1] > 0xf0 && pixel[i + 2] > 0xf0;
    }
    free(image);
    return white;
}

std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!reply)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(reply);
    std::vector<xcb_window_t> list(first, first + xcb_query_tree_children_length(reply));
    free(reply);
    return list;
}

class Watch {
public:
    Watch(xcb_connection_t* connection, std::string wanted)
        : m_connection(connection), m_wanted(std::move(wanted)) {}

    // Whether the icon is under `window`. A window of another class is read once: a class, once
    // set, does not change.
    bool found(xcb_window_t window) {
        for (xcb_window_t child : children(m_connection, window)) {
            if (!m_others.contains(child)) {
                const std::string name = windowClass(m_connection, child);
                if (name == m_wanted && isViewable(m_connection, child) &&
                    showsWhite(m_connection, child))
                    return true;
                if (!name.empty() && name != m_wanted)
                    m_others.insert(child);
            }
            if (found(child))
                return true;
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    std::string m_wanted;
    std::set<xcb_window_t> m_others;
};

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <tray window> <class> <start ms> <timeout s>\n", argv[0]);
        return 2;
    }
    const auto tray = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const long long start = std::atoll(argv[3]);
    const long long deadline = nowMs() + 1000LL * std::atoll(argv[4]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    Watch watch(connection, argv[2]);
    // Polled: the icon window is created by the program and reparented by the tray host, and
    // a few round trips every 2 ms cost the X server next to nothing.
    while (!watch.found(tray)) {
        if (nowMs() > deadline) {
            std::puts("timeout");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%lld\n", nowMs() - start);
    xcb_disconnect(connection);
    return 0;
}
