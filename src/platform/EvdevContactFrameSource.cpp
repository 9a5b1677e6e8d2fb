/*
 * Finds the touchpads among the event nodes of one folder, reads them on a thread of its own, and
 * turns their raw events into contact frames for a sink. start() opens every node, keeps only
 * those isTouchpad accepts as Device objects and launches run(). Each Device owns its file
 * descriptor, its libevdev handle and a ContactFrameAssembler that every event from that device is
 * fed to. run() polls the devices alongside one wake pipe, which stop() writes to before joining
 * the thread. The devices are freed only after that join, so the reader never touches a freed
 * Device.
 */
#include "platform/EvdevContactFrameSource.h"

#include "base/Log.h"
#include "platform/ContactFrameAssembler.h"

#include <QDir>
#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// One open touchpad. The Device owns fd and evdev and releases both when it is destroyed.
struct EvdevContactFrameSource::Device {
    // The assembler is declared after evdev, so evdev is already set when axis() and slotCount()
    // read it here.
    Device(int fd, libevdev* device)
        : fd(fd), evdev(device),
          assembler(axis(ABS_MT_POSITION_X), axis(ABS_MT_POSITION_Y), slotCount()) {}
    // Frees the libevdev handle before closing the descriptor it reads from.
    ~Device() {
        libevdev_free(evdev);
        ::close(fd);
    }
    // A device without this axis yields a default Axis rather than failing.
    [[nodiscard]] ContactFrameAssembler::Axis axis(unsigned code) const {
        const input_absinfo* info = libevdev_get_abs_info(evdev, code);
        return info ? ContactFrameAssembler::Axis{info->minimum, info->maximum}
                    : ContactFrameAssembler::Axis{};
    }
    // libevdev reports a negative count for a device without slots, so the assembler is always
    // given at least one slot.
    [[nodiscard]] int slotCount() const { return std::max(libevdev_get_num_slots(evdev), 1); }

    // The device's own state, for a resync after dropped events.
    [[nodiscard]] QList<ContactFrameAssembler::Slot> contacts() const {
        QList<ContactFrameAssembler::Slot> result;
        // A negative count leaves the loop unrun and the list empty.
        const int count = libevdev_get_num_slots(evdev);
        for (int i = 0; i < count; ++i)
            result.append({libevdev_get_slot_value(evdev, i, ABS_MT_TRACKING_ID),
                           libevdev_get_slot_value(evdev, i, ABS_MT_POSITION_X),
                           libevdev_get_slot_value(evdev, i, ABS_MT_POSITION_Y)});
        return result;
    }
    // Later codes in the list override earlier ones, so the widest tap that is set wins. For
    // example, with both BTN_TOOL_FINGER and BTN_TOOL_DOUBLETAP down, the count comes from
    // DOUBLETAP.
    [[nodiscard]] int toolFingers() const {
        int fingers = 0;
        for (unsigned code : {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP,
                              BTN_TOOL_QUADTAP, BTN_TOOL_QUINTTAP})
            if (libevdev_get_event_value(evdev, EV_KEY, code))
                fingers = ContactFrameAssembler::toolFingerCount(quint16(code));
        return fingers;
    }

    int fd;
    libevdev* evdev;
    ContactFrameAssembler assembler;
    // Cleared on a hangup or a failed read. The Device stays in m_devices, but run() stops polling
    // it.
    bool open = true;
};

namespace {
// For example, 12 s and 500000 µs give 12.5.
double seconds(const input_event& event) {
    return double(event.input_event_sec) + double(event.input_event_usec) / 1e6;
}

// Without this line a chosen gesture looks set up and never fires.
void logNoTouchpad(const QString& why) {
    qCWarning(lcPlatform, "No touchpad could be read, so the touchpad gesture cannot work: %s",
              qUtf8Printable(why));
}
} // namespace

EvdevContactFrameSource::EvdevContactFrameSource(QString inputFolder)
    : m_folder(std::move(inputFolder)) {}

EvdevContactFrameSource::~EvdevContactFrameSource() {
    stop();
}

// A touch screen also has multitouch positions but carries INPUT_PROP_DIRECT, which is why that
// property rules a device out.
bool EvdevContactFrameSource::isTouchpad(const libevdev* device) {
    return libevdev_has_property(device, INPUT_PROP_POINTER) &&
           !libevdev_has_property(device, INPUT_PROP_DIRECT) &&
           libevdev_has_event_code(device, EV_ABS, ABS_MT_POSITION_X) &&
           libevdev_has_event_code(device, EV_ABS, ABS_MT_POSITION_Y);
}

