#pragma once

#include <box2d/b2_math.h>

#include "engine/base/geometry.hpp"

// One physics metre is one map tile.
constexpr float PTM_RATIO = 48.0f;
// Node rotation in degrees from a body angle in radians: nodes turn clockwise, bodies counter-clockwise.
constexpr float BODY_ANGLE_TO_NODE_DEGREES = -57.29578f;

inline b2Vec2 pixelsToMeters(const engine::Vec2& p) { return b2Vec2(p.x / PTM_RATIO, p.y / PTM_RATIO); }
inline engine::Vec2 metersToPixels(const b2Vec2& m) { return engine::Vec2(m.x * PTM_RATIO, m.y * PTM_RATIO); }
inline float bodyAngleToNodeRotation(float radians) { return radians * BODY_ANGLE_TO_NODE_DEGREES; }
