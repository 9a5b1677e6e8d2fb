#pragma once

#include "base/Error.h"

// Why bytes could not be read as a protocol-buffer message.
class ProtobufWireError : public Error {
public:
    enum class Kind {
        truncated, // the data ended inside a varint or inside a field's payload
        malformed, // an over-long varint, field number 0, a wire type that is not accepted or
                   // more fields than a message may hold
    };

    explicit ProtobufWireError(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
