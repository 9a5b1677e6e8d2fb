#include "platform/LinuxRunningApps.h"

bool LinuxRunningApps::isRunning(const QString&) const {
    return false;
}
