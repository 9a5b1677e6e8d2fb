/*
 * Checks the text helpers used with AppleScript: escaping text placed inside a quoted AppleScript
 * string, splitting a reply into records with a fixed field count, and reading integers and
 * seconds from reply text. Each test walks a table of input and expected result, and names the
 * failing input in its message.
 */
#include "services/applemusic/AppleScriptText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(AppleScriptTextTest, EscapingKeepsQuotedStringsClosed) {
    // Each pair is the input, then the expected escaped text. A newline becomes a single space,
    // not an escape sequence.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("Say \"Hi\""), QStringLiteral("Say \\\"Hi\\\"")},
        {QStringLiteral("AC\\DC"), QStringLiteral("AC\\\\DC")},
        {QStringLiteral("two\nlines"), QStringLiteral("two lines")},
        // The backslash is doubled before quotes are escaped, so \" cannot close the string.
        {QStringLiteral("a\\\"b\nc"), QStringLiteral("a\\\\\\\"b c")},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(escapeForAppleScript(text), escaped) << text.toStdString();
}

TEST(AppleScriptTextTest, RecordsNeedTheirExactFieldCount) {
    const QChar us(31);
    // Character 31 separates fields and newlines separate records. With 3 fields required, only
    // a|b|c and d||f are passed on. Note that the empty middle field still counts. The blank line,
    // the two-field line and the four-field line are all skipped.
    const QString reply = QStringLiteral("a%1b%1c\n\nd%1%1f\ng%1h\ni%1j%1k%1l\n").arg(us);
    QList<QStringList> seen;
    forEachReplyRecord(reply, 3, [&seen](const ReplyFields& fields) {
        QStringList row;
        for (QStringView f : fields)
            row.append(f.toString());
        seen.append(row);
    });
    const QList<QStringList> expected{{"a", "b", "c"}, {"d", "", "f"}};
    EXPECT_EQ(seen, expected);
}

TEST(AppleScriptTextTest, IntegerReader) {
    // Surrounding whitespace and a leading plus sign are accepted. One past the qint64 maximum, no
    // digits, a fraction, a letter or an inner space all give no value.
    const std::vector<std::pair<QString, std::optional<qint64>>> cases{
        {"42", 42},
        {" \n+17\r\n", 17},
        {"-5", -5},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1.0", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"missing value", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(readReplyInteger(text), value) << text.toStdString();
    EXPECT_EQ(readReplyIntegerOrZero(u"x"), 0);
}

TEST(AppleScriptTextTest, DurationReaderTruncatesTowardZero) {
    // Values are cut toward zero, so -3.9 gives -3, and exponents are read, so 1e3 gives 1000. A
    // comma decimal, empty text, nan, inf and 1e30, which is too large for qint64, all give 0.
    const std::vector<std::pair<QString, qint64>> cases{
        {"245.76", 245}, {"-3.9", -3}, {"12", 12}, {"1e3", 1000}, {"1,5", 0},
        {"", 0},         {"nan", 0},   {"inf", 0}, {"1e30", 0},   {"abc", 0},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(readReplySeconds(text), seconds) << text.toStdString();
}

} // namespace
