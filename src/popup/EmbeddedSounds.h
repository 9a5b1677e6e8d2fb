#pragma once

#include <array>

// The interface sounds as base64 text (written by tools/make-sounds): the settle sound as a PCM
// WAV file, the three ticks and the confirm sound as MP3 files.
namespace EmbeddedSounds {
extern const char* const settleSoundData;
extern const std::array<const char*, 3> tickSoundData;
extern const char* const confirmSoundData;
} // namespace EmbeddedSounds
