// Arbitrary bytes as the first read of a connection to the login's loopback listener: read
// without a crash; a code comes only with an accepted state, and nothing is accepted when no
// state is expected.

#include "FuzzCheck.h"
#include "services/spotify/LoopbackRedirect.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString state = QStringLiteral("Zq3-state_9");
    const LoopbackRedirect redirect = readLoopbackRedirect(bytes, state);
    if (!redirect.accepted && redirect.code)
        fuzzFailure("loopback request", "a code from a request that was not accepted");
    if (readLoopbackRedirect(bytes, std::nullopt).accepted)
        fuzzFailure("loopback request", "accepted with no state expected");
    return 0;
}
