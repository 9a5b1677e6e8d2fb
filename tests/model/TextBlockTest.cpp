#include "model/TextBlock.h"

#include <gtest/gtest.h>

namespace {

qsizetype roomFor(std::initializer_list<std::string_view> texts) {
    qsizetype room = 0;
    for (const auto text : texts)
        room += TextBlock::roomFor(text);
    return room;
}

} // namespace

TEST(TextBlock, GivesTheTextsOfItsUtf8) {
    const std::string_view texts[] = {"Abbey Road", "", "Björk – Homogenic", "日本語", "🎵 x"};
    TextBlock block(roomFor({texts[0], texts[1], texts[2], texts[3], texts[4]}));
    for (const auto text : texts) {
        const QString made = block.text(text);
        EXPECT_EQ(made, QString::fromUtf8(text.data(), qsizetype(text.size())));
        // Callers that hand the text to C APIs rely on its terminating zero.
        EXPECT_EQ(made.utf16()[made.size()], u'\0');
    }
}

TEST(TextBlock, ChangingOneTextLeavesTheOthersAlone) {
    QString first, second, third;
    {
        TextBlock block(roomFor({"first", "second", "third"}));
        first = block.text("first");
        second = block.text("second");
        third = block.text("third");
    } // the texts outlive the block that made them
    first.append(" and more text than the block had room for");
    second[0] = u'S';
    third.clear();
    EXPECT_EQ(first, "first and more text than the block had room for");
    EXPECT_EQ(second, "Second");
    EXPECT_EQ(third, "");

    // The last holder of the shared buffer may grow in place without harming anyone.
    second.append("!!");
    first.append("?");
    EXPECT_EQ(first, "first and more text than the block had room for?");
    EXPECT_EQ(second, "Second!!");
}

TEST(TextBlock, TextsBeyondItsRoomStillComeOut) {
    TextBlock block(TextBlock::roomFor("short"));
    EXPECT_EQ(block.text("short"), "short");
    EXPECT_EQ(block.text("no room left for this one"), "no room left for this one");
    EXPECT_EQ(block.text(""), "");
}
