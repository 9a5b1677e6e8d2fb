#include "model/UrlDecoder.h"

#include <array>

namespace {

// ASCII letters, digits and `extra`.
constexpr std::array<bool, 256> characterTable(std::string_view extra) {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = true;
    for (char c : extra)
        table[size_t(quint8(c))] = true;
    return table;
}

// Path characters that QUrl keeps as they are and that strict parsing accepts: the unreserved
// and sub-delimiter characters, ":", "@" and "/". No "%", "?" or "#", nothing outside ASCII.
constexpr std::array<bool, 256> plainPathCharacters = characterTable("-._~!$&'()*+,;=:@/");

// Host names and ports only: no user info, no IP literal, no escapes.
constexpr std::array<bool, 256> plainAuthorityCharacters = characterTable("-.:");

bool isScheme(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !letter(text.front()))
        return false;
    for (const char c : text)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

bool allIn(std::string_view text, const std::array<bool, 256>& table) {
    for (const char c : text)
        if (!table[size_t(quint8(c))])
            return false;
    return true;
}

} // namespace

std::optional<UrlText> UrlDecoder::parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // QUrl keeps apart forms that encode to one text (a "#" in the fragment and its "%23"), so
    // a URL read back from its own encoded text could differ from the one that was written.
    // The URL given is the one that text reads back as: it survives any number of round trips.
    const QString encoded = url.toString(QUrl::FullyEncoded);
    if (encoded == text)
        return UrlText::fromEncoded(encoded);
    return UrlText(QUrl(encoded, QUrl::StrictMode));
}

std::optional<UrlText> UrlDecoder::decode(std::string_view utf8) {
    std::string_view path;
    const Prefix* prefix = plainPrefix(utf8, path);
    if (!prefix)
        return parse(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    if (prefix->unchanged)
        return UrlText::fromEncoded(m_texts
                                        ? m_texts->text(utf8)
                                        : QString::fromLatin1(utf8.data(), qsizetype(utf8.size())));
    return UrlText::fromEncoded(*prefix->encoded +
                                QLatin1StringView(path.data(), qsizetype(path.size())));
}

bool UrlDecoder::accepts(std::string_view utf8) {
    std::string_view path;
    return plainPrefix(utf8, path) ||
           parse(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).has_value();
}

const UrlDecoder::Prefix* UrlDecoder::plainPrefix(std::string_view utf8, std::string_view& path) {
    const size_t separator = utf8.find("://");
    if (separator == std::string_view::npos || !isScheme(utf8.substr(0, separator)))
        return nullptr;
    const size_t pathStart = utf8.find('/', separator + 3);
    const std::string_view authority =
        utf8.substr(separator + 3, pathStart == std::string_view::npos ? std::string_view::npos
                                                                       : pathStart - separator - 3);
    path = pathStart == std::string_view::npos ? std::string_view() : utf8.substr(pathStart);
    if (authority.empty() || !allIn(authority, plainAuthorityCharacters) ||
        !allIn(path, plainPathCharacters))
        return nullptr;
    const Prefix& found = prefix(utf8.substr(0, separator + 3 + authority.size()));
    return found.encoded ? &found : nullptr;
}

const UrlDecoder::Prefix& UrlDecoder::prefix(std::string_view text) {
    // Most URLs in a row share their host.
    if (m_lastPrefix && m_lastPrefix->first == text)
        return m_lastPrefix->second;
    auto found = m_prefixes.find(text);
    if (found == m_prefixes.end()) {
        Prefix prefix;
        const QString latin1 = QString::fromLatin1(text.data(), qsizetype(text.size()));
        if (const auto url = parse(latin1)) {
            prefix.encoded = url->text();
            prefix.unchanged = url->text() == latin1;
        }
        found = m_prefixes.emplace(std::string(text), std::move(prefix)).first;
    }
    m_lastPrefix = &*found;
    return found->second;
}
