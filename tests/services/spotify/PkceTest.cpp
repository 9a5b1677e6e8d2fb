/*
 * Checks the PKCE helpers and the form encoder against fixed expected outputs: the challenge of
 * one known verifier, the length and alphabet of random texts, the base64url character swap with
 * padding dropped, and percent-encoding that leaves only unreserved characters bare.
 */
#include "services/spotify/Pkce.h"
#include "services/spotify/FormEncoding.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(Pkce, ChallengeOfTheRfc7636Vector) {
    EXPECT_EQ(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(Pkce, RandomTextsAreUrlSafeOfTheRightLengthAndDiffer) {
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Base64 gives four characters per three bytes and padding is dropped, so 32 bytes give 43
    // characters and 16 bytes give 22.
    for (const auto& [bytes, length] : {std::pair{32, 43}, {16, 22}}) {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString text = randomURLSafeString(bytes);
            EXPECT_EQ(text.size(), length);
            EXPECT_TRUE(urlSafe.match(text).hasMatch()) << text.toStdString();
            seen.insert(text);
        }
        // All fifty draws must differ, so a fixed or repeating source fails here.
        EXPECT_EQ(seen.size(), 50);
    }
}

TEST(Pkce, Base64UrlReplacesBothSpecialCharactersAndDropsPadding) {
    // Two bytes fill three base64 characters plus one padding character, which must be gone from
    // both results.
    EXPECT_EQ(base64UrlWithoutPadding(QByteArray::fromHex("fbff")), QStringLiteral("-_8"));
    EXPECT_EQ(base64UrlWithoutPadding(QByteArray::fromHex("fbef")), QStringLiteral("--8"));
}

TEST(FormEncoding, EncodesEverythingButUnreservedCharacters) {
    struct Case {
        FormFields fields;
        QByteArray body;
    };
    const Case cases[] = {
        {{{"grant_type", "authorization_code"}, {"code", "a+b/c=d&e"}},
         "grant_type=authorization_code&code=a%2Bb%2Fc%3Dd%26e"},
        {{{"redirect_uri", "http://127.0.0.1:5000/login"}},
         "redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Flogin"},
        {{{"unreserved", "AZaz09-._~"}, {QString::fromUtf8("space and ü"), "x y"}},
         "unreserved=AZaz09-._~&space%20and%20%C3%BC=x%20y"},
        {{{"empty", ""}}, "empty="},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formUrlEncoded(c.fields), c.body);
}
