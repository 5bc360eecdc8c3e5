/*
 * Holds the living particles of one emitter and moves them forward step by step. update() first
 * emits into free slots, then ages the whole list, newborns included, removing the dead and moving
 * the rest. addParticle() makes the random choices at birth and stores changes per second, so
 * advance() needs no randomness. The description is clamped on its way in, and the emission loops
 * depend on its finite particle limit to end.
 */
#include "engine/fx/particle_simulation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/random.hpp"

namespace engine {

namespace {

constexpr float TWO_PI = 6.28318530718f;

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ParticleSimulation::ParticleSimulation(const ParticleDescription& description) { setDescription(description); }

void ParticleSimulation::setDescription(const ParticleDescription& description) {
    _description = description;
    _description.clamp();
    // A lower limit cuts particles off the end of the vector. Those need not be the youngest,
    // since removal in update() moves the last particle into gaps.
    if (static_cast<int>(_particles.size()) > _description.totalParticles)
        _particles.resize(static_cast<size_t>(_description.totalParticles));
    // Room for the full count is taken up front, so push_back() need not reallocate during
    // emission.
    _particles.reserve(static_cast<size_t>(_description.totalParticles));
}

void ParticleSimulation::stop() {
    _active = false;
    _emitCounter = 0;
}

void ParticleSimulation::reset() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

void ParticleSimulation::update(float dt, Vec2 origin) {
    // Written as !(dt > 0) so that NaN is refused as well. A non-finite step would spread into the
    // clock and the particle positions.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const ParticleDescription& d = _description;
    if (_active) {
        // Only the part of this step that lies inside the duration emits.
        float emitDt = dt;
        // With a duration of 1 and 0.9 elapsed, a step of 0.25 emits for only 0.1 seconds. A
        // negative duration skips this and emits for the whole step.
        if (d.duration >= 0) emitDt = std::clamp(d.duration - _elapsed, 0.0f, dt);
        // A burst fills every free slot on each step that starts within the duration, even a zero one.
        if (d.emissionRate == ParticleDescription::EMISSION_RATE_BURST) {
            if (d.duration < 0 || _elapsed <= d.duration)
                while (!isFull()) addParticle(origin);
        } else if (d.emissionRate > 0 && emitDt > 0) {
            float interval = 1.0f / d.emissionRate;
            // Time left over carries into the next step. At 50 per second the interval is 0.02, so
            // a step of 0.05 emits two particles and keeps 0.01.
            _emitCounter += emitDt;
            // Bounded by the free slots, so a huge rate or step cannot spin here.
            while (!isFull() && _emitCounter >= interval) {
                addParticle(origin);
                _emitCounter -= interval;
            }
            // A full system does not save up a burst for when slots free.
            if (isFull()) _emitCounter = std::min(_emitCounter, interval);
        }
        _elapsed += dt;
        if (d.duration >= 0 && _elapsed >= d.duration) stop();
    }

    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        // Newborns lose the whole dt as well, so one whose life is no longer than the step is
        // removed in the same update.
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            advance(p, dt);
            ++i;
        } else {
            // Filling the gap with the last particle avoids shifting the rest but changes their
            // order. The index stays put because the particle moved in has not been aged yet.
            if (i + 1 != _particles.size()) p = _particles.back();
            _particles.pop_back();
        }
    }
}

// Does not check for room itself; both loops in update() test isFull() before each call.
void ParticleSimulation::addParticle(Vec2 origin) {
    const ParticleDescription& d = _description;
    Random& random = Random::getInstance();
    auto spread = [&random] { return random.minusOneToOne(); };

    Particle p;
    p.timeToLive = std::max(0.0f, d.life + d.lifeVar * spread());
    p.pos = Vec2(d.posVar.x * spread(), d.posVar.y * spread());
    p.startPos = origin;

    auto vary = [&](const Color4F& base, const Color4F& var) {
        // Separate statements fix the order of the random draws as r, g, b, a; the evaluation
        // order of constructor arguments is unspecified.
        float r = unit(base.r + var.r * spread());
        float g = unit(base.g + var.g * spread());
        float b = unit(base.b + var.b * spread());
        float a = unit(base.a + var.a * spread());
        return Color4F(r, g, b, a);
    };
    Color4F start = vary(d.startColor, d.startColorVar);
    Color4F end = vary(d.endColor, d.endColorVar);
    // A particle born dead changes nothing before it is removed.
    float perSecond = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    // A red of 1 that ends at 0 after a life of 2 seconds is stored as -0.5 per second.
    p.deltaColor = Color4F((end.r - start.r) * perSecond, (end.g - start.g) * perSecond, (end.b - start.b) * perSecond,
                           (end.a - start.a) * perSecond);

    float startSize = std::max(0.0f, d.startSize + d.startSizeVar * spread());
    p.size = startSize;
    // With the sentinel, deltaSize keeps its 0 and the end variance is ignored.
    if (d.endSize != ParticleDescription::START_SIZE_EQUAL_TO_END_SIZE) {
        float endSize = std::max(0.0f, d.endSize + d.endSizeVar * spread());
        p.deltaSize = (endSize - startSize) * perSecond;
    }

    float startSpin = d.startSpin + d.startSpinVar * spread();
    float endSpin = d.endSpin + d.endSpinVar * spread();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * perSecond;

    float angle = degreesToRadians(d.angle + d.angleVar * spread());
    if (d.mode == ParticleDescription::Mode::GRAVITY) {
        float speed = d.gravity.speed + d.gravity.speedVar * spread();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = d.gravity.radialAccel + d.gravity.radialAccelVar * spread();
        p.tangentialAccel = d.gravity.tangentialAccel + d.gravity.tangentialAccelVar * spread();
        // atan2 measures counter-clockwise while rotation is clockwise, hence the minus: a
        // direction of (0, 1) gives -90. This is set at birth only and does not follow later turns
        // of the path.
        if (d.gravity.rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        float startRadius = d.radius.startRadius + d.radius.startRadiusVar * spread();
        float endRadius = d.radius.endRadius + d.radius.endRadiusVar * spread();
        p.radius = startRadius;
        if (d.radius.endRadius != ParticleDescription::START_RADIUS_EQUAL_TO_END_RADIUS)
            p.deltaRadius = (endRadius - startRadius) * perSecond;
        p.angle = angle;
        // Stored in radians per second, ready to be added to the angle in advance().
        p.degreesPerSecond = degreesToRadians(d.radius.rotatePerSecond + d.radius.rotatePerSecondVar * spread());
    }
    _particles.push_back(p);
}

void ParticleSimulation::advance(Particle& p, float dt) const {
    const ParticleDescription& d = _description;
    if (d.mode == ParticleDescription::Mode::GRAVITY) {
        Vec2 radial = p.pos.normalized();  // zero at the origin
        // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + d.gravity.gravity;
        // The velocity changes first and the new one moves the particle. From rest, an
        // acceleration of 10 over 0.1 seconds gives a speed of 1 and a move of 0.1.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        // Kept in one turn so long-lived orbits do not lose precision.
        p.angle = std::fmod(p.angle + p.degreesPerSecond * dt, TWO_PI);
        p.radius += p.deltaRadius * dt;
        // The position is rebuilt from angle and radius, so the random offset given at birth is
        // overwritten by the first step.
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius * d.yCoordFlipped);
    }
    // No clamping is needed while moving: only particles with life left get here, so colours stay
    // between start and end apart from rounding, and drawing clamps them.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation = std::fmod(p.rotation + p.deltaRotation * dt, 360.0f);
}

}  // namespace engine
