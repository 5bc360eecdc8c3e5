/*
 * Turns a loosely typed map into a description whose numbers lie within fixed limits, apart from
 * the infinite burst rate. fromValueMap() reads the keys with fallbacks, clamps once so that a
 * default emission rate can be derived from a usable life, and clamps again to bound that rate.
 * clamp() also folds negative durations, end sizes and end radii into their sentinel values, which
 * the simulation later tests for.
 */
#include "engine/fx/particle_description.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The blend factors of the format are GL enumerations.
constexpr int GL_ZERO = 0, GL_ONE = 1, GL_ONE_MINUS_SRC_ALPHA = 771;

float number(const ValueMap& map, const char* key, float fallback) {
    auto it = map.find(key);
    // A null entry counts as missing, so it yields the fallback too.
    if (it == map.end() || it->second.isNull()) return fallback;
    return it->second.asFloat();
}

// Whole-number fields (blend factors, kinds) saturate: a float far outside int must not be cast as is.
int wholeNumber(const ValueMap& map, const char* key, int fallback) {
    return saturateToInt(number(map, key, static_cast<float>(fallback)));
}

void clampTo(float& v, float lo, float hi) {
    // Comparisons with NaN are false, so std::clamp would hand it back unchanged. It becomes 0
    // first, and an infinity goes to the bound on its own side.
    if (!std::isfinite(v)) v = std::isnan(v) ? 0 : (v > 0 ? hi : lo);
    v = std::clamp(v, lo, hi);
}

void clampMagnitude(float& v) { clampTo(v, -ParticleDescription::MAX_MAGNITUDE, ParticleDescription::MAX_MAGNITUDE); }

void clampColor(Color4F& c) {
    for (float* f : {&c.r, &c.g, &c.b, &c.a}) clampTo(*f, 0, 1);
}

}  // namespace

