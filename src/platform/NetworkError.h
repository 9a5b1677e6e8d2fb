#pragma once

#include "base/Error.h"

// A request that got no HTTP reply at all: refused, reset, timed out, host not found, TLS failure.
// The description is the platform's own text for the failure.
class NetworkError : public Error {
public:
    using Error::Error;
};
