// Arbitrary bytes as a snapshot file. The strict decoder never crashes, and a snapshot it accepts
// is saved and read back unchanged.

#include "FuzzCheck.h"
#include "model/SnapshotJson.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto snapshot = decodeSnapshot(bytes);
    if (!snapshot)
        return 0;
    const auto again = decodeSnapshot(encodeSnapshot(*snapshot));
    if (!again)
        fuzzFailure("snapshot", "a saved snapshot does not read back");
    if (again->albums != snapshot->albums)
        fuzzFailure("snapshot", "the albums changed on a save and reload");
    if (again->source != snapshot->source || again->playlistID != snapshot->playlistID ||
        again->service != snapshot->service || again->version != snapshot->version ||
        again->savedAt != snapshot->savedAt)
        fuzzFailure("snapshot", "a field changed on a save and reload");
    return 0;
}