ParticleDescription ParticleDescription::fromValueMap(const ValueMap& map) {
    ParticleDescription d;
    float total = number(map, "maxParticles", 0);
    // Clamped while still a float, because casting a value outside the int range is undefined. A
    // fraction is cut off (99.9 gives 99) and a non-finite count gives 0.
    d.totalParticles = std::isfinite(total) ? static_cast<int>(std::clamp(total, 0.0f, float(MAX_PARTICLES))) : 0;
    d.angle = number(map, "angle", 0);
    d.angleVar = number(map, "angleVariance", 0);
    d.duration = number(map, "duration", DURATION_INFINITY);

    int blendSrc = wholeNumber(map, "blendFuncSource", GL_ONE);
    int blendDst = wholeNumber(map, "blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA);
    // The destination factor decides first: GL_ONE there means additive whatever the source is. A
    // pair that matches neither test, such as the defaults 1 and 771, becomes ALPHA.
    if (blendDst == GL_ONE)
        d.blend = BlendMode::ADDITIVE;
    else if (blendSrc == GL_ONE && blendDst == GL_ZERO)
        d.blend = BlendMode::NONE;
    else
        d.blend = BlendMode::ALPHA;

    // Builds the four channel keys from a prefix, for example "startColorRed". Each channel falls
    // back on its own, so a map may give only some of them.
    auto color = [&](const char* prefix, Color4F fallback) {
        std::string p = prefix;
        return Color4F(number(map, (p + "Red").c_str(), fallback.r), number(map, (p + "Green").c_str(), fallback.g),
                       number(map, (p + "Blue").c_str(), fallback.b), number(map, (p + "Alpha").c_str(), fallback.a));
    };
    d.startColor = color("startColor", Color4F(1, 1, 1, 1));
    d.startColorVar = color("startColorVariance", Color4F(0, 0, 0, 0));
    d.endColor = color("finishColor", Color4F(1, 1, 1, 1));
    d.endColorVar = color("finishColorVariance", Color4F(0, 0, 0, 0));

    d.startSize = number(map, "startParticleSize", 0);
    d.startSizeVar = number(map, "startParticleSizeVariance", 0);
    // Without this key the sentinel stays in place and particles keep their birth size.
    d.endSize = number(map, "finishParticleSize", START_SIZE_EQUAL_TO_END_SIZE);
    d.endSizeVar = number(map, "finishParticleSizeVariance", 0);

    d.sourcePosition = Vec2(number(map, "sourcePositionx", 0), number(map, "sourcePositiony", 0));
    d.posVar = Vec2(number(map, "sourcePositionVariancex", 0), number(map, "sourcePositionVariancey", 0));

    d.startSpin = number(map, "rotationStart", 0);
    d.startSpinVar = number(map, "rotationStartVariance", 0);
    d.endSpin = number(map, "rotationEnd", 0);
    d.endSpinVar = number(map, "rotationEndVariance", 0);

    d.mode = wholeNumber(map, "emitterType", 0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    switch (wholeNumber(map, "positionType", 0)) {
        case 1: d.positionType = PositionType::RELATIVE; break;
        case 2: d.positionType = PositionType::GROUPED; break;
        default: d.positionType = PositionType::FREE; break;
    }

    d.gravity.gravity = Vec2(number(map, "gravityx", 0), number(map, "gravityy", 0));
    d.gravity.speed = number(map, "speed", 0);
    d.gravity.speedVar = number(map, "speedVariance", 0);
    d.gravity.radialAccel = number(map, "radialAcceleration", 0);
    d.gravity.radialAccelVar = number(map, "radialAccelVariance", 0);
    d.gravity.tangentialAccel = number(map, "tangentialAcceleration", 0);
    d.gravity.tangentialAccelVar = number(map, "tangentialAccelVariance", 0);
    d.gravity.rotationIsDir = number(map, "rotationIsDir", 0) != 0;

    // maxRadius is where a particle starts and minRadius where it ends. A missing minRadius reads
    // as 0, which draws particles in towards the centre; only a negative one means a constant
    // radius.
    d.radius.startRadius = number(map, "maxRadius", 0);
    d.radius.startRadiusVar = number(map, "maxRadiusVariance", 0);
    d.radius.endRadius = number(map, "minRadius", 0);
    d.radius.endRadiusVar = number(map, "minRadiusVariance", 0);
    d.radius.rotatePerSecond = number(map, "rotatePerSecond", 0);
    d.radius.rotatePerSecondVar = number(map, "rotatePerSecondVariance", 0);
    d.yCoordFlipped = number(map, "yCoordFlipped", 1) < 0 ? -1.0f : 1.0f;

    d.life = number(map, "particleLifespan", 0);
    d.lifeVar = number(map, "particleLifespanVariance", 0);
    d.clamp();  // the default rate below needs a sane life
    // A missing, zero, negative or NaN rate is replaced by a derived one: 100 particles with a
    // life of 2 seconds give 50 per second.
    float rate = number(map, "emissionRate", 0);
    // Count over life: with no life that is infinite, and the whole count comes out at once.
    if (!(rate > 0)) rate = d.life > 0 ? static_cast<float>(d.totalParticles) / d.life : EMISSION_RATE_BURST;
    d.emissionRate = rate;

    if (auto it = map.find("textureFileName"); it != map.end()) d.textureFileName = it->second.asString();
    if (auto it = map.find("textureImageData"); it != map.end()) d.textureImageData = it->second.asString();
    // The derived rate is still unbounded here: 10000 particles with a life of 0.01 ask for about
    // 1000000 per second and are cut to 100000.
    d.clamp();
    return d;
}

// Running this again changes nothing more, since values in range and the sentinels map to
// themselves. That lets the simulation clamp a description that fromValueMap() has already
// clamped.
void ParticleDescription::clamp() {
    totalParticles = std::clamp(totalParticles, 0, MAX_PARTICLES);
    clampTo(life, 0, MAX_LIFE);
    clampTo(lifeVar, 0, MAX_LIFE);
    // The burst rate is infinity, which clampTo() would turn into the finite maximum and so lose
    // the burst.
    if (emissionRate != EMISSION_RATE_BURST) clampTo(emissionRate, 0, MAX_EMISSION_RATE);
    // Clamping comes before the sign test, so NaN becomes a duration of 0, while minus infinity
    // becomes a large negative number and then the sentinel.
    clampMagnitude(duration);
    if (duration < 0) duration = DURATION_INFINITY;

    // The list holds pointers so that the loop writes back into the fields. A new field of this
    // kind has to be added here, or it stays unbounded.
    for (float* f : {&angle,
                     &angleVar,
                     &startSpin,
                     &startSpinVar,
                     &endSpin,
                     &endSpinVar,
                     &sourcePosition.x,
                     &sourcePosition.y,
                     &posVar.x,
                     &posVar.y,
                     &gravity.gravity.x,
                     &gravity.gravity.y,
                     &gravity.speed,
                     &gravity.speedVar,
                     &gravity.radialAccel,
                     &gravity.radialAccelVar,
                     &gravity.tangentialAccel,
                     &gravity.tangentialAccelVar,
                     &radius.startRadius,
                     &radius.startRadiusVar,
                     &radius.endRadius,
                     &radius.endRadiusVar,
                     &radius.rotatePerSecond,
                     &radius.rotatePerSecondVar})
        clampMagnitude(*f);
    // The simulation compares with the sentinel for equality, so a radius of -5 has to become
    // exactly that value.
    if (radius.endRadius < 0) radius.endRadius = START_RADIUS_EQUAL_TO_END_RADIUS;

    clampTo(startSize, 0, MAX_SIZE);
    clampTo(startSizeVar, 0, MAX_SIZE);
    clampTo(endSizeVar, 0, MAX_SIZE);
    // NaN is caught here because clampTo() would make it 0, and particles would shrink to nothing
    // instead of keeping their size.
    if (std::isnan(endSize) || endSize < 0)
        endSize = START_SIZE_EQUAL_TO_END_SIZE;
    else
        clampTo(endSize, 0, MAX_SIZE);

    clampColor(startColor);
    clampColor(startColorVar);
    clampColor(endColor);
    clampColor(endColorVar);
    yCoordFlipped = yCoordFlipped < 0 ? -1.0f : 1.0f;
}

}  // namespace engine
