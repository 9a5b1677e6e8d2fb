#pragma once

#include "base/Error.h"

// A reply body that doesn't have the form the program reads.
class ReplyDecodingError : public Error {
public:
    ReplyDecodingError()
        : Error(
              QStringLiteral("The data couldn't be read because it isn't in the correct format.")) {
    }
};
