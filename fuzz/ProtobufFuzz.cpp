// Arbitrary bytes into the protocol-buffer reader. Whatever parses must survive a trip through the
// writer unchanged, at every level of nesting, and its text fields must decode faithfully.

#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/ProtobufWireError.h"
#include "services/spotify/ProtobufWriting.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the broken rule and aborts, so libFuzzer keeps the input that broke it.
[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "protobuf fuzz: %s\n", what);
    abort();
}

// Writes the parsed fields back out in their parsed order, so a new parse can be compared field by
// field with the old one.
QByteArray encode(const ProtobufMessage& message) {
    QByteArray buffer;
    for (const auto& field : message.fields()) {
        if (field.varint()) {
            // The field key is the number shifted left three bits with the varint wire type 0 in
            // the low bits: field 2 gives key 16, written before the value.
            appendProtobufVarint(buffer, quint64(field.number()) << 3);
            appendProtobufVarint(buffer, *field.varint());
        } else if (field.bytes()) {
            appendProtobufBytesField(buffer, field.number(), *field.bytes());
        } else {
            fail("a field with neither varint nor bytes");
        }
    }
    return buffer;
}

// Counts the fields of `number` whose bytes payload itself parses as a message; varint fields and
// unparsable payloads are skipped. This gives the count that messageFields must match.
qsizetype parsablePayloads(const ProtobufMessage& message, qint64 number) {
    qsizetype count = 0;
    for (const auto& field : message.fields()) {
        if (field.number() != number || !field.bytes())
            continue;
        try {
            ProtobufMessage::parse(field.bytes()->toByteArray());
            ++count;
        } catch (const ProtobufWireError&) {
        }
    }
    return count;
}

// Checks one level of a parsed message: its fields survive a re-encode, each field holds exactly
// one kind of value, and the lookups by number agree with the first field of that number.
void check(const ProtobufMessage& message) {
    ProtobufMessage again;
    try {
        again = ProtobufMessage::parse(encode(message));
    } catch (const ProtobufWireError&) {
        fail("re-encoded message does not parse");
    }
    if (again.fields() != message.fields())
        fail("re-encoded message differs");

    QSet<qint64> seen;
    for (const auto& field : message.fields()) {
        if (field.varint().has_value() == field.bytes().has_value())
            fail("a field must have exactly one of varint and bytes");
        // Only the first field of each number is compared with the lookups, because later
        // duplicates are never what they return.
        if (seen.contains(field.number()))
            continue;
        seen.insert(field.number());
        // The first field of a number decides every lookup.
        if (message.varintField(field.number()) != field.varint())
            fail("varintField is not the first field's value");
        const auto bytes = message.bytesField(field.number());
        if (bytes.has_value() != field.bytes().has_value() || (bytes && *bytes != *field.bytes()))
            fail("bytesField is not the first field's payload");
        // Text must re-encode to exactly its payload, and a payload that is valid UTF-8 must yield
        // text.
        const auto text = message.stringField(field.number());
        if (text && (!bytes || text->toUtf8() != *bytes))
            fail("text does not encode back to its own bytes");
        if (!text && bytes && QByteArrayView(*bytes).isValidUtf8())
            fail("valid UTF-8 payload gave no text");
    }
    // Only the first field's number is checked against parsablePayloads; a message with no fields
    // skips this check.
    if (!message.fields().isEmpty()) {
        const auto number = message.fields().constFirst().number();
        if (message.messageFields(number).size() != parsablePayloads(message, number))
            fail("messageFields kept the wrong payloads");
    }
}

// Checks the message, then treats every bytes payload that parses as a nested message and checks
// it at depth - 1. Payloads that do not parse are taken to be plain bytes and are skipped.
void checkNested(const ProtobufMessage& message, int depth) {
    check(message);
    if (depth == 0)
        return;
    for (const auto& field : message.fields()) {
        if (!field.bytes())
            continue;
        try {
            checkNested(ProtobufMessage::parse(field.bytes()->toByteArray()), depth - 1);
        } catch (const ProtobufWireError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    ProtobufMessage message;
    try {
        // Input the reader refuses is not an error; only what it accepts is held to the rules.
        message = ProtobufMessage::parse(input);
    } catch (const ProtobufWireError&) {
        return 0;
    }
    // Depth 8 checks the top message and up to eight levels below it, nine levels in all.
    checkNested(message, 8);
    return 0;
}
