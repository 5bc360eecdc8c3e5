#pragma once

#include "data/data_value.hpp"
#include "engine/actions/action.hpp"

// Timed actions from data: {"type": "MoveBy", "duration": 1, "dx": 48, ...}. Types: Animate, RotateBy,
// MoveBy, ScaleTo, Delay, Repeat, Sequence, Spawn.
class ActionFactory {
public:
    // None for an unknown type or a description that yields nothing to run.
    static engine::RefPtr<engine::Action> create(const DataMap& description);
};
