#pragma once

#include "platform/ContactFrame.h"

#include <functional>

// The raw contact frames of every touchpad, delivered on the source's own thread, each touch
// ending with one frame without fingers.
class ContactFrameSource {
public:
    using Sink = std::function<void(const ContactFrame&)>;

    virtual ~ContactFrameSource() = default;
    // Starts delivering; false (and nothing delivered) when no touchpad can be read.
    virtual bool start(Sink sink) = 0;
    // Stops delivering; no frame arrives once this returns.
    virtual void stop() = 0;
};
