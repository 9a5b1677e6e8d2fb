/*
 * Checks the protobuf writer byte for byte on varints and length-delimited fields. It then feeds
 * written buffers back through ProtobufMessage::parse to confirm that numbers, text, large
 * payloads, nested messages and a thousand mixed fields come back in order.
 */
#include "services/spotify/ProtobufWriting.h"
#include "services/spotify/ProtobufMessage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each byte holds seven value bits, low bits first, with the high bit set on every byte but the
// last. So 128 becomes 80 01, and the full 64 bits need ten bytes.
TEST(ProtobufWriting, Varints) {
    const struct {
        quint64 value;
        const char* encoded;
    } cases[] = {
        {0, "00"},         {1, "01"},
        {127, "7F"},       {128, "8001"},
        {150, "9601"},     {300, "AC02"},
        {16384, "808001"}, {std::numeric_limits<quint64>::max(), "FFFFFFFFFFFFFFFFFF01"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        // The prefix shows that the writer appends and leaves the existing bytes alone.
        QByteArray buffer("prefix");
        appendProtobufVarint(buffer, test.value);
        EXPECT_EQ(buffer, "prefix" + QByteArray::fromHex(test.encoded));
    }
}

TEST(ProtobufWriting, LengthDelimitedFields) {
    QByteArray buffer;
    appendProtobufStringField(buffer, 2, QStringLiteral("collection"));
    EXPECT_EQ(buffer, QByteArray::fromHex("120A") + "collection");

    buffer.clear();
    appendProtobufStringField(buffer, 1, QString());
    EXPECT_EQ(buffer, QByteArray::fromHex("0A00"));

    buffer.clear();
    appendProtobufStringField(buffer, 16, QStringLiteral(u"\u00e9"));
    // Field 16 with wire type 2 gives the tag 16*8+2 = 130, which needs two varint bytes. The é is
    // two UTF-8 bytes, so the length is 2.
    EXPECT_EQ(buffer, QByteArray::fromHex("8201 02 C3A9"));

    buffer.clear();
    appendProtobufBytesField(buffer, 1, QByteArray(200, 'a'));
    EXPECT_EQ(buffer, QByteArray::fromHex("0A C801") + QByteArray(200, 'a'));
}

TEST(ProtobufWriting, RoundTripsThroughTheParser) {
    // The tag varint holds the number shifted left by three bits, so 2^61 - 1 is the largest
    // number whose tag fits in 64 bits.
    constexpr qint64 largestNumber = (qint64(1) << 61) - 1;
    QByteArray nested;
    appendProtobufStringField(nested, 1, QStringLiteral("spotify:album:abc"));
    // A hand-written tag for field 2 with wire type 0, followed by its varint.
    nested.append(char(2 * 8));
    appendProtobufVarint(nested, 9);

    QByteArray buffer;
    buffer.append(char(1 * 8));
    appendProtobufVarint(buffer, std::numeric_limits<quint64>::max());
    appendProtobufStringField(buffer, 2, QStringLiteral(u"Sigur R\u00f3s \U0001F3B5"));
    appendProtobufStringField(buffer, 2, QString());
    // A 70000-byte payload needs a three-byte length varint.
    appendProtobufBytesField(buffer, largestNumber, QByteArray(70000, '\xff'));
    appendProtobufBytesField(buffer, 3, nested);

    const auto message = ProtobufMessage::parse(buffer);
    ASSERT_EQ(message.fields().size(), 5);
    EXPECT_EQ(message.varintField(1), std::numeric_limits<quint64>::max());
    EXPECT_EQ(message.stringField(2), QStringLiteral(u"Sigur R\u00f3s \U0001F3B5"));
    EXPECT_EQ(message.fields()[2].bytes()->size(), 0);
    EXPECT_EQ(message.bytesField(largestNumber), QByteArray(70000, '\xff'));
    const auto inner = message.messageFields(3);
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0].stringField(1), QStringLiteral("spotify:album:abc"));
    EXPECT_EQ(inner[0].varintField(2), 9u);
}

TEST(ProtobufWriting, ManyFieldsRoundTripInOrder) {
    QByteArray buffer;
    for (int i = 0; i < 1000; ++i) {
        if (i % 3 == 0) {
            appendProtobufStringField(buffer, i + 1, QString::number(i));
        } else {
            // The tag is built by hand as number << 3 with wire type 0, for the varint fields.
            appendProtobufVarint(buffer, quint64(i + 1) << 3);
            appendProtobufVarint(buffer, quint64(i) * 1000003);
        }
    }
    const auto message = ProtobufMessage::parse(buffer);
    ASSERT_EQ(message.fields().size(), 1000);
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(message.fields()[i].number(), i + 1);
        if (i % 3 == 0)
            EXPECT_EQ(message.stringField(i + 1), QString::number(i));
        else
            EXPECT_EQ(message.varintField(i + 1), quint64(i) * 1000003);
    }
}

} // namespace
