#pragma once

// A test executable linked with this library sees a full disk under one folder: its write,
// fsync and fdatasync calls stand in for the C library's (the library comes before it in the
// lookup order), fail as a full disk would for files under the folder and pass everything else
// through.
extern "C" {
// From now on, files under `folder` share `freeBytes` of room (negative: no limit): a write
// that does not fit writes what fits, the next one fails with ENOSPC. With `failSync`, their
// syncs fail with EIO.
void fullDiskArm(const char* folder, long long freeBytes, int failSync);
void fullDiskDisarm();
}
