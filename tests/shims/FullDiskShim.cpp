/*
 * Replaces write, fsync and fdatasync for the whole process. Each wrapper looks up the next
 * definition with dlsym(RTLD_NEXT) once, in a function-local static, and passes the call through
 * unless the shim is armed and the descriptor resolves under the armed folder. Writes there share
 * one byte budget and syncs fail with EIO. fullDiskArm clears armed before rewriting the folder
 * and budget and sets it again last with release order, so a thread that sees armed through
 * underFolder's acquire load also sees the new folder.
 */
#include "shims/FullDiskShim.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// Written only while disarmed; read by any thread while armed.
char armedFolder[PATH_MAX];
std::atomic<bool> armed{false};
// Negative means no limit; take then grants every byte.
std::atomic<long long> freeBytes{-1};
std::atomic<bool> failSyncs{false};

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether `fd` is a file under the armed folder (an unnamed temporary file there too: its link
// reads "<folder>/#<inode> (deleted)").
bool underFolder(int fd) {
    if (!armed.load(std::memory_order_acquire))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink does not terminate the text, so one byte is kept for the '\0'; a failed or empty
    // read counts as outside the folder.
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const size_t folderLength = std::strlen(armedFolder);
    // The '/' after the prefix keeps a folder "/tmp/a" from matching "/tmp/ab/file".
    return std::strncmp(target, armedFolder, folderLength) == 0 && target[folderLength] == '/';
}

// How much of `count` bytes fits; 0 when nothing does.
size_t take(size_t count) {
    // On a failed exchange, room is reloaded and the loop retries, so concurrent writers never
    // take the same bytes: with room 10 and count 25, 10 are written, room becomes 0 and the next
    // write gets ENOSPC.
    long long room = freeBytes.load();
    for (;;) {
        if (room < 0)
            return count;
        const long long taken = std::min<long long>(room, (long long)count);
        if (freeBytes.compare_exchange_weak(room, room - taken))
            return size_t(taken);
    }
}

int failedSync(int fd, int (*real)(int)) {
    if (failSyncs.load() && underFolder(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

} // namespace

extern "C" {

void fullDiskArm(const char* folder, long long room, int failSync) {
    armed.store(false, std::memory_order_release);
    std::snprintf(armedFolder, sizeof armedFolder, "%s", folder);
    freeBytes.store(room);
    failSyncs.store(failSync != 0);
    armed.store(true, std::memory_order_release);
}

void fullDiskDisarm() {
    armed.store(false, std::memory_order_release);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    // Zero-byte writes pass straight through, so they never fail or touch the budget.
    if (count == 0 || !underFolder(fd))
        return real(fd, buffer, count);
    const size_t fits = take(count);
    if (fits == 0) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, fits);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    return failedSync(fd, real);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    return failedSync(fd, real);
}
}
