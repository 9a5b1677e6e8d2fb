// Arbitrary bytes as the first read of a connection to the login's loopback listener: read
// without a crash; a code comes only with an accepted state, nothing is accepted when no state is
// expected, and any code the browser sends percent-encoded comes back exactly.

#include "FuzzCheck.h"
#include "services/spotify/LoopbackRedirect.h"

#include <QUrl>

#include <cstdint>

namespace {

const QString state = QStringLiteral("Zq3-state_9");

void checkAnyRequest(const QByteArray& bytes) {
    const LoopbackRedirect redirect = readLoopbackRedirect(bytes, state);
    if (!redirect.accepted && redirect.code)
        fuzzFailure("loopback request", "a code from a request that was not accepted");
    if (readLoopbackRedirect(bytes, std::nullopt).accepted)
        fuzzFailure("loopback request", "accepted with no state expected");
}

void checkCodeRoundTrip(const QByteArray& bytes) {
    const QString code = QString::fromUtf8(bytes);
    if (code.toUtf8() != bytes)
        return; // not text
    const QByteArray request = "GET /login?code=" + QUrl::toPercentEncoding(code) +
                               "&state=" + state.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const LoopbackRedirect redirect = readLoopbackRedirect(request, state);
    if (!redirect.accepted || redirect.code != code)
        fuzzFailure("loopback request", "an encoded code did not read back exactly");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkAnyRequest(bytes);
    checkCodeRoundTrip(bytes);
    return 0;
}
