/*
 * Registers a factory per kind that stores the fake it makes in appleMusic or spotify, then
 * requests both kinds so both are created up front.
 */
#include "fakes/FakeServiceSet.h"

FakeServiceSet::FakeServiceSet() {
    for (const auto kind : {MusicServiceKind::appleMusic, MusicServiceKind::spotify})
        services.registerFactory(kind, [this, kind] {
            auto fake = std::make_unique<FakeMusicService>();
            (kind == MusicServiceKind::spotify ? spotify : appleMusic) = fake.get();
            return fake;
        });
    services.service(MusicServiceKind::appleMusic);
    services.service(MusicServiceKind::spotify);
}
