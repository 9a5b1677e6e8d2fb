#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

// An absolute URL kept as its fully encoded text, the form it is stored in; the QUrl is made
// only where one is needed, when a cover is fetched. A snapshot holds tens of thousands of cover
// URLs of which a few are ever fetched. Compares and hashes by its text, which is one URL's
// single encoded form.
class UrlText {
public:
    UrlText() = default;
    // Implicit both ways, so that code that builds or fetches URLs keeps using QUrl.
    UrlText(const QUrl& url) : m_text(url.toString(QUrl::FullyEncoded)) {}

    // Text that is already the fully encoded form of a valid absolute URL (UrlDecoder makes it).
    static UrlText fromEncoded(QString text) {
        UrlText url;
        url.m_text = std::move(text);
        return url;
    }

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QUrl toUrl() const { return QUrl(m_text, QUrl::StrictMode); }
    operator QUrl() const { return toUrl(); }

    friend bool operator==(const UrlText&, const UrlText&) = default;
    friend bool operator==(const UrlText& text, const QUrl& url) { return text == UrlText(url); }

private:
    QString m_text;
};

inline size_t qHash(const UrlText& url, size_t seed = 0) {
    return qHash(url.text(), seed);
}
