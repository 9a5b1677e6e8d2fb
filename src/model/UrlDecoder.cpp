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

std::optional<QUrl> UrlDecoder::parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // QUrl keeps apart forms that encode to one text (a "#" in the fragment and its "%23"), so
    // a URL read back from its own encoded text could differ from the one that was written.
    // The URL given is the one that text reads back as: it survives any number of round trips.
    const QString encoded = url.toString(QUrl::FullyEncoded);
    if (encoded == text)
        return url;
    return QUrl(encoded, QUrl::StrictMode);
}

std::optional<QUrl> UrlDecoder::decode(std::string_view utf8) {
    const auto fullParse = [utf8] {
        return parse(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    };
    const size_t separator = utf8.find("://");
    if (separator == std::string_view::npos || !isScheme(utf8.substr(0, separator)))
        return fullParse();
    const size_t pathStart = utf8.find('/', separator + 3);
    const std::string_view authority =
        utf8.substr(separator + 3, pathStart == std::string_view::npos ? std::string_view::npos
                                                                       : pathStart - separator - 3);
    const std::string_view path =
        pathStart == std::string_view::npos ? std::string_view() : utf8.substr(pathStart);
    if (authority.empty() || !allIn(authority, plainAuthorityCharacters) ||
        !allIn(path, plainPathCharacters))
        return fullParse();
    const QUrl* prefix = prefixURL(utf8.substr(0, separator + 3 + authority.size()));
    if (!prefix)
        return fullParse();
    QUrl url = *prefix;
    if (!path.empty())
        url.setPath(m_paths ? m_paths->text(path)
                            : QString::fromLatin1(path.data(), qsizetype(path.size())),
                    QUrl::TolerantMode);
    return url;
}

const QUrl* UrlDecoder::prefixURL(std::string_view prefix) {
    // Most URLs in a row share their host.
    if (m_lastPrefix && m_lastPrefix->first == prefix)
        return m_lastPrefix->second ? &*m_lastPrefix->second : nullptr;
    auto found = m_prefixes.find(prefix);
    if (found == m_prefixes.end())
        found = m_prefixes
                    .emplace(std::string(prefix),
                             parse(QString::fromLatin1(prefix.data(), qsizetype(prefix.size()))))
                    .first;
    m_lastPrefix = &*found;
    return found->second ? &*found->second : nullptr;
}
