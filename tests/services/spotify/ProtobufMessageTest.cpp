/*
 * Exercises the protobuf wire reader. Tables of hex inputs are parsed and compared field by field,
 * or must throw a ProtobufWireError of the expected kind. Further tests cover the field cap on a
 * message and on one nested in it, and payloads that outlive the input or the parent message. The
 * lookups by field number are checked too: they take the first field of a number, accept only
 * well-formed UTF-8 as text, and keep only the nested messages that parse.
 */
#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/ProtobufWireError.h"
#include "services/spotify/ProtobufWriting.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <variant>

namespace {

using Kind = ProtobufWireError::Kind;

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A field as the test spells it: a varint value or payload bytes.
struct Expected {
    // The field number as the reader reports it; the largest case reaches 2^61 - 1.
    qint64 number;
    std::variant<quint64, QByteArray> value;
};

// Checks the count first so the indexing below stays in range, then each field in order. A varint
// field must expose no bytes and a payload field no varint, so the two accessors are exclusive.
void expectFields(const ProtobufMessage& message, const std::vector<Expected>& expected) {
    ASSERT_EQ(message.fields().size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& field = message.fields()[qsizetype(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(field.number(), expected[i].number);
        if (const auto* value = std::get_if<quint64>(&expected[i].value)) {
            EXPECT_EQ(field.varint(), *value);
            EXPECT_FALSE(field.bytes());
        } else {
            ASSERT_TRUE(field.bytes());
            EXPECT_EQ(field.bytes()->toByteArray(), std::get<QByteArray>(expected[i].value));
            EXPECT_FALSE(field.varint());
        }
    }
}

constexpr quint64 maxU64 = std::numeric_limits<quint64>::max();

struct ParseCase {
    const char* name;
    const char* input;
    std::vector<Expected> fields;
};

// Inputs are hex with spaces for reading; QByteArray::fromHex skips characters that are not hex
// digits. Wire-type 1 and 5 fields are read over and skipped, so they never show in the expected
// list.
const ParseCase parseCases[] = {
    {"empty input", "", {}},
    {"varint 150", "08 96 01", {{1, 150u}}},
    {"text abc", "12 03 616263", {{2, QByteArray("abc")}}},
    {"ten-byte varint", "08 FFFFFFFFFFFFFFFFFF 01", {{1, maxU64}}},
    {"tenth byte keeps its lowest bit only", "08 808080808080808080 7E", {{1, 0u}}},
    {"non-canonical varint", "08 80 80 00", {{1, 0u}}},
    {"fixed 64-bit skipped", "09 0102030405060708 10 01", {{2, 1u}}},
    {"fixed 32-bit skipped", "0D 01020304 10 02", {{2, 2u}}},
    {"fixed fields at the very end", "08 01 09 0000000000000000 0D 00000000", {{1, 1u}}},
    {"empty payload at the end", "08 01 12 00", {{1, 1u}, {2, QByteArray()}}},
    {"empty payload then more", "12 00 18 07", {{2, QByteArray()}, {3, 7u}}},
    {"repeated numbers kept in order",
     "08 01 12 01 78 08 02",
     {{1, 1u}, {2, QByteArray("x")}, {1, 2u}}},
    {"largest field number", "F8 FFFFFFFFFFFFFFFF 01 05", {{(qint64(1) << 61) - 1, 5u}}},
    {"two-byte length",
     "0A 8001"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000"
     "00000000000000000000000000000000",
     {{1, QByteArray(128, '\0')}}},
};

TEST(ProtobufMessageParse, ReadsFieldsInWireOrder) {
    for (const auto& test : parseCases) {
        SCOPED_TRACE(test.name);
        expectFields(ProtobufMessage::parse(hex(test.input)), test.fields);
    }
}

struct FailureCase {
    const char* name;
    const char* input;
    Kind kind;
};

// Truncated means the input ended before a tag, value, length or payload was complete. Malformed
// means bytes that can never be valid, such as field number 0, wire types 3, 4, 6 or 7, or a
// varint longer than ten bytes. A length beyond what is left counts as truncated, even when it
// exceeds 2^63.
const FailureCase failureCases[] = {
    {"eleven-byte value", "08 FFFFFFFFFFFFFFFFFFFF 01", Kind::malformed},
    {"eleven-byte zero", "08 80808080808080808080 00", Kind::malformed},
    {"eleven-byte tag", "FFFFFFFFFFFFFFFFFFFF 01", Kind::malformed},
    {"ten continuation bytes then the end", "08 FFFFFFFFFFFFFFFFFFFF", Kind::truncated},
    {"tag 0x00", "00 01", Kind::malformed},
    {"tag 0x07", "07", Kind::malformed},
    {"multi-byte tag of field 0", "80 00", Kind::malformed},
    {"wire type 3", "0B", Kind::malformed},
    {"wire type 4", "0C", Kind::malformed},
    {"wire type 6", "0E 01", Kind::malformed},
    {"wire type 7", "0F 01", Kind::malformed},
    {"wire type 7 on the largest tag", "FFFFFFFFFFFFFFFFFF 01", Kind::malformed},
    {"fixed 64-bit with 7 bytes left", "09 01020304050607", Kind::truncated},
    {"fixed 32-bit with 3 bytes left", "0D 010203", Kind::truncated},
    {"length one more than left", "12 04 616263", Kind::truncated},
    {"length 2^64-1", "12 FFFFFFFFFFFFFFFFFF 01 61", Kind::truncated},
    {"length 2^63", "12 808080808080808080 01 61", Kind::truncated},
    {"length past the end after a first field", "08 01 12 05 6162", Kind::truncated},
    {"ends inside the tag", "80", Kind::truncated},
    {"ends after the tag", "08", Kind::truncated},
    {"ends inside the value", "08 96", Kind::truncated},
    {"ends before the length", "12", Kind::truncated},
    {"ends inside the length", "12 80", Kind::truncated},
    {"good field, then a bad one", "08 96 01 0B", Kind::malformed},
};

TEST(ProtobufMessageParse, FailsWithTheKindOfFault) {
    for (const auto& test : failureCases) {
        SCOPED_TRACE(test.name);
        // Any parse that returns counts as a failure; an exception of another type escapes the
        // loop and fails the test.
        try {
            ProtobufMessage::parse(hex(test.input));
            ADD_FAILURE() << "parsed";
        } catch (const ProtobufWireError& error) {
            EXPECT_EQ(error.kind(), test.kind);
        }
    }
}

// A reply of one byte repeated reads as one-byte fields: past the cap it is malformed, whether it
// is the reply itself or a message nested in it.
TEST(ProtobufMessageParse, AMessagePastTheFieldCapIsMalformed) {
    // Field 15 with the varint 120, "xx" over and over; payloads of field 1 between them.
    const auto fields = [](qsizetype count) {
        // Two-byte fields: 'x' is the tag of field 15 with wire type 0, and the second 'x' is its
        // value 120. Every thousandth field is instead field 1 with an empty payload, so index 998
        // is a varint and index 999 is empty bytes.
        QByteArray data;
        for (qsizetype i = 0; i < count; ++i)
            data.append(i % 1000 == 999 ? QByteArrayView("\x0a\x00", 2) : QByteArrayView("xx"));
        return data;
    };
    const struct {
        qsizetype count;
        bool parses;
    } cases[] = {{ProtobufMessage::maxFields, true}, {ProtobufMessage::maxFields + 1, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.count);
        const QByteArray data = fields(test.count);
        try {
            const ProtobufMessage message = ProtobufMessage::parse(data);
            EXPECT_TRUE(test.parses);
            ASSERT_EQ(message.fields().size(), test.count);
            EXPECT_EQ(message.fields()[998].varint(), 120u);
            EXPECT_EQ(message.fields()[999].bytes(), QByteArrayView());
        } catch (const ProtobufWireError& error) {
            EXPECT_FALSE(test.parses);
            EXPECT_EQ(error.kind(), Kind::malformed);
        }
        // The same data wrapped as field 1 of an outer message. messageFields drops a nested
        // message that fails to parse, so the over-cap case yields no entry instead of throwing.
        QByteArray outer;
        appendProtobufBytesField(outer, 1, data);
        EXPECT_EQ(ProtobufMessage::parse(outer).messageFields(1).size(), test.parses ? 1 : 0);
    }
}

TEST(ProtobufMessageParse, ErrorsDescribeThemselvesAsErrors) {
    const ProtobufWireError truncated(Kind::truncated);
    const ProtobufWireError malformed(Kind::malformed);
    const Error& asError = truncated;
    EXPECT_FALSE(asError.description().isEmpty());
    EXPECT_FALSE(malformed.description().isEmpty());
    EXPECT_NE(truncated.description(), malformed.description());
}

TEST(ProtobufMessageParse, OutlivesRawInput) {
    // The payload views must not point into memory the caller may free.
    auto storage = std::make_unique<char[]>(5);
    memcpy(storage.get(),
           "\x12\x03"
           "abc",
           5);
    const auto message = ProtobufMessage::parse(QByteArray::fromRawData(storage.get(), 5));
    // Frees the buffer that fromRawData pointed into, so the lookup below runs after the raw input
    // is gone.
    storage.reset();
    EXPECT_EQ(message.bytesField(2), QByteArray("abc"));
}

TEST(ProtobufMessageParse, NestedMessagesOutliveTheirParent) {
    std::optional<ProtobufMessage> parent = ProtobufMessage::parse(hex("0A 03 12 01 7A"));
    const auto nested = parent->messageFields(1);
    // The parent is destroyed before the nested message is used, so the nested message must hold
    // its own data.
    parent.reset();
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0].stringField(2), QStringLiteral("z"));
}

// Scalar lookups go by the first field with the number. That field is a varint, so the string and
// bytes lookups give nothing. messageFields instead tries every payload field with the number; the
// payload "x" does not parse, which leaves one.
TEST(ProtobufMessageLookup, FirstFieldOfANumberDecides) {
    // field 3 varint 5, then field 3 bytes "x", then field 3 bytes holding field 1 = 1
    const auto message = ProtobufMessage::parse(hex("18 05 1A 01 78 1A 02 0801"));
    EXPECT_EQ(message.varintField(3), 5u);
    EXPECT_EQ(message.stringField(3), std::nullopt);
    EXPECT_EQ(message.bytesField(3), std::nullopt);
    const auto nested = message.messageFields(3);
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0].varintField(1), 1u);
}

