// Arbitrary bytes as the token replies of Spotify's accounts and client-token services and as the
// tokens kept in the secret store. Nothing crashes, lifetimes stay in range, and stored tokens
// that read back survive another save and read unchanged.

#include "FuzzCheck.h"
#include "services/spotify/ClientTokenResponse.h"
#include "services/spotify/StoredTokens.h"
#include "services/spotify/TokenResponse.h"

#include <cstdint>

namespace {

constexpr const char* target = "token reply";
constexpr qint64 lifetimeLimit = qint64(1) << 53;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto reply = TokenResponse::fromJson(bytes);
        reply && (reply->expiresIn > lifetimeLimit || reply->expiresIn < -lifetimeLimit))
        fuzzFailure(target, "a token lifetime out of range");
    if (const auto reply = ClientTokenResponse::fromJson(bytes);
        reply && reply->grantedToken && reply->grantedToken->expiresAfterSeconds &&
        (*reply->grantedToken->expiresAfterSeconds > lifetimeLimit ||
         *reply->grantedToken->expiresAfterSeconds < -lifetimeLimit))
        fuzzFailure(target, "a client token lifetime out of range");

    const std::optional<StoredTokens> stored = StoredTokens::fromJson(bytes);
    if (!stored)
        return 0;
    const std::optional<StoredTokens> again = StoredTokens::fromJson(stored->toJson());
    if (!again || *again != *stored)
        fuzzFailure(target, "stored tokens changed on a save and reload");
    return 0;
}
