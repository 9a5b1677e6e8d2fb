/*
 * Plays the embedded interface sounds through the sound player. Each sound is decoded from base64
 * once, into a function-local static. Each play call first checks the registry's sounds switch,
 * then does nothing if its sound failed to decode. allSoundFiles reads the same statics without
 * touching the registry or the player.
 */
#include "popup/InterfaceSounds.h"

#include "platform/SoundPlayer.h"
#include "popup/EmbeddedSounds.h"
#include "popup/FeatureRegistry.h"

#include <QList>
#include <QRandomGenerator>
#include <optional>

namespace {
std::optional<QByteArray> decodeBase64(const char* text) {
    // Decoding stops at the first invalid base64 character. Both a decoding error and an empty
    // result give nullopt.
    auto result =
        QByteArray::fromBase64Encoding(QByteArray(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return std::move(result.decoded);
}

// Each decoded on first use and kept for the life of the process.
const std::optional<QByteArray>& settleSound() {
    static const std::optional<QByteArray> sound = decodeBase64(EmbeddedSounds::settleSoundData);
    return sound;
}

const QList<QByteArray>& tickSounds() {
    // A tick that fails to decode is left out, so the list may hold fewer than three ticks, or
    // none.
    static const QList<QByteArray> sounds = [] {
        QList<QByteArray> decoded;
        for (const char* text : EmbeddedSounds::tickSoundData)
            if (auto sound = decodeBase64(text))
                decoded.append(*sound);
        return decoded;
    }();
    return sounds;
}

const std::optional<QByteArray>& confirmSound() {
    static const std::optional<QByteArray> sound = decodeBase64(EmbeddedSounds::confirmSoundData);
    return sound;
}
} // namespace

InterfaceSounds::InterfaceSounds(const FeatureRegistry& registry, SoundPlayer& player)
    : m_registry(registry), m_player(player) {}

void InterfaceSounds::playTickSound() {
    if (!m_registry.soundsModuleEnabled())
        return;
    const QList<QByteArray>& ticks = tickSounds();
    if (ticks.isEmpty())
        return;
    // bounded(n) gives 0 to n - 1, so with three ticks each index 0, 1 and 2 is equally likely.
    m_player.play(SoundKind::tick, ticks.at(QRandomGenerator::global()->bounded(ticks.size())));
}

void InterfaceSounds::playSettleSound() {
    if (!m_registry.soundsModuleEnabled())
        return;
    if (const auto& sound = settleSound())
        m_player.play(SoundKind::settle, *sound);
}

void InterfaceSounds::playConfirmSound() {
    if (!m_registry.soundsModuleEnabled())
        return;
    if (const auto& sound = confirmSound())
        m_player.play(SoundKind::confirm, *sound);
}

QList<QByteArray> InterfaceSounds::allSoundFiles() {
    // The ticks come first, then settle and confirm when each decoded. The language initialises
    // each function-local static exactly once, even if first calls arrive on several threads
    // together.
    QList<QByteArray> files = tickSounds();
    for (const std::optional<QByteArray>* sound : {&settleSound(), &confirmSound()}) {
        if (*sound)
            files.append(**sound);
    }
    return files;
}
