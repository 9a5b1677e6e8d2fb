#pragma once

#include <QString>
#include <QStringDecoder>

#include <string_view>

// Builds many QStrings from UTF-8 in one allocation: each string is a slice of a shared
// buffer, which lives until the last of them goes. Decoding thousands of short texts this way
// costs one allocation instead of one per text. The strings behave as any other: changing one
// copies it first unless it is the buffer's last holder. Not thread-safe: one block per thread.
class TextBlock {
public:
    // Room for texts of `utf8Bytes` bytes in all, each counted with one extra byte.
    explicit TextBlock(qsizetype utf8Bytes);

    // Room that `utf8` takes in the block.
    static qsizetype roomFor(std::string_view utf8) { return qsizetype(utf8.size()) + 1; }

    // `utf8` as text, a slice of the block while it has room, a string of its own after that.
    QString text(std::string_view utf8);

private:
    QString m_block;
    char16_t* m_next;
    char16_t* m_end;
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};
