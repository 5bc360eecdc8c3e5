#pragma once

#include "data/data_value.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace Quenda {
class Entity;
}

// Entities a level builds in code rather than only from data: the hero and check poles.
class LevelEntityFactory {
public:
    static constexpr const char* CHECK_POLE = "checkpole";

    // The hero: skeletal sprite, character body, its four frame animations; none without a level.
    static engine::RefPtr<Quenda::Entity> createCharacterEntity();
    // A check pole of the given position and size (pixels), from the prototype "checkpole".
    static engine::RefPtr<Quenda::Entity> createCheckPole(const engine::Vec2& position, const engine::Size& size);
};
