/*
 * Turns sound bytes into WAV files in temporary folders and plays each call on a new QSoundEffect.
 * playableFile() and the preload continuation share the m_files cache, which is keyed by the
 * original bytes, so each sound is decoded and written once, and a failure is cached too. The last
 * effect of each kind is kept, and the effect it displaces deletes itself once it stops or fails.
 */
#include "platform/EffectSoundPlayer.h"

#include "platform/Mp3Decoding.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QtConcurrent>

namespace {
// Checks for a RIFF header with "WAVE" at bytes 8 to 11; a shorter input gives a shorter slice and
// fails the test.
bool isWav(const QByteArray& file) {
    return file.startsWith("RIFF") && file.mid(8, 4) == "WAVE";
}

// Deletes the effect once it has finished or failed, unless it is still the kept one.
void releaseWhenDone(QSoundEffect* effect) {
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    // An effect that has already failed, or is ready but not playing, is deleted at once.
    if (effect->status() == QSoundEffect::Error ||
        (effect->status() == QSoundEffect::Ready && !effect->isPlaying()))
        effect->deleteLater();
}
} // namespace

struct EffectSoundPlayer::Prepared {
    QTemporaryDir folder;
    QList<std::pair<QByteArray, std::optional<QUrl>>> files;
};

EffectSoundPlayer::EffectSoundPlayer(QObject* parent) : QObject(parent) {}

EffectSoundPlayer::~EffectSoundPlayer() = default;

void EffectSoundPlayer::play(SoundKind kind, const QByteArray& file) {
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    const std::optional<QUrl> url = playableFile(file);
    if (!url)
        return;
    auto* effect = new QSoundEffect(this);
    effect->setSource(*url);
    // The new effect becomes the kept one of its kind, and the effect it displaces plays on and
    // then deletes itself.
    QPointer<QSoundEffect>& slot = m_kept[size_t(kind)];
    if (slot)
        releaseWhenDone(slot);
    slot = effect;
    effect->play();
}

QFuture<void> EffectSoundPlayer::preload(std::function<QList<QByteArray>()> files) {
    return QtConcurrent::run([files = std::move(files)] { return prepare(files()); })
        .then(this, [this](std::shared_ptr<Prepared> prepared) {
            for (const auto& [file, url] : prepared->files) {
                if (!m_files.contains(file))
                    m_files.insert(file, url);
            }
            m_preloaded = std::move(prepared); // keeps the folder of the files
        });
}

std::shared_ptr<EffectSoundPlayer::Prepared>
EffectSoundPlayer::prepare(const QList<QByteArray>& files) {
    auto prepared = std::make_shared<Prepared>();
    for (const QByteArray& file : files)
        prepared->files.append(
            {file, writePlayable(prepared->folder, file, prepared->files.size())});
    return prepared;
}

std::optional<QUrl> EffectSoundPlayer::writePlayable(QTemporaryDir& folder, const QByteArray& file,
                                                     qsizetype index) {
    const std::optional<QByteArray> wav = isWav(file) ? std::optional(file) : decodeMp3ToWav(file);
    if (!wav || !folder.isValid())
        return std::nullopt;
    const QString path = folder.filePath(QStringLiteral("sound-%1.wav").arg(index));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(*wav) == wav->size() && out.flush())
        return QUrl::fromLocalFile(path);
    return std::nullopt;
}

std::optional<QUrl> EffectSoundPlayer::playableFile(const QByteArray& file) {
    if (const auto known = m_files.constFind(file); known != m_files.cend())
        return *known;
    if (!m_folder)
        m_folder.emplace();
    // m_files only grows here, so its size gives each file written to m_folder a new name; a
    // failure is cached as empty and is not retried.
    const std::optional<QUrl> url = writePlayable(*m_folder, file, m_files.size());
    m_files.insert(file, url);
    return url;
}
