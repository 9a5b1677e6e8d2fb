// Arbitrary bytes as a snapshot file. The strict decoder never crashes or reads outside its
// input, whatever buffer holds it, its summary accepts what it accepts, and a snapshot it accepts
// is saved and read back unchanged.

#include "FuzzCheck.h"
#include "model/SnapshotJson.h"

#include <cstdint>
#include <cstring>

namespace {

// The same bytes in a buffer whose unused room is in front of the data rather than after it.
QByteArray withRoomInFront(const QByteArray& bytes) {
    QByteArray buffer;
    buffer.reserve(128 + bytes.size());
    buffer.fill(' ', 128);
    buffer.append(bytes);
    buffer.remove(0, 128);
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As the program reads a file: into a buffer with room to read ahead.
    QByteArray file = snapshotBuffer(bytes.size());
    if (size > 0)
        std::memcpy(file.data(), data, size);

    const auto snapshot = decodeSnapshot(file);
    if (decodeSnapshot(bytes) != snapshot || decodeSnapshot(withRoomInFront(bytes)) != snapshot)
        fuzzFailure("snapshot", "the same bytes decoded differently in another buffer");
    const auto summary = decodeSnapshotSummary(file);
    if (summary.has_value() != snapshot.has_value() ||
        (summary &&
         (summary->albumCount != snapshot->albums.size() || summary->source != snapshot->source ||
          summary->service != snapshot->service || summary->playlistID != snapshot->playlistID)))
        fuzzFailure("snapshot", "the summary does not tell what the snapshot holds");
    if (!snapshot)
        return 0;
    const auto again = decodeSnapshot(encodeSnapshot(*snapshot));
    if (!again)
        fuzzFailure("snapshot", "a saved snapshot does not read back");
    if (again->albums != snapshot->albums)
        fuzzFailure("snapshot", "the albums changed on a save and reload");
    if (*again != *snapshot)
        fuzzFailure("snapshot", "a field changed on a save and reload");
    return 0;
}
