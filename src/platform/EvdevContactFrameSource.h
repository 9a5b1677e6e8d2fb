#pragma once

#include "platform/ContactFrameSource.h"

#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct libevdev;

// Contact frames from the touchpads under /dev/input, read through libevdev on one thread of
// its own. Only touchpads are kept open (a pointer with multitouch positions that is not a touch
// screen); every other device is closed at once. Without read access to any touchpad (the user
// is not in the "input" group) it delivers nothing, and says why in one log line.
class EvdevContactFrameSource final : public ContactFrameSource {
public:
    explicit EvdevContactFrameSource(QString inputFolder = QStringLiteral("/dev/input"));
    ~EvdevContactFrameSource() override;

    bool start(Sink sink) override;
    void stop() override;

    static bool isTouchpad(const libevdev* device);

private:
    struct Device;
    void run();
    void readDevice(Device& device);

    QString m_folder;
    Sink m_sink;
    std::vector<std::unique_ptr<Device>> m_devices;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_reader;
};
