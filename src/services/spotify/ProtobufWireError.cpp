/*
 * Gives each kind of wire error its message, which the Error base receives at construction.
 */
#include "services/spotify/ProtobufWireError.h"

namespace {
QString describe(ProtobufWireError::Kind kind) {
    switch (kind) {
    case ProtobufWireError::Kind::truncated:
        return QStringLiteral(
            "The reply from the server ended too early (incomplete protocol-buffer "
            "data).");
    case ProtobufWireError::Kind::malformed:
        return QStringLiteral("The reply from the server could not be read (malformed "
                              "protocol-buffer data).");
    }
    // The switch covers every kind; this tells the compiler that control does not reach the end.
    Q_UNREACHABLE();
}
} // namespace

ProtobufWireError::ProtobufWireError(Kind kind) : Error(describe(kind)), m_kind(kind) {}
