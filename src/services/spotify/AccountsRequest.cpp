/*
 * Builds what the Spotify login and token refresh send: the token endpoint on the configured
 * origin and a form-encoded POST.
 */
#include "services/spotify/AccountsRequest.h"

QUrl accountsTokenEndpoint(const SpotifyConfiguration& configuration) {
    QUrl url = configuration.accountsOrigin;
    // setPath replaces any path the origin carries while keeping its scheme, host and port.
    url.setPath(QStringLiteral("/api/token"));
    return url;
}

HttpRequest accountsFormPost(const QUrl& url, const FormFields& fields, const HttpLimits& limits,
                             std::shared_ptr<HttpCancellation> cancellation) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The body is built with formUrlEncoded, matching the Content-Type header set above.
    request.body = formUrlEncoded(fields);
    request.limits = limits;
    request.cancellation = std::move(cancellation);
    return request;
}
