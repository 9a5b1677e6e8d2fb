#include "Desktop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <xcb/xcb.h>

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void pause(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

CommandResult runCommand(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished =
        waitUntil([&process] { return process.state() == QProcess::NotRunning; }, 10s);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

TrayHost::TrayHost() {
    m_process.start(QStringLiteral("trayer"),
                    {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                     "--height", "24", "--SetDockType", "true"});
    waitUntil(
        [this] {
            const CommandResult found =
                runCommand(QStringLiteral("xdotool"), {"search", "--name", "^panel$"});
            m_window = QString::fromLatin1(found.output).split('\n').value(0).trimmed();
            return !m_window.isEmpty();
        },
        10s);
}

TrayHost::~TrayHost() {
    m_process.terminate();
    if (!m_process.waitForFinished(2000))
        m_process.kill();
    m_process.waitForFinished(1000);
}

std::optional<QRect> TrayHost::iconOf(const QString& windowClass) const {
    if (m_window.isEmpty())
        return std::nullopt;
    const CommandResult tree = runCommand(QStringLiteral("xwininfo"), {"-tree", "-id", m_window});
    // A child line: 0x1234 "name": ("murrelow" "Murrelow")  22x22+0+1  +1700+1
    const QRegularExpression line(
        QStringLiteral(
            "\\(\"[^\"]*\" \"%1\"\\)\\s+(\\d+)x(\\d+)[+-]\\d+[+-]\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)")
            .arg(QRegularExpression::escape(windowClass)));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(tree.output));
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                 match.captured(2).toInt());
}

QStringList visibleWindows(const QString& windowClass) {
    const CommandResult found = runCommand(QStringLiteral("xdotool"),
                                           {"search", "--onlyvisible", "--classname", windowClass});
    QStringList windows;
    for (const QByteArray& line : found.output.split('\n')) {
        if (!line.trimmed().isEmpty())
            windows.append(QString::fromLatin1(line.trimmed()));
    }
    return windows;
}

std::optional<QRect> windowGeometry(const QString& window) {
    const CommandResult info = runCommand(QStringLiteral("xwininfo"), {"-id", window});
    const QString text = QString::fromLatin1(info.output);
    auto number = [&text](const char* label) -> std::optional<int> {
        const QRegularExpression line(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
        const QRegularExpressionMatch match = line.match(text);
        return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

QString windowName(const QString& window) {
    return QString::fromUtf8(
        runCommand(QStringLiteral("xdotool"), {"getwindowname", window}).output.trimmed());
}

namespace {
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}
} // namespace

bool closeWindow(const QString& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    bool isNumber = false;
    const auto id = xcb_window_t(window.toULong(&isNumber));
    if (!x11 || !isNumber)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_generic_error_t* error = xcb_request_check(connection, sent);
    free(error);
    return error == nullptr;
}

void pressKeys(const QString& keys) {
    runCommand(QStringLiteral("xdotool"), {"key", "--delay", "60", keys});
}

void typeText(const QString& text) {
    runCommand(QStringLiteral("xdotool"), {"type", "--delay", "40", text});
}

bool clickAt(QPoint point, int button) {
    // "mousemove --sync" waits for a motion, which never comes when the pointer is there already.
    if (QCursor::pos() != point &&
        runCommand(QStringLiteral("xdotool"),
                   {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())})
                .exitCode != 0)
        return false;
    return runCommand(QStringLiteral("xdotool"), {"click", QString::number(button)}).exitCode == 0;
}

QImage screenshot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

namespace {
bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}
} // namespace

double colourShare(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    const QRect clipped = area.intersected(image.rect());
    if (clipped.isEmpty())
        return 0;
    qint64 matching = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            matching += near(line[x], colour, tolerance);
    }
    return double(matching) / (qint64(clipped.width()) * clipped.height());
}

bool areaHasColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    return colourShare(image, area, colour, tolerance) > 0;
}

double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* one = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            differing += !near(one[x], QColor(other[x]), tolerance);
    }
    return double(differing) / (qint64(first.width()) * first.height());
}
