/*
 * Checks what the three token readers take and refuse: `TokenResponse` and `ClientTokenResponse`
 * read server replies, and `StoredTokens` reads the JSON that tokens are kept as. Each case table
 * pairs a body with what the reader should yield. An empty expectation means the whole body is
 * refused, not just one field. Lifetimes are taken as integers or integral floats up to 2^53 in
 * magnitude, and refused beyond that, as fractions or as strings.
 */
#include "services/spotify/ClientTokenResponse.h"
#include "services/spotify/StoredTokens.h"
#include "services/spotify/TokenResponse.h"

#include <gtest/gtest.h>

// What each token reply reader takes and refuses, with the token lifetimes' range: a lifetime
// beyond 2^53 seconds would put the expiry out of the clock's reach.

TEST(SpotifyTokenReplies, TokenResponse) {
    // An empty `expiresIn` also marks the body as unreadable, so the table needs no separate flag.
    struct Case {
        const char* json;
        std::optional<qint64> expiresIn; // nothing: the body cannot be read
        std::optional<QString> refreshToken = std::nullopt;
    };
    // 9007199254740992 is 2^53 and is read exactly, while one past it either way is refused. A
    // null `refresh_token` counts as absent, an integer one refuses the body, and an unknown
    // `scope` is ignored.
    const Case cases[] = {
        {R"({"access_token":"a","refresh_token":"r","expires_in":3600,"scope":"x"})", 3600,
         QString("r")},
        {R"({"access_token":"a","refresh_token":null,"expires_in":3600.0})", 3600},
        {R"({"access_token":"","expires_in":-1})", -1},
        {R"({"access_token":"a","expires_in":9007199254740992})", Q_INT64_C(9007199254740992)},
        {R"({"access_token":"a","expires_in":9007199254740993})", std::nullopt},
        {R"({"access_token":"a","expires_in":-9007199254740993})", std::nullopt},
        {R"({"access_token":"a","expires_in":1e30})", std::nullopt},
        {R"({"access_token":"a","expires_in":1.5})", std::nullopt},
        {R"({"access_token":"a","expires_in":"3600"})", std::nullopt},
        {R"({"access_token":"a"})", std::nullopt},
        {R"({"access_token":null,"expires_in":3600})", std::nullopt},
        {R"({"access_token":1,"expires_in":3600})", std::nullopt},
        {R"({"access_token":"a","refresh_token":7,"expires_in":3600})", std::nullopt},
        {R"([{"access_token":"a","expires_in":3600}])", std::nullopt},
        {R"({"access_token":"a","expires_in":3600)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<TokenResponse> response = TokenResponse::fromJson(c.json);
        // `ASSERT` ends this case before the fields of a missing response are read.
        ASSERT_EQ(response.has_value(), c.expiresIn.has_value());
        if (!response)
            continue;
        EXPECT_EQ(response->expiresIn, *c.expiresIn);
        EXPECT_EQ(response->refreshToken, c.refreshToken);
    }
}

TEST(SpotifyTokenReplies, ClientTokenResponse) {
    struct Case {
        const char* json;
        bool readable;
        std::optional<QString> token = std::nullopt;
        std::optional<qint64> expiresAfter = std::nullopt;
    };
    // A body can be readable with no granted token, as with null values or a challenge. Once
    // `granted_token` is an object it needs a string token, and an empty token string is kept.
    const Case cases[] = {
        {R"({"response_type":"RESPONSE_GRANTED_TOKEN_RESPONSE",)"
         R"("granted_token":{"token":"t","expires_after_seconds":1209600}})",
         true, QString("t"), 1209600},
        {R"({"granted_token":{"token":""}})", true, QString(""), std::nullopt},
        {R"({"granted_token":null,"response_type":null})", true},
        {R"({"response_type":"RESPONSE_CHALLENGE"})", true},
        {R"({"granted_token":{"expires_after_seconds":5}})", false},
        {R"({"granted_token":{"token":7}})", false},
        {R"({"granted_token":{"token":"t","expires_after_seconds":"5"}})", false},
        {R"({"granted_token":{"token":"t","expires_after_seconds":9007199254740993}})", false},
        {R"({"granted_token":"t"})", false},
        {R"({"response_type":1})", false},
        {"<html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<ClientTokenResponse> response = ClientTokenResponse::fromJson(c.json);
        ASSERT_EQ(response.has_value(), c.readable);
        if (!response)
            continue;
        // A wrong presence of the token stops the case before its fields are compared.
        ASSERT_EQ(response->grantedToken.has_value(), c.token.has_value());
        if (response->grantedToken) {
            EXPECT_EQ(response->grantedToken->token, *c.token);
            EXPECT_EQ(response->grantedToken->expiresAfterSeconds, c.expiresAfter);
        }
    }
}

TEST(SpotifyTokenReplies, StoredTokens) {
    const StoredTokens tokens{"a", "r", QDateTime(QDate(2026, 12, 16), QTime(17, 0), Qt::UTC)};
    // Writing and reading back must give equal tokens.
    EXPECT_EQ(StoredTokens::fromJson(tokens.toJson()), tokens);
    // 2001-01-01 plus 1.5 s, as an earlier version wrote it.
    const auto written =
        StoredTokens::fromJson(R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5})");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->expiresAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC));

    // Refused: a missing or string expiry, 1e14, a non-string token, a null refresh token (unlike
    // `TokenResponse`) and an array body.
    for (const char* json : {
             R"({"accessToken":"a","refreshToken":"r"})",
             R"({"accessToken":"a","refreshToken":null,"expiresAt":0})",
             R"({"accessToken":"a","refreshToken":"r","expiresAt":"0"})",
             R"({"accessToken":7,"refreshToken":"r","expiresAt":0})",
             R"({"accessToken":"a","refreshToken":"r","expiresAt":1e14})",
             R"(["a","r",0])",
         }) {
        SCOPED_TRACE(json);
        EXPECT_EQ(StoredTokens::fromJson(json), std::nullopt);
    }
}
