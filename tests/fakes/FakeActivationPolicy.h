/*
 * Stands in for ActivationPolicy in tests. It keeps the last policy set, counts activations, and
 * reports each call as a short text to an optional onEvent callback, so a test can check the order
 * of calls.
 */
#pragma once

#include "platform/ActivationPolicy.h"

#include <functional>

class FakeActivationPolicy final : public ActivationPolicy {
public:
    void setPolicy(Policy p) override {
        current = p;
        if (onEvent)
            onEvent(p == Policy::accessory ? "policy:accessory" : "policy:regular");
    }
    Policy policy() const override { return current; }
    void activateIgnoringOtherApps() override {
        ++activations;
        if (onEvent)
            onEvent("activate");
    }

    Policy current = Policy::regular;
    int activations = 0;
    /* May stay empty; calls are then only stored and counted. */
    std::function<void(const char*)> onEvent;
};
