#pragma once

#include <functional>

#include "game/timing/timing_protocol.hpp"

// A timer made by code: its end runs the callback, if one is set. Not built from data.
class CustomTiming : public TimingOf<TimingClass::Custom> {
public:
    CustomTiming() = default;
    explicit CustomTiming(std::function<void()> callback) : _callback(std::move(callback)) {}
    void setCallback(std::function<void()> callback) { _callback = std::move(callback); }
    void end() override;

private:
    std::function<void()> _callback;
};
