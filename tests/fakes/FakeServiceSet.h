#pragma once

#include "fakes/FakeMusicService.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "model/MusicServiceRegistry.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"

// Settings over in-memory defaults and a registry that chooses between two fake services, one per
// kind, both created up front. Fixtures derive from it so their tests read `settings`,
// `services`, `appleMusic` and `spotify` directly.
class FakeServiceSet {
public:
    FakeServiceSet();

    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};
    FakeMusicService* appleMusic = nullptr;
    FakeMusicService* spotify = nullptr;
};
