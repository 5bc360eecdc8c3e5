#pragma once

#include <string>

#include "data/data_value.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace Quenda {
class Entity;
}

// Entities a level builds in code rather than only from data: the hero, check poles and moving
// platforms.
class LevelEntityFactory {
public:
    static constexpr const char* CHECK_POLE = "checkpole";

    // The hero: skeletal sprite, character body, its four frame animations; none without a level.
    static engine::RefPtr<Quenda::Entity> createCharacterEntity();
    // A check pole of the given position and size (pixels), from the prototype "checkpole".
    static engine::RefPtr<Quenda::Entity> createCheckPole(const engine::Vec2& position, const engine::Size& size);
    static constexpr const char* MOVER_PREFIX = "mover-";
    // A moving platform of the type (prototype "mover-" + type) for a "MovingPlatforms" object: placed at
    // the start of its range (moved by "offset"), its mover given the object's speeds, pauses and range.
    // None when the prototype is missing or has no mover.
    static engine::RefPtr<Quenda::Entity> createMovingPlatform(const std::string& type, const DataMap& object);
};