TEST(ProtobufMessageLookup, TextField) {
    const auto message = ProtobufMessage::parse(hex("12 03 616263"));
    EXPECT_EQ(message.stringField(2), QStringLiteral("abc"));
    EXPECT_EQ(message.varintField(2), std::nullopt);
    EXPECT_EQ(message.bytesField(2), QByteArray("abc"));
}

TEST(ProtobufMessageLookup, MissingNumberGivesNothing) {
    const auto message = ProtobufMessage::parse(hex("08 01 12 01 78"));
    EXPECT_EQ(message.varintField(9), std::nullopt);
    EXPECT_EQ(message.stringField(9), std::nullopt);
    EXPECT_EQ(message.bytesField(9), std::nullopt);
    EXPECT_TRUE(message.messageFields(9).isEmpty());
}

// Strict UTF-8: overlong forms, surrogate halves, code points above U+10FFFF, stray or cut
// continuation bytes and the byte FF all give nothing. A byte-order mark and NUL stay in the text.
TEST(ProtobufMessageLookup, StringFieldAcceptsOnlyWellFormedUtf8) {
    const struct {
        const char* name;
        const char* payload;
        std::optional<QString> text;
    } cases[] = {
        {"empty", "", QString("")},
        {"two- to four-byte sequences", "C3A9 E282AC F09F8EB5",
         QStringLiteral(u"\u00e9\u20ac\U0001F3B5")},
        {"byte-order mark kept", "EFBBBF 78", QStringLiteral(u"\uFEFFx")},
        {"NUL is text", "61 00 62", QString::fromUtf8("a\0b", 3)},
        {"overlong NUL", "C080", std::nullopt},
        {"overlong slash", "E080AF", std::nullopt},
        {"surrogate half", "EDA080", std::nullopt},
        {"above U+10FFFF", "F4908080", std::nullopt},
        {"stray continuation", "80", std::nullopt},
        {"cut sequence", "61 E282", std::nullopt},
        {"byte FF", "FF", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray payload = hex(test.payload);
        QByteArray data = hex("12");
        // The payload is wrapped as field 2 with a one-byte length, which works only for payloads
        // under 128 bytes.
        data.append(char(payload.size()));
        data.append(payload);
        EXPECT_EQ(ProtobufMessage::parse(data).stringField(2), test.text);
    }
}

TEST(ProtobufMessageLookup, MessageFieldsDropsWhatDoesNotParse) {
    // field 3: varint, "x" (truncated: tag of field 15, then the end), empty (an empty message),
    // a valid nested message, wire type 6 (malformed), another valid one
    const auto message =
        ProtobufMessage::parse(hex("18 05 1A 01 78 1A 00 1A 02 0807 1A 01 0E 1A 03 12 01 61"));
    const auto nested = message.messageFields(3);
    // Of the six field-3 entries, the varint and the two that fail to parse are dropped; an empty
    // payload counts as an empty message.
    ASSERT_EQ(nested.size(), 3);
    EXPECT_TRUE(nested[0].fields().isEmpty());
    EXPECT_EQ(nested[1].varintField(1), 7u);
    EXPECT_EQ(nested[2].stringField(2), QStringLiteral("a"));
}

TEST(ProtobufMessageLookup, CopiesShareTheParsedFields) {
    ProtobufMessage copy;
    {
        const auto original = ProtobufMessage::parse(hex("0A 02 6869"));
        // The original goes out of scope right after the copy, so the copy must keep the parsed
        // fields alive by sharing them.
        copy = original;
    }
    EXPECT_EQ(copy.stringField(1), QStringLiteral("hi"));
}

} // namespace
