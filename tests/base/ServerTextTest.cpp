#include "base/ServerText.h"

#include <gtest/gtest.h>

TEST(ServerText, IsCutToItsFirstCharactersWithoutSplittingAPair) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two UTF-16 units
    struct Case {
        QString text;
        qsizetype maxLength;
        QString shown;
    };
    const Case cases[] = {
        {"short", 200, "short"},
        {QString(200, 'x'), 200, QString(200, 'x')},
        {QString(5'000'000, 'x'), 200, QString(200, 'x')},
        {"ab" + clef + "cd", 3, "ab"},
        {"ab" + clef + "cd", 4, "ab" + clef},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString() + " / " + std::to_string(c.maxLength));
        EXPECT_EQ(cutServerText(c.text, c.maxLength).toStdString(), c.shown.toStdString());
    }
}
