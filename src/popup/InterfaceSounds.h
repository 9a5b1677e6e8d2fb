#pragma once

#include <QByteArray>
#include <QList>

class FeatureRegistry;
class SoundPlayer;

// The cover flow's audible feedback: a tick for every new centre card (one of three at random),
// a settle sound when a snap comes to rest, a confirm sound when something starts playing.
// Silent while the sounds module is off.
class InterfaceSounds {
public:
    InterfaceSounds(const FeatureRegistry& registry, SoundPlayer& player);

    void playTickSound();
    void playSettleSound();
    void playConfirmSound();

    // Every sound file these may play; safe to call from any thread.
    static QList<QByteArray> allSoundFiles();

private:
    const FeatureRegistry& m_registry;
    SoundPlayer& m_player;
};
