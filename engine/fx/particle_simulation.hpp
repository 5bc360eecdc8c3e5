#pragma once

#include <vector>

#include "engine/fx/particle_description.hpp"

namespace engine {

struct Particle {
    Vec2 pos;       // relative to where it was born, in the emitter's space
    Vec2 startPos;  // the emitter's origin at birth, in the space of the position type
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;  // degrees, clockwise
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0;  // radians
    float radius = 0, deltaRadius = 0;
};

// The particle life cycle without any drawing: emission over the duration, motion in gravity or
// radius mode, colour, size and spin over each particle's life. Randomness comes from engine::Random.
class ParticleSimulation {
public:
    explicit ParticleSimulation(const ParticleDescription& description = {});

    // Advances by dt seconds; new particles remember `origin` (the emitter's position in the space
    // that the position type tracks) as their start position.
    void update(float dt, Vec2 origin);

    // Stops emitting; living particles run out their lives.
    void stop();
    // Starts over: emitting again, no particles, elapsed time zero.
    void reset();

    bool isActive() const { return _active; }
    // Stopped (by hand or because the duration ran out) and no particle left.
    bool isFinished() const { return !_active && _particles.empty(); }
    bool isFull() const { return static_cast<int>(_particles.size()) >= _description.totalParticles; }
    size_t getParticleCount() const { return _particles.size(); }
    const std::vector<Particle>& getParticles() const { return _particles; }
    float getElapsed() const { return _elapsed; }

    const ParticleDescription& getDescription() const { return _description; }
    // Replaces the description (clamped); living particles keep their state.
    void setDescription(const ParticleDescription& description);

private:
    void addParticle(Vec2 origin);
    void advance(Particle& p, float dt) const;

    ParticleDescription _description;
    std::vector<Particle> _particles;
    float _emitCounter = 0;
    float _elapsed = 0;
    bool _active = true;
};

}  // namespace engine
