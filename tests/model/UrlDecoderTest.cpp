/*
 * Checks UrlDecoder's fast decode against its strict parse, on fixed texts and on random ones. For
 * each text, expectSameAsStrictParse requires three things: decode and parse succeed or fail
 * together, accepts agrees with parse, and a success gives the same text and QUrl. The fully
 * encoded QUrl string must also equal the decoded text. Each test reuses one decoder for all of
 * its texts, so any state it keeps between calls is exercised too.
 */
#include "model/UrlDecoder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The fast path must give exactly what the plain strict parse gives, or fail where it fails,
// and the URL made from its text must be the one that parse gives.
void expectSameAsStrictParse(UrlDecoder& decoder, const QByteArray& text) {
    // decode takes the UTF-8 bytes as a view while parse takes a QString, so the same bytes reach
    // each path in its own form.
    const std::string_view utf8(text.constData(), size_t(text.size()));
    const auto fast = decoder.decode(utf8);
    const auto plain = UrlDecoder::parse(QString::fromUtf8(text));
    // In this void helper an ASSERT returns only from the helper, so a mismatch skips the checks
    // below for this text and the loop goes on.
    ASSERT_EQ(fast.has_value(), plain.has_value()) << text.toStdString();
    EXPECT_EQ(decoder.accepts(utf8), plain.has_value()) << text.toStdString();
    if (fast) {
        EXPECT_EQ(fast->text(), plain->text()) << text.toStdString();
        EXPECT_EQ(fast->toUrl(), plain->toUrl()) << text.toStdString();
        // Ties the decoded text to what QUrl itself prints, so a text that QUrl would encode
        // differently fails here even when it matches parse.
        EXPECT_EQ(fast->toUrl().toString(QUrl::FullyEncoded), fast->text()) << text.toStdString();
    }
}

} // namespace

TEST(UrlDecoder, AgreesWithTheStrictParse) {
    // Covers mixed case, bad or empty ports, user info, IPv6 literals, spaces, good and bad
    // escapes, non-ASCII hosts and paths, dot segments, empty hosts, other schemes, and relative
    // or empty text.
    const char* cases[] = {
        "https://i.scdn.co/image/ab67616d0000b273aa",
        "https://i.scdn.co/image/ab67616d00001e02bb",
        "HTTPS://I.SCDN.CO/Image/x",
        "https://i.scdn.co",
        "https://i.scdn.co/",
        "https://host:8080/a/b;c=d/e:f@g",
        "https://host:99999/x",
        "https://host:/x",
        "https://host:abc/x",
        "https://user@host/x",
        "https://[::1]/x",
        "http://[::1",
        "https://ho st/x",
        "https://host/a b",
        "https://host/a%20b",
        "https://host/a%zz",
        "https://host/a?b=c#d",
        "https://host/ä",
        "https://hö.st/x",
        "https://xn--hst-sna.de/x",
        "https://host/a/../b",
        "https://host//double",
        "https:///x",
        "https://",
        "mailto:a@b://host/x",
        "a/b://host/x",
        "1http://host/x",
        "file:///tmp/x.jpg",
        "/relative/path",
        "",
        "https://host/<>",
        "https://host/a\\b",
    };
    UrlDecoder decoder;
    for (const char* text : cases)
        expectSameAsStrictParse(decoder, text);
}

TEST(UrlDecoder, AgreesWithTheStrictParseOnRandomTexts) {
    const QByteArray alphabet = "aZ09-._~!$&'()*+,;=:@/%?#[] \\<>\"{}|^`";
    // A fixed seed gives the same 3000 texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20260301);
    UrlDecoder decoder;
    for (int i = 0; i < 3000; ++i) {
        // Each text is a valid prefix plus 0 to 11 characters drawn from delimiters and characters
        // that need escaping.
        QByteArray text = random.bounded(2) ? "https://i.scdn.co/" : "http://Host:80/";
        const int length = random.bounded(12);
        for (int j = 0; j < length; ++j)
            text += alphabet[random.bounded(alphabet.size())];
        expectSameAsStrictParse(decoder, text);
    }
}
