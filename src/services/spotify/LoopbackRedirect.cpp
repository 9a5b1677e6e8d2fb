/*
 * Reads the browser's redirect from raw request bytes and builds the page sent back. The bytes
 * must be valid UTF-8 and the request line must have a target. That target, put behind a loopback
 * origin, must parse as a strict URL before its state is compared.
 */
#include "services/spotify/LoopbackRedirect.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Any invalid sequence makes the whole text fail, rather than turning into replacement
    // characters.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Name to value of the query items that have a value; the first of a repeated name wins.
QHash<QString, QString> queryParameters(const QUrl& url) {
    QHash<QString, QString> parameters;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items)
        if (!value.isNull() && !parameters.contains(name)) // a null value: the item had no "="
            parameters.insert(name, value);
    return parameters;
}

} // namespace

LoopbackRedirect readLoopbackRedirect(const std::optional<QByteArray>& bytes,
                                      const std::optional<QString>& expectedState) {
    if (!bytes || bytes->isEmpty())
        return {};
    const std::optional<QString> text = strictUtf8(*bytes);
    if (!text)
        return {};
    // Only the request line counts, e.g. "GET /callback?code=abc&state=xyz HTTP/1.1", whose second
    // piece is the target.
    const QString requestLine = text->section(QStringLiteral("\r\n"), 0, 0);
    const QStringList pieces = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return {};
    // The target is a path with a query, so an origin is prefixed to make an absolute URL that
    // QUrl can check.
    const QUrl url(QStringLiteral("http://127.0.0.1") + pieces[1], QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QHash<QString, QString> parameters = queryParameters(url);
    const auto state = parameters.constFind(QStringLiteral("state"));
    // With no expected state nothing is accepted; a matching state without a code is still
    // accepted, with an empty code.
    if (!expectedState || state == parameters.cend() || *state != *expectedState)
        return {};
    LoopbackRedirect redirect{.accepted = true, .code = std::nullopt};
    const auto code = parameters.constFind(QStringLiteral("code"));
    if (code != parameters.cend())
        redirect.code = *code;
    return redirect;
}

QByteArray loopbackReply(LoopbackOutcome outcome) {
    const QByteArray body =
        outcome == LoopbackOutcome::loggedIn
            ? QByteArray("<html><body><h1>Logged in to Spotify</h1><p>You can close this tab and "
                         "return to Murrelow.</p></body></html>")
            : QByteArray("<html><body><h1>Spotify login did not complete</h1><p>You can close "
                         "this tab and try again from Murrelow.</p></body></html>");
    // Content-Length counts the body's bytes, and Connection: close matches the connection closing
    // after this one reply.
    return "HTTP/1.1 200 OK\r\n"
           "Content-Type: text/html\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n" +
           body;
}
