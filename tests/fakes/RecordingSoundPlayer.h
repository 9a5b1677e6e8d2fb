/*
 * Appends each play request to `played` instead of making a sound, so a test can check which
 * sounds were asked for and in what order.
 */
#pragma once

#include "platform/SoundPlayer.h"

#include <QByteArray>
#include <QList>

// Records every sound it is asked to play, in order.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    struct Played {
        SoundKind kind;
        QByteArray file;
    };

    void play(SoundKind kind, const QByteArray& file) override { played.append({kind, file}); }

    // The kinds alone, in the order they were played.
    QList<SoundKind> kinds() const {
        QList<SoundKind> result;
        for (const Played& sound : played)
            result.append(sound.kind);
        return result;
    }

    QList<Played> played;
};
