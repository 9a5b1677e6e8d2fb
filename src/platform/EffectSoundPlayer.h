#pragma once

#include "platform/SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <array>
#include <optional>

class QSoundEffect;

// Plays sounds through QSoundEffect, which takes only WAV files by URL: every distinct sound is
// decoded (MP3) once and written to a private temporary folder, and every play starts a fresh
// effect so a tick can sound over the previous one. Without an audio output it stays silent.
class EffectSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    explicit EffectSoundPlayer(QObject* parent = nullptr);
    ~EffectSoundPlayer() override;

    void play(SoundKind kind, const QByteArray& file) override;

    // The WAV file that `file` plays from, written on first use; none when it holds no audio.
    std::optional<QUrl> playableFile(const QByteArray& file);

private:
    std::optional<QTemporaryDir> m_folder;
    // By the sound's original bytes; absent when it could not be made playable.
    QHash<QByteArray, std::optional<QUrl>> m_files;
    // The effect started last of each kind.
    std::array<QPointer<QSoundEffect>, 3> m_kept;
};
