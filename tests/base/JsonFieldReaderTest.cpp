/*
 * Pins down the JSON reading rules. jsonInteger and integerOfDouble accept only whole numbers that
 * fit exactly in qint64. Each type reader accepts exactly one JSON type. JsonFieldReader reads the
 * members of an object through required and optional accessors that return a default on a bad read
 * and latch a failure in ok() instead of throwing. Inputs come from parseJsonValue, so the cases
 * cover numbers parsed from text as well as numbers built in code. The member cases share one
 * record and run as a parameterized suite, each checking the value read and the reader's ok()
 * afterwards.
 */
#include "base/JsonFieldReader.h"

#include "support/JsonValueText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// Integers may be written with an exponent or a trailing ".0" when the value is whole: "2.5e1" is
// 25. A value that is truly fractional fails: "15e-1" is 1.5. A value outside qint64 fails too:
// "9223372036854775808" is one past int64Max.
TEST(JsonFieldReader, IntegersAreExactSixtyFourBitWholeNumbers) {
    struct Case {
        const char* text;
        std::optional<qint64> integer;
    };
    // For 2^53 + 1, jsonNumber of the same text gives 9007199254740992.0, so jsonInteger must
    // still return the exact value here.
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"-5", -5},
        {"1000", 1000},
        {"1e3", 1000},
        {"1000.0", 1000},
        {"2.5e1", 25},
        {"9007199254740993", Q_INT64_C(9007199254740993)}, // 2^53 + 1: no double holds it
        {"-9007199254740993", -Q_INT64_C(9007199254740993)},
        {"9223372036854775807", int64Max},
        {"-9223372036854775808", int64Min},
        {"9223372036854775808", std::nullopt}, // 2^63
        {"18446744073709551615", std::nullopt},
        {"1e19", std::nullopt},
        {"-1e30", std::nullopt},
        {"1.5", std::nullopt},
        {"-2.25", std::nullopt},
        {"1e-3", std::nullopt},
        {"15e-1", std::nullopt},
        {"\"7\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[7]", std::nullopt},
        {"{\"value\":7}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsonInteger(parseJsonValue(c.text)), c.integer);
    }
}

// The same rule holds for doubles. -0x1p63 equals int64Min exactly and is taken, while 0x1p63 is
// one past int64Max and is refused. Any nonzero fraction, even -1e-300, is refused, and so are
// infinities and NaN. -0.0 reads as 0.
TEST(JsonFieldReader, IntegersOfDoublesFollowTheSameRule) {
    struct Case {
        double value;
        std::optional<qint64> integer;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1e3, 1000},
        {-0x1p63, int64Min},
        {0x1p62, qint64(1) << 62},
        {0x1p63, std::nullopt},
        {-0x1p64, std::nullopt},
        {0.5, std::nullopt},
        {-1e-300, std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(integerOfDouble(c.value), c.integer);
        // A number built in code reads the same as one parsed from text.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(jsonInteger(QJsonValue(c.value)), c.integer);
        }
    }
}

