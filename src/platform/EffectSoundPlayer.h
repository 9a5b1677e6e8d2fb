#pragma once

#include "platform/SoundPlayer.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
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

    // Decodes the sounds that `files` gives on a worker thread, so that no first play of a
    // session decodes on the main thread. The returned future finishes once they are ready.
    QFuture<void> preload(std::function<QList<QByteArray>()> files);
    // Whether the sound is decoded already (or known not to decode).
    [[nodiscard]] bool isPrepared(const QByteArray& file) const { return m_files.contains(file); }

    // The WAV file that `file` plays from, written on first use; none when it holds no audio.
    std::optional<QUrl> playableFile(const QByteArray& file);

private:
    struct Prepared;
    static std::shared_ptr<Prepared> prepare(const QList<QByteArray>& files);
    static std::optional<QUrl> writePlayable(QTemporaryDir& folder, const QByteArray& file,
                                             qsizetype index);

    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<Prepared> m_preloaded;
    // By the sound's original bytes; absent when it could not be made playable.
    QHash<QByteArray, std::optional<QUrl>> m_files;
    // The effect started last of each kind.
    std::array<QPointer<QSoundEffect>, 3> m_kept;
};
