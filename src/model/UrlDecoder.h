#pragma once

#include "model/TextBlock.h"
#include "model/UrlText.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Reads absolute URLs as QUrl(text, QUrl::StrictMode) does, accepting the same texts (valid, not
// relative) and giving the same encoded form, but without making a QUrl for most of them: the
// scheme and authority are parsed once per distinct prefix, and a path made only of characters
// that need neither recoding nor checking is taken as it is. Anything else takes the full parse.
// Not thread-safe: one decoder per thread.
class UrlDecoder {
public:
    // Texts are built in `texts` when given.
    explicit UrlDecoder(TextBlock* texts = nullptr) : m_texts(texts) {}

    std::optional<UrlText> decode(std::string_view utf8);
    // Whether decode() would give a URL, without building its text.
    bool accepts(std::string_view utf8);

    // The URL that `text` gives, in the form its encoded text reads back as.
    static std::optional<UrlText> parse(const QString& text);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // The encoded form of a scheme and authority; absent when they parse to no valid URL.
    struct Prefix {
        std::optional<QString> encoded;
        bool unchanged = false; // the encoded form is the text itself
    };
    // The prefix of a URL whose path is plain, or nothing when it needs the full parse.
    const Prefix* plainPrefix(std::string_view utf8, std::string_view& path);
    const Prefix& prefix(std::string_view text);

    TextBlock* m_texts;
    using Prefixes = std::unordered_map<std::string, Prefix, Hash, std::equal_to<>>;
    Prefixes m_prefixes;
    const Prefixes::value_type* m_lastPrefix = nullptr;
};
