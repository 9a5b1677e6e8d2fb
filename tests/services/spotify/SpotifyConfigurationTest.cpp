/*
 * Checks that SpotifyConfiguration::fromDefaults gives fixed client IDs and HTTPS origins when the
 * defaults store is empty. It also checks that one stored user value replaces the matching default
 * only when that value has the expected form; each case starts from a fresh store, so one override
 * cannot leak into the next case.
 */
#include "services/spotify/SpotifyConfiguration.h"
#include "fakes/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

TEST(SpotifyConfiguration, DefaultsAreSpotifysPublicHostsOverHttps) {
    const SpotifyConfiguration configuration =
        SpotifyConfiguration::fromDefaults(InMemoryDefaultsStore());
    // The IDs are compared as literal text, so any change to a built-in ID has to be made here as
    // well.
    EXPECT_EQ(configuration.oauthClientID, "1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c");
    EXPECT_EQ(configuration.clientTokenClientID, "4c6e8a0b2d4f6a8c0e2b4d6f8a0c2e4b");
    EXPECT_EQ(configuration.fallbackConnectDeviceID, "9d1b3f5a7c9e1d3b5f7a9c1e3d5b7f9a1c3e5d7b");
    EXPECT_EQ(configuration.accountsOrigin, QUrl("https://accounts.spotify.com"));
    EXPECT_EQ(configuration.clientTokenOrigin, QUrl("https://clienttoken.spotify.com"));
    EXPECT_EQ(configuration.webApiOrigin, QUrl("https://spclient.wg.spotify.com"));
    EXPECT_EQ(configuration.partnerApiOrigin, QUrl("https://api-partner.spotify.com"));
    EXPECT_EQ(configuration.imageOrigin, QUrl("https://i.scdn.co"));
}

TEST(SpotifyConfiguration, UserDefaultsOverrideOnlyWithValuesOfTheRightForm) {
    struct Case {
        QString key;
        DefaultsValue value;
        bool taken;
    };
    // The cases set out the forms: a 32-character lowercase ID is taken, but 31 characters or
    // upper case are not. The device ID needs 40 characters. An origin must be https, or http on
    // 127.0.0.1. It must carry no path and no user part. A non-string value such as qint64(5) is
    // refused.
    const Case cases[] = {
        {"spotifyOAuthClientID", QString(32, 'b'), true},
        {"spotifyOAuthClientID", QString(31, 'b'), false},
        {"spotifyOAuthClientID", QString(32, 'B'), false},
        {"spotifyClientTokenClientID", QString(32, '0'), true},
        {"spotifyFallbackConnectDeviceID", QString(40, 'c'), true},
        {"spotifyFallbackConnectDeviceID", QString(32, 'c'), false},
        {"spotifyWebApiOrigin", QString("https://spclient.example.net"), true},
        {"spotifyWebApiOrigin", QString("http://127.0.0.1:8080"), true},
        {"spotifyWebApiOrigin", QString("http://spclient.example.net"), false},
        {"spotifyWebApiOrigin", QString("https://spclient.example.net/path"), false},
        {"spotifyWebApiOrigin", QString("https://user@spclient.example.net"), false},
        {"spotifyAccountsOrigin", QString("ftp://accounts.example.net"), false},
        {"spotifyAccountsOrigin", qint64(5), false},
    };
    // Built once from an empty store, as the baseline that each overridden configuration is
    // compared with.
    const SpotifyConfiguration defaults =
        SpotifyConfiguration::fromDefaults(InMemoryDefaultsStore());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        InMemoryDefaultsStore store;
        store.setValue(c.key, c.value);
        const SpotifyConfiguration configuration = SpotifyConfiguration::fromDefaults(store);
        // Picks the field that the case's key controls. Any key not tested above falls through to
        // accountsOrigin, which covers both spotifyAccountsOrigin cases.
        const auto read = [&](const SpotifyConfiguration& from) -> QString {
            if (c.key == "spotifyOAuthClientID")
                return from.oauthClientID;
            if (c.key == "spotifyClientTokenClientID")
                return from.clientTokenClientID;
            if (c.key == "spotifyFallbackConnectDeviceID")
                return from.fallbackConnectDeviceID;
            if (c.key == "spotifyWebApiOrigin")
                return from.webApiOrigin.toString();
            return from.accountsOrigin.toString();
        };
        // "Taken" means the field differs from the default. For example, QString(31, 'b') leaves
        // oauthClientID at its default, so the comparison is false and matches taken = false.
        EXPECT_EQ(read(configuration) != read(defaults), c.taken);
    }
}
