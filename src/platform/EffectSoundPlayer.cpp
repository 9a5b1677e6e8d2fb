#include "platform/EffectSoundPlayer.h"

#include "platform/Mp3Decoding.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>

namespace {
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
    if (effect->status() == QSoundEffect::Error ||
        (effect->status() == QSoundEffect::Ready && !effect->isPlaying()))
        effect->deleteLater();
}
} // namespace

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
    QPointer<QSoundEffect>& slot = m_kept[size_t(kind)];
    if (slot)
        releaseWhenDone(slot);
    slot = effect;
    effect->play();
}

std::optional<QUrl> EffectSoundPlayer::playableFile(const QByteArray& file) {
    if (const auto known = m_files.constFind(file); known != m_files.cend())
        return *known;
    std::optional<QUrl> url;
    const std::optional<QByteArray> wav = isWav(file) ? std::optional(file) : decodeMp3ToWav(file);
    if (!m_folder)
        m_folder.emplace();
    if (wav && m_folder->isValid()) {
        const QString path = m_folder->filePath(QStringLiteral("sound-%1.wav").arg(m_files.size()));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(*wav) == wav->size() && out.flush())
            url = QUrl::fromLocalFile(path);
    }
    m_files.insert(file, url);
    return url;
}