// Each text is taken by exactly one reader, and null by none. Quoted numbers and quoted booleans
// stay strings.
TEST(JsonFieldReader, EachReaderTakesOnlyItsOwnType) {
    struct Case {
        const char* text;
        std::string_view takenBy; // the one reader that takes it, if any
    };
    const Case cases[] = {
        {"\"text\"", "string"}, {"\"\"", "string"},        {"\"12\"", "string"},
        {"\"true\"", "string"}, {"12", "number"},          {"-1.5e300", "number"},
        {"true", "bool"},       {"false", "bool"},         {"null", ""},
        {"{}", "object"},       {"{\"a\":[1]}", "object"}, {"[]", "array"},
        {"[{}]", "array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonValue value = parseJsonValue(c.text);
        EXPECT_EQ(jsonBool(value).has_value(), c.takenBy == "bool");
        EXPECT_EQ(jsonString(value).has_value(), c.takenBy == "string");
        EXPECT_EQ(jsonNumber(value).has_value(), c.takenBy == "number");
        EXPECT_EQ(jsonObject(value).has_value(), c.takenBy == "object");
        EXPECT_EQ(jsonArray(value).has_value(), c.takenBy == "array");
    }
    EXPECT_EQ(jsonBool(parseJsonValue("false")), false);
    EXPECT_EQ(jsonString(parseJsonValue("\"ü \\u00e9\"")), QString("ü é"));
    EXPECT_EQ(jsonNumber(parseJsonValue("-1.5e3")), -1500.0);
    // jsonNumber returns a double, so 2^53 + 1 rounds to the nearest even neighbour, 2^53.
    EXPECT_EQ(jsonNumber(parseJsonValue("9007199254740993")), 9007199254740992.0);
    EXPECT_EQ(jsonObject(parseJsonValue("{\"a\":1}")), (QJsonObject{{"a", 1}}));
    EXPECT_EQ(jsonArray(parseJsonValue("[1,\"b\"]")), (QJsonArray{1, "b"}));
}

// The members every case below reads from.
const char* const record =
    R"({"text":"x","empty":"","null":null,"count":7,"big":9223372036854775807,"half":0.5,)"
    R"("object":{"a":1},"list":[1]})";

// name labels the instantiated test through the name generator below. ok is the reader.ok()
// expected after the single read.
struct MemberRead {
    const char* name;
    // Reads one member; returns whether the value read is the one expected.
    std::function<bool(JsonFieldReader&)> read;
    bool ok;

    // Makes gtest print the case by its name rather than dumping the struct's bytes.
    friend void PrintTo(const MemberRead& read, std::ostream* out) { *out << read.name; }
};

class JsonFieldReaderMember : public testing::TestWithParam<MemberRead> {};

// Each case gets a fresh reader over the record, so one case's failure never leaks into another's
// ok().
TEST_P(JsonFieldReaderMember, ReadsOrFails) {
    JsonFieldReader reader(parseJsonValue(record));
    ASSERT_TRUE(reader.ok());
    // On a failed read the value checked is the default: a null QString, 0, 0.0 or nullopt.
    EXPECT_TRUE(GetParam().read(reader));
    EXPECT_EQ(reader.ok(), GetParam().ok);
}

// Member names of the record; "missing" is deliberately absent from it.
const QLatin1String text("text"), empty("empty"), null("null"), count("count"), big("big"),
    half("half"), object("object"), list("list"), missing("missing");

// Rules shown by the cases: a required read of a missing member, a null member or a member of the
// wrong type fails and returns the default. An optional read of a missing or null member gives
// nullopt and stays ok, but of the wrong type it gives nullopt and fails. requiredNumber takes the
// integer 7 as 7.0. The required and optional forms also accept any value reader, such as
// jsonArray.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonFieldReaderMember,
    testing::Values(
        MemberRead{"requiredString", [](auto& r) { return r.requiredString(text) == "x"; }, true},
        MemberRead{"requiredEmptyString", [](auto& r) { return r.requiredString(empty) == ""; },
                   true},
        MemberRead{"requiredStringMissing",
                   [](auto& r) { return r.requiredString(missing).isNull(); }, false},
        MemberRead{"requiredStringNull", [](auto& r) { return r.requiredString(null).isNull(); },
                   false},
        MemberRead{"requiredStringOfANumber",
                   [](auto& r) { return r.requiredString(count).isNull(); }, false},
        MemberRead{"optionalString", [](auto& r) { return r.optionalString(text) == "x"; }, true},
        MemberRead{"optionalStringMissing",
                   [](auto& r) { return !r.optionalString(missing).has_value(); }, true},
        MemberRead{"optionalStringNull",
                   [](auto& r) { return !r.optionalString(null).has_value(); }, true},
        MemberRead{"optionalStringOfAnObject",
                   [](auto& r) { return !r.optionalString(object).has_value(); }, false},
        MemberRead{"requiredInteger", [](auto& r) { return r.requiredInteger(count) == 7; }, true},
        MemberRead{"requiredLargestInteger",
                   [](auto& r) { return r.requiredInteger(big) == int64Max; }, true},
        MemberRead{"requiredIntegerWithAFraction",
                   [](auto& r) { return r.requiredInteger(half) == 0; }, false},
        MemberRead{"requiredIntegerOfAText", [](auto& r) { return r.requiredInteger(text) == 0; },
                   false},
        MemberRead{"optionalIntegerNull",
                   [](auto& r) { return !r.optionalInteger(null).has_value(); }, true},
        MemberRead{"optionalIntegerOfAList",
                   [](auto& r) { return !r.optionalInteger(list).has_value(); }, false},
        MemberRead{"requiredNumber", [](auto& r) { return r.requiredNumber(half) == 0.5; }, true},
        MemberRead{"requiredNumberOfAnInteger",
                   [](auto& r) { return r.requiredNumber(count) == 7.0; }, true},
        MemberRead{"requiredNumberMissing",
                   [](auto& r) { return r.requiredNumber(missing) == 0.0; }, false},
        MemberRead{"optionalObject",
                   [](auto& r) {
                       return r.optionalObject(object) == QJsonObject{{"a", 1}};
                   },
                   true},
        MemberRead{"optionalObjectOfAList",
                   [](auto& r) { return !r.optionalObject(list).has_value(); }, false},
        MemberRead{"requiredWithARecordsOwnReader",
                   [](auto& r) { return r.required(list, jsonArray) == QJsonArray{1}; }, true},
        MemberRead{"optionalWithARecordsOwnReaderRefusing",
                   [](auto& r) { return !r.optional(text, jsonArray).has_value(); }, false}),
    [](const testing::TestParamInfo<MemberRead>& info) { return std::string(info.param.name); });

} // namespace

// A failed read latches ok() false for good. Later valid reads still return their values, but they
// never clear the failure.
TEST(JsonFieldReader, AFailureSticksThroughLaterGoodReads) {
    JsonFieldReader reader(parseJsonValue(record));
    EXPECT_EQ(reader.requiredInteger(QLatin1String("text")), 0);
    EXPECT_EQ(reader.requiredString(QLatin1String("text")), "x");
    EXPECT_EQ(reader.optionalInteger(QLatin1String("count")), 7);
    EXPECT_FALSE(reader.ok());
}

// A top-level value that is not an object makes ok() false from construction, and every read then
// returns nothing. An empty object is fine.
TEST(JsonFieldReader, AValueThatIsNoObjectFailsFromTheStart) {
    for (const char* text : {"[]", "\"{}\"", "null", "0"}) {
        SCOPED_TRACE(text);
        JsonFieldReader reader(parseJsonValue(text));
        EXPECT_FALSE(reader.ok());
        EXPECT_EQ(reader.optionalString(QLatin1String("text")), std::nullopt);
        EXPECT_FALSE(reader.ok());
    }
    EXPECT_TRUE(JsonFieldReader(parseJsonValue("{}")).ok());
}

// Only a whole text that is exactly one object, with surrounding whitespace allowed, parses. Empty
// text, other top-level types, truncated text and trailing content all give nullopt.
TEST(JsonFieldReader, ParsesOnlyADocumentThatIsOneObject) {
    EXPECT_EQ(parseJsonObject(R"({"a":"b"})"), (QJsonObject{{"a", "b"}}));
    EXPECT_EQ(parseJsonObject(" {} \n"), QJsonObject());
    for (const char* text : {"", "[]", "\"a\"", "7", "null", "{", "{} {}", "{}x", "not json"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseJsonObject(text), std::nullopt);
    }
}
