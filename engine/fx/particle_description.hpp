#pragma once

#include <limits>
#include <string>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/value.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// Everything a particle emitter needs, read from a description map in the particle-designer format
// and clamped so that no description can make the emitter hang, overflow or draw non-numbers.
struct ParticleDescription {
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };

    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;
    static constexpr int MAX_PARTICLES = 10000;
    static constexpr float MAX_EMISSION_RATE = 100000;  // per second
    static constexpr float MAX_LIFE = 3600;             // seconds
    static constexpr float MAX_SIZE = 4096;             // design units
    static constexpr float MAX_MAGNITUDE = 1e6f;        // any other number
    // The rate of a description whose particles have no life: every free slot fills at each step.
    static constexpr float EMISSION_RATE_BURST = std::numeric_limits<float>::infinity();

    int totalParticles = 0;
    float duration = DURATION_INFINITY;  // seconds of emission; any negative runs until stopped
    float life = 0, lifeVar = 0;
    float emissionRate = 0;         // particles per second, or EMISSION_RATE_BURST
    float angle = 0, angleVar = 0;  // degrees, counter-clockwise from +x
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor, endColorVar{0, 0, 0, 0};
    float startSize = 0, startSizeVar = 0, endSize = START_SIZE_EQUAL_TO_END_SIZE, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;  // degrees, clockwise
    Vec2 sourcePosition;                                                 // where the description places the emitter
    Vec2 posVar;
    Mode mode = Mode::GRAVITY;
    PositionType positionType = PositionType::FREE;

    struct Gravity {
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
        bool rotationIsDir = false;
    } gravity;

    struct Radius {
        float startRadius = 0, startRadiusVar = 0;
        float endRadius = START_RADIUS_EQUAL_TO_END_RADIUS, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees
    } radius;

    float yCoordFlipped = 1;  // the orbit direction of radius mode (1 or -1)
    BlendMode blend = BlendMode::ALPHA;
    std::string textureFileName;
    std::string textureImageData;  // base64 of a PNG, plain or gzip'ed

    // Missing fields keep their defaults; the emission rate defaults to total / life (a burst when the
    // life is 0).
    static ParticleDescription fromValueMap(const ValueMap& map);
    // Brings every field into its sane range; run after any change by hand.
    void clamp();
};

}  // namespace engine
