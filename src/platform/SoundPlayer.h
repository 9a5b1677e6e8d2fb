#pragma once

#include <QByteArray>

enum class SoundKind { settle, tick, confirm };

// Plays short interface sounds.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Starts playing `file` (a WAV or an MP3 file) and returns at once; a sound of the same kind
    // that is still sounding may play on. Failing to play is silent.
    virtual void play(SoundKind kind, const QByteArray& file) = 0;
};
