#pragma once

#include "model/TextBlock.h"

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Parses absolute URLs exactly as QUrl(text, QUrl::StrictMode) does, accepting the same texts
// (valid, not relative), but several times faster on many URLs of few hosts, such as the cover
// URLs of a snapshot: the scheme and authority are parsed once per distinct prefix, and a path
// made only of characters that need neither recoding nor checking is set on a copy of that
// prefix. Anything else takes the full parse. Not thread-safe: one decoder per thread.
class UrlDecoder {
public:
    // Paths are built in `paths` when given.
    explicit UrlDecoder(TextBlock* paths = nullptr) : m_paths(paths) {}

    std::optional<QUrl> decode(std::string_view utf8);

    // The URL that `text` gives, in the form its encoded text reads back as.
    static std::optional<QUrl> parse(const QString& text);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    const QUrl* prefixURL(std::string_view prefix);

    TextBlock* m_paths;
    using Prefixes = std::unordered_map<std::string, std::optional<QUrl>, Hash, std::equal_to<>>;
    Prefixes m_prefixes;
    const Prefixes::value_type* m_lastPrefix = nullptr;
};