// A second call while the reader runs does not rescan the folder; it reports only whether any
// touchpad was found the first time.
bool EvdevContactFrameSource::start(Sink sink) {
    if (m_reader.joinable())
        return !m_devices.empty();
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files);
    qsizetype denied = 0;
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(name));
        // O_NONBLOCK lets readDevice read until it gets -EAGAIN without blocking the reader
        // thread.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Unreadable without the "input" group: the usual case.
            if (errno == EACCES || errno == EPERM)
                ++denied;
            continue;
        }
        libevdev* evdev = nullptr;
        // Any node that is not a touchpad, or that libevdev cannot wrap, is closed straight away.
        if (libevdev_new_from_fd(fd, &evdev) < 0 || !isTouchpad(evdev)) {
            libevdev_free(evdev);
            ::close(fd);
            continue;
        }
        m_devices.push_back(std::make_unique<Device>(fd, evdev));
    }
    // A single log line picks one cause: no nodes at all, then any node refused for permission,
    // and only otherwise "no touchpad".
    if (m_devices.empty()) {
        if (names.isEmpty())
            logNoTouchpad(QStringLiteral("there is no input device in %1").arg(m_folder));
        else if (denied > 0)
            logNoTouchpad(QStringLiteral("%1 of the input devices in %2 cannot be read for lack "
                                         "of permission (the user is not in the \"input\" group)")
                              .arg(denied)
                              .arg(m_folder));
        else
            logNoTouchpad(
                QStringLiteral("none of the input devices in %1 is a touchpad").arg(m_folder));
        return false;
    }
    // The pipe is made only once at least one touchpad is open. If it fails, the open devices are
    // released and nothing runs.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        logNoTouchpad(QStringLiteral("their reader could not start (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
        m_devices.clear();
        return false;
    }
    m_sink = std::move(sink);
    // m_sink is set before the thread starts, so run() never sees it unset.
    m_reader = std::thread([this] { run(); });
    return true;
}

// A second call finds no thread and both pipe ends already at -1, so it only clears the device
// list again.
void EvdevContactFrameSource::stop() {
    if (m_reader.joinable()) {
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write(m_wakePipe[1], &wake, 1);
        m_reader.join();
    }
    // The pipe ends are closed only after the join, because run() polls the read end until it
    // returns.
    for (int& fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_devices.clear();
}

// The poll set is rebuilt on each turn, so a device marked closed drops out. Entry 0 is the wake
// pipe, and fds[i + 1] belongs to polled[i].
void EvdevContactFrameSource::run() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        std::vector<Device*> polled;
        for (auto& device : m_devices) {
            if (!device->open)
                continue;
            fds.push_back({device->fd, POLLIN, 0});
            polled.push_back(device.get());
        }
        // A timeout of -1 waits with no limit. A signal retries the poll, and any other poll error
        // ends the thread.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake byte is never read, so once stop() has written it, the pipe reads as ready on
        // every later poll.
        if (fds[0].revents)
            return; // stop() asked
        for (size_t i = 0; i < polled.size(); ++i) {
            if (fds[i + 1].revents & POLLIN)
                readDevice(*polled[i]);
            else if (fds[i + 1].revents & (POLLERR | POLLHUP | POLLNVAL))
                polled[i]->open = false; // unplugged
        }
    }
}

// The descriptor number serves as the device id in every frame delivered from this device.
void EvdevContactFrameSource::readDevice(Device& device) {
    const quint64 id = quint64(device.fd);
    auto deliver = [&](std::optional<ContactFrame> frame) {
        if (!frame)
            return;
        frame->device = id;
        m_sink(*frame);
    };
    input_event event;
    for (;;) {
        int rc = libevdev_next_event(device.evdev, LIBEVDEV_READ_FLAG_NORMAL, &event);
        // The assembler is first told that events were lost. The catch-up events are then read in
        // sync mode until libevdev stops returning SYNC, and the time of the last one is kept.
        // Finally the contacts are rebuilt from libevdev's updated slot state.
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: drain the catch-up events, then take the device's state.
            deliver(device.assembler.feed({EV_SYN, SYN_DROPPED, 0, seconds(event)}));
            double time = seconds(event);
            while (rc == LIBEVDEV_READ_STATUS_SYNC) {
                rc = libevdev_next_event(device.evdev, LIBEVDEV_READ_FLAG_SYNC, &event);
                if (rc == LIBEVDEV_READ_STATUS_SYNC)
                    time = seconds(event);
            }
            deliver(device.assembler.resync(device.contacts(), device.toolFingers(), time));
            continue;
        }
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            deliver(device.assembler.feed(
                {quint16(event.type), quint16(event.code), event.value, seconds(event)}));
            continue;
        }
        // -EAGAIN means the device has no more events for now; any other failure closes it.
        if (rc != -EAGAIN)
            device.open = false;
        return;
    }
}
