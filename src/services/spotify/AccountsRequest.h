#pragma once

#include "platform/HttpClient.h"
#include "services/spotify/FormEncoding.h"
#include "services/spotify/SpotifyConfiguration.h"

#include <memory>

class HttpCancellation;

// What the login and the token refresh send to Spotify's accounts service.

[[nodiscard]] inline bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

// The token endpoint on the configured accounts origin.
[[nodiscard]] QUrl accountsTokenEndpoint(const SpotifyConfiguration& configuration);

// A form POST of `fields` to `url`.
[[nodiscard]] HttpRequest accountsFormPost(const QUrl& url, const FormFields& fields,
                                           const HttpLimits& limits,
                                           std::shared_ptr<HttpCancellation> cancellation);
