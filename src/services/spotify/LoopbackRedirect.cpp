#include "services/spotify/LoopbackRedirect.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Name to value of the query items that have a value; the first of a repeated name wins.
QHash<QString, QString> queryParameters(const QByteArray& encodedQuery) {
    QHash<QString, QString> parameters;
    for (const QByteArray& item : encodedQuery.split('&')) {
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            continue;
        const QString name = QUrl::fromPercentEncoding(item.left(equals));
        if (!parameters.contains(name))
            parameters.insert(name, QUrl::fromPercentEncoding(item.mid(equals + 1)));
    }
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
    const QString requestLine = text->section(QStringLiteral("\r\n"), 0, 0);
    const QStringList pieces = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return {};
    const QUrl url(QStringLiteral("http://127.0.0.1") + pieces[1], QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QHash<QString, QString> parameters =
        queryParameters(url.query(QUrl::FullyEncoded).toLatin1());
    const auto state = parameters.constFind(QStringLiteral("state"));
    if (!expectedState || state == parameters.cend() || *state != *expectedState)
        return {};
    LoopbackRedirect redirect{.accepted = true, .code = std::nullopt};
    const auto code = parameters.constFind(QStringLiteral("code"));
    if (code != parameters.cend())
        redirect.code = *code;
    return redirect;
}

QByteArray loopbackReply() {
    const QByteArray body = "<html><body><h1>Logged in to Spotify</h1><p>You can close this tab "
                            "and return to Murrelow.</p></body></html>";
    return "HTTP/1.1 200 OK\r\n"
           "Content-Type: text/html\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n" +
           body;
}
