/*
 * cutServerText never returns more than maxLength UTF-16 units. Longer text is cut to maxLength -
 * 1 units plus an ellipsis, but a surrogate pair is never split. With limit 4, "ab" plus the clef
 * would end mid-pair, so only "ab" is kept. A limit of 1 gives just the ellipsis and 0 gives empty
 * text. longestServerName keeps 499 characters.
 */
#include "base/ServerText.h"

#include <gtest/gtest.h>

TEST(ServerText, IsCutToItsLimitEndingInAnEllipsisWithoutSplittingAPair) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two UTF-16 units
    const QString ellipsis = QStringLiteral("\u2026");
    struct Case {
        QString text;
        qsizetype maxLength;
        QString shown;
    };
    const Case cases[] = {
        {"short", 200, "short"},
        {QString(200, 'x'), 200, QString(200, 'x')},
        {QString(201, 'x'), 200, QString(199, 'x') + ellipsis},
        {QString(5'000'000, 'x'), 200, QString(199, 'x') + ellipsis},
        {QString(100'000, 'n'), longestServerName, QString(499, 'n') + ellipsis},
        {"ab" + clef + "cd", 3, "ab" + ellipsis},
        {"ab" + clef + "cd", 4, "ab" + ellipsis},
        {"ab" + clef + "cd", 5, "ab" + clef + ellipsis},
        {"ab" + clef + "cd", 6, "ab" + clef + "cd"},
        {"abc", 1, ellipsis},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString() + " / " + std::to_string(c.maxLength));
        const QString shown = cutServerText(c.text, c.maxLength);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_LE(shown.size(), c.maxLength);
    }
}
