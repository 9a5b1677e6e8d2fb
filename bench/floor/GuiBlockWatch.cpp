// Watches a program's main thread from outside and tells how long it kept away from its event
// loop: it samples /proc/<pid>/task/<pid>/syscall about every half millisecond and counts the
// thread as free while it waits in poll or ppoll on two or more descriptors (the event loop's
// wait; a wait on one descriptor is a blocking X round trip, and any other state is work or a
// wait on something else).
// Usage: gui_block_watch <pid> <start, ms since the epoch> <seconds>
// Prints "<first loop ms> <longest block ms>": the time from the start to the first wait of the
// event loop, and the longest time between two waits of the event loop after that, over the
// given seconds from the start.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

enum class State { gone, free, busy };

// x86-64 numbers of poll and ppoll.
constexpr long pollCall = 7;
constexpr long ppollCall = 271;

State mainThreadState(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line))
        return State::gone;
    std::istringstream fields(line);
    long call = -1;
    std::string descriptors, count;
    if (!(fields >> call >> descriptors >> count))
        return State::busy; // "running"
    const long wanted = std::strtol(count.c_str(), nullptr, 16);
    return (call == pollCall || call == ppollCall) && wanted >= 2 ? State::free : State::busy;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <pid> <start ms> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string path = std::string("/proc/") + argv[1] + "/task/" + argv[1] + "/syscall";
    const long long start = std::atoll(argv[2]);
    const long long end = start + 1000LL * std::atoll(argv[3]);
    long long firstFree = -1, lastFree = -1, longest = 0;
    for (long long now = nowMs(); now < end; now = nowMs()) {
        const State state = mainThreadState(path);
        if (state == State::gone)
            break;
        if (state == State::free) {
            if (firstFree < 0)
                firstFree = now;
            else if (now - lastFree > longest)
                longest = now - lastFree;
            lastFree = now;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (firstFree < 0) {
        std::puts("never");
        return 1;
    }
    // A block still running when the watch ends counts as far as it went.
    if (nowMs() - lastFree > longest)
        longest = nowMs() - lastFree;
    std::printf("%lld %lld\n", firstFree - start, longest);
    return 0;
}
